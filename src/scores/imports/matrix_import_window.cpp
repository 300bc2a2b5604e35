/*
 * Implements the NEIS subject-table import window shared by the written-exam and performance
 * variants, each bound to its own run-long MatrixState so a reopened window starts from the exam,
 * part and subject index remembered for that variant. FormCreate fills the lists, and the combo
 * handlers keep state_ in step, refilling the subjects for the chosen part and grade. A load
 * through the base empties the grid in startLoad, then parses the sheet against the current
 * selection in takeSheet. A save checks for a loaded sheet, asks the variant's question and, only
 * after a yes, stores the selection and runs the variant's save.
 */
#include "scores/imports/matrix_import_window.h"

#include "base/settings/kvwin.h"
#include "base/text/cp949.h"
#include "common/input_mode.h"
#include "common/kit/class_picker.h"
#include "common/kit/form_kit.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "data/imports/performance_import.h"
#include "data/imports/written_exam_import.h"
#include "data/year_context.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Each variant keeps its own selection for the run.
kit::RunLong<scores::MatrixState> gWrittenExam{scores::MatrixState{}};
kit::RunLong<scores::MatrixState> gPerformance{scores::MatrixState{}};

constexpr unsigned kRed = 0x0000FF;   // 0xBBGGRR

}  // namespace

