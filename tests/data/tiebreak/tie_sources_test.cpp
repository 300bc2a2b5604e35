// What the tie-break rules read from other tables of the year folder,
// through those tables' owners: the question point values of dab.dbf and
// the subjects of subname.dbf.
#include "data/subjects/subject_table.h"
#include "data/tiebreak/question_points.h"

#include "base/dbf/field.h"
#include "data/tiebreak/tie_fixture.h"

#include <gtest/gtest.h>

using namespace tiebreak;
using data::LoadAllSubjects;
using data::LoadOfferedSubjects;
using data::OfferedSubject;
using data::offeredSubjectName;
using tietest::k;
using tietest::Subject;
using tietest::Year;

// Exam numbers run two per semester, midterm first: semester s has midterm 2s−1 and final 2s, so
// semester 2 gives midterm 3 and final 4.
TEST(QuestionPoints, SemestersExams)
{
    EXPECT_EQ(finalExamOf(1), 2);
    EXPECT_EQ(midtermExamOf(1), 1);
    EXPECT_EQ(finalExamOf(2), 4);
    EXPECT_EQ(midtermExamOf(2), 3);
}

// Six rows where only the first and the last match the key part 1, grade 2, exam 2, subject 5. The
// matching rows disagree on question 4, which shows that the last matching row is used whole
// rather than merged with earlier rows.
TEST(QuestionPoints, TheRowsOfTheKeyAsTextAndTheLastRowDecides)
{
    Year year;
    // Each row is part, grade, exam, subject, then the point texts from question 1 on; each
    // non-matching row differs from the key in exactly one of the four.
    year.writePoints({
        {1, 2, 2, 5, {"4", "4.5", "", "3"}},
        {1, 2, 1, 5, {"9"}},    // other exam
        {1, 2, 2, 6, {"9"}},    // other subject
        {2, 2, 2, 5, {"9"}},    // other part
        {1, 3, 2, 5, {"9"}},    // other grade
        {1, 2, 2, 5, {"2", "2", "1.5"}},
    });
    // LoadQuestionPoints returns every matching row in table order with the points as text. There
    // are at least 50 point slots per row, and a blank slot stays an empty string.
    const std::vector<scorefiles::QuestionPointsRow> rows =
        scorefiles::LoadQuestionPoints(year.folder(), {.exam = 2, .part = 1, .grade = 2, .subject = 5});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].points[0], "4.00");   // as the N6.2 field holds it
    EXPECT_EQ(rows[0].points[1], "4.50");
    EXPECT_EQ(rows[0].points[2], "");
    EXPECT_EQ(rows[1].points[2], "1.50");
    EXPECT_EQ(rows[1].points[49], "");

    // questionPointValues reads only the last row ("2", "2", "1.5"), so question 4 is 0 although
    // the first row held 3; with no rows at all every value is 0.
    const auto values = questionPointValues(rows);
    EXPECT_EQ(values[0], 2);
    EXPECT_EQ(values[2], 1.5);
    EXPECT_EQ(values[3], 0);   // the first row's 3 is not kept
    // ExamTopPointValues keeps the three highest distinct values, highest first, padded with 0:
    // the last row's 2, 2 and 1.5 give {2, 1.5, 0}. An unknown subject gives zeros rather than an
    // error.
    EXPECT_EQ(ExamTopPointValues(year.context(), {.exam = 2, .part = 1, .grade = 2, .subject = 5}),
              (std::array<double, 3>{2, 1.5, 0}));
    EXPECT_EQ(questionPointValues({}), (std::array<double, kQuestionCount>{}));
    EXPECT_EQ(ExamTopPointValues(year.context(), {.exam = 2, .part = 1, .grade = 2, .subject = 99}),
              (std::array<double, 3>{0, 0, 0}));
}

// SemesterTopPointValues takes the semester first and reads that semester's final and midterm
// exams through the numbering above. Semester 2's final row "4", "4", "3" gives {4, 3, 0}.
TEST(QuestionPoints, ASemesterTakesItsFinalAndMidterm)
{
    Year year;
    year.writePoints({{1, 1, 1, 3, {"1"}}, {1, 1, 2, 3, {"2"}}, {1, 1, 3, 3, {"3"}}, {1, 1, 4, 3, {"4", "4", "3"}}});
    const SemesterPointValues first = SemesterTopPointValues(year.context(), 1, 1, 1, 3);
    EXPECT_EQ(first.finalExam, (std::array<double, 3>{2, 0, 0}));
    EXPECT_EQ(first.midterm, (std::array<double, 3>{1, 0, 0}));
    const SemesterPointValues second = SemesterTopPointValues(year.context(), 2, 1, 1, 3);
    EXPECT_EQ(second.finalExam, (std::array<double, 3>{4, 3, 0}));
    EXPECT_EQ(second.midterm, (std::array<double, 3>{3, 0, 0}));
}

