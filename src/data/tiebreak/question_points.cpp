/*
 * Maps a semester to its midterm and final exam numbers. It reads each exam's question point rows
 * from dab.dbf through scorefiles::LoadQuestionPoints and reduces them to the three largest
 * distinct values.
 */
#include "data/tiebreak/question_points.h"

#include "base/dbf/field.h"
#include "base/text/numbers.h"
#include "data/year_context.h"

namespace tiebreak {

// Any semester other than 2 is treated as semester 1.
int finalExamOf(int semester) { return semester == 2 ? 4 : 2; }
int midtermExamOf(int semester) { return semester == 2 ? 3 : 1; }

std::array<double, kQuestionCount> questionPointValues(const std::vector<scorefiles::QuestionPointsRow>& rows)
{
    std::array<double, kQuestionCount> values{};
    if (rows.empty()) return values;
    // Only the last row is read; earlier rows of the same key are ignored.
    for (int q = 0; q < kQuestionCount; ++q) values[q] = txt::readLeadingDecimal(rows.back().points[q]);
    return values;
}

std::array<double, 3> ExamTopPointValues(const data::YearContext& year, const scorefiles::ExamSubjectKey& key)
{
    return FindTopPointValues(questionPointValues(scorefiles::LoadQuestionPoints(year.dataDir(), key)));
}

SemesterPointValues SemesterTopPointValues(const data::YearContext& year, int semester, int part, int grade, int subject)
{
    const auto examOf = [&](int exam) {
        return scorefiles::ExamSubjectKey{.exam = exam, .part = part, .grade = grade, .subject = subject};
    };
    return {ExamTopPointValues(year, examOf(finalExamOf(semester))),
            ExamTopPointValues(year, examOf(midtermExamOf(semester)))};
}

}  // namespace tiebreak
