// The written-exam import (지필평가 교과목별일람표 of all classes): a report
// loaded into the display grid (matrix_report.h) is saved into the exam
// score file of the chosen exam, part, grade and subject, and the subject's
// row of dab.dbf is added or reset.
//
// A cell whose text begins with a digit is the student's score (GEK 0, JU
// and TSUM the score, "1" in the first byte of DAB); "직업과정위탁교육" writes
// nothing; any other text is an absence word, written as its EABS code.
#pragma once

#include "data/imports/matrix_import.h"

#include <string>
#include <string_view>

namespace imports {

// The window's caption after a file is chosen: "학기말성적 읽어오기 파일명 => "
// followed by the file's name.
std::string writtenExamLoadCaption(std::string_view fileName);

// The EABS code of an absence word: 1 "공결", 2 "병결", 3 "사고결", 4 "상고",
// 5 "미인정" or "무단결", 6 "기타결", 0 any other text (exact words).
int absenceCode(std::string_view word);
// True for "직업과정위탁교육", which is not written.
bool isVocationalCourse(std::string_view word);

// The refusal (no exam, no subject) or the question "자료변환이 이상이 없고
// 저장할 대상이 <exam> <part> <grade>학년 <subject> 과목이 맞습니까?".
SaveQuestion AskWrittenExamSave(const data::YearContext& year, const MatrixSelection& selection);

// Writes the students of the grid into the exam score file of the selection
// (made with the part's classes of the grade when missing), then adds or
// resets the row of dab.dbf. When no cell names a student with a record
// place nothing is written, no file is made and dab.dbf is not touched. A
// score file that cannot be made, opened or written stops the save before
// dab.dbf. The end message is "저장이 모두 끝났습니다." followed by what was
// written and what was skipped. Progress counts two steps: the score file,
// then dab.dbf.
data::SaveResult SaveWrittenExamReport(const data::YearContext& year, const MatrixSelection& selection,
                                       const DisplayGrid& grid, const SaveProgress& progress = {});

}  // namespace imports
