/*
 * Builds the login dialog in code, then FormCreate swaps in a waiting launcher and fills the year
 * list from login_logic. The password box is shown only when a password is stored. 확인, Enter in
 * the password box and Enter on the dialog when the box is hidden all go through
 * SpeedButton1Click, which hands the check to confirmLogin and accepts on success. The dialog
 * cannot be closed otherwise: reject is empty, closeEvent refuses until loggedIn_ is set, and
 * Alt+F4 or 종료/Yes end the whole process. An event filter routes Edit1's keys and right-clicks on
 * 종료 to the handlers.
 */
#include "shell/login_dialog.h"

#include "common/kit/form_kit.h"
#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "common/system/guard.h"
#include "common/system/platform.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"
#include "data/year_context.h"
#include "shell/launcher_update.h"
#include "shell/login_logic.h"
#include "shell/main_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <stdexcept>

Tdatabaseconectform* databaseconectform = nullptr;

namespace shell {

void setupPasswordEdit(QLineEdit* edit, int maxLength)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(maxLength);
    // Letters go in lower case; a character the settings cannot hold is
    // refused, and told without naming it (it is part of a password).
    kit::setLowerCase(edit);
}

}  // namespace shell

using kit::u;

Tdatabaseconectform::Tdatabaseconectform(QWidget* parent) : QDialog(parent)
{
    buildForm();
    // FormCreate must come after buildForm because it fills AdvComboBox1 and shows or hides Edit1.
    os::guarded([this] { FormCreate(); });
}

Tdatabaseconectform::~Tdatabaseconectform() = default;

void Tdatabaseconectform::buildForm()
{
    setObjectName(QStringLiteral("databaseconectform"));
    setWindowTitle(u("riduvaz - [사용자 권한 검사]"));
    // No close button hint is given, so the frame offers only the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(360, 436);

    QLabel* picture = kit::label(this, "Image1", "riduvaz", QRect(0, 0, 360, 240));
    picture->setAlignment(Qt::AlignCenter);
    kit::setColour(picture, QColor(0x1F, 0x3A, 0x6E));
    kit::setTextColour(picture, Qt::white);
    QFont big = picture->font();
    big.setPointSize(28);
    big.setBold(true);
    picture->setFont(big);
    Image1 = picture;

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 240, 360, 36);
    AdvComboBox1 = kit::combo(panel, "AdvComboBox1", QRect(136, 6, 150, 24));
    kit::label(panel, "Label2", "처리 년도 :", QRect(40, 8, 90, 22), AdvComboBox1);

    Edit1 = kit::edit(this, "Edit1", QRect(136, 282, 150, 24));
    Label1 = kit::label(this, "Label1", "사용자암호:", QRect(40, 284, 90, 22), Edit1);
    // The password is limited to 11 characters.
    shell::setupPasswordEdit(Edit1, 11);

    kit::label(this, "Label3", "초기 암호는 존재 하지 않습니다.", QRect(40, 312, 300, 16));
    kit::label(this, "Label4", "암호를 설정하시려면 기타->암호설정하기 에서", QRect(40, 328, 300, 16));
    kit::label(this, "Label5", "암호를 지정하시기 바랍니다.", QRect(40, 344, 300, 16));

    SpeedButton1 = kit::button(this, "SpeedButton1", "확인", QRect(96, 366, 80, 28));
    SpeedButton2 = kit::button(this, "SpeedButton2", "종료", QRect(184, 366, 80, 28));
    Button_Remote = kit::button(this, "Button_Remote", "원격 A/S 신청", QRect(20, 402, 156, 26));
    Button_MRemote = kit::button(this, "Button_MRemote", "메신저 A/S 신청", QRect(184, 402, 156, 26));

    setTabOrder(AdvComboBox1, Edit1);
    setTabOrder(Edit1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
    setTabOrder(SpeedButton2, Button_Remote);
    setTabOrder(Button_Remote, Button_MRemote);

    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(Button_Remote, &QPushButton::clicked, this, os::guard([this] { Button_RemoteClick(); }));
    connect(Button_MRemote, &QPushButton::clicked, this, os::guard([this] { Button_MRemoteClick(); }));
    // These filters send Enter in Edit1 and mouse presses on 종료 to eventFilter.
    Edit1->installEventFilter(this);
    SpeedButton2->installEventFilter(this);

    // Alt+F4 reaches the dialog whichever of its controls has the focus.
    auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    // WindowShortcut fires while any control of this dialog window has the focus, not only the
    // dialog itself.
    altF4->setContext(Qt::WindowShortcut);
    connect(altF4, &QShortcut::activated, this, os::guard([] { os::platform().exitProcess(0); }));

    // The dialog is centred in the available area, for example a 1920x1040 area at the origin puts
    // the 360x436 frame at (780, 302). Without a primary screen the dialog keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Tdatabaseconectform::swapLauncher()
{
    // A launcher left as vurizidu.tmp takes the place of vurizidu.exe.
    shell::swapTemporaryLauncher(data::yearContext().appDir());
}

void Tdatabaseconectform::FormCreate()
{
    // The swap comes first, before any setting of the year is read.
    swapLauncher();

    const int current = shell::currentYear();
    const ini::KvWin settings = ini::KvWin::inFolder(data::yearContext().iniDir());
    // With no stored yearkind the default is the current year as text, so the current year is
    // selected when it is listed.
    const std::string yearkind = ini::Profile(settings.path()).readString("year", "yearkind", std::to_string(current));
    // A right-click on 종료 can reveal the box even when no password is stored.
    Edit1->setVisible(settings.hasPassword());

    const std::vector<int> years = shell::loginYears(current);
    AdvComboBox1->clear();
    for (int year : years) AdvComboBox1->addItem(QString::number(year));
    AdvComboBox1->setCurrentIndex(shell::loginYearSelection(years, yearkind));
}

void Tdatabaseconectform::SpeedButton1Click()
{
    // The leading number of the item text is used, for example "2024" gives 2024.
    const int year = txt::readLeadingInt(txt::fromQString(AdvComboBox1->currentText()));
    const shell::LoginOutcome outcome = shell::confirmLogin(year, txt::fromQString(Edit1->text()));
    switch (outcome.result) {
    // The engine installer was started, so the dialog stays as it is with its controls enabled.
    case shell::LoginResult::EngineStopped:
        return;
    case shell::LoginResult::WrongPassword:
        os::platform().messageBox(txt::fromUtf8("접근권한이 없습니다!"), txt::fromUtf8("사용자권한검사"),
                                  os::MB_OK | os::MB_ICONSTOP);
        // The box is cleared and refocused so the user can try again.
        Edit1->clear();
        Edit1->setFocus();
        return;
    case shell::LoginResult::LoggedInAsUser:
        // The user's title goes to the application and, when a main view exists, to its caption
        // and status panel 2.
        os::setApplicationTitle(outcome.title);
        if (shell::MainView* view = shell::mainView()) {
            view->setCaption(outcome.title);
            view->setStatusPanel(2, txt::fromUtf8("현 사용자: ") + outcome.userName);
        }
        break;
    case shell::LoginResult::LoggedIn:
        break;
    }
    // The controls are disabled and loggedIn_ is set before accept(), so closeEvent lets any
    // following close through.
    Edit1->setEnabled(false);
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
    loggedIn_ = true;
    accept();
}

void Tdatabaseconectform::SpeedButton2Click()
{
    auto& sys = os::platform();
    const int answer = sys.messageBox(txt::fromUtf8("종료하시겠습니까?"), txt::fromUtf8("사용자권한검사"),
                                      os::MB_YESNO | os::MB_ICONQUESTION);
    // Yes ends the process at once; No returns and leaves the dialog open.
    if (answer == os::IDYES) sys.exitProcess(0);
    // Any answer other than Yes or No becomes an exception.
    if (answer != os::IDNO) throw std::runtime_error("에러발생");
}

void Tdatabaseconectform::SpeedButton2MouseDown(Qt::MouseButton button)
{
    // Other buttons are ignored here; the press still reaches 종료 because eventFilter does not
    // consume it.
    if (button != Qt::RightButton) return;
    Label1->show();
    Edit1->show();
    Edit1->setFocus();
}

bool Tdatabaseconectform::Edit1KeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    os::guarded([this] { SpeedButton1Click(); });
    // Returning true makes the filter swallow Enter, so Edit1 never sees it.
    return true;
}

