/*
 * An MDI window that edits the school's part count and, per part, its name, code and class ranges,
 * through a BoundGrid of PartRow with nine columns. FormCreate fills the count list with
 * 1..kMaxParts, selects the count stored in the school record, refreshes the year context's parts
 * and shows their rows. Choosing a count stores it at once and redraws the grid with the code
 * column shown. 저장, the hidden 저장 button and closing all reach save. save checks and writes the
 * whole grid, and throws SaveRefused with a message when a row fails. The search dialog writes
 * names and codes straight into the grid's current row.
 */
#include "setup/parts/parts_window.h"

#include "common/kit/form_kit.h"
#include "common/system/guard.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/parts/year_parts.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "setup/parts/part_search_window.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kFirstClassCol = 3;   // columns 3..8: first and last class of grades 1..3
constexpr int kColCount = 9;
const char* const kClassMask = "99;0;";

using Col = kit::GridColumn<data::PartRow>;

std::string partNumberCell(int part)
{
    char buf[16];
    // Part 7 shows as "  7 ".
    std::snprintf(buf, sizeof buf, "  %d ", part);
    return buf;
}

// The first (end 0) or last (end 1) class of a grade.
Col classColumn(const char* title, int grade, int end)
{
    Col c;
    c.titleUtf8 = title;
    c.width = 120;
    c.mask = kClassMask;
    // grade picks 0..2; end 0 reads the first class and any other value reads the last. A class of
    // 0 shows as "0".
    c.get = [grade, end](const data::PartRow& r) {
        const data::ClassRange& g = r.grades[static_cast<std::size_t>(grade)];
        return std::to_string(end == 0 ? g.first : g.last);
    };
    // The cell text is turned back into a number with txt::readLeadingInt before it is stored in
    // the row.
    c.set = [grade, end](data::PartRow& r, const std::string& text) {
        data::ClassRange& g = r.grades[static_cast<std::size_t>(grade)];
        (end == 0 ? g.first : g.last) = txt::readLeadingInt(text);
    };
    return c;
}

}  // namespace

TpartForm1::TpartForm1(QWidget* parent) : frame::MdiChild(parent)
{
    setShape({"partForm1", "계열명 입력 작업", {1000, 600}, frame::Placement::Band, frame::TitleButtons::None, false, 50, 900});
    // 닫기 and the end of the program both store the grid without asking; a
    // grid (or a file) that cannot be stored is not dropped unasked.
    setSaveQuestion(frame::SaveQuestion::silent());
    buildForm();
}

TpartForm1::~TpartForm1() = default;

