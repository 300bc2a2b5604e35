/*
 * Implements Tsubnameform, the window in which the subjects of a part and grade are listed,
 * matched against a national subject search, added, modified, deleted, copied and printed.
 * FormActivate clears the search and calls LoadPartsAndSubjects, which fills the part list, loads
 * totals_ for the list cells and reads the subjects of the first part and grade 1; choosing
 * another part or grade goes through switchTo. list_ is the working copy shown in DBGrid2:
 * handlers change it, showSubjects redraws it, data::ApplySubjectChanges writes it and
 * reloadSubjects reads it back. national_ holds the last search shown in DBGrid1, and
 * nationalChosen_ records whether the user picked one of its rows since. The modal entry and copy
 * dialogs work on list_ through the SubjectListHost overrides.
 */
#include "setup/subjects/subject_window.h"

#include "common/input_mode.h"
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/report/preview.h"
#include "common/system/guard.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"
#include "data/year_context.h"
#include "setup/launch_hook.h"
#include "setup/subjects/subject_copy_dialog.h"
#include "setup/subjects/subject_entry_dialog.h"
#include "setup/subjects/subject_parts.h"
#include "setup/subjects/subject_report.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

using kit::u;

using kit::isEnter;

Tsubnameform::Tsubnameform(QWidget* parent) : frame::MdiChild(parent)
{
    // Maximised, without system buttons: it closes through 닫기 only.
    setShape({"subnameform", "-", {1060, 640}, frame::Placement::Maximised, frame::TitleButtons::None});
    buildForm();
}

Tsubnameform::~Tsubnameform() = default;

