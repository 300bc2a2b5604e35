#include "data/tiebreak/question_points.h"

#include "common/dbf/field.h"
#include "common/dbf/query.h"

namespace tiebreak {

int finalExamOf(int semester) { return semester == 2 ? 4 : 2; }
int midtermExamOf(int semester) { return semester == 2 ? 3 : 1; }

std::vector<QuestionPointTexts> ReadQuestionPointTexts(const std::string& folder, const QuestionPointKey& key)
{
    dbf::Table table;
    table.open(folder, "dab.dbf", dbf::Table::Mode::ReadOnly);
    std::array<dbf::FieldRef, kQuestionCount> points;
    for (int q = 0; q < kQuestionCount; ++q) points[q] = table.fieldRef("POINT" + std::to_string(q + 1));
    const std::vector<dbf::Row> rows = dbf::select(table, {{"SCODE", dbf::Op::Equal, key.part},
                                                           {"HAK", dbf::Op::Equal, key.grade},
                                                           {"GOSA", dbf::Op::Equal, key.exam},
                                                           {"SGCODE", dbf::Op::Equal, key.subject}});
    std::vector<QuestionPointTexts> out;
    out.reserve(rows.size());
    for (const dbf::Row& row : rows) {
        QuestionPointTexts texts;
        for (int q = 0; q < kQuestionCount; ++q) texts[q] = row.asTrimmed(points[q]);
        out.push_back(std::move(texts));
    }
    return out;
}

std::array<double, kQuestionCount> questionPointValues(const std::vector<QuestionPointTexts>& rows)
{
    std::array<double, kQuestionCount> values{};
    if (rows.empty()) return values;
    for (int q = 0; q < kQuestionCount; ++q) values[q] = dbf::leadingReal(rows.back()[q]);
    return values;
}

std::array<double, 3> ExamTopPointValues(const std::string& folder, const QuestionPointKey& key)
{
    return FindTopPointValues(questionPointValues(ReadQuestionPointTexts(folder, key)));
}

SemesterPointValues SemesterTopPointValues(const std::string& folder, int semester, int part, int grade, int subject)
{
    return {ExamTopPointValues(folder, {part, grade, finalExamOf(semester), subject}),
            ExamTopPointValues(folder, {part, grade, midtermExamOf(semester), subject})};
}

}  // namespace tiebreak
