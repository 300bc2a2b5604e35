#include "setup/roster/roster_window.h"

#include "common/kit/form_kit.h"
#include "common/kit/string_grid.h"
#include "common/system/guard.h"
#include "common/text/cp949.h"
#include "data/year_context.h"
#include "setup/window_shape.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <cstddef>

using namespace setup;

namespace {

constexpr int kRows = data::kRosterPlaces + 1;   // title row and 70 students
constexpr std::size_t kHintBytes = 100;    // hints are padded with blanks to this length

struct ColumnLook {
    const char* title;
    int width;
    const char* mask;   // old notation: '0' is a required digit
    const char* hint;
};

const ColumnLook kColumns[data::kRosterColumns] = {
    {"번호", 35, "", ""},
    {" 이  름", 65, "", "[입력방식]  가급적 네글자 이내의 한글로 입력합니다."},
    {"재학상태", 70, "0;0;",
     "[입력방식]  재학(1)  전입(2)  편입학(3)  재입학(4)  복학(5)  휴학(6)  자퇴(7)  전출(8)  유예(9)"},
    {" 주민등록번호", 110, "000000-0000000;1;",
     "[입력방식]  주민등록번호를 입력합니다. 앞부분은 6자리, 뒷부분은 7자리 숫자로 입력합니다."},
    {"성별", 35, "0;0;", "[입력방식]  학생성별은 남(1), 여(2)로 입력합니다."},
    {"C/S고유번호", 90, "00000000;0;",
     "[입력방식]  C/S고유번호는 C/S 방식으로 데이터를 변환하기 위한것으로 8자리 숫자로 입력합니다."},
    {" 특기생", 65, "0;0;",
     "[입력방식]  일반학생(1), 특기생A(2), 특기생B(3), 특기생C(4), 특기생D(5), 특기생E(6) 로 입력합니다."},
    {" 직업반", 65, "0;0;", "[입력방식]  일반학생(1), 직업반(2) 로 입력합니다."},
    {" 세부전공", 65, "00;0;", "[입력방식]  각 계열별 지정된 세부전공번호를 입력합니다."},
    {"NEIS고유번호", 95, "0000000000;0;",
     "[입력방식]  NEIS고유번호는  NEIS 방식으로 데이터를 변환하기 위한것으로 10자리 숫자로 입력합니다."},
    {"우편번호", 65, "000-000;1;",
     "[입력방식]  우편번호를 입력합니다. 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
    {"                주소", 500, "",
     "[입력방식]  학생주소를 입력합니다. 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
    {" 보호자", 65, "", "[입력방식]  보호자의 이름은 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
};

constexpr const char* kRosterChoices[] = {"1학년 명렬표 전체", "2학년 명렬표 전체", "3학년 명렬표 전체",
                                          "1, 2, 3학년 명렬표 전체"};
constexpr const char* kAddressChoices[] = {"1학년 주소 전체", "2학년 주소 전체", "3학년 주소 전체",
                                           "1, 2, 3학년 주소 전체"};

using kit::isEnter;

// A hint as Panel1 shows it: the text with trailing blanks.
QString hintText(const char* utf8)
{
    std::string cp = txt::fromUtf8(utf8);
    if (cp.size() < kHintBytes) cp.append(kHintBytes - cp.size(), ' ');
    return txt::toQString(cp);
}

std::string labelText(const QLabel* l) { return txt::fromQString(l->text()); }

}  // namespace

TstdForm1::TstdForm1(QWidget* parent) : frame::MdiChild(parent) { buildForm(); }

TstdForm1::~TstdForm1() = default;

// ---- Form ----------------------------------------------------------------------

void TstdForm1::buildForm()
{
    setObjectName(QStringLiteral("stdForm1"));
    setWindowTitle(kit::u("학생기본자료"));
    resize(1180, 760);

    ComboBox1 = kit::combo(this, "ComboBox1", {50, 10, 200, 26});
    kit::label(this, "Label1", "계열", {12, 14, 36, 22}, ComboBox1);
    ComboBox2 = kit::combo(this, "ComboBox2", {302, 10, 60, 26}, {"1", "2", "3"});
    kit::label(this, "Label2", "학년", {264, 14, 36, 22}, ComboBox2);
    ComboBox3 = kit::combo(this, "ComboBox3", {402, 10, 60, 26});
    kit::label(this, "Label3", "반", {376, 14, 24, 22}, ComboBox3);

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
    Label4 = kit::label(this, "Label4", "반 최대 인원은 70명 미만으로 편성하시기 바랍니다.", {12, 674, 600, 22});
    kit::setTextColour(Label4, Qt::red);
    Panel1 = kit::panel(this, "Panel1", "[입력방식] 가급적 네글자 이내의 한글로 입력합니다. ", {0, 700, 1180, 28});
    Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);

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
    connect(n1, &QAction::triggered, this, os::guard([this] { N1Click(); }));
    connect(n2, &QAction::triggered, this, os::guard([this] { N2Click(); }));

    setupGrid();
    buildDeletePanel();

    connect(ComboBox1, &QComboBox::activated, this, os::guard([this] { ComboBox1Change(); }));
    connect(ComboBox2, &QComboBox::activated, this, os::guard([this] { ComboBox2Change(); }));
    connect(ComboBox3, &QComboBox::activated, this, os::guard([this] { ComboBox3Change(); }));
    connect(BitBtn1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
    connect(SeSkinButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SeSkinButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(Button_LoadExcel, &QPushButton::clicked, this, os::guard([this] { Button_LoadExcelClick(); }));
    connect(Button_AddZipClear, &QPushButton::clicked, this, os::guard([this] { Button_AddZipClearClick(); }));
}

void TstdForm1::setupGrid()
{
    StringGrid1->setEnterMovesNext(false);
    StringGrid1->onGetEditMask = [this](int c, int) { return StringGrid11GetEditMask(c); };
    StringGrid1->onKeyDown = [this](QKeyEvent* e) { return StringGrid11KeyDown(e); };
    StringGrid1->onSelectCell = [this](int c, int r) { return StringGrid11SelectCell(c, r); };
}

void TstdForm1::buildDeletePanel()
{
    Panel_Delete = new QFrame(this);
    Panel_Delete->setObjectName(QStringLiteral("Panel_Delete"));
    Panel_Delete->setGeometry(330, 120, 430, 400);
    Panel_Delete->setFrameShape(QFrame::Box);
    Panel_Delete->setLineWidth(2);
    Panel_Delete->setAutoFillBackground(true);

    QLabel* title = kit::panel(Panel_Delete, "Panel_DeleteTitle", "학생 명렬표 삭제 및 주소 삭제", {2, 2, 426, 28});
    kit::setColour(title, QColor(0x00, 0x00, 0x80));
    kit::setTextColour(title, Qt::white);
    kit::setBold(title);
    title->setCursor(Qt::SizeAllCursor);
    title->installEventFilter(this);   // the panel is moved by its title

    ComboBox_Part = kit::combo(Panel_Delete, "ComboBox_Part", {64, 38, 220, 26});
    kit::label(Panel_Delete, "Label_Part", "계열 ", {20, 42, 40, 22}, ComboBox_Part);

    QGroupBox* roster = kit::groupBox(Panel_Delete, "GroupBox1", "[ 명렬표 삭제할 학년 선택 ]", {16, 74, 196, 150});
    QGroupBox* address = kit::groupBox(Panel_Delete, "GroupBox2", "[ 주소 삭제할 학년 선택 ]", {220, 74, 196, 150});
    for (int i = 0; i < 4; ++i) {
        const std::string n1 = "RadioButton" + std::to_string(i + 1);
        const std::string n2 = "RadioButton" + std::to_string(i + 5);
        RadioButton[i + 1] = kit::radioButton(roster, n1.c_str(), kRosterChoices[i], {12, 26 + 30 * i, 180, 24});
        RadioButton[i + 5] = kit::radioButton(address, n2.c_str(), kAddressChoices[i], {12, 26 + 30 * i, 180, 24});
    }
    // The eight choices are exclusive across both groups; each click clears the others.
    for (int n = 1; n <= 8; ++n) {
        RadioButton[n]->setAutoExclusive(false);
        connect(RadioButton[n], &QRadioButton::clicked, this, os::guard([this, n] { RadioButtonClick(n); }));
    }

    kit::label(Panel_Delete, "Label_Warn1", "★ 명렬표나 주소 삭제시 삭제된 자료는 복구 할수 없습니다.",
               {16, 232, 400, 20});
    kit::label(Panel_Delete, "Label_Warn2", "※ 삭제 후 복구는 불가능 하며 ", {16, 256, 400, 20});
    kit::label(Panel_Delete, "Label_Warn3", "상단 메뉴-> NEIS 호환작업-> 학적인적파일 읽어오기", {30, 278, 390, 20});
    kit::label(Panel_Delete, "Label_Warn4", "메뉴에서 다시 불러와 저장해야 합니다.", {30, 300, 390, 20});

    Button_Delete = kit::button(Panel_Delete, "Button_Delete", " 삭  제", {100, 340, 110, 36});
    SeSkinButton1 = kit::button(Panel_Delete, "SeSkinButton1", " 닫  기", {220, 340, 110, 36});
    connect(Button_Delete, &QPushButton::clicked, this, os::guard([this] { Button_DeleteClick(); }));
    connect(SeSkinButton1, &QPushButton::clicked, this, os::guard([this] { SeSkinButton1Click(); }));
    Panel_Delete->hide();
}

void TstdForm1::resizeEvent(QResizeEvent* event)
{
    frame::MdiChild::resizeEvent(event);
    const int w = width(), h = height();
    StringGrid1->setGeometry(8, 48, std::max(200, w - 16), std::max(100, h - 48 - 64));
    Label4->move(12, h - 60);
    Panel1->setGeometry(0, h - 32, w, 28);
}

bool TstdForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->objectName() == QLatin1String("Panel_DeleteTitle")) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - Panel_Delete->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            Panel_Delete->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
            return true;
        }
    }
    return frame::MdiChild::eventFilter(watched, event);
}

