/*
 * Loads and saves the recognised score JERNIP for exams 1 and 3 of each entry subject.
 * LoadTransferInRows reads one field per exam file. TransferInChanged and SaveTransferIn compare
 * the grid with the rows as loaded, after NormalizeScoreCell. SaveTransferIn collects the patches
 * for every changed cell and passes them all to WritePatches in one call. A value written at
 * JERNIP comes with blanks over the student's own scores, GEK..TSUM.
 */
#include "data/manual/transfer_in.h"

#include "base/dbf/slot_file.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

namespace manual {
namespace {

using namespace scorefiles::exam;

// GEK, JU, SIL, SPC and TSUM lie side by side.
constexpr int kOwnScoresWidth = kTSUM + kScoreWidth - kGEK;

// Index 0 gets exam 1's label and any other index gets exam 3's, following kTransferInExams.
std::string examColumnName(int column) { return txt::fromUtf8(column == 0 ? "1학기중간고사" : "2학기중간고사"); }

}  // namespace

std::vector<TransferInRow> LoadTransferInRows(const data::YearContext& year, const ShownStudent& shown)
{
    std::vector<TransferInRow> rows;
    if (!shown.listed()) return rows;
    for (const EntrySubject& subject : LoadEntrySubjects(year, Window::TransferIn, shown.part, shown.grade)) {
        TransferInRow row{subject, {}};
        for (std::size_t c = 0; c < kTransferInExams.size(); ++c) {
            // Only the kScoreWidth bytes at JERNIP are read; a blank field leaves the cell empty
            // but still editable when the file was read.
            const RecordRead r = readExamRecord(year, shown, kTransferInExams[c], subject.code, kJERNIP, kScoreWidth);
            row.cells[c].state = r.state;
            if (r.state == FileState::Read && dbf::isFieldPresent(r.bytes))
                row.cells[c].text = scoreCellText(txt::readLeadingDecimal(r.bytes));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void NormalizeTransferInCells(std::vector<TransferInRow>& rows)
{
    for (TransferInRow& row : rows)
        for (TransferInCell& cell : row.cells) cell.text = NormalizeScoreCell(cell.text);
}

bool TransferInChanged(std::vector<TransferInRow>& rows, const std::vector<TransferInRow>& loaded)
{
    // The grid is normalised in place first, so the caller's rows change even when the answer is
    // false.
    NormalizeTransferInCells(rows);
    if (rows.size() != loaded.size()) return true;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
            if (rows[r].cells[c].text != loaded[r].cells[c].text) return true;
    return false;
}

data::SaveResult SaveTransferIn(const data::YearContext& year, const ShownStudent& shown,
                          const std::vector<TransferInRow>& rows, const std::vector<TransferInRow>& loaded)
{
    if (!shown.listed()) return {};
    std::vector<FilePatches> files;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TransferInRow& row = rows[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const TransferInCell& cell = row.cells[c];
            if (!cell.editable()) continue;
            // A cell equal to its loaded text after normalising is skipped. When the row counts
            // differ, no comparison is made and every editable cell is written.
            if (loaded.size() == rows.size() && NormalizeScoreCell(cell.text) == loaded[r].cells[c].text) continue;
            const int exam = kTransferInExams[c];
            FilePatches f{exam, row.subject, examColumnName(static_cast<int>(c)), {}};
            if (txt::trim(cell.text).empty()) {
                // Emptying a cell blanks JERNIP only, leaving GEK..TSUM as they are.
                f.patches.push_back({kJERNIP, std::string(kScoreWidth, ' ')});
            } else {
                // E.g. 87.5 becomes 87.50001 before scoreField formats it.
                const double v = cellValue(cell.text) + 0.00001;
                const auto jernip = scoreField(v);
                if (!jernip) {
                    // Returning before WritePatches means a value that does not fit refuses the
                    // whole save with nothing written.
                    return data::SaveResult::refusal(refusedNotice(misfitLine(shown, exam, row.subject, "JERNIP", v)));
                }
                // The own scores are blanked first, then JERNIP is patched, both in the same
                // file's patch list.
                f.patches.push_back({kGEK, std::string(kOwnScoresWidth, ' ')});
                f.patches.push_back({kJERNIP, *jernip});
            }
            files.push_back(std::move(f));
        }
    }
    data::SaveResult result = WritePatches(year, shown, files);
    result.notice = afterWriteNotice(result);
    return result;
}

}  // namespace manual
