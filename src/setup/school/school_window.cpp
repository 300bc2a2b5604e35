/*
 * Runs the school data window. It holds the school's record, the card reader's settings, the
 * screen size used during card reading and the postal code. The constructor lays out and wires the
 * widgets. FormCreate then fills them, in order, from KvWin.ini, the record, the school directory
 * and the ReaderSet settings. Most list handlers write the user's choice into record_.values at
 * once, and 저장 writes the settings files and posts the record. Closing takes the fields and posts
 * through save(). Two run-long values, the screen choice and the chosen card type, are shared with
 * other code through setup::schoolScreenChoice and setup::schoolChosenCardType.
 */
#include "setup/school/school_window.h"

#include "base/settings/kvwin.h"
#include "base/settings/readerset.h"
#include "base/text/cp949.h"
#include "common/input_mode.h"
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/run_long.h"
#include "common/system/guard.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "setup/school/card_preview_window.h"
#include "setup/school/card_previews.h"
#include "setup/school/school_lists.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// Holds a 0-based item of ComboBox8. It is replaced by KvWin's screenKind when present and by the
// user's choice, and 저장 writes it back to KvWin.
kit::RunLong<int> gScreenChoice{1};
// Holds a 1-based card type (ComboBox1's item + 1). It is kept in step by ComboBox1Change and by
// 저장, and BitBtn4Click previews this type.
kit::RunLong<int> gChosenCardType{1};

using kit::isEnter;

// Adds from..to inclusive, so item i shows from + i. For ComboBox3 (1..19), item 0 shows "1",
// which matches the partCount = item + 1 stored by ComboBox3Change.
void fillNumbers(QComboBox* box, int from, int to)
{
    for (int n = from; n <= to; ++n) box->addItem(QString::number(n));
}


// A user's choice in a list runs its handler (a choice made by code does not).
template <class F>
void onChoice(QComboBox* box, QObject* context, F handler)
{
    // The handler ignores the index passed in and reads the box's currentIndex itself.
    QObject::connect(box, &QComboBox::activated, context, os::guard([handler](int) { handler(); }));
}

}  // namespace

namespace setup {
int schoolScreenChoice() { return gScreenChoice; }
int schoolChosenCardType() { return gChosenCardType; }
}  // namespace setup

// Only the widgets are made here; nothing is read from the record or from the settings until
// FormCreate.
TschoolForm1::TschoolForm1(QWidget* parent) : frame::MdiChild(parent)
{
    // Maximised, with no system buttons: it closes through 닫기 or with the program.
    setShape({"schoolForm1", "학교자료입력", {1000, 640}, frame::Placement::Maximised, frame::TitleButtons::None});
    // Closing always posts the record (the card type with it), without asking.
    setSaveQuestion(frame::SaveQuestion::silent());
    buildForm();
}

TschoolForm1::~TschoolForm1() = default;

