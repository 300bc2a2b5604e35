// The printed tie-break rule table: the stored rules of every subject of a
// part, grade and semester, one row per subject with its name and its first
// ten criteria in order, or "미적용" for a subject marked as not applied.
#pragma once

#include "common/report/document.h"
#include "data/subjects/subject_table.h"

#include <string>
#include <vector>

namespace data {
class YearContext;
}

namespace tiebreak {

inline constexpr int kPrintedCriteria = 10;

// What the table is printed for.
struct TieReportSelection {
    std::string partName;   // CP949, in the title
    int part = 0;
    int grade = 0;
    int semester = 1;
    std::vector<data::OfferedSubject> subjects;   // the subject list the names come from
};

// Draws the table on the canvas, from the year folder of the context under
// its processing year: title "2024학년도 <part> 1학년 동점자 처리 기준표",
// a shaded heading row "과목명", "1순위".."10순위", then the rows of
// newdong.dbf of the selection in subject code order. A subject that is not
// in the list prints an empty name. Rows past the page continue on the next
// page without title or heading. Throws dbf::Error when the table cannot be
// read.
void DrawTieRuleReport(report::Canvas& canvas, const data::YearContext& year, const TieReportSelection& selection);

// The whole table as a document (print job "수상자명부 인쇄").
report::Document BuildTieRuleReport(const data::YearContext& year, const TieReportSelection& selection);

}  // namespace tiebreak
