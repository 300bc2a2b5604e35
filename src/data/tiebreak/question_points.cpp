#include "data/tiebreak/question_points.h"

#include "base/dbf/field.h"
#include "data/year_context.h"

namespace tiebreak {

int finalExamOf(int semester) { return semester == 2 ? 4 : 2; }
int midtermExamOf(int semester) { return semester == 2 ? 3 : 1; }

std::array<double, kQuestionCount> questionPointValues(const std::vector<scorefiles::QuestionPointsRow>& rows)
{
    std::array<double, kQuestionCount> values{};
    if (rows.empty()) return values;
    for (int q = 0; q < kQuestionCount; ++q) values[q] = dbf::leadingReal(rows.back().points[q]);
    return values;
}

std::array<double, 3> ExamTopPointValues(const data::YearContext& year, const scorefiles::QuestionPointsKey& key)
{
    return FindTopPointValues(questionPointValues(scorefiles::LoadQuestionPoints(year.dataDir(), key)));
}

SemesterPointValues SemesterTopPointValues(const data::YearContext& year, int semester, int part, int grade, int subject)
{
    return {ExamTopPointValues(year, {part, grade, finalExamOf(semester), subject}),
            ExamTopPointValues(year, {part, grade, midtermExamOf(semester), subject})};
}

}  // namespace tiebreak
