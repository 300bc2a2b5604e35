// The exam score file of one exam, part, grade and subject, as the
// written-exam import fills it.
//
// Per student with a score: GEK "%8.4f" of 0, JU and TSUM "%8.4f" of the
// score + 0.00001, and "1" in the first byte of DAB; per student with an
// absence word: EABS, one digit. Only these fields change: whatever else a
// record holds (SIL, EABS of a scored student, the fields the manual windows
// write) stays as it was. The save runs in one batch of the slot file: one
// lock, every record the save patches read and checked (BAN and BUN) before
// anything is written, each student's record written once with its fields
// together (so a crash leaves it old or new), one sync after the last write.
#pragma once

#include "data/save_result.h"
#include "data/scorefiles/score_layouts.h"

#include <string>
#include <vector>

namespace scorefiles {

struct ExamScoreEntry {
    enum class Kind { Score, Absence };
    int cls = 0;
    int number = 0;
    Kind kind = Kind::Score;
    double score = 0;      // Kind::Score
    int absenceCode = 0;   // Kind::Absence: 0..6
};

// Writes the entries in order into the exam score file of key in dataDir
// (the year folder), creating it with the records of range when missing.
// Entries without a record place in range are skipped and counted (the
// file's name as their reason). Refused,
// with nothing written: a grade without classes (before any file is made), a
// value that does not fit its field (naming the student), an existing file
// made for a range that does not cover range (naming the file and both
// ranges), a record that holds another student (naming both). A file that
// cannot be opened for update is reported; a write that fails part way
// names the students already written. `written` counts the students
// written; the notice of a save that stopped says why, with no caption.
data::SaveResult SaveExamScores(const std::string& dataDir, const ExamSubjectKey& key,
                                const data::ClassRange& range, const std::vector<ExamScoreEntry>& entries);

}  // namespace scorefiles