// ---- Lifecycle -----------------------------------------------------------------

void TstdForm1::showEvent(QShowEvent* event)
{
    runFormShowOnce();
    frame::MdiChild::showEvent(event);
}

void TstdForm1::runFormShowOnce()
{
    // The show step runs before the first activation, whichever of the two
    // the window system delivers first: its save finds no class in the
    // hidden labels and writes nothing, so opening the window writes nothing.
    if (shown_) return;
    shown_ = true;
    setup::showMaximised(this);
    os::guarded([this] { FormShow(); });
}

void TstdForm1::FormShow() { ComboBox3Change(); }

void TstdForm1::FormActivate()
{
    hintsFollow_ = false;
    struct HintsAfter {
        bool& on;
        ~HintsAfter() { on = true; }
    } hintsAfter{hintsFollow_};
    runFormShowOnce();
    ComboBox1->clear();
    ComboBox_Part->clear();
    for (int p = 1; p <= data::yearContext().maxPartCount(); ++p) {
        kit::addItem(ComboBox1, data::yearContext().partNames()[p]);
        ComboBox_Part->addItem(txt::toQString(data::yearContext().partNames()[p]), p);
    }
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    ComboBox_Part->setCurrentIndex(ComboBox_Part->count() > 0 ? 0 : -1);

    StringGrid1->setEditable(true);
    for (int c = 0; c < data::kRosterColumns; ++c) {
        StringGrid1->setCellText(c, 0, kit::u(kColumns[c].title));
        StringGrid1->setColWidth(c, kColumns[c].width);
    }
    for (int r = 1; r <= data::kRosterPlaces; ++r) StringGrid1->setCells(data::kColNumber, r, data::rosterNumberLabel(r));

    FillGradeCombo(1);
    ComboBox3->setCurrentIndex(0);
    FillClassCombo(1, ComboBox2->currentText());
    ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);

    // The shown class is always loaded, also from an empty roster, so the
    // first class of a new year is saved under its own part, grade and class.
    BitBtn1Click();
    StringGrid1->selectCell(data::kColName, 1);
    StringGrid1->clearChanged();
    StringGrid1->setFocus();
}

