// The year folder and the start-up steps that read the school and part
// settings, on a program folder made from the shipped templates.
#include "common/dbf/query.h"
#include "common/dbf/table.h"
#include "common/fileops.h"
#include "common/globals.h"
#include "common/settings/profile.h"
#include "common/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/layouts/templates.h"
#include "data/year_context.h"
#include "shell/startup.h"
#include "shell/year_folder.h"
#include "tools/child_process.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::TempDir;

namespace {

std::string k(const char* utf8) { return txt::fromUtf8(utf8); }

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        globals::resetToProgramLoad();
        data::writeProgramFolderTemplates(dir.path());
        data::yearContext().setProgramFolder(dir.path());
        testsupport::writeBytes(data::yearContext().iniDir() + "ReaderSet.ini", "[Set]\r\nReader=-1\r\n");
    }
    void TearDown() override { globals::resetToProgramLoad(); }

    std::string yearPath(int year, const std::string& name = "") const { return shell::yearFolderPath(year) + name; }

    // Sets one field of the first record of a table.
    static void setFirst(const std::string& folder, const std::string& table, const std::string& field,
                         const std::string& value)
    {
        dbf::Table t;
        t.open(folder, table);
        t.first();
        t.edit();
        t.setString(field, value);
        t.post();
    }

    TempDir dir;
};

TEST_F(ProgramFolder, FirstPreparationCopiesTemplatesAndCarriesLastYearOver)
{
    // Last year's folder with its own school record and card users.
    std::filesystem::create_directories(yearPath(2025));
    fileops::copyFile(data::yearContext().iniDir() + "school.dbf", yearPath(2025, "school.dbf"));
    setFirst(yearPath(2025), "school.dbf", "SNAME", k("지난해고등학교"));
    testsupport::writeBytes(yearPath(2025, "carduser.dbf"), "last year's card users");
    testsupport::writeBytes(data::yearContext().iniDir() + "g-file.dbf", "work file");

    shell::PrepareYearDataFolder(2026, true);

    dbf::Table school;
    school.open(yearPath(2026), "school.dbf");
    school.first();
    EXPECT_EQ(school.asTrimmed("SNAME"), k("지난해고등학교"));
    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "carduser.dbf")), "last year's card users");
    for (const char* name : {"partname.dbf", "subname.dbf", "student.dbf", "PARTCODE.DBF", "bancode.dbf",
                             "imsigosa.dbf", "gconv.dbf", "jugan.dbf", "jugandab.dbf", "newdab.dbf", "or.dbf"})
        EXPECT_TRUE(testsupport::exists(yearPath(2026, name))) << name;
    EXPECT_FALSE(testsupport::exists(yearPath(2026, "SCHDIR.DBF")));
    EXPECT_FALSE(testsupport::exists(yearPath(2026, "g-file.dbf")));
    EXPECT_FALSE(testsupport::exists(yearPath(2026, "KvWin.ini")));
    EXPECT_TRUE(testsupport::exists(data::yearContext().iniDir() + "ReaderSet2025.ini"));
}

TEST_F(ProgramFolder, ANewYearFolderGetsTablesAsAReaderSeesThemAndNeverTheLayersOwnFiles)
{
    // A save into a template died half done; a temporary file is left too.
    const std::string before = testsupport::readBytes(data::yearContext().iniDir() + "school.dbf");
    const pid_t child = testsupport::startChild([&] {
        dbf::Table school;
        school.open(data::yearContext().iniDir(), "school.dbf");
        school.setCachedUpdates(true);
        school.first();
        school.edit();
        school.setString("SNAME", k("반쯤고등학교"));
        school.post();
        dbf::Table::setFaultHook([](std::string_view step) {
            if (step == "written") ::_exit(42);
        });
        school.applyUpdates();
        return 0;
    });
    ASSERT_EQ(testsupport::waitChild(child), 42);
    testsupport::writeBytes(data::yearContext().iniDir() + ".subname.dbf.tmp-Ab12Cd", "half a copy");

    shell::PrepareYearDataFolder(2026, false);

    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "school.dbf")), before);
    for (const auto& entry : std::filesystem::directory_iterator(yearPath(2026)))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path() << " copied";
}

