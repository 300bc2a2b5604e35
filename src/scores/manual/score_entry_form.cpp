/*
 * Implements the frame shared by the manual score windows. It builds the selection bar, student
 * list, information bar, subject grid and bottom bar, and lays them out again on each resize.
 * Every switch first offers the grid shown for saving under the selection it was loaded with, then
 * updates the run-long Selection. That switch can be the exam combo, a part, grade or class change
 * through the ClassPicker, or a new student line. The form then refills the student list and shows
 * the current student, and the derived window loads the subject grid. If the list or the grid
 * cannot be read, it is emptied before the error is rethrown. Save refusals arrive as
 * frame::SaveRefused; on switches they are shown and the switch continues.
 */
#include "scores/manual/score_entry_form.h"

#include "base/text/cp949.h"
#include "common/kit/class_picker.h"
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "data/year_context.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// These heights are shared by buildForm and layOut; the two grids get whatever height is left
// between the top bars and the bottom bar.
constexpr int kBarHeight = 48;
constexpr int kInfoHeight = 28;
constexpr int kBottomHeight = 30;

// The width of the student list: its columns and a margin.
int listWidth(const kit::ListGrid* list)
{
    // The width is a 24-pixel margin plus the column widths. For example, the absence window's
    // list (40 + 70) gives 134 and the special-talent list (37 + 60 + 60) gives 181.
    int w = 24;
    for (int c = 0; c < list->columnCount(); ++c) w += list->columnWidth(c);
    return w;
}

// A save step whose refusal is told, and goes no further.
template <class Step>
void tellingRefusal(const Step& step)
{
    // Only SaveRefused is caught here; any other exception still propagates to the caller.
    try {
        step();
    } catch (const frame::SaveRefused& refused) {
        kit::message(refused.text(), "사용자알림", os::MB_OK | refused.icon());
    }
}

}  // namespace

// The widgets are built here, so a derived constructor can already set columns, colours and
// handlers on them.
ScoreEntryForm::ScoreEntryForm(const Form& form, kit::RunLong<Selection>& selection, QWidget* parent)
    : frame::MdiChild(parent), form_(form), selection_(selection)
{
    setShape({form.objectName, form.captionUtf8, {1000, 700}, frame::Placement::Maximised});
    buildForm();
}

ScoreEntryForm::~ScoreEntryForm() = default;