void TstdForm1::FormCloseQuery(bool& canClose)
{
    canClose = true;
    if (!StringGrid1->changed()) return;
    if (frame::askSaveChanges(os::MB_OKCANCEL | os::MB_ICONQUESTION) == frame::SaveAnswer::Save) {
        saveAndReport("사용자 확인");
    } else {
        StringGrid1->clearChanged();
    }
}

// ---- Lists -----------------------------------------------------------------------

void TstdForm1::FillGradeCombo(int part)
{
    int pos = ComboBox2->currentIndex();
    ComboBox2->clear();
    if (part >= 1 && part < data::kMaxPartRows)
        for (int g = 1; g <= 3; ++g)
            if (data::yearContext().partClassRanges()[part][g].last > 0) ComboBox2->addItem(QString::number(g));
    if (ComboBox2->count() == 2 && pos == 2) pos = 1;
    if (ComboBox2->count() == 1 && pos > 0) pos = 0;
    ComboBox2->setCurrentIndex(pos < ComboBox2->count() ? pos : -1);
}

void TstdForm1::FillClassCombo(int part, const QString& gradeText)
{
    const int pos = ComboBox3->currentIndex();
    const int grade = txt::leadingInt(txt::fromQString(gradeText));
    if (grade >= 1 && grade <= 3) {
        ComboBox3->clear();
        if (part >= 1 && part < data::kMaxPartRows)
            for (int c = data::yearContext().partClassRanges()[part][grade].first; c <= data::yearContext().partClassRanges()[part][grade].last; ++c)
                ComboBox3->addItem(QString::number(c));
        ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);
    }
    ComboBox3->setCurrentIndex(pos < ComboBox3->count() ? pos : -1);
}