namespace scores {

// state_ refers to a namespace-scope object, so it outlives every window and carries the selection
// from one window of the variant to the next.
MatrixImportWindow::MatrixImportWindow(kit::RunLong<MatrixState>& state, QWidget* parent)
    : ImportWindow(parent), state_(state)
{
    buildForm();
}

MatrixImportWindow::~MatrixImportWindow() = default;

void MatrixImportWindow::buildForm()
{
    Label3 = kit::label(Panel1, "Label3", "작업파일:", {276, 14, 70, 20});
    Label4 = kit::label(Panel1, "Label4", "", {348, 14, 620, 20});

    ComboBox5 = kit::combo(this, "ComboBox5", {44, kChoiceRow, 130, 24});
    kit::fillList(ComboBox5, imports::examNames());
    kit::label(this, "Label_ComboBox5", "고사", {8, kChoiceRow + 4, 34, 20}, ComboBox5);
    ComboBox1 = kit::combo(this, "ComboBox1", {222, kChoiceRow, 150, 24});
    kit::label(this, "Label_ComboBox1", "계열", {186, kChoiceRow + 4, 34, 20}, ComboBox1);
    ComboBox3 = kit::combo(this, "ComboBox3", {420, kChoiceRow, 50, 24}, {"1", "2", "3"});
    kit::label(this, "Label_ComboBox3", "학년", {384, kChoiceRow + 4, 34, 20}, ComboBox3);
    ComboBox4 = kit::combo(this, "ComboBox4", {518, kChoiceRow, 200, 24});
    ComboBox4->setMaxVisibleItems(15);
    kit::label(this, "Label_ComboBox4", "과목", {482, kChoiceRow + 4, 34, 20}, ComboBox4);

    StringGrid1 = kit::stringGrid(this, "StringGrid1", {8, kGridTop, 980, 500}, 31, 81);
    StringGrid1->setEditable(false);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(40);

    Panel3 = kit::panel(this, "Panel3", "", {0, 668, 1000, 28});
    kit::setTextColour(Panel3, kit::bgr(kRed));

    // Moved over the grid and raised so the progress bar is drawn on top of it.
    Animate1->setGeometry(340, kGridTop + 120, 320, 44);
    Animate1->raise();

    // activated is emitted for a choice the user makes, not for a change of the current index made
    // from code.
    connect(ComboBox1, &QComboBox::activated, this, os::guard([this] { ComboBox1Change(); }));
    connect(ComboBox3, &QComboBox::activated, this, os::guard([this] { ComboBox3Change(); }));
    connect(ComboBox4, &QComboBox::activated, this, os::guard([this] { ComboBox4Change(); }));
    connect(ComboBox5, &QComboBox::activated, this, os::guard([this] { ComboBox5Change(); }));
}

void MatrixImportWindow::resizeEvent(QResizeEvent* event)
{
    ImportWindow::resizeEvent(event);
    const int w = width(), h = height();
    // The floors keep the grid at least 200 by 100 in a very small window.
    StringGrid1->setGeometry(8, kGridTop, std::max(200, w - 16), std::max(100, h - kGridTop - 40));
    Panel3->setGeometry(0, h - 32, w, 28);
    // Centres the bar: a 1000-wide window and a 320-wide bar give x 340, the place buildForm
    // chose.
    Animate1->move(std::max(8, (w - Animate1->width()) / 2), kGridTop + 120);
}

// ---- Lifecycle ----------------------------------------------------------------

void MatrixImportWindow::FormCreate()
{
    // The grid first: a subject table that cannot be read leaves a window
    // that still reads as itself.
    StringGrid1->setCells(0, 0, std::string(imports::kNumberTitle));
    StringGrid1->setColWidth(0, 60);
    for (int c = 1; c < StringGrid1->colCount(); ++c) StringGrid1->setColWidth(c, 40);

    // Part 1 goes to state_ before the lists are filled, matching the first part entry selected
    // below.
    state_->part = 1;
    kit::fillPartList(ComboBox1);
    kit::selectItem(ComboBox5, 0);
    kit::selectItem(ComboBox1, 0);
    // createVariant runs after the exam list reads its first entry; it gets the remembered
    // state_->exam and returns the exam to show, whose entry is then selected.
    state_->exam = createVariant();
    kit::selectItem(ComboBox5, state_->exam - 1);
    ComboBox4->clear();
    kit::selectItem(ComboBox3, 0);
    // Grade returns to 1 on every opening while state_->subjectIndex is kept, so the remembered
    // subject position is tried within the grade 1 list.
    state_->grade = 1;
    FillSubjectCombo();
}

void MatrixImportWindow::FormActivate() { StringGrid1->setFocus(); }

// ---- The lists ----------------------------------------------------------------

void MatrixImportWindow::ComboBox1Change()
{
    // A new part resets the grade list and state_ to grade 1 before the subjects are reloaded.
    state_->part = kit::boxIndex(ComboBox1) + 1;
    kit::selectItem(ComboBox3, 0);
    state_->grade = 1;
    FillSubjectCombo();
}

void MatrixImportWindow::ComboBox3Change()
{
    state_->grade = kit::boxIndex(ComboBox3) + 1;
    FillSubjectCombo();
}

void MatrixImportWindow::ComboBox4Change()
{
    const int index = kit::boxIndex(ComboBox4);
    state_->subjectIndex = index;
    // An index outside subjects_, negative or past the end of an empty list, gives subject code 0.
    state_->subjectCode = index >= 0 && index < static_cast<int>(subjects_.size()) ? subjects_[index].code : 0;
}

void MatrixImportWindow::ComboBox5Change() { state_->exam = kit::boxIndex(ComboBox5) + 1; }

void MatrixImportWindow::FillSubjectCombo()
{
    std::vector<imports::SubjectChoice> subjects =
        imports::LoadSubjectChoices(data::yearContext(), state_->part, state_->grade);
    // The remembered index is fitted to the new list's length before it is selected.
    const int index = imports::clampSubjectIndex(state_->subjectIndex, static_cast<int>(subjects.size()));
    showSubjects(subjects, index);
}

void MatrixImportWindow::showSubjects(const std::vector<imports::SubjectChoice>& subjects, int index)
{
    // subjects_ stays parallel to ComboBox4's entries, so entry i's code is subjects_[i].code.
    subjects_ = subjects;
    {
        // Signals are held while the list is rebuilt; ComboBox4Change then runs once so state_
        // matches the final selection.
        const QSignalBlocker block(ComboBox4);
        ComboBox4->clear();
        for (const imports::SubjectChoice& s : subjects_) kit::addItem(ComboBox4, s.name);
        kit::selectItem(ComboBox4, index);
    }
    ComboBox4Change();
}

// Read from the combos, not from state_: exam, part and grade are each the list index plus one.
imports::MatrixSelection MatrixImportWindow::selection() const
{
    imports::MatrixSelection s;
    s.exam = kit::boxIndex(ComboBox5) + 1;
    s.part = kit::boxIndex(ComboBox1) + 1;
    s.grade = kit::boxIndex(ComboBox3) + 1;
    s.subjects = subjects_;
    s.subjectIndex = kit::boxIndex(ComboBox4);
    return s;
}

void MatrixImportWindow::showSelection(const imports::MatrixSelection& s)
{
    // The exam list is left alone; part, grade and the subject list with its index are shown and
    // written to state_.
    kit::selectItem(ComboBox1, s.part - 1);
    kit::selectItem(ComboBox3, s.grade - 1);
    state_->part = s.part;
    state_->grade = s.grade;
    showSubjects(s.subjects, s.subjectIndex);
}

// ---- Load -----------------------------------------------------------------------

void MatrixImportWindow::SpeedButton2Click() { loadSheetFile(StartFolder::NeisText); }

void MatrixImportWindow::startLoad(const QString& fileName)
{
    // The caption is the variant's load caption followed by the file name without its folder.
    setWindowTitle(txt::toQString(loadCaption()) + fileName);
    Label4->setText(fileName);
    // grid_ is emptied with the display, so a parse that stops leaves no earlier sheet to save.
    grid_ = {};
    emptyGrid();
}

void MatrixImportWindow::emptyGrid()
{
    StringGrid1->clearAll();
    StringGrid1->setCells(0, 0, std::string(imports::kNumberTitle));
}

bool MatrixImportWindow::takeSheet(sheet::Sheet sheet)
{
    // The sheet is parsed against the selection as the combos show it now.
    imports::MatrixSelection chosen = selection();
    imports::MatrixReport report =
        imports::ParseMatrixReport(std::move(sheet), chosen, imports::titleNamesOf(data::yearContext()));
    if (const auto nothing = imports::nothingToImport(report, reportName())) {
        show(*nothing);
        // Returning false stops the base's load, leaving the window not loaded and the grid as
        // startLoad emptied it.
        return false;
    }
    showSelection(chosen);
    // Only a report with a subject line reaches the variant's hook; the performance window shows
    // its item name in Edit1.
    if (report.subjectLine) subjectLineRead(report);
    std::vector<std::vector<std::string>> rows = report.grid.rows();
    // A report with no rows still shows the number title in the corner cell.
    if (rows.empty()) rows.push_back({std::string(imports::kNumberTitle)});
    StringGrid1->showAllCells(rows);
    grid_ = std::move(report.grid);
    return true;
}

// ---- Save -----------------------------------------------------------------------

void MatrixImportWindow::SpeedButton3Click()
{
    // state_ is written only after the confirmation returns yes, so a refused or declined save
    // leaves the remembered selection unchanged.
    if (!loadedBeforeSave()) return;
    const imports::MatrixSelection chosen = selection();
    const imports::SaveQuestion question = askSave(chosen);
    if (question.refusal) {
        show(*question.refusal);
        return;
    }
    if (show(question.confirmation) != os::IDYES) return;
    state_->exam = chosen.exam;
    state_->part = chosen.part;
    state_->grade = chosen.grade;
    state_->subjectIndex = chosen.subjectIndex;
    state_->subjectCode = chosen.subjectCode();
    showSaveEnd(saveReport(chosen));
}

}  // namespace scores

