/*
 * Lets the user type the two homeroom teachers of every class of one part at a time. Each
 * activation runs loading, which offers to save pending edits and lists the named parts in
 * ComboBox1. It then caps the name columns, seeds tcname.dbf when it is empty and shows a part
 * through ComboBox1Change. ComboBox1Change builds the class rows of the chosen part, fills their
 * names from the table and hands them to the BoundGrid; save writes those rows back and clears the
 * changed mark. listed_ ties combo positions to part rows, while currentPart_ and partName_ follow
 * the part shown.
 */
#include "setup/teachers/teacher_window.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/progress.h"
#include "common/report/preview.h"
#include "common/system/guard.h"
#include "data/parts/part_table.h"
#include "data/year_context.h"
#include "setup/teachers/teacher_report.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

using Col = kit::GridColumn<data::TeacherName>;

}  // namespace

TdanimForm1::TdanimForm1(QWidget* parent) : frame::MdiChild(parent)
{
    setShape({"danimForm1", "담임명 입력 작업", {760, 560}, frame::Placement::Maximised});
    setSaveQuestion(frame::SaveQuestion::ask("바뀐내용을 저장하시겠습니까?", "저장", os::MB_OKCANCEL | os::MB_ICONQUESTION));
    buildForm();
}

TdanimForm1::~TdanimForm1() = default;

