// Starting the sibling programs: the launch table against the menu, the
// absolute path inside the program folder with the row's arguments, the
// installation's names from Site.ini with their fallbacks, paths that try to
// leave the program folder, the web items, a real start, and the shipped
// Site.ini.
#include "shell/launcher_table.h"
#include "shell/menu_table.h"
#include "shell/programs.h"
#include "shell/site_settings.h"

#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace {

using testsupport::TempDir;
using txt::fromUtf8;
namespace fs = std::filesystem;

// A stand-in for a sibling program: a small executable shell script.
void writeStandIn(const std::string& path, const std::string& body = "exit 0\n")
{
    // Creates every missing parent folder first, so a path such as the program folder plus
    // "bin/name.exe" can be written before any bin folder exists.
    fs::create_directories(fs::path(path).parent_path());
    testsupport::writeBytes(path, "#!/bin/sh\n" + body);
    // The shebang line and the owner's execute bit let the script run as a program; ProgramStart
    // relies on this when the platform really starts it.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A program folder with an ini folder, and the scripted platform.
class LaunchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the global state so that no program folder or setting from an earlier test leaks
        // in; TearDown does the same afterwards.
        globals::resetToProgramLoad();
        // The ini folder must exist under the program folder, since site() writes Site.ini through
        // the year context's ini folder.
        fs::create_directories(dir.path() + "ini");
        data::yearContext().setProgramFolder(dir.path());
    }
    void TearDown() override { globals::resetToProgramLoad(); }

    void site(std::string_view section, std::string_view key, const std::string& value)
    {
        // Writes one key of Site.ini through ini::Profile, so a later call with the same section
        // and key replaces the earlier value within a test.
        ini::Profile(data::yearContext().iniDir() + "Site.ini").writeString(section, key, value);
    }
    std::string defaultPath(std::string_view item) const
    {
        // Dereferences the row without a check, so only items present in the launch table may be
        // passed. Looking up the row's key means a shared item yields its owner's default path.
        return std::string(shell::defaultProgramPath(shell::findLaunchRow(item)->key));
    }

    TempDir dir;
    os::ScriptedPlatform sys;
    // Declared after sys, so it is built after it and released before it. While it lives, every
    // start and message box goes into sys.programs and sys.boxes instead of running.
    os::ScopedPlatform use{sys};
};

TEST(LaunchTable, CoversEveryProgramItemOfTheMenuAndToolBarAndNothingElse)
{
    // A set, so a name that appears in both the main menu and the tool bar counts once.
    std::set<std::string> programItems;
    for (const shell::MenuRow& row : shell::mainMenuRows())
        if (row.action == shell::MenuAction::Program) programItems.insert(std::string(row.name));
    for (const shell::ToolButtonRow& row : shell::toolButtonRows())
        if (row.action == shell::MenuAction::Program) programItems.insert(std::string(row.name));

    std::set<std::string> tableItems;
    for (const shell::LaunchRow& row : shell::launchRows()) {
        // insert() reports false for a name already present, which flags a table row listed twice.
        EXPECT_TRUE(tableItems.insert(std::string(row.item)).second) << "row twice: " << row.item;
        EXPECT_FALSE(shell::defaultProgramPath(row.key).empty()) << row.item << " names no program";
    }
    // Set equality checks both directions: no program item of the menu or tool bar lacks a row,
    // and no row lacks such an item.
    EXPECT_EQ(tableItems, programItems);
}

