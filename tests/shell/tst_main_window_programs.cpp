// The main window's program items, choosers and web items, driven through
// its menu actions and tool buttons: what is started (absolute path inside
// the program folder, arguments, working folder), what is opened, and what
// the user sees when nothing can start.
#include "shell/main_window.h"

#include "base/dbf/table.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "setup/launch_hook.h"
#include "shell/launcher_table.h"
#include "tools/program_fixture.h"
#include "tools/test_support.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>

using txt::fromUtf8;
namespace fs = std::filesystem;

namespace {

// A program folder with an ini folder and a 2026 year folder, the scripted
// platform, and the main window built without its start-up.
struct Program : testsupport::ProgramFolder {
    // The EmptyIni variant gives an empty ini folder; only the 2026 data folder is created, and no
    // tables are prepared.
    Program() : ProgramFolder(testsupport::ProgramFiles::EmptyIni)
    {
        fs::create_directories(dir.path() + "2026data");
        data::yearContext().setYear(2026);
        // The form is built after the year is set, so it sees the 2026 context.
        form = std::make_unique<TMainForm>(TMainForm::Startup::Skip);
        form->Timer1->stop();   // the start page and the pop-ups are not part of these tests
        form->Timer3->stop();
    }
    // Releases the window in the destructor body, before the ProgramFolder base with its folder
    // and scripted platform is torn down.
    ~Program() { form.reset(); }

    // The program a launch-table item starts by default, relative to the program folder.
    static std::string programOf(const char* item)
    {
        // findLaunchRow's result is dereferenced unchecked, so the item must be in the launch
        // table; the path returned is relative to the program folder.
        return std::string(shell::defaultProgramPath(shell::findLaunchRow(item)->key));
    }
    void standIn(const std::string& relative)
    {
        // Creates the parent folders, such as bin/, before writing the file.
        fs::create_directories(fs::path(data::yearContext().appDir() + relative).parent_path());
        // A minimal shell script that exits 0, so the program exists and can run.
        testsupport::writeBytes(data::yearContext().appDir() + relative, "#!/bin/sh\nexit 0\n");
        fs::permissions(data::yearContext().appDir() + relative, fs::perms::owner_all);
    }
    void school(const char* name, int ctype)
    {
        // A one-row school table: SNAME of width 40 and a numeric CTYPE of width 2.
        dbf::createTable(data::yearContext().dataDir() + "school.dbf", {dbf::C("SNAME", 40), dbf::N("CTYPE", 2)},
                         {{fromUtf8(name), std::to_string(ctype)}});
        // The school name is also put into the year context, so code that reads it from there sees
        // the same name as the table.
        data::yearContext().setSchoolName(fromUtf8(name));
    }

    std::unique_ptr<TMainForm> form;
};

}  // namespace

class TestMainWindowPrograms : public QObject {
    Q_OBJECT

private slots:
    void menuItemsStartTheirProgramsWithTheirArguments()
    {
        Program p;
        for (const char* item : {"N310", "N11", "N129", "N_jipilbanp"}) p.standIn(Program::programOf(item));
        QCOMPARE(Program::programOf("N310"), Program::programOf("N311"));
        QCOMPARE(Program::programOf("N_jipilbanp"), Program::programOf("N107"));

        for (const char* item : {"N310", "N311", "N11", "N129", "N_jipilbanp", "N107"}) p.form->menuItem(item)->trigger();

        const std::string diag = data::yearContext().appDir() + Program::programOf("N310");
        const std::string list = data::yearContext().appDir() + Program::programOf("N_jipilbanp");
        // Starts in trigger order: N310 passes "0" and N311 passes "2" to the same program, and
        // the other items pass no arguments.
        const struct {
            std::string path;
            std::vector<std::string> args;
        } expected[] = {
            {diag, {"0"}}, {diag, {"2"}}, {data::yearContext().appDir() + Program::programOf("N11"), {}},
            {data::yearContext().appDir() + Program::programOf("N129"), {}}, {list, {}}, {list, {}},
        };
        QCOMPARE(p.sys.programs.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(p.sys.programs[i].path, expected[i].path);
            QCOMPARE(p.sys.programs[i].args, expected[i].args);
            QCOMPARE(p.sys.programs[i].workingDir, data::yearContext().appDir());
        }
        // rfind at position 0 is a prefix test: N129's default program lies under bin/.
        QVERIFY(Program::programOf("N129").rfind("bin/", 0) == 0);
        QVERIFY(p.sys.boxes.empty());
    }

