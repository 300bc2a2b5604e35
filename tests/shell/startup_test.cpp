// The start-up steps that read the school and part settings of a prepared
// year folder, the caption and the menu items that follow them, on a program
// folder made from the shipped templates.
#include "shell/startup.h"

#include "base/dbf/table.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "data/layouts/templates.h"
#include "data/parts/part_table.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "data/year_folder.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::TempDir;

namespace {

using testsupport::k;

class StartupSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        globals::resetToProgramLoad();
        data::writeProgramFolderTemplates(dir.path());
        data::yearContext().setProgramFolder(dir.path());
        // Gives every test the same known reader setting. The scan-item test below shows that -1
        // hides the scan items.
        testsupport::writeBytes(data::yearContext().iniDir() + "ReaderSet.ini", "[Set]\r\nReader=-1\r\n");
        // The order matters. The year is set first, then the 2026 data folder is prepared, and
        // only then is the data folder derived from that year. Every test reads dataDir(), so it
        // must point at the prepared folder.
        data::yearContext().setYear(2026);
        data::PrepareYearDataFolder(2026, false);
        data::setDataDirFromYear();
    }
    void TearDown() override { globals::resetToProgramLoad(); }

    // Sets one field of the first record of a table.
    static void setFirst(const std::string& folder, const std::string& table, const std::string& field,
                         const std::string& value)
    {
        // This relies on the table having a first record, which the template tables provide. The
        // change is kept only once post() runs after edit().
        dbf::Table t;
        t.open(folder, table);
        t.first();
        t.edit();
        t.setString(field, value);
        t.post();
    }

    TempDir dir;
};

TEST_F(StartupSettings, SchoolRecordFillsTheGlobalsTrimmedAndClamped)
{
    // The trailing spaces are written on purpose, because loadSchool is expected to trim them (see
    // the name check below).
    setFirst(data::yearContext().dataDir(), "school.dbf", "SNAME", k("가온고등학교   "));
    // 25 is above the limit, so maxPartCount comes back clamped to 20.
    setFirst(data::yearContext().dataDir(), "school.dbf", "CHOIDAE", "25");
    setFirst(data::yearContext().dataDir(), "school.dbf", "RTYPE", "4");
    setFirst(data::yearContext().dataDir(), "school.dbf", "CTYPE", "62");
    setFirst(data::yearContext().dataDir(), "school.dbf", "JUSO", k("부산 어딘가"));
    ASSERT_TRUE(data::loadSchool(data::yearContext()));
    EXPECT_EQ(data::yearContext().schoolName(), k("가온고등학교"));
    EXPECT_EQ(data::yearContext().maxPartCount(), 20);
    EXPECT_EQ(data::yearContext().readerType(), 4);
    EXPECT_EQ(data::yearContext().cardType(), 62);
    // Only the start of the address is compared, so anything stored after the written text does
    // not matter.
    EXPECT_EQ(data::yearContext().schoolAddress().substr(0, k("부산 어딘가").size()), k("부산 어딘가"));
    // The caption joins a fixed prefix, the trimmed school name and the year 2026 with its suffix.
    EXPECT_EQ(shell::mainCaption(), "razoravu-" + k("가온고등학교") + "-2026" + k("년도"));
}

TEST_F(StartupSettings, MissingTablesAreReported)
{
    std::filesystem::remove(data::yearContext().dataDir() + "school.dbf");
    std::filesystem::remove(data::yearContext().dataDir() + "partname.dbf");
    // A missing table makes each loader return false rather than throw. reloadSchoolName also
    // reports the missing school table.
    EXPECT_FALSE(data::loadSchool(data::yearContext()));
    EXPECT_FALSE(data::loadParts(data::yearContext()));
    EXPECT_FALSE(shell::reloadSchoolName());
}

TEST_F(StartupSettings, DamagedSchoolTableRaises)
{
    // These few bytes are not a readable table. Unlike a missing file, this raises dbf::Error
    // instead of returning false.
    testsupport::writeBytes(data::yearContext().dataDir() + "school.dbf", std::string("\x03\x63\x03\x03\xff\xff\x00\x00", 8));
    EXPECT_THROW(data::loadSchool(data::yearContext()), dbf::Error);
}

TEST_F(StartupSettings, OnlyPartsInUseAreLoaded)
{
    // Only parts 1 to 3 are loaded. Part 4 keeps the value set on it before the load.
    data::yearContext().setMaxPartCount(3);
    dbf::Table parts;
    parts.open(data::yearContext().dataDir(), "partname.dbf");
    for (parts.first(); !parts.eof(); parts.next()) {
        const int p = parts.asInteger("SCODE");
        parts.edit();
        parts.setString("PARTNAME", k("계열") + std::to_string(p) + "  ");
        // Each field is derived from the part number so results can be traced. Part 2 gets KCODE
        // "102", and part 3 gets ONESTD 3 and THREEEND 13.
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
    // Part 4 lies beyond the limit of 3, so after loading it still holds "kept" and a zero range.
    data::yearContext().setPart({4, "kept", "", {}});

    ASSERT_TRUE(data::loadParts(data::yearContext()));
    EXPECT_EQ(data::yearContext().partNames()[1], k("계열1"));
    EXPECT_EQ(data::yearContext().partNames()[3], k("계열3"));
    EXPECT_EQ(data::yearContext().partCodes()[2], "102");
    EXPECT_EQ(data::yearContext().partClassRanges()[2][1].first, 2);
    EXPECT_EQ(data::yearContext().partClassRanges()[3][3].last, 13);
    EXPECT_EQ(data::yearContext().partNames()[4], "kept");
    // Names are indexed by part number from 1, so slot 0 stays empty.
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
        // The year is reset for each case, so a value that is not a number shows up as the 2008
        // left in place.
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
    // A leading part of the name made of whole characters matches. An empty text never does.
    EXPECT_TRUE(shell::gradeScoreItemVisible(k("가온")));
    EXPECT_FALSE(shell::gradeScoreItemVisible(""));
    EXPECT_FALSE(shell::gradeScoreItemVisible(k("나래")));
    // A fragment made of a trail byte and the next lead byte never matches.
    const std::string bytes = data::yearContext().schoolName().substr(1, 2);
    EXPECT_FALSE(shell::gradeScoreItemVisible(bytes));
}

}  // namespace
