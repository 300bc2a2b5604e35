/*
 * An MDI form that changes the user password kept in the settings folder, or switches the password
 * off. Enter moves through the boxes: only the new password box is open at first, and the other
 * boxes open on Enter there or once focus leaves it, through the application-wide focus hook that
 * FormCreate connects and FormDestroy drops. The confirmation is compared on Enter, and typing in
 * the description enables saving. Saving checks every box, the match and the password rule before
 * it asks, then writes the password, name and description in one setUser call. All key handling of
 * the four edits goes through one event filter.
 */
#include "shell/password_window.h"

#include "base/settings/kvwin.h"
#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/system/guard.h"
#include "common/system/platform.h"
#include "data/year_context.h"
#include "shell/login_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// Accepts both the main Return key and the keypad Enter.
bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

Tpwdchgform::Tpwdchgform(QWidget* parent) : frame::MdiChild(parent)
{
    // A single border with the system menu, at a fixed size.
    setShape({"pwdchgform", "사용자 암호 변경 작업", {395, 338}, frame::Placement::Normal, frame::TitleButtons::Standard, true});
    buildForm();
}

// The destructor drops the application-wide focus hook, so focusChanged cannot call into a
// destroyed form. Disconnecting a hook that was never made has no effect.
Tpwdchgform::~Tpwdchgform() { FormDestroy(); }

void Tpwdchgform::buildForm()
{
    // A banner across the form's full width, with white bold text.
    QLabel* top = kit::panel(this, "Panel1", "암호는 영문자 또는 숫자로 10자 이내", QRect(0, 0, 395, 34));
    top->setFrameShape(QFrame::NoFrame);
    kit::setColour(top, kit::bgr(0x800000));
    kit::setTextColour(top, Qt::white);
    kit::setBold(top);

    kit::label(this, "Label1", "모든 내용이 입력되어야 저장버튼이 활성화됩니다.", QRect(16, 44, 370, 18));
    kit::label(this, "Label2", "새암호 입력후 반드시 엔터키를 쳐주시기 바랍니다.", QRect(16, 64, 370, 18));

    ed_pwd1 = kit::edit(this, "ed_pwd1", QRect(110, 98, 160, 24));
    // Each label is given its edit, so the label's shortcut focuses that box.
    kit::label(this, "Label3", "새암호", QRect(16, 100, 90, 22), ed_pwd1);
    ed_pwd2 = kit::edit(this, "ed_pwd2", QRect(110, 134, 160, 24));
    kit::label(this, "Label4", "새암호확인", QRect(16, 136, 90, 22), ed_pwd2);
    ed_username = kit::edit(this, "ed_username", QRect(110, 170, 160, 24));
    kit::label(this, "Label5", "사용자 이름:", QRect(16, 172, 90, 22), ed_username);
    ed_userexplain = kit::edit(this, "ed_userexplain", QRect(110, 206, 160, 24));
    kit::label(this, "Label6", "사용자 설명:", QRect(16, 208, 90, 22), ed_userexplain);
    // Both password boxes take at most 10 characters, which matches the rule checked on save.
    shell::setupPasswordEdit(ed_pwd1, 10);
    shell::setupPasswordEdit(ed_pwd2, 10);

    SpeedButton2 = kit::button(this, "SpeedButton2", "닫기", QRect(292, 98, 88, 40), "종료하기|작업을 종료합니다");
    SpeedButton1 = kit::button(this, "SpeedButton1", "저장", QRect(292, 150, 88, 40), "저장하기|패스워드를 저장합니다");
    SeSkinButton1 = kit::button(this, "SeSkinButton1", "암호 사용안함", QRect(110, 250, 160, 32));

    // The tab order follows the Enter sequence: the two passwords, the name, the description, then
    // Save, Close and the no-password button.
    setTabOrder(ed_pwd1, ed_pwd2);
    setTabOrder(ed_pwd2, ed_username);
    setTabOrder(ed_username, ed_userexplain);
    setTabOrder(ed_userexplain, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
    setTabOrder(SpeedButton2, SeSkinButton1);

    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SeSkinButton1, &QPushButton::clicked, this, os::guard([this] { SeSkinButton1Click(); }));
    // Text composed through the input method arrives without key presses.
    connect(ed_userexplain, &QLineEdit::textEdited, this, [this] { SpeedButton1->setEnabled(true); });
    // Key presses in all four boxes reach eventFilter.
    for (QLineEdit* box : {ed_pwd1, ed_pwd2, ed_username, ed_userexplain}) box->installEventFilter(this);
}

void Tpwdchgform::FormCreate()
{
    // The handle is kept so that FormDestroy can remove this one application-wide connection.
    focusHook_ = connect(qApp, &QApplication::focusChanged, this,
                         os::guard([this](QWidget*, QWidget* now) { UpdateControlItems(now); }));
}

void Tpwdchgform::FormDestroy()
{
    disconnect(focusHook_);
}

void Tpwdchgform::setBoxEnabled(QLineEdit* box, bool enabled)
{
    box->setEnabled(enabled);
    QPalette pal = box->palette();
    // A disabled box takes the application's button colour as its background, so it looks grey.
    pal.setColor(QPalette::Base, QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button));
    box->setPalette(pal);
}

void Tpwdchgform::FormActivate()
{
    // Saving stays off until the description is typed into, and only the new password box can be
    // used.
    SpeedButton1->setEnabled(false);
    for (QLineEdit* box : {ed_pwd2, ed_username, ed_userexplain}) setBoxEnabled(box, false);
    ed_pwd1->setFocus();
}

