/*
 * Edits the school record's processing rules, talent rules, absence options, award thresholds and
 * printed exam names. FormCreate opens the year's record and fills every box. Each change handler
 * writes straight into record_.values: talent rules B and C are packed into its bigo field. Talent
 * rules D and E live apart from the record, in run-long values loaded from and stored to the
 * year's ini folder. 저장 and the close-path save both take the exam names again, post the record
 * and store D and E. 저장 also closes the record, reports, and reopens it.
 */
#include "setup/school/rules_window.h"

#include "base/settings/kvwin.h"
#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/run_long.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "setup/school/school_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Run-long talent rules D and E, starting at 0. The window reads them from the ini folder, its
// lists change them, storeTalentRules writes them back, and other code reads them through
// talentRuleD() and talentRuleE().
kit::RunLong<int> gRuleD{0};
kit::RunLong<int> gRuleE{0};

enum class Group { Rules, Talents, Awards };

// The group box that holds a rule box, with the label and box rectangles in that group's own
// coordinates.
struct Place {
    Group group;
    QRect label, box;
};

// Where the boxes of the rules table stand, in its order.
const Place kRulePlaces[] = {
    {Group::Rules, {10, 28, 110, 22}, {125, 26, 200, 24}},    {Group::Rules, {10, 58, 110, 22}, {125, 56, 200, 24}},
    {Group::Rules, {10, 88, 110, 22}, {125, 86, 200, 24}},    {Group::Rules, {10, 118, 110, 22}, {125, 116, 200, 24}},
    {Group::Rules, {10, 148, 110, 22}, {125, 146, 200, 24}},  {Group::Rules, {10, 178, 110, 22}, {125, 176, 200, 24}},
    {Group::Talents, {8, 24, 58, 22}, {68, 22, 356, 24}},     {Group::Rules, {10, 218, 110, 22}, {125, 216, 200, 24}},
    {Group::Rules, {10, 248, 110, 22}, {125, 246, 200, 24}},  {Group::Rules, {10, 278, 110, 22}, {125, 276, 200, 24}},
    {Group::Awards, {10, 28, 90, 22}, {105, 26, 190, 24}},    {Group::Awards, {10, 58, 90, 22}, {105, 56, 190, 24}},
    {Group::Awards, {10, 88, 90, 22}, {105, 86, 190, 24}},    {Group::Awards, {10, 118, 90, 22}, {105, 116, 190, 24}},
};

// Values the threshold boxes show before FormCreate puts the record's values in.
constexpr int kFormThresholds[4] = {5, 90, 10, 10};
// Upper ends of the four threshold ranges, indexed by award (0..3). Every lower end is 1.
constexpr int kMaxThresholds[4] = {100, 99, 99, 100};

// A threshold's spin box: its arrows stay inside 1..100 (1..99 for the
// second and third award); typed text, up to three digits, is taken as the
// award's entry cuts it (its first three or two characters, at most 100).
class ThresholdSpin : public QSpinBox {
public:
    ThresholdSpin(int award, QWidget* parent) : QSpinBox(parent), award_(award)
    {
        setRange(1, kMaxThresholds[award]);
    }

protected:
    QValidator::State validate(QString& text, int& pos) const override
    {
        (void)pos;
        const QString t = text.trimmed();
        // Text is trimmed first. More than three characters, or any character that is not a digit
        // (an inner space included), is rejected outright.
        if (t.size() > 3) return QValidator::Invalid;
        for (const QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QValidator::Invalid;
        // Empty text is Intermediate rather than Invalid, so the user can clear the box and type a
        // new number.
        return t.isEmpty() ? QValidator::Intermediate : QValidator::Acceptable;
    }
    int valueFromText(const QString& text) const override
    {
        // Typed text is turned into a value by the award's own rule, the same one CSpinEditChange
        // uses.
        return setup::awardThresholdFromText(award_, text.trimmed().toStdString());
    }

private:
    int award_;
};

}  // namespace

namespace setup {
int talentRuleD() { return gRuleD; }
int talentRuleE() { return gRuleE; }
}  // namespace setup

