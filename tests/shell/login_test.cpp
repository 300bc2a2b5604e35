// The login and year logic without windows: the year lists and their first
// selection, the database check and its installer offer, the registry
// repair, the login order (password before anything is written), the
// remote-support buttons and the change of the processing year during a run.
#include "shell/login_logic.h"

#include "base/dbf/table.h"
#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/scripted_platform.h"
#include "data/layouts/table_layouts.h"
#include "data/layouts/templates.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "shell/startup.h"
#include "tools/child_process.h"
#include "tools/table_edit.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using testsupport::TempDir;
using txt::fromUtf8;

// Counts registry writes, so a repair that writes nothing can be told apart
// from one that writes the same values again.
class CountingPlatform : public os::ScriptedPlatform {
public:
    // Counts every write, including one that stores a value already present, then hands it on so
    // the stored registry still changes.
    int registryWrites = 0;
    bool registryWrite(const std::string& key, const std::string& name, const std::string& value) override
    {
        ++registryWrites;
        return ScriptedPlatform::registryWrite(key, name, value);
    }
};

// A program folder with the shipped templates, the scripted platform and a
// fresh run (year context at program load, installer not yet offered).
class LoginFolder : public ::testing::Test {
protected:
    // Saves the working directory because a login moves it into the program folder; the installer
    // offer is reset because it is remembered for the whole run and would otherwise carry over
    // between tests.
    void SetUp() override
    {
        cwd_ = std::filesystem::current_path();
        globals::resetToProgramLoad();
        // Templates go into prog before the year context points at it, so the ini folder already
        // holds school.dbf and the other shipped tables.
        data::writeProgramFolderTemplates(prog);
        data::yearContext().setProgramFolder(prog);
        shell::resetEngineInstallOffer();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the working directory leaves prog
        // before dir removes it.
        std::filesystem::current_path(cwd_);
        globals::resetToProgramLoad();
    }

    ini::KvWin settings() const { return ini::KvWin::inFolder(data::yearContext().iniDir()); }
    // Reads the raw stored text, which is empty while no login has written a year.
    std::string yearkind() const { return ini::Profile(data::yearContext().iniDir() + "KvWin.ini").readString("year", "yearkind"); }
    void installInstaller() const
    {
        std::filesystem::create_directories(prog + "BDE");
        // Only the file's existence matters: it gives the engine check an installer to offer.
        testsupport::writeBytes(prog + "BDE/BDE.exe", "installer");
    }
    static void editFirst(const std::string& folder, const std::string& file,
                          const std::vector<std::pair<std::string, std::string>>& values)
    {
        testsupport::editFirstRecord(folder, file, values);
    }

    TempDir dir;
    // Inside dir, so a client named "../remote.exe" lands in a folder the test can fill and clean
    // up.
    const std::string prog = dir.path() + "prog/";   // the program folder, inside a folder the test owns
    CountingPlatform sys;
    os::ScopedPlatform use{sys};
    std::filesystem::path cwd_;
};

// ---- Year lists ----

TEST(LoginYears, ListRunsFrom2008ToTheCurrentYearAndSelectsTheStoredYear)
{
    // The list covers 2008 through the current year; the stored yearkind is compared as text and a
    // miss selects the last entry. For 2024 that is 17 entries, and "02023" matches none of their
    // texts, so index 16, year 2024, is chosen.
    struct Case {
        int current;
        const char* yearkind;
        int expectedFirst, expectedLast;
        int selectedYear;
    } cases[] = {
        {2024, "2023", 2008, 2024, 2023},
        {2024, "2024", 2008, 2024, 2024},
        {2024, "2008", 2008, 2024, 2008},
        {2024, "2007", 2008, 2024, 2024},    // not in the list: the last
        {2024, "2025", 2008, 2024, 2024},
        {2024, "", 2008, 2024, 2024},
        {2024, "02023", 2008, 2024, 2024},   // compared as text
        {2008, "2008", 2008, 2008, 2008},
        {2007, "2007", 2019, 2019, 2019},    // nothing from 2008 on: the one entry 2019
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " / " + c.yearkind);
        const std::vector<int> years = shell::loginYears(c.current);
        ASSERT_FALSE(years.empty());
        EXPECT_EQ(years.front(), c.expectedFirst);
        EXPECT_EQ(years.back(), c.expectedLast);
        // The size check rules out gaps, which first and last alone would not.
        EXPECT_EQ(years.size(), static_cast<std::size_t>(c.expectedLast - c.expectedFirst + 1));
        const int index = shell::loginYearSelection(years, c.yearkind);
        ASSERT_GE(index, 0);
        EXPECT_EQ(years[static_cast<std::size_t>(index)], c.selectedYear);
    }
}

