/*
 * Enters the recognised mid-term scores of a student who joined during the year. The grid shows
 * subject code, subject name and two score columns bound to cells 0 and 1 of each row. Rows are
 * read for the year and the student shown. Enter ends the edit, normalises every score cell
 * through the data layer and moves down; Delete empties the current cell. Changes are judged
 * against loaded_, and the rows and loaded_ are both handed to SaveTransferIn when writing.
 */
#include "scores/manual/transfer_in_window.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

using Row = manual::TransferInRow;
using Col = kit::GridColumn<Row>;

// Namespace-scope selection holder handed to the window's base; it outlives any one window.
kit::RunLong<ScoreEntryForm::Selection> gSelection{{}};

// The recognised score of exam 1 (column 2) or exam 3 (column 3); a cell
// whose record could not be read takes no typing.
Col scoreColumn(const char* title, std::size_t exam)
{
    // `exam` indexes r.cells: the first score column reads cells[0] and the second reads cells[1].
    Col c = Col::shown(title, 150, [exam](const Row& r) { return r.cells[exam].text; });
    c.set = [exam](Row& r, const std::string& text) { r.cells[exam].text = text; };
    // A cell takes typing only while its own editable() holds, checked per row.
    return std::move(c).masked(" 000.00;1;_").editableWhen([exam](const Row& r) { return r.cells[exam].editable(); });
}

}  // namespace

Tjunipsengform::Tjunipsengform(QWidget* parent)
    : ScoreEntryWindow({"junipsengform", "전입생점수입력", manual::Window::TransferIn, 4, 2}, gSelection, parent,
                       Compared::Shown)
{
    askSaveOnClose();
    DBGrid1->setColumns({{"번호", 40, Qt::AlignRight | Qt::AlignVCenter}, {"성 명", 70}});
    StringGrid1->setCellColour(kit::bgr(16515071));
    StringGrid1->setFixedColour(kit::bgr(14211288));
    // Columns bind in this order, so the grid's column 2 is cells[0] and column 3 is cells[1].
    bindColumns({
        Col::shown("코드", 60, [](const Row& r) { return r.subject.codeText; }),
        Col::shown("   과 목 명", 150, [](const Row& r) { return r.subject.name; }),
        scoreColumn("1학기중간고사", 0),
        scoreColumn("2학기중간고사", 1),
    });
    Label5 = kit::label(Panel2, "Label5", "", {4, 4, 900, 22});
    Label5->setText(txt::toQString(manual::scoreHint()));
    Animate1 = kit::progressBar(this, "Animate1", {300, 150, 300, 40});
}

Tjunipsengform::~Tjunipsengform() = default;

// ---- The grid --------------------------------------------------------------------------

std::vector<Row> Tjunipsengform::readRows() const { return manual::LoadTransferInRows(year(), shownStudent()); }

void Tjunipsengform::Button1Click()
{
    // The open editor's text must land in the row before rows() copies them; otherwise the last
    // typed value would miss normalisation.
    StringGrid1->finishEdit();
    std::vector<Row> rows = grid_->rows();
    manual::NormalizeTransferInCells(rows);
    // The normalised rows replace the shown ones, so the user sees the normalised texts at once.
    grid_->showRows(std::move(rows));
}

bool Tjunipsengform::StringGrid1KeyDown(QKeyEvent* event)
{
    // Enter and Delete return true so the grid does not also act on the key; every other key
    // returns false and keeps its default handling.
    if (kit::isEnter(event)) {
        Button1Click();
        moveToNextRow();
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
        emptyCurrentCell();
        moveToNextRow();
        return true;
    }
    return false;
}

// The hint is reset on every cell selection, whichever column or row was chosen.
void Tjunipsengform::StringGrid1SelectCell(int, int) { Label5->setText(txt::toQString(manual::scoreHint())); }

// ---- Saving ----------------------------------------------------------------------------

bool Tjunipsengform::compareRows(std::vector<Row>& rows) const { return manual::TransferInChanged(rows, loaded_); }

// loaded_ goes along with the rows so the data layer can tell what was stored before.
data::SaveResult Tjunipsengform::writeRows(std::vector<Row>& rows)
{
    return manual::SaveTransferIn(year(), shownStudent(), rows, loaded_);
}
