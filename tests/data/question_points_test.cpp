// dab.dbf, the question point table, as the written-exam import leaves it
// and as the tie-break window reads it.
#include "data/scorefiles/question_points.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

using namespace scorefiles;

namespace {

// A row in field order: keys, DAB, POINT1..50, ORAND, GEK, SIL, JU, TSUM.
std::vector<std::string> row(int part, int grade, int exam, int subject, const std::string& tsum,
                             const std::string& point1 = "4")
{
    // The four keys go in as SCODE, HAK, GOSA and SGCODE, so row(1, 3, 2, 12, …) is part 1, grade
    // 3, exam 2, subject 12; the answer string DAB is always "13245".
    std::vector<std::string> r = {std::to_string(part), std::to_string(grade), std::to_string(exam),
                                  std::to_string(subject), "13245"};
    r.push_back(point1);
    // Questions 2 to 25 get 4 points and 26 to 50 stay empty, so with the default POINT1 the
    // points add up to 100; TSUM is passed in on its own and never derived from them.
    for (int q = 2; q <= 50; ++q) r.push_back(q <= 25 ? "4" : "");
    // Fixed values for ORAND, GEK, SIL and JU, in that order; the reset test checks which of them
    // survive.
    for (const char* v : {"or", "60", "20", "40"}) r.push_back(v);
    r.push_back(tsum);
    return r;
}

class QuestionPointTable : public ::testing::Test {
protected:
    void make(const std::vector<std::vector<std::string>>& rows)
    {
        dbf::createTable(year.file("dab.dbf"), data::dabFields(), rows);
    }
    // The whole file as bytes, so a kept row is checked as no write at all rather than as equal
    // field values.
    std::string bytes() const { return testsupport::readBytes(year.file("dab.dbf")); }
    testsupport::TempDir year;
};

TEST_F(QuestionPointTable, NewKeyAppendsTheRowOfHundredPoints)
{
    make({row(1, 3, 2, 12, "100")});
    // The only row holds subject 12, so the keys must match as whole numbers for no row to match
    // and one to be appended.
    const data::SaveResult u =
        UpdateQuestionPoints(year.path(), {.exam = 2, .part = 1, .grade = 3, .subject = 2});   // subject 2, not 12
    ASSERT_TRUE(u.saved()) << txt::toUtf8(u.notice.text);
    EXPECT_EQ(PointsChangeOf(u), PointsRowChange::Appended);
    dbfcheck::File f(year.file("dab.dbf"));
    ASSERT_EQ(f.count(), 2u);
    // Each key field is four characters wide and right-aligned, so the concatenation reads part 1,
    // grade 3, exam 2, subject 2.
    EXPECT_EQ(f.field(1, "SCODE") + f.field(1, "HAK") + f.field(1, "GOSA") + f.field(1, "SGCODE"),
              "   1   3   2   2");
    EXPECT_EQ(f.field(1, "JU"), "100.00");
    EXPECT_EQ(f.field(1, "TSUM"), "100.00");
    for (const char* empty : {"DAB", "POINT1", "POINT50", "ORAND", "GEK", "SIL"})
        EXPECT_EQ(f.field(1, empty).find_first_not_of(' '), std::string::npos) << empty;
}

TEST_F(QuestionPointTable, TotalBelowOneResetsTheRowInPlace)
{
    for (const std::string tsum : {"", "0", "0.5", "-3"}) {
        SCOPED_TRACE("TSUM '" + tsum + "'");
        // Another key's row comes first, so the matched row sits at index 1 and row 0 shows that
        // the reset touched no other row.
        make({row(2, 1, 1, 5, "100"), row(1, 3, 2, 12, tsum)});
        const data::SaveResult u = UpdateQuestionPoints(year.path(), {.exam = 2, .part = 1, .grade = 3, .subject = 12});
        ASSERT_TRUE(u.saved()) << txt::toUtf8(u.notice.text);
        EXPECT_EQ(PointsChangeOf(u), PointsRowChange::Reset);
        dbfcheck::File f(year.file("dab.dbf"));
        ASSERT_EQ(f.count(), 2u);   // no second row
        EXPECT_EQ(f.field(1, "POINT1"), "      ");
        EXPECT_EQ(f.field(1, "POINT25"), "      ");
        // GEK is set to zero rather than blanked, and JU and TSUM to 100 as in an appended row;
        // the answer string, ORAND and SIL keep their stored values.
        EXPECT_EQ(f.field(1, "GEK"), "  0.00");
        EXPECT_EQ(f.field(1, "JU"), "100.00");
        EXPECT_EQ(f.field(1, "TSUM"), "100.00");
        EXPECT_EQ(f.field(1, "DAB").substr(0, 5), "13245");   // kept
        EXPECT_EQ(f.field(1, "ORAND").substr(0, 2), "or");
        EXPECT_EQ(f.field(1, "SIL"), " 20.00");
        EXPECT_EQ(f.field(0, "POINT1"), "  4.00");   // the other row untouched
    }
}

TEST_F(QuestionPointTable, TotalOfOneOrMoreIsLeftAsItIs)
{
    // A total of exactly 1 is the boundary and already counts as set.
    for (const std::string tsum : {"1", "100"}) {
        make({row(1, 3, 2, 12, tsum)});
        const std::string before = bytes();
        const data::SaveResult u = UpdateQuestionPoints(year.path(), {.exam = 2, .part = 1, .grade = 3, .subject = 12});
        ASSERT_TRUE(u.saved()) << txt::toUtf8(u.notice.text);
        EXPECT_EQ(PointsChangeOf(u), PointsRowChange::Kept);
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(QuestionPointTable, MissingTableIsReported)
{
    // No make() here, so the year folder has no dab.dbf; the failure comes back in the result's
    // notice, naming the file, rather than as an exception.
    const data::SaveResult u = UpdateQuestionPoints(year.path(), {.exam = 1, .part = 1, .grade = 1, .subject = 1});
    EXPECT_FALSE(u.saved());
    EXPECT_NE(u.notice.text.find("dab.dbf"), std::string::npos) << txt::toUtf8(u.notice.text);
}

TEST_F(QuestionPointTable, RowsOfAKeyWithPointsAsStoredText)
{
    // Two rows share the key with subject 12, one with POINT1 2.5 and one with POINT1 empty and a
    // total of 50, with a subject 1 row between them.
    make({row(1, 3, 2, 12, "100", "2.5"), row(1, 3, 2, 1, "100"), row(1, 3, 2, 12, "50", "")});
    const std::vector<QuestionPointsRow> rows =
        LoadQuestionPoints(year.path(), {.exam = 2, .part = 1, .grade = 3, .subject = 12});
    ASSERT_EQ(rows.size(), 2u);
    // Points come back as the stored field text: 2.5 in a field with two decimals reads "2.50",
    // and an empty point reads as an empty string, not as zero.
    EXPECT_EQ(rows[0].points[0], "2.50");
    EXPECT_EQ(rows[0].points[1], "4.00");
    EXPECT_EQ(rows[0].points[49], "");
    EXPECT_EQ(rows[0].answers, "13245");
    EXPECT_EQ(rows[0].total, "100.00");
    EXPECT_EQ(rows[1].points[0], "");
    EXPECT_EQ(rows[1].total, "50.00");
    EXPECT_EQ(rows[1].key.subject, 12);
    EXPECT_TRUE(LoadQuestionPoints(year.path(), {.exam = 2, .part = 1, .grade = 3, .subject = 2}).empty());
}

}  // namespace
