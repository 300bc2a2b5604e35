// The question point values of an exam, as the tie-break rules take them
// from the year folder's question point table dab.dbf (read through its
// owner, data/scorefiles/question_points.h): one row per part, grade, exam
// and subject with the points of up to 50 questions.
#pragma once

#include "data/scorefiles/question_points.h"
#include "data/tiebreak/tie_rule.h"

#include <array>
#include <vector>

namespace data {
class YearContext;
}

namespace tiebreak {

// Exam numbers of a semester's written exams: the final is exam 2 in
// semester 1 and exam 4 in semester 2, the midterm exam 1 and exam 3.
int finalExamOf(int semester);
int midtermExamOf(int semester);

// The point values the rows of a key give: the last row decides, each text
// read by its leading number (blank 0); all 0 without rows.
std::array<double, kQuestionCount> questionPointValues(const std::vector<scorefiles::QuestionPointsRow>& rows);

// The three largest distinct point values of one exam of a subject
// (FindTopPointValues over the values above). Throws dbf::Error when dab.dbf
// cannot be read.
std::array<double, 3> ExamTopPointValues(const data::YearContext& year, const scorefiles::ExamSubjectKey& key);

// The top point values of a semester's two written exams of a subject.
struct SemesterPointValues {
    std::array<double, 3> finalExam{};
    std::array<double, 3> midterm{};
};
SemesterPointValues SemesterTopPointValues(const data::YearContext& year, int semester, int part, int grade, int subject);

}  // namespace tiebreak
