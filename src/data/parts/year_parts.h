// The parts of the year context (maxPartCount, partNames, partCodes,
// partClassRanges) kept in step with school.dbf and partname.dbf: the
// refresh when the parts window opens, the count change, and the check and
// save of the parts window's grid. (The load at start-up is
// data::loadParts of part_table.h.)
#pragma once

#include "data/parts/part_table.h"

#include <string>
#include <vector>

namespace data {

class YearContext;

inline constexpr int kMaxClass = 29;   // classes are numbered 1..29

// The parts window opens: maxPartCount = CHOIDAE of school.dbf, clamped to
// 0..20 (a table that cannot be read leaves it as it is); the part names and
// codes are cleared; then the rows of the parts in use are loaded.
void refreshPartsOnOpen(YearContext& year);

// The part count chosen in the parts window (clamped to 1..20): maxPartCount
// at once, and CHOIDAE of school.dbf. Returns false when the table could not
// be updated (maxPartCount has changed all the same).
bool setPartCount(YearContext& year, int count);

// Why a grid of parts cannot be saved.
struct PartCheck {
    enum class Fault { None, ClassAbove29, BadRange } fault = Fault::None;
    int part = 0;    // the first part at fault
    int grade = 0;   // 1..3
    bool ok() const { return fault == Fault::None; }
};

// The whole grid is checked before anything changes: each class number lies
// in 0..29, and a grade whose last class is above 0 has 1 <= first <= last.
PartCheck checkPartRows(const std::vector<PartRow>& rows);

// The message a refused save shows (CP949): the 30-class message for a class
// above 29, else which part and grade to mend.
std::string partCheckMessage(const PartCheck& check);

// SavePartTable: rows are the grid's rows 1..maxPartCount (part numbers in
// their `part`). Checked whole first; when the check passes, partname.dbf and
// the year context change together (the file all or nothing, the context
// only after the file took the rows). Returns the check; a write failure
// throws dbf::Error with the file and the context unchanged.
PartCheck savePartTable(YearContext& year, const std::vector<PartRow>& rows);

// The rows the parts window shows for parts 1..count, from the year context.
std::vector<PartRow> partRowsOfYear(const YearContext& year, int count);

}  // namespace data
