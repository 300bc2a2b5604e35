/*
 * Runs the modal dialog in which one subject of the owner's part and grade is added or edited. The
 * caller fills the labels and calls setSelections. FormCreate then caps the name length, lists
 * print orders 01 to 99, disables the buttons of school codes already in the owner's list and
 * marks taken orders. The chosen code comes from a code button or from a preset lab_sgcode read in
 * FormActivate. The apply checks the fields through rowProblem, writes setup::entrySubject into
 * the owner's list (a new row in AddTyped mode), saves with ApplySubjectChanges, reloads and
 * closes. Enter in any combo moves focus along a fixed chain.
 */
#include "setup/subjects/subject_entry_dialog.h"

#include "common/kit/form_kit.h"
#include "common/system/guard.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"
#include "data/year_context.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kit::u;

namespace {

using kit::isEnter;

}  // namespace

Tsgcodeform::Tsgcodeform(setup::SubjectListHost* owner, setup::EntryMode mode)
    : kit::ModalForm(owner->dialogParent()), owner_(owner), mode_(mode)
{
    buildForm();
    // FormCreate uses ComboBox4 and the b buttons, so buildForm must run first.
    FormCreate();
}

Tsgcodeform::~Tsgcodeform() = default;

void Tsgcodeform::buildForm()
{
    setObjectName(QStringLiteral("sgcodeform"));
    setWindowTitle(u("학교코드"));
    setFixedSize(640, 560);

    kit::label(this, "Label1", "학교계열코드:", {12, 10, 96, 20});
    lab_scode = kit::label(this, "lab_scode", "", {110, 10, 60, 20});
    kit::label(this, "Label2", "학년:", {180, 10, 40, 20});
    lab_hak = kit::label(this, "lab_hak", "", {222, 10, 40, 20});
    kit::label(this, "Label3", "학교 과목 코드:", {280, 10, 110, 20});
    lab_sgcode = kit::label(this, "lab_sgcode", "", {392, 10, 60, 20});
    kit::setBold(lab_sgcode);
    kit::label(this, "Label4", "교육부과목코드:", {12, 34, 110, 20});
    lab_kgcode = kit::label(this, "lab_kgcode", "", {124, 34, 120, 20});
    kit::label(this, "Label5", "과목명:", {280, 34, 60, 20});
    lab_gamok = kit::label(this, "lab_gamok", "", {342, 34, 290, 20});
    Edit_gamok = kit::edit(this, "Edit_gamok", {124, 58, 260, 24});
    kit::label(this, "Label6", "수정 과목명 : ", {12, 60, 110, 22}, Edit_gamok);

    kit::panel(this, "Panel2", "학교과목코드로 적용할 버튼을 누르세요", {12, 90, 616, 22});
    // Nine rows of eleven in code order.
    for (int code = 1; code <= 99; ++code) {
        // For example, code 23 gives r = 2 and c = 0, which places button b23 at x 12, y 172.
        const int r = (code - 1) / 11, c = (code - 1) % 11;
        const std::string name = "b" + std::to_string(code);
        // b is indexed by the code itself, so b[0] is never created.
        b[code] = kit::button(this, name.c_str(), std::to_string(code).c_str(), {12 + c * 56, 116 + r * 28, 54, 26});
        // code is captured by value, so each button reports its own number.
        connect(b[code], &QPushButton::clicked, this, os::guard([this, code] { bClick(code); }));
    }

    const int y = 378;
    ComboBox1 = kit::combo(this, "ComboBox1", {104, y, 100, 24});
    kit::label(this, "Label7", "단위수:", {12, y, 90, 22}, ComboBox1);
    // Item index equals the unit count (00 to 40), so setSelections can select s.units directly by
    // index.
    for (int n = 0; n <= 40; ++n) ComboBox1->addItem(QString::asprintf("%02d", n));
    kit::setHint(ComboBox1, "해당 단위수를 입력한다");
    ComboBox2 = kit::combo(this, "ComboBox2", {322, y, 120, 24}, {"일반과목", "예체능과목"});
    kit::label(this, "Label8", "우수보통미흡", {220, y, 100, 22}, ComboBox2);
    kit::setHint(ComboBox2, "일반과목과 교양선택중 하나를 선택");
    ComboBox3 = kit::combo(this, "ComboBox3", {104, y + 32, 100, 24}, {"미포함", "포함"});
    kit::label(this, "Label9", "총점계산여부:", {12, y + 32, 90, 22}, ComboBox3);
    kit::setHint(ComboBox3, "교양선택등 포함되지 않는 과목만 미포함으로");
    ComboBox4 = kit::combo(this, "ComboBox4", {322, y + 32, 120, 24});
    kit::label(this, "Label10", "출력순서:", {220, y + 32, 100, 22}, ComboBox4);
    kit::setHint(ComboBox4, "중간을 비우지 말고 일련번호로 입력함");
    kit::label(this, "Label11", "'*'->사용한 번호", {450, y + 32, 180, 22});
    ComboBox5 = kit::combo(this, "ComboBox5", {104, y + 64, 100, 24}, {"이수", "미이수"});
    kit::label(this, "Label12", "1학기이수", {12, y + 64, 90, 22}, ComboBox5);
    kit::setHint(ComboBox5, "교양선택등 포함되지 않는 과목만 미포함으로");
    ComboBox6 = kit::combo(this, "ComboBox6", {322, y + 64, 120, 24}, {"이수", "미이수"});
    kit::label(this, "Label13", "2학기이수", {220, y + 64, 100, 22}, ComboBox6);
    kit::setHint(ComboBox6, "교양선택등 포함되지 않는 과목만 미포함으로");

    SpeedButton1 = kit::button(this, "SpeedButton1", "적용", {420, y + 110, 100, 36}, "적용|해당사항을 적용합니다");
    SpeedButton2 = kit::button(this, "SpeedButton2", "취소", {528, y + 110, 100, 36}, "닫기|작업을종료합니다");
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    // The filter sees these combos' key presses before they do, which lets Enter move focus
    // instead of being handled by the combo.
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6})
        box->installEventFilter(this);
}