TEST(LaunchTable, EveryProgramIsItsOwnFileExceptTheSharedOnes)
{
    // items grouped by the default program they start
    std::map<std::string, std::set<std::string>> byProgram;
    for (const shell::LaunchRow& row : shell::launchRows())
        byProgram[std::string(shell::defaultProgramPath(row.key))].insert(std::string(row.item));

    const std::set<std::set<std::string>> shared = {
        {"N310", "N311"}, {"N_jipilbanp", "N107"}, {"N94", "AdvToolButton6"},
        {"CutItem", "AdvToolButton5"}, {"N59", "AdvToolButton2"},
    };
    std::set<std::set<std::string>> found;
    for (const auto& [program, items] : byProgram) {
        if (items.size() > 1) found.insert(items);
        // a bare name in the program folder or one in its bin folder; only the calculator lies elsewhere
        if (items.count("N54")) {
            EXPECT_EQ(program.front(), '/');
            continue;
        }
        // Strips a leading "bin/", so "bin/a.exe" becomes "a.exe". The rest must then hold no
        // further slash and must be longer than the bare ".exe" suffix.
        const std::string name = program.rfind("bin/", 0) == 0 ? program.substr(4) : program;
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find('/'), std::string::npos) << program;
        EXPECT_TRUE(name.size() > 4 && name.substr(name.size() - 4) == ".exe") << program;
    }
    EXPECT_EQ(found, shared);
    // The rows the table starts from the bin folder.
    for (const char* item : {"N80", "N129", "NScanSurvey", "OMR2", "Objection_Viewer"})
        EXPECT_EQ(shell::defaultProgramPath(item).substr(0, 4), "bin/") << item;
}

TEST_F(LaunchFolder, EveryRowStartsItsProgramByAbsolutePathWithItsArguments)
{
    // All files are written before any start, so each launch below can find its program. Rows with
    // absoluteAllowed are skipped here because their default lies outside the program folder.
    for (const shell::LaunchRow& row : shell::launchRows())
        if (!row.absoluteAllowed) writeStandIn(data::yearContext().appDir() + defaultPath(row.item));

    for (const shell::LaunchRow& row : shell::launchRows()) {
        if (row.absoluteAllowed) continue;
        // Cleared for each row, so programs[0] is always this row's own start.
        sys.programs.clear();
        EXPECT_TRUE(shell::startLaunchItem(row.item)) << row.item;
        ASSERT_EQ(sys.programs.size(), 1u) << row.item;
        EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + defaultPath(row.item)) << row.item;
        EXPECT_EQ(sys.programs[0].workingDir, data::yearContext().appDir()) << row.item;
        // Only the shared pair N310 and N311 pass an argument: "0" and "2" to the same program.
        // Every other row must start with an empty argument list.
        const std::vector<std::string> args = row.item == "N310"   ? std::vector<std::string>{"0"}
                                              : row.item == "N311" ? std::vector<std::string>{"2"}
                                                                   : std::vector<std::string>{};
        EXPECT_EQ(sys.programs[0].args, args) << row.item;
    }
    // Not one message box for any of the successful starts.
    EXPECT_TRUE(sys.boxes.empty());
}

TEST_F(LaunchFolder, AMissingProgramStartsNothingAndSaysNothing)
{
    // No file was written, so each start fails. The list mixes bin programs, folder programs and
    // shared items.
    for (const char* item : {"NScanSurvey", "OMR2", "N129", "N11", "N310", "AdvToolButton5"})
        EXPECT_FALSE(shell::startLaunchItem(item)) << item;
    // The bin folder exists but not the program in it; a folder of the program's name is no program.
    fs::create_directories(data::yearContext().appDir() + "bin/" + defaultPath("NScanSurvey").substr(4));
    EXPECT_FALSE(shell::startLaunchItem("NScanSurvey"));
    EXPECT_FALSE(shell::startLaunchItem("NoSuchItem"));
    // Failure is silent: nothing is started and no box is shown.
    EXPECT_TRUE(sys.programs.empty());
    EXPECT_TRUE(sys.boxes.empty());
}