bool Tdatabaseconectform::FormKeyDown(QKeyEvent* event)
{
    // Alt+F4 ends the process here; every other key is reported as unhandled and continues to
    // keyPressEvent's own checks.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) os::platform().exitProcess(0);
    return false;
}

// The two support buttons differ only in which Site.ini keys are read.
void Tdatabaseconectform::Button_RemoteClick() { shell::requestRemoteSupport(shell::remoteSupportSettings()); }

void Tdatabaseconectform::Button_MRemoteClick() { shell::requestRemoteSupport(shell::messengerSupportSettings()); }

// This override does nothing, so Escape and every other reject path leave the dialog open.
void Tdatabaseconectform::reject() {}

void Tdatabaseconectform::closeEvent(QCloseEvent* event)
{
    // Only after a successful login may the dialog actually close.
    if (loggedIn_) {
        event->accept();
        return;
    }
    // Closes requested from code are refused silently.
    event->ignore();
    // The dialog shows no close box: a close request of the window system
    // is Alt+F4 handled by the window manager, which ends the program.
    if (event->spontaneous()) os::platform().exitProcess(0);
}

void Tdatabaseconectform::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event)) return;
    // Escape is consumed here so QDialog's default handling never sees it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Without a password there is no password box to press Enter in: Enter
    // in the year list (or on the dialog) logs in, as Enter in the box does
    // once a password is set. A button with the focus keeps its own keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Edit1->isHidden()
        && !qobject_cast<QAbstractButton*>(focusWidget())) {
        event->accept();
        os::guarded([this] { SpeedButton1Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tdatabaseconectform::eventFilter(QObject* watched, QEvent* event)
{
    // Only Enter is swallowed; every other key goes on to Edit1.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) return Edit1KeyDown(static_cast<QKeyEvent*>(event));
    // The mouse press is never consumed, so the button still behaves as usual.
    if (watched == SpeedButton2 && event->type() == QEvent::MouseButtonPress)
        SpeedButton2MouseDown(static_cast<QMouseEvent*>(event)->button());
    return QDialog::eventFilter(watched, event);
}
