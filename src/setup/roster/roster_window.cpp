#include "setup/roster/roster_window.h"

#include "common/kit/class_picker.h"
#include "common/kit/form_kit.h"
#include "common/system/guard.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"
#include "data/year_context.h"
#include "setup/roster/roster_columns.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int kRows = data::kRosterPlaces + 1;   // title row and 70 students

}  // namespace

TstdForm1::TstdForm1(QWidget* parent) : frame::MdiChild(parent)
{
    setShape({"stdForm1", "학생기본자료", {1180, 760}, frame::Placement::Maximised});
    // Closing any other way than 닫기 asks, when the roster is marked changed.
    setSaveQuestion(frame::SaveQuestion::ask("바뀐내용을 저장하시겠습니까?", "저장", os::MB_OKCANCEL | os::MB_ICONQUESTION));
    buildForm();
}

TstdForm1::~TstdForm1() = default;

void TstdForm1::buildForm()
{
    ComboBox1 = kit::combo(this, "ComboBox1", {50, 10, 200, 26});
    kit::label(this, "Label1", "계열", {12, 14, 36, 22}, ComboBox1);
    ComboBox2 = kit::combo(this, "ComboBox2", {302, 10, 60, 26}, {"1", "2", "3"});
    kit::label(this, "Label2", "학년", {264, 14, 36, 22}, ComboBox2);
    ComboBox3 = kit::combo(this, "ComboBox3", {402, 10, 60, 26});
    kit::label(this, "Label3", "반", {376, 14, 24, 22}, ComboBox3);
    picker_ = new kit::ClassPicker(ComboBox1, ComboBox2, ComboBox3, this);
    picker_->leave = [this](const kit::ClassChoice&) {
        requireLoaded();
        SaveClassRoster();
    };
    picker_->enter = [this](const kit::ClassChoice&) { BitBtn1Click(); };

    labeljogun = kit::label(this, "labeljogun", "labeljogun", {480, 14, 60, 22});
    labelhak = kit::label(this, "labelhak", "labelhak", {540, 14, 60, 22});
    labelban = kit::label(this, "labelban", "labelban", {600, 14, 60, 22});
    for (QLabel* l : {labeljogun, labelhak, labelban}) l->hide();
    BitBtn1 = kit::button(this, "BitBtn1", "검색", {480, 8, 70, 30});
    BitBtn1->hide();

    Button_LoadExcel = kit::button(this, "Button_LoadExcel", "명렬표 불러오기", {690, 6, 130, 34});
    Button_AddZipClear = kit::button(this, "Button_AddZipClear", " 초기화", {828, 6, 100, 34});
    SeSkinButton2 = kit::button(this, "SeSkinButton2", " 저 장", {936, 6, 100, 34});
    SeSkinButton3 = kit::button(this, "SeSkinButton3", " 닫 기", {1044, 6, 100, 34});

    StringGrid1 = kit::stringGrid(this, "StringGrid1", {8, 48, 1164, 620}, data::kRosterColumns, kRows);
    StringGrid1->setEnterMovesNext(false);
    StringGrid1->onKeyDown = [this](QKeyEvent* e) { return StringGrid11KeyDown(e); };
    StringGrid1->onSelectCell = [this](int c, int r) { return StringGrid11SelectCell(c, r); };
    grid_ = std::make_unique<kit::BoundGrid<data::RosterRow>>(StringGrid1, setup::rosterColumns());
    Label4 = kit::label(this, "Label4", "반 최대 인원은 70명 미만으로 편성하시기 바랍니다.", {12, 674, 600, 22});
    kit::setTextColour(Label4, Qt::red);
    Panel1 = kit::panel(this, "Panel1", "[입력방식] 가급적 네글자 이내의 한글로 입력합니다. ", {0, 700, 1180, 28});
    Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);

    // The grid's pop-up menu: its own clipboard copy and paste.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("Copy"));
    n1->setObjectName(QStringLiteral("N1"));
    n1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    QAction* n2 = PopupMenu1->addAction(QStringLiteral("Paste"));
    n2->setObjectName(QStringLiteral("N2"));
    n2->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });
    connect(n1, &QAction::triggered, this, os::guard([this] { StringGrid1->copySelection(); }));
    connect(n2, &QAction::triggered, this, os::guard([this] { StringGrid1->pasteAtCurrentCell(); }));

    Panel_Delete = new RosterDeletePanel(this);
    ComboBox_Part = Panel_Delete->ComboBox_Part;
    RadioButton = Panel_Delete->RadioButton;
    Button_Delete = Panel_Delete->Button_Delete;
    connect(Panel_Delete, &RosterDeletePanel::deleted, this, [this] { runFormActivate(); });

    connect(ComboBox1, &QComboBox::activated, this, os::guard([this] { ComboBox1Change(); }));
    connect(ComboBox2, &QComboBox::activated, this, os::guard([this] { ComboBox2Change(); }));
    connect(ComboBox3, &QComboBox::activated, this, os::guard([this] { ComboBox3Change(); }));
    connect(BitBtn1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
    connect(SeSkinButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SeSkinButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(Button_LoadExcel, &QPushButton::clicked, this, os::guard([this] { Button_LoadExcelClick(); }));
    connect(Button_AddZipClear, &QPushButton::clicked, this, os::guard([this] { Panel_Delete->open(); }));
}

void TstdForm1::resizeEvent(QResizeEvent* event)
{
    frame::MdiChild::resizeEvent(event);
    const int w = width(), h = height();
    StringGrid1->setGeometry(8, 48, std::max(200, w - 16), std::max(100, h - 48 - 64));
    Label4->move(12, h - 60);
    Panel1->setGeometry(0, h - 32, w, 28);
}

// ---- Lifecycle: every activation starts again from the first class ----------------

void TstdForm1::FormActivate()
{
    hintsFollow_ = false;
    struct HintsAfter {
        bool& on;
        ~HintsAfter() { on = true; }
    } hintsAfter{hintsFollow_};
    picker_->fillParts();
    Panel_Delete->fillParts();
    ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    StringGrid1->setEditable(true);
    grid_->writeTitles();

    picker_->fillGrades(1);
    ComboBox3->setCurrentIndex(0);
    picker_->fillClasses(1, picker_->chosenGrade());
    ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);

    // The shown class is always loaded, also from an empty roster, so the
    // first class of a new year is saved under its own part, grade and class.
    picker_->showChosen();
    StringGrid1->selectCell(data::kColName, 1);
    grid_->clearChanged();
    StringGrid1->setFocus();
}

