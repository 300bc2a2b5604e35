// The printed list of homeroom teachers: one table per grade with every class
// of the parts in use (from the shared class ranges) and its two teachers as
// stored in tcname.dbf.
#pragma once

#include "common/report/document.h"

namespace data {
class YearContext;
}

namespace setup {

// The name tables cover every part, grade and class the system allows.
inline constexpr int kTeacherReportParts = 20;
inline constexpr int kTeacherReportClasses = 29;

// Draws the list on the canvas: reads tcname.dbf of the year folder
// (rows whose part, grade or class lies outside 1..20, 1..3, 1..29 are
// skipped) and the parts of the year context (processYear, maxPartCount,
// partNames, partClassRanges). A grade section that does not fit the rest of its page
// starts on a new page.
void DrawTeacherReport(const data::YearContext& year, report::Canvas& canvas);

// The whole list as a document (job title "수상자명부 인쇄").
report::Document BuildTeacherReport(const data::YearContext& year);

}  // namespace setup
