/*
 * Saves the imported exam scores or absence codes of one exam score file. Every entry is first
 * turned into validated byte patches, so a misfit refuses the save before any file is opened or
 * created. Then the file is opened or created for the class range and one slot batch is started.
 * Every patched record is read and checked, all patches are applied, and the batch is finished.
 * Each refusal returns early with its notice.
 */
#include "data/scorefiles/exam_score_file.h"

#include "base/dbf/slot_file.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/scorefiles/slot_checks.h"

#include <string_view>

namespace scorefiles {
namespace {

// One field write; endsEntry marks an entry's last patch, so `written` counts students rather than
// patches.
struct Patch {
    int cls, number, offset;
    std::string bytes;
    bool endsEntry = false;   // the last patch of its entry
};

}  // namespace

data::SaveResult SaveExamScores(const std::string& dataDir, const ExamSubjectKey& key, const data::ClassRange& range,
                           const std::vector<ExamScoreEntry>& entries)
{
    data::SaveResult out;
    const std::string name = examScoreFileName(key);
    out.fileName = name;
    // Records the outcome and notice and returns out with the skips gathered so far.
    const auto stop = [&](data::SaveResult::Outcome outcome, const std::string& message) {
        out.outcome = outcome;
        out.notice = stopNotice(message);
        return out;
    };
    const auto refuse = [&](const std::string& message) { return stop(data::SaveResult::Outcome::Refused, message); };
    // Checked before any file is opened, so a grade without classes creates nothing.
    if (auto problem = classRangeProblem(range, name)) return refuse(*problem);

    // Every value is formatted and checked before the first byte is written.
    std::vector<Patch> patches;
    for (const ExamScoreEntry& e : entries) {
        // An entry outside the range is counted as skipped, with the file name as its reason, and
        // the loop goes on.
        if (!hasSlot(range, e.cls, e.number)) {
            out.skip(name);
            continue;
        }
        if (e.kind == ExamScoreEntry::Kind::Score) {
            // The small addend is applied before formatting to four decimals: 87.5 becomes
            // 87.50001 and formats as 87.5000. nullopt means the text is wider than the field.
            const auto total = fixedFitting(e.score + 0.00001, exam::kScoreWidth, 4);
            if (!total)
                return refuse(misfitMessage(e.cls, e.number, "TSUM", txt::formatFixed(e.score + 0.00001, 0, 4),
                                            exam::kScoreWidth));
            // GEK and JU lie side by side: one write for both.
            patches.push_back({e.cls, e.number, exam::kGEK, *fixedFitting(0.0, exam::kScoreWidth, 4) + *total});
            patches.push_back({e.cls, e.number, exam::kTSUM, *total});
            // The DAB marker is the entry's last patch.
            patches.push_back({e.cls, e.number, exam::kDAB, "1", true});
        } else {
            // Only codes 0..9 fit EABS's single byte.
            if (e.absenceCode < 0 || e.absenceCode > 9)
                return refuse(misfitMessage(e.cls, e.number, "EABS", std::to_string(e.absenceCode), 1));
            patches.push_back({e.cls, e.number, exam::kEABS, std::to_string(e.absenceCode), true});
        }
    }

    dbf::SlotFile file;
    // The file is opened or created only after every value has passed, and out.created is set
    // here.
    if (auto problem = openScoreFile(dataDir, name, range, examScoreFields(), file, out.created)) return refuse(*problem);
    dbf::SlotBatch batch(file);
    if (!batch.started()) return refuse(name + " 파일에 쓸 수 없습니다. " + file.lastError());
    // Every record the save patches is read and checked before anything is
    // written: one that holds another student refuses the whole save.
    std::vector<dbf::SlotStudent> students;
    students.reserve(patches.size());
    // One student per patch, repeats included, so every patched record is read and checked.
    for (const Patch& p : patches) students.push_back({p.cls, p.number});
    if (!file.readRecords(students))
        return refuse(name + " 파일에 점수를 쓰지 않았습니다. " + file.lastError() + " 아무것도 저장하지 않았습니다.");
    int done = 0;
    for (const Patch& p : patches) {
        if (!file.patchField(p.cls, p.number, p.offset, p.bytes))
            return refuse(name + " 파일에 " + studentName(p.cls, p.number) + " 학생의 점수를 쓰지 못했습니다. "
                          + file.lastError() + " 아무것도 저장하지 않았습니다.");
        // Counted only when an entry's last patch succeeds.
        if (p.endsEntry) ++done;
    }
    // Each student's record is written whole, once.
    if (!batch.finish())
        return stop(data::SaveResult::Outcome::Failed, name + " 파일에 저장하지 못했습니다. " + file.lastError());
    // `written` is set only after the batch has finished.
    out.written = done;
    return out;
}

}  // namespace scorefiles
