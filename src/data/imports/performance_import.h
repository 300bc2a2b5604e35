// The performance import (수행평가 교과목별일람표 of all classes): one item of a
// report loaded into the display grid (matrix_report.h) is saved into one
// item column k of the performance item file of the chosen exam, part, grade
// and subject, with the item's name.
//
// A cell whose text begins with a digit or "(" is the student's score (a
// leading "(" read as "0": "(90)" is 90, "(결시)" is 0); any other text
// empties the item. Either way the student's CHONG and AVER are made again
// over the items present.
#pragma once

#include "data/imports/matrix_import.h"

#include <optional>
#include <string>
#include <string_view>

namespace imports {

// The window's caption after a file is chosen: "수행평가 읽어오기 파일명 => "
// followed by the file's name.
std::string performanceLoadCaption(std::string_view fileName);

// The score a cell gives, or nullopt when it empties the item.
std::optional<double> performanceScore(std::string_view text);

// The refusal (no exam, no subject, an item position outside 1..20) or the
// question "자료변환이 이상이 없고 저장할 대상이 <exam> <part> <grade>학년
// <subject> <k %2d>번항목(<name>)이 맞습니까?" (the name trimmed).
SaveQuestion AskPerformanceSave(const data::YearContext& year, const MatrixSelection& selection, int item,
                                std::string_view itemName);

// Writes item (1..20) of the students of the grid into the performance item file
// of the selection (made with the part's classes of the grade when missing),
// then the item's name. When no cell names a student with a record place
// nothing is written and no file is made. The end message is "저장이 모두
// 끝났습니다." followed by what was written and what was skipped. Progress
// counts one step: the item file.
data::SaveResult SavePerformanceReport(const data::YearContext& year, const MatrixSelection& selection, int item,
                                       std::string_view itemName, const DisplayGrid& grid,
                                       const SaveProgress& progress = {});

}  // namespace imports
