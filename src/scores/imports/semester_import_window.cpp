/*
 * Imports one class's NEIS semester-end report into four tabbed grids and saves it into the
 * semester result files. grids_ holds the data, and showGrids copies it into the four grids after
 * each change. Edits to the score grid are written back into grids_.scores cell by cell. The part,
 * grade and class lists are driven by a ClassPicker, and a part or grade change after a load
 * proposes the subject codes again. A load empties the grids, reads the sheet and then sets the
 * lists from the report's title. A save checks the choice, asks, commits any open edit and saves
 * with a progress bar.
 */
#include "scores/imports/semester_import_window.h"

#include "base/dbf/field.h"
#include "base/settings/kvwin.h"
#include "base/text/cp949.h"
#include "common/kit/class_picker.h"
#include "common/kit/form_kit.h"
#include "common/kit/progress.h"
#include "common/kit/run_long.h"
#include "common/kit/string_grid.h"
#include "common/system/guard.h"
#include "data/imports/semester_load.h"
#include "data/imports/semester_save.h"
#include "data/year_context.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace {

// The choice every opening of the window shares for the run.
struct SemesterState {
    int part = 1;
    int grade = 1;
    int cls = 1;
    int classPosition = 0;   // -1: the last list was empty, no class is chosen
};
// Shared by every opening of the window for the run. FormCreate resets part and grade to 1 but not
// classPosition, so a new opening starts from the class position used before.
kit::RunLong<SemesterState> gState{SemesterState{}};

constexpr unsigned kRed = 0x0000FF;   // 0xBBGGRR
constexpr int kChoiceRow = 56;
constexpr int kPagesTop = 90;

}  // namespace

Tmalcopyform1::Tmalcopyform1(QWidget* parent) : ImportWindow(parent)
{
    setShape({"malcopyform1", "나이스  출력 파일 읽어오기 => 학기말성적 읽어오기", {1000, 700},
              frame::Placement::Maximised, frame::TitleButtons::None});
    buildForm();
}

Tmalcopyform1::~Tmalcopyform1() = default;