void TstdForm1::ComboBox1Change()
{
    SaveClassRoster();
    FillGradeCombo(ComboBox1->currentIndex() + 1);
    StringGrid1->setFocus();
    FillClassCombo(ComboBox1->currentIndex() + 1, ComboBox2->currentText());
    BitBtn1Click();
}

void TstdForm1::ComboBox2Change()
{
    StringGrid1->setFocus();
    SaveClassRoster();
    FillClassCombo(ComboBox1->currentIndex() + 1, ComboBox2->currentText());
    BitBtn1Click();
}

void TstdForm1::ComboBox3Change()
{
    StringGrid1->setFocus();
    SaveClassRoster();
    BitBtn1Click();
}

// ---- Load and save -----------------------------------------------------------------

void TstdForm1::BitBtn1Click()
{
    labeljogun->setText(QString::number(ComboBox1->currentIndex() + 1));
    labelhak->setText(ComboBox2->currentText());
    labelban->setText(ComboBox3->currentText());
    LoadClassRoster(labelText(labeljogun), labelText(labelhak), labelText(labelban));
}

void TstdForm1::LoadClassRoster(const std::string& part, const std::string& grade, const std::string& cls)
{
    showRows(data::rosterRowsFromStudents(
        data::LoadClassStudents(data::yearContext(), txt::leadingInt(part), txt::leadingInt(grade), txt::leadingInt(cls))));
}

void TstdForm1::showRows(const data::RosterRows& rows)
{
    for (int r = 1; r <= data::kRosterPlaces; ++r)
        for (int c = 1; c < data::kRosterColumns; ++c) {
            const std::string& text = rows[r - 1][c];
            if (StringGrid1->cells(c, r) != text) StringGrid1->setCells(c, r, text);
        }
    StringGrid1->viewport()->update();
}

data::RosterRows TstdForm1::rowsFromGrid() const
{
    // Every cell is converted before anything is written: a character with
    // no CP949 form stops here.
    data::RosterRows rows = data::emptyRosterRows();
    for (int r = 1; r <= data::kRosterPlaces; ++r)
        for (int c = 1; c < data::kRosterColumns; ++c) rows[r - 1][c] = StringGrid1->cells(c, r);
    return rows;
}

bool TstdForm1::SaveClassRoster()
{
    StringGrid1->finishEdit();
    data::RosterRows rows = rowsFromGrid();
    if (!data::SaveClassRoster(data::yearContext(), labelText(labeljogun), labelText(labelhak), labelText(labelban), rows))
        return false;
    showRows(rows);
    StringGrid1->clearChanged();
    return true;
}

void TstdForm1::saveAndReport(const char* captionUtf8)
{
    if (SaveClassRoster())
        kit::message("저장이 완료되었습니다", captionUtf8, os::MB_OK | os::MB_ICONEXCLAMATION);
    else
        kit::message("계열, 학년, 반이 정해지지 않아 저장하지 않았습니다.", captionUtf8,
                     os::MB_OK | os::MB_ICONEXCLAMATION);
}

void TstdForm1::SpeedButton2Click() { saveAndReport("사용자확인"); }

