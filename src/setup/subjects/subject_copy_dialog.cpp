/*
 * Builds and runs a modal dialog that copies the subjects of a chosen source part and grade into
 * the owner's subject list. FormActivate fills the part combo from LoadCopySourceParts and reads
 * grade 1 of the first part. Each later combo choice re-reads through ComboBox1Change. readSource
 * keeps the rows in source_ and counts the copyable ones. UpdateControls enables the apply button
 * only while that count is above zero, and it runs on every application focus change through a
 * hook held from FormCreate to FormDestroy. The apply copies source_, then reloads the owner's
 * shown part and grade.
 */
#include "setup/subjects/subject_copy_dialog.h"

#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/system/guard.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"
#include "data/year_context.h"
#include "setup/subjects/subject_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using kit::u;

Tcopysubnameform::Tcopysubnameform(setup::SubjectListHost* owner)
    : kit::ModalForm(owner->dialogParent()), owner_(owner)
{
    // The widgets must exist before FormCreate hooks focus changes, because UpdateControls
    // dereferences SpeedButton2.
    buildForm();
    FormCreate();
}

// Drops the application-wide focus hook while this object's members still exist.
Tcopysubnameform::~Tcopysubnameform() { FormDestroy(); }

void Tcopysubnameform::buildForm()
{
    setObjectName(QStringLiteral("copysubnameform"));
    setWindowTitle(u("과목명 자료 복사해 오기"));
    setFixedSize(520, 520);

    ComboBox1 = kit::combo(this, "ComboBox1", {70, 10, 200, 24});
    kit::label(this, "Label1", "계열명:", {12, 12, 56, 22}, ComboBox1);
    // The grade is read back from this combo's text, so the three items double as grade numbers.
    ComboBox2 = kit::combo(this, "ComboBox2", {326, 10, 60, 24}, {"1", "2", "3"});
    kit::label(this, "Label2", "학년:", {284, 12, 40, 22}, ComboBox2);
    // lab_pscode and lab_phak hold the source part and grade as text, and readSource gets them
    // back through readLeadingInt.
    lab_pscode = kit::label(this, "lab_pscode", "", {400, 12, 40, 22});
    lab_phak = kit::label(this, "lab_phak", "", {444, 12, 40, 22});

    kit::label(this, "Label3", "아래 검색된 과목명 자료를 현 작업중인 계열/학년에 적용시킬 수 있습니다.",
               {12, 44, 496, 22});
    lab_scode = kit::label(this, "lab_scode", "", {12, 68, 40, 22});
    lab_partname = kit::label(this, "lab_partname", "", {56, 68, 200, 22});
    lab_hak = kit::label(this, "lab_hak", "", {260, 68, 30, 22});
    kit::label(this, "Label4", "학년에 적용합니다.", {292, 68, 200, 22});
    for (QLabel* l : {lab_scode, lab_partname, lab_hak}) kit::setBold(l);

    DBGrid1 = kit::listGrid(this, "DBGrid1", {12, 98, 496, 360}, {{"학교과목코드", 100}, {"과목명", 250}, {"단위", 60}});
    Animate1 = kit::progressBar(this, "Animate1", {110, 250, 300, 40});

    SpeedButton2 = kit::button(this, "SpeedButton2", "적용", {300, 470, 100, 36});
    SpeedButton1 = kit::button(this, "SpeedButton1", "닫기", {408, 470, 100, 36});
    // Stays disabled until readSource finds at least one copyable row.
    SpeedButton2->setEnabled(false);

    // Qt emits activated only on a user choice, so FormActivate's setCurrentIndex calls do not
    // re-read and FormActivate calls readSource itself. Both combos re-read the pair together.
    connect(ComboBox1, &QComboBox::activated, this, os::guard([this](int) { ComboBox1Change(); }));
    connect(ComboBox2, &QComboBox::activated, this, os::guard([this](int) { ComboBox1Change(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
}

void Tcopysubnameform::FormCreate()
{
    // focusChanged fires for any widget in the application, so the apply state is re-checked
    // whenever focus moves.
    focusHook_ = connect(qApp, &QApplication::focusChanged, this, os::guard([this](QWidget*, QWidget*) { UpdateControls(); }));
}

void Tcopysubnameform::FormDestroy() { disconnect(focusHook_); }

void Tcopysubnameform::UpdateControls() { SpeedButton2->setEnabled(copyRowCount_ > 0); }

void Tcopysubnameform::FormActivate()
{
    ComboBox1->clear();
    // The item data carries the part number and the text carries its name.
    for (const setup::PartChoice& p : setup::LoadCopySourceParts(data::yearContext())) ComboBox1->addItem(txt::toQString(p.name), p.part);
    ComboBox1->setCurrentIndex(0);
    // Keeps at least one visible row even when the year reports no parts.
    ComboBox1->setMaxVisibleItems(std::max(1, data::yearContext().maxPartCount()));
    ComboBox2->setCurrentIndex(0);
    lab_phak->setText(QStringLiteral("1"));
    lab_pscode->setText(ComboBox1->count() > 0 ? QString::number(ComboBox1->itemData(0).toInt()) : QString());
    // Grade 1 matches ComboBox2 index 0. With no parts, lab_pscode is left empty.
    readSource(txt::readLeadingInt(txt::fromQString(lab_pscode->text())), 1);
}

void Tcopysubnameform::ComboBox1Change()
{
    // For example, part 12 and grade "2" put "12" and "2" in the labels, and readSource(12, 2)
    // follows.
    lab_phak->setText(ComboBox2->currentText());
    lab_pscode->setText(QString::number(ComboBox1->currentData().toInt()));
    readSource(txt::readLeadingInt(txt::fromQString(lab_pscode->text())),
               txt::readLeadingInt(txt::fromQString(lab_phak->text())));
}

void Tcopysubnameform::readSource(int part, int grade)
{
    // source_ is what the apply copies, so the grid and the copy always show the same rows in the
    // same order.
    source_ = data::LoadSubjectsInTableOrder(data::yearContext(), part, grade);
    std::vector<std::vector<std::string>> rows;
    for (const data::Subject& s : source_)
        rows.push_back({s.code ? std::to_string(*s.code) : std::string(), s.name,
                        s.units ? std::to_string(*s.units) : std::string()});
    // Selects the first row, or no row (-1) when the source is empty.
    DBGrid1->setLines(rows, rows.empty() ? -1 : 0);
    // Only rows with a name and a code are copied.
    copyRowCount_ = static_cast<int>(setup::copiedSubjects(source_, 0, 0).size());
    DBGrid1->setFocus();
    UpdateControls();
}

void Tcopysubnameform::SpeedButton1Click() { close(); }

void Tcopysubnameform::SpeedButton2Click()
{
    // On cancel, focus returns to the grid and nothing is changed.
    if (kit::message("적용하시겠습니까?", "자료전체복사", os::MB_OKCANCEL | os::MB_ICONQUESTION) != os::IDOK) {
        DBGrid1->setFocus();
        return;
    }
    {
        // Two steps: one after the copy and one after the reload. The block ends the run before
        // the completion message appears.
        kit::ProgressRun run(Animate1, "과목명 자료를 복사하고 있습니다", 2);
        try {
            // If the copy throws, the owner redraws its list as it stands and the exception is
            // rethrown to the click's guard, so the reload, the message and the close are skipped.
            setup::CopySubjects(data::yearContext(), owner_->subjects(), source_);
        } catch (...) {
            owner_->showSubjects();
            throw;
        }
        run.step();
        // Re-reads the owner's shown part and grade so the window shows the stored rows.
        owner_->reloadSubjects(owner_->shownPart(), owner_->shownGrade());
        run.step();
    }
    kit::message("복사완료!", "완료", os::MB_OK | os::MB_ICONINFORMATION);
    close();
}

void Tcopysubnameform::FormClose() { owner_->focusSearchRows(); }