    void toolButtonsStartTheProgramsOfTheirItems()
    {
        Program p;
        for (const char* item : {"CutItem", "N94", "N59"}) p.standIn(Program::programOf(item));
        // Buttons 5, 6 and 2 start the programs of CutItem, N94 and N59, in that order; the
        // CutItem menu item then starts the same program as button 5.
        p.form->toolButton("AdvToolButton5")->click();
        p.form->toolButton("AdvToolButton6")->click();
        p.form->toolButton("AdvToolButton2")->click();
        p.form->menuItem("CutItem")->trigger();
        QCOMPARE(p.sys.programs.size(), std::size_t(4));
        QCOMPARE(p.sys.programs[0].path, data::yearContext().appDir() + Program::programOf("CutItem"));
        QCOMPARE(p.sys.programs[1].path, data::yearContext().appDir() + Program::programOf("N94"));
        QCOMPARE(p.sys.programs[2].path, data::yearContext().appDir() + Program::programOf("N59"));
        QCOMPARE(p.sys.programs[3].path, p.sys.programs[0].path);
        for (const auto& start : p.sys.programs) {
            QVERIFY(start.args.empty());
            QCOMPARE(start.workingDir, data::yearContext().appDir());
        }
    }

    void aMissingProgramDoesNothingAtAll()
    {
        Program p;
        // No bin folder exists, so none of these items' programs can be found.
        QVERIFY(!fs::exists(data::yearContext().appDir() + "bin"));
        for (const char* item : {"NScanSurvey", "OMR2", "N11"}) p.form->menuItem(item)->trigger();
        p.form->toolButton("AdvToolButton6")->click();
        QVERIFY(p.sys.programs.empty());
        QVERIFY(p.sys.boxes.empty());
        QVERIFY(p.sys.urls.empty());
        // A failed start leaves the window enabled, with no box, program or address recorded.
        QVERIFY(p.form->isEnabled());
    }

    void siteIniRenamesAProgram()
    {
        Program p;
        p.standIn("bin/ourscan.exe");
        // A [Programs] entry in Site.ini replaces an item's default path; its backslash separator
        // comes out as '/' in the started path.
        ini::Profile(data::yearContext().iniDir() + "Site.ini").writeString("Programs", "NScanSurvey", "bin\\ourscan.exe");
        p.form->menuItem("NScanSurvey")->trigger();
        QCOMPARE(p.sys.programs.size(), std::size_t(1));
        QCOMPARE(p.sys.programs[0].path, data::yearContext().appDir() + "bin/ourscan.exe");
    }

    void choosersRunFromTheirItemsAndButtons()
    {
        Program p;
        p.standIn("bin/kvreader.exe");
        p.school("가온고등학교", 1);
        // A reader list file naming the school, with a CRLF line end.
        testsupport::writeBytes(data::yearContext().iniDir() + "Reader_new_List.txt", fromUtf8("가온\r\n"));
        p.form->menuItem("N6")->trigger();
        p.form->toolButton("AdvToolButton1")->click();
        p.form->menuItem("N7")->trigger();
        p.form->toolButton("AdvToolButton7")->click();
        p.form->menuItem("N21")->trigger();
        // N6 and button 1 pass "1", N7 and button 7 pass "3", and N21 passes "2", all to the same
        // reader program.
        const char* args[] = {"1", "1", "3", "3", "2"};
        QCOMPARE(p.sys.programs.size(), std::size(args));
        for (std::size_t i = 0; i < std::size(args); ++i) {
            QCOMPARE(p.sys.programs[i].path, data::yearContext().appDir() + "bin/kvreader.exe");
            QCOMPARE(p.sys.programs[i].args, std::vector<std::string>{args[i]});
            QCOMPARE(p.sys.programs[i].workingDir, data::yearContext().appDir());
        }
        QVERIFY(p.sys.boxes.empty());
    }