void Tpwdchgform::UpdateControlItems(QWidget* now)
{
    // Focus moving into ed_pwd1 closes the other three boxes, and focus moving anywhere else, even
    // outside the form, opens them.
    const bool enabled = now != ed_pwd1;
    for (QLineEdit* box : {ed_pwd2, ed_username, ed_userexplain}) setBoxEnabled(box, enabled);
}

bool Tpwdchgform::ed_pwd1KeyDown(QKeyEvent* event)
{
    if (!isEnter(event)) return false;
    // ed_pwd2 is enabled before focus moves on, because focus cannot move to a disabled box.
    setBoxEnabled(ed_pwd2, true);
    kit::focusNextField(this, ed_pwd1);
    return true;
}

bool Tpwdchgform::ed_pwd2KeyDown(QKeyEvent* event)
{
    if (!isEnter(event)) return false;
    // On a mismatch only the confirmation is cleared, and focus stays in it for another try.
    if (ed_pwd2->text() != ed_pwd1->text()) {
        kit::message("새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오.", "암호 불일치!",
                     os::MB_OK | os::MB_ICONSTOP);
        ed_pwd2->clear();
        ed_pwd2->setFocus();
        return true;
    }
    kit::focusNextField(this, ed_pwd2);
    return true;
}

bool Tpwdchgform::ed_usernameKeyPress(QKeyEvent* event)
{
    // Returning true swallows the Enter, so the edit never sees it.
    if (!isEnter(event)) return false;
    kit::focusNextField(this, ed_username);
    return true;
}

bool Tpwdchgform::ed_userexplainKeyPress(QKeyEvent* event)
{
    // Keys without text, such as arrows or modifiers, neither enable saving nor get consumed.
    if (event->text().isEmpty()) return false;
    SpeedButton1->setEnabled(true);
    // Enter carries text as well, so it enables saving before it saves.
    if (!isEnter(event)) return false;
    SpeedButton1Click();
    return true;
}

void Tpwdchgform::SpeedButton1Click()
{
    // Everything is checked before the user is told of a change: only a
    // valid pair reaches the question and the settings file.
    struct Required {
        QLineEdit* box;
        const char* message;
    };
    // The first empty box in this order gets the message and the focus; the new password box is
    // checked through the comparison below.
    for (const Required& r : {Required{ed_pwd2, "사용자 암호를 입력하세요"}, Required{ed_username, "사용자 이름을 입력하세요"},
                              Required{ed_userexplain, "사용자 설명을 입력하세요"}}) {
        if (!r.box->text().isEmpty()) continue;
        kit::message(r.message, "저장에러", os::MB_OK | os::MB_ICONSTOP);
        r.box->setFocus();
        return;
    }
    if (ed_pwd1->text() != ed_pwd2->text()) {
        kit::message("새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오.", "암호 불일치!",
                     os::MB_OK | os::MB_ICONSTOP);
        ed_pwd2->clear();
        ed_pwd2->setFocus();
        return;
    }
    // Converted as UTF-8 so that ini::isValidPassword sees the bytes; only ASCII letters and
    // digits pass the rule message below.
    const QByteArray typed = ed_pwd2->text().toUtf8();   // only ASCII passes the check below
    const std::string password(typed.constData(), static_cast<std::size_t>(typed.size()));
    if (!ini::isValidPassword(password)) {
        kit::message("암호는 영문자 또는 숫자로 10자 이내로 입력하세요", "저장에러", os::MB_OK | os::MB_ICONSTOP);
        ed_pwd1->clear();
        ed_pwd2->clear();
        ed_pwd1->setFocus();
        return;
    }
    // Everything is converted before the write, and the three values go in
    // one write: a name that cannot be stored, or a write that fails, leaves
    // the settings as they were.
    const std::string name = kit::text(ed_username);
    const std::string explain = kit::text(ed_userexplain);
    // Anything but OK returns before the write, so the settings stay as they were and the boxes
    // keep their text.
    if (kit::message("암호가 변경되었습니다", "저장", os::MB_OKCANCEL | os::MB_ICONQUESTION) != os::IDOK) return;
    ini::KvWin::inFolder(data::yearContext().iniDir()).setUser(password, name, explain);

    // After the write the form is cleared and closed, with saving disabled again.
    for (QLineEdit* box : {ed_pwd1, ed_pwd2, ed_username, ed_userexplain}) box->clear();
    ed_pwd1->setFocus();
    SpeedButton1->setEnabled(false);
    close();
}

void Tpwdchgform::SpeedButton2Click() { close(); }

void Tpwdchgform::SeSkinButton1Click()
{
    const std::string name = kit::text(ed_username);
    const std::string explain = kit::text(ed_userexplain);
    // Writes an empty password together with whatever the name and description boxes hold, even
    // when they are empty, and does not ask first.
    ini::KvWin::inFolder(data::yearContext().iniDir()).setUser({}, name, explain);
    kit::message("암호 사용안함 확인 완료~!", "저장", os::MB_OK | os::MB_ICONEXCLAMATION);
    close();
}

bool Tpwdchgform::eventFilter(QObject* watched, QEvent* event)
{
    // Events other than key presses go straight to the base filter.
    if (event->type() != QEvent::KeyPress) return frame::MdiChild::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool taken = false;
    // Only the handler of the watched box runs, and it runs guarded.
    os::guarded([&] {
        if (watched == ed_pwd1) taken = ed_pwd1KeyDown(key);
        else if (watched == ed_pwd2) taken = ed_pwd2KeyDown(key);
        else if (watched == ed_username) taken = ed_usernameKeyPress(key);
        else if (watched == ed_userexplain) taken = ed_userexplainKeyPress(key);
    });
    // Keys that no handler takes go on to the base filter and then to the edit itself.
    return taken || frame::MdiChild::eventFilter(watched, event);
}
