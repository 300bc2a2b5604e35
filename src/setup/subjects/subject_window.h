// Tsubnameform: the subjects of every part and grade. The user picks a part
// and a grade, searches the national subject list, adds (from the national
// list or under a typed name), modifies, deletes, deletes all, copies all
// from another part and grade, prints the list and starts the subject
// information loader. Adding and modifying go through Tsgcodeform, copying
// through Tcopysubnameform; both edit this window's subject list.
#pragma once

#include "common/frame.h"
#include "data/subjects/subject_table.h"
#include "setup/subjects/subject_list_host.h"
#include "setup/subjects/subject_rules.h"

#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
namespace kit {
class ListGrid;
class ProgressBar;
}

class Tsubnameform : public frame::MdiChild, public setup::SubjectListHost {
    Q_OBJECT
public:
    explicit Tsubnameform(QWidget* parent = nullptr);
    ~Tsubnameform() override;

    // Components used by code, with their object names.
    QComboBox* ComboBox1 = nullptr;   // 계열명
    QComboBox* ComboBox2 = nullptr;   // 학년
    QLineEdit* Edit1 = nullptr;       // 과목명검색
    QLabel* Label1 = nullptr;         // count of the national search
    QLabel* Label5 = nullptr;         // the note on print orders
    QLabel* lab_scode = nullptr;
    QLabel* lab_partname = nullptr;
    QLabel* lab_year = nullptr;
    kit::ListGrid* DBGrid2 = nullptr;  // the subject list
    kit::ListGrid* DBGrid1 = nullptr;  // the national search
    QPushButton* SpeedButton6 = nullptr;   // 자료수정
    QPushButton* SpeedButton3 = nullptr;   // 과목추가
    QPushButton* SpeedButton4 = nullptr;   // 자료삭제
    QPushButton* SpeedButton7 = nullptr;   // 전체복사
    QPushButton* SpeedButton5 = nullptr;   // 전체삭제
    QPushButton* SeSkinButton3 = nullptr;  // 닫기
    QPushButton* SeSkinButton1 = nullptr;  // 인쇄
    QPushButton* SeSkinButton2 = nullptr;  // 교과목 정보 불러오기
    kit::ProgressBar* Animate1 = nullptr;  // while the parts load
    kit::ProgressBar* Animate2 = nullptr;  // while all subjects are deleted

    // Handlers.
    void ComboBox1Change();
    void ComboBox2Change();
    void Edit1Change();
    bool Edit1KeyDown(QKeyEvent* event);
    void Edit1Click();
    bool DBGrid2KeyDown(QKeyEvent* event);
    void SpeedButton3Click();   // add
    void SpeedButton6Click();   // modify
    void SpeedButton4Click();   // delete
    void SpeedButton5Click();   // delete all
    void SpeedButton7Click();   // copy all
    void SpeedButton1Click();   // 닫기
    void SpeedButton9Click();   // 인쇄
    void SeSkinButton2Click();  // the subject information loader
    void LoadPartsAndSubjects();

    // What the entry and copy dialogs use (SubjectListHost).
    QWidget* dialogParent() override { return this; }
    data::SubjectList& subjects() override { return list_; }
    // Re-reads the subject list of (part, grade) and shows it.
    void reloadSubjects(int part, int grade) override;
    // Shows the list as it stands (pending changes included).
    void showSubjects() override;
    int shownPart() const override;    // lab_scode
    int shownGrade() const override;   // lab_year
    void focusSearchText() override;   // Edit1
    void focusSearchRows() override;   // DBGrid1
    const std::vector<data::NationalSubject>& nationalRows() const { return national_; }
    // The national row used by add and modify (the current line, else the first).
    int nationalCurrent() const;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void setEditingEnabled(bool on);
    void switchTo(int part, int grade);
    void readListForSwitch(int part, int grade);
    void focusLater(QWidget* first, QWidget* second);
    // Whether the current row is a subject: the list's empty row (and a new
    // row not yet filled) is none, and modify and delete leave it alone.
    bool currentIsSubject() const;
    int partOfItem(int index) const;
    // Opens the entry dialog with what the add and modify handlers give it.
    void openEntryDialog(setup::EntryMode mode, const char* captionUtf8, const std::string& name,
                         const std::string& schoolCode, const std::string& nationalCode,
                         const setup::EntrySelections& selections, int ownOrder);

    data::SubjectList list_;
    data::TotalNames totals_;
    std::vector<data::NationalSubject> national_;
    // True when the user picked a national row since the last search.
    bool nationalChosen_ = false;
    bool firstOpening_ = true;
};
