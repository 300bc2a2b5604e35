/*
 * Reads the whole-school NEIS register export into an editable grid and saves it into the year's
 * roster. The grid always holds a title row above numbered rows, starting with 3000 rows. A load
 * shows the file's name, empties every cell except the row numbers, then reads the sheet. If the
 * sheet needs a department, the user is asked once and the sheet is read again with the answer. A
 * successful load keeps the unknown department names and the department map. The save reads these:
 * unknown names open the mapping dialog first. A separate button asks, then resets the roster.
 */
#include "scores/imports/register_import_window.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/system/guard.h"
#include "common/system/input_box.h"
#include "data/imports/register_load.h"
#include "data/imports/register_save.h"
#include "data/imports/roster_reset.h"
#include "data/year_context.h"
#include "scores/imports/department_mapping_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr unsigned kRed = 0x0000FF;   // 0xBBGGRR
constexpr int kGridTop = 52;
// Rows the grid holds before the first load, the title row included.
constexpr int kFirstRows = 3000;

}  // namespace

Tneisallcopyform1::Tneisallcopyform1(QWidget* parent) : ImportWindow(parent)
{
    setShape({"neisallcopyform1", "NEIS 출력파일 읽어오기 => 학적인적사항 읽어오기", {1000, 700},
              frame::Placement::Maximised, frame::TitleButtons::None});
    // The start page stays hidden after this window closes.
    setShowsWebPanelOnClose(false);
    buildForm();
}

Tneisallcopyform1::~Tneisallcopyform1() = default;

void Tneisallcopyform1::buildForm()
{
    Button_DataClear = kit::button(Panel1, "Button_DataClear", "기존 학적 초기화", {268, 8, 130, 32});
    Label3 = kit::label(Panel1, "Label3", "작업파일:", {416, 14, 70, 20});
    Label4 = kit::label(Panel1, "Label4", "", {488, 14, 500, 20});

    // The grid starts with kFirstRows rows; FormCreate then writes the titles and the row labels
    // 1..2999 into it.
    StringGrid1 = kit::stringGrid(this, "StringGrid1", {8, kGridTop, 984, 580}, imports::kRegisterColumns, kFirstRows);
    // The user may rearrange the columns on screen; the cells keep their
    // columns, so the save reads each by what it holds.
    StringGrid1->setColsMovable(true);

    Label1 = kit::label(this, "Label1", "1.교무업무시스템 학적파일 다운로드메뉴 : [학적-기본학적관리-학적현황조회]",
                        {12, 644, 900, 20});
    Label2 = kit::label(this, "Label2", "2. 디스켓 모양을 눌러 XLS data를 선택하여 저장하시면 됩니다.", {12, 668, 900, 20});
    for (QLabel* l : {Label1, Label2}) kit::setTextColour(l, kit::bgr(kRed));

    Animate1->setGeometry(340, kGridTop + 160, 320, 44);
    Animate1->raise();

    connect(Button_DataClear, &QPushButton::clicked, this, os::guard([this] { Button_DataClearClick(); }));
}

void Tneisallcopyform1::resizeEvent(QResizeEvent* event)
{
    ImportWindow::resizeEvent(event);
    const int w = width(), h = height();
    // The floors keep the grid usable in a small window: at height 150 the height would be 150 -
    // 52 - 60 = 38, so 100 is used.
    StringGrid1->setGeometry(8, kGridTop, std::max(200, w - 16), std::max(100, h - kGridTop - 60));
    Label1->move(12, h - 54);
    Label2->move(12, h - 30);
    // Centres the animation horizontally. At width 1000 with a 320-wide animation it lands at 340,
    // the x that buildForm gives it.
    Animate1->move(std::max(8, (w - Animate1->width()) / 2), kGridTop + 160);
}

// ---- Lifecycle ----------------------------------------------------------------

void Tneisallcopyform1::FormCreate()
{
    showRowNumbers(kFirstRows);
    const std::vector<imports::RegisterGridColumn>& columns = imports::registerColumns();
    // Widths are matched to grid columns by position in registerColumns(), the same list showRows
    // takes its titles from.
    for (std::size_t c = 0; c < columns.size(); ++c) StringGrid1->setColWidth(static_cast<int>(c), columns[c].width);
}

