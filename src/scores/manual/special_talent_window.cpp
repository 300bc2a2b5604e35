/*
 * Builds the special-talent written-score window: a grid bound to TalentRow with eight fixed
 * columns of stored values and one last column where a target score is typed. Enter applies the
 * target to the current row against that subject's row read again from the files, and Delete
 * empties the cell and rereads the row; both move down, except when a target is refused. Saving
 * asks no question and does not compare with loaded_: any editable row with a positive target
 * counts as a change. "저장" writes with the last SaveTalentRows flag true and never throws, while
 * the close and switch save passes false and throws on refusal.
 */
#include "scores/manual/special_talent_window.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/result_report.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace {

using Row = manual::TalentRow;
using Col = kit::GridColumn<Row>;

// The exam is kept between openings: the window opens on the one used last.
kit::RunLong<ScoreEntryForm::Selection> gSelection{{}};

// The same background is used for the third student-list column and the grid itself.
const QColor kInfoBk = kit::bgr(0xE1FFFF);

// A read-only column that shows the member's stored text as it is.
Col stored(const char* title, int width, std::string Row::*member)
{
    return Col::shown(title, width, [member](const Row& r) { return r.*member; });
}

}  // namespace

// Nine columns with eight fixed, so only the target column (index 8) can take edits.
TspcinForm::TspcinForm(QWidget* parent)
    : ScoreEntryWindow({"spcinForm", "특기생지필점수-수작업입력", manual::Window::SpecialTalent, 9, 8}, gSelection, parent)
{
    // The silent save question is set instead of askSaveOnClose.
    setSaveQuestion(frame::SaveQuestion::silent());
    DBGrid1->setColumns({{"번호", 37, Qt::AlignRight | Qt::AlignVCenter},
                         {"성 명", 60, Qt::AlignCenter},
                         {"특기생종류", 60, Qt::AlignCenter, kInfoBk}});
    StringGrid1->setCellColour(kit::bgr(0xFDE8C1));
    StringGrid1->setFixedColour(kit::bgr(14211288));
    StringGrid1->setNavyCurrentCell(true);
    kit::setColour(StringGrid1, kInfoBk);
    bindColumns({
        Col::shown("코드", 26, [](const Row& r) { return r.subject.codeText; }),
        Col::shown("    과 목 명", 120, [](const Row& r) { return r.subject.name; }),
        stored("객관식(GEK)", 70, &Row::gek),
        stored("주관식(JU)", 70, &Row::ju),
        stored("수행(SIL)", 70, &Row::sil),
        stored("가산점(SPC)", 70, &Row::spc),
        stored("합산(TSUM)", 70, &Row::tsum),
        stored("카드리딩자료", 80, &Row::reading),
        Col::text("특기생지필점수(객관+주관)", 170, &Row::target)
            .masked(" 000.00;1;_")
            .editableWhen([](const Row& r) { return r.editable(); }),
    });
    Panel2->setText(txt::toQString(manual::talentHint()));
}

TspcinForm::~TspcinForm() = default;

void TspcinForm::FormCreate()
{
    ScoreEntryForm::FormCreate();
    // The base FormCreate leaves the exam alone, so the combo is set to the exam kept from the
    // last opening.
    ComboBox1->setCurrentIndex(selection().exam - 1);
}

// ---- The grid --------------------------------------------------------------------------

std::vector<Row> TspcinForm::readRows() const { return manual::LoadTalentRows(year(), shownStudent()); }

void TspcinForm::applyTarget()
{
    StringGrid1->finishEdit();
    const int i = grid_->currentRow();
    // With no current row or no listed student there is nothing to apply, so the cursor just moves
    // down.
    if (i < 0 || !shownStudent().listed()) return moveToNextRow();
    Row row = grid_->row(i);
    // The target is checked against the row as the files hold it for this subject, not against the
    // values shown.
    const Row fromFile = manual::ReadTalentRow(year(), shownStudent(), row.subject);
    // A refused target is told and the row redrawn, and the cursor stays so the value can be typed
    // again.
    if (manual::ApplyTalentTarget(row, fromFile) == manual::TargetOutcome::Refused) {
        tell(manual::targetTooLowNotice());
        grid_->showRow(i, row);
        return;   // the cursor stays
    }
    grid_->showRow(i, row);
    moveToNextRow();
}

void TspcinForm::rereadRow()
{
    emptyCurrentCell();
    const int i = grid_->currentRow();
    if (i >= 0 && shownStudent().listed())
        grid_->showRow(i, manual::ReadTalentRow(year(), shownStudent(), grid_->shownRows()[static_cast<std::size_t>(i)].subject));
    moveToNextRow();
}

bool TspcinForm::StringGrid1KeyDown(QKeyEvent* event)
{
    if (kit::isEnter(event)) {
        applyTarget();
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
        rereadRow();
        return true;
    }
    return false;
}

// ---- Saving: every row with a target, without a question -------------------------------

bool TspcinForm::compareRows(std::vector<Row>& rows) const
{
    // Any editable row with a target above 0 counts as a change, even if that target was already
    // stored.
    for (const Row& r : rows)
        if (r.editable() && manual::scoreValue(r.target) > 0) return true;
    return false;
}

data::SaveResult TspcinForm::writeRows(std::vector<Row>& rows)
{
    return manual::SaveTalentRows(year(), shownStudent(), rows, false);
}

// There is no Opening check, unlike the base version, so this window can report changes before its
// first activation.
bool TspcinForm::isModified() const
{
    std::vector<Row> rows = grid_->rows();
    return compareRows(rows);
}

// The grid shows the rows as writeRows left them before a refusal is thrown. Unlike the base save,
// the grid is not read again afterwards.
void TspcinForm::save()
{
    std::vector<Row> rows = grid_->rows();
    const data::SaveResult result = writeRows(rows);
    grid_->showRows(std::move(rows));
    throwUnlessSaved(result);
    kit::showSaveResult(result);
}

// This calls SaveTalentRows directly with true and shows the result, but throws nothing on
// refusal.
void TspcinForm::SpeedButton2Click()
{
    finishEditing();
    std::vector<Row> rows = grid_->rows();
    const data::SaveResult result = manual::SaveTalentRows(year(), shownStudent(), rows, true);
    grid_->showRows(std::move(rows));
    kit::showSaveResult(result);
}