// ---- 지필평가성적 읽어오기 ---------------------------------------------------------

Tjpcopyform1::Tjpcopyform1(QWidget* parent) : MatrixImportWindow(gWrittenExam, parent)
{
    setShape({"jpcopyform1", "NEIS  출력파일 읽어오기 => 지필평가성적 읽어오기", {1000, 700},
              frame::Placement::Maximised});
    Label6 = kit::label(this, "Label6", "저장시 기존 카드리딩 데이터가 모두 삭제됩니다.", {8, kChoiceRow + 34, 600, 20});
    Label7 = kit::label(this, "Label7", "보관이 필요한 경우 데이터폴더를 백업하십시요.", {8, kChoiceRow + 56, 600, 20});
    for (QLabel* l : {Label6, Label7}) kit::setTextColour(l, kit::bgr(kRed));
    Panel3->setText(kit::u("교무/학사-성적-지필평가조회-지필평가교과목별일람표조회-전체학급조회하여 XLS_data로 저장한 "
                           "파일을  읽어온다."));
}

int Tjpcopyform1::createVariant()
{
    // The exam comes from gosaKindText of the KvWin settings in the ini folder, with the
    // remembered exam handed in beside it.
    return imports::examOfGosakind(ini::KvWin::inFolder(data::yearContext().iniDir()).gosaKindText(), state_->exam);
}

