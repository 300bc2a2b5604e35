#include "setup/teachers/teacher_window.h"

#include "common/kit/form_kit.h"
#include "common/kit/string_grid.h"
#include "common/report/preview.h"
#include "common/system/guard.h"
#include "common/text/cp949.h"
#include "data/year_context.h"
#include "setup/teachers/teacher_report.h"
#include "setup/window_shape.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kNameCols[] = {3, 4};

using kit::isEnter;

}  // namespace

TdanimForm1::TdanimForm1(QWidget* parent) : frame::MdiChild(parent) { buildForm(); }

void TdanimForm1::buildForm()
{
    setObjectName(QStringLiteral("danimForm1"));
    setWindowTitle(kit::u("담임명 입력 작업"));
    resize(760, 560);

    auto* top = kit::panel(this, "Panel1", "", {0, 0, 760, 48});
    SpeedButton1 = kit::button(top, "SpeedButton1", "닫기", {8, 4, 80, 40}, "닫기|담임명 입력작업을 종료합니다");
    SpeedButton2 = kit::button(top, "SpeedButton2", "저장", {92, 4, 80, 40}, "저장|작업내용을 저장합니다");
    SpeedButton4 = kit::button(top, "SpeedButton4", "인쇄", {176, 4, 80, 40}, "출력|계열별 담임명 목록을 출력합니다");
    SpeedButton3 = kit::button(top, "SpeedButton3", "도움", {260, 4, 80, 40});
    SpeedButton3->hide();

    GroupBox1 = kit::groupBox(this, "GroupBox1", "입력 계열 선택", {8, 56, 260, 56});
    ComboBox1 = kit::combo(GroupBox1, "ComboBox1", {10, 22, 240, 24});

    Animate1 = kit::label(this, "Animate1", "자료를 찾고 있습니다...", {290, 70, 220, 24});
    Animate1->hide();

    StringGrid1 = kit::stringGrid(this, "StringGrid1", {8, 120, 560, 420}, 5, 2, 3, 1);
    StringGrid1->setDefaultRowHeight(20);
    StringGrid1->setColoured(true);
    StringGrid1->setNavyCurrentCell(true);
    StringGrid1->setEnterMovesNext(false);
    StringGrid1->onKeyDown = [this](QKeyEvent* e) { return StringGrid1KeyDown(e); };

    connect(ComboBox1, &QComboBox::activated, this, [this] { os::guarded([this] { ComboBox1Change(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { os::guarded([this] { BitBtn1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { os::guarded([this] { SpeedButton2Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { os::guarded([this] { SpeedButton4Click(); }); });
}

bool TdanimForm1::changed() const { return StringGrid1->changed(); }

void TdanimForm1::FormCreate() { currentPart_ = 1; }

void TdanimForm1::showEvent(QShowEvent* event)
{
    frame::MdiChild::showEvent(event);
    setup::showMaximised(this);
}

void TdanimForm1::FormActivate() { loading(); }

void TdanimForm1::loading()
{
    // Coming back with unsaved edits: they are asked about before the grid is
    // rebuilt from the tables.
    if (changed()) askToSave();

    Animate1->show();
    Animate1->repaint();
    struct HideAnimation {
        QLabel* a;
        ~HideAnimation() { a->hide(); }
    } hide{Animate1};

    listed_.clear();
    for (data::PartRow& p : data::readPartRows(data::yearContext()))
        if (p.name.size() > 2) listed_.push_back(std::move(p));
    if (listed_.empty()) {
        Animate1->hide();
        kit::message("계열명 입력작업이 안되어 있는 상태입니다.\r\n먼저 계열명 입력작업을 하십시요.\r\n이 작업은 종료됩니다!",
                     "에러", os::MB_OK | os::MB_ICONSTOP);
        // Closed once the opening that activated the window is over.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        for (const data::PartRow& p : listed_) kit::addItem(ComboBox1, p.name);
        ComboBox1->setCurrentIndex(0);
    }
    StringGrid1->setTitles({" 계  열 ", " 학  년 ", " 학  반 ", " 담임명1 ", " 담임명2 "});
    StringGrid1->setColWidths({160, 80, 80, 100, 100});
    StringGrid1->setEditable(true);
    if (data::TeacherTableEmpty(data::yearContext())) data::SeedTeacherTable(data::yearContext());
    Animate1->hide();
    ComboBox1Change();
}

void TdanimForm1::showRowsOf(const data::PartRow& part)
{
    currentPart_ = part.part;
    rows_ = data::TeacherRowsOfPart(part);
    StringGrid1->setRowCount(static_cast<int>(rows_.size()) + 1);
    StringGrid1->clearCells();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        StringGrid1->setCells(0, r, part.name);
        StringGrid1->setCells(1, r, data::TeacherGradeText(rows_[i].grade));
        StringGrid1->setCells(2, r, data::TeacherClassText(rows_[i].cls));
    }
}

std::vector<data::TeacherName> TdanimForm1::rowsFromGrid() const
{
    std::vector<data::TeacherName> rows = rows_;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].name = StringGrid1->cells(kNameCols[0], static_cast<int>(i) + 1);
        rows[i].name2 = StringGrid1->cells(kNameCols[1], static_cast<int>(i) + 1);
    }
    return rows;
}

void TdanimForm1::save()
{
    StringGrid1->finishEdit();
    data::SaveTeacherNames(data::yearContext(), rowsFromGrid());
    StringGrid1->clearChanged();
    kit::message("저장이 완료되었습니다", "사용자확인", os::MB_OK | os::MB_ICONEXCLAMATION);
}

void TdanimForm1::askToSave()
{
    StringGrid1->finishEdit();
    if (frame::askSaveChanges(os::MB_OKCANCEL | os::MB_ICONQUESTION) == frame::SaveAnswer::Save)
        save();
    else
        StringGrid1->clearChanged();
}

void TdanimForm1::ComboBox1Change()
{
    StringGrid1->setFocus();
    if (changed()) askToSave();
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= static_cast<int>(listed_.size())) return;
    // The part is the one the chosen item stands for (the list leaves out
    // parts without a name, so positions and part numbers differ).
    showRowsOf(listed_[static_cast<std::size_t>(index)]);
    data::LoadTeacherNames(data::yearContext(), rows_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        StringGrid1->setCells(kNameCols[0], static_cast<int>(i) + 1, rows_[i].name);
        StringGrid1->setCells(kNameCols[1], static_cast<int>(i) + 1, rows_[i].name2);
    }
    StringGrid1->clearChanged();
}

bool TdanimForm1::StringGrid1KeyDown(QKeyEvent* event)
{
    StringGrid1->markChanged();
    if (!isEnter(event)) return false;
    StringGrid1->finishEdit();
    const int row = StringGrid1->row();
    if (row < StringGrid1->rowCount() - 1) StringGrid1->selectCell(StringGrid1->col(), row + 1);
    return true;
}

void TdanimForm1::SpeedButton2Click()
{
    StringGrid1->finishEdit();
    if (!changed()) return;
    save();
}

void TdanimForm1::FormCloseQuery(bool& canClose)
{
    StringGrid1->finishEdit();
    if (changed()) askToSave();
    canClose = true;
}

void TdanimForm1::BitBtn1Click() { close(); }

void TdanimForm1::SpeedButton4Click()
{
    // The list shows what tcname.dbf holds; edits not saved stay marked.
    report::showPreview(setup::BuildTeacherReport(data::yearContext()));
}