TEST(LoginYears, CurrentYearIsTheCalendarYearOfTheClock)
{
    os::ScriptedPlatform sys;
    os::ScopedPlatform use(sys);
    // Boundary seconds on either side of a new year show that only the calendar year of the clock
    // counts.
    sys.setClock(2024, 12, 31, 23, 59, 59);
    EXPECT_EQ(shell::currentYear(), 2024);
    sys.setClock(2031, 1, 1, 0, 0, 1);
    EXPECT_EQ(shell::currentYear(), 2031);
}

TEST(YearWindowYears, SelectsTheStoredYearElseTheProcessingYearElseItemOne)
{
    const std::vector<int> years = shell::yearWindowYears(2024);
    ASSERT_EQ(years.size(), 17u);
    EXPECT_EQ(years.front(), 2008);
    EXPECT_EQ(years.back(), 2024);
    // Each item shows the year followed by a suffix.
    EXPECT_EQ(shell::yearItemText(2015), fromUtf8("2015년도"));

    // The stored year wins if listed, then the processing year, then index 1; for 2030 and 2006
    // neither is among 2008..2024, so index 1 gives 2009.
    struct Case {
        std::optional<int> yearkind;
        int processYear;
        int selectedYear;
    } cases[] = {
        {2015, 2020, 2015},
        {std::nullopt, 2020, 2020},
        {2007, 2010, 2010},   // stored year outside the list: the processing year
        {2030, 2006, 2009},   // neither in the list: item 1
        {std::nullopt, 2025, 2009},
    };
    for (const Case& c : cases) {
        const int index = shell::yearWindowSelection(years, c.yearkind, c.processYear);
        ASSERT_GE(index, 0);
        EXPECT_EQ(years[static_cast<std::size_t>(index)], c.selectedYear) << c.processYear;
    }
    // Unlike loginYears, a current year before 2008 gives no list at all.
    EXPECT_TRUE(shell::yearWindowYears(2007).empty());
    // An empty list has nothing to select and gives -1; a one-entry list falls back to index 0,
    // since it has no item 1.
    EXPECT_EQ(shell::yearWindowSelection({}, 2015, 2015), -1);
    EXPECT_EQ(shell::yearWindowSelection({2008}, 2015, 2015), 0);
}

// ---- Registry repair ----

