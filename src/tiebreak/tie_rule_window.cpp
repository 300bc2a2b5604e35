#include "tiebreak/tie_rule_window.h"

#include "base/dbf/field.h"
#include "common/kit/class_picker.h"
#include "common/kit/form_kit.h"
#include "common/kit/run_long.h"
#include "common/report/preview.h"
#include "base/settings/kvwin.h"
#include "common/system/guard.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"
#include "data/subjects/subject_table.h"
#include "data/tiebreak/tie_rule_table.h"
#include "data/year_context.h"
#include "tiebreak/tie_rule_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <optional>

using tiebreak::TieRule;

namespace {

// What the window keeps for the whole run.
struct RunState {
    int currentSemester = 1;
    int currentPart = 0;
    int currentGrade = 0;
    int currentSubjectCode = 0;
    int examKind = 1;            // [gosa] gosakind as last read
    int savedGradeIndex = 0;     // grade position, reused when the part changes
    int savedSubjectIndex = 0;   // subject position, reused whenever the list is rebuilt
    TieRule currentTieRule = tiebreak::DefaultTieRule();
    int duplicateRank = 0;       // the last check's result
    // The subject list: each position's code and name (the printed table
    // takes its names from here).
    std::vector<data::OfferedSubject> subjects;
};
kit::RunLong<RunState> gState{RunState{}};

// ---- The rule's lists ----

std::vector<std::string> rankItems(int last)
{
    std::vector<std::string> items = {txt::fromUtf8("미적용")};
    for (int r = 1; r <= last; ++r) items.push_back(std::to_string(r) + txt::fromUtf8("순위"));
    return items;
}
const std::vector<std::string>& schemeRanks()
{
    static const auto items = rankItems(tiebreak::kSchemeRanks);
    return items;
}
const std::vector<std::string>& pairRanks()
{
    static const auto items = rankItems(tiebreak::kPairRanks);
    return items;
}
const std::vector<std::string>& itemRanks()
{
    static const auto items = rankItems(tiebreak::kItemRanks);
    return items;
}

template <int Area>
int& area(TieRule& r)
{
    return r.su[Area];
}

// Which group a list stands in, and where: a label and its list on one line.
enum class Group { SchemeOne, SchemeOneInner, SchemeTwo, SchemeTwoInner, SchemeThree, SchemeThreeInner };

struct RuleList {
    kit::BoxEntry<TieRule> box;
    const char* labelName;   // nullptr: "Label_" + the list's name
    Group group;
    QRect labelAt, listAt;
};

// Scheme 2's eighteen label-and-list pairs stand in three columns of six.
QRect schemeTwoLabel(int i) { return {12 + (i / 6) * 310, 26 + (i % 6) * 26, 200, 22}; }
QRect schemeTwoList(int i) { return {216 + (i / 6) * 310, 24 + (i % 6) * 26, 84, 24}; }

const std::vector<RuleList>& ruleListTable()
{
    using R = TieRule;
    static const std::vector<RuleList> table = {
        {{"ComboBox4", "방안순위", schemeRanks, [](R& r) -> int& { return r.step1; }}, nullptr, Group::SchemeOne,
         {12, 30, 70, 22}, {84, 28, 84, 24}},
        {{"ComboBox5", "지필고사", pairRanks, [](R& r) -> int& { return r.jipil; }}, nullptr, Group::SchemeOneInner,
         {12, 26, 70, 22}, {84, 24, 84, 24}},
        {{"ComboBox6", "수행영역", pairRanks, [](R& r) -> int& { return r.suhang; }}, nullptr, Group::SchemeOneInner,
         {200, 26, 70, 22}, {272, 24, 84, 24}},
        {{"ComboBox1", "방안순위", schemeRanks, [](R& r) -> int& { return r.step2; }}, nullptr, Group::SchemeTwo,
         {12, 30, 70, 22}, {84, 28, 84, 24}},
        {{"ComboBox2", "[지필]1학기기말고사", itemRanks, [](R& r) -> int& { return r.jmal; }}, "Label5", Group::SchemeTwoInner,
         schemeTwoLabel(0), schemeTwoList(0)},
        {{"ComboBox3", "[지필]1학기중간고사", itemRanks, [](R& r) -> int& { return r.jmidl; }}, "Label6", Group::SchemeTwoInner,
         schemeTwoLabel(1), schemeTwoList(1)},
        {{"ComboBox13", "[수행]1번째수행영역", itemRanks, area<0>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(2), schemeTwoList(2)},
        {{"ComboBox14", "[수행]2번째수행영역", itemRanks, area<1>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(3), schemeTwoList(3)},
        {{"ComboBox15", "[수행]3번째수행영역", itemRanks, area<2>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(4), schemeTwoList(4)},
        {{"ComboBox16", "[수행]4번째수행영역", itemRanks, area<3>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(5), schemeTwoList(5)},
        {{"ComboBox17", "[수행]5번째수행영역", itemRanks, area<4>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(6), schemeTwoList(6)},
        // The sixth label reads so on the form the schools know.
        {{"ComboBox18", "[수행]6번째수행형역", itemRanks, area<5>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(7), schemeTwoList(7)},
        {{"ComboBox19", "[수행]7번째수행영역", itemRanks, area<6>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(8), schemeTwoList(8)},
        {{"ComboBox20", "[수행]8번째수행영역", itemRanks, area<7>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(9), schemeTwoList(9)},
        {{"ComboBox21", "[수행]9번째수행영역", itemRanks, area<8>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(10), schemeTwoList(10)},
        {{"ComboBox22", "[수행]10번째수행영역", itemRanks, area<9>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(11), schemeTwoList(11)},
        {{"ComboBox23", "[수행]11번째수행영역", itemRanks, area<10>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(12), schemeTwoList(12)},
        {{"ComboBox24", "[수행]12번째수행영역", itemRanks, area<11>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(13), schemeTwoList(13)},
        {{"ComboBox25", "[수행]13번째수행영역", itemRanks, area<12>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(14), schemeTwoList(14)},
        {{"ComboBox26", "[수행]14번째수행영역", itemRanks, area<13>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(15), schemeTwoList(15)},
        {{"ComboBox27", "[수행]15번째수행영역", itemRanks, area<14>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(16), schemeTwoList(16)},
        {{"ComboBox28", "[수행]16번째수행영역", itemRanks, area<15>}, nullptr, Group::SchemeTwoInner, schemeTwoLabel(17), schemeTwoList(17)},
        {{"ComboBox7", "방안순위", schemeRanks, [](R& r) -> int& { return r.step3; }}, nullptr, Group::SchemeThree,
         {12, 30, 70, 22}, {84, 28, 84, 24}},
        {{"ComboBox11", "[지필]1학기기말고사 배점순", pairRanks, [](R& r) -> int& { return r.malp; }}, "Label11",
         Group::SchemeThreeInner, {12, 26, 200, 22}, {216, 24, 84, 24}},
        {{"ComboBox12", "[지필]1학기중간고사 배점순", pairRanks, [](R& r) -> int& { return r.midlp; }}, "Label12",
         Group::SchemeThreeInner, {12, 58, 200, 22}, {216, 56, 84, 24}},
    };
    return table;
}

constexpr std::size_t kFirstAreaList = 6;   // ComboBox13 in the table

// The form's own height: the bottom bar never stands higher than its foot.
constexpr int kFormHeight = 664;

// ---- The point panels ----

QColor normalPanelColour() { return QApplication::palette().color(QPalette::Button); }
QColor chosenPanelColour() { return QColor(Qt::yellow); }

// A panel that runs its handler when clicked.
class ClickPanel : public QLabel {
public:
    ClickPanel(QWidget* parent, const char* name, const QRect& at) : QLabel(parent)
    {
        setObjectName(QString::fromLatin1(name));
        setGeometry(at);
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        kit::setColour(this, normalPanelColour());
    }
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            os::guarded(onClick);
    }
};

void setPanelColour(QLabel* panel, bool chosen) { kit::setColour(panel, chosen ? chosenPanelColour() : normalPanelColour()); }

// A point value as the screen shows it (4.0 -> "4").
QString shownPointValue(double value) { return QString::fromStdString(tiebreak::pointText(value)); }

// A point value or minimum as stored, as the screen shows it ("4.0" -> "4").
QString shownPoint(const std::string& stored)
{
    return stored.empty() ? QString() : shownPointValue(txt::readLeadingDecimal(stored));
}

double readPoint(const QString& text) { return txt::readLeadingDecimal(txt::trim(txt::fromQString(text))); }

tiebreak::TieRuleKey currentKey()
{
    return {gState->currentSemester, gState->currentPart, gState->currentGrade, gState->currentSubjectCode};
}

void showCheckMessage(const tiebreak::TieRuleCheck& check)
{
    kit::beep();
    kit::showMessage(tiebreak::TieRuleCheckMessage(check));
}

}  // namespace

TdongjumForm::TdongjumForm(QWidget* parent) : frame::MdiChild(parent)
{
    setShape({"dongjumForm", "동점자 처리기준 입력", {1000, kFormHeight}, frame::Placement::Maximised, frame::TitleButtons::None});
    QFont f(kit::u("굴림체"));
    f.setBold(true);
    setFont(f);
    buildForm();
}

TdongjumForm::~TdongjumForm() = default;

void TdongjumForm::buildForm()
{
    topBar_ = kit::panel(this, "Panel1", "", {0, 0, 1000, 48});
    QWidget* top = topBar_;
    SpeedButton1 = kit::button(top, "SpeedButton1", "닫기", {8, 4, 70, 40});
    SpeedButton2 = kit::button(top, "SpeedButton2", "저장", {82, 4, 70, 40});
    SpeedButton3 = kit::button(top, "SpeedButton3", "인쇄", {156, 4, 70, 40});
    ComboBox8 = kit::combo(top, "ComboBox8", {280, 12, 170, 24});
    kit::label(top, "Label1", "계열", {242, 15, 36, 20}, ComboBox8);
    ComboBox9 = kit::combo(top, "ComboBox9", {500, 12, 50, 24});
    kit::label(top, "Label2", "학년", {462, 15, 36, 20}, ComboBox9);
    ComboBox10 = kit::combo(top, "ComboBox10", {600, 12, 200, 24});
    ComboBox10->setMaxVisibleItems(15);
    kit::label(top, "Label3", "과목", {562, 15, 36, 20}, ComboBox10);
    ComboBox29 = kit::combo(top, "ComboBox29", {850, 12, 90, 24}, {"1학기", "2학기"});
    kit::label(top, "Label4", "학기", {812, 15, 36, 20}, ComboBox29);
    picker_ = new kit::ClassPicker(ComboBox8, ComboBox9, nullptr, this);

    auto* rules = kit::groupBox(this, "GroupBox1", "동점자처리 방안순위 및 방안내 순위 설정", {8, 54, 984, 574});
    CheckBox2 = kit::checkBox(rules, "CheckBox2", "현재과목미적용", {16, 26, 150, 24});
    SpeedButton4 = kit::button(rules, "SpeedButton4", "현재 계열-학년 모든과목 미적용하기", {180, 20, 300, 34});
    SpeedButton5 = kit::button(rules, "SpeedButton5", "현재 계열-학년 모든과목 현재기준으로 적용하기", {490, 20, 360, 34});

    auto* schemeOne = kit::groupBox(rules, "GroupBox2", "지필/수행순", {12, 62, 960, 84});
    auto* schemeTwo = kit::groupBox(rules, "GroupBox3", "지필고사순/수행영역순", {12, 152, 960, 248});
    auto* schemeThree = kit::groupBox(rules, "GroupBox4", "지필고사별 배점순", {12, 406, 960, 158});
    buildRuleLists(schemeOne, schemeTwo, schemeThree);

    bottomBar_ = kit::panel(this, "Panel2", "학기말 과목석차처리시 동점자가 발생할 경우 동점자 우선순위에 따라 과목석차를 처리한다.",
                            {0, 634, 1000, 30});
    bottomBar_->setFrameShadow(QFrame::Sunken);

    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, os::guard([this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QPushButton::clicked, this, os::guard([this] { SpeedButton5Click(); }));
    connect(ComboBox8, &QComboBox::activated, this, os::guard([this] { ComboBox8Change(); }));
    connect(ComboBox9, &QComboBox::activated, this, os::guard([this] { ComboBox9Change(); }));
    connect(ComboBox10, &QComboBox::activated, this, os::guard([this] { ComboBox10Change(); }));
    connect(ComboBox29, &QComboBox::activated, this, os::guard([this] { ComboBox29Change(); }));
    // The box's handler also runs when code ticks or clears it.
    connect(CheckBox2, &QCheckBox::toggled, this, os::guard([this] { CheckBox2Click(); }));
}

void TdongjumForm::buildRuleLists(QGroupBox* schemeOne, QGroupBox* schemeTwo, QGroupBox* schemeThree)
{
    auto* oneInner = kit::groupBox(schemeOne, "GroupBox5", "방안내순위", {190, 12, 400, 62});
    auto* twoInner = kit::groupBox(schemeTwo, "GroupBox6", "방안내순위", {12, 58, 936, 184});
    auto* threeInner = kit::groupBox(schemeThree, "GroupBox7", "방안내순위", {12, 58, 936, 92});
    auto parentOf = [&](Group g) -> QWidget* {
        switch (g) {
        case Group::SchemeOne: return schemeOne;
        case Group::SchemeOneInner: return oneInner;
        case Group::SchemeTwo: return schemeTwo;
        case Group::SchemeTwoInner: return twoInner;
        case Group::SchemeThree: return schemeThree;
        case Group::SchemeThreeInner: return threeInner;
        }
        return this;
    };

    const std::vector<RuleList>& table = ruleListTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const RuleList& l = table[i];
        QWidget* parent = parentOf(l.group);
        QComboBox* box = kit::combo(parent, l.box.component, l.listAt);
        const std::string labelName = l.labelName ? l.labelName : std::string("Label_") + l.box.component;
        kit::label(parent, labelName.c_str(), l.box.labelUtf8, l.labelAt, box);
        kit::fillList(box, l.box.items());
        if (l.box.items == itemRanks) box->setMaxVisibleItems(tiebreak::kItemRanks);
        ruleLists_.push_back(box);
        connect(box, &QComboBox::activated, this, os::guard([this, i] { RuleListChange(i); }));
    }
    auto find = [this](const char* name) { return findChild<QComboBox*>(QString::fromLatin1(name)); };
    ComboBox4 = find("ComboBox4");
    ComboBox5 = find("ComboBox5");
    ComboBox6 = find("ComboBox6");
    ComboBox1 = find("ComboBox1");
    ComboBox2 = find("ComboBox2");
    ComboBox3 = find("ComboBox3");
    for (int a = 0; a < tiebreak::kPerformanceAreas; ++a) areaLists[a] = ruleLists_[kFirstAreaList + a];
    ComboBox7 = find("ComboBox7");
    ComboBox11 = find("ComboBox11");
    ComboBox12 = find("ComboBox12");
    Label5 = findChild<QLabel*>(QStringLiteral("Label5"));
    Label6 = findChild<QLabel*>(QStringLiteral("Label6"));
    Label11 = findChild<QLabel*>(QStringLiteral("Label11"));
    Label12 = findChild<QLabel*>(QStringLiteral("Label12"));

    // The point panels and the chosen minimum of each exam.
    const char* finalNames[] = {"Panel5", "Panel6", "Panel7"};
    const char* midtermNames[] = {"Panel8", "Panel9", "Panel10"};
    kit::label(threeInner, "Label13", "최저배점선택->", {316, 26, 120, 22});
    kit::label(threeInner, "Label14", "최저배점선택->", {316, 58, 120, 22});
    using Click = void (TdongjumForm::*)();
    const Click finalClicks[] = {&TdongjumForm::Panel5Click, &TdongjumForm::Panel6Click, &TdongjumForm::Panel7Click};
    const Click midtermClicks[] = {&TdongjumForm::Panel8Click, &TdongjumForm::Panel9Click, &TdongjumForm::Panel10Click};
    for (int n = 0; n < 3; ++n) {
        auto* f = new ClickPanel(threeInner, finalNames[n], {440 + n * 66, 24, 62, 24});
        auto* m = new ClickPanel(threeInner, midtermNames[n], {440 + n * 66, 56, 62, 24});
        f->onClick = [this, click = finalClicks[n]] { (this->*click)(); };
        m->onClick = [this, click = midtermClicks[n]] { (this->*click)(); };
        finalPanels[n] = f;
        midtermPanels[n] = m;
    }
    SpeedButton9 = kit::button(threeInner, "SpeedButton9", "", {720, 24, 80, 24});
    kit::label(threeInner, "Label15", "최저배점", {644, 26, 72, 22}, SpeedButton9);
    SpeedButton10 = kit::button(threeInner, "SpeedButton10", "", {720, 56, 80, 24});
    kit::label(threeInner, "Label16", "최저배점", {644, 58, 72, 22}, SpeedButton10);
    // The captions show the choice; clicking them does nothing.
    for (QPushButton* b : {SpeedButton9, SpeedButton10}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// The top and bottom bars span the window, the bottom one at its foot.
void TdongjumForm::resizeEvent(QResizeEvent* event)
{
    frame::MdiChild::resizeEvent(event);
    topBar_->setGeometry(0, 0, width(), topBar_->height());
    bottomBar_->setGeometry(0, std::max(height(), kFormHeight) - bottomBar_->height(), width(), bottomBar_->height());
}

// ---- Opening ----

void TdongjumForm::FormCreate()
{
    RunState& st = gState.get();
    picker_->fillParts();
    st.currentPart = 1;
    picker_->fillGrades(st.currentPart, 0);
    st.currentGrade = picker_->chosenGrade();

    // The semester of the exam in progress; a kind that is missing or not a
    // number leaves the one held.
    if (const std::optional<int> kind = ini::KvWin::inFolder(data::yearContext().iniDir()).gosaKind()) st.examKind = *kind;
    {
        const QSignalBlocker block(ComboBox29);
        ComboBox29->setCurrentIndex(st.examKind > 2 ? 1 : 0);
    }
    st.currentSemester = ComboBox29->currentIndex() + 1;
    setExamLabels();

    // The controls show the default rule, and it is the rule being edited.
    st.currentTieRule = tiebreak::DefaultTieRule();
    showRule(st.currentTieRule);
    for (auto* panels : {&finalPanels, &midtermPanels})
        for (QLabel* p : *panels) {
            p->clear();
            setPanelColour(p, false);
        }
    SpeedButton9->setText(QString());
    SpeedButton10->setText(QString());
}

void TdongjumForm::FormActivate() { FillSubjectList(); }

void TdongjumForm::setExamLabels()
{
    const std::string n = std::to_string(gState->currentSemester);
    auto text = [&](const char* before, const char* after) {
        return txt::toQString(txt::fromUtf8(before) + n + txt::fromUtf8(after));
    };
    Label5->setText(text("[지필]", "학기기말고사"));
    Label6->setText(text("[지필]", "학기중간고사"));
    Label11->setText(text("[지필]", "학기기말고사 배점순"));
    Label12->setText(text("[지필]", "학기중간고사 배점순"));
}

// ---- The subject list and the rule ----

// The subject list and the rule are loaded as one: until both are read the
// window counts as not loaded, and no save, switch or close writes the screen.
void TdongjumForm::FillSubjectList()
{
    const bool ruleOnScreen = loaded();
    reload([&] {
        fillSubjects();
        loadRule(ruleOnScreen);
    });
}

void TdongjumForm::LoadTieRule()
{
    const bool ruleOnScreen = loaded();
    reload([&] { loadRule(ruleOnScreen); });
}

void TdongjumForm::fillSubjects()
{
    RunState& st = gState.get();
    const QSignalBlocker block(ComboBox10);
    ComboBox10->clear();
    st.subjects.clear();
    st.currentSubjectCode = 0;
    st.subjects = data::LoadOfferedSubjects(data::yearContext(), st.currentPart, st.currentGrade, st.currentSemester);
    for (const data::OfferedSubject& s : st.subjects) kit::addItem(ComboBox10, s.name);
    const int count = static_cast<int>(st.subjects.size());
    st.savedSubjectIndex = std::min(st.savedSubjectIndex, count - 1);
    ComboBox10->setCurrentIndex(count == 0 ? -1 : std::max(st.savedSubjectIndex, 0));
    st.currentSubjectCode = count == 0 ? 0 : st.subjects[static_cast<std::size_t>(ComboBox10->currentIndex())].code;
}

void TdongjumForm::loadRule(bool ruleOnScreen)
{
    RunState& st = gState.get();
    // A subject without a row takes the rule on screen (its own point values
    // in place of the ones shown), or the default rule when that one does
    // not pass the checks or the screen holds no rule that was loaded.
    readScreenIntoRule();
    const TieRule onScreen = ruleOnScreen ? st.currentTieRule : tiebreak::DefaultTieRule();
    const bool validOnScreen = ruleOnScreen && tiebreak::ValidateTieRule(onScreen).ok();
    const QString finalMinimum = SpeedButton9->text();
    const QString midtermMinimum = SpeedButton10->text();

    // Nothing of the rule shown before stays on screen under the new key:
    // what cannot be read stays empty.
    blankScreen();
    const tiebreak::TieRuleKey key = currentKey();
    const tiebreak::LoadedTieRule loaded = tiebreak::LoadTieRule(data::yearContext(), key, onScreen);
    showRule(loaded.rule);
    st.currentTieRule = loaded.rule;
    std::array<bool, 3> finalMarks{}, midtermMarks{};
    if (loaded.source == tiebreak::TieRuleSource::Stored) {
        const tiebreak::StoredTieRule& s = loaded.stored;
        SpeedButton9->setText(shownPoint(s.malMiniText));
        SpeedButton10->setText(shownPoint(s.midlMiniText));
        finalMarks = tiebreak::minimumMarks(s.malPointTexts, s.malMiniText);
        midtermMarks = tiebreak::minimumMarks(s.midlPointTexts, s.midlMiniText);
    } else if (validOnScreen || (ruleOnScreen && loaded.source == tiebreak::TieRuleSource::NoSubject)) {
        // The rule on screen stays, with its minimums.
        SpeedButton9->setText(finalMinimum);
        SpeedButton10->setText(midtermMinimum);
    }

    // The exams' point values, which the next save takes.
    const tiebreak::SemesterPointValues points =
        loaded.points ? *loaded.points
                      : tiebreak::SemesterTopPointValues(data::yearContext(), key.semester, key.part, key.grade, key.subject);
    for (int n = 0; n < 3; ++n) {
        finalPanels[n]->setText(shownPointValue(points.finalExam[n]));
        midtermPanels[n]->setText(shownPointValue(points.midterm[n]));
        setPanelColour(finalPanels[n], finalMarks[n]);
        setPanelColour(midtermPanels[n], midtermMarks[n]);
    }
}

void TdongjumForm::blankScreen()
{
    for (QComboBox* box : ruleLists_) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker block(CheckBox2);
        CheckBox2->setChecked(false);
    }
    for (auto* panels : {&finalPanels, &midtermPanels})
        for (QLabel* p : *panels) {
            p->clear();
            setPanelColour(p, false);
        }
    SpeedButton9->setText(QString());
    SpeedButton10->setText(QString());
}

void TdongjumForm::showRule(const TieRule& rule)
{
    TieRule shown = rule;
    const std::vector<RuleList>& table = ruleListTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const QSignalBlocker block(ruleLists_[i]);
        kit::selectItem(ruleLists_[i], table[i].box.value(shown));
    }
    CheckBox2->setChecked(rule.allnot != 0);
}

void TdongjumForm::readScreenIntoRule()
{
    TieRule& r = gState->currentTieRule;
    for (int n = 0; n < 3; ++n) {
        r.malPoints[n] = readPoint(finalPanels[n]->text());
        r.midlPoints[n] = readPoint(midtermPanels[n]->text());
    }
    r.malMini = readPoint(SpeedButton9->text());
    r.midlMini = readPoint(SpeedButton10->text());
    r.step1 = std::max(ComboBox4->currentIndex(), 0);
    r.step2 = std::max(ComboBox1->currentIndex(), 0);
    r.step3 = std::max(ComboBox7->currentIndex(), 0);
}

void TdongjumForm::ComboBox29Change()
{
    gState->currentSemester = ComboBox29->currentIndex() + 1;
    setExamLabels();
    FillSubjectList();
}

// ---- Rule controls: each change goes into the rule being edited ----

void TdongjumForm::RuleListChange(std::size_t list)
{
    ruleListTable()[list].box.value(gState->currentTieRule) = kit::boxIndex(ruleLists_[list]);
}

void TdongjumForm::CheckBox2Click() { gState->currentTieRule.allnot = CheckBox2->isChecked() ? 1 : 0; }

void TdongjumForm::chooseMinimum(std::array<QLabel*, 3>& panels, int clicked, QPushButton* caption)
{
    for (int n = 0; n < 3; ++n) setPanelColour(panels[n], n == clicked);
    caption->setText(panels[clicked]->text());
}

void TdongjumForm::Panel5Click() { chooseMinimum(finalPanels, 0, SpeedButton9); }
void TdongjumForm::Panel6Click() { chooseMinimum(finalPanels, 1, SpeedButton9); }
void TdongjumForm::Panel7Click() { chooseMinimum(finalPanels, 2, SpeedButton9); }
void TdongjumForm::Panel8Click() { chooseMinimum(midtermPanels, 0, SpeedButton10); }
void TdongjumForm::Panel9Click() { chooseMinimum(midtermPanels, 1, SpeedButton10); }
void TdongjumForm::Panel10Click() { chooseMinimum(midtermPanels, 2, SpeedButton10); }

// ---- Saving ----

int TdongjumForm::SaveTieRule()
{
    RunState& st = gState.get();
    st.duplicateRank = 0;
    readScreenIntoRule();
    const tiebreak::TieRuleCheck check = tiebreak::SaveTieRule(data::yearContext(), currentKey(), st.currentTieRule);
    st.duplicateRank = check.duplicateRank;
    if (!check.ok()) {
        showCheckMessage(check);
        // The rule stays on screen to be mended; closing asks before it drops it.
        noteSaveRefused(tiebreak::TieRuleCheckMessage(check), os::MB_ICONQUESTION);
    }
    return st.duplicateRank;
}

void TdongjumForm::SpeedButton2Click()
{
    // A screen that was not loaded whole holds no rule to store.
    requireLoaded();
    int rank = 0;
    runSave([&] { rank = SaveTieRule(); });
    if (rank != 0) return;
    // Without a subject there is no row for the rule (the rank program reads
    // rules by subject).
    if (!currentKey().complete())
        kit::showMessage("선택된 과목이 없어 저장하지 않았습니다.");
    else
        kit::showMessage("저장이 완료되었습니다.");
}

void TdongjumForm::ChangeSelection(int kind)
{
    RunState& st = gState.get();
    // The rule on screen is saved for the selection being left; a rule that
    // fails its check is told and dropped. When the file cannot be written
    // the lists go back to the selection shown, whose rule stays on screen.
    // A screen that was not loaded whole is left without a save.
    if (loaded()) {
        try {
            runSave([this] { SaveTieRule(); });
        } catch (...) {
            showSelection();
            throw;
        }
    }
    switch (kind) {
    case 1: {
        st.currentPart = picker_->chosenPart();
        // The grade at the position chosen before, or the last one; a part
        // without grades leaves the position at the first.
        const int position = picker_->fillGrades(st.currentPart, st.savedGradeIndex);
        st.savedGradeIndex = std::max(position, 0);
        st.currentGrade = picker_->chosenGrade();
        break;
    }
    case 2:
        st.savedGradeIndex = std::max(ComboBox9->currentIndex(), 0);
        st.currentGrade = picker_->chosenGrade();
        break;
    case 3:
        st.savedSubjectIndex = ComboBox10->currentIndex();
        break;
    }
}

void TdongjumForm::showSelection()
{
    const RunState& st = gState.get();
    const QSignalBlocker blockParts(ComboBox8), blockGrades(ComboBox9), blockSubjects(ComboBox10);
    ComboBox8->setCurrentIndex(ComboBox8->findData(st.currentPart));
    ComboBox9->setCurrentIndex(ComboBox9->findText(QString::number(st.currentGrade)));
    int subject = -1;
    for (std::size_t i = 0; i < st.subjects.size(); ++i)
        if (st.subjects[i].code == st.currentSubjectCode) subject = static_cast<int>(i);
    ComboBox10->setCurrentIndex(subject);
}

void TdongjumForm::ComboBox8Change()
{
    ChangeSelection(1);
    FillSubjectList();
}

void TdongjumForm::ComboBox9Change()
{
    ChangeSelection(2);
    FillSubjectList();
}

void TdongjumForm::ComboBox10Change()
{
    ChangeSelection(3);
    FillSubjectList();
}

// ---- Every subject of the part and grade ----

void TdongjumForm::SetAllSubjectsNotApplied()
{
    const RunState& st = gState.get();
    CheckBox2->setChecked(true);
    tiebreak::SetAllSubjectsNotApplied(data::yearContext(), st.currentSemester, st.currentPart, st.currentGrade);
    kit::showMessage("현재의 계열,학년 모든과목의 동점자처리기준 미적용하였습니다.");
}

void TdongjumForm::ApplyRuleToAllSubjects()
{
    RunState& st = gState.get();
    requireLoaded();   // the rule given to every subject is the one on screen
    CheckBox2->setChecked(false);
    st.duplicateRank = 0;
    readScreenIntoRule();
    // Each subject keeps its own point values; the rest is the rule on screen.
    const tiebreak::TieRuleCheck check = tiebreak::ApplyRuleToAllSubjects(
        data::yearContext(), st.currentSemester, st.currentPart, st.currentGrade, st.currentTieRule);
    st.duplicateRank = check.duplicateRank;
    if (!check.ok()) {
        showCheckMessage(check);
        return;
    }
    kit::showMessage("현재학년 모든과목 동점자처리기준을 하단설정으로 적용하였습니다.");
}

void TdongjumForm::SpeedButton4Click() { SetAllSubjectsNotApplied(); }
void TdongjumForm::SpeedButton5Click() { ApplyRuleToAllSubjects(); }

// ---- Closing and printing ----

void TdongjumForm::SpeedButton1Click() { close(); }

void TdongjumForm::SpeedButton3Click()
{
    // The table shows what the file holds; the rule on screen is not saved first.
    const RunState& st = gState.get();
    const data::YearContext& year = data::yearContext();
    tiebreak::TieReportSelection s;
    if (st.currentPart >= 1 && st.currentPart < data::kMaxPartRows) s.partName = year.partNames()[st.currentPart];
    s.part = st.currentPart;
    s.grade = st.currentGrade;
    s.semester = st.currentSemester;
    s.subjects = st.subjects;
    report::showPreview(tiebreak::BuildTieRuleReport(year, s));
}