// ---- Creation and activation -------------------------------------------------------------

void Tsgcodeform::FormCreate()
{
    // The name takes no more than GAMOK holds (a longer national name shows
    // as it will be stored). Without a readable table the apply reports it.
    try {
        kit::setMaxBytes(Edit_gamok, data::SubjectNameWidth(data::yearContext()));
    } catch (const std::exception&) {
    }
    // Item i stands for print order i + 1.
    ComboBox4->clear();
    for (int n = 1; n <= 99; ++n) ComboBox4->addItem(QString::asprintf("%02d", n));
    ComboBox4->setCurrentIndex(0);
    const std::vector<data::Subject> rows = owner_->subjects().rows();
    const auto used = setup::usedSubjectCodes(rows);
    // used is indexed by code, 1 to 99.
    for (int code = 1; code <= 99; ++code)
        if (used[code]) DisableUsedCodeButton(code);
    const auto items = setup::printOrderItems(rows);
    // An order already taken by another row shows the mark in place of its number, so that row's
    // order cannot be picked again silently.
    for (int i = 0; i < 99; ++i)
        if (items[i] == setup::kUsedOrderMark) MarkUsedOrderNumber(i);
}

void Tsgcodeform::DisableUsedCodeButton(int code)
{
    // Only codes 1 to 99 have buttons, so other values are ignored.
    if (code >= 1 && code <= 99) b[code]->setEnabled(false);
}

void Tsgcodeform::MarkUsedOrderNumber(int index) { ComboBox4->setItemText(index, QString::fromLatin1(setup::kUsedOrderMark)); }

void Tsgcodeform::setSelections(const setup::EntrySelections& s, int ownOrder)
{
    ComboBox1->setCurrentIndex(s.units);
    ComboBox2->setCurrentIndex(s.kind);
    ComboBox3->setCurrentIndex(s.total);
    // For example, ownOrder 7 turns item 6 back from the mark to "7" and selects it, so an edited
    // subject can keep its own order.
    if (ownOrder >= 1 && ownOrder <= 99) {
        ComboBox4->setItemText(ownOrder - 1, QString::number(ownOrder));
        ComboBox4->setCurrentIndex(ownOrder - 1);
    }
    ComboBox5->setCurrentIndex(s.semester1);
    ComboBox6->setCurrentIndex(s.semester2);
}

void Tsgcodeform::FormActivate()
{
    const std::string code = txt::trim(txt::fromQString(lab_sgcode->text()));
    // A blank label leaves chosenCode_ at 0 until a code button is clicked.
    if (!code.empty()) chosenCode_ = txt::readLeadingInt(code);
}

void Tsgcodeform::bClick(int code)
{
    chosenCode_ = code;
    lab_sgcode->setText(QString::number(code));
}

// ---- Enter chain -----------------------------------------------------------------------------

