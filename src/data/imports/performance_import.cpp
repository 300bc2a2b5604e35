/*
 * Checks and saves one performance item from a loaded report grid. AskPerformanceSave builds
 * either a refusal or the yes/no confirmation, and SavePerformanceReport repeats the same checks
 * before writing. The save walks the grid with WalkMatrix and turns each student cell into a score
 * or an emptied item through performanceScore. It hands the entries to SavePerformanceItem and
 * then composes the end message from the counts.
 */
#include "data/imports/performance_import.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/scorefiles/performance_file.h"
#include "data/year_context.h"

namespace imports {
namespace {

std::optional<data::Notice> itemProblem(int item)
{
    // kItems bounds the item position, so a position of 0, or one past kItems, gives the
    // exclamation box with the user-check caption.
    if (item >= 1 && item <= scorefiles::performance::kItems) return std::nullopt;
    return data::boxNotice(txt::fromUtf8("항목위치를 1에서 20 사이에서 선택하세요."), userCheckCaption(),
                           data::MB_OK | data::MB_ICONEXCLAMATION);
}

}  // namespace

std::string performanceLoadCaption(std::string_view fileName)
{
    return txt::fromUtf8("수행평가 읽어오기 파일명 => ") + std::string(fileName);
}

std::optional<double> performanceScore(std::string_view text)
{
    std::string t = txt::trim(text);
    if (t.empty()) return std::nullopt;
    // Replacing a leading "(" with "0" lets bracketed texts read as numbers: "(90)" becomes
    // "090)", read as 90, and "(결시)" becomes "0결시)", read as 0.
    if (t.front() == '(') t.front() = '0';
    if (!beginsWithDigit(t)) return std::nullopt;
    return txt::readLeadingGeneral(t);
}

SaveQuestion AskPerformanceSave(const data::YearContext& year, const MatrixSelection& selection, int item,
                                std::string_view itemName)
{
    SaveQuestion q;
    q.refusal = selectionProblem(selection);
    // The selection is checked before the item, so only the first problem is reported, and a
    // refusal returns without a confirmation.
    if (!q.refusal) q.refusal = itemProblem(item);
    if (q.refusal) return q;
    q.confirmation =
        data::boxNotice(saveQuestionTarget(year, selection) + " " + txt::formatInt(item, 2) + txt::fromUtf8("번항목(")
                            + txt::trim(itemName) + txt::fromUtf8(")이 맞습니까?"),
                        userCheckCaption(), data::MB_YESNO);
    return q;
}

data::SaveResult SavePerformanceReport(const data::YearContext& year, const MatrixSelection& selection, int item,
                                   std::string_view itemName, const DisplayGrid& grid, const SaveProgress& progress)
{
    auto problem = selectionProblem(selection);
    // The checks run again here, so a save called without asking still refuses the same cases.
    if (!problem) problem = itemProblem(item);
    if (problem) return data::SaveResult::refusal(*problem);
    const scorefiles::ExamSubjectKey key = subjectKeyOf(selection);
    const data::ClassRange range = classRangeOf(year, selection);
    data::SaveResult result;
    result.fileName = scorefiles::performanceFileName(key);
    data::SaveResult::Figures& counted = result.figures;

    const MatrixWalk walk = WalkMatrix(grid, range);
    std::vector<scorefiles::PerformanceEntry> entries;
    entries.reserve(walk.cells.size());
    for (const StudentCell& cell : walk.cells) {
        const std::optional<double> score = performanceScore(cell.text);
        // Each walked cell counts once, either as a score or as blanked; a nullopt score still
        // goes into entries and empties that item in the file.
        ++(score ? counted.scores : counted.blanked);
        entries.push_back({cell.cls, cell.number, score});
    }
    result.skipped = skippedCounts(walk.skipped, 0, range);

    // With no walked cell, the save ends through endEmptySave before any file is touched.
    if (entries.empty()) {
        endEmptySave(result);
        return result;
    }

    const data::SaveResult out =
        scorefiles::SavePerformanceItem(year.dataDir(), key, range, item, std::string(itemName), entries);
    if (!out.saved()) {
        failSave(result, out);
        return result;
    }
    result.created = out.created;
    std::string written = result.fileName + txt::fromUtf8(" 파일의 ") + std::to_string(item)
                          + txt::fromUtf8("번 항목에 점수 ") + std::to_string(counted.scores)
                          + txt::fromUtf8("명을 저장했습니다.");
    if (counted.blanked > 0)
        written += " " + txt::fromUtf8("점수가 아닌 칸의 ") + std::to_string(counted.blanked)
                   + txt::fromUtf8("명은 항목을 비웠습니다.");
    // Progress is reported once, after the single item file has been written.
    if (progress) progress(1, 1);
    endSave(result, txt::fromUtf8("저장이 모두 끝났습니다.") + "\n" + written, data::MB_OK);
    return result;
}

}  // namespace imports
