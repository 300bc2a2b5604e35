// The roster window's floating panel that deletes the roster of a part's
// grade (or of all its grades), or blanks their postal codes and addresses.
// It is moved by its title bar and hidden until the window's 초기화 opens it.
#pragma once

#include <QFrame>
#include <QPoint>

class QComboBox;
class QPushButton;
class QRadioButton;

class RosterDeletePanel : public QFrame {
    Q_OBJECT
public:
    explicit RosterDeletePanel(QWidget* window);

    // Components used by code, with their object names.
    QComboBox* ComboBox_Part = nullptr;
    QRadioButton* RadioButton[9] = {};   // 1..8
    QPushButton* Button_Delete = nullptr;
    QPushButton* SeSkinButton1 = nullptr;   // 닫  기

    // The part list from the year context, the first part chosen.
    void fillParts();
    // Shown over the window with no choice made (the window's 초기화).
    void open();

    void SeSkinButton1Click();
    void RadioButtonClick(int n);
    void Button_DeleteClick();

signals:
    // Records were deleted or blanked: the window reloads.
    void deleted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint dragFrom_;
};