void TstdForm1::SpeedButton1Click()
{
    SaveClassRoster();
    close();
}

// ---- Grid ----------------------------------------------------------------------------

bool TstdForm1::StringGrid11KeyDown(QKeyEvent* event)
{
    // The grid has already marked the roster changed.
    const bool enter = isEnter(event);
    if (!enter && event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) return false;
    StringGrid1->finishEdit();
    const int col = StringGrid1->col();
    const int row = StringGrid1->row();
    if (row >= 1 && row <= data::kRosterPlaces) {
        if (col == data::kColJumin) {
            if (const auto sex = data::sexFromJumin(StringGrid1->cells(data::kColJumin, row)))
                StringGrid1->setCells(data::kColSex, row, *sex);
        }
        if (col == data::kColOrinum && row > 1 && !StringGrid1->cells(data::kColName, row).empty() &&
            !StringGrid1->cells(data::kColOrinum, row - 1).empty() && StringGrid1->cells(data::kColOrinum, row).empty()) {
            if (const auto next = data::nextOrinum(StringGrid1->cells(data::kColOrinum, row - 1)))
                StringGrid1->setCells(data::kColOrinum, row, *next);
        }
        data::RosterRows rows = rowsFromGrid();
        data::FillRowDefaults(rows);
        data::ShowCodeNames(rows);
        showRows(rows);
    }
    if (!enter) return false;
    if (row < data::kRosterPlaces) StringGrid1->selectCell(col, row + 1);
    return true;
}

std::string TstdForm1::StringGrid11GetEditMask(int col) const
{
    return col >= 0 && col < data::kRosterColumns ? txt::fromUtf8(kColumns[col].mask) : std::string();
}

bool TstdForm1::StringGrid11SelectCell(int col, int row)
{
    (void)row;
    if (hintsFollow_ && col >= 1 && col < data::kRosterColumns) Panel1->setText(hintText(kColumns[col].hint));
    return true;
}

void TstdForm1::N1Click() { StringGrid1->copySelection(); }

void TstdForm1::N2Click() { StringGrid1->pasteAtCurrentCell(); }

void TstdForm1::Button_LoadExcelClick() { frame::showOrCreateChild("Tneisallcopyform1"); }

// ---- Deletion panel ----------------------------------------------------------------------

void TstdForm1::Button_AddZipClearClick()
{
    for (int n = 1; n <= 8; ++n) RadioButton[n]->setChecked(false);
    Panel_Delete->show();
    Panel_Delete->raise();
}

void TstdForm1::SeSkinButton1Click() { Panel_Delete->hide(); }

void TstdForm1::RadioButtonClick(int n)
{
    for (int other = 1; other <= 8; ++other)
        if (other != n) RadioButton[other]->setChecked(false);
    RadioButton[n]->setChecked(true);
}

void TstdForm1::Button_DeleteClick()
{
    int choice = 0;
    for (int n = 1; n <= 8; ++n)
        if (RadioButton[n]->isChecked()) choice = n;
    const int part = ComboBox_Part->currentIndex() >= 0 ? ComboBox_Part->currentData().toInt() : 0;
    if (choice == 0 || part <= 0) {
        Panel_Delete->hide();
        return;
    }
    const bool roster = choice <= 4;
    const int grade = (choice - 1) % 4 + 1 == 4 ? 0 : (choice - 1) % 4 + 1;   // 0: every grade
    const int answer =
        roster ? kit::message("명렬를 삭제하시겠습니까?\n삭제시 명렬은 복구 불가능합니다.", "초기화",
                              os::MB_YESNO | os::MB_ICONQUESTION)
               : kit::message("주소/우편번호를 삭제하시겠습니까?\n삭제시 주소/우편번호는 복구 불가능합니다.",
                              "초기화", os::MB_YESNO | os::MB_ICONQUESTION);
    if (answer != os::IDYES) return;   // the panel stays open
    const bool done = os::guarded([&] {
        if (roster)
            data::DeleteRosterRecords(data::yearContext(), part, grade);
        else
            data::ClearRosterAddresses(data::yearContext(), part, grade);
    });
    if (done) {
        kit::message("삭제가 완료되었습니다.", "사용자 확인", os::MB_OK | os::MB_ICONEXCLAMATION);
        runFormActivate();
    }
    Panel_Delete->hide();
}