TEST_F(ProgramFolder, WithoutCarryOverTheTemplateSchoolRecordStays)
{
    std::filesystem::create_directories(yearPath(2025));
    fileops::copyFile(data::yearContext().iniDir() + "school.dbf", yearPath(2025, "school.dbf"));
    setFirst(yearPath(2025), "school.dbf", "SNAME", k("지난해고등학교"));

    shell::PrepareYearDataFolder(2026, false);

    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "school.dbf")), testsupport::readBytes(data::yearContext().iniDir() + "school.dbf"));
    EXPECT_FALSE(testsupport::exists(data::yearContext().iniDir() + "ReaderSet2025.ini"));
}

TEST_F(ProgramFolder, SkipListIsCaseSensitiveOnTheSourceName)
{
    std::filesystem::rename(data::yearContext().iniDir() + "SCHDIR.DBF", data::yearContext().iniDir() + "schdir.dbf");
    shell::PrepareYearDataFolder(2026, true);
    EXPECT_TRUE(testsupport::exists(yearPath(2026, "schdir.dbf")));
}

TEST_F(ProgramFolder, ExistingFolderOnlyGetsItsMissingDatTables)
{
    shell::PrepareYearDataFolder(2026, true);
    setFirst(yearPath(2026), "school.dbf", "SNAME", k("올해고등학교"));
    const std::string schoolBefore = testsupport::readBytes(yearPath(2026, "school.dbf"));
    std::filesystem::remove(yearPath(2026, "jugan.dbf"));
    std::filesystem::remove(yearPath(2026, "student.dbf"));
    testsupport::writeBytes(dir.file("jugan.dat"), "jugan master");

    shell::PrepareYearDataFolder(2026, true);

    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "jugan.dbf")), "jugan master");
    EXPECT_FALSE(testsupport::exists(yearPath(2026, "student.dbf")));
    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "school.dbf")), schoolBefore);
}

TEST_F(ProgramFolder, FallbackCopyAddsOnlyMissingTablesAndNeverOverwrites)
{
    data::yearContext().setYear(2026);
    shell::setDataDirFromYear();
    testsupport::writeBytes(data::yearContext().dataDir() + "student.dbf", "this year's roster");
    shell::startupFallbackCopy();

    EXPECT_EQ(testsupport::readBytes(data::yearContext().dataDir() + "student.dbf"), "this year's roster");
    EXPECT_TRUE(testsupport::exists(data::yearContext().dataDir() + "school.dbf"));
    EXPECT_TRUE(testsupport::exists(data::yearContext().dataDir() + "SCHDIR.DBF"));   // no skip list here
    EXPECT_TRUE(testsupport::exists(data::yearContext().iniDir() + "ReaderSet2025.ini"));
}

TEST_F(ProgramFolder, FallbackCopyTreatsTableNamesWithoutRegardToCase)
{
    data::yearContext().setYear(2026);
    shell::setDataDirFromYear();
    testsupport::writeBytes(data::yearContext().dataDir() + "STUDENT.DBF", "this year's roster");
    shell::startupFallbackCopy();
    EXPECT_FALSE(testsupport::exists(data::yearContext().dataDir() + "student.dbf"));
}