TEST_F(LaunchFolder, SiteIniNamesTheProgramsAndSharedItemsFollowTheirOwner)
{
    writeStandIn(data::yearContext().appDir() + "bin/mytotal.exe");
    writeStandIn(data::yearContext().appDir() + "Diag2.EXE");
    writeStandIn(data::yearContext().appDir() + defaultPath("N11"));
    site("Programs", "N11", "bin\\MYTOTAL.exe");   // Windows separators and another case still find it
    site("Programs", "N310", ".\\diag2.exe");

    ASSERT_TRUE(shell::startLaunchItem("N11"));
    ASSERT_TRUE(shell::startLaunchItem("N311"));
    ASSERT_EQ(sys.programs.size(), 2u);
    EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + "bin/mytotal.exe");
    EXPECT_EQ(sys.programs[1].path, data::yearContext().appDir() + "Diag2.EXE");
    EXPECT_EQ(sys.programs[1].args, std::vector<std::string>{"2"});
}

TEST_F(LaunchFolder, AMissingOrDamagedEntryFallsBackToTheDefault)
{
    writeStandIn(data::yearContext().appDir() + defaultPath("N11"));
    // bin/x.exe exists, so the last case falls back because of the tab in the value and not
    // because the file is missing.
    writeStandIn(data::yearContext().appDir() + "bin/x.exe");
    const struct {
        const char* value;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"   ", "blanks only"},
        {"bin/", "a folder, not a file"},
        {"bin\\", "a folder, Windows style"},
        {"bin/x.exe\t1", "a control byte"},
    };
    for (const auto& c : cases) {
        site("Programs", "N11", c.value);
        sys.programs.clear();
        EXPECT_TRUE(shell::startLaunchItem("N11")) << c.why;
        ASSERT_EQ(sys.programs.size(), 1u) << c.why;
        EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + defaultPath("N11")) << c.why;
    }
    // A Site.ini without the key, and none at all.
    fs::remove(data::yearContext().iniDir() + "Site.ini");
    // The file is rewritten holding only another item's key, so N11 has no entry at all.
    site("Programs", "N22", "bin/x.exe");
    sys.programs.clear();
    EXPECT_TRUE(shell::startLaunchItem("N11"));
    fs::remove(data::yearContext().iniDir() + "Site.ini");
    EXPECT_TRUE(shell::startLaunchItem("N11"));
    ASSERT_EQ(sys.programs.size(), 2u);
    EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + defaultPath("N11"));
    EXPECT_EQ(sys.programs[1].path, data::yearContext().appDir() + defaultPath("N11"));
}

TEST_F(LaunchFolder, APathLeavingTheProgramFolderIsRefused)
{
    // Files the paths below would reach: outside the program folder and inside it.
    TempDir outside;
    writeStandIn(outside.path() + "evil.exe");
    writeStandIn(data::yearContext().appDir() + "bin/ok.exe");
    // Built from the name of the parent folder of outside, so the path climbs out of the program
    // folder with ".." and comes back down to evil.exe.
    const std::string up = "../" + fs::path(outside.path()).parent_path().filename().string() + "/evil.exe";
    const std::string cases[] = {
        outside.path() + "evil.exe",    // absolute
        up,                             // climbs out
        "bin/../" + up,                 // climbs out through a folder inside
        "..\\" + up.substr(3),          // Windows separators
        "C:\\evil.exe",                 // a drive
    };
    for (const std::string& value : cases) {
        site("Programs", "N11", value);
        EXPECT_FALSE(shell::startLaunchItem("N11")) << value;
        // The card reader's new-program setting must refuse the same paths: programFilePath yields
        // an empty path for each of them.
        site("CardReader", "NewProgram", value);
        EXPECT_TRUE(shell::programFilePath(shell::SiteSettings::inFolder(data::yearContext().iniDir()).newReaderProgram()).empty()) << value;
    }
    EXPECT_TRUE(sys.programs.empty());
    // Inside the folder a ".." that stays inside is refused too: paths are taken as written, never resolved.
    site("Programs", "N11", "bin/../bin/ok.exe");
    EXPECT_FALSE(shell::startLaunchItem("N11"));
    EXPECT_TRUE(sys.programs.empty());
}

