// The owner of sebupart.dbf.
#include "data/majors/major_names.h"

#include "base/dbf/table.h"
#include "data/teachers/teacher_tables.h"
#include "tools/dbfcheck.h"

#include <gtest/gtest.h>

using testsupport::TeacherYear;
using txt::fromUtf8;

// Part 2 occupies rows 60..119, so names[0] goes to row 60 (number 1) and names[59] to row 119
// (number 60).
TEST(MajorNames, SaveRewritesTheNamesOfOnePartTrimmedAndLoadReadsThemBack)
{
    TeacherYear year;
    data::MajorNames names;
    names[0] = fromUtf8("  기계설계 ");
    // Ten Hangul syllables take 20 bytes in CP949, exactly the NAME width, so no padding is added.
    names[59] = fromUtf8("가나다라마바사아자차");   // 20 bytes
    data::SaveMajorNames(year.context, 2, names);

    dbfcheck::File f(year.file("sebupart.dbf"));
    ASSERT_EQ(f.count(), 1200u);   // rows are never appended
    // "  기계설계 " is trimmed to 8 bytes and padded with 12 spaces to fill NAME C20.
    EXPECT_EQ(f.field(60, "NAME"), fromUtf8("기계설계") + std::string(12, ' '));
    EXPECT_EQ(f.field(119, "NAME"), fromUtf8("가나다라마바사아자차"));
    // Rows just outside part 2 (0, 59, 120) and row 61, whose name was not given, stay all blanks.
    for (unsigned long r : {0ul, 59ul, 61ul, 120ul}) EXPECT_EQ(f.field(r, "NAME"), std::string(20, ' ')) << r;

    // The load returns sixty entries, one per number, with no counted from 1.
    const auto loaded = data::LoadMajorNames(year.context, 2);
    ASSERT_EQ(loaded.size(), 60u);
    EXPECT_EQ(loaded[0].no, 1);
    EXPECT_EQ(loaded[0].name, fromUtf8("기계설계"));
    EXPECT_EQ(loaded[59].name, fromUtf8("가나다라마바사아자차"));
    EXPECT_EQ(data::LoadMajorNames(year.context, 1)[0].name, "");
}

// Only rows whose SCODE is the part and whose NO has a name slot are rewritten. NO 61 and NO 0
// fall outside 1..60 and keep their names, and names[0] has no row with NO 1, so it is dropped.
TEST(MajorNames, NumbersWithoutARowAreNotStoredAndOtherNumbersAreIgnored)
{
    TeacherYear year;
    dbf::createTable(year.file("sebupart.dbf"), data::sebupartFields(),
                     {{"1", "2", "old"}, {"1", "61", "beyond"}, {"1", "0", "zero"}, {"2", "2", "other"}});
    data::MajorNames names;
    names[0] = "one";
    names[1] = "two";
    data::SaveMajorNames(year.context, 1, names);
    dbfcheck::File f(year.file("sebupart.dbf"));
    ASSERT_EQ(f.count(), 4u);
    EXPECT_EQ(txt::trim(f.field(0, "NAME")), "two");
    EXPECT_EQ(txt::trim(f.field(1, "NAME")), "beyond");
    EXPECT_EQ(txt::trim(f.field(2, "NAME")), "zero");
    EXPECT_EQ(txt::trim(f.field(3, "NAME")), "other");
    // Only the one row of part 1 with a number in range is loaded.
    const auto loaded = data::LoadMajorNames(year.context, 1);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].no, 2);
}

// Both calls throw dbf::Error when sebupart.dbf is gone; the save is not allowed to create it.
TEST(MajorNames, AMissingTableIsAnError)
{
    TeacherYear year;
    std::filesystem::remove(year.file("sebupart.dbf"));
    EXPECT_THROW(data::LoadMajorNames(year.context, 1), dbf::Error);
    EXPECT_THROW(data::SaveMajorNames(year.context, 1, {}), dbf::Error);
}

TEST(MajorNames, ANameFitsInTwentyBytes)
{
    // Ten Hangul syllables are 20 bytes; one more ASCII byte makes 21 and no longer fits; the
    // empty name fits.
    EXPECT_TRUE(data::MajorNameFits(fromUtf8("가나다라마바사아자차")));
    EXPECT_FALSE(data::MajorNameFits(fromUtf8("가나다라마바사아자차") + "a"));
    EXPECT_TRUE(data::MajorNameFits(""));
}
