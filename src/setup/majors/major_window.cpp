/*
 * Edits the names of majors 1..60 of one part in a three-column grid. Only the name column is
 * editable and checked. The grid shows the part chosen in the combo box, starting with part 1.
 * Switching parts, 저장 and closing all write the shown names before anything else, without a
 * question. Printing passes the grid rows to BuildMajorReport, which picks the rows to print.
 */
#include "setup/majors/major_window.h"

#include "base/text/cp949.h"
#include "common/kit/class_picker.h"
#include "common/kit/form_kit.h"
#include "common/report/preview.h"
#include "common/system/guard.h"
#include "data/majors/major_names.h"
#include "data/year_context.h"
#include "setup/majors/major_report.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

namespace {

// The name column's index, used when the name cell is checked on keys and clicks.
constexpr int kNameCol = 2;

using Col = kit::GridColumn<Tsebuform::Line>;

std::string numberText(int n)
{
    char buf[16];
    // Five blanks, the number right-aligned in two places, then one blank: 7 gives "      7 " and
    // 12 gives "     12 ".
    std::snprintf(buf, sizeof buf, "     %2d ", n);
    return buf;
}

std::string partNameOf(int part)
{
    // Parts outside 1..kMaxPartRows-1 have no name and give an empty string.
    return part >= 1 && part < data::kMaxPartRows ? data::yearContext().partNames()[part] : std::string();
}

}  // namespace

Tsebuform::Tsebuform(QWidget* parent) : frame::MdiChild(parent)
{
    setShape({"sebuform", "세부 전공 입력 작업", {640, 600}, frame::Placement::Maximised});
    // 닫기, a part change and the program's end keep the names without asking.
    setSaveQuestion(frame::SaveQuestion::silent());
    buildForm();
}

Tsebuform::~Tsebuform() = default;