std::string Tjpcopyform1::loadCaption() const { return imports::writtenExamLoadCaption(""); }

std::string Tjpcopyform1::reportName() const { return txt::fromUtf8("지필평가 교과목별일람표"); }

imports::SaveQuestion Tjpcopyform1::askSave(const imports::MatrixSelection& selection)
{
    return imports::AskWrittenExamSave(data::yearContext(), selection);
}

data::SaveResult Tjpcopyform1::saveReport(const imports::MatrixSelection& selection)
{
    // Two progress steps; the save's callback moves the bar to the count done, and its total is
    // not used.
    kit::ProgressRun run(Animate1, "지필평가 성적을 저장하고 있습니다", 2);
    return imports::SaveWrittenExamReport(data::yearContext(), selection, displayGrid(),
                                          [&run](int done, int) { run.setDone(done); });
}

// ---- 수행평가성적 읽어오기 ---------------------------------------------------------

Tshcopyform1::Tshcopyform1(QWidget* parent) : MatrixImportWindow(gPerformance, parent)
{
    setShape({"shcopyform1", "나이스 엑셀 파일 읽어오기 => 수행평가성적 읽어오기", {1000, 700},
              frame::Placement::Maximised});
    ComboBox2 = kit::combo(this, "ComboBox2", {802, kChoiceRow, 60, 24});
    for (int k = 1; k <= 20; ++k) ComboBox2->addItem(QString::number(k));
    ComboBox2->setMaxVisibleItems(20);
    kit::label(this, "Label_ComboBox2", "항목위치", {736, kChoiceRow + 4, 64, 20}, ComboBox2);
    Edit1 = kit::edit(this, "Edit1", {802, kChoiceRow + 32, 186, 24});
    kit::label(this, "Label_Edit1", "항목이름", {736, kChoiceRow + 36, 64, 20}, Edit1);
    Panel3->setText(kit::u("교무/학사-성적-수행평가조회-수행평가교과목별일람표조회-전체학급조회하여 XLS_data로 저장한 "
                           "파일을  읽어온다."));
}

int Tshcopyform1::createVariant()
{
    // Each new window sets Edit1's input mode and starts at the first item position.
    SetHangulInputMode(Edit1, 1);
    kit::selectItem(ComboBox2, 0);
    return 1;   // the first exam, whatever was chosen before
}

std::string Tshcopyform1::loadCaption() const { return imports::performanceLoadCaption(""); }

std::string Tshcopyform1::reportName() const { return txt::fromUtf8("수행평가 교과목별일람표"); }

void Tshcopyform1::subjectLineRead(const imports::MatrixReport& report) { kit::setText(Edit1, report.itemName); }

// Item positions run from 1 to 20; for example, the entry 3 is index 2, giving item 3.
int Tshcopyform1::item() const { return ComboBox2->currentIndex() + 1; }

imports::SaveQuestion Tshcopyform1::askSave(const imports::MatrixSelection& selection)
{
    // The item position and Edit1's text, as typed, go to the question along with the selection.
    return imports::AskPerformanceSave(data::yearContext(), selection, item(), kit::text(Edit1));
}

data::SaveResult Tshcopyform1::saveReport(const imports::MatrixSelection& selection)
{
    kit::ProgressRun run(Animate1, "수행평가 성적을 저장하고 있습니다", 1);
    return imports::SavePerformanceReport(data::yearContext(), selection, item(), kit::text(Edit1), displayGrid(),
                                          [&run](int done, int) { run.setDone(done); });
}
