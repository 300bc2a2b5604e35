// The absence window's logic (Tksjumipform): why a student missed the
// written (theory) or the performance part of an exam, the recognised
// scores for the missed parts, and the combined score, per subject.
//
// Absence kinds: 1 "  공결", 2 "  병결", 3 " 사고결", 4 "  상고", 5 " 미인정"
// (" 무단결" is taken for 5 as well), 6 " 기타결"; 0 is no absence and shows
// empty, as do 7 to 9.
#pragma once

#include "data/manual/score_entry.h"

#include <string>
#include <string_view>
#include <vector>

namespace manual {

// The display name of a kind (with its leading blanks); empty for 0 and any
// other code.
std::string absenceKindName(int code);
// The code of a kind cell: "1".."6" or a display name (" 무단결" too) give
// their code, anything else 0.
int absenceKindCode(std::string_view cell);

// "1=공결/2=병결/3=사고결/4=상고/5=미인정/6=기타결": the hint line while a kind
// column is selected, when the student list is clicked and whenever it opens.
std::string absenceLegend();
// "1에서 6사이의 숫자를 입력하세요", "사용자확인", exclamation icon.
data::Notice kindEntryNotice();

// Column 2's words: "응시" (the student has card-reading data), "내용없음",
// "과목자료無" (no exam score file to read).
std::string readingTaken();
std::string readingNone();
std::string subjectFileMissing();

struct AbsenceRow {
    EntrySubject subject;
    std::string reading;            // column 2
    std::string theoryKind;         // column 3: a kind's display name, or what was typed
    std::string theoryScore;        // column 4: EIN as " %6.2f "
    std::string performanceKind;    // column 5
    std::string performanceScore;   // column 6: SILIN
    FileState state = FileState::Missing;
    // A row shows "과목자료無" and takes no edits unless its record was read.
    bool editable() const { return state == FileState::Read; }
    bool operator==(const AbsenceRow&) const = default;
};

// The subject grid of the shown student and exam: per subject with a name,
// from its exam score file, the kinds (EABS, SILABS) by name, "응시" when
// the first byte of DAB is "0" to 0x7F else "내용없음", and EIN and SILIN as
// " %6.2f " of the value + 0.00001 when present and not negative, else
// empty. A file that is missing, does not open or has no record for the
// student gives "과목자료無" and empty cells. No rows for a student that is
// not listed. Throws dbf::Error (subname.dbf missing or damaged).
std::vector<AbsenceRow> LoadAbsenceRows(const data::YearContext& year, const ShownStudent& shown);

// Where CheckAbsenceKindCells found a kind it emptied.
struct KindCellFault {
    int row = 0;      // index into the rows
    int column = 0;   // 3 (theory) or 5 (performance)
    bool operator==(const KindCellFault&) const = default;
};
// After each loaded row, each click and each key: row by row, column 3 then
// 5, a cell holding exactly "1".."6" becomes that kind's display name; the
// first cell that is then neither empty nor a kind name (" 무단결" included)
// is emptied and returned, and the check stops there (the window shows
// kindEntryNotice()).
std::optional<KindCellFault> CheckAbsenceKindCells(std::vector<AbsenceRow>& rows);

// Enter: columns 4 and 6 of every row normalised; a lone decimal point
// becomes " 0.00 ".
void NormalizeAbsenceScores(std::vector<AbsenceRow>& rows);

// The save check's comparison: the score cells normalised (a lone decimal
// point empty), then columns 3 to 6 compared with the rows as loaded.
bool AbsenceChanged(std::vector<AbsenceRow>& rows, const std::vector<AbsenceRow>& loaded);

// Before the writes: a kind name becomes its code ("1".."6"), "1".."6"
// stays, anything else becomes empty.
void EncodeAbsenceKinds(std::vector<AbsenceRow>& rows);

// The combined score HAPSAN from the kinds (set: 1..6), the recognised
// scores e (theory) and s (performance) and the stored GEK, JU and SIL:
// both set e + s; performance only GEK + JU + s; theory only e + SIL, or
// e + s when SIL is 0; neither 0.
double combinedScore(int theoryKind, int performanceKind, double e, double s, double gek, double ju, double sil);

// The save (after OK or "저장"): EncodeAbsenceKinds, then every editable row
// the user changed (columns 3 to 6 compared, as AbsenceChanged does, with
// `loaded`, the rows as loaded) written into its exam score file, so what
// another program wrote into a subject left alone (an import's EABS "0")
// stays: EABS and SILABS the kind digit or one NUL byte, EIN and SILIN
// "%8.4f" of the value + 0.00001 when entered, else 8 NUL bytes, HAPSAN
// "%8.4f" of the combined score + 0.00001 when a score was entered or a
// kind is set, else kept. GEK, JU and SIL are read from the file first.
// Every value is checked before the first write: one that does not fit
// refuses the save with nothing written. Then savedNotice(), or the files
// not written named. The window loads the grid again afterwards.
data::SaveResult SaveAbsence(const data::YearContext& year, const ShownStudent& shown, std::vector<AbsenceRow>& rows,
                       const std::vector<AbsenceRow>& loaded);

}  // namespace manual
