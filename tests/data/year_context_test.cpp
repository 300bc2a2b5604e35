// The year context's writers: the folders follow the program folder and the
// year, parts are kept within their limits, and the school values are read
// from the year folder's school.dbf.
#include "data/year_context.h"

#include "data/parts/part_table.h"
#include "data/school/school_record.h"
#include "tools/year_folder_fixture.h"

#include <filesystem>
#include <utility>

namespace {

using datatest::k;

// A fresh context has year 2008 and an empty data folder. The data folder stays empty until both a
// program folder and a year are set.
TEST(YearContext, TheFoldersFollowTheProgramFolderAndTheYear)
{
    data::YearContext year;
    EXPECT_EQ(year.processYear(), 2008);
    EXPECT_EQ(year.dataDir(), "");
    // The program folder gets a trailing slash, and the ini folder sits beneath it.
    year.setProgramFolder("/school/prog");
    EXPECT_EQ(year.appDir(), "/school/prog/");
    EXPECT_EQ(year.iniDir(), "/school/prog/ini/");
    EXPECT_EQ(year.dataDir(), "");   // no year chosen yet
    // The data folder is the program folder plus yearFolderName(year) plus a slash. It follows
    // later changes of the program folder, and "/elsewhere/" does not get a doubled slash.
    year.setYear(2026);
    EXPECT_EQ(year.processYearText(), "2026");
    EXPECT_EQ(year.dataDir(), "/school/prog/2026data/");
    year.setProgramFolder("/elsewhere/");
    EXPECT_EQ(year.dataDir(), "/elsewhere/2026data/");
    EXPECT_EQ(data::yearFolderName(2025), "2025data");
}

TEST(YearContext, PartsStayWithinTheirLimits)
{
    data::YearContext year;
    // The part count is clamped to 0..20: 25 becomes 20 and -1 becomes 0.
    year.setMaxPartCount(25);
    EXPECT_EQ(year.maxPartCount(), 20);
    year.setMaxPartCount(-1);
    EXPECT_EQ(year.maxPartCount(), 0);

    // Names and codes are cut on a character boundary to 29 and 9 bytes.
    year.setPart({2, k("가나다라마바사아자차카타파하거너"), "1234567890", {{{1, 3}, {0, 0}, {2, 2}}}});
    // Sixteen characters of two bytes each make 32 bytes. A cut at 29 would split the fifteenth
    // character, so 14 characters (28 bytes) remain.
    EXPECT_EQ(year.partNames()[2], k("가나다라마바사아자차카타파하"));
    EXPECT_EQ(year.partCodes()[2], "123456789");
    // Class ranges are indexed by grade from 1, so the first range given belongs to grade 1 and
    // index 0 is not used.
    EXPECT_EQ(year.partClassRanges()[2][1], (data::ClassRange{1, 3}));
    EXPECT_EQ(year.partClassRanges()[2][3], (data::ClassRange{2, 2}));
    EXPECT_EQ(year.classRange(2, 1), (data::ClassRange{1, 3}));
    EXPECT_EQ(year.classRange(2, 3), (data::ClassRange{2, 2}));
    // Outside the table: no classes, never a read past it.
    for (const auto& [part, grade] : {std::pair{0, 1}, {-1, 1}, {data::kMaxPartRows, 1}, {2, 0}, {2, 4}})
        EXPECT_EQ(year.classRange(part, grade), (data::ClassRange{})) << part << " " << grade;

    // setPart ignores part numbers outside the table. Where such an index still falls inside the
    // arrays, its name stays empty.
    for (int outside : {0, 21, -1}) {
        year.setPart({outside, "x", "y", {{{1, 1}, {1, 1}, {1, 1}}}});
        if (outside >= 0 && outside < data::kMaxPartRows) EXPECT_EQ(year.partNames()[outside], "") << outside;
    }

    // Only the texts are cleared; the class ranges set above stay in place.
    year.clearPartTexts();
    EXPECT_EQ(year.partNames()[2], "");
    EXPECT_EQ(year.partClassRanges()[2][1], (data::ClassRange{1, 3}));   // ranges stay
}

class SchoolOfTheYear : public datatest::YearFolder {};

TEST_F(SchoolOfTheYear, TheRecordGivesTheSchoolValuesAndAnEmptyTableKeepsThem)
{
    // The name is trimmed at both ends on load. CHOIDAE becomes the part count, RTYPE the reader
    // type and CTYPE the card type.
    setFirst("school.dbf", "SNAME", k("  가온고등학교 "));
    setFirst("school.dbf", "JUSO", k("부산 어딘가"));
    setFirst("school.dbf", "CHOIDAE", "7");
    setFirst("school.dbf", "RTYPE", "4");
    setFirst("school.dbf", "CTYPE", "62");
    ASSERT_TRUE(data::loadSchool(year));
    EXPECT_EQ(year.schoolName(), k("가온고등학교"));
    EXPECT_EQ(year.schoolAddress(), k("부산 어딘가"));
    EXPECT_EQ(year.maxPartCount(), 7);
    EXPECT_EQ(year.readerType(), 4);
    EXPECT_EQ(year.cardType(), 62);

    // A school table with no records still loads successfully and leaves the earlier values in
    // place.
    dbf::createTable(path("school.dbf"), data::schoolFields());
    ASSERT_TRUE(data::loadSchool(year));
    EXPECT_EQ(year.schoolName(), k("가온고등학교"));

    // Clearing resets the school values to an empty name, zero parts and reader and card types of
    // 1, but keeps the folders.
    year.clearSchoolAndParts();
    EXPECT_EQ(year.schoolName(), "");
    EXPECT_EQ(year.maxPartCount(), 0);
    EXPECT_EQ(year.readerType(), 1);
    EXPECT_EQ(year.cardType(), 1);
    EXPECT_EQ(year.dataDir(), dir.path() + "2024data/");   // the folders stay

    // A missing school.dbf makes loadSchool return false rather than throw.
    std::filesystem::remove(path("school.dbf"));
    EXPECT_FALSE(data::loadSchool(year));
}

TEST_F(SchoolOfTheYear, OnlyThePartsInUseAreLoaded)
{
    testsupport::editFirstRecord(year.dataDir(), "partname.dbf", {{"PARTNAME", k("인문")}, {"ONEEND", "8"}});
    // loadParts reads parts 1..maxPartCount only, so with a count of 0 the edited first record is
    // not loaded. ONEEND then appears as the last class of grade 1.
    year.setMaxPartCount(0);
    ASSERT_TRUE(data::loadParts(year));
    EXPECT_EQ(year.partNames()[1], "");
    year.setMaxPartCount(1);
    ASSERT_TRUE(data::loadParts(year));
    EXPECT_EQ(year.partNames()[1], k("인문"));
    EXPECT_EQ(year.partClassRanges()[1][1].last, 8);

    std::filesystem::remove(path("partname.dbf"));
    EXPECT_FALSE(data::loadParts(year));
}

}  // namespace
