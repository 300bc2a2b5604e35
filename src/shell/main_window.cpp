/*
 * Builds the main window from the shell's menu and tool-button tables and routes every click by
 * component name through runMenuItem or runToolButton into runAction, which dispatches on the
 * row's MenuAction. The window registers itself as MainForm and as the shell's main view before
 * anything else, so the login dialog and the start-up steps can write to its caption and status
 * bar. After construction, three timers finish the start: Timer1 shows the date and hides the
 * pop-ups closed for today, Timer2 checks the launcher after the first show, and Timer3 opens the
 * start page. Each timer's handler stops its own timer, so each handler runs once. A close first
 * asks the open task windows and then confirmExit, and the destructor unhooks the window and can
 * restart the launcher.
 */
#include "shell/main_window.h"

#include "base/fileops.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/kit/form_kit.h"
#include "common/qt_text.h"
#include "common/system/clock_format.h"
#include "common/system/guard.h"
#include "common/system/platform.h"
#include "data/year_context.h"
#include "data/year_folder.h"
#include "setup/launch_hook.h"
#include "shell/card_reader.h"
#include "shell/launcher_update.h"
#include "shell/login_dialog.h"
#include "shell/menu_table.h"
#include "shell/programs.h"
#include "shell/shell_windows.h"
#include "shell/site_settings.h"
#include "shell/start_page.h"
#include "shell/startup.h"
#include "shell/year_steps.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

// Points to the live main window: the constructor sets it first, and the destructor clears it only
// while it still points here.
TMainForm* MainForm = nullptr;

namespace {

using kit::u;
// Uses the view's explicit length, because a string_view need not end in a null byte; it overloads
// the kit::u brought in above.
QString u(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

const shell::MenuRow* findRow(const std::string& name)
{
    // Linear search in table order. Rows with an empty name never match, so an empty name returns
    // null, and a repeated name yields its first row.
    for (const shell::MenuRow& r : shell::mainMenuRows())
        if (!r.name.empty() && r.name == name) return &r;
    return nullptr;
}

// Text on the tool buttons (the bar shows no pictures of its own).
const char* toolButtonText(std::string_view name)
{
    // Any name not listed here falls through to the last text.
    if (name == "AdvToolButton1") return "카드리더";
    if (name == "AdvToolButton7") return "듣기평가";
    if (name == "AdvToolButton6") return "답안카드";
    if (name == "AdvToolButton5") return "학급별";
    if (name == "AdvToolButton2") return "원시파일";
    if (name == "AdvToolButton3") return "도움말";
    return "끝내기";
}

}  // namespace

TMainForm::TMainForm(Startup startup, QWidget* parent) : QMainWindow(parent)
{
    // Set before the start-up runs: the login dialog writes to the status bar.
    MainForm = this;
    // Registered under both pointers before the builders and FormCreate run, so code that knows
    // only shell::MainView reaches this window.
    shell::setMainView(this);
    setObjectName("MainForm");
    // A fixed title that stands until setCaption replaces it, for example from ActiveFormChange.
    setWindowTitle("vurivozazazu");
    QFont f = font();
    f.setBold(true);
    setFont(f);

    // The builders fill menuItems_, toolButtons_, the status panels and the web panel before the
    // timers exist, because every timer handler and menu rule reads them.
    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildWebPanel();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Timer1 and Timer3 start here. Timer2 waits for the first show in showEvent, so the launcher
    // check never runs before the window appears.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, os::guard([this] { Timer1Timer(); }));
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, os::guard([this] { Timer2Timer(); }));
    Timer3 = new QTimer(this);
    Timer3->setObjectName("Timer3");
    Timer3->setInterval(1000);
    connect(Timer3, &QTimer::timeout, this, os::guard([this] { Timer3Timer(); }));
    Timer1->start();
    Timer3->start();

    // Window classes are registered before any menu action can create one. The launch hook lets
    // setup code start items through the same shell::startLaunchItem used by Program rows.
    registerWindows();
    setup::setLaunchItemStarter(&shell::startLaunchItem);
    // Each MDI activation, including the null one after the last child closes, reruns the menu
    // rules and the school-record check.
    connect(mdiArea, &QMdiArea::subWindowActivated, this,
            os::guard([this](QMdiSubWindow*) { ActiveFormChange(true); }));