void Tsubnameform::buildForm()
{
    ComboBox1 = kit::combo(this, "ComboBox1", {70, 10, 200, 24});
    kit::label(this, "Label2", "계열명:", {12, 12, 56, 22}, ComboBox1);
    ComboBox2 = kit::combo(this, "ComboBox2", {326, 10, 60, 24}, {"1", "2", "3"});
    kit::label(this, "Label3", "학년:", {284, 12, 40, 22}, ComboBox2);
    Edit1 = kit::edit(this, "Edit1", {486, 10, 200, 24});
    kit::label(this, "Label4", "과목명검색:", {404, 12, 80, 22}, Edit1);
    kit::setHint(Edit1, "교육부코드를 참고하여 정확한 과목명을 설정");
    Label1 = kit::label(this, "Label1", "", {694, 12, 120, 22});

    lab_scode = kit::label(this, "lab_scode", "", {12, 42, 40, 22});
    lab_partname = kit::label(this, "lab_partname", "", {56, 42, 220, 22});
    lab_year = kit::label(this, "lab_year", "", {284, 42, 40, 22});
    Label5 = kit::label(this, "Label5",
                        "출력순서는 반드시 빈번호없이 연속적으로 부여하시고 검색에 없는과목은 과목명 검색에 "
                        "정확한 과목명 입력후 과목추가를 합니다.",
                        {12, 68, 1036, 22});
    kit::setTextColour(Label5, Qt::red);

    DBGrid2 = kit::listGrid(this, "DBGrid2", {12, 96, 700, 440},
                            {{"코드", 44}, {"과목명", 170}, {"단위", 44}, {"SEMS코드", 70}, {"1학기이수", 64},
                             {"2학기이수", 64}, {"총점계산", 64}, {"출력순서", 60}, {"우수보통미흡", 84}});
    DBGrid1 = kit::listGrid(this, "DBGrid1", {724, 96, 324, 440}, {{"과목명", 220}, {"코드", 80}});
    kit::setHint(DBGrid1, "교육부코드를 참고하여 정확한 과목을 설정");

    SpeedButton6 = kit::button(this, "SpeedButton6", "자료수정", {12, 548, 96, 36});
    SpeedButton3 = kit::button(this, "SpeedButton3", "과목추가", {112, 548, 96, 36});
    SpeedButton4 = kit::button(this, "SpeedButton4", "자료삭제", {212, 548, 96, 36});
    SpeedButton7 = kit::button(this, "SpeedButton7", "전체복사", {312, 548, 96, 36});
    SpeedButton5 = kit::button(this, "SpeedButton5", "전체삭제", {412, 548, 96, 36});
    SeSkinButton1 = kit::button(this, "SeSkinButton1", " 인 쇄", {600, 548, 96, 36});
    SeSkinButton2 = kit::button(this, "SeSkinButton2", " 교과목 정보 불러오기", {724, 548, 200, 36});
    SeSkinButton3 = kit::button(this, "SeSkinButton3", " 닫 기", {932, 548, 116, 36});

    Animate1 = kit::progressBar(this, "Animate1", {250, 290, 300, 40});
    // Both bars occupy the same place; LoadPartsAndSubjects uses Animate1 and delete-all uses
    // Animate2.
    Animate2 = kit::progressBar(this, "Animate2", {250, 290, 300, 40});

    // The combos, the search edit, the edit buttons and both grids stay disabled until
    // LoadPartsAndSubjects enables them.
    setEditingEnabled(false);
    DBGrid1->setEnabled(false);
    DBGrid2->setEnabled(false);

    // The lists react to the user's choice only (filling them is no choice).
    connect(ComboBox1, &QComboBox::activated, this, os::guard([this](int) { ComboBox1Change(); }));
    connect(ComboBox2, &QComboBox::activated, this, os::guard([this](int) { ComboBox2Change(); }));
    // Each edit of the search text reruns the national search; FormActivate blocks this signal
    // while it clears the text.
    connect(Edit1, &QLineEdit::textChanged, this, os::guard([this](const QString&) { Edit1Change(); }));
    // Moving in DBGrid2 sets list_'s current row, which modify and delete act on; a move to no row
    // (-1) is ignored.
    connect(DBGrid2, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0) list_.setCurrent(row);
    });
    // A move to a different row, or a click, counts as the user picking a national row.
    // Edit1Change resets the flag after it refills the grid, so the selection that refill makes is
    // not counted.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row >= 0 && row != previous) nationalChosen_ = true;
    });
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this](int, int) { nationalChosen_ = true; });
    connect(SpeedButton6, &QPushButton::clicked, this, os::guard([this] { SpeedButton6Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, os::guard([this] { SpeedButton4Click(); }));
    connect(SpeedButton7, &QPushButton::clicked, this, os::guard([this] { SpeedButton7Click(); }));
    connect(SpeedButton5, &QPushButton::clicked, this, os::guard([this] { SpeedButton5Click(); }));
    // Button and handler names differ: SeSkinButton3 (닫기) runs SpeedButton1Click and SeSkinButton1
    // (인쇄) runs SpeedButton9Click.
    connect(SeSkinButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SeSkinButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton9Click(); }));
    connect(SeSkinButton2, &QPushButton::clicked, this, os::guard([this] { SeSkinButton2Click(); }));
    // The filters send key presses of Edit1 and DBGrid2, and mouse presses of Edit1, to the
    // handlers below.
    Edit1->installEventFilter(this);
    DBGrid2->installEventFilter(this);
}

void Tsubnameform::setEditingEnabled(bool on)
{
    // Print, close and the loader button are not in this list, so only the editing controls follow
    // setEditingEnabled.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, Edit1, SpeedButton6, SpeedButton3,
                                                      SpeedButton4, SpeedButton7, SpeedButton5})
        w->setEnabled(on);
}

bool Tsubnameform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool taken = false;
        if (watched == Edit1)
            os::guarded([&] { taken = Edit1KeyDown(key); });
        else if (watched == DBGrid2)
            os::guarded([&] { taken = DBGrid2KeyDown(key); });
        // A handler that returns true consumes the key; any other key goes on to the base filter
        // and the widget.
        if (taken) return true;
    } else if (event->type() == QEvent::MouseButtonPress && watched == Edit1) {
        // A mouse press is never consumed, so the click still reaches the edit after the input
        // mode is set.
        os::guarded([this] { Edit1Click(); });
    }
    return frame::MdiChild::eventFilter(watched, event);
}

