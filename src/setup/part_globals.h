// The shared part globals (maxPartCount, partNames, partCodes,
// partClassRanges) and their keeping in step with school.dbf and
// partname.dbf: the load at start-up, the refresh when the parts window
// opens, the count change, and the save of the parts window's grid.
#pragma once

#include "setup/part_table.h"

#include <string>
#include <vector>

namespace setup {

inline constexpr int kMaxClass = 29;   // classes are numbered 1..29

// Start-up: rows of dataDir/partname.dbf whose part number lies in
// 1..maxPartCount fill the part globals; other rows are skipped, and parts
// no row fills keep what they held. Returns false when the file is not there.
bool loadPartGlobals();

// The parts window opens: maxPartCount = CHOIDAE of school.dbf, clamped to
// 0..20 (a table that cannot be read leaves it as it is); the part names and
// codes are cleared; then the rows of the parts in use are loaded.
void refreshPartGlobalsOnOpen();

// The part count chosen in the parts window (clamped to 1..20): maxPartCount
// at once, and CHOIDAE of school.dbf. Returns false when the table could not
// be updated (maxPartCount has changed all the same).
bool setPartCount(int count);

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
// the globals change together (the file all or nothing, the globals only
// after the file took the rows). Returns the check; a write failure throws
// dbf::Error with the file and the globals unchanged.
PartCheck savePartTable(const std::vector<PartRow>& rows);

// The rows the parts window shows for parts 1..count, from the globals.
std::vector<PartRow> partRowsFromGlobals(int count);

}  // namespace setup
