// The printed subject list of one part and grade: a title over a boxed table
// of seven columns, continued on further pages without headings.
#pragma once

#include "common/report/document.h"
#include "data/subjects/subject_table.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// "%4d학년도 %s %s학년 과목코드 및 과목명 목록" (CP949).
std::string subjectReportTitle(int year, std::string_view partText, std::string_view gradeText);
// 과목명, 학교과목코드, CS과목코드, 단위수, 출력순서, 1학기이수여부, 2학기이수여부.
std::array<std::string, 7> subjectReportHeadings();
std::array<std::string, 7> subjectReportCells(const data::Subject& subject);

// The document of the list: the rows as given (the list as shown, pending
// changes included), partText and gradeText as the window's lists show them.
report::Document SubjectListReport(int year, std::string_view partText, std::string_view gradeText,
                                   const std::vector<data::Subject>& rows);

}  // namespace setup