// ---- Lifecycle --------------------------------------------------------------------

void Tsubnameform::FormCreate()
{
    // The national list is refreshed here, before any search in FormActivate reads it.
    data::RefreshNationalSubjectList(data::yearContext());
    SetHangulInputMode(Edit1, 1);
}

void Tsubnameform::FormActivate()
{
    // The search runs on the first opening, or when text was left in Edit1. Clearing under the
    // blocker keeps textChanged from searching as well, so at most one search with the empty text
    // runs. Otherwise the rows shown already come from an empty search and are kept.
    const bool searchRuns = firstOpening_ || !Edit1->text().isEmpty();
    firstOpening_ = false;
    {
        const QSignalBlocker block(Edit1);
        Edit1->clear();
    }
    if (searchRuns) Edit1Change();
    Label1->clear();
    lab_scode->clear();
    lab_partname->clear();
    lab_year->clear();
    LoadPartsAndSubjects();
}

void Tsubnameform::FormClose() {}

void Tsubnameform::LoadPartsAndSubjects()
{
    // Two steps: one after the part list is filled and one after the subject list is shown.
    kit::ProgressRun run(Animate1, "계열과 과목을 불러오고 있습니다", 2);
    setEditingEnabled(true);
    DBGrid1->setEnabled(true);
    DBGrid2->setEnabled(true);

    ComboBox1->clear();
    std::vector<setup::PartChoice> parts;
    // If the part rows cannot be read, the message is shown and the window stays with an empty
    // part list, though the controls were enabled above.
    try {
        parts = setup::LoadSubjectWindowParts(data::yearContext());
    } catch (const std::exception&) {
        kit::showMessage("계열코드 데이터 베이스 에러!");
        return;
    }
    // Without a part there is nothing to keep subjects under (part 0 is no part).
    if (parts.empty() || data::yearContext().maxPartCount() == 0) {
        refuseToOpen("계열명 입력작업이 안되어 있는 상태입니다.\r\n먼저 계열명 입력작업을 하십시요.\r\n이 작업은 종료됩니다!",
                     "에러", os::MB_OK | os::MB_ICONSTOP);
        return;
    }
    // Each item keeps its part number as item data, which partOfItem reads back.
    for (const setup::PartChoice& p : parts) ComboBox1->addItem(txt::toQString(p.name), p.part);
    // The drop-down is as tall as the number of parts, so all of them show without scrolling.
    ComboBox1->setMaxVisibleItems(static_cast<int>(parts.size()));
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    // The labels show the first part and grade 1, matching combo index 0; shownPart and shownGrade
    // read them back, so they must name the part and grade list_ holds.
    lab_scode->setText(QString::number(parts.front().part));
    lab_partname->setText(txt::toQString(parts.front().name));
    lab_year->setText(QStringLiteral("1"));

    run.step();
    totals_ = data::LoadTotalNames(data::yearContext());
    readListForSwitch(parts.front().part, 1);
    run.step();
    Edit1->setFocus();
}

// ---- Part and grade ------------------------------------------------------------------

int Tsubnameform::partOfItem(int index) const { return ComboBox1->itemData(index).toInt(); }

int Tsubnameform::shownPart() const { return txt::readLeadingInt(txt::fromQString(lab_scode->text())); }
int Tsubnameform::shownGrade() const { return txt::readLeadingInt(txt::fromQString(lab_year->text())); }

// Unlike reloadSubjects, this adds the placeholder row to an empty list and moves the current row
// to 0.
void Tsubnameform::readListForSwitch(int part, int grade)
{
    list_.load(data::yearContext(), part, grade);
    if (list_.empty()) list_.append(data::newSubjectRow(part, grade));   // the empty-list row, never written
    list_.setCurrent(0);
    showSubjects();
}

