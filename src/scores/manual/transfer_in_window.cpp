#include "scores/manual/transfer_in_window.h"

#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/text/cp949.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

using Row = manual::TransferInRow;
using Col = kit::GridColumn<Row>;

kit::RunLong<ScoreEntryForm::Selection> gSelection{{}};

// The recognised score of exam 1 (column 2) or exam 3 (column 3); a cell
// whose record could not be read takes no typing.
Col scoreColumn(const char* title, std::size_t exam)
{
    Col c = Col::shown(title, 150, [exam](const Row& r) { return r.cells[exam].text; });
    c.set = [exam](Row& r, const std::string& text) { r.cells[exam].text = text; };
    return std::move(c).masked(" 000.00;1;_").editableWhen([exam](const Row& r) { return r.cells[exam].editable(); });
}

}  // namespace

Tjunipsengform::Tjunipsengform(QWidget* parent)
    : ScoreEntryForm({"junipsengform", "전입생점수입력", manual::Window::TransferIn, 4, 2}, gSelection, parent)
{
    askSaveOnClose();
    DBGrid1->setColumns({{"번호", 40, Qt::AlignRight | Qt::AlignVCenter}, {"성 명", 70}});
    StringGrid1->setCellColour(kit::bgr(16515071));
    StringGrid1->setFixedColour(kit::bgr(14211288));
    grid_ = std::make_unique<kit::BoundGrid<Row>>(
        StringGrid1, std::vector<Col>{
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

void Tjunipsengform::loadSubjectGrid()
{
    std::vector<Row> rows = manual::LoadTransferInRows(year(), shownStudent());
    const bool any = !rows.empty();
    if (!any) rows.emplace_back();   // the heading and one empty row
    grid_->showRows(rows);
    loaded_ = std::move(rows);
    gridAcceptsEdits(any);
}

void Tjunipsengform::emptySubjectGrid()
{
    grid_->showRows({Row{}});
    loaded_ = grid_->shownRows();
    gridAcceptsEdits(false);
}

void Tjunipsengform::Button1Click()
{
    StringGrid1->finishEdit();
    std::vector<Row> rows = grid_->rows();
    manual::NormalizeTransferInCells(rows);
    grid_->showRows(std::move(rows));
}

bool Tjunipsengform::StringGrid1KeyDown(QKeyEvent* event)
{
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

void Tjunipsengform::StringGrid1SelectCell(int, int) { Label5->setText(txt::toQString(manual::scoreHint())); }

// ---- Saving ----------------------------------------------------------------------------

bool Tjunipsengform::isModified() const
{
    if (skipNextSaveCheck_ == 1) return false;
    std::vector<Row> rows = grid_->rows();
    return manual::TransferInChanged(rows, loaded_);
}

void Tjunipsengform::save()
{
    std::vector<Row> rows = grid_->rows();
    manual::NormalizeTransferInCells(rows);
    grid_->showRows(rows);
    const manual::SaveResult result = manual::SaveTransferIn(year(), shownStudent(), rows, loaded_);
    throwUnlessSaved(result);
    tell(result.notice);
    loadSubjectGrid();
}

void Tjunipsengform::discardChanges() { grid_->showRows(loaded_); }

void Tjunipsengform::SpeedButton2Click()
{
    finishEditing();
    std::vector<Row> rows = grid_->rows();
    const bool changed = manual::TransferInChanged(rows, loaded_);
    grid_->showRows(std::move(rows));
    switch (manual::saveCheckStep(changed, true, skipNextSaveCheck_)) {
    case manual::SaveStep::ShowNoChange: tell(manual::noChangeNotice()); break;
    case manual::SaveStep::Write: saveTellingFailure(); break;
    case manual::SaveStep::Nothing:
    case manual::SaveStep::Ask: break;
    }
}