bool TstdForm1::isModified() const { return grid_->changed(); }

// OK to the close question: the class is saved, and the user told; 닫기
// saves without a word.
void TstdForm1::save()
{
    if (closingByButton_)
        SaveClassRoster();
    else
        saveAndReport("사용자 확인");
}

void TstdForm1::saveAndReport(const char* captionUtf8)
{
    if (SaveClassRoster())
        kit::message("저장이 완료되었습니다", captionUtf8, os::MB_OK | os::MB_ICONEXCLAMATION);
    else
        kit::message("계열, 학년, 반이 정해지지 않아 저장하지 않았습니다.", captionUtf8, os::MB_OK | os::MB_ICONEXCLAMATION);
}

void TstdForm1::discardChanges() { grid_->clearChanged(); }

// ---- Part, grade and class: the class shown is saved before the next is loaded -------

void TstdForm1::ComboBox1Change()
{
    StringGrid1->setFocus();
    picker_->partChosen();
}

void TstdForm1::ComboBox2Change()
{
    StringGrid1->setFocus();
    picker_->gradeChosen();
}

void TstdForm1::ComboBox3Change()
{
    StringGrid1->setFocus();
    picker_->classChosen();
}

void TstdForm1::BitBtn1Click()
{
    // The class the grid shows from now on: what a save writes to.
    shown_ = {ComboBox1->currentIndex() + 1, txt::readLeadingInt(kit::currentText(ComboBox2)),
              txt::readLeadingInt(kit::currentText(ComboBox3))};
    labeljogun->setText(QString::number(shown_.part));
    labelhak->setText(ComboBox2->currentText());
    labelban->setText(ComboBox3->currentText());
    LoadClassRoster(shown_.part, shown_.grade, shown_.cls);
    // With no class chosen there is nothing to save what is typed under:
    // the grid takes no input.
    StringGrid1->setEditable(data::namesAClass(shown_.part, shown_.grade, shown_.cls));
}

void TstdForm1::LoadClassRoster(int part, int grade, int cls)
{
    const bool marked = grid_->changed();
    data::RosterClass loaded = data::LoadRosterClass(data::yearContext(), part, grade, cls);
    // The byte limits of the cells, as this year's table holds its fields.
    setup::limitRosterColumns(StringGrid1, loaded.widths);
    grid_->showRows(std::move(loaded.rows));
    if (marked) StringGrid1->markChanged();   // a class left unsaved keeps the mark
    allRowsPending_ = true;
}

bool TstdForm1::SaveClassRoster()
{
    StringGrid1->finishEdit();
    data::RosterRows rows = grid_->rows();   // every cell converted before anything is written
    if (!data::SaveClassRoster(data::yearContext(), shown_.part, shown_.grade, shown_.cls, rows))
        return false;
    grid_->showRows(std::move(rows));
    allRowsPending_ = false;
    return true;
}

void TstdForm1::SpeedButton2Click()
{
    requireLoaded();
    saveAndReport("사용자확인");
}

void TstdForm1::SpeedButton1Click()
{
    // Saves the class shown, then closes; a save that fails is told and the
    // user asked whether to close without saving.
    closingByButton_ = true;
    closeSaving();
    closingByButton_ = false;
}

// ---- Grid --------------------------------------------------------------------------

bool TstdForm1::StringGrid11KeyDown(QKeyEvent* event)
{
    // The grid has already marked the roster changed.
    const bool enter = kit::isEnter(event);
    if (!enter && event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) return false;
    StringGrid1->finishEdit();
    const int col = StringGrid1->col();
    const int row = StringGrid1->row();
    if (row >= 1 && row <= data::kRosterPlaces) showTypedRows(col);
    if (!enter) return false;
    if (row < data::kRosterPlaces) StringGrid1->selectCell(col, row + 1);
    return true;
}

void TstdForm1::showTypedRows(int col)
{
    const int current = grid_->currentRow();
    for (int i = 0; i < grid_->rowCount(); ++i) {
        const bool typed = i == current || grid_->changedRows().count(i) != 0;
        if (!typed && !allRowsPending_) continue;
        // A row not typed in since it was shown holds what the grid shows.
        data::RosterRow r = typed ? grid_->row(i) : grid_->shownRows()[static_cast<std::size_t>(i)];
        const std::string above = i == current && i > 0 ? StringGrid1->cells(data::kColOrinum, grid_->gridRow(i - 1)) : std::string();
        data::applyRowKeys(r, i == current ? col : -1, above);
        grid_->showRow(i, r);
    }
    allRowsPending_ = false;
}

bool TstdForm1::StringGrid11SelectCell(int col, int row)
{
    (void)row;
    if (hintsFollow_ && col >= 1 && col < data::kRosterColumns) Panel1->setText(setup::rosterHintLine(grid_->hint(col)));
    return true;
}

void TstdForm1::Button_LoadExcelClick() { frame::showOrCreateChild("Tneisallcopyform1"); }
