// Tpwdchgform: sets the password the login dialog asks for, with the user's
// name and description, or switches the password off.
#pragma once

#include "common/frame.h"

#include <QMetaObject>

class QKeyEvent;
class QLineEdit;
class QPushButton;

class Tpwdchgform : public frame::MdiChild {
    Q_OBJECT
public:
    explicit Tpwdchgform(QWidget* parent = nullptr);
    ~Tpwdchgform() override;

    // Components used by code, with their object names.
    QLineEdit* ed_pwd1 = nullptr;
    QLineEdit* ed_pwd2 = nullptr;
    QLineEdit* ed_username = nullptr;
    QLineEdit* ed_userexplain = nullptr;
    QPushButton* SpeedButton1 = nullptr;    // 저장
    QPushButton* SpeedButton2 = nullptr;    // 닫기
    QPushButton* SeSkinButton1 = nullptr;   // 암호 사용안함

    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy();
    // Every change of the focused control of the application.
    void UpdateControlItems(QWidget* now);
    // Key handlers: true when the key was taken.
    bool ed_pwd1KeyDown(QKeyEvent* event);
    bool ed_pwd2KeyDown(QKeyEvent* event);
    bool ed_usernameKeyPress(QKeyEvent* event);
    bool ed_userexplainKeyPress(QKeyEvent* event);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SeSkinButton1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void setBoxEnabled(QLineEdit* box, bool enabled);

    QMetaObject::Connection focusHook_;
};