TEST_F(ProgramFolder, StartupCleanupsRemoveEmptySubjectsZipTableAndUnderscoreTables)
{
    data::yearContext().setYear(2026);
    shell::PrepareYearDataFolder(2026, false);
    shell::setDataDirFromYear();
    dbf::createTable(data::yearContext().dataDir() + "subname.dbf", data::subnameFields(),
                     {{"1", "1", k("국어"), "1"}, {"1", "1", "", ""}, {"1", "2", "  ", "3"}, {"2", "1", k("수학"), "2"}});
    testsupport::writeBytes(data::yearContext().dataDir() + "addrzipcode.dbf", "x");
    for (const char* name : {"_a.DBF", "_b.dbf", "c_d.DBF", "_e.txt"}) testsupport::writeBytes(dir.file(name), "x");

    shell::startupCleanups();

    dbfcheck_table t;
    ASSERT_EQ(dbfcheck_open((data::yearContext().dataDir() + "subname.dbf").c_str(), &t), 0) << t.error;
    int live = 0;
    for (unsigned long r = 0; r < t.record_count; ++r) live += dbfcheck_deleted(&t, r) ? 0 : 1;
    dbfcheck_close(&t);
    EXPECT_EQ(live, 2);
    EXPECT_FALSE(testsupport::exists(data::yearContext().dataDir() + "addrzipcode.dbf"));
    EXPECT_FALSE(testsupport::exists(dir.file("_a.DBF")));
    EXPECT_FALSE(testsupport::exists(dir.file("_b.dbf")));
    EXPECT_TRUE(testsupport::exists(dir.file("c_d.DBF")));
    EXPECT_TRUE(testsupport::exists(dir.file("_e.txt")));
}

TEST_F(ProgramFolder, StartupCleanupRaisesWhenTheSubjectTableIsMissing)
{
    data::yearContext().setYear(2026);
    shell::setDataDirFromYear();
    EXPECT_THROW(shell::startupCleanups(), dbf::Error);
}

TEST_F(ProgramFolder, CardConfigurationIsRefreshedFromTheMasters)
{
    testsupport::writeBytes(dir.file("cardconfig.dat"), "new config");
    std::filesystem::remove(dir.file("oricardconfig.dat"));
    testsupport::writeBytes(data::yearContext().iniDir() + "oricardconfig.dbf", "old original");
    shell::refreshCardConfiguration();
    EXPECT_EQ(testsupport::readBytes(data::yearContext().iniDir() + "cardconfig.dbf"), "new config");
    EXPECT_EQ(testsupport::readBytes(data::yearContext().iniDir() + "oricardconfig.dbf"), "old original");
}

// ---- school and part settings

class StartupSettings : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        data::yearContext().setYear(2026);
        shell::PrepareYearDataFolder(2026, false);
        shell::setDataDirFromYear();
    }
};

TEST_F(StartupSettings, SchoolRecordFillsTheGlobalsTrimmedAndClamped)
{
    setFirst(data::yearContext().dataDir(), "school.dbf", "SNAME", k("가온고등학교   "));
    setFirst(data::yearContext().dataDir(), "school.dbf", "CHOIDAE", "25");
    setFirst(data::yearContext().dataDir(), "school.dbf", "RTYPE", "4");
    setFirst(data::yearContext().dataDir(), "school.dbf", "CTYPE", "62");
    setFirst(data::yearContext().dataDir(), "school.dbf", "JUSO", k("부산 어딘가"));
    ASSERT_TRUE(data::yearContext().loadSchool());
    EXPECT_EQ(data::yearContext().schoolName(), k("가온고등학교"));
    EXPECT_EQ(data::yearContext().maxPartCount(), 20);
    EXPECT_EQ(data::yearContext().readerType(), 4);
    EXPECT_EQ(data::yearContext().cardType(), 62);
    EXPECT_EQ(data::yearContext().schoolAddress().substr(0, k("부산 어딘가").size()), k("부산 어딘가"));
    EXPECT_EQ(shell::mainCaption(), "razoravu-" + k("가온고등학교") + "-2026" + k("년도"));
}

TEST_F(StartupSettings, MissingTablesAreReported)
{
    std::filesystem::remove(data::yearContext().dataDir() + "school.dbf");
    std::filesystem::remove(data::yearContext().dataDir() + "partname.dbf");
    EXPECT_FALSE(data::yearContext().loadSchool());
    EXPECT_FALSE(data::yearContext().loadParts());
    EXPECT_FALSE(shell::reloadSchoolName());
}