    // With Startup::Skip, FormCreate never runs and startupDone_ stays false, so changeEvent never
    // calls ActiveFormChange.
    if (startup == Startup::Run) os::guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    // Unhooked first: the task windows still open are destroyed with the
    // MDI area below, which reports activations while this window is half
    // gone.
    disconnect(mdiArea, &QMdiArea::subWindowActivated, this, nullptr);
    // Cleared so that an activation change arriving during teardown cannot reach ActiveFormChange.
    startupDone_ = false;
    // Only a pointer that still names this window is cleared, so a window registered in the
    // meantime keeps its place.
    if (MainForm == this) MainForm = nullptr;
    if (shell::mainView() == this) shell::setMainView(nullptr);
    // The frame's pointers are dropped before the QWidget base deletes the web panel and the MDI
    // area they name.
    frame::setWebPanel(nullptr);
    frame::setMdiArea(nullptr);
    // After a launcher exchange the launcher is started again as the window goes.
    if (restartLauncherOnExit) {
        try {
            shell::startLauncher(data::yearContext().appDir());
        } catch (...) {
            // nothing leaves a destructor
        }
    }
}

// Walks the rows in order and keeps the last top menu and the last submenu seen: a depth-1 row
// goes into the current top menu and a depth-2 row into the current submenu. For example, the rows
// (0, A), (1 Submenu, B), (2, C) put C under B under A. The table must list each parent before its
// items, because parentMenu is null until then.
void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (const shell::MenuRow& row : shell::mainMenuRows()) {
        QMenu* parentMenu = row.depth == 2 ? sub : top;
        QAction* action = nullptr;
        if (row.depth == 0) {
            top = bar->addMenu(u(row.caption));
            top->setObjectName(u(row.name));
            action = top->menuAction();
        } else if (row.action == shell::MenuAction::Separator) {
            action = parentMenu->addSeparator();
        } else if (row.action == shell::MenuAction::Submenu) {
            sub = parentMenu->addMenu(u(row.caption));
            sub->setObjectName(u(row.name));
            action = sub->menuAction();
        } else {
            action = parentMenu->addAction(u(row.caption));
            // The lambda captures its own copy of the name, and runMenuItem looks the row up again
            // by this name.
            const std::string name(row.name);
            connect(action, &QAction::triggered, this, os::guard([this, name] { runMenuItem(name); }));
        }
        // Only named rows can be found by menuItem(). When a name repeats, the later action
        // replaces the earlier one in the map.
        if (!row.name.empty()) {
            action->setObjectName(u(row.name));
            menuItems_[std::string(row.name)] = action;
        }
        if (row.action != shell::MenuAction::Separator) {
            // A row without a hint gets its trimmed caption followed by a fixed suffix as its
            // status tip.
            QString hint = row.hint.empty() ? u(row.caption).trimmed() + u(" 작업을 합니다.") : u(row.hint);
            action->setStatusTip(hint);   // shown in panel 1 by event()
        }
        // These are the table's starting states; applyMenuVisibility and ActiveFormChange later
        // change some of them by name.
        if (row.hidden) action->setVisible(false);
        if (row.disabled) action->setEnabled(false);
    }
}

void TMainForm::buildToolBar()
{
    AdvPanel1 = addToolBar(u("도구"));
    AdvPanel1->setObjectName("AdvPanel1");
    AdvPanel1->setMovable(false);
    AdvPanel1->setFixedHeight(60);
    // Creates one fixed-size, text-only button for each row. A click passes the name to
    // runToolButton, which finds the row's action and target again.
    for (const shell::ToolButtonRow& row : shell::toolButtonRows()) {
        auto* button = new QToolButton(AdvPanel1);
        button->setObjectName(u(row.name));
        button->setText(u(toolButtonText(row.name)));
        button->setFixedSize(108, 53);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        AdvPanel1->addWidget(button);
        const std::string name(row.name);
        connect(button, &QToolButton::clicked, this, os::guard([this, name] { runToolButton(name); }));
        toolButtons_[name] = button;
    }
}

void TMainForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    // Panel 0 shows the date and time, and panel 1 shows the hints. Only panel 2 gets stretch 1,
    // so it takes the bar's spare width.
    const int widths[3] = {260, 350, 50};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(bar);
        statusPanels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
        statusPanels_[i]->setAlignment(Qt::AlignCenter);
        statusPanels_[i]->setMinimumWidth(widths[i]);
        statusPanels_[i]->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
    }
}

// Stacks the start page above the MDI area in one layout, and the event filter keeps only one of
// the two visible.
void TMainForm::buildWebPanel()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    Webpanel = new QWidget(central);
    Webpanel->setObjectName("Webpanel");
    Webpanel->setAutoFillBackground(true);
    QPalette pal = Webpanel->palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    Webpanel->setPalette(pal);
    auto* webLayout = new QVBoxLayout(Webpanel);
    webLayout->setContentsMargins(0, 0, 0, 0);
    webBrowser1 = new QTextBrowser(Webpanel);
    webBrowser1->setObjectName("webBrowser1");
    webBrowser1->setOpenLinks(false);
    webLayout->addWidget(webBrowser1);
    // Holds the addresses of the pop-up members, so that the loop can store panel n into *popUps[n
    // - 1].
    QWidget** popUps[shell::kPopUpCount] = {&Panel_PopUp_01, &Panel_PopUp_02, &Panel_PopUp_03, &Panel_PopUp_04};
    for (int n = 1; n <= shell::kPopUpCount; ++n) {
        auto* panel = new shell::PopUpPanel(n, Webpanel);
        *popUps[n - 1] = panel;
        QCheckBox* box = panel->checkBox();
        // Each check box and close label passes itself to its handler, which then reads its object
        // name.
        connect(box, &QCheckBox::clicked, this, os::guard([this, box] { CheckBox_PopUp_Click(box); }));
        shell::ClickLabel* label = panel->closeLabel();
        connect(label, &shell::ClickLabel::clicked, this, os::guard([this, label] { Label_PopUp_Click(label); }));
        for (shell::ClickLabel* image : panel->imageAreas()) {
            // Captures the image area's object name, which ImageClick uses as its settings key.
            const std::string name = image->objectName().toStdString();
            connect(image, &shell::ClickLabel::clicked, this, os::guard([this, name] { ImageClick(name); }));
        }
    }
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName("mdiArea");
    layout->addWidget(Webpanel, 1);
    layout->addWidget(mdiArea, 1);
    // Hidden from the start, because the web panel is shown first and the filter has not yet been
    // installed.
    mdiArea->hide();   // the start page takes the client area while it is shown
    Webpanel->installEventFilter(this);
    setCentralWidget(central);
    // Published for the frame code, which places task windows and the start page through these
    // pointers.
    frame::setWebPanel(Webpanel);
    frame::setMdiArea(mdiArea);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Showing the start page hides the MDI area and hiding it shows the area, so the two swap
    // places. The event still goes on to the base class.
    if (watched == Webpanel && mdiArea) {
        if (event->type() == QEvent::Show) mdiArea->hide();
        else if (event->type() == QEvent::Hide) mdiArea->show();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::registerWindows() { shell::registerAllWindows(); }

QAction* TMainForm::menuItem(const std::string& name) const
{
    auto it = menuItems_.find(name);
    return it == menuItems_.end() ? nullptr : it->second;
}

QToolButton* TMainForm::toolButton(const std::string& name) const
{
    auto it = toolButtons_.find(name);
    return it == toolButtons_.end() ? nullptr : it->second;
}

void TMainForm::setStatusPanel(int index, const std::string& cp949)
{
    // An index outside 0..2 is ignored, and the text is converted from code page 949.
    if (index >= 0 && index < 3) statusPanels_[index]->setText(txt::toQString(cp949));
}

QString TMainForm::statusPanel(int index) const
{
    // Any other index gives an empty string.
    return index >= 0 && index < 3 ? statusPanels_[index]->text() : QString();
}

void TMainForm::setCaption(const std::string& cp949) { setWindowTitle(txt::toQString(cp949)); }

// Writes to panel 1 directly, so both the status tips from event() and direct callers land there.
void TMainForm::ShowHint(const QString& hint) { statusPanels_[1]->setText(hint); }

void TMainForm::FormCreate()
{
    // Reset at each start-up, so only a later Timer2 finding sets it again.
    restartLauncherOnExit = false;
    // The executable's folder is used only when no application folder was set earlier, so an
    // earlier setting wins.
    if (data::yearContext().appDir().empty()) data::yearContext().setProgramFolder(globals::executableFolder());
    shell::readYearFromSettings();

    auto* login = new Tdatabaseconectform(nullptr);
    databaseconectform = login;
    // exec() blocks until the login dialog closes, and the dialog stays reachable through
    // databaseconectform.
    login->exec();

    // Fills the primary screen's available area; with no screen the geometry is left as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    // Activations re-read the school record once it has been read here,
    // also when a clean-up fails after it.
    shell::loadProcessingYear([this] { startupDone_ = true; });
}

void TMainForm::applyMenuVisibility()
{
    // N87 follows the grade-score value in the site settings, while the three scan items share one
    // flag. Any name without an action is skipped.
    const std::string fragment = shell::SiteSettings::inFolder(data::yearContext().iniDir()).gradeScoreSchool();
    if (QAction* a = menuItem("N87")) a->setVisible(shell::gradeScoreItemVisible(fragment));
    const bool scan = shell::scanItemsVisible();
    for (const char* name : {"N64", "OMR2", "Objection_Viewer"})
        if (QAction* a = menuItem(name)) a->setVisible(scan);
}

void TMainForm::ActiveFormChange(bool fromScreen)
{
    if (fromScreen) {
        // With fromScreen, the six items are enabled only while no task window is open: opening
        // the first child disables them and closing the last enables them again.
        const bool noChild = mdiArea->subWindowList().isEmpty();
        for (const char* name : {"basic", "input", "N92", "churi", "print1", "etc1"})
            if (QAction* a = menuItem(name)) a->setEnabled(noChild);
    }
    // Without a school name the user is told, and the process ends with code 0 without asking the
    // close question.
    if (!shell::reloadSchoolName()) {
        kit::message("먼저 학교 기본자료를 입력하세요!!", "사용자 확인", os::MB_OK);
        os::platform().exitProcess(0);
    }
    setCaption(shell::mainCaption());
}

void TMainForm::runMenuItem(const std::string& name)
{
    // An unknown name does nothing.
    if (const shell::MenuRow* row = findRow(name)) runAction(row->action, name, row->target);
}

void TMainForm::runToolButton(const std::string& name)
{
    // The first row with this name decides; if no row has it, nothing runs.
    for (const shell::ToolButtonRow& row : shell::toolButtonRows())
        if (row.name == name) return runAction(row.action, name, row.target);
}

void TMainForm::runAction(shell::MenuAction action, const std::string& name, std::string_view target)
{
    switch (action) {
    case shell::MenuAction::Window: {
        const std::string className(target);
        // Tested before showOrCreateChild, so the caption is refreshed for N77 only when this call
        // created the window.
        const bool existed = frame::findChild(className) != nullptr;
        frame::showOrCreateChild(className);
        if (name == "N77" && !existed) setCaption(shell::mainCaption());
        break;
    }
    case shell::MenuAction::Program:
        shell::startLaunchItem(name);
        break;
    // target picks the kind of chooser: card, listening or tempexam.
    case shell::MenuAction::Chooser:
        shell::runReaderChooser(target);
        break;
    case shell::MenuAction::Web:
        shell::openWebItem(name);
        break;
    case shell::MenuAction::Close:
        close();
        break;
    case shell::MenuAction::UpdateAgain:
        // Only a successful update closes the window, and closeWithoutQuestion_ makes confirmExit
        // agree at once; on failure the window stays open.
        if (shell::updateAgain(data::yearContext().appDir())) {
            closeWithoutQuestion_ = true;
            close();
        }
        break;
    // None, Submenu and Separator rows do nothing here.
    default:
        break;
    }
}

bool TMainForm::FormCloseQuery()
{
    // The open task windows are asked first; the program's question comes
    // only when all agree, and each closes through its own close after it.
    return frame::closeAllForExit([this] { return confirmExit(); });
}

bool TMainForm::confirmExit()
{
    // After a launcher exchange the program only reports that it will start again and then agrees.
    if (closeWithoutQuestion_) return true;
    auto& sys = os::platform();
    if (restartLauncherOnExit) {
        sys.showMessage(txt::fromUtf8("프로그램이 종료 후 자동 실행 됩니다.!"));
        return true;
    }
    const int answer = kit::message("모든작업을 종료하시겠습니까?", "riduvaz", os::MB_YESNO | os::MB_ICONQUESTION);
    if (answer == os::IDYES) {
        const std::string title = txt::fromUtf8("업데이트체크");
        // On yes, the window with this fixed title is told to quit when it exists, and then the
        // close goes ahead.
        if (sys.windowExists(title)) sys.postQuitToWindow(title);
        return true;
    }
    if (answer == os::IDNO) return false;
    // Any answer other than yes or no throws.
    throw std::runtime_error("에러발생");
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // allowed stays false unless FormCloseQuery returns true, so only an explicit agreement
    // accepts the close.
    bool allowed = false;
    os::guarded([&] { allowed = FormCloseQuery(); });
    if (allowed) event->accept();
    else event->ignore();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Timer2 starts on the first show only, so later shows never repeat the launcher check.
    if (!firstShown_) {
        firstShown_ = true;
        Timer2->start();
    }
}

bool TMainForm::event(QEvent* event)
{
    // The application's hint goes to panel 1 alone; the status bar's own
    // message would cover the date and the user panels.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Reacts only when the main window itself becomes active after start-up, which can end the
    // process if the school record has gone.
    if (event->type() == QEvent::ActivationChange && startupDone_ && isActiveWindow())
        os::guarded([this] { ActiveFormChange(true); });
}

void TMainForm::Timer1Timer()
{
    // Stopping at the first tick makes Timer1 run once, about 100 ms after construction, so the
    // date panel is not refreshed after that.
    Timer1->stop();
    const os::LocalTime now = os::toLocalTime(os::platform().now());
    setStatusPanel(0, os::longDate(now) + " " + os::longTime(now));
    // Takes one flag per pop-up for today's date, in the same folder and date form that
    // CheckBox_PopUp_Click records with.
    const auto closed = shell::popUpsClosedForToday(data::yearContext().iniDir(), os::longDate(now));
    QWidget* const popUps[shell::kPopUpCount] = {Panel_PopUp_01, Panel_PopUp_02, Panel_PopUp_03, Panel_PopUp_04};
    for (int i = 0; i < shell::kPopUpCount; ++i)
        if (closed[static_cast<std::size_t>(i)] && popUps[i]) popUps[i]->hide();
}

void TMainForm::Timer2Timer()
{
    Timer2->stop();
    // When the launcher check fails, the window stays as it is.
    if (!shell::checkLauncher(data::yearContext().appDir())) return;
    restartLauncherOnExit = true;
    // The window is destroyed when it closes: its destruction restarts the launcher.
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

void TMainForm::Timer3Timer()
{
    Timer3->stop();
    // The start page takes the client area unless a task window is open.
    if (mdiArea->subWindowList().isEmpty()) Webpanel->show();
    webBrowser1->show();
    // The address depends on the settings folder and on whether the internet is connected, and it
    // is posted with no form data.
    shell::NavigateWithPost(webBrowser1, shell::startPageAddress(data::yearContext().iniDir(), os::platform().internetConnected()), {});
}

void TMainForm::CheckBox_PopUp_Click(QCheckBox* box)
{
    const std::string today = os::longDate(os::toLocalTime(os::platform().now()));
    // The choice is stored by the box's object name together with today's date.
    shell::recordPopUpChoice(data::yearContext().iniDir(), box->objectName().toStdString(), box->isChecked(), today);
}

void TMainForm::Label_PopUp_Click(QObject* label)
{
    QWidget* const popUps[shell::kPopUpCount] = {Panel_PopUp_01, Panel_PopUp_02, Panel_PopUp_03, Panel_PopUp_04};
    // The label's name gives 1-based pop-up numbers, and each named panel is hidden.
    for (int n : shell::popUpNumbersIn(label->objectName().toStdString()))
        if (popUps[n - 1]) popUps[n - 1]->hide();
}

void TMainForm::ImageClick(const std::string& name)
{
    const std::string address = shell::siteWebSetting(data::yearContext().iniDir(), name);
    // An item without an address in the site settings does nothing.
    if (!address.empty()) os::platform().openUrl(address);
}
