// Tdatabaseconectform: the login and processing-year dialog shown before
// anything of the year is touched. It ends only by a good login (accepted)
// or by ending the program; Escape and the window frame do not close it.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QKeyEvent;

namespace shell {
// A password box: shows '*', turns typed letters to lower case, at most
// maxLength characters.
void setupPasswordEdit(QLineEdit* edit, int maxLength);
}  // namespace shell

class Tdatabaseconectform : public QDialog {
    Q_OBJECT
public:
    explicit Tdatabaseconectform(QWidget* parent = nullptr);
    ~Tdatabaseconectform() override;

    // Components used by code, with their object names.
    QWidget* Image1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;   // 확인
    QPushButton* SpeedButton2 = nullptr;   // 종료
    QPushButton* Button_Remote = nullptr;
    QPushButton* Button_MRemote = nullptr;

    void FormCreate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton2MouseDown(Qt::MouseButton button);
    // True when the key was handled (Enter runs 확인).
    bool Edit1KeyDown(QKeyEvent* event);
    // Alt+F4 ends the process at once.
    bool FormKeyDown(QKeyEvent* event);
    void Button_RemoteClick();
    void Button_MRemoteClick();

    // Escape does not close the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void swapLauncher();

    bool loggedIn_ = false;
};

// The login dialog of the start-up, and the second one the process entry
// creates and never shows.
extern Tdatabaseconectform* databaseconectform;