void Tsubnameform::reloadSubjects(int part, int grade)
{
    // The list is read again without a placeholder row, and the current row is left to list_.
    list_.load(data::yearContext(), part, grade);
    showSubjects();
}

void Tsubnameform::showSubjects()
{
    std::vector<std::vector<std::string>> rows;
    for (const data::Subject& s : list_.rows()) rows.push_back(data::subjectListCells(s, totals_));
    // The grid is refilled with list_'s current row selected, so the selection follows list_
    // rather than the old grid.
    DBGrid2->setLines(rows, list_.current());
}

void Tsubnameform::switchTo(int part, int grade)
{
    // The names of the part and grade being opened pass through DisambiguateSubjectNames before
    // they are read.
    data::DisambiguateSubjectNames(data::yearContext(), part, grade);
    lab_scode->setText(QString::number(part));
    // The part name is taken from ComboBox1's current text, so the labels stay in step with the
    // combo.
    lab_partname->setText(ComboBox1->currentText());
    lab_year->setText(QString::number(grade));
    readListForSwitch(part, grade);
    Edit1->setFocus();
}

void Tsubnameform::ComboBox1Change()
{
    // Both combos lead here: the part comes from ComboBox1's item data and the grade from
    // ComboBox2's text ("1", "2" or "3").
    switchTo(partOfItem(ComboBox1->currentIndex()), txt::readLeadingInt(kit::currentText(ComboBox2)));
}

void Tsubnameform::ComboBox2Change() { ComboBox1Change(); }

// ---- National search -------------------------------------------------------------------

void Tsubnameform::Edit1Change()
{
    // national_ is replaced on every search; DBGrid1 selects its first line, or none when there is
    // no match, and Label1 shows the count, such as 총<12>건 for twelve rows.
    national_ = data::SearchNationalSubjects(data::yearContext(), kit::text(Edit1));
    std::vector<std::vector<std::string>> rows;
    rows.reserve(national_.size());
    for (const data::NationalSubject& n : national_) rows.push_back({n.name, n.code});
    DBGrid1->setLines(rows, national_.empty() ? -1 : 0);
    nationalChosen_ = false;
    Label1->setText(u("총<") + QString::number(national_.size()) + u(">건"));
}

int Tsubnameform::nationalCurrent() const
{
    const int line = DBGrid1->currentRow();
    // With no current line this falls back to 0; callers check that national_ is not empty before
    // they index it.
    return line >= 0 && line < static_cast<int>(national_.size()) ? line : 0;
}

bool Tsubnameform::Edit1KeyDown(QKeyEvent* event)
{
    // The input mode is set again on every key press, before the Enter check.
    SetHangulInputMode(Edit1, 1);
    // Enter reruns the search and is consumed; any other key goes on to the edit.
    if (!isEnter(event)) return false;
    Edit1Change();
    return true;
}

void Tsubnameform::Edit1Click() { SetHangulInputMode(Edit1, 1); }

