// The question point values of an exam, as the tie-break rules take them
// from the year folder's question point table dab.dbf: one row per part,
// grade, exam and subject (SCODE, HAK, GOSA, SGCODE) with the points of up to
// 50 questions in POINT1..POINT50. The written-exam import writes the table;
// here it is only read.
#pragma once

#include "data/tiebreak/tie_rule.h"

#include <array>
#include <string>
#include <vector>

namespace tiebreak {

// Exam numbers of a semester's written exams: the final is exam 2 in
// semester 1 and exam 4 in semester 2, the midterm exam 1 and exam 3.
int finalExamOf(int semester);
int midtermExamOf(int semester);

struct QuestionPointKey {
    int part = 0;
    int grade = 0;
    int exam = 0;      // 1..4
    int subject = 0;   // school subject code
};

using QuestionPointTexts = std::array<std::string, kQuestionCount>;

// The POINT1..POINT50 texts (trimmed) of every row of dab.dbf in folder with
// the key, in the table's order. Throws dbf::Error when the table cannot be
// read or lacks a field.
std::vector<QuestionPointTexts> ReadQuestionPointTexts(const std::string& folder, const QuestionPointKey& key);

// The point values the rows give: the last row decides, each text read by its
// leading number (blank 0); all 0 without rows.
std::array<double, kQuestionCount> questionPointValues(const std::vector<QuestionPointTexts>& rows);

// The three largest distinct point values of one exam of a subject
// (FindTopPointValues over the values above).
std::array<double, 3> ExamTopPointValues(const std::string& folder, const QuestionPointKey& key);

// The top point values of a semester's two written exams of a subject.
struct SemesterPointValues {
    std::array<double, 3> finalExam{};
    std::array<double, 3> midterm{};
};
SemesterPointValues SemesterTopPointValues(const std::string& folder, int semester, int part, int grade, int subject);

}  // namespace tiebreak