void TdanimForm1::buildForm()
{
    auto* top = kit::panel(this, "Panel1", "", {0, 0, 760, 48});
    SpeedButton1 = kit::button(top, "SpeedButton1", "닫기", {8, 4, 80, 40}, "닫기|담임명 입력작업을 종료합니다");
    SpeedButton2 = kit::button(top, "SpeedButton2", "저장", {92, 4, 80, 40}, "저장|작업내용을 저장합니다");
    SpeedButton4 = kit::button(top, "SpeedButton4", "인쇄", {176, 4, 80, 40}, "출력|계열별 담임명 목록을 출력합니다");
    SpeedButton3 = kit::button(top, "SpeedButton3", "도움", {260, 4, 80, 40});
    // The help button is built but never shown.
    SpeedButton3->hide();

    GroupBox1 = kit::groupBox(this, "GroupBox1", "입력 계열 선택", {8, 56, 260, 56});
    ComboBox1 = kit::combo(GroupBox1, "ComboBox1", {10, 22, 240, 24});

    Animate1 = kit::progressBar(this, "Animate1", {290, 64, 260, 40});

    StringGrid1 = kit::stringGrid(this, "StringGrid1", {8, 120, 560, 420}, 5, 2, 3, 1);
    StringGrid1->setDefaultRowHeight(20);
    StringGrid1->setColoured(true);
    StringGrid1->setNavyCurrentCell(true);
    // Enter is handled in StringGrid1KeyDown instead.
    StringGrid1->setEnterMovesNext(false);
    StringGrid1->onKeyDown = [this](QKeyEvent* e) { return StringGrid1KeyDown(e); };
    // Only columns 3 and 4 are bound to fields (name and name2); the other three are computed from
    // the row and partName_.
    grid_ = std::make_unique<kit::BoundGrid<data::TeacherName>>(
        StringGrid1, std::vector<Col>{
                         Col::shown(" 계  열 ", 160, [this](const data::TeacherName&) { return partName_; }),
                         Col::shown(" 학  년 ", 80, [](const data::TeacherName& t) { return data::TeacherGradeText(t.grade); }),
                         Col::shown(" 학  반 ", 80, [](const data::TeacherName& t) { return data::TeacherClassText(t.cls); }),
                         Col::text(" 담임명1 ", 100, &data::TeacherName::name),
                         Col::text(" 담임명2 ", 100, &data::TeacherName::name2),
                     });

    connect(ComboBox1, &QComboBox::activated, this, os::guard([this] { ComboBox1Change(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, os::guard([this] { SpeedButton4Click(); }));
}

bool TdanimForm1::changed() const { return grid_->changed(); }

void TdanimForm1::FormCreate() { currentPart_ = 1; }

void TdanimForm1::FormActivate() { loading(); }

void TdanimForm1::loading()
{
    // Coming back with unsaved edits: they are asked about before the grid is
    // rebuilt from the tables.
    offerSave();

    // Only parts whose name is longer than two bytes are listed.
    listed_.clear();
    for (data::PartRow& p : data::readPartRows(data::yearContext()))
        if (p.name.size() > 2) listed_.push_back(std::move(p));
    if (listed_.empty()) {
        // With no such part the window refuses to open and the grid is left untouched.
        refuseToOpen("계열명 입력작업이 안되어 있는 상태입니다.\r\n먼저 계열명 입력작업을 하십시요.\r\n이 작업은 종료됩니다!",
                     "에러", os::MB_OK | os::MB_ICONSTOP);
        return;
    }
    // Two steps: one after the seeding and one after the first part is shown.
    kit::ProgressRun run(Animate1, "자료를 찾고 있습니다...", 2);
    {
        // Blocking keeps the combo from signalling while it is refilled; ComboBox1Change runs once
        // at the end instead.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        for (const data::PartRow& p : listed_) kit::addItem(ComboBox1, p.name);
        ComboBox1->setCurrentIndex(0);
    }
    grid_->writeTitles();
    StringGrid1->setEditable(true);
    const data::TeacherNameWidths widths = data::TeacherNameWidthsOf(data::yearContext());
    // Columns 3 and 4 are capped in bytes at the widths returned for the year.
    StringGrid1->setColMaxBytes(3, widths.name);
    StringGrid1->setColMaxBytes(4, widths.name2);
    // The table is seeded only when it has no records.
    if (data::TeacherTableEmpty(data::yearContext())) data::SeedTeacherTable(data::yearContext());
    run.step();
    ComboBox1Change();
    run.step();
}

bool TdanimForm1::isModified() const { return changed(); }

void TdanimForm1::save()
{
    // Commits the cell being typed so its text is in the rows saved.
    StringGrid1->finishEdit();
    // grid_->rows() holds only the part shown, so only its classes are written.
    data::SaveTeacherNames(data::yearContext(), grid_->rows());
    grid_->clearChanged();
    kit::message("저장이 완료되었습니다", "사용자확인", os::MB_OK | os::MB_ICONEXCLAMATION);
}

void TdanimForm1::discardChanges() { grid_->clearChanged(); }

void TdanimForm1::ComboBox1Change()
{
    StringGrid1->setFocus();
    // A save that fails keeps the part shown, and the list on it.
    int shown = -1;
    for (std::size_t i = 0; i < listed_.size(); ++i)
        if (listed_[i].part == currentPart_) shown = static_cast<int>(i);
    kit::switchShown(ComboBox1, shown, [this] { offerSave(); });
    const int index = ComboBox1->currentIndex();
    // Nothing changes without a valid selection.
    if (index < 0 || index >= static_cast<int>(listed_.size())) return;
    // The part is the one the chosen item stands for (the list leaves out
    // parts without a name, so positions and part numbers differ).
    const data::PartRow& part = listed_[static_cast<std::size_t>(index)];
    currentPart_ = part.part;
    partName_ = part.name;
    std::vector<data::TeacherName> rows = data::TeacherRowsOfPart(part);
    data::LoadTeacherNames(data::yearContext(), rows);
    grid_->showRows(std::move(rows));
}

bool TdanimForm1::StringGrid1KeyDown(QKeyEvent* event)
{
    // Every key marks the grid changed, navigation keys included.
    StringGrid1->markChanged();
    if (!kit::isEnter(event)) return false;
    StringGrid1->finishEdit();
    const int row = StringGrid1->row();
    // Enter moves down one row in the same column and stays put on the last row; returning true
    // keeps the grid's own Enter handling out.
    if (row < StringGrid1->rowCount() - 1) StringGrid1->selectCell(StringGrid1->col(), row + 1);
    return true;
}

void TdanimForm1::SpeedButton2Click()
{
    StringGrid1->finishEdit();
    // Saving happens only with edits pending, after the cell being typed is committed.
    if (!changed()) return;
    requireLoaded();
    save();
}

void TdanimForm1::BitBtn1Click() { close(); }

void TdanimForm1::SpeedButton4Click()
{
    // The list shows what tcname.dbf holds; edits not saved stay marked.
    report::showPreview(setup::BuildTeacherReport(data::yearContext()));
}
