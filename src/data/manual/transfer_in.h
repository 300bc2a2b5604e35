// The transfer-in score window's logic (Tjunipsengform): the recognised
// written score JERNIP of exams 1 and 3 of a student who joined during the
// year, per subject, and its save, which empties the student's own scores
// (GEK .. TSUM) of an exam given a recognised score.
#pragma once

#include "data/manual/score_entry.h"

#include <array>
#include <string>
#include <vector>

namespace manual {

// The two exams of the window: column 2 is exam 1, column 3 exam 3.
inline constexpr std::array<int, 2> kTransferInExams = {1, 3};

struct TransferInCell {
    std::string text;                        // " %6.2f " of JERNIP, or empty
    FileState state = FileState::Missing;    // how the exam's file was read
    // Only a cell read from its file is edited and written: a value typed
    // where no record could be read could not be stored.
    bool editable() const { return state == FileState::Read; }
    bool operator==(const TransferInCell&) const = default;
};

struct TransferInRow {
    EntrySubject subject;
    std::array<TransferInCell, 2> cells;     // exam 1, exam 3
    bool operator==(const TransferInRow&) const = default;
};

// The subject grid of the shown student: one row per subject
// (LoadEntrySubjects), each exam's JERNIP as " %6.2f " when present, else
// empty. Nothing is read for a student that is not listed (no rows).
// Throws dbf::Error (subname.dbf missing or damaged).
std::vector<TransferInRow> LoadTransferInRows(const data::YearContext& year, const ShownStudent& shown);

// Enter: every score cell normalised (NormalizeScoreCell).
void NormalizeTransferInCells(std::vector<TransferInRow>& rows);

// The save check's comparison: normalises the score cells, then compares
// them with the rows as loaded. A row count that differs is a change.
bool TransferInChanged(std::vector<TransferInRow>& rows, const std::vector<TransferInRow>& loaded);

// Writes each editable cell the user changed (compared, normalised, with
// `loaded`, the rows as loaded) into its exam's file: a cell with a value v
// gets 40 blanks over GEK .. TSUM, then "%8.4f" of v + 0.00001 at JERNIP;
// an emptied cell 8 blanks at JERNIP only. A cell left as loaded is not
// written, so the scores an import stored for another subject or exam
// stay. Every value is checked first: one that does not fit its field
// refuses the save with nothing written. Then savedNotice(), or the files
// not written named. Nothing is written for a student that is not listed.
data::SaveResult SaveTransferIn(const data::YearContext& year, const ShownStudent& shown,
                          const std::vector<TransferInRow>& rows, const std::vector<TransferInRow>& loaded);

}  // namespace manual