TEST_F(LaunchFolder, TheCalculatorMayLieOutsideTheProgramFolder)
{
    TempDir outside;
    writeStandIn(outside.path() + "calc");
    // N54 is allowed an absolute path, and it is started with no arguments, though its working
    // folder is still the program folder.
    site("Programs", "N54", outside.path() + "calc");
    ASSERT_TRUE(shell::startLaunchItem("N54"));
    ASSERT_EQ(sys.programs.size(), 1u);
    EXPECT_EQ(sys.programs[0].path, outside.path() + "calc");
    EXPECT_EQ(sys.programs[0].workingDir, data::yearContext().appDir());
    EXPECT_TRUE(sys.programs[0].args.empty());

    site("Programs", "N54", outside.path() + "nocalc");   // missing: nothing happens
    EXPECT_FALSE(shell::startLaunchItem("N54"));
    writeStandIn(data::yearContext().appDir() + "calc.exe");                     // a name in the program folder works too
    site("Programs", "N54", "calc.exe");
    EXPECT_TRUE(shell::startLaunchItem("N54"));
    ASSERT_EQ(sys.programs.size(), 2u);
    EXPECT_EQ(sys.programs[1].path, data::yearContext().appDir() + "calc.exe");
    EXPECT_TRUE(sys.boxes.empty());
}

TEST_F(LaunchFolder, WebItemsOpenTheirConfiguredAddressesAndNothingWhenEmpty)
{
    // With no Site.ini written, all three web items have empty addresses and return false.
    for (const char* item : {"N68", "AS1", "AdvToolButton3"}) EXPECT_FALSE(shell::openWebItem(item)) << item;
    EXPECT_TRUE(sys.urls.empty());   // the shipped defaults are empty

    site("Web", "Home", "https://home.example/");
    site("Web", "Help", "https://help.example/guide");
    site("Remote", "RemoteDownload", "https://support.example/client");
    EXPECT_TRUE(shell::openWebItem("N68"));
    EXPECT_TRUE(shell::openWebItem("AS1"));
    EXPECT_TRUE(shell::openWebItem("AdvToolButton3"));
    // N11 is a program item, not a web item, so it opens nothing even with addresses set.
    EXPECT_FALSE(shell::openWebItem("N11"));
    // Addresses follow call order: N68 opens Web Home, AS1 opens Remote RemoteDownload,
    // AdvToolButton3 opens Web Help.
    EXPECT_EQ(sys.urls, (std::vector<std::string>{"https://home.example/", "https://support.example/client",
                                                 "https://help.example/guide"}));
    EXPECT_TRUE(sys.programs.empty());
}

// No ScopedPlatform is installed, so the actual platform runs the script.
TEST(ProgramStart, ARealStartRunsInTheProgramFolderWithTheArgumentList)
{
    globals::resetToProgramLoad();
    TempDir dir;
    const std::string prog = dir.path() + "my prog/";   // a blank in the folder: no shell splits it
    fs::create_directories(prog + "ini");
    data::yearContext().setProgramFolder(prog);
    const std::string program = prog + std::string(shell::defaultProgramPath("N310"));
    // The script writes its working folder and each argument in brackets to a .tmp file, then
    // renames it. The .out file therefore appears only once complete, so the poll never reads half
    // of it.
    writeStandIn(program, "{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");

    // N311 shares N310's program and passes "2".
    ASSERT_TRUE(shell::startLaunchItem("N311"));   // the Linux platform, not the test double
    const std::string out = program + ".out";
    // Polls at most 100 times 50 ms, about five seconds, before giving up.
    for (int i = 0; i < 100 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(out));
    // prog ends in "/" but pwd prints no trailing slash, so the last character is dropped. The
    // expected text is the folder, a newline, then "[2]" and a newline.
    EXPECT_EQ(testsupport::readBytes(out), prog.substr(0, prog.size() - 1) + "\n[2]\n");
    // Reset again so that later tests do not see this temporary program folder.
    globals::resetToProgramLoad();
}

