// The launcher exchange through the windows: the check 100 ms after the main
// window is first shown (swap, the restart message without the exit
// question, the launcher started as the window goes), 업데이트다시하기 from
// the menu, and the swap of vurizidu.tmp when the login dialog is created.
#include "shell/main_window.h"

#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "shell/login_dialog.h"
#include "tools/pe_test_image.h"
#include "tools/program_fixture.h"
#include "tools/test_support.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using testsupport::exists;
using testsupport::readBytes;
using testsupport::writeBytes;
using txt::fromUtf8;

namespace {

// A program folder made from the shipped templates, with the scripted
// platform set to a day in 2026.
struct Program : testsupport::ProgramFolder {
    Program() { sys.setClock(2026, 12, 12); }
};

}  // namespace

class TestLauncherUpdate : public QObject {
    Q_OBJECT
private slots:
    void anOlderLauncherIsSwappedAndRestartedAfterTheProgramEnds()
    {
        Program p;
        const std::string fresh = petest::peImageWithVersion(u"11.0.0.1");
        writeBytes(p.file("vurizidu.exe"), petest::peImageWithVersion(u"10.0.0.7"));
        writeBytes(p.file("vurizidu_new.exe"), fresh);
        p.sys.windows.insert(fromUtf8("업데이트체크"));

        QPointer<TMainForm> form = new TMainForm(TMainForm::Startup::Skip);
        std::size_t startsAtTheMessage = 99;
        p.sys.onBox = [&](const os::ScriptedPlatform::Box&) { startsAtTheMessage = p.sys.programs.size(); };
        form->show();
        QVERIFY(form->Timer2->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 3000);   // closed and destroyed

        QCOMPARE(p.sys.boxes.size(), std::size_t(1));
        QVERIFY(p.sys.boxes[0].plain);
        QCOMPARE(p.sys.boxes[0].text, fromUtf8("프로그램이 종료 후 자동 실행 됩니다.!"));
        QVERIFY(p.sys.quitsPosted.empty());
        QCOMPARE(readBytes(p.file("vurizidu.exe")), fresh);
        QVERIFY(!exists(p.file("vurizidu_new.exe")));
        QVERIFY(!exists(p.file("vurizidu.exe.bak")));
        QCOMPARE(p.sys.programs.size(), std::size_t(1));
        QCOMPARE(p.sys.programs[0].path, data::yearContext().appDir() + "vurizidu.exe");
        QVERIFY(p.sys.programs[0].args.empty());
        QCOMPARE(p.sys.programs[0].workingDir, data::yearContext().appDir());
        QCOMPARE(startsAtTheMessage, std::size_t(0));   // the launcher starts as the window goes
    }

    void theCurrentLauncherIsLeftAlone()
    {
        Program p;
        writeBytes(p.file("vurizidu.exe"), petest::peImageWithVersion(u"11.0.0.1"));
        writeBytes(p.file("vurizidu_new.exe"), "new");
        TMainForm form(TMainForm::Startup::Skip);
        form.show();
        QTRY_VERIFY(!form.Timer2->isActive());
        QTest::qWait(150);
        QVERIFY(form.isVisible());
        QVERIFY(!form.restartLauncherOnExit);
        QVERIFY(p.sys.boxes.empty());
        QVERIFY(p.sys.programs.empty());
        QVERIFY(exists(p.file("vurizidu_new.exe")));
        // The check runs once: showing the window again does not repeat it.
        form.hide();
        form.show();
        QVERIFY(!form.Timer2->isActive());
    }

    void updateAgainEndsWithoutTheExitQuestionAndStartsTheLauncher()
    {
        Program p;
        writeBytes(p.file("vurizidu.exe"), "launcher");
        writeBytes(p.file("gradixupdate.txt"), "1");
        p.sys.windows.insert(fromUtf8("업데이트체크"));
        TMainForm form(TMainForm::Startup::Skip);
        form.show();
        QTRY_VERIFY(!form.Timer2->isActive());

        p.sys.pushAnswer(os::IDYES);
        form.menuItem("N71")->trigger();

        QVERIFY(!form.isVisible());
        QCOMPARE(p.sys.texts(), std::vector<std::string>{fromUtf8("업데이트를 다시 하시겠습니까?")});
        QVERIFY(!exists(p.file("gradixupdate.txt")));
        QCOMPARE(p.sys.programs.size(), std::size_t(1));
        QCOMPARE(p.sys.programs[0].path, data::yearContext().appDir() + "vurizidu.exe");
        QVERIFY(p.sys.quitsPosted.empty());
        QVERIFY(!form.restartLauncherOnExit);   // started once, not again as the window goes
    }

    void updateAgainAnsweredNoKeepsEverything()
    {
        Program p;
        writeBytes(p.file("gradix_update.txt"), "1");
        TMainForm form(TMainForm::Startup::Skip);
        form.show();
        p.sys.pushAnswer(os::IDNO);
        form.menuItem("N71")->trigger();
        QVERIFY(form.isVisible());
        QVERIFY(exists(p.file("gradix_update.txt")));
        QVERIFY(p.sys.programs.empty());
        // The ordinary close still asks.
        p.sys.pushAnswer(os::IDNO);
        QVERIFY(!form.close());
        QCOMPARE(p.sys.boxes.back().text, fromUtf8("모든작업을 종료하시겠습니까?"));
    }

    void theLoginDialogSwapsInTheTemporaryLauncher()
    {
        Program p;
        writeBytes(p.file("vurizidu.exe"), "old");
        writeBytes(p.file("vurizidu.tmp"), "from tmp");
        Tdatabaseconectform dialog;
        QCOMPARE(readBytes(p.file("vurizidu.exe")), std::string("from tmp"));
        QVERIFY(!exists(p.file("vurizidu.tmp")));
    }
};

QTEST_MAIN(TestLauncherUpdate)
#include "tst_launcher_update.moc"