    void aChooserWithoutSchoolSaysSo()
    {
        Program p;
        p.standIn("bin/kvreader.exe");
        p.form->toolButton("AdvToolButton1")->click();
        QCOMPARE(p.sys.boxes.size(), std::size_t(1));
        // The missing-school message is a plain box.
        QVERIFY(p.sys.boxes[0].plain);
        QCOMPARE(p.sys.boxes[0].text, fromUtf8("학교 정보를 입력 후 실행해 주십시요.!"));
        QVERIFY(p.sys.programs.empty());
    }

    void aDamagedSchoolTableIsShownAndNothingStarts()
    {
        Program p;
        p.standIn("bin/kvreader.exe");
        p.standIn("kvcard.exe");
        p.school("가온고등학교", 66);
        const std::string bytes = testsupport::readBytes(data::yearContext().dataDir() + "school.dbf");
        // Cuts the last 10 bytes off the table, so reading the school record fails before anything
        // starts.
        testsupport::writeBytes(data::yearContext().dataDir() + "school.dbf", bytes.substr(0, bytes.size() - 10));
        p.form->menuItem("N6")->trigger();
        QVERIFY(p.sys.programs.empty());
        QCOMPARE(p.sys.boxes.size(), std::size_t(1));
        // Only the icon bits of the flags are compared.
        QCOMPARE(p.sys.boxes[0].flags & os::MB_ICONMASK, os::MB_ICONSTOP);
    }

    // The set-up windows start their programs (the subject window's loader:
    // N118, the subject information program, without arguments) through the
    // launcher the main window hands in when it is created.
    void theMainWindowHandsInItsLauncher()
    {
        testsupport::LoggedInFolder f;
        testsupport::writeBytes(f.prog + "kvsubinfo.exe", "#!/bin/sh\n");
        // Clears the starter; with none set, startLaunchItem returns false.
        setup::setLaunchItemStarter({});
        QVERIFY(!setup::startLaunchItem("N118"));
        // Constructing the main window installs its launcher, after which N118 can start.
        auto main = std::make_unique<TMainForm>(TMainForm::Startup::Skip);
        QVERIFY(setup::startLaunchItem("N118"));
        QCOMPARE(f.sys.programs.size(), std::size_t(1));
        QCOMPARE(std::filesystem::path(f.sys.programs[0].path).filename().string(), std::string("kvsubinfo.exe"));
        QVERIFY(f.sys.programs[0].args.empty());
        main.reset();
        // Clears the starter again, so the one installed by the main window does not outlive this
        // test.
        setup::setLaunchItemStarter({});
    }

    void webItemsOpenTheirAddresses()
    {
        Program p;
        p.form->menuItem("N68")->trigger();   // nothing configured: nothing opens
        QVERIFY(p.sys.urls.empty());
        // Site.ini supplies the addresses: [Web] Home and Help, and [Remote] RemoteDownload.
        ini::Profile site(data::yearContext().iniDir() + "Site.ini");
        site.writeString("Web", "Home", "https://home.example/");
        site.writeString("Web", "Help", "https://help.example/");
        site.writeString("Remote", "RemoteDownload", "https://support.example/setup");
        p.form->menuItem("N68")->trigger();
        p.form->menuItem("AS1")->trigger();
        p.form->toolButton("AdvToolButton3")->click();
        // Addresses in trigger order: N68 opens Home, AS1 opens RemoteDownload, and button 3 opens
        // Help.
        QCOMPARE(p.sys.urls, (std::vector<std::string>{"https://home.example/", "https://support.example/setup",
                                                      "https://help.example/"}));
        QVERIFY(p.sys.programs.empty());
        QVERIFY(p.sys.boxes.empty());
    }
};

QTEST_MAIN(TestMainWindowPrograms)
#include "tst_main_window_programs.moc"
