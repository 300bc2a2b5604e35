/*
 * Builds the absence-score window, a subject grid bound to AbsenceRow with a theory and a
 * performance pair of kind and recognised-score columns, and adds a hint line and a progress bar
 * to the base form's bottom area. Key and click handlers commit the open edit, then pass the rows
 * through manual::CheckAbsenceKindCells and redraw them only if something changed. Enter also
 * normalises the recognised scores and moves down. Delete empties the cell and moves down.
 * Reading, change detection and writing go through the manual absence functions for the year and
 * the shown student, and the base window calls them in its load and save steps.
 */
#include "scores/manual/absence_window.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "common/system/guard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace {

using Row = manual::AbsenceRow;
using Col = kit::GridColumn<Row>;

// This selection lasts for the whole run and is shared by every absence window, so a window opened
// again starts from the part, grade, class and student used last. It starts from a default
// Selection: student "1", exam 1.
kit::RunLong<ScoreEntryForm::Selection> gSelection{{}};

// These are grid column indices that follow the bindColumns order in the constructor: code 0,
// subject 1, reading 2, theory kind 3, theory score 4, performance kind 5, performance score 6.
// Reordering the columns means updating these too.
constexpr int kTheoryKindCol = 3;
constexpr int kPerformanceKindCol = 5;

// Kind and score cells take edits only in rows whose editable() is true.
bool editable(const Row& r) { return r.editable(); }

// A kind is typed as one digit and shown by its name; a name (" 무단결"
// too) is also taken as it stands when pasted.
Col kindColumn(const char* title, std::string Row::*member)
{
    // The accepted list holds the names of codes 1 through 6 plus the padded extra name, seven in
    // all.
    kit::ColumnRule names;
    for (int code = 1; code <= 6; ++code) names.shownNames.push_back(manual::absenceKindName(code));
    names.shownNames.push_back(txt::fromUtf8(" 무단결"));
    return Col::text(title, 79, member).masked("0;0;").checked(names).editableWhen(editable);
}

Col scoreColumn(const char* title, std::string Row::*member)
{
    return Col::text(title, 79, member).masked(" 000.00;1;_").editableWhen(editable);
}

// Keys that leave the cell being typed: its text counts before they act.
bool leavesTheCell(const QKeyEvent* e)
{
    // Left and Right are not in the list, so they do not end the edit here.
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return kit::isEnter(e);
    }
}

}  // namespace

// Seven grid columns, of which the first three (code, subject, reading) are fixed; gSelection is
// shared with every other absence window.
Tksjumipform::Tksjumipform(QWidget* parent)
    : ScoreEntryWindow({"ksjumipform", "결시 점수 입력 \"수작업\"", manual::Window::Absence, 7, 3}, gSelection, parent)
{
    askSaveOnClose();
    // The part list shows up to 31 entries before it scrolls.
    ComboBox2->setMaxVisibleItems(31);
    DBGrid1->setColumns({{"번호", 40, Qt::AlignRight | Qt::AlignVCenter}, {"성 명", 70}});
    StringGrid1->setCellColour(kit::bgr(16515071));
    StringGrid1->setFixedColour(kit::bgr(14211288));
    StringGrid1->setColoured(true);
    StringGrid1->setNavyCurrentCell(true);
    bindColumns({
        Col::shown("코드", 40, [](const Row& r) { return r.subject.codeText; }),
        Col::shown("   과 목 명", 110, [](const Row& r) { return r.subject.name; }),
        Col::shown("리딩상태", 80, [](const Row& r) { return r.reading; }),
        kindColumn("이론결시종류", &Row::theoryKind),
        scoreColumn("이론인정점", &Row::theoryScore),
        kindColumn("수행결시종류", &Row::performanceKind),
        scoreColumn("수행인정점", &Row::performanceScore),
    });
    // After a key is released, the hint follows the column the cursor ended in.
    StringGrid1->onKeyUp = [this](QKeyEvent* e) { StringGrid1KeyUp(e); };
    // A mouse click runs the same kind check as a key press, so a digit left in a kind cell is
    // turned into a name when the user clicks elsewhere.
    connect(StringGrid1, &QTableWidget::cellClicked, this, os::guard([this] { StringGrid1Click(); }));

    // Label5 sits on Panel2, which the base constructor has already built; its size here is
    // provisional, and layOut stretches it to the window width.
    Label5 = kit::label(Panel2, "Label5", "", {4, 4, 900, 22});
    Label5->setAlignment(Qt::AlignCenter);
    kit::setTextColour(Label5, kit::bgr(0x800000));   // navy
    kit::setBold(Label5);
    Animate1 = kit::progressBar(this, "Animate1", {300, 150, 300, 40});
}

