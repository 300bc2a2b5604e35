// Tcopysubnameform: copies all subjects of a source part and grade into the
// subject window's part and grade, which holds none. The user picks the
// source, sees its subjects and applies; the copy is saved at once.
#pragma once

#include "data/subjects/subject_table.h"
#include "setup/subjects/subject_list_host.h"
#include "setup/subjects/subject_parts.h"

#include "common/kit/modal_form.h"

#include <QMetaObject>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
namespace kit {
class ListGrid;
class ProgressBar;
}

class Tcopysubnameform : public kit::ModalForm {
    Q_OBJECT
public:
    explicit Tcopysubnameform(setup::SubjectListHost* owner);
    ~Tcopysubnameform() override;

    // Components used by code, with their object names.
    QComboBox* ComboBox1 = nullptr;   // source part
    QComboBox* ComboBox2 = nullptr;   // source grade
    QLabel* lab_pscode = nullptr;
    QLabel* lab_phak = nullptr;
    QLabel* lab_scode = nullptr;      // target, set by the subject window
    QLabel* lab_partname = nullptr;
    QLabel* lab_hak = nullptr;
    kit::ListGrid* DBGrid1 = nullptr;  // the source rows
    kit::ProgressBar* Animate1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;   // 닫기
    QPushButton* SpeedButton2 = nullptr;   // 적용

    // The source rows that a copy would add.
    int copyRowCount() const { return copyRowCount_; }

    void FormCreate();
    void FormDestroy();
    void FormActivate() override;
    void FormClose() override;
    void UpdateControls();
    void ComboBox1Change();
    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    void buildForm();
    void readSource(int part, int grade);

    setup::SubjectListHost* owner_;
    std::vector<data::Subject> source_;
    int copyRowCount_ = 0;
    QMetaObject::Connection focusHook_;
};