void TschoolForm1::buildForm()
{
    auto* basic = kit::groupBox(this, "GroupBox1", "학교 기본자료", {10, 10, 470, 360});
    DBEdit1 = kit::edit(basic, "DBEdit1", {95, 26, 250, 24});
    kit::label(basic, "Label1", "학교명", {10, 28, 80, 22}, DBEdit1);
    BitBtn3 = kit::button(basic, "BitBtn3", "학교명 검색", {350, 24, 110, 28});
    kit::label(basic, "Label16", "(입력은 학교명 더블클릭)", {95, 52, 300, 18});
    ComboBox13 = kit::combo(basic, "ComboBox13", {95, 76, 150, 24});
    kit::label(basic, "Label2", "지역", {10, 78, 80, 22}, ComboBox13);
    kit::fillList(ComboBox13, data::regionItems());
    DBEdit2 = kit::edit(basic, "DBEdit2", {95, 108, 150, 24});
    kit::label(basic, "Label3", "우편번호", {10, 110, 80, 22}, DBEdit2);
    DBEdit3 = kit::edit(basic, "DBEdit3", {95, 140, 365, 24});
    kit::label(basic, "Label5", "주소", {10, 142, 80, 22}, DBEdit3);
    DBEdit4 = kit::edit(basic, "DBEdit4", {95, 172, 200, 24});
    kit::label(basic, "Label6", "전화번호", {10, 174, 80, 22}, DBEdit4);
    DBEdit5 = kit::edit(basic, "DBEdit5", {95, 204, 150, 24});
    kit::label(basic, "Label7", "학교장", {10, 206, 80, 22}, DBEdit5);
    DBEdit6 = kit::edit(basic, "DBEdit6", {95, 236, 150, 24});
    kit::label(basic, "Label8", "교감", {10, 238, 80, 22}, DBEdit6);
    ComboBox3 = kit::combo(basic, "ComboBox3", {95, 268, 80, 24});
    kit::label(basic, "Label9", "최대계열수", {10, 270, 80, 22}, ComboBox3);
    fillNumbers(ComboBox3, 1, 19);
    ComboBox2 = kit::combo(basic, "ComboBox2", {95, 300, 250, 24});
    kit::label(basic, "Label10", "총점계산방식", {10, 302, 85, 22}, ComboBox2);
    kit::fillList(ComboBox2, setup::totalMethodItems());
    CheckBox1 = kit::checkBox(basic, "CheckBox1", "인문계고", {200, 268, 90, 24});
    kit::label(basic, "Label11", "(인문계고만 반드시 체크)", {290, 270, 175, 22});
    ComboBox4 = kit::combo(basic, "ComboBox4", {160, 330, 250, 24});
    Label4 = kit::label(basic, "Label4", "기말환산소수점처리방식", {10, 332, 150, 22}, ComboBox4);
    kit::fillList(ComboBox4, setup::roundingItems());
    // Hidden, so the user cannot choose a rounding here and ComboBox4Change never runs. FormCreate
    // still selects the record's item.
    Label4->hide();
    ComboBox4->hide();

    auto* reader = kit::groupBox(this, "GroupBox2", "카드 및 카드리더기 설정", {490, 10, 500, 360});
    ComboBox1 = kit::combo(reader, "ComboBox1", {105, 26, 385, 24});
    kit::label(reader, "Label12", "사용카드종류", {10, 28, 90, 22}, ComboBox1);
    kit::fillList(ComboBox1, setup::cardTypeItems());
    kit::label(reader, "Label13", "(사용자정의는 61번)", {300, 52, 190, 20})->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ComboBox12 = kit::combo(reader, "ComboBox12", {105, 56, 60, 24});
    Label21 = kit::label(reader, "Label21", "카드종류수", {10, 58, 90, 22}, ComboBox12);
    // Counts 1..5, so item i stands for omrCount i + 1.
    fillNumbers(ComboBox12, 1, 5);
    ComboBox6 = kit::combo(reader, "ComboBox6", {105, 88, 385, 24});
    kit::label(reader, "Label14", "카드리더기", {10, 90, 90, 22}, ComboBox6);
    kit::fillList(ComboBox6, setup::readerModelItems());
    ComboBox7 = kit::combo(reader, "ComboBox7", {105, 120, 100, 24});
    kit::label(reader, "Label15", "통신포트", {10, 122, 90, 22}, ComboBox7);
    kit::fillList(ComboBox7, setup::portItems());
    ComboBox5 = kit::combo(reader, "ComboBox5", {105, 152, 100, 24});
    kit::label(reader, "Label17", "통신속도", {10, 154, 90, 22}, ComboBox5);
    kit::fillList(ComboBox5, setup::speedItems());
    ComboBox9 = kit::combo(reader, "ComboBox9", {105, 184, 100, 24});
    kit::label(reader, "Label18", "패 리 티", {10, 186, 90, 22}, ComboBox9);
    kit::fillList(ComboBox9, setup::parityItems());
    ComboBox10 = kit::combo(reader, "ComboBox10", {105, 216, 100, 24});
    kit::label(reader, "Label19", "데이터비트", {10, 218, 90, 22}, ComboBox10);
    kit::fillList(ComboBox10, setup::dataBitItems());
    ComboBox11 = kit::combo(reader, "ComboBox11", {105, 248, 100, 24});
    kit::label(reader, "Label20", "스톱비트", {10, 250, 90, 22}, ComboBox11);
    kit::fillList(ComboBox11, setup::stopBitItems());
    ComboBox8 = kit::combo(reader, "ComboBox8", {140, 280, 350, 24});
    kit::label(reader, "Label22", "카드리딩시 화면크기", {10, 282, 130, 22}, ComboBox8);
    kit::fillList(ComboBox8, setup::screenItems());
    BitBtn1 = kit::button(reader, "BitBtn1", "통신속도(19200)에 따른 딥스위치조정", {220, 150, 270, 28});
    BitBtn4 = kit::button(reader, "BitBtn4", "카드종류별 카드이미지보기", {220, 312, 270, 32});

    RadioGroup1 = kit::groupBox(this, "RadioGroup1", "성적처리 방식", {10, 380, 200, 70});
    kit::radioButton(RadioGroup1, "RadioButton1", "통합처리", {10, 22, 90, 22});
    kit::radioButton(RadioGroup1, "RadioButton2", "분리처리", {100, 22, 90, 22});
    // The group is both disabled and hidden, and nothing is connected to its buttons.
    RadioGroup1->setEnabled(false);
    RadioGroup1->hide();

    DBGrid1 = kit::rowGrid<data::DirectorySchool>(this, "DBGrid1", {10, 380, 370, 250});
    DBGrid1->setColoured(true);
    DBGrid1->setColumns({
        {"       학  교  명", 262, [](const data::DirectorySchool& s) { return s.name; }},
        {"지역", 80, [](const data::DirectorySchool& s) { return s.area; }},
    });
    // The dip-switch picture takes exactly the grid's place. showGrid keeps only one of the two
    // visible; the picture starts hidden.
    Image1 = new CardPicture({"dipswitch19200", 0, 0, setup::Fit::Stretched}, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(DBGrid1->geometry());
    Image1->hide();

    SpeedButton2 = kit::button(this, "SpeedButton2", "저장", {780, 380, 100, 40}, "저장하기|학교자료를 저장합니다");
    SpeedButton1 = kit::button(this, "SpeedButton1", "닫기", {890, 380, 100, 40}, "작업종료|작업을 종료합니다");

    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, os::guard([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, os::guard([this] { BitBtn4Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
    // The bound fields reach the record when it is posted (takeFields).
    connect(DBEdit1, &QLineEdit::textChanged, this, os::guard([this](const QString&) { DBEdit1Change(); }));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, os::guard([this](const QModelIndex&) { DBGrid1DblClick(); }));
    connect(CheckBox1, &QCheckBox::clicked, this, os::guard([this](bool) { CheckBox1Click(); }));
    connect(Image1, &CardPicture::clicked, this, os::guard([this] { Image1Click(); }));
    connect(Image1, &CardPicture::doubleClicked, this, os::guard([this] { Image1Click(); }));
    onChoice(ComboBox1, this, [this] { ComboBox1Change(); });
    onChoice(ComboBox2, this, [this] { ComboBox2Change(); });
    onChoice(ComboBox3, this, [this] { ComboBox3Change(); });
    onChoice(ComboBox4, this, [this] { ComboBox4Change(); });
    onChoice(ComboBox6, this, [this] { ComboBox6Change(); });
    // Choosing a card count runs the reader handler, which stores ComboBox6's current model. The
    // count itself reaches only ReaderSet, and only on 저장.
    onChoice(ComboBox12, this, [this] { ComboBox6Change(); });
    onChoice(ComboBox7, this, [this] { ComboBox7Change(); });
    // All four boxes share one handler, which stores only ComboBox5's speed. Port-independent
    // settings such as parity, data bits and stop bits reach ReaderSet only on 저장.
    for (QComboBox* box : {ComboBox5, ComboBox9, ComboBox10, ComboBox11}) onChoice(box, this, [this] { ComboBox5Change(); });
    onChoice(ComboBox8, this, [this] { ComboBox8Change(); });
    // These widgets send their key, focus and mouse events through eventFilter, which is how Enter
    // moves between fields.
    for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit3), static_cast<QWidget*>(DBEdit4),
                       static_cast<QWidget*>(DBEdit5), static_cast<QWidget*>(DBEdit6), static_cast<QWidget*>(ComboBox1),
                       static_cast<QWidget*>(ComboBox6), static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);
}

void TschoolForm1::FormCreate()
{
    SetHangulInputMode(this, 1);

    const ini::KvWin kv = ini::KvWin::inFolder(data::yearContext().iniDir());
    // Without a stored screen kind, the value kept for the run stays (1 at program start).
    if (auto kind = kv.screenKind()) gScreenChoice = *kind;
    kit::selectItem(ComboBox8, gScreenChoice);
    kit::setText(DBEdit2, kv.zipCode());

    record_.open(data::yearContext());
    // Without the directory (SCHDIR.DBF missing or damaged, told here) the
    // school is entered by hand; the rest of the window works.
    if (!os::guarded([this] { directory_.open(data::yearContext()); })) BitBtn3->setEnabled(false);
    const data::School& s = record_.values;
    // Each bound field takes no more than its field of school.dbf holds.
    kit::setMaxBytes(DBEdit1, record_.widthOf(s.name));
    kit::setMaxBytes(DBEdit3, record_.widthOf(s.address));
    kit::setMaxBytes(DBEdit4, record_.widthOf(s.tel));
    kit::setMaxBytes(DBEdit5, record_.widthOf(s.principal));
    kit::setMaxBytes(DBEdit6, record_.widthOf(s.vicePrincipal));

    // Region, or an older postal code moved to the settings.
    const int region = data::regionOfZip(s.zip);
    if (region == 0 && data::zipHoldsPostalCode(s.zip)) {
        const std::string zip = txt::trim(s.zip);
        ini::KvWin::inFolder(data::yearContext().iniDir()).setZipCode(zip);
        kit::setText(DBEdit2, zip);
    }
    // Region 0 leaves item 0 selected, which both 저장 and a close with a name refuse until a region
    // is chosen.
    kit::selectItem(ComboBox13, region);

    // The bound fields show the record (the name's change lists the directory).
    setName(s.name);
    kit::setText(DBEdit3, s.address);
    kit::setText(DBEdit4, s.tel);
    kit::setText(DBEdit5, s.principal);
    kit::setText(DBEdit6, s.vicePrincipal);

    // The change handlers store item + 1 for these codes, and these lines select the matching
    // items back.
    kit::selectItem(ComboBox3, data::itemOfCode(s.partCount));
    kit::selectItem(ComboBox2, data::itemOfCode(s.totalMethod));
    kit::selectItem(ComboBox1, data::itemOfCodeZeroAsOne(s.cardType));

    // The settings file comes first. A box still without a selection afterwards falls back to the
    // record's value.
    const ini::ReaderSettings rs = ini::ReaderSet::inFolder(data::yearContext().iniDir()).read();
    kit::selectItem(ComboBox6, rs.reader);
    kit::selectItem(ComboBox7, rs.port);
    kit::selectItem(ComboBox5, rs.baud);
    kit::selectItem(ComboBox9, rs.parity);
    kit::selectItem(ComboBox10, rs.databit);
    kit::selectItem(ComboBox11, rs.stopbit);
    // The count is stored 1-based; a stored 3 selects item 2, which shows "3".
    kit::selectItem(ComboBox12, rs.omrCount - 1);
    if (ComboBox6->currentIndex() < 0) kit::selectItem(ComboBox6, data::itemOfCodeZeroAsOne(s.readerType));
    if (ComboBox7->currentIndex() < 0) kit::selectItem(ComboBox7, data::itemOfCodeZeroAsOne(s.port));
    if (ComboBox5->currentIndex() < 0) kit::selectItem(ComboBox5, data::itemOfSpeedCode(s.speedCode));

    // Ticking the box runs its handler (which stores the same value); an
    // unticked box runs nothing, so an empty BIGO stays empty.
    CheckBox1->setChecked(data::unpackBigo(s.bigo).academic);
    if (CheckBox1->isChecked()) CheckBox1Click();
    kit::selectItem(ComboBox4, data::itemOfRoundingCode(s.gita));
    // Called directly because selecting by code does not emit activated. It sets the chosen card
    // type and shows or hides the count box for the loaded type.
    ComboBox1Change();
}

// Only the five bound texts are taken here. The postal code goes only to KvWin, on 저장.
void TschoolForm1::takeFields()
{
    // Every field is read before anything is written: a text the table
    // cannot hold refuses the save, naming the field and the character.
    data::School& s = record_.values;
    const std::string name = kit::text(DBEdit1);
    const std::string address = kit::text(DBEdit3);
    const std::string tel = kit::text(DBEdit4);
    const std::string principal = kit::text(DBEdit5);
    const std::string vicePrincipal = kit::text(DBEdit6);
    s.name = name;
    s.address = address;
    s.tel = tel;
    s.principal = principal;
    s.vicePrincipal = vicePrincipal;
}

// The close path calls this. It posts the record with the card type, but writes neither ReaderSet
// nor KvWin; only 저장 writes those.
void TschoolForm1::save()
{
    takeFields();
    record_.values.cardType = ComboBox1->currentIndex() + 1;
    record_.post();
}

void TschoolForm1::FormClose() { record_.close(); }

void TschoolForm1::setName(const std::string& cp949)
{
    kit::setText(DBEdit1, cp949);   // runs the directory search
}

// Exactly one of the directory grid and the dip-switch picture is visible after each call.
void TschoolForm1::showGrid(bool grid)
{
    DBGrid1->setVisible(grid);
    Image1->setVisible(!grid);
}

// The grid is shown even when the directory is not open, keeping whatever rows it had.
void TschoolForm1::BitBtn3Click()
{
    showGrid(true);
    if (!directory_.isOpen()) return;
    // This runs on every change of the name, listing the directory's matches for the current text.
    DBGrid1->setRows(directory_.search(kit::text(DBEdit1)));
}

void TschoolForm1::DBEdit1Change() { BitBtn3Click(); }

void TschoolForm1::DBGrid1DblClick()
{
    const data::DirectorySchool* row = DBGrid1->currentDataRow();
    if (!row) return;   // an empty list: nothing to take
    // Copied because setName below runs the search again, and that replaces the grid's rows the
    // pointer refers to.
    const data::DirectorySchool picked = *row;
    data::School& s = record_.values;
    s.name = picked.name;
    kit::setText(DBEdit2, picked.zipCode);
    // The postal code goes to KvWin at once, not only on 저장.
    ini::KvWin::inFolder(data::yearContext().iniDir()).setZipCode(picked.zipCode);
    s.address = picked.address;
    s.tel = picked.tel;
    kit::setText(DBEdit3, s.address);
    kit::setText(DBEdit4, s.tel);
    // An area name with no region leaves the region box as it was.
    if (const int region = data::regionOfAreaName(picked.area)) kit::selectItem(ComboBox13, region);
    // With no selection (-1) the stored region item becomes "0".
    s.zip = std::to_string(std::max(0, ComboBox13->currentIndex()));
    setName(s.name);   // lists the schools whose names contain the new name
}

void TschoolForm1::CheckBox1Click()
{
    // Only the academic flag changes; the other parts of BIGO are unpacked and packed back.
    data::Bigo b = data::unpackBigo(record_.values.bigo);
    b.academic = CheckBox1->isChecked();
    const std::string packed = data::packBigo(b);
    // Compared against the trimmed text, so a BIGO whose packed form is unchanged keeps its stored
    // text as is.
    if (txt::trim(record_.values.bigo) != packed) record_.values.bigo = packed;
}

void TschoolForm1::ComboBox1Change()
{
    // For example, item 61 gives type 62, kOwnSheetCardType, which shows the 카드종류수 box; any other
    // type hides it.
    gChosenCardType = ComboBox1->currentIndex() + 1;
    const bool ownSheet = gChosenCardType == setup::kOwnSheetCardType;
    Label21->setVisible(ownSheet);
    ComboBox12->setVisible(ownSheet);
}

void TschoolForm1::ComboBox2Change() { record_.values.totalMethod = ComboBox2->currentIndex() + 1; }

void TschoolForm1::ComboBox3Change()
{
    record_.values.partCount = ComboBox3->currentIndex() + 1;
    // The part count is also handed to the year context, not only to the record.
    data::yearContext().setMaxPartCount(record_.values.partCount);
}

// Stored as text, item + 1.
void TschoolForm1::ComboBox4Change() { record_.values.gita = std::to_string(ComboBox4->currentIndex() + 1); }

void TschoolForm1::ComboBox5Change()
{
    record_.values.speedCode = std::to_string(ComboBox5->currentIndex() + 1);
    // Item 1 is 19200, and choosing it shows the dip-switch picture in place of the grid.
    if (ComboBox5->currentIndex() == 1) showGrid(false);
}

void TschoolForm1::ComboBox6Change()
{
    const int item = ComboBox6->currentIndex();
    // Items above kLastReaderModel are scanners; choosing one leaves the stored reader type
    // unchanged.
    if (item <= setup::kLastReaderModel) record_.values.readerType = item + 1;
}

// Widens the drop-down list so that the long model names fit.
void TschoolForm1::ComboBox6Enter() { ComboBox6->view()->setMinimumWidth(310); }

void TschoolForm1::ComboBox7Change() { record_.values.port = ComboBox7->currentIndex() + 1; }

// Kept 0-based, unlike the record's codes; it reaches KvWin on 저장.
void TschoolForm1::ComboBox8Change() { gScreenChoice = ComboBox8->currentIndex(); }

void TschoolForm1::BitBtn1Click() { showGrid(false); }

void TschoolForm1::Image1Click() { showGrid(true); }

void TschoolForm1::regionRequired()
{
    kit::showMessage("지역을 선택해주세요");
    ComboBox13->setFocus();
}

void TschoolForm1::SpeedButton2Click()
{
    // A missing region stops the save before anything is written.
    if (ComboBox13->currentIndex() <= 0) return regionRequired();
    requireLoaded();
    // Read before takeFields; the postal code goes only to KvWin.
    const std::string zip = kit::text(DBEdit2);
    takeFields();
    ini::KvWin kv = ini::KvWin::inFolder(data::yearContext().iniDir());
    kv.setScreenKind(gScreenChoice);
    kv.setZipCode(zip);
    // For any card type but the school's own sheet, the count is reset to item 0, so omrCount is
    // saved as 1.
    if (ComboBox1->currentIndex() + 1 != setup::kOwnSheetCardType) ComboBox12->setCurrentIndex(0);
    ini::ReaderSettings rs;
    // ReaderSet stores the boxes' 0-based items, while the record below gets item + 1 codes.
    rs.reader = ComboBox6->currentIndex();
    rs.port = ComboBox7->currentIndex();
    rs.baud = ComboBox5->currentIndex();
    rs.parity = ComboBox9->currentIndex();
    rs.databit = ComboBox10->currentIndex();
    rs.stopbit = ComboBox11->currentIndex();
    rs.omrCount = ComboBox12->currentIndex() + 1;
    ini::ReaderSet::inFolder(data::yearContext().iniDir()).write(rs);
    data::School& s = record_.values;
    data::yearContext().setSchoolName(s.name);
    s.zip = std::to_string(ComboBox13->currentIndex());
    s.cardType = ComboBox1->currentIndex() + 1;
    // A scanner item leaves the record's reader type as it was, as in ComboBox6Change.
    if (rs.reader <= setup::kLastReaderModel) s.readerType = rs.reader + 1;
    s.port = rs.port + 1;
    s.speedCode = std::to_string(rs.baud + 1);
    record_.post();
    kit::message("저장이 완료되었습니다.", "사용자 확인", os::MB_OK);
    gChosenCardType = ComboBox1->currentIndex() + 1;
}

void TschoolForm1::SpeedButton1Click()
{
    // The region is required only when a name has been typed; with an empty name the window closes
    // with region 0.
    if (!DBEdit1->text().isEmpty() && ComboBox13->currentIndex() <= 0) return regionRequired();
    // Set before closing because closeSaving posts the record.
    record_.values.zip = std::to_string(std::max(0, ComboBox13->currentIndex()));
    closeSaving();   // posts the record, then closes
}

void TschoolForm1::BitBtn4Click()
{
    // The preview uses the type kept for the run, which every ComboBox1 choice and every 저장
    // update.
    const int type = gChosenCardType;
    const setup::PreviewAnswer answer = setup::previewAnswer(type);
    if (answer != setup::PreviewAnswer::Show) {
        kit::beep();
        kit::showMessage(setup::previewMessage(answer));
        return;
    }
    // The unique_ptr deletes the preview form once its modal run returns.
    std::unique_ptr<CardPreviewForm> preview(setup::createCardPreview(setup::cardPreviewOf(type)->className));
    preview->exec();
}

// Enter moves focus from name to address, telephone, principal and vice-principal. It returns true
// when the key is taken, so the event goes no further. On the name it searches the directory
// first; on the grid it takes the current row. Enter on ComboBox6 is not handled and returns
// false.
bool TschoolForm1::keyDown(QObject* watched, QKeyEvent* e)
{
    if (!isEnter(e)) return false;
    if (watched == DBEdit1) {
        BitBtn3Click();
        DBEdit3->setFocus();
    } else if (watched == DBEdit3) {
        DBEdit4->setFocus();
    } else if (watched == DBEdit4) {
        DBEdit5->setFocus();
    } else if (watched == DBEdit5) {
        // The text is stored in its ForStore form and shown back in that form, so the field and
        // the record agree.
        record_.values.principal = data::principalForStore(kit::text(DBEdit5));
        kit::setText(DBEdit5, record_.values.principal);
        DBEdit6->setFocus();
    } else if (watched == DBEdit6) {
        record_.values.vicePrincipal = data::vicePrincipalForStore(kit::text(DBEdit6));
        kit::setText(DBEdit6, record_.values.vicePrincipal);
    } else if (watched == ComboBox1) {
        DBEdit1->setFocus();
    } else if (watched == DBGrid1) {
        DBGrid1DblClick();
    } else {
        return false;
    }
    return true;
}

// Key presses go through keyDown inside os::guarded, and taken stays false if that call does not
// finish. Focus on ComboBox6 widens its list, and a click on the name shows the grid. Anything not
// taken falls to the base filter.
bool TschoolForm1::eventFilter(QObject* watched, QEvent* event)
{
    bool taken = false;
    if (event->type() == QEvent::KeyPress) {
        os::guarded([&] { taken = keyDown(watched, static_cast<QKeyEvent*>(event)); });
    } else if (event->type() == QEvent::FocusIn && watched == ComboBox6) {
        ComboBox6Enter();
    } else if (event->type() == QEvent::MouseButtonPress && watched == DBEdit1) {
        showGrid(true);   // DBEdit1Click
    }
    return taken || frame::MdiChild::eventFilter(watched, event);
}
