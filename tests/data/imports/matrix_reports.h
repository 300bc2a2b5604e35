// Two NEIS reports of part 1 ("인문", grade 3: classes 1..5), subject 12
// "확률과 통계", and what the written-exam import leaves in each student's
// record of a new score file: shared by the import's tests and the window's.
#pragma once

#include "import_fixture.h"

#include "data/scorefiles/score_layouts.h"

#include <string>

namespace importtest {

// The written exam of classes 3..5: scores, absence words, a student in
// vocational training, empty cells, a line that is no student's.
inline const char* kWrittenReport = R"json([
  ["2022학년도 2학기 2회고사 인문 3학년 지필평가 교과목별일람표"],
  ["교과목 : 확률과 통계", null, null, null],
  ["번호", "3반", "4반", "5반"],
  [1, 90, 77, null],
  [2, "병결", null, 100],
  [3, "결시", null, "공결"],
  [4, 85.5, null, null],
  [5, null, "직업과정위탁교육", null],
  [7, null, "무단결", null],
  [9, null, 85, null],
  ["평균", 87.75, 81, 100]
])json";

// What each student's record holds after kWrittenReport went into a new file.
struct Written {
    int cls, number;
    const char* score;   // JU and TSUM; nullptr: no score
    const char* eabs;    // nullptr: not written
};
inline const Written kWritten[] = {
    {3, 1, " 90.0000", nullptr}, {3, 2, nullptr, "2"},       {3, 3, nullptr, "0"}, {3, 4, " 85.5000", nullptr},
    {4, 1, " 77.0000", nullptr}, {4, 7, nullptr, "5"},       {4, 9, " 85.0000", nullptr},
    {5, 2, "100.0000", nullptr}, {5, 3, nullptr, "1"},
};

// The whole record of (cls, number) after kWrittenReport went into a new file.
inline std::string writtenRecord(int cls, int number)
{
    namespace exam = scorefiles::exam;
    std::string r = blankRecord(cls, number, 129);
    for (const Written& w : kWritten) {
        if (w.cls != cls || w.number != number) continue;
        if (w.score) {
            put(r, exam::kGEK, "  0.0000");
            put(r, exam::kJU, w.score);
            put(r, exam::kTSUM, w.score);
            put(r, exam::kDAB, "1");
        }
        if (w.eabs) put(r, exam::kEABS, w.eabs);
    }
    return r;
}

// A performance item of classes 3 and 4 (30 points): scores, a score and an
// absence in parentheses, an absence word, an empty cell.
inline const char* kPerformanceReport = R"json([
  ["2022학년도 2학기 인문 3학년 수행평가 교과목별일람표"],
  ["교과목 : 확률과 통계  영역 : 탐구 보고서   영역만점 : 30"],
  ["번호", "3반", "4반"],
  [1, 85, "(90)"],
  [2, "(결시)", "결시"],
  [3, null, 70.25]
])json";

}  // namespace importtest
