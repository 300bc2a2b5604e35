#include "setup/majors/major_window.h"

#include "common/kit/form_kit.h"
#include "common/kit/string_grid.h"
#include "common/report/preview.h"
#include "common/system/guard.h"
#include "common/text/cp949.h"
#include "data/majors/major_names.h"
#include "data/year_context.h"
#include "setup/majors/major_report.h"
#include "setup/window_shape.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int kNameCol = 2;

using kit::isEnter;

std::string numberText(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "     %2d ", n);
    return buf;
}

}  // namespace

Tsebuform::Tsebuform(QWidget* parent) : frame::MdiChild(parent) { buildForm(); }

void Tsebuform::buildForm()
{
    setObjectName(QStringLiteral("sebuform"));
    setWindowTitle(kit::u("세부 전공 입력 작업"));
    resize(640, 600);

    auto* top = kit::panel(this, "Panel1", "", {0, 0, 640, 48});
    SpeedButton1 = kit::button(top, "SpeedButton1", "닫기", {8, 4, 80, 40}, "작업종료|계열명입력작업을 종료합니다");
    SpeedButton2 = kit::button(top, "SpeedButton2", "저장", {92, 4, 80, 40}, "저장|작업내용을 저장합니다");
    SpeedButton4 = kit::button(top, "SpeedButton4", "인쇄", {176, 4, 80, 40},
                               "출력|세부전공코드 및 세부전공명을 출력합니다");
    ComboBox1 = kit::combo(top, "ComboBox1", {324, 12, 220, 24});
    Label1 = kit::label(top, "Label1", "계열", {280, 14, 40, 20}, ComboBox1);
    ComboBox1->setMaxVisibleItems(10);

    StringGrid1 = kit::stringGrid(this, "StringGrid1", {8, 56, 540, 520}, 3, data::kMajorRows + 1, 2, 1);
    StringGrid1->setDefaultRowHeight(18);
    StringGrid1->setEnterMovesNext(false);
    StringGrid1->onKeyDown = [this](QKeyEvent* e) { return StringGrid1KeyDown(e); };
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this] { os::guarded([this] { StringGrid1Click(); }); });
    // A name typed and left (click elsewhere, Tab) is checked as it lands in its cell.
    connect(StringGrid1, &kit::StringGrid::cellEdited, this, [this](int col, int row) {
        os::guarded([&] {
            if (!inKey_ && col == kNameCol) check(row);
        });
    });

    connect(ComboBox1, &QComboBox::activated, this, [this] { os::guarded([this] { ComboBox1Change(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { os::guarded([this] { BitBtn1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { os::guarded([this] { BitBtn2Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { os::guarded([this] { SpeedButton4Click(); }); });
}

void Tsebuform::showEvent(QShowEvent* event)
{
    frame::MdiChild::showEvent(event);
    setup::showMaximised(this);
}

void Tsebuform::FormCreate()
{
    currentMajorPart_ = 1;
    StringGrid1->setTitles({"    계열명", "  세부전공코드", "      세부전공명"});
    StringGrid1->setColWidths({160, 140, 200});
    StringGrid1->setEditable(true);
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        for (int p = 1; p <= data::yearContext().maxPartCount() && p < data::kMaxPartRows; ++p) kit::addItem(ComboBox1, data::yearContext().partNames()[p]);
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    }
    currentMajorPart_ = 1;
    load();
}

void Tsebuform::FormActivate() { StringGrid1->setFocus(); }

void Tsebuform::load()
{
    // No other part's names stay on screen (or in print).
    const std::string partName = currentMajorPart_ < data::kMaxPartRows ? data::yearContext().partNames()[currentMajorPart_] : std::string();
    for (int r = 1; r <= data::kMajorRows; ++r)
        for (int c = 0; c < 3; ++c) StringGrid1->setCells(c, r, {});
    for (const data::MajorName& m : data::LoadMajorNames(data::yearContext(), currentMajorPart_)) {
        StringGrid1->setCells(0, m.no, partName);
        StringGrid1->setCells(1, m.no, numberText(m.no));
        StringGrid1->setCells(kNameCol, m.no, m.name);
    }
    StringGrid1->clearChanged();
}

data::MajorNames Tsebuform::namesFromGrid() const
{
    data::MajorNames names;
    for (int r = 1; r <= data::kMajorRows; ++r) names[static_cast<std::size_t>(r - 1)] = StringGrid1->cells(kNameCol, r);
    return names;
}

void Tsebuform::save()
{
    StringGrid1->finishEdit();
    data::SaveMajorNames(data::yearContext(), currentMajorPart_, namesFromGrid());
    StringGrid1->clearChanged();
}

bool Tsebuform::check() { return check(StringGrid1->row()); }

bool Tsebuform::check(int row)
{
    if (row < 1 || row > data::kMajorRows) return true;
    if (data::MajorNameFits(StringGrid1->cells(kNameCol, row))) return true;
    StringGrid1->setCells(kNameCol, row, {});
    kit::message("한글10자 이내 입력 바랍니다", "경고", os::MB_OK | os::MB_ICONSTOP);
    return false;
}

void Tsebuform::ComboBox1Change()
{
    save();
    currentMajorPart_ = ComboBox1->currentIndex() + 1;
    load();
}

bool Tsebuform::StringGrid1KeyDown(QKeyEvent* event)
{
    if (!isEnter(event)) {
        check();
        return false;
    }
    inKey_ = true;
    StringGrid1->finishEdit();
    inKey_ = false;
    const bool fits = check();
    const int row = StringGrid1->row();
    if (fits && row < data::kMajorRows) StringGrid1->selectCell(StringGrid1->col(), row + 1);
    return true;
}

void Tsebuform::StringGrid1Click() { check(); }

void Tsebuform::BitBtn2Click()
{
    save();
    kit::message("저장이 완료되었습니다.", "사용자 확인", os::MB_OK);
}

void Tsebuform::BitBtn1Click()
{
    save();
    saved_ = true;
    close();
}

void Tsebuform::FormCloseQuery(bool& canClose)
{
    // Closed any other way (the title bar, the program's end): the names are
    // kept as 닫기 keeps them.
    if (!saved_) save();
    canClose = true;
}

void Tsebuform::SpeedButton4Click()
{
    StringGrid1->finishEdit();
    std::vector<setup::MajorListRow> rows;
    rows.reserve(data::kMajorRows);
    for (int r = 1; r <= data::kMajorRows; ++r)
        rows.push_back({StringGrid1->cells(0, r), StringGrid1->cells(1, r), StringGrid1->cells(kNameCol, r)});
    const std::string partName = currentMajorPart_ < data::kMaxPartRows ? data::yearContext().partNames()[currentMajorPart_] : std::string();
    report::showPreview(setup::BuildMajorReport(partName, rows));
}
