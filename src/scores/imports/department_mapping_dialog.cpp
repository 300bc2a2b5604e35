/*
 * Runs the 학과지정하기 dialog over a DepartmentMapping built from the year and the unknown register
 * names. The left grid shows each unknown NEIS name beside the part assigned to it so far, and the
 * right grid shows the part choices. 적용 hands both selected rows to the mapping, redraws the
 * changed name row and moves each selection to the row the mapping returns. 취소 rejects; 처리하기
 * stores the processed map before accepting, so departments() holds a result only after
 * acceptance.
 */
#include "scores/imports/department_mapping_dialog.h"

#include "common/kit/form_kit.h"
#include "common/kit/string_grid.h"
#include "common/system/guard.h"
#include "base/text/cp949.h"

#include <QPushButton>

TneisallcopyForm2::TneisallcopyForm2(const data::YearContext& year, std::vector<std::string> unknownNames,
                                     QWidget* parent)
    : kit::ModalForm(parent), mapping_(year, std::move(unknownNames))
{
    // buildForm creates the grids that FormCreate fills, so this order is required.
    buildForm();
    FormCreate();
}

TneisallcopyForm2::~TneisallcopyForm2() = default;

void TneisallcopyForm2::buildForm()
{
    setObjectName(QStringLiteral("neisallcopyForm2"));
    setWindowTitle(kit::u("학과지정하기"));
    setFixedSize(760, 470);

    StringGrid1 = kit::stringGrid(this, "StringGrid1", {12, 12, 424, 390}, 2, 2, 1, 1);
    SpeedButton1 = kit::button(this, "SpeedButton1", "적용", {448, 180, 64, 36});
    StringGrid2 = kit::stringGrid(this, "StringGrid2", {524, 12, 224, 390}, 1, 2, 0, 1);
    SpeedButton2 = kit::button(this, "SpeedButton2", "취소", {536, 418, 100, 40});
    SpeedButton3 = kit::button(this, "SpeedButton3", "처리하기", {648, 418, 100, 40});
    for (kit::StringGrid* g : {StringGrid1, StringGrid2}) g->setEditable(false);

    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton3Click(); }));
}

void TneisallcopyForm2::FormCreate()
{
    // Row 0 is the header, so grid row r shows unknown name r-1, with its part column empty until
    // 적용.
    std::vector<std::vector<std::string>> names{{txt::fromUtf8("  NEIS학과명"), txt::fromUtf8("   Kv학과명")}};
    for (const std::string& name : mapping_.unknownNames()) names.push_back({name, std::string()});
    StringGrid1->showAllCells(names);
    StringGrid1->setColWidths({200, 200});

    std::vector<std::vector<std::string>> parts{{txt::fromUtf8("적용할 학과")}};
    for (const std::string& choice : mapping_.partChoices()) parts.push_back({choice});
    StringGrid2->showAllCells(parts);
    StringGrid2->setColWidth(0, 200);

    StringGrid1->selectCell(1, 1);
    StringGrid2->selectCell(0, 1);
}

void TneisallcopyForm2::SpeedButton1Click()
{
    const int row = StringGrid1->row();
    // The rows go to the mapping as the grids number them, header included. The check below skips
    // the redraw when the name row is the header or past the last name; for example, row 3 shows
    // assigned()[2].
    const imports::DepartmentMapping::Rows next = mapping_.apply(row, StringGrid2->row());
    if (row >= 1 && row <= static_cast<int>(mapping_.assigned().size()))
        StringGrid1->setCells(1, row, mapping_.assigned()[static_cast<std::size_t>(row - 1)]);
    StringGrid1->selectCell(1, next.unknownRow);
    StringGrid2->selectCell(0, next.partRow);
}

void TneisallcopyForm2::SpeedButton2Click() { reject(); }

void TneisallcopyForm2::SpeedButton3Click()
{
    // process runs only here, so after 취소 departments_ keeps its default value.
    departments_ = mapping_.process();
    accept();
}