void Tmalcopyform1::buildForm()
{
    Label4 = kit::label(Panel1, "Label4", "", {276, 14, 700, 20});
    kit::setTextColour(Label4, kit::bgr(kRed));

    ComboBox1 = kit::combo(this, "ComboBox1", {70, kChoiceRow, 160, 24});
    Label5 = kit::label(this, "Label5", "저장계열", {8, kChoiceRow + 4, 60, 20}, ComboBox1);
    ComboBox3 = kit::combo(this, "ComboBox3", {280, kChoiceRow, 50, 24}, {"1", "2", "3"});
    Label1 = kit::label(this, "Label1", "학년", {244, kChoiceRow + 4, 34, 20}, ComboBox3);
    ComboBox4 = kit::combo(this, "ComboBox4", {380, kChoiceRow, 60, 24});
    Label2 = kit::label(this, "Label2", "학급", {344, kChoiceRow + 4, 34, 20}, ComboBox4);
    ComboBox2 = kit::combo(this, "ComboBox2", {490, kChoiceRow, 110, 24}, {"1학기고사", "2학기고사"});
    Label3 = kit::label(this, "Label3", "고사", {454, kChoiceRow + 4, 34, 20}, ComboBox2);
    // The class items are formatted with "%d", which is why takeSheet can find a class with
    // QString::number(s.cls).
    picker_ = new kit::ClassPicker(ComboBox1, ComboBox3, ComboBox4, this,
                                   {kit::PickerRules::PartItems::Names, "%d",
                                    kit::PickerRules::ClassPosition::KeepOrLast, true});

    // The four grids, one a page; the three behind the scores are there to
    // be read, not changed.
    AdvPageControl1 = new QTabWidget(this);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setGeometry(8, kPagesTop, 984, 560);
    const struct {
        kit::StringGrid** grid;
        const char* name;
        const char* page;
    } pages[] = {
        {&StringGrid1, "StringGrid1", "점수"},
        {&StringGrid2, "StringGrid2", "성취도/석차등급"},
        {&StringGrid3, "StringGrid3", "석차(동석차)/수강자수"},
        {&StringGrid4, "StringGrid4", "과목평균(표준편차)"},
    };
    for (const auto& p : pages) {
        // Each grid starts at 500 rows by 100 columns; showGrids later resizes it to its data.
        kit::StringGrid* g = kit::stringGrid(AdvPageControl1, p.name, {0, 0, 980, 540}, 100, 500);
        g->horizontalHeader()->setDefaultSectionSize(100);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        g->setDefaultRowHeight(21);
        // Only the score grid can be edited; the other three are for reading.
        g->setEditable(p.grid == &StringGrid1);
        AdvPageControl1->addTab(g, kit::u(p.page));
        *p.grid = g;
    }
    kit::setHint(StringGrid1, "저장과목 수정은 더블클릭");
    StringGrid1->setChoicesEditable(true);
    StringGrid1->onGetChoices = [this](int col, int row) { return subjectChoices(col, row); };
    connect(StringGrid1, &kit::StringGrid::cellEdited, this,
            os::guard([this](int col, int row) { scoreCellEdited(col, row); }));

    Panel3 = kit::panel(this, "Panel3",
                        "교무/학사-성적-성적조회-학기말성적종합일람표조회에서 학급별로 조회하여 XLS_data로 저장한 "
                        "파일을 읽어온다.",
                        {0, 668, 1000, 28});
    kit::setTextColour(Panel3, kit::bgr(kRed));

    Animate1->setGeometry(340, kPagesTop + 120, 320, 44);
    Animate1->raise();

    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so takeSheet
    // calls the Change handlers itself.
    connect(ComboBox1, &QComboBox::activated, this, os::guard([this] { ComboBox1Change(); }));
    connect(ComboBox3, &QComboBox::activated, this, os::guard([this] { ComboBox3Change(); }));
    connect(ComboBox4, &QComboBox::activated, this, os::guard([this] { ComboBox4Change(); }));
}

void Tmalcopyform1::resizeEvent(QResizeEvent* event)
{
    ImportWindow::resizeEvent(event);
    const int w = width(), h = height();
    AdvPageControl1->setGeometry(8, kPagesTop, std::max(200, w - 16), std::max(100, h - kPagesTop - 40));
    Panel3->setGeometry(0, h - 32, w, 28);
    Animate1->move(std::max(8, (w - Animate1->width()) / 2), kPagesTop + 120);
}

// ---- Lifecycle ----------------------------------------------------------------

void Tmalcopyform1::FormCreate()
{
    // Opens on the scores page.
    AdvPageControl1->setCurrentIndex(0);
    // The grids first: whatever fails after them, the window reads as itself.
    grids_ = imports::initialSemesterGrids();
    showGrids();

    const data::YearContext& year = data::yearContext();
    // The exam list starts at the exam kind stored in the year's ini folder.
    kit::selectItem(ComboBox2, imports::semesterIndexOfExamKind(ini::KvWin::inFolder(year.iniDir()).gosaKindText()));
    // The kept part is set before fillParts, and the grade is reset to match the first grade item.
    // fillClassList then uses the kept class position.
    gState->part = 1;
    picker_->fillParts();
    ComboBox4->clear();
    kit::selectItem(ComboBox3, 0);
    gState->grade = 1;
    fillClassList();
}

void Tmalcopyform1::FormActivate() { StringGrid1->setFocus(); }

void Tmalcopyform1::finishEditing() { StringGrid1->commitEdit(); }

// ---- The lists ----------------------------------------------------------------

