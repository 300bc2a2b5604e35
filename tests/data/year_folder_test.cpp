// The year folder: its preparation from the templates, the start-up fallback
// copy, the card-configuration refresh and the clean-ups, on a program folder
// made from the shipped templates.
#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "data/layouts/table_layouts.h"
#include "data/layouts/templates.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "data/year_folder.h"
#include "tools/child_process.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::TempDir;

namespace {

using testsupport::k;

// Each test starts from the program-load globals with freshly written templates in a temporary
// program folder. TearDown resets the globals again so that the shared yearContext cannot carry
// into the next test.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        globals::resetToProgramLoad();
        data::writeProgramFolderTemplates(dir.path());
        data::yearContext().setProgramFolder(dir.path());
        // A reader settings file in the ini folder. Preparation with carry-over and the start-up
        // fallback copy are then expected to leave a ReaderSet2025.ini beside it.
        testsupport::writeBytes(data::yearContext().iniDir() + "ReaderSet.ini", "[Set]\r\nReader=-1\r\n");
    }
    void TearDown() override { globals::resetToProgramLoad(); }

    // yearPath is yearFolderPath(year) followed by an optional file name.
    std::string yearPath(int year, const std::string& name = "") const { return data::yearFolderPath(year) + name; }

    // Sets one field of the first record of a table.
    static void setFirst(const std::string& folder, const std::string& table, const std::string& field,
                         const std::string& value)
    {
        // This is the order of calls an edit needs: open, move to the first record, edit, set the
        // field, then post.
        dbf::Table t;
        t.open(folder, table);
        t.first();
        t.edit();
        t.setString(field, value);
        t.post();
    }

    TempDir dir;
};

// With carry-over, last year's school.dbf and carduser.dbf come across byte for byte, and the
// other tables come from the templates. SCHDIR.DBF, the ini folder's g-file.dbf and KvWin.ini must
// not be copied.
TEST_F(ProgramFolder, FirstPreparationCopiesTemplatesAndCarriesLastYearOver)
{
    // Last year's folder with its own school record and card users.
    std::filesystem::create_directories(yearPath(2025));
    fileops::copyFile(data::yearContext().iniDir() + "school.dbf", yearPath(2025, "school.dbf"));
    setFirst(yearPath(2025), "school.dbf", "SNAME", k("지난해고등학교"));
    testsupport::writeBytes(yearPath(2025, "carduser.dbf"), "last year's card users");
    testsupport::writeBytes(data::yearContext().iniDir() + "g-file.dbf", "work file");

    data::PrepareYearDataFolder(2026, true);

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
    // The half-finished save runs in a child process so that the fault hook's _exit(42) ends only
    // the child. The hook fires at the "written" step of applyUpdates.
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

    data::PrepareYearDataFolder(2026, false);

    // The year folder's school.dbf must equal the template's bytes from before the dead save. No
    // file whose name starts with a dot may be copied, including the leftover temporary file.
    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "school.dbf")), before);
    for (const auto& entry : std::filesystem::directory_iterator(yearPath(2026)))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path() << " copied";
}

TEST_F(ProgramFolder, WithoutCarryOverTheTemplateSchoolRecordStays)
{
    std::filesystem::create_directories(yearPath(2025));
    fileops::copyFile(data::yearContext().iniDir() + "school.dbf", yearPath(2025, "school.dbf"));
    setFirst(yearPath(2025), "school.dbf", "SNAME", k("지난해고등학교"));

    // Without carry-over, school.dbf equals the template, and no ReaderSet2025.ini is made.
    data::PrepareYearDataFolder(2026, false);

    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "school.dbf")), testsupport::readBytes(data::yearContext().iniDir() + "school.dbf"));
    EXPECT_FALSE(testsupport::exists(data::yearContext().iniDir() + "ReaderSet2025.ini"));
}

TEST_F(ProgramFolder, SkipListIsCaseSensitiveOnTheSourceName)
{
    // The skip list matches case exactly, so the lower-case schdir.dbf is copied.
    std::filesystem::rename(data::yearContext().iniDir() + "SCHDIR.DBF", data::yearContext().iniDir() + "schdir.dbf");
    data::PrepareYearDataFolder(2026, true);
    EXPECT_TRUE(testsupport::exists(yearPath(2026, "schdir.dbf")));
}

TEST_F(ProgramFolder, ExistingFolderOnlyGetsItsMissingDatTables)
{
    data::PrepareYearDataFolder(2026, true);
    setFirst(yearPath(2026), "school.dbf", "SNAME", k("올해고등학교"));
    const std::string schoolBefore = testsupport::readBytes(yearPath(2026, "school.dbf"));
    std::filesystem::remove(yearPath(2026, "jugan.dbf"));
    std::filesystem::remove(yearPath(2026, "student.dbf"));
    testsupport::writeBytes(dir.file("jugan.dat"), "jugan master");

    data::PrepareYearDataFolder(2026, true);

    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "jugan.dbf")), "jugan master");
    EXPECT_FALSE(testsupport::exists(yearPath(2026, "student.dbf")));
    EXPECT_EQ(testsupport::readBytes(yearPath(2026, "school.dbf")), schoolBefore);
}

