// The special-talent score window's logic (TspcinForm): a special-talent
// student's written score for an exam and subject is raised to a target by
// the addition SPC, carried into JU and TSUM.
//
// The student's own written score is raw = GEK + JU - SPC (JU includes the
// addition). A target T >= raw gives SPC = T - raw, JU = (JU - SPC) + the
// new SPC and TSUM = T; GEK and SIL stay.
#pragma once

#include "data/manual/score_entry.h"

#include <string>
#include <vector>

namespace manual {

// "소숫점 이하는 두자리까지 입력이 가능합니다. (특기생이 결시한 경우 반드시
// 결시생입력으로 처리해야 합니다.)": the bottom panel's caption.
std::string talentHint();
// "기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다.": a plain
// message after a beep.
data::Notice targetTooLowNotice();
// Column 7's words: "읽음" (card-reading data in DAB) and "읽지않음".
std::string talentRead();
std::string talentNotRead();

struct TalentRow {
    EntrySubject subject;
    std::string gek, ju, sil, spc, tsum;   // columns 2..6: the 8 stored bytes as they are, or computed
    std::string reading;                   // column 7
    std::string target;                    // column 8, typed by the user
    FileState state = FileState::Missing;
    // Only a row whose column 7 reads "읽음" takes a target.
    bool editable() const;
    bool operator==(const TalentRow&) const = default;
};

// One subject's row as stored for the shown student and exam: GEK .. TSUM
// as their 8 bytes, "읽음" when the first byte of DAB is 0x21..0x7F, else
// "읽지않음"; an empty target. A file that is missing, does not open or has
// no record for the student: "읽지않음" and empty cells.
TalentRow ReadTalentRow(const data::YearContext& year, const ShownStudent& shown, const EntrySubject& subject);

// Every subject's row (LoadEntrySubjects); none for a student that is not
// listed. Throws dbf::Error (subname.dbf missing or damaged).
std::vector<TalentRow> LoadTalentRows(const data::YearContext& year, const ShownStudent& shown);

enum class TargetOutcome {
    Skipped,   // "읽지않음", or no target (empty, a lone point): nothing changes, the cursor moves on;
               // a row whose record can no longer be read is shown as stored now (no target)
    Refused,   // the target is below the student's own score: the row as stored, target emptied;
               // the window beeps, shows targetTooLowNotice() and keeps the cursor
    Applied,   // the row as stored with JU, SPC and TSUM computed ("%8.4f" of each + 0.00001)
};
// Enter on a row: raw from the row's GEK, JU and SPC cells, the target from
// column 8 read as the other score windows read a score (scoreValue:
// " 99 .5" is 99.5); `stored` is the row read again from the file (ReadTalentRow),
// whose JU and SPC the new values are computed from. Scores are compared to
// the ten-thousandth their fields hold.
TargetOutcome ApplyTalentTarget(TalentRow& row, const TalentRow& stored);

// The save, before every change of exam, part, grade, class or student, on
// close and on "저장"; no comparison and no question. Every editable row
// whose target has a value above 0 is computed again from its file with
// the checks of Enter (a target below the student's own score is refused,
// its row shown as stored with the target emptied; a row whose card data
// can no longer be read is named and shown as stored) and written: GEK, JU,
// SIL, SPC, TSUM each as "%8.4f" of its value, or 8 blanks when empty, in
// one write. Rows without a target are not touched. Every value is checked
// before the first write (one that does not fit refuses the save, nothing
// written). The notice: on "저장" savedNotice() (also when no row was
// written), or the refused targets and files not written named; an
// automatic save shows only those. The rows keep what was written.
data::SaveResult SaveTalentRows(const data::YearContext& year, const ShownStudent& shown, std::vector<TalentRow>& rows,
                          bool explicitSave);

}  // namespace manual