void Tmalcopyform1::fillClassList()
{
    // fillClasses returns the position it settled on (-1 for an empty list). It is stored so the
    // next fill starts from it, and the class is read only after the fill.
    const int position = picker_->fillClasses(gState->part, gState->grade, gState->classPosition);
    gState->classPosition = position;
    gState->cls = picker_->chosenClass();
}

void Tmalcopyform1::ComboBox1Change()
{
    // Position 0 is part 1. A new part resets the grade to the first item, refills the classes and
    // proposes the codes again.
    gState->part = ComboBox1->currentIndex() + 1;
    kit::selectItem(ComboBox3, 0);
    gState->grade = 1;
    fillClassList();
    lookUpCodesAgain();
}

void Tmalcopyform1::ComboBox3Change()
{
    gState->grade = picker_->chosenGrade();
    fillClassList();
    lookUpCodesAgain();
}

void Tmalcopyform1::ComboBox4Change()
{
    // Only the class changes here; the codes depend on part and grade alone, so no new lookup is
    // needed.
    gState->classPosition = ComboBox4->currentIndex();
    gState->cls = picker_->chosenClass();
}

imports::SemesterSelection Tmalcopyform1::selection() const
{
    imports::SemesterSelection s;
    s.part = ComboBox1->currentIndex() + 1;
    s.grade = picker_->chosenGrade();
    s.cls = picker_->chosenClass();
    // Position 0, or -1 when nothing is chosen, gives semester index 0; any other position gives
    // 1.
    s.semesterIndex = ComboBox2->currentIndex() <= 0 ? 0 : 1;
    return s;
}

void Tmalcopyform1::lookUpCodesAgain()
{
    // Codes proposed for one part and grade are not saved for another.
    if (!sheetLoaded()) return;
    const imports::SemesterSelection s = selection();
    // On a table error the codes looked up so far are shown, then the error goes on to the caller.
    try {
        imports::LookUpSubjectCodes(data::yearContext(), s.part, s.grade, grids_);
    } catch (const dbf::Error&) {
        showGrids();   // what was looked up before the table failed
        throw;
    }
    showGrids();
}

std::vector<std::string> Tmalcopyform1::subjectChoices(int col, int row) const
{
    // Only row 1 has a list, and only from column 2 on. For example, (col 1, row 1) or (col 3, row
    // 2) gives no items.
    if (col < 2 || row != 1) return {};
    // Read anew every time the list opens: the subject table may have
    // changed in the meantime.
    return imports::subjectCodeItems(data::yearContext(), ComboBox1->currentIndex() + 1, ComboBox3->currentIndex() + 1);
}

// ---- The grids --------------------------------------------------------------------

void Tmalcopyform1::showGrids()
{
    // Only the cells that hold text are written: the grids' 500 x 100 at
    // opening are a few titles and numbers.
    const std::pair<kit::StringGrid*, const imports::CellGrid*> shown[] = {
        {StringGrid1, &grids_.scores}, {StringGrid2, &grids_.grades}, {StringGrid3, &grids_.ranks}, {StringGrid4, &grids_.averages}};
    for (const auto& [g, cells] : shown) {
        // Each grid is resized to its data first. Note the order swap: CellGrid is (row, col), but
        // setCells takes (col, row).
        g->resetCells(cells->rowCount(), cells->columnCount());
        g->writeAtOnce([g = g, cells = cells] {
            cells->forEachCell([g](int row, int col, const std::string& text) { g->setCells(col, row, text); });
        });
        // The widths are set again after every resize, since resetCells comes before them.
        g->setColWidth(0, 60);
        g->setColWidth(1, 100);
    }
}

void Tmalcopyform1::scoreCellEdited(int col, int row)
{
    try {
        // setCell may refuse text that CP949 cannot hold. The grid cell then gets back the text
        // grids_ keeps, cellRefused_ records the refusal for the save, and the error is passed on.
        grids_.scores.setCell(row, col, StringGrid1->cells(col, row));
    } catch (const txt::EncodingError&) {
        // The grid shows what the save would write: the text before.
        cellRefused_ = true;
        StringGrid1->setCells(col, row, grids_.scores.cell(row, col));
        throw;
    }
}

