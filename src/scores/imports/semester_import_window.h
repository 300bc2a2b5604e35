// 학기말성적파일 읽어오기: one class's NEIS semester-end grade report
// (학기말성적종합일람표) into the semester result files of its subjects.
//
// The report is read into four grids of the same layout: the scores (the
// one the user corrects), the achievement / rank-grade texts, the rank
// texts and the subject averages. Row 0 holds the NEIS subject names, row 1
// the school subject each is saved as ("<code>-<name>", chosen with the
// cell's list editor), then one row a student. The part, grade and class
// lists and the semester come from the report's title line and may be
// changed before the save; the part, grade and class position are kept for
// the run and shared by every opening of the window.
#pragma once

#include "data/imports/semester_grids.h"
#include "scores/imports/import_window.h"

#include <QString>

class QComboBox;
class QLabel;
class QResizeEvent;
class QTabWidget;

namespace kit {
class ClassPicker;
class StringGrid;
}  // namespace kit

class Tmalcopyform1 : public scores::ImportWindow {
    Q_OBJECT
public:
    explicit Tmalcopyform1(QWidget* parent = nullptr);
    ~Tmalcopyform1() override;

    QLabel* Label4 = nullptr;              // the loaded file's name
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr;        // 저장계열: part = position + 1
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox3 = nullptr;        // 학년 "1", "2", "3"
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox4 = nullptr;        // 학급: the classes of the part and grade
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox2 = nullptr;        // 고사 "1학기고사", "2학기고사"
    QTabWidget* AdvPageControl1 = nullptr;
    kit::StringGrid* StringGrid1 = nullptr;   // scores (editable; row 1: the school subjects)
    kit::StringGrid* StringGrid2 = nullptr;   // achievement / rank grade
    kit::StringGrid* StringGrid3 = nullptr;   // rank(ties)/takers
    kit::StringGrid* StringGrid4 = nullptr;   // average(standard deviation), row 2
    QLabel* Panel3 = nullptr;              // the red line at the bottom

    // What the lists show, as the save takes it.
    imports::SemesterSelection selection() const;
    // The grids as the save reads them (the user's edits included).
    const imports::SemesterGrids& grids() const { return grids_; }

    void SpeedButton2Click() override;
    void SpeedButton3Click() override;
    void ComboBox1Change();
    void ComboBox3Change();
    void ComboBox4Change();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void finishEditing() override;
    void resizeEvent(QResizeEvent* event) override;
    void startLoad(const QString& fileName) override;
    bool takeSheet(sheet::Sheet sheet) override;

private:
    void buildForm();
    // The class list of the kept part and grade, at the kept position.
    void fillClassList();
    // After a part or grade change: the row-1 codes of a loaded report
    // proposed again from the subjects of the new part and grade.
    void lookUpCodesAgain();
    void showGrids();
    // A cell of StringGrid1 the user changed, into the scores grid.
    void scoreCellEdited(int col, int row);
    // The row-1 editor's items: the subjects of the part and grade shown.
    std::vector<std::string> subjectChoices(int col, int row) const;

    kit::ClassPicker* picker_ = nullptr;
    bool cellRefused_ = false;   // the last edit held a character CP949 cannot
    imports::SemesterGrids grids_;
};
