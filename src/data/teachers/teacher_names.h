// The owner of tcname.dbf: the two homeroom teachers of every class, keyed by
// part, grade and class. The parts come from data::readPartRows.
//
// Texts are CP949. The tables are those of the year folder.
#pragma once

#include "data/parts/part_table.h"

#include <string>
#include <vector>

namespace data {

class YearContext;

struct TeacherName {
    int part = 0, grade = 0, cls = 0;
    std::string name, name2;   // DANIM (담임명1), DANIM2 (담임명2); at most 10 bytes each when stored
    bool operator==(const TeacherName&) const = default;
};

// The grid rows of a part: grades 1, 2, 3, each from its first class up to
// its last (no rows when the last class is 0 or below the first); names empty.
std::vector<TeacherName> TeacherRowsOfPart(const PartRow& part);

// The grid texts of a grade ("   1") and of a class ("   09", "   10").
std::string TeacherGradeText(int grade);
std::string TeacherClassText(int cls);

// The widths in bytes of DANIM and DANIM2 as the year's tcname.dbf has
// them (what a typed name may take). Throws dbf::Error.
struct TeacherNameWidths {
    int name = 0, name2 = 0;
};
TeacherNameWidths TeacherNameWidthsOf(const YearContext& year);

// True when tcname.dbf has no row.
bool TeacherTableEmpty(const YearContext& year);

// One row with empty names per class of every part row (in table
// order, grades 1..3, a grade only when its last class is not 0), appended to
// tcname.dbf in one write.
void SeedTeacherTable(const YearContext& year);

// The names of the given rows' classes, each from the first tcname.dbf row
// with its part, grade and class (empty when there is none). Other fields
// of the rows are kept.
void LoadTeacherNames(const YearContext& year, std::vector<TeacherName>& rows);

// Every row of tcname.dbf, in table order.
std::vector<TeacherName> LoadAllTeacherNames(const YearContext& year);

// Stores the rows: the tcname.dbf row with the same part, grade and class is
// rewritten, a missing one is appended. Names are cut to 10 bytes. All or
// nothing: on an error nothing is written and dbf::Error is raised.
void SaveTeacherNames(const YearContext& year, const std::vector<TeacherName>& rows);

}  // namespace data