TEST(SiteIni, TheShippedFileListsEveryDefault)
{
    const std::string shipped = testsupport::testsSourceDir() + "/../ini/Site.ini";
    const std::string expected = shell::SiteSettings::defaultFileText();
    const std::string actual = testsupport::exists(shipped) ? testsupport::readBytes(shipped) : std::string();
    if (actual != expected) {
        // Written to the current folder, so it can be copied over ini/Site.ini when the defaults
        // in code change.
        testsupport::writeBytes("Site.ini.expected", expected);   // in the test's working folder, to copy over
        ADD_FAILURE() << "ini/Site.ini differs from the defaults in code; the expected file is Site.ini.expected in "
                      << fs::current_path();
    }
    // Every line ends in CRLF, and the text is code page 949.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] == '\n') {
            ++lines;
            // Every "\n" must follow a "\r". The i > 0 check keeps a leading newline from indexing
            // before the text.
            ASSERT_TRUE(i > 0 && expected[i - 1] == '\r');
        }
    EXPECT_GT(lines, 100u);
    // fromUtf8 turns the literal into code page 949 bytes, so finding it shows the defaults text
    // is stored in that encoding.
    EXPECT_NE(expected.find(fromUtf8("GradeScoreSchool=한빛")), std::string::npos);
}

TEST_F(LaunchFolder, TheShippedFileReadsAsTheDefaults)
{
    testsupport::writeBytes(data::yearContext().iniDir() + "Site.ini", shell::SiteSettings::defaultFileText());
    const shell::SiteSettings shipped = shell::SiteSettings::inFolder(data::yearContext().iniDir());
    // A folder with no Site.ini gives the built-in defaults, and the shipped text must read the
    // same.
    const shell::SiteSettings none = shell::SiteSettings::inFolder(data::yearContext().appDir() + "nowhere/");
    const ini::Profile file(data::yearContext().iniDir() + "Site.ini");
    for (const shell::LaunchRow& row : shell::launchRows()) {
        // Only rows owning their key are checked; a shared item whose key is another item's has no
        // entry of its own.
        if (row.key != row.item) continue;
        EXPECT_EQ(file.readString("Programs", row.key), std::string(row.program)) << row.item;
        EXPECT_EQ(shipped.programPath(row.key), none.programPath(row.key));
    }
    EXPECT_EQ(shipped.gradeScoreSchool(), none.gradeScoreSchool());
    EXPECT_EQ(shipped.newReaderProgram(), none.newReaderProgram());
    EXPECT_EQ(shipped.exclusionPair(), none.exclusionPair());
    for (shell::ReaderTask task :
         {shell::ReaderTask::CardReading, shell::ReaderTask::ListeningTest, shell::ReaderTask::TempExam}) {
        const shell::ReaderRuleTable a = shipped.readerRules(task), b = shell::defaultReaderRules(task);
        EXPECT_EQ(a.defaultProgram, b.defaultProgram);
        ASSERT_EQ(a.rows.size(), b.rows.size());
        // the file must hold the rules themselves, not fall back to them
        const std::string section(shell::readerChooser(task).rulesSection);
        // The section must hold every rule row plus one more entry, so rules read from the file
        // cannot be silently replaced by the built-in ones.
        EXPECT_EQ(file.readSection(section).size(), b.rows.size() + 1);
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            EXPECT_EQ(a.rows[i].fragment, b.rows[i].fragment);
            EXPECT_EQ(a.rows[i].condition, b.rows[i].condition);
            EXPECT_EQ(a.rows[i].program, b.rows[i].program);
            EXPECT_EQ(a.rows[i].programOtherCard, b.rows[i].programOtherCard);
        }
    }
    for (const char* key : {"RemoteClient", "RemoteProcess", "RemoteDownload", "MessengerClient", "MessengerProcess",
                            "MessengerDownload"})
        EXPECT_EQ(file.readString("Remote", key, "absent"), "") << key;
    EXPECT_EQ(file.readString("Web", "Home", "absent"), "");
    EXPECT_EQ(file.readString("Web", "Help", "absent"), "");
}

}  // namespace
