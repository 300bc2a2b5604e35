// The owner of tcname.dbf: seeding from the parts, the rows of a part,
// loading by key, and saving as update-or-append, read back with the tests'
// own dBASE reader.
#include "data/teachers/teacher_names.h"

#include "base/dbf/table.h"
#include "base/text/numbers.h"
#include "data/teachers/teacher_tables.h"
#include "tools/dbfcheck.h"

#include <gtest/gtest.h>

using data::TeacherName;
using testsupport::TeacherYear;
using txt::fromUtf8;

namespace {

// Reads the leading integer of the raw field text, so right-aligned numeric fields such as "   2"
// read as 2.
int num(const dbfcheck::File& f, unsigned long r, const char* field) { return txt::readLeadingInt(f.field(r, field)); }

// Every part has classes 1–5, 1–5 and 1–4, which is 14 per part and 42 for the three parts.
const std::vector<testsupport::PartSetup> kThreeParts = {
    {1, "인문과정", {{1, 5}, {1, 5}, {1, 4}}},
    {2, "자연과정", {{1, 5}, {1, 5}, {1, 4}}},
    {3, "예체능과정", {{1, 5}, {1, 5}, {1, 4}}},
};

}  // namespace

TEST(TeacherNames, SeedingAppendsOneEmptyRowPerClassOfEveryPartRow)
{
    TeacherYear year(kThreeParts);
    ASSERT_TRUE(data::TeacherTableEmpty(year.context));
    data::SeedTeacherTable(year.context);
    EXPECT_FALSE(data::TeacherTableEmpty(year.context));

    dbfcheck::File f(year.file("tcname.dbf"));
    // 3 × 14 = 42. Part rows 4–20 have zero ranges and add nothing. Row 13 is the last class of
    // part 1 (grade 3, class 4) and row 14 the first of part 2.
    ASSERT_EQ(f.count(), 42u);
    // Part order, then grade, then class.
    EXPECT_EQ(num(f, 0, "SCODE"), 1);
    EXPECT_EQ(num(f, 0, "HAK"), 1);
    EXPECT_EQ(num(f, 0, "BAN"), 1);
    EXPECT_EQ(num(f, 13, "SCODE"), 1);
    EXPECT_EQ(num(f, 13, "HAK"), 3);
    EXPECT_EQ(num(f, 13, "BAN"), 4);
    EXPECT_EQ(num(f, 14, "SCODE"), 2);
    EXPECT_EQ(num(f, 41, "SCODE"), 3);
    EXPECT_EQ(num(f, 41, "BAN"), 4);
    for (unsigned long r = 0; r < f.count(); ++r) {
        EXPECT_EQ(f.field(r, "DANIM"), std::string(10, ' '));
        EXPECT_EQ(f.field(r, "DANIM2"), std::string(10, ' '));
    }
}

TEST(TeacherNames, PartsComeInTableOrderWithTheirRanges)
{
    TeacherYear year(kThreeParts);
    const auto parts = data::readPartRows(year.context);
    // All 20 part rows come back, named or not. parts[5] has ranges of 0 and so yields no teacher
    // rows.
    ASSERT_EQ(parts.size(), 20u);
    EXPECT_EQ(parts[2].part, 3);
    EXPECT_EQ(parts[2].name, fromUtf8("예체능과정"));
    EXPECT_EQ(parts[2].grades[2].last, 4);
    EXPECT_EQ(data::TeacherRowsOfPart(parts[0]).size(), 14u);
    EXPECT_TRUE(data::TeacherRowsOfPart(parts[5]).empty());
}