Tchuriruleform::Tchuriruleform(QWidget* parent) : frame::MdiChild(parent)
{
    setShape({"churiruleform", "처리기준 및 고사명칭 설정작업", {1000, 640}, frame::Placement::Maximised,
              frame::TitleButtons::None});
    // 닫기 and the end of the program both store what the window holds.
    setSaveQuestion(frame::SaveQuestion::silent());
    buildForm();
}

Tchuriruleform::~Tchuriruleform() = default;

void Tchuriruleform::buildForm()
{
    auto* rules = kit::groupBox(this, "GroupBox1", "특기생처리 및 결시처리기준", {10, 10, 765, 370});
    auto* awards = kit::groupBox(this, "GroupBox2", "상장수여 기준", {10, 390, 420, 160});
    // The talent group box sits inside the rules group box, so its places are relative to that
    // box.
    auto* talents = kit::groupBox(rules, "GroupBox4", "특기생 처리기준", {330, 4, 432, 176});
    const auto& table = setup::ruleBoxes();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // kRulePlaces is read in parallel with setup::ruleBoxes(). The shown table has 14 places,
        // so the rules table may not be longer than that.
        const Place& p = kRulePlaces[i];
        QWidget* group = p.group == Group::Awards ? awards : p.group == Group::Talents ? talents : rules;
        QComboBox* box = kit::listBox(group, table[i], p.label, p.box);
        ruleBoxes.push_back(box);
        // Capturing i makes each box store only its own field of the record.
        connect(box, &QComboBox::activated, this, os::guard([this, i](int) { ruleBoxChange(i); }));
    }
    ComboBox7 = kit::combo(talents, "ComboBox7", {68, 52, 356, 24});
    kit::label(talents, "Label7", "특기생B", {8, 54, 58, 22}, ComboBox7);
    ComboBox16 = kit::combo(talents, "ComboBox16", {68, 82, 356, 24});
    kit::label(talents, "Label8", "특기생C", {8, 84, 58, 22}, ComboBox16);
    ComboBox17 = kit::combo(talents, "ComboBox17", {68, 112, 356, 24});
    kit::label(talents, "Label9", "특기생D", {8, 114, 58, 22}, ComboBox17);
    ComboBox18 = kit::combo(talents, "ComboBox18", {68, 142, 356, 24});
    kit::label(talents, "Label10", "특기생E", {8, 144, 58, 22}, ComboBox18);
    for (QComboBox* box : {ComboBox7, ComboBox16, ComboBox17, ComboBox18}) kit::fillList(box, setup::talentRuleItems());
    // ComboBox7 and ComboBox16 share one handler, because B and C are packed together and both
    // lists are reread on every change.
    connect(ComboBox7, &QComboBox::activated, this, os::guard([this](int) { ComboBox7Change(); }));
    connect(ComboBox16, &QComboBox::activated, this, os::guard([this](int) { ComboBox7Change(); }));
    connect(ComboBox17, &QComboBox::activated, this, os::guard([this](int) { ComboBox17Change(); }));
    connect(ComboBox18, &QComboBox::activated, this, os::guard([this](int) { ComboBox18Change(); }));
    CheckBox1 = kit::checkBox(rules, "CheckBox1", "병결,공결 인정점부여시 계열평균 비교값 곱함", {10, 310, 330, 22});
    kit::label(rules, "Label11", "인정점X(결시고사계열평균/비교고사계열평균)", {30, 334, 320, 20});
    CheckBox2 = kit::checkBox(rules, "CheckBox2", "사고결,미인정을 평소의 고사에서 처리함", {345, 310, 330, 22});
    connect(CheckBox1, &QCheckBox::clicked, this, os::guard([this](bool) { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, os::guard([this](bool) { CheckBox2Click(); }));

    // The four threshold boxes stand 30 pixels apart. For example, award 2 sits at y=86 with its
    // "%(점)" label at y=88.
    for (int a = 0; a < 4; ++a) {
        CSpinEdit[a] = new ThresholdSpin(a, awards);
        CSpinEdit[a]->setObjectName(QStringLiteral("CSpinEdit%1").arg(a + 1));
        CSpinEdit[a]->setGeometry(300, 26 + 30 * a, 60, 24);
        CSpinEdit[a]->setValue(kFormThresholds[a]);
        kit::label(awards, ("LabelJ" + std::to_string(a + 1)).c_str(), "%(점)", {365, 28 + 30 * a, 50, 22});
        connect(CSpinEdit[a], &QSpinBox::textChanged, this, os::guard([this, a](const QString&) { CSpinEditChange(a); }));
    }

    auto* exams = kit::groupBox(this, "GroupBox3", "고사명칭 설정(인쇄시)", {440, 390, 550, 200});
    const auto& labels = setup::examLabels();
    for (int e = 0; e < data::kExamNameCount; ++e) {
        // Exam names are laid out in columns of five, 270 pixels apart. For example, e=7 gives
        // column 1, row 2, so the label is at (280,90) and the edit, 105 to the right and 2 up, is
        // at (385,88) with a size of 150x24.
        const QRect lab(10 + (e / 5) * 270, 26 + (e % 5) * 32, 100, 22);
        Edit[e] = kit::edit(exams, ("Edit" + std::to_string(e + 1)).c_str(), lab.translated(105, -2).adjusted(0, 0, 50, 2));
        QLabel* l = kit::label(exams, ("LabelE" + std::to_string(e + 1)).c_str(), "", lab, Edit[e]);
        l->setText(txt::toQString(labels[e]));
        kit::setText(Edit[e], labels[e]);
        connect(Edit[e], &QLineEdit::textChanged, this, os::guard([this, e](const QString&) { EditChange(e); }));
    }

    SpeedButton2 = kit::button(this, "SpeedButton2", "저장", {780, 20, 100, 40}, "저장하기");
    SpeedButton1 = kit::button(this, "SpeedButton1", "닫기", {890, 20, 100, 40}, "작업종료");
    // The help button is created but stays hidden and is not connected.
    kit::button(this, "SpeedButton3", "도움", {780, 70, 100, 40})->hide();
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
}

void Tchuriruleform::FormCreate()
{
    // The record stays open while the window is in use; the handlers write into its values.
    record_.open(data::yearContext());
    const data::School s = record_.values;
    kit::showRecord(ruleBoxes, setup::ruleBoxes(), s);
    const data::Bigo bigo = data::unpackBigo(s.bigo);
    kit::selectItem(ComboBox7, bigo.ruleB);
    kit::selectItem(ComboBox16, bigo.ruleC);
    CheckBox1->setChecked(s.bg != 0);
    CheckBox2->setChecked(s.sm != 0);
    for (int a = 0; a < data::kAwardCount; ++a) {
        // The blocker stops setValue from running CSpinEditChange while the loaded values are
        // being shown.
        const QSignalBlocker quiet(CSpinEdit[a]);
        CSpinEdit[a]->setValue(s.awardThreshold[a]);
    }
    // With the signals now open, each award's shown text is passed once through the award's rule,
    // and the box's value is put into the record.
    for (int a = 0; a < data::kAwardCount; ++a) CSpinEditChange(a);   // writes the same value back
    for (int e = 0; e < data::kExamNameCount; ++e) {
        // Each edit's byte limit comes from the width of the record's field, so a name that is too
        // long cannot be typed.
        kit::setMaxBytes(Edit[e], record_.widthOf(record_.values.examNames[e]));
        kit::setText(Edit[e], s.examNames[e]);
    }

    const ini::KvWin kv = ini::KvWin::inFolder(data::yearContext().iniDir());
    // Each ini value replaces the run-long one only when it is present; a missing key keeps the
    // value from earlier in the run.
    if (auto d = kv.spcdType()) gRuleD = *d;
    if (auto e = kv.spceType()) gRuleE = *e;
    kit::selectItem(ComboBox17, gRuleD);
    kit::selectItem(ComboBox18, gRuleE);
}

void Tchuriruleform::ruleBoxChange(std::size_t box)
{
    kit::storeChoice(ruleBoxes, setup::ruleBoxes(), box, record_.values);
}

void Tchuriruleform::ComboBox7Change()
{
    // Both parts are read out of bigo, the chosen lists' indexes replace them, and the result is
    // packed back.
    data::Bigo b = data::unpackBigo(record_.values.bigo);
    // A list without a choice keeps its part.
    if (ComboBox7->currentIndex() >= 0) b.ruleB = ComboBox7->currentIndex();
    if (ComboBox16->currentIndex() >= 0) b.ruleC = ComboBox16->currentIndex();
    record_.values.bigo = data::packBigo(b);
}

void Tchuriruleform::CheckBox1Click() { record_.values.bg = CheckBox1->isChecked() ? 1 : 0; }
void Tchuriruleform::CheckBox2Click() { record_.values.sm = CheckBox2->isChecked() ? 1 : 0; }

void Tchuriruleform::CSpinEditChange(int award)
{
    // An emptied box waits for the digits to come (left empty, it shows its
    // value again when the focus goes).
    const QString text = CSpinEdit[award]->text().trimmed();
    if (text.isEmpty()) return;
    // The box's text, not its value, is converted, so digits typed but not yet committed take
    // effect at once.
    const int value = setup::awardThresholdFromText(award, text.toStdString());
    // The box is set only when the converted value differs, and it is set with signals blocked so
    // the change does not run this handler again.
    if (CSpinEdit[award]->value() != value) {
        const QSignalBlocker quiet(CSpinEdit[award]);
        CSpinEdit[award]->setValue(value);
    }
    // The box keeps inside its range: what it shows is what is stored.
    record_.values.awardThreshold[award] = CSpinEdit[award]->value();
}

void Tchuriruleform::EditChange(int exam)
{
    // A text the table cannot hold is not taken here: the save names it.
    try {
        // The trimmed text replaces the stored name. If the text cannot be encoded, the earlier
        // name stays in the record until the save reads the edits again.
        record_.values.examNames[exam] = txt::trim(kit::text(Edit[exam]));
    } catch (const txt::EncodingError&) {
    }
}

void Tchuriruleform::takeExamNames()
{
    // Every name is read before any is kept or anything written.
    std::array<std::string, data::kExamNameCount> names;
    // Unlike EditChange, an encoding error here leaves the first loop, so no name is replaced and
    // nothing after it in the save runs.
    for (int e = 0; e < data::kExamNameCount; ++e) names[e] = txt::trim(kit::text(Edit[e]));
    for (int e = 0; e < data::kExamNameCount; ++e) record_.values.examNames[e] = names[e];
}

// The lists' indexes become the run-long rules at once. They reach the ini folder only through
// storeTalentRules.
void Tchuriruleform::ComboBox17Change() { gRuleD = ComboBox17->currentIndex(); }
void Tchuriruleform::ComboBox18Change() { gRuleE = ComboBox18->currentIndex(); }

void Tchuriruleform::storeTalentRules()
{
    // D and E are written to the year's ini folder, not to the school record.
    ini::KvWin kv = ini::KvWin::inFolder(data::yearContext().iniDir());
    kv.setSpcdType(gRuleD);
    kv.setSpceType(gRuleE);
}

void Tchuriruleform::SpeedButton2Click()
{
    // The order is: names taken, D and E stored, record posted and closed, user told. An encoding
    // error in takeExamNames stops all of it before anything is written.
    requireLoaded();
    takeExamNames();
    storeTalentRules();
    record_.post();
    record_.close();
    kit::message("저장이 완료되었습니다", "사용자확인", os::MB_OK | os::MB_ICONEXCLAMATION);
    // The record is reopened so that later changes land in an open record again.
    record_.open(data::yearContext());
}

void Tchuriruleform::save()
{
    // The close-path save posts the record before storing D and E, and it gives no message.
    takeExamNames();
    record_.post();   // the table stays open until the window goes
    storeTalentRules();
}

void Tchuriruleform::SpeedButton1Click() { close(); }