TEST(FixBdeSharedMemorySettings, RepairsTheFirstExistingKeyOnly)
{
    // Four keys in a fixed order; only the first one present is repaired, both values set to 4096,
    // and nothing is written when both already hold it.
    const auto& keys = shell::bdeSettingsKeys();
    ASSERT_EQ(keys.size(), 4u);
    using Values = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, Values>> present;   // key index -> values
        std::size_t repaired;                                  // key expected to hold 4096/4096 (npos: none)
        // A single wrong value still costs two writes, so both values are written once either is
        // off.
        int writes;
    } cases[] = {
        {"size right, location wrong", {{0, {{"SHAREDMEMSIZE", "4096"}, {"SHAREDMEMLOCATION", "0x5BDE"}}}}, 0, 2},
        {"location right, size wrong", {{0, {{"SHAREDMEMSIZE", "2048"}, {"SHAREDMEMLOCATION", "4096"}}}}, 0, 2},
        {"both right", {{0, {{"SHAREDMEMSIZE", "4096"}, {"SHAREDMEMLOCATION", "4096"}}}}, 0, 0},
        {"values missing", {{1, {}}}, 1, 2},
        {"only the 64-bit user key", {{3, {{"SHAREDMEMSIZE", "1"}}}}, 3, 2},
        {"no key", {}, std::string::npos, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingPlatform sys;
        os::ScopedPlatform use(sys);
        // Seeds only the listed keys; every other key stays absent.
        for (const auto& [index, values] : c.present) sys.registry[keys[index]] = values;
        // The snapshot lets the test see that no absent key gets created.
        const auto before = sys.registry;
        shell::FixBdeSharedMemorySettings();
        EXPECT_EQ(sys.registryWrites, c.writes);
        EXPECT_EQ(sys.registry.size(), before.size()) << "a key was created";
        if (c.repaired != std::string::npos) {
            EXPECT_EQ(sys.registryRead(keys[c.repaired], "SHAREDMEMSIZE"), std::optional<std::string>("4096"));
            EXPECT_EQ(sys.registryRead(keys[c.repaired], "SHAREDMEMLOCATION"), std::optional<std::string>("4096"));
        }
    }
}

TEST(FixBdeSharedMemorySettings, LaterKeysStayWhenAnEarlierOneExists)
{
    CountingPlatform sys;
    os::ScopedPlatform use(sys);
    const auto& keys = shell::bdeSettingsKeys();
    // Keys 1 and 2 hold the same wrong values; key 0 is absent, so key 1 is the first existing
    // one.
    sys.registry[keys[1]] = {{"SHAREDMEMSIZE", "100"}, {"SHAREDMEMLOCATION", "200"}};
    sys.registry[keys[2]] = {{"SHAREDMEMSIZE", "100"}, {"SHAREDMEMLOCATION", "200"}};
    shell::FixBdeSharedMemorySettings();
    EXPECT_EQ(sys.registry[keys[1]]["SHAREDMEMSIZE"], "4096");
    EXPECT_EQ(sys.registry[keys[1]]["SHAREDMEMLOCATION"], "4096");
    // Key 2 keeps its wrong values because the repair stops after the first existing key.
    EXPECT_EQ(sys.registry[keys[2]]["SHAREDMEMSIZE"], "100");
    EXPECT_EQ(sys.registry[keys[2]]["SHAREDMEMLOCATION"], "200");
}

// ---- Database check ----

TEST_F(LoginFolder, DatabaseCheckPassesQuietlyWhenTheSchoolTableOpens)
{
    installInstaller();
    // With a school table that opens, the check passes without a box, a started program or marking
    // the installer as offered, even though an installer is there.
    EXPECT_TRUE(shell::CheckDatabaseEngine());
    EXPECT_TRUE(sys.boxes.empty());
    EXPECT_TRUE(sys.programs.empty());
    EXPECT_FALSE(shell::engineInstallOffered());
}

TEST_F(LoginFolder, BrokenTableWithoutInstallerLetsTheLoginGoOn)
{
    // A missing school table with no installer to offer still lets the login go on quietly.
    std::filesystem::remove(data::yearContext().iniDir() + "school.dbf");
    EXPECT_TRUE(shell::CheckDatabaseEngine());
    EXPECT_TRUE(sys.boxes.empty());
    EXPECT_TRUE(sys.programs.empty());
}

