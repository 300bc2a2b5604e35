// The main window: its menus and tool bar, the whole start-up with the
// login, show-or-create, the menus while a task window is open, the
// school-record test on every activation and the close question.
#include "shell/main_window.h"

#include "base/dbf/table.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/qt_text.h"
#include "common/system/scripted_platform.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "data/year_folder.h"
#include "shell/login_dialog.h"
#include "tools/program_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>

using testsupport::u;
using txt::fromUtf8;

namespace {

// A program folder made from the shipped templates, with the scripted
// platform set to a day in 2026.
struct Program : testsupport::ProgramFolder {
    // Fixes the scripted clock so the start-up derives the year 2026, and so the first timer tick
    // has a known day to show, 12 December 2026, which the date test expects as a Saturday.
    Program() { sys.setClock(2026, 12, 12); }

    // A year folder for 2026 as a login would leave it.
    void prepareYear()
    {
        data::yearContext().setYear(2026);
        // Builds the 2026 data folder with its tables, so tests that skip the start-up still find
        // school.dbf and partname.dbf where the window looks for them.
        data::PrepareYearDataFolder(2026, true);
    }
};

// Clicks 확인 of the login dialog as soon as it shows.
void clickLoginWhenShown()
{
    // The timer is armed before the window is constructed, because construction runs the login and
    // does not return until it is answered; only the event loop running during that login can fire
    // this callback.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // qobject_cast keeps only the login dialog class, and isVisible skips a dialog that
            // exists but is not on screen yet, since clicking a hidden one would not answer the
            // login.
            if (auto* dlg = qobject_cast<Tdatabaseconectform*>(w); dlg && dlg->isVisible()) {
                // Relies on the 확인 button's object name; findChild returns null if that name
                // changes, and the click would then dereference null.
                dlg->findChild<QPushButton*>("SpeedButton1")->click();
                return;
            }
        }
        // No visible dialog yet, so another try is armed 50 ms later; this repeats for as long as
        // no login dialog appears.
        clickLoginWhenShown();
    });
}

}  // namespace

