/*
 * Reads, recomputes and writes a special-talent student's per-subject scores. ReadTalentRow takes
 * GEK through TSUM and the first byte of DAB from one exam record, and LoadTalentRows does this
 * for each entry subject. ApplyTalentTarget derives new JU, SPC and TSUM from a typed target
 * against a row read from the file. SaveTalentRows repeats that derivation on a fresh read of each
 * targeted row, then patches the 40 score bytes back in one write per file. Scores are compared as
 * rounded ten-thousandths, so a target equal to the stored raw score is accepted.
 */
#include "data/manual/special_talent.h"

#include "base/dbf/slot_file.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <array>
#include <cmath>

namespace manual {
namespace {

using namespace scorefiles::exam;

// GEK, JU, SIL, SPC and TSUM lie side by side; the first byte of DAB is
// read with them.
constexpr int kScoresWidth = kTSUM + kScoreWidth - kGEK;
constexpr int kReadWidth = kDAB + 1 - kGEK;

// Rounds to the fourth decimal the score fields hold, so values that print alike at four places
// compare equal; e.g. 87.5 gives 875000.
long long tenThousandths(double v) { return std::llround(v * 10000.0); }

bool hasTarget(const TalentRow& row)
{
    const std::string t = txt::trim(row.target);
    // A target that trims to nothing or to a lone point counts as none.
    return !t.empty() && t != ".";
}

std::string format(double value) { return txt::formatFixed(value, kScoreWidth, 4); }

}  // namespace

std::string talentHint()
{
    return txt::fromUtf8(
        "소숫점 이하는 두자리까지 입력이 가능합니다. (특기생이 결시한 경우 반드시 결시생입력으로 처리해야 합니다.)");
}

data::Notice targetTooLowNotice()
{
    data::Notice notice =
        data::plainNotice(txt::fromUtf8("기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다."));
    notice.beep = true;
    return notice;
}

std::string talentRead() { return txt::fromUtf8("읽음"); }
std::string talentNotRead() { return txt::fromUtf8("읽지않음"); }

bool TalentRow::editable() const { return txt::trim(reading) == talentRead(); }

TalentRow ReadTalentRow(const data::YearContext& year, const ShownStudent& shown, const EntrySubject& subject)
{
    TalentRow row;
    row.subject = subject;
    row.reading = talentNotRead();
    const RecordRead r = readExamRecord(year, shown, shown.exam, subject.code, kGEK, kReadWidth);
    row.state = r.state;
    if (r.state != FileState::Read) return row;
    std::string* const cells[] = {&row.gek, &row.ju, &row.sil, &row.spc, &row.tsum};
    // Cell i starts at i * kScoreWidth, which holds only because GEK..TSUM are contiguous, in that
    // order, at the start of the read.
    for (int i = 0; i < 5; ++i) *cells[i] = r.bytes.substr(static_cast<std::size_t>(i * kScoreWidth), kScoreWidth);
    // DAB's offset within the bytes read from GEK. Any byte from 0x21 to 0x7F marks the card data
    // as read; a blank or control byte leaves "읽지않음".
    const auto first = static_cast<unsigned char>(r.bytes[kDAB - kGEK]);
    if (first >= 0x21 && first <= 0x7F) row.reading = talentRead();
    return row;
}

std::vector<TalentRow> LoadTalentRows(const data::YearContext& year, const ShownStudent& shown)
{
    std::vector<TalentRow> rows;
    if (!shown.listed()) return rows;
    for (const EntrySubject& subject : LoadEntrySubjects(year, Window::SpecialTalent, shown.part, shown.grade))
        rows.push_back(ReadTalentRow(year, shown, subject));
    return rows;
}

TargetOutcome ApplyTalentTarget(TalentRow& row, const TalentRow& stored)
{
    // Unread rows and rows without a target come back unchanged.
    if (txt::trim(row.reading) == talentNotRead() || !hasTarget(row)) return TargetOutcome::Skipped;
    if (!stored.editable()) {
        // The file or its card data went away since the row was shown.
        row = stored;
        return TargetOutcome::Skipped;
    }
    const double t = scoreValue(row.target);
    // The student's own score before any addition, e.g. GEK 40, JU 30, SPC 5 gives raw 65.
    const double raw = cellValue(row.gek) + cellValue(row.ju) - cellValue(row.spc);
    if (tenThousandths(raw) > tenThousandths(t)) {
        row = stored;
        row.target.clear();
        return TargetOutcome::Refused;
    }
    // Keeps the typed target but restores every other cell from stored, so the new values build on
    // the file's JU and SPC rather than on what the grid showed.
    const std::string target = row.target;
    row = stored;
    row.target = target;
    const double j = cellValue(stored.ju), p = cellValue(stored.spc);
    // Continuing the example with target 72: addition 7, TSUM 72.0000, JU (30 - 5) + 7 = 32.0000,
    // SPC 7.0000; the 0.00001 nudges each value up before it is formatted to four places.
    const double addition = t - raw;
    row.tsum = format(t + 0.00001);
    row.ju = format((j - p) + addition + 0.00001);
    row.spc = format(addition + 0.00001);
    return TargetOutcome::Applied;
}

data::SaveResult SaveTalentRows(const data::YearContext& year, const ShownStudent& shown, std::vector<TalentRow>& rows,
                          bool explicitSave)
{
    std::vector<std::string> refusedTargets;   // the lines naming them
    std::vector<FilePatches> files;
    // The work is done on a copy. If a misfit value refuses the save, rows is returned unchanged;
    // otherwise it takes the computed rows at the end.
    std::vector<TalentRow> computed = rows;
    if (shown.listed()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            TalentRow& row = computed[i];
            // Only readable rows whose target is above 0 are rewritten; the other rows keep what
            // they show and are not patched.
            if (!row.editable() || scoreValue(row.target) <= 0) continue;
            // Computed again from the file as Enter does, so a target typed
            // without Enter is applied and checked too.
            const TalentRow stored = ReadTalentRow(year, shown, row.subject);
            TalentRow fresh = stored;
            fresh.target = row.target;
            const TargetOutcome outcome = ApplyTalentTarget(fresh, stored);
            // The grid shows the outcome either way: as stored after a refusal, computed after
            // Applied.
            row = fresh;
            if (outcome == TargetOutcome::Refused) {
                refusedTargets.push_back(row.subject.codeText + " " + row.subject.name + ": "
                                                  + targetTooLowNotice().text);
                continue;
            }
            // Any outcome other than Applied or Refused lands here: the record read again no
            // longer shows card data, so the row is named and not written.
            if (outcome != TargetOutcome::Applied) {
                row.target.clear();
                refusedTargets.push_back(
                    row.subject.codeText + " " + row.subject.name + " ("
                    + scorefiles::examScoreFileName(examKey(shown, shown.exam, row.subject.code))
                    + "): " + txt::fromUtf8("카드리딩자료를 다시 읽을 수 없어 저장하지 않았습니다."));
                continue;
            }
            FilePatches f{shown.exam, row.subject, {}, {}};
            std::string bytes;
            const std::array<std::pair<const std::string*, const char*>, 5> fields = {
                {{&row.gek, "GEK"}, {&row.ju, "JU"}, {&row.sil, "SIL"}, {&row.spc, "SPC"}, {&row.tsum, "TSUM"}}};
            for (const auto& [cell, name] : fields) {
                // An empty cell becomes blanks, so the patch still spans all five fields at its
                // full width.
                if (txt::trim(*cell).empty()) {
                    bytes += std::string(kScoreWidth, ' ');
                    continue;
                }
                const double v = cellValue(*cell);
                const auto text = scoreField(v);
                // scoreField gives no value when v does not fit the field. Because WritePatches
                // runs only after the loop, returning here refuses the save with nothing written.
                if (!text) {
                    return data::SaveResult::refusal(refusedNotice(misfitLine(shown, shown.exam, row.subject, name, v)));
                }
                bytes += *text;
            }
            // One patch at GEK replaces all five fields at once.
            f.patches.push_back({kGEK, bytes});
            static_assert(kScoresWidth == 40);
            files.push_back(std::move(f));
        }
    }
    rows = computed;
    data::SaveResult result = WritePatches(year, shown, files);
    // The refused targets and unreadable rows are put before any write failures in the result.
    prependFailures(result, refusedTargets);
    // An automatic save gives a notice only when something was not written; an explicit save
    // always reports.
    if (explicitSave || !result.saved()) result.notice = afterWriteNotice(result);
    return result;
}

}  // namespace manual