TEST_F(LoginFolder, BrokenTableWithInstallerStartsItOncePerRun)
{
    installInstaller();
    // Garbage bytes in place of the table make the open fail with an error text for the box.
    testsupport::writeBytes(data::yearContext().iniDir() + "school.dbf", "\x03 damaged");
    EXPECT_FALSE(shell::CheckDatabaseEngine());
    ASSERT_EQ(sys.boxes.size(), 1u);
    EXPECT_TRUE(sys.boxes[0].plain);
    const std::string intro = fromUtf8("로미아 실행 필수 엔진(BDE)이 설치 되지 않아 자동 설치를 진행 합니다.\n오류내용:");
    // The box text starts with the fixed introduction and goes on with the open error's text.
    EXPECT_EQ(sys.boxes[0].text.substr(0, intro.size()), intro);
    EXPECT_GT(sys.boxes[0].text.size(), intro.size()) << "the error text follows";
    ASSERT_EQ(sys.programs.size(), 1u);
    // The installer is started from the BDE subfolder of the program folder.
    EXPECT_EQ(sys.programs[0].path, prog + "BDE/BDE.exe");

    // The next 확인 goes on without a second offer.
    EXPECT_TRUE(shell::CheckDatabaseEngine());
    // The offer is remembered for the run, so the repeated check shows no box and starts nothing.
    EXPECT_EQ(sys.boxes.size(), 1u);
    EXPECT_EQ(sys.programs.size(), 1u);
}

TEST_F(LoginFolder, InstallerThatCannotStartIsReported)
{
    installInstaller();
    std::filesystem::remove(data::yearContext().iniDir() + "school.dbf");
    // The scripted platform refuses to start programs, so the offer is followed by a second box
    // reporting the failure.
    sys.programsStart = false;
    EXPECT_FALSE(shell::CheckDatabaseEngine());
    ASSERT_EQ(sys.boxes.size(), 2u);
    EXPECT_EQ(sys.boxes[1].text, fromUtf8("설정실패"));
}

// ---- Login ----

TEST_F(LoginFolder, WrongPasswordWritesNothingAndPreparesNoFolder)
{
    settings().setPassword("abc1");
    settings().setYear(2020);
    data::yearContext().setYear(2020);
    const auto& key = shell::bdeSettingsKeys()[0];
    // The first engine key holds wrong values, so any repair would show up as writes.
    sys.registry[key] = {{"SHAREDMEMSIZE", "1"}, {"SHAREDMEMLOCATION", "1"}};
    const auto result = shell::confirmLogin(2023, "abc2");
    EXPECT_EQ(result.result, shell::LoginResult::WrongPassword);
    // The stored year, the processing year, the year folder and the registry all stay as they
    // were.
    EXPECT_EQ(yearkind(), "2020");
    EXPECT_EQ(data::yearContext().processYear(), 2020);
    EXPECT_FALSE(std::filesystem::exists(prog + "2023data"));
    EXPECT_EQ(sys.registryWrites, 0) << "the engine settings are repaired only for a user who may log in";

    // With the right password the login goes on and the repair follows.
    EXPECT_EQ(shell::confirmLogin(2023, "abc1").result, shell::LoginResult::LoggedInAsUser);
    EXPECT_EQ(sys.registry[key]["SHAREDMEMSIZE"], "4096");
}

TEST_F(LoginFolder, TextTypedWhileNoPasswordIsStoredIsRefused)
{
    // With no password stored any typed text is refused; only an empty entry logs in, as the next
    // test shows.
    const auto result = shell::confirmLogin(2023, "x");
    EXPECT_EQ(result.result, shell::LoginResult::WrongPassword);
    EXPECT_EQ(yearkind(), "");
    EXPECT_FALSE(std::filesystem::exists(prog + "2023data"));
}