// Each slot builds its own Program fixture, so the year context, the folders and the scripted
// platform's recorded boxes start fresh per test.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void menusCarryTheirCaptionsHintsAndVisibility()
    {
        Program p;
        // Startup::Skip builds the menus and tool bar without the login or the year checks, so the
        // defaults can be read with no message boxes or exits.
        TMainForm form(TMainForm::Startup::Skip);
        // Each row gives an action's object name, its exact caption, including the leading space
        // that some sub-items carry, and whether it is visible by default.
        struct Row {
            const char* name;
            const char* caption;
            bool visible;
        } rows[] = {
            {"basic", "기초작업", true},        {"N92", "NEIS호환작업", true},     {"input", "입력하기", true},
            {"churi", "처리하기", true},        {"print1", "인쇄하기", true},       {"etc1", "기타", true},
            {"schoolbasic", " 학교기본자료", true}, {"CS1", " 전년도 카드 설정 복사", false},
            {"N77", "① 처리년도입력", false},   {"N56", "손상카드파일 복구", false}, {"N87", "과목별 등급 점수 조회", true},
            {"pwdchg", "암호바꾸기", true},      {"OMR2", "OMR,스캔용지 스캔/전송", true},
            {"N310", "3월 전국연합진단평가 개인성적표", true},
        };
        for (const Row& r : rows) {
            QAction* a = form.menuItem(r.name);
            // QVERIFY2 stops the test with the item's name when menuItem returns null, before the
            // dereferences below.
            QVERIFY2(a, r.name);
            QCOMPARE(a->text(), u(r.caption));
            QCOMPARE(a->isVisible(), r.visible);
            QCOMPARE(a->objectName(), QString::fromLatin1(r.name));
        }
        // N56 is both hidden and disabled by default; the row above only covers its visibility.
        QVERIFY(!form.menuItem("N56")->isEnabled());
        QCOMPARE(form.menuItem("basic")->statusTip(), u("모든 작업전에 해야할 기초작업을 합니다"));
        QCOMPARE(form.menuItem("etc1")->statusTip(), u("암호바꾸기, 시스템설명 등..."));
        QCOMPARE(form.menuItem("dongjum")->statusTip(), u("과목석차처리를 위한 동점자 처리기준을 입력합니다."));
        // A hint goes to panel 1; the date and user panels stay.
        form.show();
        // Panels 0 and 2 are filled first, so the checks below can show that a menu hint replaces
        // only panel 1.
        form.setStatusPanel(0, "date");
        form.setStatusPanel(2, "user");
        // Showing the hint from the menu bar makes the form write the status tip into panel 1
        // instead of QStatusBar's temporary message; a temporary message would hide the three
        // panel labels.
        form.menuItem("pwdchg")->showStatusText(form.menuBar());
        QCOMPARE(form.statusPanel(1), form.menuItem("pwdchg")->statusTip());
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        for (const char* panel : {"StatusPanel0", "StatusPanel1", "StatusPanel2"})
            QVERIFY2(form.statusBar()->findChild<QLabel*>(panel)->isVisible(), panel);
        QCOMPARE(form.statusPanel(0), QString("date"));
        QCOMPARE(form.statusPanel(2), QString("user"));

        const char* buttons[] = {"AdvToolButton1", "AdvToolButton7", "AdvToolButton6", "AdvToolButton5",
                                 "AdvToolButton2", "AdvToolButton3", "AdvToolButton4"};
        // The tool bar's actions in left-to-right order; the button names below are listed in that
        // same order.
        const QList<QAction*> order = form.AdvPanel1->actions();   // left to right
        QCOMPARE(order.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QToolButton* button = form.toolButton(buttons[i]);
            QVERIFY2(button, buttons[i]);
            QCOMPARE(button->size(), QSize(108, 53));
            // widgetForAction ties the i-th action to the named button, so a reordering of the
            // tool bar fails here even if every button still exists.
            QCOMPARE(form.AdvPanel1->widgetForAction(order[i]), button);
        }
    }

    void startupLogsInPreparesTheYearAndSetsTheCaption()
    {
        Program p;
        clickLoginWhenShown();
        // The default constructor runs the whole start-up: login, preparing the year folder,
        // reading the school and parts tables, and setting the caption.
        TMainForm form;
        QCOMPARE(data::yearContext().processYear(), 2026);
        // The data folder is the program folder plus the year followed by "data/".
        QCOMPARE(data::yearContext().dataDir(), data::yearContext().appDir() + "2026data/");
        QVERIFY(std::filesystem::exists(data::yearContext().dataDir() + "school.dbf"));
        QVERIFY(std::filesystem::exists(data::yearContext().dataDir() + "partname.dbf"));
        // The shipped school table has no school name, so the part between the two dashes is
        // empty.
        QCOMPARE(form.windowTitle(), u("razoravu--2026년도"));
        QCOMPARE(data::yearContext().maxPartCount(), 1);
        // The start-up records the processed year in KvWin.ini under [year] yearkind.
        QCOMPARE(ini::Profile(data::yearContext().iniDir() + "KvWin.ini").readString("year", "yearkind"), std::string("2026"));
        QVERIFY(p.sys.boxes.empty());
        // The scan items stay hidden with the shipped reader settings.
        QVERIFY(!form.menuItem("OMR2")->isVisible());
        QVERIFY(!form.menuItem("N87")->isVisible());
        // The login dialog's global pointer is still set after the start-up has finished.
        QVERIFY(databaseconectform != nullptr);
    }

    void startupShowsTheInstallationsItems()
    {
        Program p;
        p.prepareYear();
        testsupport::editFirstRecord(data::yearContext().dataDir(), "school.dbf", {{"SNAME", fromUtf8("가온고등학교")}});
        // Changes the reader setting from its shipped value, which shows the scan items.
        ini::Profile(data::yearContext().iniDir() + "ReaderSet.ini").writeString("Set", "Reader", "9");
        // The school name set above begins with this value, which makes N87 visible.
        ini::Profile(data::yearContext().iniDir() + "Site.ini").writeString("Shell", "GradeScoreSchool", fromUtf8("가온"));
        ini::Profile(data::yearContext().iniDir() + "KvWin.ini").writeString("year", "yearkind", "2026");
        clickLoginWhenShown();
        TMainForm form;
        QCOMPARE(form.windowTitle(), u("razoravu-가온고등학교-2026년도"));
        // With these installation settings, all four items are visible after the start-up.
        for (const char* name : {"N64", "OMR2", "Objection_Viewer", "N87"}) QVERIFY2(form.menuItem(name)->isVisible(), name);
    }

    void startupEndsWithoutASettingsTable_data()
    {
        // Each row removes one settings table and gives the message expected and how many parts
        // the year context holds when the program ends.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("partsRead");
        QTest::newRow("school") << "school.dbf" << u("먼저 학교 기본자료를 입력하세요!!") << 0;
        QTest::newRow("parts") << "partname.dbf" << u("먼저 계열명을 입력하세요!!") << 1;
    }
    void startupEndsWithoutASettingsTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, message);
        QFETCH(int, partsRead);
        Program p;
        p.prepareYear();
        std::filesystem::remove(data::yearContext().dataDir() + table.toStdString());
        // The table is removed from the ini folder too, so no copy can be brought into the data
        // folder in its place.
        std::filesystem::remove(data::yearContext().iniDir() + table.toStdString());   // the fallback copy has nothing to bring
        clickLoginWhenShown();
        bool exited = false;
        // The scripted platform turns the program's exit into an os::ExitRequested thrown out of
        // the constructor; only exit code 0 counts.
        try {
            TMainForm form;
        } catch (const os::ExitRequested& e) {
            exited = e.code == 0;
        }
        QVERIFY(exited);
        // Exactly one box: the message is shown once, and the program ends right after it.
        QCOMPARE(p.sys.boxes.size(), std::size_t(1));
        QCOMPARE(txt::toQString(p.sys.boxes[0].text), message);
        QCOMPARE(p.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        QCOMPARE(p.sys.boxes[0].flags, 0);
        QCOMPARE(data::yearContext().maxPartCount(), partsRead);   // the school record is read before the parts are missed
    }

    void damagedSchoolTableIsShownAndTheWindowGoesOn()
    {
        Program p;
        p.prepareYear();
        ini::Profile(data::yearContext().iniDir() + "KvWin.ini").writeString("year", "yearkind", "2026");
        // Replaces the school table with bytes that cannot be read as a table, so reading the
        // school record fails.
        testsupport::writeBytes(data::yearContext().dataDir() + "school.dbf", std::string(40, '\x7f'));
        // A file that the steps after the school record would handle; it still existing afterwards
        // shows that those steps did not run.
        testsupport::writeBytes(data::yearContext().appDir() + "_old.DBF", "x");
        clickLoginWhenShown();
        TMainForm form;
        QCOMPARE(p.sys.boxes.size(), std::size_t(1));
        QCOMPARE(p.sys.boxes[0].caption, os::applicationTitle());
        // A read failure is shown as a stop box with the application title, unlike the
        // missing-table message.
        QCOMPARE(p.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(!p.sys.boxes[0].text.empty());
        // The steps after the school record did not run.
        QCOMPARE(data::yearContext().partNames()[1], std::string());
        QVERIFY(!form.windowTitle().startsWith(u("razoravu")));
        QVERIFY(std::filesystem::exists(data::yearContext().appDir() + "_old.DBF"));
        // The global MainForm pointer is set to the form even though the start-up stopped early.
        QCOMPARE(MainForm, &form);
    }

    void yearItemSetsTheCaptionAgainWhenItCreatesTheWindow()
    {
        Program p;
        p.prepareYear();
        testsupport::editFirstRecord(data::yearContext().dataDir(), "school.dbf", {{"SNAME", fromUtf8("한빛고")}});
        TMainForm form(TMainForm::Startup::Skip);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.setCaption("other");
        // The first trigger creates the task window and sets the caption again from the school
        // record: the name, then the year.
        form.menuItem("N77")->trigger();
        QCOMPARE(form.windowTitle(), u("razoravu-한빛고-2026년도"));
        // The window that is open and active again: no new caption.
        form.setCaption("other");
        // The window already exists and is reused, so the caption set just before stays.
        form.menuItem("N77")->trigger();
        QCOMPARE(form.windowTitle(), QString("other"));
        QVERIFY(p.sys.boxes.empty());
    }

    void showOrCreateReusesTheOpenWindowAndMenusFollowChildren()
    {
        Program p;
        p.prepareYear();
        TMainForm form(TMainForm::Startup::Skip);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Webpanel->isVisible());

        // The second trigger finds the open password window and shows it again instead of creating
        // a second one.
        form.menuItem("pwdchg")->trigger();
        form.menuItem("pwdchg")->trigger();
        QCOMPARE(form.mdiArea->subWindowList().size(), 1);
        // While any task window is open, the web panel is hidden and every top menu is disabled.
        QVERIFY(!form.Webpanel->isVisible());
        for (const char* top : {"basic", "input", "N92", "churi", "print1", "etc1"})
            QVERIFY2(!form.menuItem(top)->isEnabled(), top);

        // The subwindow is removed asynchronously, so the checks below wait with QTRY.
        form.mdiArea->subWindowList().first()->close();
        QTRY_COMPARE(form.mdiArea->subWindowList().size(), 0);
        // Closing the last task window enables the menus again and shows the web panel.
        QTRY_VERIFY(form.menuItem("basic")->isEnabled());
        QVERIFY(form.Webpanel->isVisible());
        QVERIFY(p.sys.boxes.empty());
    }

    void deletingTheMainWindowWithTaskWindowsOpen()
    {
        // The task windows go with the MDI area after the main window's own
        // parts are gone; no activation may reach it then (the sanitizer
        // build reports any member use).
        Program p;
        p.prepareYear();
        // Created on the heap so it can be deleted while two task windows are still open.
        auto* form = new TMainForm(TMainForm::Startup::Skip);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->menuItem("pwdchg")->trigger();
        form->menuItem("N77")->trigger();
        QCOMPARE(form->mdiArea->subWindowList().size(), 2);
        QCOMPARE(MainForm, form);
        delete form;
        // Deletion clears both globals, the main window pointer and the frame's MDI area.
        QCOMPARE(MainForm, nullptr);
        QCOMPARE(frame::mdiArea(), nullptr);
        QVERIFY(p.sys.boxes.empty());
    }

    void activationWithoutTheSchoolRecordEndsTheProgram()
    {
        Program p;
        p.prepareYear();
        TMainForm form(TMainForm::Startup::Skip);
        // ActiveFormChange is the handler run on every activation; while the school record can be
        // read, it sets the caption with an empty school name.
        form.ActiveFormChange(false);
        QCOMPARE(form.windowTitle(), u("razoravu--2026년도"));
        std::filesystem::remove(data::yearContext().dataDir() + "school.dbf");
        bool exited = false;
        try {
            // With school.dbf gone, the same handler shows the message and ends the program with
            // code 0.
            form.ActiveFormChange(false);
        } catch (const os::ExitRequested& e) {
            exited = e.code == 0;
        }
        QVERIFY(exited);
        QCOMPARE(p.sys.texts(), std::vector<std::string>{fromUtf8("먼저 학교 기본자료를 입력하세요!!")});
        QCOMPARE(p.sys.boxes[0].caption, fromUtf8("사용자 확인"));
    }

    void closeQuestion()
    {
        Program p;
        p.prepareYear();
        TMainForm form(TMainForm::Startup::Skip);
        form.show();

        // pushAnswer queues the reply that the next message box returns.
        p.sys.pushAnswer(os::IDNO);
        // A No answer makes close() return false, and the window stays shown.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(p.sys.boxes.back().text, fromUtf8("모든작업을 종료하시겠습니까?"));
        QCOMPARE(p.sys.boxes.back().caption, std::string("riduvaz"));
        QCOMPARE(p.sys.boxes.back().flags, 36);

        // An answer that is neither Yes nor No is an error, and the program goes on.
        p.sys.pushAnswer(os::IDCANCEL);
        QVERIFY(!form.close());
        QCOMPARE(p.sys.boxes.back().text, fromUtf8("에러발생"));
        QCOMPARE(p.sys.boxes.back().caption, std::string("vurivozazazu"));
        QCOMPARE(p.sys.boxes.back().flags, os::MB_OK | os::MB_ICONSTOP);

        // Registers an open window with this title, so a confirmed close has a window to post its
        // quit to.
        p.sys.windows.insert(fromUtf8("업데이트체크"));
        p.sys.pushAnswer(os::IDYES);
        QVERIFY(form.close());
        // On Yes, the close posts a quit to the registered window and then lets the main window
        // close.
        QCOMPARE(p.sys.quitsPosted, std::vector<std::string>{fromUtf8("업데이트체크")});
        // Every box got a queued answer; none fell back to an unscripted one.
        QCOMPARE(p.sys.unscriptedAnswers, 0);
    }

    void closeMenuItemAsksToo()
    {
        Program p;
        p.prepareYear();
        TMainForm form(TMainForm::Startup::Skip);
        form.show();
        p.sys.pushAnswer(os::IDNO);
        // The close menu item asks the same question, and No keeps the window shown.
        form.menuItem("close1")->trigger();
        QVERIFY(form.isVisible());
        p.sys.pushAnswer(os::IDYES);
        // The fourth tool button closes as well; Yes hides the window.
        form.toolButton("AdvToolButton4")->click();
        QVERIFY(!form.isVisible());
        // No window is registered here, so no quit is posted.
        QVERIFY(p.sys.quitsPosted.empty());
        QCOMPARE(p.sys.boxes.size(), std::size_t(2));
    }

    void firstTimerTickShowsTheDateOnce()
    {
        Program p;
        p.prepareYear();
        TMainForm form(TMainForm::Startup::Skip);
        // QTRY waits for Timer1's first tick, which writes the scripted date and time into panel
        // 0.
        QTRY_COMPARE(form.statusPanel(0), u("2026년 12월 12일 토요일 오전 9:30:00"));
        // The timer is stopped after that first tick, so the date is written once.
        QVERIFY(!form.Timer1->isActive());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