TEST(TeacherNames, RowsOfAPartFollowTheClassRanges)
{
    struct Case {
        int ranges[3][2];
        std::vector<std::pair<int, int>> expected;   // (grade, class)
    };
    const Case cases[] = {
        {{{1, 2}, {0, 0}, {3, 3}}, {{1, 1}, {1, 2}, {3, 3}}},
        {{{4, 2}, {1, 1}, {5, 0}}, {{2, 1}}},   // last below first: no rows; last 0: none
        {{{9, 10}, {0, 0}, {0, 0}}, {{1, 9}, {1, 10}}},
    };
    for (const Case& c : cases) {
        data::PartRow p;
        p.part = 7;
        for (int g = 0; g < 3; ++g) p.grades[g] = {c.ranges[g][0], c.ranges[g][1]};
        std::vector<std::pair<int, int>> got;
        for (const TeacherName& r : data::TeacherRowsOfPart(p)) {
            EXPECT_EQ(r.part, 7);
            got.emplace_back(r.grade, r.cls);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TeacherNames, GradeAndClassTexts)
{
    // The grade is right-aligned in four characters. The class is two zero-padded digits after
    // three blanks.
    EXPECT_EQ(data::TeacherGradeText(2), "   2");
    EXPECT_EQ(data::TeacherClassText(9), "   09");
    EXPECT_EQ(data::TeacherClassText(10), "   10");
    EXPECT_EQ(data::TeacherClassText(29), "   29");
}

TEST(TeacherNames, SaveRewritesTheRowOfTheKeyAndAppendsAMissingOne)
{
    TeacherYear year(kThreeParts);
    data::SeedTeacherTable(year.context);
    // Part 4 was never seeded, so its key is appended, bringing the count to 43. The other two
    // keys rewrite their seeded rows in place.
    data::SaveTeacherNames(year.context, {
        {2, 1, 3, fromUtf8("김철수"), fromUtf8("이영희")},
        {2, 3, 4, fromUtf8("가나다라마바"), "x"},   // 12 bytes: the first 10 are kept
        {4, 1, 1, fromUtf8("박민수"), ""},          // no such row: appended
    });
    dbfcheck::File f(year.file("tcname.dbf"));
    ASSERT_EQ(f.count(), 43u);
    // Part 2 grade 1 class 3 is row 14 + 2.
    EXPECT_EQ(num(f, 16, "SCODE"), 2);
    EXPECT_EQ(num(f, 16, "BAN"), 3);
    EXPECT_EQ(txt::trim(f.field(16, "DANIM")), fromUtf8("김철수"));
    EXPECT_EQ(txt::trim(f.field(16, "DANIM2")), fromUtf8("이영희"));
    // Part 2 starts at row 14, and grade 3 starts 10 rows later at 24, so class 4 is row 27. The
    // 12-byte name keeps its first 10 bytes, five Hangul characters in CP949.
    EXPECT_EQ(f.field(27, "DANIM"), fromUtf8("가나다라마"));
    EXPECT_EQ(f.field(42, "DANIM"), fromUtf8("박민수") + "    ");
    EXPECT_EQ(num(f, 42, "SCODE"), 4);
    EXPECT_EQ(num(f, 42, "HAK"), 1);

    // The names set beforehand show that load overwrites them. Class 20 has no record, so its
    // names are cleared to empty rather than left stale.
    std::vector<TeacherName> rows = {{2, 1, 3, "old", "old"}, {2, 3, 4, {}, {}}, {2, 2, 20, "stale", "stale"}};
    data::LoadTeacherNames(year.context, rows);
    EXPECT_EQ(rows[0], (TeacherName{2, 1, 3, fromUtf8("김철수"), fromUtf8("이영희")}));
    EXPECT_EQ(rows[1].name, fromUtf8("가나다라마"));   // 10 bytes
    EXPECT_EQ(rows[2].name, "");                       // no row: empty
    EXPECT_EQ(rows[2].name2, "");
}

TEST(TeacherNames, LoadTakesTheFirstRowOfAKey)
{
    TeacherYear year;
    // Two records share the key 1-1-1. Load must take the first and ignore the later one.
    dbf::createTable(year.file("tcname.dbf"), data::tcnameFields(),
                     {{"1", "1", "1", "first", "a"}, {"1", "1", "1", "second", "b"}});
    std::vector<TeacherName> rows = {{1, 1, 1, {}, {}}};
    data::LoadTeacherNames(year.context, rows);
    EXPECT_EQ(rows[0].name, "first");
}

TEST(TeacherNames, AFailedSaveWritesNothing)
{
    TeacherYear year(kThreeParts);
    data::SeedTeacherTable(year.context);
    const std::string before = testsupport::readBytes(year.file("tcname.dbf"));
    for (const char* failing : {"journal", "journaled", "write", "written", "commit"}) {
        SCOPED_TRACE(failing);
        // The hook is static and throws only at the named step. The save holds one update and one
        // append (part 9), so both paths go through each failing step.
        dbf::Table::setFaultHook([failing](std::string_view step) {
            if (step == failing) throw dbf::Error("disk full");
        });
        EXPECT_THROW(data::SaveTeacherNames(year.context, {{1, 1, 1, "a", "b"}, {9, 1, 1, "c", "d"}}), dbf::Error);
        // The hook is cleared before the file is read and before the next step, so no later code
        // or test meets the injected fault.
        dbf::Table::setFaultHook({});
        EXPECT_EQ(testsupport::readBytes(year.file("tcname.dbf")), before);
    }
}