TEST_F(LoginFolder, GoodLoginWritesTheYearAndPreparesItsFolderWithCarryOver)
{
    // Last year's folder holds the school record the new year starts with.
    std::filesystem::create_directories(prog + "2022data");
    // Copied from the shipped school table so the record layout matches, then given a name that
    // sets it apart.
    std::filesystem::copy_file(data::yearContext().iniDir() + "school.dbf", prog + "2022data/school.dbf");
    editFirst(prog + "2022data/", "school.dbf", {{"SNAME", fromUtf8("작년고등학교")}});
    // The working directory starts elsewhere so the final check shows that the login moves it into
    // prog.
    std::filesystem::current_path("/");

    // An empty entry with no stored password gives LoggedIn, not LoggedInAsUser.
    const auto result = shell::confirmLogin(2023, "");
    EXPECT_EQ(result.result, shell::LoginResult::LoggedIn);
    EXPECT_EQ(yearkind(), "2023");
    EXPECT_EQ(data::yearContext().processYear(), 2023);
    const std::string folder = prog + "2023data/";
    EXPECT_TRUE(std::filesystem::exists(folder + "partname.dbf"));
    EXPECT_TRUE(std::filesystem::exists(folder + "imsigosa.dbf"));   // from the .dat master
    // Not every template is copied: SCHDIR.DBF stays out of the year folder.
    EXPECT_FALSE(std::filesystem::exists(folder + "SCHDIR.DBF"));
    dbf::Table school;
    school.open(folder, "school.dbf", dbf::Table::Mode::ReadOnly);
    // The school record comes from the previous year's folder, 2022 for a login into 2023.
    EXPECT_EQ(school.asTrimmed("SNAME"), fromUtf8("작년고등학교"));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), prog));
}

TEST_F(LoginFolder, GoodLoginWithPasswordGivesTheUsersTitle)
{
    auto kv = settings();
    kv.setPassword("abcdefghi0");
    kv.setUserName(fromUtf8("홍길동"));
    kv.setUserExplain(fromUtf8("교무부"));
    ini::Profile(kv.path()).writeString("Title", "wintitle", fromUtf8("성적처리"));

    const auto result = shell::confirmLogin(2024, "abcdefghi0");
    EXPECT_EQ(result.result, shell::LoginResult::LoggedInAsUser);
    // The title joins the wintitle text, " - [", the user name, " / ", the explanation and "]".
    EXPECT_EQ(result.title, fromUtf8("성적처리 - [홍길동 / 교무부]"));
    EXPECT_EQ(result.userName, fromUtf8("홍길동"));
    EXPECT_EQ(yearkind(), "2024");
    // A user login prepares the year folder just as an empty entry does.
    EXPECT_TRUE(std::filesystem::exists(prog + "2024data/school.dbf"));
}

TEST_F(LoginFolder, LoginStoppedForTheInstallerWritesNothing)
{
    installInstaller();
    // A missing table plus an installer makes the check stop the login.
    std::filesystem::remove(data::yearContext().iniDir() + "school.dbf");
    const auto& key = shell::bdeSettingsKeys()[0];
    sys.registry[key] = {{"SHAREDMEMSIZE", "1"}, {"SHAREDMEMLOCATION", "1"}};
    const auto result = shell::confirmLogin(2023, "");
    EXPECT_EQ(result.result, shell::LoginResult::EngineStopped);
    EXPECT_EQ(yearkind(), "");
    EXPECT_FALSE(std::filesystem::exists(prog + "2023data"));
    EXPECT_EQ(sys.registryWrites, 0) << "the repair comes after the engine check";

    // The next try goes on (no second offer) and repairs the settings.
    EXPECT_EQ(shell::confirmLogin(2023, "").result, shell::LoginResult::LoggedIn);
    EXPECT_EQ(sys.registry[key]["SHAREDMEMSIZE"], "4096");
}

// ---- Remote support ----