void TpartForm1::buildForm()
{
    kit::label(this, "Label1", "7차일반학과가 있을경우 반드시 1번계열로 설정하세요.", {10, 8, 600, 20});
    QLabel* warn = kit::label(this, "Label2", "주의=>처음 설정한 시작반과 종료반을 나중에 수정하면 안됩니다!!", {10, 30, 600, 20});
    kit::setTextColour(warn, Qt::red);
    ComboBox_Part_Count = kit::combo(this, "ComboBox_Part_Count", {140, 58, 80, 24});
    kit::label(this, "Label3", "최대 계열수 선택 : ", {10, 60, 130, 24}, ComboBox_Part_Count);
    ComboBox_Part_Count->setMaxVisibleItems(21);
    SpeedButton3 = kit::button(this, "SpeedButton3", " 계열 이름 검색", {620, 50, 130, 40});
    SpeedButton2 = kit::button(this, "SpeedButton2", " 저 장", {760, 50, 110, 40});
    SpeedButton1 = kit::button(this, "SpeedButton1", " 닫 기", {880, 50, 110, 40});
    BitBtn1 = kit::button(this, "BitBtn1", "닫기", {880, 10, 60, 24});
    BitBtn2 = kit::button(this, "BitBtn2", "저장", {810, 10, 60, 24});
    // The hidden buttons stay connected to the same handlers as the visible ones.
    BitBtn1->hide();
    BitBtn2->hide();

    StringGrid1 = kit::stringGrid(this, "StringGrid1", {10, 100, 980, 480}, kColCount, 1, 3, 1);
    StringGrid1->setDefaultRowHeight(21);
    StringGrid1->setColoured(true);
    // The number column and the code column are both titled 계열코드 here. These titles are shown only
    // while fillGrid writes the bound titles; after a count change, column 0 is retitled 계열No.
    Col number = Col::shown("계열코드", 100, [](const data::PartRow& r) { return partNumberCell(r.part); });
    Col name = Col::text("계열명", 180, &data::PartRow::name);
    // Width 0 matches the code column being hidden when the window opens.
    Col code = Col::text("계열코드", 0, &data::PartRow::code);
    // Names and codes come from the part-name search, which writes them
    // into the current row: trimmed as they are read back.
    name.set = [](data::PartRow& r, const std::string& t) { r.name = txt::trim(t); };
    code.set = [](data::PartRow& r, const std::string& t) { r.code = txt::trim(t); };
    // The column order here must match the titles and widths fillGrid sets after a count change:
    // number, name, code, then first and last class of grades 1..3.
    grid_ = std::make_unique<kit::BoundGrid<data::PartRow>>(
        StringGrid1, std::vector<Col>{number, name, code, classColumn("1학년시작반", 0, 0), classColumn("1학년종료반", 0, 1),
                                      classColumn("2학년시작반", 1, 0), classColumn("2학년종료반", 1, 1),
                                      classColumn("3학년시작반", 2, 0), classColumn("3학년종료반", 2, 1)});

    // activated fires only on a user's choice, so setCurrentIndex in FormCreate does not store a
    // count.
    connect(ComboBox_Part_Count, &QComboBox::activated, this, os::guard([this](int) { ComboBox_Part_CountChange(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton3Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { BitBtn2Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, os::guard([this] { BitBtn2Click(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
}

void TpartForm1::FormCreate()
{
    // Item n sits at index n - 1.
    for (int n = 1; n <= data::kMaxParts; ++n) ComboBox_Part_Count->addItem(QString::number(n));
    int stored = 0;
    try {
        if (auto school = data::readSchool(data::yearContext())) stored = school->partCount;
    } catch (const std::exception&) {
        // A school record that cannot be read counts as 0.
        stored = 0;   // the list keeps its last item, the count stays as it is
    }
    // A stored count outside 1..kMaxParts, or no school record, selects the last item. For
    // example, a stored 5 selects index 4, which shows "5".
    ComboBox_Part_Count->setCurrentIndex(stored >= 1 && stored <= data::kMaxParts ? stored - 1 : data::kMaxParts - 1);
    // The parts are refreshed before fillGrid so the grid shows the rows for the refreshed count.
    data::refreshPartsOnOpen(data::yearContext());
    fillGrid(false);
    StringGrid1->setEditable(true);
}

void TpartForm1::fillGrid(bool afterCountChange)
{
    // Rows are rebuilt from the year context for parts 1..maxPartCount.
    grid_->showRows(data::partRowsOfYear(data::yearContext(), data::yearContext().maxPartCount()));
    if (afterCountChange) {
        StringGrid1->setTitles({"계열No", "계열명", "계열코드", "1학년시작반", "1학년종료반", "2학년시작반", "2학년종료반",
                                "3학년시작반", "3학년종료반"});
        StringGrid1->setColWidths({60, 180, 100, 120, 120, 120, 120, 120, 120});
    } else {
        grid_->writeTitles();
    }
    // The code column is hidden when the window opens and shown after any count change.
    StringGrid1->setColumnHidden(2, !afterCountChange);
    // A grid always has a current cell; it starts on the first part row.
    if (data::yearContext().maxPartCount() >= 1 && (StringGrid1->row() < 1 || StringGrid1->row() > data::yearContext().maxPartCount()))
        StringGrid1->selectCell(kFirstClassCol, 1);
    // The current-cell fix-up above runs only when there is at least one part, and it moves to
    // grade 1's first class on row 1.
    StringGrid1->viewport()->update();
}

void TpartForm1::resizeEvent(QResizeEvent* event)
{
    frame::MdiChild::resizeEvent(event);
    // The grid fills the window below the 100-pixel band and never shrinks below 200 by 100.
    StringGrid1->setGeometry(10, 100, std::max(200, width() - 20), std::max(100, height() - 110));
}

void TpartForm1::ComboBox_Part_CountChange()
{
    // Index 0 holds "1", so the count is index + 1.
    const int count = ComboBox_Part_Count->currentIndex() + 1;
    if (!data::setPartCount(data::yearContext(), count))
        kit::message("최대 계열수를 학교자료에 저장하지 못했습니다.", "저장에러", os::MB_OK | os::MB_ICONSTOP);
    // The grid is redrawn even when the count could not be stored.
    fillGrid(true);
}

std::vector<data::PartRow> TpartForm1::gridRows() const { return grid_->rows(); }

void TpartForm1::save()
{
    // Commits any open cell editor so its text is in the rows read next.
    StringGrid1->finishEdit();
    // The rows pass through the column setters, so names and codes arrive trimmed and class cells
    // as numbers.
    const data::PartCheck check = data::savePartTable(data::yearContext(), gridRows());
    if (!check.ok()) throw frame::SaveRefused(data::partCheckMessage(check), os::MB_ICONQUESTION);
    // The changed marks are cleared only after the check has passed.
    StringGrid1->clearChanged();
}

void TpartForm1::BitBtn2Click()
{
    try {
        // Only SaveRefused is caught here. Any other exception leaves through the guard the click
        // is connected with, and the completion message is not shown.
        requireLoaded();
        save();
    } catch (const frame::SaveRefused& refused) {
        kit::showMessage(refused.text());
        return;
    }
    kit::message(" 저장이 완료되었습니다. ", "사용자 확인", os::MB_OK | os::MB_ICONEXCLAMATION);
}

void TpartForm1::BitBtn1Click() { close(); }

void TpartForm1::SpeedButton3Click()
{
    // The dialog gets the grid but no owner widget. exec blocks until it closes, and the
    // unique_ptr then destroys it.
    auto dialog = std::make_unique<TpartForm2>(StringGrid1);
    dialog->exec();
}