bool Tsgcodeform::ComboBoxKeyDown(QComboBox* box, QKeyEvent* event)
{
    // Keys other than Enter go on to the combo untouched.
    if (!isEnter(event)) return false;
    // The order is 1, 2, 3, 4, 5, 6, and from 6 focus goes back to 4.
    QComboBox* next = box == ComboBox1   ? ComboBox2
                      : box == ComboBox2 ? ComboBox3
                      : box == ComboBox3 ? ComboBox4
                      : box == ComboBox4 ? ComboBox5
                      : box == ComboBox5 ? ComboBox6
                                         : ComboBox4;
    next->setFocus();
    return true;
}

bool Tsgcodeform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        if (auto* box = qobject_cast<QComboBox*>(watched)) {
            bool taken = false;
            // If the handler throws, the guard stops the exception, taken stays false and the key
            // goes on to default handling.
            os::guarded([&] { taken = ComboBoxKeyDown(box, static_cast<QKeyEvent*>(event)); });
            if (taken) return true;
        }
    return kit::ModalForm::eventFilter(watched, event);
}

// ---- Apply and close ---------------------------------------------------------------------------

setup::EntryValues Tsgcodeform::values() const
{
    setup::EntryValues v;
    // The part, grade and code are read back from the label texts, while the national code is kept
    // as raw text.
    v.part = txt::readLeadingInt(txt::fromQString(lab_scode->text()));
    v.grade = txt::readLeadingInt(txt::fromQString(lab_hak->text()));
    v.name = kit::text(Edit_gamok);
    v.code = txt::readLeadingInt(txt::fromQString(lab_sgcode->text()));
    v.nationalCode = txt::fromQString(lab_kgcode->text());
    v.unitsText = kit::currentText(ComboBox1);
    v.kind = ComboBox2->currentIndex();
    v.total = ComboBox3->currentIndex();
    v.orderText = txt::trim(kit::currentText(ComboBox4));
    v.semester1 = ComboBox5->currentIndex();
    v.semester2 = ComboBox6->currentIndex();
    return v;
}

void Tsgcodeform::SpeedButton1Click()
{
    // 0 means neither a preset code nor a button click.
    if (chosenCode_ == 0) {
        kit::message("과목코드를 부여하지 않았습니다\r\n과목코드를 부여하세요!", "알림!", os::MB_OK | os::MB_ICONSTOP);
        return;
    }
    if (kit::message(txt::fromUtf8("적용하시겠습니까?"), txt::fromUtf8("적용할 코드: ") + std::to_string(chosenCode_),
                     os::MB_OKCANCEL | os::MB_ICONQUESTION) != os::IDOK)
        return;

    const setup::EntryValues v = values();
    // Only the first problem reported is handled: focus moves to its field and the apply stops.
    // Any other result lets the write go ahead.
    switch (setup::rowProblem(v)) {
    case setup::EntryProblem::OrderUsed:
        ComboBox4->setFocus();
        kit::message("'*'가 아닌 번호를 넣어주세요", "에러", os::MB_OK | os::MB_ICONSTOP);
        return;
    case setup::EntryProblem::OrderEmpty:
        ComboBox4->setFocus();
        kit::message("출력순서를 넣어주세요", "에러", os::MB_OK | os::MB_ICONSTOP);
        return;
    case setup::EntryProblem::NameEmpty:
        Edit_gamok->setFocus();
        kit::message("과목명을 넣어주세요", "에러", os::MB_OK | os::MB_ICONSTOP);
        return;
    default:
        break;
    }

    data::SubjectList& list = owner_->subjects();
    int row = list.current();
    // If a save throws, newRow_ still holds the appended row, so a retry writes into it rather
    // than appending again. The bounds check appends anew if the list has since shrunk.
    if (mode_ == setup::EntryMode::AddTyped) {
        // One new row for this dialog, however often the apply is tried.
        if (newRow_ < 0 || newRow_ >= list.count())
            newRow_ = list.append(data::newSubjectRow(v.part, v.grade));
        row = newRow_;
        list.setCurrent(row);
    }
    // In the other modes the owner's current row is edited. With no current row nothing is
    // written.
    if (row < 0) return;
    list.set(row, setup::entrySubject(v));
    // The list is shown before the save, so the written row is visible even if the save throws.
    owner_->showSubjects();
    data::ApplySubjectChanges(data::yearContext(), list);
    // Cleared only after a successful save, so the next typed add starts its own row.
    newRow_ = -1;
    owner_->reloadSubjects(owner_->shownPart(), owner_->shownGrade());
    close();
}

void Tsgcodeform::SpeedButton2Click() { close(); }

void Tsgcodeform::FormClose()
{
    // Re-reading on every close, cancel included, drops any row appended by a failed apply from
    // the shown list.
    owner_->reloadSubjects(owner_->shownPart(), owner_->shownGrade());
    owner_->focusSearchText();
}