Tksjumipform::~Tksjumipform() = default;

// ---- The grid --------------------------------------------------------------------------

std::vector<Row> Tksjumipform::readRows() const { return manual::LoadAbsenceRows(year(), shownStudent()); }

// Opening a list and clicking in it both reset the hint to the kind legend, whatever column the
// grid cursor is on.
void Tksjumipform::studentListOpened() { Label5->setText(txt::toQString(manual::absenceLegend())); }
void Tksjumipform::studentListClicked() { Label5->setText(txt::toQString(manual::absenceLegend())); }

// The kind columns get the legend of kind codes; every other column, fixed ones included, gets the
// score hint. For example, column 4 (theory score) shows scoreHint().
void Tksjumipform::showHint(int col)
{
    const bool kind = col == kTheoryKindCol || col == kPerformanceKindCol;
    Label5->setText(txt::toQString(kind ? manual::absenceLegend() : manual::scoreHint()));
}

void Tksjumipform::StringGrid1SelectCell(int col, int) { showHint(col); }
void Tksjumipform::StringGrid1KeyUp(QKeyEvent*) { showHint(StringGrid1->col()); }

// This works on a copy because CheckAbsenceKindCells may rewrite the rows in place. Redrawing only
// when they differ from the copy leaves an untouched grid alone. On a fault the notice is shown
// and focus returns to the grid so the cell can be retyped.
void Tksjumipform::CheckAbsenceKindCell()
{
    std::vector<Row> rows = grid_->rows();
    const std::vector<Row> before = rows;
    const std::optional<manual::KindCellFault> fault = manual::CheckAbsenceKindCells(rows);
    if (rows != before) grid_->showRows(std::move(rows));
    if (!fault) return;
    tell(manual::kindEntryNotice());
    StringGrid1->setFocus();
}

// Ending the edit first puts the typed text into grid_->rows() before the scores are normalised
// and shown again.
void Tksjumipform::Button1Click()
{
    StringGrid1->finishEdit();
    std::vector<Row> rows = grid_->rows();
    manual::NormalizeAbsenceScores(rows);
    grid_->showRows(std::move(rows));
}

bool Tksjumipform::StringGrid1KeyDown(QKeyEvent* event)
{
    // Navigation keys and Delete commit the open edit before any step below reads the rows.
    if (leavesTheCell(event) || event->key() == Qt::Key_Delete) StringGrid1->finishEdit();
    const bool del = event->key() == Qt::Key_Delete;
    // Delete clears the cell and moves down. Returning true for it tells the grid the key was
    // handled.
    if (del) {
        emptyCurrentCell();
        moveToNextRow();
    }
    // This runs on every key down, so a kind digit becomes its name as soon as its edit is
    // committed.
    CheckAbsenceKindCell();
    // Enter is consumed here: the scores are normalised and the cursor moves down. Other keys
    // return false and reach the grid.
    if (kit::isEnter(event)) {
        Button1Click();
        moveToNextRow();
        return true;
    }
    return del;
}

void Tksjumipform::StringGrid1Click() { CheckAbsenceKindCell(); }

// ---- Saving ----------------------------------------------------------------------------

bool Tksjumipform::compareRows(std::vector<Row>& rows) const { return manual::AbsenceChanged(rows, loaded_); }

// The rows are written against loaded_ for the year and the student that the selection points at.
data::SaveResult Tksjumipform::writeRows(std::vector<Row>& rows)
{
    return manual::SaveAbsence(year(), shownStudent(), rows, loaded_);
}