void Tsebuform::buildForm()
{
    auto* top = kit::panel(this, "Panel1", "", {0, 0, 640, 48});
    SpeedButton1 = kit::button(top, "SpeedButton1", "닫기", {8, 4, 80, 40}, "작업종료|계열명입력작업을 종료합니다");
    SpeedButton2 = kit::button(top, "SpeedButton2", "저장", {92, 4, 80, 40}, "저장|작업내용을 저장합니다");
    SpeedButton4 = kit::button(top, "SpeedButton4", "인쇄", {176, 4, 80, 40},
                               "출력|세부전공코드 및 세부전공명을 출력합니다");
    ComboBox1 = kit::combo(top, "ComboBox1", {324, 12, 220, 24});
    Label1 = kit::label(top, "Label1", "계열", {280, 14, 40, 20}, ComboBox1);
    ComboBox1->setMaxVisibleItems(10);

    // Three columns and one row more than the 60 majors.
    StringGrid1 = kit::stringGrid(this, "StringGrid1", {8, 56, 540, 520}, 3, data::kMajorRows + 1, 2, 1);
    StringGrid1->setDefaultRowHeight(18);
    // Enter is handled by StringGrid1KeyDown rather than by the grid's own move.
    StringGrid1->setEnterMovesNext(false);
    StringGrid1->onKeyDown = [this](QKeyEvent* e) { return StringGrid1KeyDown(e); };
    kit::ColumnRule fits;
    // A name the rule refuses brings up the stop message "한글10자 이내 입력 바랍니다".
    fits.accepts = [](const std::string& name) { return data::MajorNameFits(name); };
    fits.refusal = txt::fromUtf8("한글10자 이내 입력 바랍니다");
    fits.refusalCaption = txt::fromUtf8("경고");
    fits.refusalFlags = os::MB_OK | os::MB_ICONSTOP;
    // Part and number are display-only, and only the name carries the 20-byte check.
    grid_ = std::make_unique<kit::BoundGrid<Line>>(StringGrid1, std::vector<Col>{
                                                                    Col::text("    계열명", 160, &Line::part).shownOnly(),
                                                                    Col::text("  세부전공코드", 140, &Line::number).shownOnly(),
                                                                    Col::text("      세부전공명", 200, &Line::name).checked(fits),
                                                                });
    // A click checks the name cell of the clicked row.
    connect(StringGrid1, &QTableWidget::cellClicked, this, os::guard([this] { StringGrid1Click(); }));

    connect(ComboBox1, &QComboBox::activated, this, os::guard([this] { ComboBox1Change(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { BitBtn2Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, os::guard([this] { SpeedButton4Click(); }));
}

void Tsebuform::FormCreate()
{
    currentMajorPart_ = 1;
    StringGrid1->setEditable(true);
    kit::fillPartList(ComboBox1);
    currentMajorPart_ = 1;
    load();
}

void Tsebuform::FormActivate() { StringGrid1->setFocus(); }

std::vector<Tsebuform::Line> Tsebuform::linesOf(int part) const
{
    // Sixty empty lines; each stored row fills the line at its number minus 1, and numbers without
    // a row stay empty.
    std::vector<Line> lines(data::kMajorRows);
    const std::string partName = partNameOf(part);
    for (const data::MajorName& m : data::LoadMajorNames(data::yearContext(), part))
        lines[static_cast<std::size_t>(m.no - 1)] = {partName, numberText(m.no), m.name};
    return lines;
}

void Tsebuform::load()
{
    // No other part's names stay on screen (or in print).
    grid_->showRows(std::vector<Line>(data::kMajorRows));
    // Shows the current part's names after the empty rows.
    grid_->showRows(linesOf(currentMajorPart_));
}

bool Tsebuform::isModified() const { return grid_->changed(); }

void Tsebuform::save()
{
    // The open edit must end first, or the name being typed would not be saved.
    StringGrid1->finishEdit();
    data::MajorNames names;
    const std::vector<Line> lines = grid_->rows();
    // The name of each of the 60 grid lines goes to the same index of names.
    for (int n = 0; n < data::kMajorRows; ++n) names[static_cast<std::size_t>(n)] = lines[static_cast<std::size_t>(n)].name;
    data::SaveMajorNames(data::yearContext(), currentMajorPart_, names);
    // Reached only when SaveMajorNames did not throw; after a failure the grid keeps its change
    // flag.
    grid_->clearChanged();
}

// Only the change flag is cleared; the typed names stay on screen.
void Tsebuform::discardChanges() { grid_->clearChanged(); }

void Tsebuform::ComboBox1Change()
{
    // The names shown are saved and the chosen part's read before the screen
    // changes: when either fails, the list shows the part still on screen.
    const int chosen = ComboBox1->currentIndex() + 1;
    // currentMajorPart_ - 1 is the list position to go back to when the step throws.
    kit::switchShown(ComboBox1, currentMajorPart_ - 1, [&] {
        requireLoaded();
        save();
        // The new part is read before currentMajorPart_ or the grid change, so a failed read
        // leaves the old part shown and current.
        std::vector<Line> lines = linesOf(chosen);
        currentMajorPart_ = chosen;
        grid_->showRows(std::move(lines));
    });
}

bool Tsebuform::StringGrid1KeyDown(QKeyEvent* event)
{
    const int row = StringGrid1->row();
    // Any key but Enter checks the name cell of the current row and is then left to the grid.
    if (!kit::isEnter(event)) {
        StringGrid1->checkCell(kNameCol, row);
        return false;
    }
    // Enter commits the edit and checks the name; the cursor moves down only when both succeed and
    // the row is not 60, the last major.
    const bool fits = StringGrid1->commitEdit() && StringGrid1->checkCell(kNameCol, row);
    if (fits && row < data::kMajorRows) StringGrid1->selectCell(StringGrid1->col(), row + 1);
    // Enter is consumed even when the move is refused.
    return true;
}

void Tsebuform::StringGrid1Click() { StringGrid1->checkCell(kNameCol, StringGrid1->row()); }

void Tsebuform::BitBtn2Click()
{
    // The message shows only when the save did not throw.
    requireLoaded();
    save();
    kit::message("저장이 완료되었습니다.", "사용자 확인", os::MB_OK);
}

void Tsebuform::BitBtn1Click() { closeSaving(); }

void Tsebuform::SpeedButton4Click()
{
    // The name being typed must reach the rows before they are printed.
    StringGrid1->finishEdit();
    std::vector<setup::MajorListRow> rows;
    rows.reserve(data::kMajorRows);
    // All 60 lines are passed; BuildMajorReport leaves out those without a real name.
    for (const Line& line : grid_->rows()) rows.push_back({line.part, line.number, line.name});
    report::showPreview(setup::BuildMajorReport(partNameOf(currentMajorPart_), rows));
}