void Tneisallcopyform1::FormActivate() { StringGrid1->setFocus(); }

void Tneisallcopyform1::showRowNumbers(int rowCount)
{
    std::vector<std::vector<std::string>> rows;
    // The max(0, …) keeps a rowCount of 0 from turning into a huge size_t when it is cast for
    // reserve.
    rows.reserve(static_cast<std::size_t>(std::max(0, rowCount - 1)));
    // Labels start at 1 because row 0 is the title row that showRows adds.
    for (int r = 1; r < rowCount; ++r) rows.push_back({imports::registerRowLabel(r)});
    showRows(rows);
}

void Tneisallcopyform1::showRows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size() + 1);
    std::vector<std::string> titles;
    for (const imports::RegisterGridColumn& c : imports::registerColumns()) titles.push_back(c.title);
    cells.push_back(std::move(titles));
    cells.insert(cells.end(), rows.begin(), rows.end());
    StringGrid1->showAllCells(cells);
}

// ---- Load -----------------------------------------------------------------------

void Tneisallcopyform1::SpeedButton2Click() { loadSheetFile(StartFolder::NeisText); }

void Tneisallcopyform1::startLoad(const QString& fileName)
{
    setWindowTitle(kit::u("학적인적 읽어오기 파일명 => ") + fileName);
    Label4->setText(fileName);
    // The row numbers stay; every other cell is emptied.
    showRowNumbers(StringGrid1->rowCount());
}

bool Tneisallcopyform1::takeSheet(sheet::Sheet sheet)
{
    const data::YearContext& year = data::yearContext();
    imports::RegisterLoad load = imports::LoadRegisterSheet(sheet, year);
    if (load.outcome == imports::RegisterLoad::Outcome::AskDepartment) {
        // A cancelled question keeps the default text, the name of part 1.
        const std::string answer = os::inputBoxText(load.question.caption, load.question.prompt, load.question.defaultText);
        // The sheet is read a second time with the answer; its outcome is then judged like any
        // first read.
        load = imports::LoadRegisterSheet(sheet, year, answer);
    }
    // Any outcome other than Loaded, including one after the department question, shows the notice
    // and ends the load. unknown_ and departments_ then keep the values of the last successful
    // load.
    if (load.outcome != imports::RegisterLoad::Outcome::Loaded) {
        show(load.notice);
        return false;
    }
    showRows(load.rows);
    // Both are replaced only after a successful load, and SpeedButton3Click reads both.
    unknown_ = std::move(load.unknownDepartments);
    departments_ = std::move(load.departments);
    return true;
}

// ---- Save -----------------------------------------------------------------------

void Tneisallcopyform1::SpeedButton3Click()
{
    if (!loadedBeforeSave()) return;
    // Commits a cell still being typed, so its text is part of the rows read next.
    StringGrid1->finishEdit();
    // The rows are read first: a cell holding a character the roster cannot
    // store stops the save here, naming the cell, before any question.
    const std::vector<imports::RegisterRow> rows = StringGrid1->allCells(1);

    // A copy: the dialog's answer applies to this save only. departments_ stays as loaded, so
    // every later save with unknown names opens the dialog again.
    imports::DepartmentMap departments = departments_;
    if (!unknown_.empty()) {
        TneisallcopyForm2 dialog(data::yearContext(), unknown_, this);
        // Closing the dialog without accepting ends the save before anything is written.
        if (dialog.exec() != QDialog::Accepted) return;
        departments = dialog.departments();
    }

    data::SaveResult result;
    {
        // One step only. The block ends the progress before showSaveEnd shows the result.
        kit::ProgressRun run(Animate1, "학적인적사항을 저장하고 있습니다", 1);
        result = imports::SaveRegisterRows(data::yearContext(), rows, departments);
        run.step();
    }
    showSaveEnd(result);
}

// ---- 기존 학적 초기화 ---------------------------------------------------------------

void Tneisallcopyform1::Button_DataClearClick()
{
    // Only a Yes answer resets; any other answer leaves the roster as it is.
    if (show(imports::RosterResetQuestion()) != os::IDYES) return;
    showSaveEnd(imports::ResetRoster(data::yearContext()));
}
