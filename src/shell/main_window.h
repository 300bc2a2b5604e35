// TMainForm: the MDI main window. Its construction runs the start-up
// (processing year, login, year folder, school and part settings, caption,
// menu visibility, clean-ups); it carries the six menus, the tool bar, the
// status bar, the start page, the three start-up timers, the active-window
// rules and the close question.
#pragma once

#include "shell/main_view.h"
#include "shell/menu_table.h"

#include <QMainWindow>

#include <map>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMenu;
class QTextBrowser;
class QTimer;
class QToolBar;
class QToolButton;

class TMainForm : public QMainWindow, public shell::MainView {
    Q_OBJECT
public:
    enum class Startup { Run, Skip };
    // Startup::Skip builds the window without running the start-up (tests).
    explicit TMainForm(Startup startup = Startup::Run, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Components used by code, with their object names.
    QWidget* Webpanel = nullptr;
    QTextBrowser* webBrowser1 = nullptr;
    QMdiArea* mdiArea = nullptr;
    QToolBar* AdvPanel1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

    bool restartLauncherOnExit = false;

    // The start page's notice pop-ups (created hidden).
    QWidget* Panel_PopUp_01 = nullptr;
    QWidget* Panel_PopUp_02 = nullptr;
    QWidget* Panel_PopUp_03 = nullptr;
    QWidget* Panel_PopUp_04 = nullptr;

    // The menu item or top menu action with this component name (null when none).
    QAction* menuItem(const std::string& name) const;
    QToolButton* toolButton(const std::string& name) const;

    // Status bar panels 0..2 (text in code page 949).
    void setStatusPanel(int index, const std::string& cp949) override;
    QString statusPanel(int index) const;
    void setCaption(const std::string& cp949) override;

    // The start-up procedure (runs from the constructor with Startup::Run).
    void FormCreate();
    // Active-window change: menus, school record test, caption.
    void ActiveFormChange(bool fromScreen = true);
    // Hint display.
    void ShowHint(const QString& hint);

    // Handlers of the menu rows and tool buttons.
    void runMenuItem(const std::string& name);
    void runToolButton(const std::string& name);

    // Whether close() is allowed; close() uses it. Every open task window's
    // close query first, then the close question; when both agree the task
    // windows are closed, each through its own close.
    bool FormCloseQuery();

    // The items that depend on the school and the installation: N87 and
    // the scan items.
    void applyMenuVisibility() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runAction(shell::MenuAction action, const std::string& name, std::string_view target);
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildWebPanel();
    void registerWindows();
    // The close question ("모든작업을 종료하시겠습니까?").
    bool confirmExit();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    // The pop-ups' handlers: the check boxes and the "닫기" labels share one
    // each; ImageClick is Image4Click .. Image8Click by the area's name.
    void CheckBox_PopUp_Click(QCheckBox* box);
    void Label_PopUp_Click(QObject* label);
    void ImageClick(const std::string& name);

    std::map<std::string, QAction*> menuItems_;
    std::map<std::string, QToolButton*> toolButtons_;
    QLabel* statusPanels_[3] = {};
    bool firstShown_ = false;
    // Set by 업데이트다시하기: the program ends without the exit question.
    bool closeWithoutQuestion_ = false;
    bool startupDone_ = false;   // activations re-read the school record once the start-up has run
};

// The main window while it exists (set at the start of its construction).
extern TMainForm* MainForm;