TEST_F(LoginFolder, RemoteSupportButtonsFollowTheSiteSettings)
{
    // The client is a path under the program folder. In every case here the process, when named,
    // is killed first; a client found inside prog is started from there, otherwise the download
    // address, when set, is opened.
    struct Case {
        const char* name;
        const char* client;
        const char* process;
        const char* download;
        bool clientPresent;
        bool started;
        bool opened;
    } cases[] = {
        {"nothing set: nothing happens", "", "", "", false, false, false},
        {"client present: killed and started", "remote.exe", "remote.exe", "https://example.invalid/r", true, true, false},
        {"client missing: download opened", "remote.exe", "remote.exe", "https://example.invalid/r", false, false, true},
        {"client missing, no address", "remote.exe", "", "", false, false, false},
        {"client outside the program folder", "../remote.exe", "", "https://example.invalid/r", true, false, true},
        {"absolute client", "/bin/sh", "", "https://example.invalid/r", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's platform serves every case, so its records are cleared first.
        sys.programs.clear();
        sys.urls.clear();
        sys.killed.clear();
        // Both names are running, so the kill list shows that only the configured one is targeted.
        sys.processes = {"remote.exe", "other.exe"};
        ini::Profile site(data::yearContext().iniDir() + "Site.ini");
        site.writeString("Remote", "RemoteClient", c.client);
        site.writeString("Remote", "RemoteProcess", c.process);
        site.writeString("Remote", "RemoteDownload", c.download);
        std::filesystem::remove(prog + "remote.exe");
        // The second path is where "../remote.exe" ends up, one level above prog.
        std::filesystem::remove(dir.path() + "remote.exe");
        // An absolute client is not written; the case shows that a client outside prog is not
        // started even when it exists.
        if (c.clientPresent && std::string(c.client).front() != '/')
            testsupport::writeBytes(prog + c.client, "client");

        shell::requestRemoteSupport(shell::remoteSupportSettings());

        // The kill happens whenever a process name is set, whether or not the client is then
        // started.
        EXPECT_EQ(sys.killed, *c.process ? std::vector<std::string>{c.process} : std::vector<std::string>{});
        ASSERT_EQ(sys.programs.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(sys.programs[0].path, prog + c.client);
            EXPECT_EQ(sys.programs[0].workingDir, prog);
        }
        EXPECT_EQ(sys.urls, c.opened ? std::vector<std::string>{c.download} : std::vector<std::string>{});
    }
}

TEST_F(LoginFolder, MessengerButtonReadsItsOwnKeys)
{
    ini::Profile site(data::yearContext().iniDir() + "Site.ini");
    // RemoteDownload is set but not used: the messenger settings read only the Messenger keys.
    site.writeString("Remote", "RemoteDownload", "https://example.invalid/remote");
    site.writeString("Remote", "MessengerProcess", "guest.exe");
    site.writeString("Remote", "MessengerClient", "bin/guest.exe");
    site.writeString("Remote", "MessengerDownload", "https://example.invalid/messenger");
    sys.processes = {"guest.exe"};
    std::filesystem::create_directories(prog + "bin");
    // A client in a subfolder of prog counts as inside it.
    testsupport::writeBytes(prog + "bin/guest.exe", "client");

    shell::requestRemoteSupport(shell::messengerSupportSettings());
    EXPECT_EQ(sys.killed, std::vector<std::string>{"guest.exe"});
    ASSERT_EQ(sys.programs.size(), 1u);
    EXPECT_EQ(sys.programs[0].path, prog + "bin/guest.exe");
    EXPECT_TRUE(sys.urls.empty());
}

// ---- Changing the processing year during a run ----

TEST_F(LoginFolder, NewYearIsPreparedWithoutCarryOverAndTheProgramFollowsIt)
{
    // The run started in 2023 with three parts loaded.
    data::yearContext().setYear(2023);
    settings().setYear(2023);
    std::filesystem::create_directories(prog + "2023data");
    std::filesystem::copy_file(data::yearContext().iniDir() + "school.dbf", prog + "2023data/school.dbf");
    editFirst(prog + "2023data/", "school.dbf", {{"SNAME", fromUtf8("작년고등학교")}});
    // A part count of 3 and part 3 with a name and class ranges, all of which the change must
    // drop.
    data::yearContext().setMaxPartCount(3);
    data::yearContext().setPart({3, fromUtf8("옛계열"), "", {{{0, 9}, {}, {}}}});

    shell::changeProcessYear(2024);

    EXPECT_EQ(data::yearContext().processYear(), 2024);
    EXPECT_EQ(yearkind(), "2024");
    EXPECT_EQ(data::yearContext().processYearText(), "2024");
    EXPECT_EQ(data::yearContext().dataDir(), prog + "2024data/");
    dbf::Table school;
    school.open(data::yearContext().dataDir(), "school.dbf", dbf::Table::Mode::ReadOnly);
    // Unlike a login, changing the year does not carry the previous year's school into a new
    // folder.
    EXPECT_EQ(school.asTrimmed("SNAME"), "") << "no carry-over from the previous year";
    EXPECT_TRUE(std::filesystem::exists(data::yearContext().dataDir() + "jugan.dbf"));
    EXPECT_EQ(data::yearContext().schoolName(), "");
    EXPECT_EQ(data::yearContext().maxPartCount(), 1);   // the template's one part
    // Part 3, set before the change, is cleared along with its ranges.
    EXPECT_EQ(data::yearContext().partNames()[3], "");
    EXPECT_EQ(data::yearContext().partClassRanges()[3][1].last, 0);
}

TEST_F(LoginFolder, ExistingYearFolderLoadsItsOwnSchoolAndParts)
{
    const std::string folder = prog + "2021data/";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(data::yearContext().iniDir() + "school.dbf", folder + "school.dbf");
    std::filesystem::copy_file(data::yearContext().iniDir() + "partname.dbf", folder + "partname.dbf");
    std::filesystem::copy_file(data::yearContext().iniDir() + "subname.dbf", folder + "subname.dbf");
    // The name is stored padded with spaces; CHOIDAE 2 becomes the part count.
    editFirst(folder, "school.dbf", {{"SNAME", fromUtf8("  한빛고등학교  ")}, {"CHOIDAE", "2"}});
    // ONESTD and ONEEND give part 1's range at index 1, here 1 to 8.
    editFirst(folder, "partname.dbf", {{"PARTNAME", fromUtf8("인문")}, {"ONESTD", "1"}, {"ONEEND", "8"}});
    // Part 2 is set only in memory, so it must be cleared once the folder's parts are read.
    data::yearContext().setPart({2, fromUtf8("남은계열"), "", {}});

    shell::changeProcessYear(2021);

    // The loaded school name comes back trimmed.
    EXPECT_EQ(data::yearContext().schoolName(), fromUtf8("한빛고등학교"));
    EXPECT_EQ(data::yearContext().maxPartCount(), 2);
    EXPECT_EQ(data::yearContext().partNames()[1], fromUtf8("인문"));
    EXPECT_EQ(data::yearContext().partClassRanges()[1][1].first, 1);
    EXPECT_EQ(data::yearContext().partClassRanges()[1][1].last, 8);
    EXPECT_EQ(data::yearContext().partNames()[2], "");
    EXPECT_FALSE(std::filesystem::exists(folder + "student.dbf")) << "an existing folder gets no templates";
    // gconv.dbf is there afterwards even though the test did not copy it in.
    EXPECT_TRUE(std::filesystem::exists(folder + "gconv.dbf"));
}

TEST_F(LoginFolder, AYearWhoseSchoolTableHasNoRecordKeepsNothingOfTheYearLeft)
{
    // The run is in 2023 with its school and three parts loaded.
    data::yearContext().setYear(2023);
    data::School before;
    before.name = fromUtf8("작년고등학교");
    before.address = fromUtf8("부산 어딘가");
    before.partCount = 3;
    before.readerType = 4;
    before.cardType = 62;
    // A loaded school with reader and card types other than 1, which the empty table must not
    // keep.
    data::yearContext().takeSchool(before);
    data::yearContext().setPart({3, fromUtf8("옛계열"), "301", {{{1, 9}, {1, 9}, {1, 9}}}});
    // 2025's folder: a school table without a record, the template's parts.
    const std::string folder = prog + "2025data/";
    std::filesystem::create_directories(folder);
    // A table with the school fields and no record.
    dbf::createTable(folder + "school.dbf", data::schoolFields());
    std::filesystem::copy_file(data::yearContext().iniDir() + "partname.dbf", folder + "partname.dbf");
    std::filesystem::copy_file(data::yearContext().iniDir() + "subname.dbf", folder + "subname.dbf");

    shell::changeProcessYear(2025);

    const data::YearContext& year = data::yearContext();
    EXPECT_EQ(year.schoolName(), "");
    EXPECT_EQ(year.schoolAddress(), "");
    EXPECT_EQ(year.maxPartCount(), 0);
    // With no record, reader and card type fall back to 1 and the part count to 0.
    EXPECT_EQ(year.readerType(), 1);
    EXPECT_EQ(year.cardType(), 1);
    EXPECT_EQ(year.partNames()[3], "");
    EXPECT_EQ(year.partCodes()[3], "");
    EXPECT_EQ(year.partClassRanges()[3][1], (data::ClassRange{0, 0}));
    // The caption follows the new year.
    EXPECT_EQ(shell::mainCaption(), "razoravu--2025" + fromUtf8("년도"));
}

TEST_F(LoginFolder, ExistingYearFolderWithoutSchoolGetsTheStartupCopy)
{
    std::filesystem::create_directories(prog + "2022data");
    // The folder exists but is empty, so the start-up tables are copied into it and the template's
    // one part is loaded.
    shell::changeProcessYear(2022);
    EXPECT_TRUE(std::filesystem::exists(prog + "2022data/school.dbf"));
    EXPECT_TRUE(std::filesystem::exists(prog + "2022data/student.dbf"));
    EXPECT_EQ(data::yearContext().maxPartCount(), 1);
}

TEST_F(LoginFolder, ASaveThatDiedInTheYearFolderIsUndoneBeforeTheFolderIsRead)
{
    const std::string folder = prog + "2021data/";
    std::filesystem::create_directories(folder);
    // The roster goes in besides the school and part tables, so the folder holds a table that
    // start-up itself never opens.
    for (const char* table : {"school.dbf", "partname.dbf", "subname.dbf", "student.dbf"})
        std::filesystem::copy_file(data::yearContext().iniDir() + table, folder + table);
    editFirst(folder, "partname.dbf", {{"PARTNAME", fromUtf8("인문")}, {"ONESTD", "1"}, {"ONEEND", "8"}});
    {
        dbf::Table students;
        // Opened without cached updates, so the appended record is written at once and becomes the
        // known good roster.
        students.open(folder, "student.dbf");
        students.append();
        students.setString(students.fields()[0].name, "1");
        students.post();
    }
    const std::string roster = testsupport::readBytes(folder + "student.dbf");
    // A save into the roster (which start-up itself never opens) died half
    // done, and left a temporary file.
    const pid_t child = testsupport::startChild([&] {
        dbf::Table students;
        students.open(folder, "student.dbf");
        // With cached updates the edit of record 0 and the new record reach the file only through
        // applyUpdates.
        students.setCachedUpdates(true);
        students.go(0);
        students.edit();
        students.setString(students.fields()[0].name, "2");
        students.post();
        students.append();
        students.setString(students.fields()[0].name, "1");
        students.post();
        // The hook ends the child with code 42 at the step named written, so the process dies
        // during applyUpdates with the file already changed.
        dbf::Table::setFaultHook([](std::string_view step) {
            if (step == "written") ::_exit(42);
        });
        students.applyUpdates();
        return 0;
    });
    // Exit code 42 shows the child died at the hook and not earlier.
    ASSERT_EQ(testsupport::waitChild(child), 42);
    // The roster on disk really differs, so the restore below has work to do.
    ASSERT_NE(testsupport::readBytes(folder + "student.dbf"), roster);
    testsupport::writeBytes(folder + ".student.dbf.tmp-Ab12Cd", "half a copy");

    shell::changeProcessYear(2021);

    // Changing to the year undoes the half-done save before reading: the roster is back to the
    // snapshot byte for byte.
    EXPECT_EQ(testsupport::readBytes(folder + "student.dbf"), roster);
    // No file whose name starts with a dot may remain in the year folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path() << " left in the year folder";
}

}  // namespace
