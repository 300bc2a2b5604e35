/*
 * A framed panel, hidden when built, that deletes roster records or blanks addresses and postal
 * codes for one part. Its eight radio buttons sit in two group boxes but act as one exclusive set
 * through RadioButtonClick. Button_DeleteClick maps the choice to roster or address and to a
 * grade, asks for confirmation, and runs the deletion under os::guarded. When that succeeds it
 * emits deleted. An event filter on the title label lets the user drag the panel.
 */
#include "setup/roster/roster_delete_panel.h"

#include "base/text/cp949.h"
#include "common/kit/class_picker.h"
#include "common/kit/form_kit.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "data/roster/student_table.h"
#include "data/year_context.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace {

constexpr const char* kRosterChoices[] = {"1학년 명렬표 전체", "2학년 명렬표 전체", "3학년 명렬표 전체",
                                          "1, 2, 3학년 명렬표 전체"};
constexpr const char* kAddressChoices[] = {"1학년 주소 전체", "2학년 주소 전체", "3학년 주소 전체",
                                           "1, 2, 3학년 주소 전체"};

}  // namespace

RosterDeletePanel::RosterDeletePanel(QWidget* window) : QFrame(window)
{
    setObjectName(QStringLiteral("Panel_Delete"));
    setGeometry(330, 120, 430, 400);
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    setAutoFillBackground(true);

    QLabel* title = kit::panel(this, "Panel_DeleteTitle", "학생 명렬표 삭제 및 주소 삭제", {2, 2, 426, 28});
    kit::setColour(title, QColor(0x00, 0x00, 0x80));
    kit::setTextColour(title, Qt::white);
    kit::setBold(title);
    title->setCursor(Qt::SizeAllCursor);
    // Only the title gets this filter, so every press and drag it handles comes from the title.
    title->installEventFilter(this);   // the panel is moved by its title

    ComboBox_Part = kit::combo(this, "ComboBox_Part", {64, 38, 220, 26});
    kit::label(this, "Label_Part", "계열 ", {20, 42, 40, 22}, ComboBox_Part);

    QGroupBox* roster = kit::groupBox(this, "GroupBox1", "[ 명렬표 삭제할 학년 선택 ]", {16, 74, 196, 150});
    QGroupBox* address = kit::groupBox(this, "GroupBox2", "[ 주소 삭제할 학년 선택 ]", {220, 74, 196, 150});
    for (int i = 0; i < 4; ++i) {
        const std::string n1 = "RadioButton" + std::to_string(i + 1);
        const std::string n2 = "RadioButton" + std::to_string(i + 5);
        // Buttons 1..4 choose a roster grade and 5..8 an address grade. Index 0 is never used.
        RadioButton[i + 1] = kit::radioButton(roster, n1.c_str(), kRosterChoices[i], {12, 26 + 30 * i, 180, 24});
        RadioButton[i + 5] = kit::radioButton(address, n2.c_str(), kAddressChoices[i], {12, 26 + 30 * i, 180, 24});
    }
    // The eight choices are exclusive across both groups; each click clears the others.
    for (int n = 1; n <= 8; ++n) {
        // Qt keeps auto-exclusivity within one parent, so the two group boxes would each keep a
        // checked button. Exclusivity is handled by hand instead.
        RadioButton[n]->setAutoExclusive(false);
        connect(RadioButton[n], &QRadioButton::clicked, this, os::guard([this, n] { RadioButtonClick(n); }));
    }

    kit::label(this, "Label_Warn1", "★ 명렬표나 주소 삭제시 삭제된 자료는 복구 할수 없습니다.", {16, 232, 400, 20});
    kit::label(this, "Label_Warn2", "※ 삭제 후 복구는 불가능 하며 ", {16, 256, 400, 20});
    kit::label(this, "Label_Warn3", "상단 메뉴-> NEIS 호환작업-> 학적인적파일 읽어오기", {30, 278, 390, 20});
    kit::label(this, "Label_Warn4", "메뉴에서 다시 불러와 저장해야 합니다.", {30, 300, 390, 20});

    Button_Delete = kit::button(this, "Button_Delete", " 삭  제", {100, 340, 110, 36});
    SeSkinButton1 = kit::button(this, "SeSkinButton1", " 닫  기", {220, 340, 110, 36});
    connect(Button_Delete, &QPushButton::clicked, this, os::guard([this] { Button_DeleteClick(); }));
    connect(SeSkinButton1, &QPushButton::clicked, this, os::guard([this] { SeSkinButton1Click(); }));
    hide();
}

void RosterDeletePanel::fillParts()
{
    kit::fillPartList(ComboBox_Part);
}

void RosterDeletePanel::open()
{
    // Each opening starts with no choice, so an old choice is never reused.
    for (int n = 1; n <= 8; ++n) RadioButton[n]->setChecked(false);
    show();
    raise();
}

bool RosterDeletePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Records the cursor's offset from the panel's top-left corner. The press is consumed.
        dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - pos();
        return true;
    }
    if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
        // Moving by the same offset keeps the grabbed point under the cursor.
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void RosterDeletePanel::SeSkinButton1Click() { hide(); }

void RosterDeletePanel::RadioButtonClick(int n)
{
    for (int other = 1; other <= 8; ++other)
        if (other != n) RadioButton[other]->setChecked(false);
    // Clicking an already checked button leaves it checked.
    RadioButton[n]->setChecked(true);
}

void RosterDeletePanel::Button_DeleteClick()
{
    int choice = 0;
    // At most one button is checked, because RadioButtonClick and open clear the rest.
    for (int n = 1; n <= 8; ++n)
        if (RadioButton[n]->isChecked()) choice = n;
    // The part number is the selected item's data; an empty list gives 0.
    const int part = ComboBox_Part->currentIndex() >= 0 ? ComboBox_Part->currentData().toInt() : 0;
    // With no choice or no part, the panel just hides and nothing is deleted.
    if (choice == 0 || part <= 0) {
        hide();
        return;
    }
    const bool roster = choice <= 4;
    // Choice 6 gives (5 % 4) + 1 = 2, the addresses of grade 2. Choice 8 gives 4, which becomes 0
    // for every grade. Choice 3 gives grade 3.
    const int grade = (choice - 1) % 4 + 1 == 4 ? 0 : (choice - 1) % 4 + 1;   // 0: every grade
    const int answer =
        roster ? kit::message("명렬를 삭제하시겠습니까?\n삭제시 명렬은 복구 불가능합니다.", "초기화",
                              os::MB_YESNO | os::MB_ICONQUESTION)
               : kit::message("주소/우편번호를 삭제하시겠습니까?\n삭제시 주소/우편번호는 복구 불가능합니다.",
                              "초기화", os::MB_YESNO | os::MB_ICONQUESTION);
    // Answering no leaves the choice in place for another try.
    if (answer != os::IDYES) return;   // the panel stays open
    // done is false when the guarded call fails. Then no message or signal follows, but the panel
    // still hides.
    const bool done = os::guarded([&] {
        if (roster)
            data::DeleteRosterRecords(data::yearContext(), part, grade);
        else
            data::ClearRosterAddresses(data::yearContext(), part, grade);
    });
    if (done) {
        kit::message("삭제가 완료되었습니다.", "사용자 확인", os::MB_OK | os::MB_ICONEXCLAMATION);
        emit deleted();
    }
    // The panel hides after every completed attempt, whether it succeeded or not.
    hide();
}