void ScoreEntryForm::buildForm()
{
    // The exam combo exists only for windows with exam items. Otherwise ComboBox1 stays null,
    // which later code checks before using it.
    const bool withExam = !manual::examItems(form_.window).empty();
    Panel1 = kit::panel(this, "Panel1", "", {0, 0, 1000, kBarHeight});
    // The controls are laid out left to right, each label at x with its combo just after it. With
    // an exam, the part starts at 204, the grade at 450, the class at 552, and the buttons at 652,
    // 736 and 820.
    int x = 8;
    if (withExam) {
        ComboBox1 = kit::combo(Panel1, "ComboBox1", {x + 36, 11, 150, 26});
        kit::fillList(ComboBox1, manual::examItems(form_.window));
        kit::label(Panel1, "Label1", "고사", {x, 15, 34, 20}, ComboBox1);
        x += 196;
    }
    ComboBox2 = kit::combo(Panel1, "ComboBox2", {x + 36, 11, 200, 26});
    kit::label(Panel1, "Label2", "계열", {x, 15, 34, 20}, ComboBox2);
    x += 246;
    ComboBox3 = kit::combo(Panel1, "ComboBox3", {x + 36, 11, 56, 26});
    kit::label(Panel1, "Label3", "학년", {x, 15, 34, 20}, ComboBox3);
    x += 102;
    ComboBox4 = kit::combo(Panel1, "ComboBox4", {x + 24, 11, 64, 26});
    kit::label(Panel1, "Label4", "반", {x, 15, 22, 20}, ComboBox4);
    ComboBox4->setMaxVisibleItems(20);
    x += 100;
    SpeedButton1 = kit::button(Panel1, "SpeedButton1", "닫기", {x, 6, 80, 36});
    SpeedButton2 = kit::button(Panel1, "SpeedButton2", "저장", {x + 84, 6, 80, 36});
    SpeedButton3 = kit::button(Panel1, "SpeedButton3", "도움", {x + 168, 6, 80, 36});
    SpeedButton3->hide();

    Panel3 = kit::panel(this, "Panel3", "", {0, kBarHeight, 1000, kInfoHeight});
    Panel3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel3->setIndent(8);
    kit::setColour(Panel3, kit::bgr(0xE1FFFF));   // clInfoBk

    DBGrid1 = new kit::ListGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    // The geometry here is provisional because layOut positions the grid on every resize.
    StringGrid1 = kit::stringGrid(this, "StringGrid1", {200, 76, 800, 590}, form_.columns, 2, form_.fixedColumns, 1);
    StringGrid1->setDefaultRowHeight(18);
    // Enter does not move the cursor by itself; each window handles Enter in StringGrid1KeyDown.
    // The grid starts read-only until gridAcceptsEdits turns editing on for a loaded student.
    StringGrid1->setEnterMovesNext(false);
    StringGrid1->setEditable(false);
    StringGrid1->onKeyDown = [this](QKeyEvent* e) { return StringGrid1KeyDown(e); };
    // Returning true never blocks a cell selection; the hook is used only to update hints.
    StringGrid1->onSelectCell = [this](int c, int r) {
        StringGrid1SelectCell(c, r);
        return true;
    };

    Panel2 = kit::panel(this, "Panel2", "", {0, 670, 1000, kBottomHeight});
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);

    // The absence window lists its parts as numbered names and the other windows as plain names;
    // the picker drives the part, grade and class combos.
    picker_ = new kit::ClassPicker(ComboBox2, ComboBox3, ComboBox4, this,
                                   {form_.window == manual::Window::Absence ? kit::PickerRules::PartItems::NumberedNames
                                                                            : kit::PickerRules::PartItems::Names,
                                    "%02d", kit::PickerRules::ClassPosition::KeepOrNone, false});
    // The picker calls leave before the selection changes, so the grid is offered for saving while
    // Selection still names the student it shows.
    picker_->leave = [this](const kit::ClassChoice&) { offerSaveBeforeSwitch(); };
    picker_->enter = [this](const kit::ClassChoice&) {
        // A grade of 0 means a part without classes. The class combo is cleared with its signals
        // blocked so that clearing it fires nothing.
        if (picker_->chosenGrade() == 0) {
            // A part without classes lists no class either.
            const QSignalBlocker block(ComboBox4);
            ComboBox4->clear();
        }
        // The choice must reach Selection before OpenStudentQuery, because the query reads part,
        // grade and class through shownStudent().
        takeChoice();
        OpenStudentQuery();
        StringGrid1->setFocus();
    };

    if (ComboBox1) connect(ComboBox1, &QComboBox::activated, this, os::guard([this] { ComboBox1Change(); }));
    connect(ComboBox2, &QComboBox::activated, this, os::guard([this] { ComboBox2Change(); }));
    connect(ComboBox3, &QComboBox::activated, this, os::guard([this] { ComboBox3Change(); }));
    connect(ComboBox4, &QComboBox::activated, this, os::guard([this] { ComboBox4Change(); }));
    // The list is refilled with its signals blocked: only the user's moves count.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        // A move to another column on the same line is not a switch, so only a change of line
        // offers a save and loads a new student.
        if (row != previousRow) os::guarded([this] { DataSource2DataChange(); });
    });
    connect(DBGrid1, &QTableWidget::cellClicked, this, os::guard([this] { DBGrid1CellClick(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
}

void ScoreEntryForm::resizeEvent(QResizeEvent* event)
{
    frame::MdiChild::resizeEvent(event);
    layOut();
}

void ScoreEntryForm::layOut()
{
    const int w = width(), h = height();
    const int top = kBarHeight + kInfoHeight;
    const int listW = listWidth(DBGrid1);
    // The grids are at least 60 high. For example, with h = 700 they get 700 − 76 − 30 = 594.
    const int gridH = std::max(60, h - top - kBottomHeight);
    Panel1->setGeometry(0, 0, w, kBarHeight);
    Panel3->setGeometry(0, kBarHeight, w, kInfoHeight);
    DBGrid1->setGeometry(0, top, listW, gridH);
    // The subject grid fills the width to the right of the list and is at least 100 wide. For
    // example, w = 1000 with listW = 134 gives 866.
    StringGrid1->setGeometry(listW, top, std::max(100, w - listW), gridH);
    Panel2->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    // Label5 and Animate1 exist only in the windows that create them.
    if (Label5) Label5->setGeometry(4, 4, w - 8, kBottomHeight - 8);
    if (Animate1) Animate1->setGeometry(listW + 40, top + 60, 300, 40);
}

const data::YearContext& ScoreEntryForm::year() const { return data::yearContext(); }

manual::ShownStudent ScoreEntryForm::shownStudent() const
{
    const Selection& s = selection_;
    // Everything is built from the selection texts, so clearing number (as showNobody and
    // showStudent do) points saves and reads at no listed student.
    return manual::shownFromTexts(s.exam, s.part, s.grade, s.cls, s.number);
}

// ---- Opening ------------------------------------------------------------------------

void ScoreEntryForm::FormCreate()
{
    // The lists are still empty: no part, grade or class yet, student 1.
    Selection& s = selection_.get();
    // The exam is not touched, so a window that keeps its exam still has it after this.
    s.part.clear();
    s.grade.clear();
    s.cls.clear();
    s.number = "1";
    layOut();
}

void ScoreEntryForm::FormActivate()
{
    // Coming back from another task window with edits: they are offered
    // under the selection they were made in, before the lists start again.
    offerSaveBeforeSwitch();

    // Selection holds the exam counted from 1, while the combo index counts from 0.
    if (ComboBox1) {
        // The absence window starts from the first exam; the special-talent
        // window keeps the one it showed last.
        if (form_.window != manual::Window::SpecialTalent) selection_->exam = 1;
        ComboBox1->setCurrentIndex(selection_->exam - 1);
    }
    // The lists are filled top-down because each one depends on the part (and grade) chosen in the
    // list above it.
    picker_->fillParts();
    picker_->fillGrades(picker_->chosenPart(), 0);
    picker_->fillClasses(picker_->chosenPart(), picker_->chosenGrade(), 0);
    picker_->showChosen();
    StringGrid1->setFocus();
    // Only after the first activation does the save check become Open; until then isModified in
    // ScoreEntryWindow reports no change.
    saveCheck_ = manual::SaveCheck::Open;
}

// ---- Switches -----------------------------------------------------------------------

void ScoreEntryForm::askSaveOnClose()
{
    const data::Notice q = manual::saveQuestion();
    setSaveQuestion({frame::SaveQuestion::Kind::Ask, q.text, q.caption, q.flags});
}

void ScoreEntryForm::offerSaveBeforeSwitch() { tellingRefusal([this] { offerSave(); }); }

void ScoreEntryForm::saveTellingFailure() { tellingRefusal([this] { save(); }); }

void ScoreEntryForm::takeChoice()
{
    const kit::ClassChoice c = picker_->chosen();
    Selection& s = selection_.get();
    // A part of 0 or less becomes an empty text; part 2 becomes "2".
    s.part = c.part > 0 ? std::to_string(c.part) : std::string();
    s.grade = c.gradeText;
    s.cls = c.classText;
}

void ScoreEntryForm::ComboBox1Change()
{
    // The offer comes before the exam changes, because a save writes to the exam that
    // shownStudent() still names.
    offerSaveBeforeSwitch();
    selection_->exam = ComboBox1->currentIndex() + 1;
    OpenStudentQuery();
    StringGrid1->setFocus();
}

void ScoreEntryForm::ComboBox2Change() { picker_->partChosen(); }
void ScoreEntryForm::ComboBox3Change() { picker_->gradeChosen(); }
void ScoreEntryForm::ComboBox4Change() { picker_->classChosen(); }

void ScoreEntryForm::showNobody()
{
    students_.clear();
    DBGrid1->setLines({}, -1);
    selection_->number.clear();
    Panel3->clear();
    emptySubjectGrid();
}

void ScoreEntryForm::OpenStudentQuery()
{
    const manual::ShownStudent s = shownStudent();
    try {
        // Any read failure clears the list and the grid, then is rethrown to the handler's guard.
        students_ = manual::LoadStudentList(year(), form_.window, s.part, s.grade, s.cls);
    } catch (...) {
        // The list cannot be read: nobody is shown, so nothing typed can go
        // to a student of another class.
        showNobody();
        throw;
    }
    std::vector<std::vector<std::string>> lines;
    for (const manual::ListedStudent& st : students_) {
        std::vector<std::string> line{std::to_string(st.number), st.name};
        if (form_.window == manual::Window::SpecialTalent) line.push_back(st.kindName);
        lines.push_back(std::move(line));
    }
    // The first student is made current, or no line (−1) when the list is empty.
    DBGrid1->setLines(lines, students_.empty() ? -1 : 0);
    studentListOpened();
    showStudent();
}

void ScoreEntryForm::DataSource2DataChange()
{
    // The number is still the old student's here, so the save offer targets the rows the grid
    // shows; showStudent then moves the number to the new line.
    offerSaveBeforeSwitch();
    showStudent();
    StringGrid1->setFocus();
}

void ScoreEntryForm::showStudent()
{
    const int line = DBGrid1->currentRow();
    // An out-of-range line clears the number and shows the no-student text with an empty,
    // uneditable grid.
    if (line < 0 || line >= static_cast<int>(students_.size())) {
        selection_->number.clear();
        Panel3->setText(txt::toQString(manual::noStudentText(form_.window)));
        emptySubjectGrid();
        return;
    }
    const manual::ListedStudent& st = students_[static_cast<std::size_t>(line)];
    manual::InfoTexts texts;
    if (ComboBox1) texts.exam = kit::currentText(ComboBox1);
    texts.part = kit::currentText(ComboBox2);
    texts.grade = selection_->grade;
    texts.cls = selection_->cls;
    Panel3->setText(txt::toQString(manual::infoBarText(form_.window, st, texts)));
    // The number is set before loading because loadSubjectGrid reads the rows through
    // shownStudent().
    selection_->number = std::to_string(st.number);
    std::optional<kit::ProgressRun> run;
    // The progress run lives in run until this function returns, so it covers the whole load.
    if (Animate1) run.emplace(Animate1, "자료를 찾고 있습니다...", 1);
    try {
        loadSubjectGrid();
    } catch (...) {
        // The subjects cannot be read: the previous student's rows are not
        // left under this student's name.
        emptySubjectGrid();
        throw;
    }
}

void ScoreEntryForm::DBGrid1CellClick()
{
    studentListClicked();
    StringGrid1->setFocus();
}

void ScoreEntryForm::SpeedButton1Click() { close(); }

// By default selecting a cell does nothing; the absence window overrides it to show hints.
void ScoreEntryForm::StringGrid1SelectCell(int, int) {}

// ---- Grid helpers ---------------------------------------------------------------------

void ScoreEntryForm::tell(const std::optional<data::Notice>& notice)
{
    if (notice) kit::show(*notice);
}

void ScoreEntryForm::throwUnlessSaved(const data::SaveResult& result)
{
    if (result.saved()) return;
    // With no notice text the stop icon is used; otherwise the icon is the notice's flags with the
    // button bits masked out.
    const int icon = result.notice.empty() ? os::MB_ICONSTOP : result.notice.flags & ~os::MB_BUTTONMASK;
    throw frame::SaveRefused(result.notice.text, icon);
}

void ScoreEntryForm::gridAcceptsEdits(bool on)
{
    StringGrid1->setEditable(on);
    const int row = StringGrid1->row();
    const int col = StringGrid1->col();
    // A cursor on the heading row, past the last row or in a fixed column is moved to the first
    // editable cell, (fixedColumns, 1); for the absence window that is (3, 1).
    if (row < 1 || row >= StringGrid1->rowCount() || col < form_.fixedColumns)
        StringGrid1->selectCell(form_.fixedColumns, 1);
}

void ScoreEntryForm::moveToNextRow()
{
    const int row = StringGrid1->row();
    // On the last row the cursor stays where it is.
    if (row < StringGrid1->rowCount() - 1) StringGrid1->selectCell(StringGrid1->col(), row + 1);
}

void ScoreEntryForm::emptyCurrentCell()
{
    StringGrid1->finishEdit();
    const int col = StringGrid1->col(), row = StringGrid1->row();
    // An uneditable or already empty cell is left as it is and not marked as changed.
    if (!StringGrid1->cellEditable(col, row) || StringGrid1->cellText(col, row).isEmpty()) return;
    StringGrid1->setCellText(col, row, QString());
    StringGrid1->markChanged();
    // The clearing is announced through cellEdited, so it is treated like a typed edit.
    emit StringGrid1->cellEdited(col, row);
}