// The point columns are built as character fields here instead of numeric ones. " 3.5" is read
// past its leading space, "5점" is read by its leading number as 5, and neither "x" nor the blank
// slot adds a value above zero. The distinct values are then sorted, so 5 comes before 3.5.
TEST(QuestionPoints, PointFieldsOfAnotherTypeAreReadAsText)
{
    Year year;
    dbf::FieldList layout = {dbf::N("SCODE", 4), dbf::N("HAK", 4), dbf::N("GOSA", 4), dbf::N("SGCODE", 4), dbf::C("DAB", 50)};
    for (int q = 1; q <= 50; ++q) layout.push_back(dbf::C("POINT" + std::to_string(q), 6));
    layout.push_back(dbf::C("ORAND", 50));
    for (const char* t : {"GEK", "SIL", "JU", "TSUM"}) layout.push_back(dbf::N(t, 6, 2));
    std::vector<std::string> row = {"1", "1", "2", "4", "", " 3.5", "5점", "x"};
    dbf::createTable(year.file("dab.dbf"), layout, {row});
    EXPECT_EQ(ExamTopPointValues(year.context(), {.exam = 2, .part = 1, .grade = 1, .subject = 4}),
              (std::array<double, 3>{5, 3.5, 0}));
}

// A missing dab.dbf throws dbf::Error, unlike a key with no rows, which gives zeros.
TEST(QuestionPoints, AMissingTableIsAnError)
{
    Year year;
    std::filesystem::remove(year.file("dab.dbf"));
    EXPECT_THROW(ExamTopPointValues(year.context(), {.exam = 2, .part = 1, .grade = 1, .subject = 4}), dbf::Error);
}

// Each row here is part, grade, name, code, print order, then the semester 1 and semester 2 flags.
// A subject is offered in a semester only when that flag is exactly 1, and the result is sorted by
// code. Rows with codes outside 1..99 are left out. For a repeated code, the row later in print
// order wins, not the row later in table order: 국어 (order 1) replaces 공통국어 (order 0). A later row
// with an empty name drops code 15.
TEST(OfferedSubjects, InCodeOrderWithTheLastNameOfACode)
{
    Year year;
    year.writeSubjects({
        {"1", "1", "국어", "7", "1", "1", "0"},
        {"1", "1", "수학", "2", "2", "1", "1"},
        {"1", "1", "영어", "15", "3", "1", "0"},
        {"1", "1", "과학", "4", "4", "0", "1"},      // semester 2 only
        {"1", "1", "체육", "9", "5", "2", "1"},      // a flag other than 1
        {"1", "2", "음악", "3", "1", "1", "1"},      // other grade
        {"2", "1", "미술", "3", "1", "1", "1"},      // other part
        {"1", "1", "", "0", "6", "1", "1"},          // placeholder
        {"1", "1", "공통국어", "7", "0", "1", "0"},  // same code, earlier in print order
        {"1", "1", "한국사", "100", "7", "1", "1"},  // code outside 1..99
        {"1", "1", "", "15", "8", "1", "1"},         // a later empty name removes the code
    });
    const std::vector<OfferedSubject> first = LoadOfferedSubjects(year.context(), 1, 1, 1);
    EXPECT_EQ(first, (std::vector<OfferedSubject>{{2, k("수학")}, {7, k("국어")}}));
    EXPECT_EQ(LoadOfferedSubjects(year.context(), 1, 1, 2),
              (std::vector<OfferedSubject>{{2, k("수학")}, {4, k("과학")}, {9, k("체육")}}));
    EXPECT_TRUE(LoadOfferedSubjects(year.context(), 1, 3, 1).empty());
    EXPECT_EQ(offeredSubjectName(first, 7), k("국어"));
    // offeredSubjectName gives an empty string for a code that is not in the list.
    EXPECT_EQ(offeredSubjectName(first, 4), "");
}

TEST(OfferedSubjects, NamesAreKeptWhole)
{
    Year year;
    year.writeSubjects({{"1", "1", "아주아주긴과목이름입니다과목", "3", "1", "1", "1"}});
    EXPECT_EQ(LoadOfferedSubjects(year.context(), 1, 1, 1).at(0).name, k("아주아주긴과목이름입니다과목"));
}

// LoadAllSubjects keeps every row, with no filtering by name, code or flag. A blank code reads as
// no value, and a blank flag reads as 0.
TEST(OfferedSubjects, EveryRowInTableOrder)
{
    Year year;
    year.writeSubjects({{"1", "1", "국어", "7", "2", "1", "0"}, {"2", "3", "", "", "1", "", "1"}});
    const std::vector<data::Subject> rows = LoadAllSubjects(year.context());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, 7);
    EXPECT_EQ(rows[0].semesterFlag(1), 1);
    EXPECT_EQ(rows[0].semesterFlag(2), 0);
    EXPECT_EQ(rows[1].part, 2);
    EXPECT_EQ(rows[1].grade, 3);
    EXPECT_EQ(rows[1].code.value_or(0), 0);
    EXPECT_EQ(rows[1].semesterFlag(1), 0);
    EXPECT_EQ(rows[1].semesterFlag(2), 1);
}