TEST_F(StartupSettings, DamagedSchoolTableRaises)
{
    testsupport::writeBytes(data::yearContext().dataDir() + "school.dbf", std::string("\x03\x63\x03\x03\xff\xff\x00\x00", 8));
    EXPECT_THROW(data::yearContext().loadSchool(), dbf::Error);
}

TEST_F(StartupSettings, OnlyPartsInUseAreLoaded)
{
    data::yearContext().setMaxPartCount(3);
    dbf::Table parts;
    parts.open(data::yearContext().dataDir(), "partname.dbf");
    for (parts.first(); !parts.eof(); parts.next()) {
        const int p = parts.asInteger("SCODE");
        parts.edit();
        parts.setString("PARTNAME", k("계열") + std::to_string(p) + "  ");
        parts.setString("KCODE", std::to_string(100 + p));
        parts.setInteger("ONESTD", p);
        parts.setInteger("THREEEND", 10 + p);
        parts.post();
    }
    // A stray row with a part number outside 1..20 is ignored.
    parts.append();
    parts.setInteger("SCODE", 0);
    parts.setString("PARTNAME", "stray");
    parts.post();
    parts.close();
    data::yearContext().setPart({4, "kept", "", {}});

    ASSERT_TRUE(data::yearContext().loadParts());
    EXPECT_EQ(data::yearContext().partNames()[1], k("계열1"));
    EXPECT_EQ(data::yearContext().partNames()[3], k("계열3"));
    EXPECT_EQ(data::yearContext().partCodes()[2], "102");
    EXPECT_EQ(data::yearContext().partClassRanges()[2][1].first, 2);
    EXPECT_EQ(data::yearContext().partClassRanges()[3][3].last, 13);
    EXPECT_EQ(data::yearContext().partNames()[4], "kept");
    EXPECT_EQ(data::yearContext().partNames()[0], "");
    EXPECT_EQ(data::yearContext().partClassRanges()[4][1].first, 0);
}

TEST_F(StartupSettings, YearFromSettingsOnlyWhenItIsANumber)
{
    struct Case {
        const char* value;
        int year;
    } cases[] = {{"2023", 2023}, {"", 2008}, {"abcd", 2008}, {" 2019 ", 2019}};
    for (const Case& c : cases) {
        data::yearContext().setYear(2008);
        ini::Profile(data::yearContext().iniDir() + "KvWin.ini").writeString("year", "yearkind", c.value);
        shell::readYearFromSettings();
        EXPECT_EQ(data::yearContext().processYear(), c.year) << c.value;
    }
}

TEST_F(StartupSettings, ScanItemsFollowTheReaderSetting)
{
    struct Case {
        const char* reader;
        bool visible;
    } cases[] = {{"8", false}, {"9", true}, {"12", true}, {"-1", false}, {"x", false}};
    for (const Case& c : cases) {
        ini::Profile(data::yearContext().iniDir() + "ReaderSet.ini").writeString("Set", "Reader", c.reader);
        EXPECT_EQ(shell::scanItemsVisible(), c.visible) << c.reader;
    }
}

TEST_F(StartupSettings, GradeScoreItemMatchesWholeCharactersOnly)
{
    data::yearContext().setSchoolName(k("가온고등학교"));
    EXPECT_TRUE(shell::gradeScoreItemVisible(k("가온")));
    EXPECT_FALSE(shell::gradeScoreItemVisible(""));
    EXPECT_FALSE(shell::gradeScoreItemVisible(k("나래")));
    // A fragment made of a trail byte and the next lead byte never matches.
    const std::string bytes = data::yearContext().schoolName().substr(1, 2);
    EXPECT_FALSE(shell::gradeScoreItemVisible(bytes));
}

}  // namespace