bool Tsubnameform::DBGrid2KeyDown(QKeyEvent* event)
{
    if (!isEnter(event)) return false;
    // The Enter is consumed and a Tab is posted in its place. The Tab is handled after this filter
    // returns and moves to the next cell.
    QCoreApplication::postEvent(DBGrid2, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    return true;
}

void Tsubnameform::focusSearchText() { Edit1->setFocus(); }

void Tsubnameform::focusSearchRows() { DBGrid1->setFocus(); }

// ---- Add and modify ----------------------------------------------------------------------

void Tsubnameform::openEntryDialog(setup::EntryMode mode, const char* captionUtf8, const std::string& name,
                                   const std::string& schoolCode, const std::string& nationalCode,
                                   const setup::EntrySelections& selections, int ownOrder)
{
    Tsgcodeform dialog(this, mode);
    dialog.setWindowTitle(u(captionUtf8));
    dialog.lab_scode->setText(lab_scode->text());
    dialog.lab_hak->setText(lab_year->text());
    dialog.lab_gamok->setText(txt::toQString(name));
    kit::setText(dialog.Edit_gamok, name);
    dialog.lab_sgcode->setText(txt::toQString(schoolCode));
    dialog.lab_kgcode->setText(txt::toQString(nationalCode));
    dialog.setSelections(selections, ownOrder);
    dialog.exec();
}

void Tsubnameform::SpeedButton3Click()
{
    const char* caption = "과목명 추가 - [새 과목코드 할당 및 과목 자료 입력]";
    // While national rows are shown, the add takes the current national row; only when the search
    // found nothing does the typed text become the name.
    if (!national_.empty()) {
        const data::NationalSubject chosen = national_[static_cast<std::size_t>(nationalCurrent())];
        // Rows without a code are dropped first, and each row with the same name raises its own
        // warning; the add still goes on.
        const int duplicates = setup::prepareNationalAdd(list_, chosen.name);
        for (int i = 0; i < duplicates; ++i)
            kit::message(
                txt::fromUtf8("이미 등록된 과목명이 있습니다. 단위수가 다른 동일과목인지 확인하시기 바랍니다."),
                chosen.name + txt::fromUtf8(" - 중복에러"), os::MB_OK | os::MB_ICONSTOP);
        // A new row for the part and grade the labels show is appended and shown before the dialog
        // opens.
        list_.append(data::newSubjectRow(shownPart(), shownGrade()));
        showSubjects();
        // The school code starts at "0", and ownOrder is -1 because a new row has no print order
        // of its own.
        openEntryDialog(setup::EntryMode::AddNational, caption, chosen.name, "0", chosen.code, setup::addSelections(),
                        -1);
        return;
    }
    const std::string typed = kit::text(Edit1);
    // The length is in CP949 bytes: two Hangul syllables take 4 bytes, so a single syllable (2
    // bytes) is refused.
    if (typed.size() < setup::kMinTypedNameBytes) {
        kit::showMessage("과목명은 두글자 이상이어야 합니다.");
        return;
    }
    // A typed add neither drops rows nor appends one here, and it starts with an empty national
    // code.
    openEntryDialog(setup::EntryMode::AddTyped, caption, typed, "0", "", setup::addSelections(), -1);
}

void Tsubnameform::SpeedButton6Click()
{
    // Modify needs a real subject under the cursor and a non-empty national search; otherwise
    // nothing happens.
    if (!currentIsSubject() || national_.empty()) return;
    const data::Subject subject = list_.at(std::max(0, list_.current()));
    const int answer = kit::message(subject.name + txt::fromUtf8(" 과목에 대한 과목명자료를 수정합니다!."),
                                    txt::fromUtf8("알림"), os::MB_OKCANCEL | os::MB_ICONQUESTION);
    if (answer != os::IDOK) return;

    // The subject keeps its national code unless the user picked a national
    // row for it since the last search.
    std::string national = subject.nationalCode;
    if (nationalChosen_) {
        const std::string& code = national_[static_cast<std::size_t>(nationalCurrent())].code;
        // A national code whose leading number is not positive is stored as "0".
        national = txt::readLeadingInteger(code) > 0 ? code : "0";
    }
    // The subject's own print order goes to the dialog so that its item can show the number
    // instead of "*"; an empty order or one outside 1..99 passes -1.
    const int order = subject.order && *subject.order >= 1 && *subject.order <= 99 ? *subject.order : -1;
    openEntryDialog(setup::EntryMode::Modify, "과목명자료 수정 - [해당 자료를 수정합니다]", subject.name,
                    subject.code ? std::to_string(*subject.code) : std::string(), national,
                    setup::modifySelections(subject), order);
}

// ---- Delete, delete all, copy all ------------------------------------------------------------

void Tsubnameform::focusLater(QWidget* first, QWidget* second)
{
    // Focus goes to first and then to second, which keeps it.
    first->setFocus();
    second->setFocus();
}

bool Tsubnameform::currentIsSubject() const
{
    // A current row of -1 falls back to row 0.
    return !list_.empty() && !txt::trim(list_.at(std::max(0, list_.current())).name).empty();
}

void Tsubnameform::SpeedButton4Click()
{
    if (!currentIsSubject()) return;
    if (kit::message("해당과목을 삭제합니다!", "삭제", os::MB_OKCANCEL | os::MB_ICONSTOP) != os::IDOK) return;
    // The row leaves list_ first, the change is written, and the list is read back so the grid
    // shows what the table holds.
    list_.remove(std::max(0, list_.current()));
    showSubjects();
    data::ApplySubjectChanges(data::yearContext(), list_);
    reloadSubjects(shownPart(), shownGrade());
    kit::message("삭제 - 완료", "삭제완료", os::MB_OK | os::MB_ICONINFORMATION);
    focusLater(DBGrid2, DBGrid1);
}

void Tsubnameform::SpeedButton5Click()
{
    // An empty list, or one holding only a placeholder, leaves delete-all doing nothing.
    if (!list_.hasSubjects()) return;
    if (kit::message("전체과목을 삭제합니다!", "삭제", os::MB_OKCANCEL | os::MB_ICONSTOP) != os::IDOK) return;
    {
        kit::ProgressRun run(Animate2, "과목을 삭제하고 있습니다", 2);
        list_.removeAll();
        showSubjects();
        data::ApplySubjectChanges(data::yearContext(), list_);
        run.step();
        // The grade comes from ComboBox2 here and from lab_year in the single delete;
        // ComboBox1Change reads the same combo when it sets lab_year.
        reloadSubjects(shownPart(), txt::readLeadingInt(kit::currentText(ComboBox2)));
        run.step();
    }
    kit::message("삭제 - 완료", "삭제완료", os::MB_OK | os::MB_ICONINFORMATION);
    focusLater(DBGrid1, DBGrid2);
}

void Tsubnameform::SpeedButton7Click()
{
    bool holdsSubjects = false;
    // The copy is refused while any row is a real subject; a list holding only placeholders counts
    // as empty.
    for (const data::Subject& s : list_.rows()) holdsSubjects = holdsSubjects || !s.isPlaceholder();
    if (holdsSubjects) {
        kit::beep();
        kit::showMessage("과목명자료 전체복사는 현재의 계열과 학년에 과목명 자료가 \n하나도 입력되지 않았을 경우만 처리됩니다.");
        return;
    }
    if (kit::message("과목명자료 전체 복사를 합니다!", "알림", os::MB_OKCANCEL | os::MB_ICONQUESTION) != os::IDOK) return;
    // Codeless rows are dropped before the modal copy dialog opens, so the copied rows are not
    // mixed with the placeholder.
    setup::dropRowsWithoutCode(list_);
    showSubjects();
    Tcopysubnameform dialog(this);
    dialog.lab_scode->setText(lab_scode->text());
    dialog.lab_hak->setText(lab_year->text());
    dialog.lab_partname->setText(lab_partname->text());
    dialog.exec();
}

// ---- Close, print, loader ------------------------------------------------------------------------

void Tsubnameform::SpeedButton1Click()
{
    // Closing runs DisambiguateSubjectNames on the shown part and grade, as switchTo does for the
    // part and grade it opens.
    data::DisambiguateSubjectNames(data::yearContext(), shownPart(), shownGrade());
    close();
}

void Tsubnameform::SpeedButton9Click()
{
    // The title takes the year from the year context and the part and grade texts as the combos
    // show them.
    report::showPreview(setup::SubjectListReport(data::yearContext().processYear(), kit::currentText(ComboBox1),
                                                 kit::currentText(ComboBox2), list_.subjects()));
}

void Tsubnameform::SeSkinButton2Click() { setup::startLaunchItem("N118"); }