// The fallback copy adds the tables that are missing but leaves an existing student.dbf as it is.
// It applies no skip list, so SCHDIR.DBF arrives as well.
TEST_F(ProgramFolder, FallbackCopyAddsOnlyMissingTablesAndNeverOverwrites)
{
    data::yearContext().setYear(2026);
    data::setDataDirFromYear();
    testsupport::writeBytes(data::yearContext().dataDir() + "student.dbf", "this year's roster");
    data::startupFallbackCopy();

    EXPECT_EQ(testsupport::readBytes(data::yearContext().dataDir() + "student.dbf"), "this year's roster");
    EXPECT_TRUE(testsupport::exists(data::yearContext().dataDir() + "school.dbf"));
    EXPECT_TRUE(testsupport::exists(data::yearContext().dataDir() + "SCHDIR.DBF"));   // no skip list here
    EXPECT_TRUE(testsupport::exists(data::yearContext().iniDir() + "ReaderSet2025.ini"));
}

TEST_F(ProgramFolder, FallbackCopyTreatsTableNamesWithoutRegardToCase)
{
    data::yearContext().setYear(2026);
    data::setDataDirFromYear();
    // An upper-case STUDENT.DBF counts as present, so no lower-case copy is added beside it.
    testsupport::writeBytes(data::yearContext().dataDir() + "STUDENT.DBF", "this year's roster");
    data::startupFallbackCopy();
    EXPECT_FALSE(testsupport::exists(data::yearContext().dataDir() + "student.dbf"));
}

TEST_F(ProgramFolder, StartupCleanupsRemoveEmptySubjectsZipTableAndUnderscoreTables)
{
    data::yearContext().setYear(2026);
    data::PrepareYearDataFolder(2026, false);
    data::setDataDirFromYear();
    // Two of the four subject rows have an empty or space-only name; the cleanup is expected to
    // mark exactly those deleted.
    dbf::createTable(data::yearContext().dataDir() + "subname.dbf", data::subnameFields(),
                     {{"1", "1", k("국어"), "1"}, {"1", "1", "", ""}, {"1", "2", "  ", "3"}, {"2", "1", k("수학"), "2"}});
    testsupport::writeBytes(data::yearContext().dataDir() + "addrzipcode.dbf", "x");
    for (const char* name : {"_a.DBF", "_b.dbf", "c_d.DBF", "_e.txt"}) testsupport::writeBytes(dir.file(name), "x");

    data::startupCleanups();

    // Deleted rows stay in the file as marked records, so the live rows are counted by their
    // deletion marks rather than by the record count.
    dbfcheck_table t;
    ASSERT_EQ(dbfcheck_open((data::yearContext().dataDir() + "subname.dbf").c_str(), &t), 0) << t.error;
    int live = 0;
    for (unsigned long r = 0; r < t.record_count; ++r) live += dbfcheck_deleted(&t, r) ? 0 : 1;
    dbfcheck_close(&t);
    EXPECT_EQ(live, 2);
    // addrzipcode.dbf is removed from the data folder. In the program folder, only files that
    // start with "_" and end in .dbf, in any case, are removed.
    EXPECT_FALSE(testsupport::exists(data::yearContext().dataDir() + "addrzipcode.dbf"));
    EXPECT_FALSE(testsupport::exists(dir.file("_a.DBF")));
    EXPECT_FALSE(testsupport::exists(dir.file("_b.dbf")));
    EXPECT_TRUE(testsupport::exists(dir.file("c_d.DBF")));
    EXPECT_TRUE(testsupport::exists(dir.file("_e.txt")));
}

TEST_F(ProgramFolder, StartupCleanupRaisesWhenTheSubjectTableIsMissing)
{
    data::yearContext().setYear(2026);
    data::setDataDirFromYear();
    // Without a prepared year folder there is no subname.dbf, and the cleanup throws dbf::Error.
    EXPECT_THROW(data::startupCleanups(), dbf::Error);
}

TEST_F(ProgramFolder, CardConfigurationIsRefreshedFromTheMasters)
{
    testsupport::writeBytes(dir.file("cardconfig.dat"), "new config");
    std::filesystem::remove(dir.file("oricardconfig.dat"));
    testsupport::writeBytes(data::yearContext().iniDir() + "oricardconfig.dbf", "old original");
    // cardconfig.dbf is replaced from cardconfig.dat. With no oricardconfig.dat, the existing
    // oricardconfig.dbf is kept.
    data::refreshCardConfiguration();
    EXPECT_EQ(testsupport::readBytes(data::yearContext().iniDir() + "cardconfig.dbf"), "new config");
    EXPECT_EQ(testsupport::readBytes(data::yearContext().iniDir() + "oricardconfig.dbf"), "old original");
}

}  // namespace