// ---- Load -----------------------------------------------------------------------

void Tmalcopyform1::SpeedButton2Click() { loadSheetFile(StartFolder::YearFolder); }

void Tmalcopyform1::startLoad(const QString& fileName)
{
    setWindowTitle(kit::u("학기말성적 읽어오기 파일명 => ") + fileName);
    Label4->setText(fileName);
    // Emptied before reading, so a load that fails leaves empty grids rather than the last report.
    grids_ = {};
    showGrids();
}

bool Tmalcopyform1::takeSheet(sheet::Sheet sheet)
{
    const data::YearContext& year = data::yearContext();
    // The caption and file label are the window's, set as the load began.
    imports::SemesterLoad load = imports::LoadSemesterSheet(year, sheet, selection(), {});
    // A report with nothing to import shows its notice and ends the load, leaving the grids empty.
    if (const auto nothing = imports::nothingToImport(load)) {
        show(*nothing);
        return false;
    }
    grids_ = std::move(load.grids);
    showGrids();
    // The messages come after showGrids, so the new data is already on screen behind them.
    for (const data::Notice& m : load.messages) show(m);
    if (load.titleFound) {
        // As the user would choose them, the codes staying as the load
        // proposed them for this part and grade; the class is shown without
        // becoming the kept one.
        const imports::SemesterSelection& s = load.selection;
        // Part comes before grade because ComboBox1Change resets the grade to the first item.
        kit::selectItem(ComboBox2, s.semesterIndex);
        kit::selectItem(ComboBox1, s.part - 1);
        ComboBox1Change();
        kit::selectItem(ComboBox3, s.grade - 1);
        ComboBox3Change();
        // ComboBox4Change is not called and the box's signals are blocked, so gState keeps its
        // classPosition and cls. For example, s.cls 3 selects the item "3", and s.cls 0 shows no
        // class.
        const QSignalBlocker block(ComboBox4);
        ComboBox4->setCurrentIndex(s.cls == 0 ? -1 : ComboBox4->findText(QString::number(s.cls)));
    }
    return true;
}

// ---- Save -----------------------------------------------------------------------

void Tmalcopyform1::SpeedButton3Click()
{
    if (!loadedBeforeSave()) return;
    const data::YearContext& year = data::yearContext();
    const imports::SemesterSelection chosen = selection();
    // The choice is checked before the question, so a bad choice never reaches the Yes/No prompt.
    if (const auto problem = imports::semesterSelectionProblem(chosen)) {
        show(*problem);
        return;
    }
    if (show(imports::semesterSaveQuestion(year, chosen)) != os::IDYES) return;
    // A cell still being typed counts; one the grid could not take stops
    // the save (the user was told which).
    cellRefused_ = false;
    // commitEdit may run scoreCellEdited, which can set cellRefused_. That is why the flag is
    // reset just before the commit and read just after.
    if (!StringGrid1->commitEdit() || cellRefused_) return;

    data::SaveResult result;
    {
        constexpr int kSteps = 100;
        kit::ProgressRun run(Animate1, "학기말 성적을 저장하고 있습니다", kSteps);
        imports::SemesterSaveHooks hooks;
        // Each notice during the save beeps and is shown while the save goes on.
        hooks.notice = [](const data::Notice& n) {
            kit::beep();
            show(n);
        };
        hooks.progress = [&run](int done, int total) {
            // Scales progress to 100 steps with integer division: done 3 of 12 gives 3 * 100 / 12
            // = 25. A total of 0 leaves the bar unchanged.
            if (total > 0) run.setDone(done * kSteps / total);
        };
        result = imports::SaveSemesterSheet(year, chosen, grids_, hooks);
    }   // the progress is put away before the end message
    showSaveEnd(result);
}
