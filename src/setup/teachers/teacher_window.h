// TdanimForm1: the two homeroom teachers of every class of a part, entered in
// a grid (one row per class of grades 1 to 3), saved to tcname.dbf and
// printed as a list per grade.
#pragma once

#include "common/frame.h"
#include "common/kit/bound_grid.h"
#include "data/teachers/teacher_names.h"

#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QPushButton;

namespace kit {
class ProgressBar;
}

class TdanimForm1 : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TdanimForm1(QWidget* parent = nullptr);
    ~TdanimForm1() override;

    // Components used by code, with their object names.
    QGroupBox* GroupBox1 = nullptr;       // "입력 계열 선택"
    QComboBox* ComboBox1 = nullptr;       // part names
    kit::StringGrid* StringGrid1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // 닫기
    QPushButton* SpeedButton2 = nullptr;  // 저장
    QPushButton* SpeedButton3 = nullptr;  // 도움 (hidden)
    QPushButton* SpeedButton4 = nullptr;  // 인쇄
    kit::ProgressBar* Animate1 = nullptr; // shown while the window loads

    // The part shown in the grid (1 when the window is created).
    int currentPart() const { return currentPart_; }
    // Whether the grid holds edits that are not saved.
    bool changed() const;

    void ComboBox1Change();
    // A key in the grid; true when the key was taken.
    bool StringGrid1KeyDown(QKeyEvent* event);
    void SpeedButton2Click();
    void BitBtn1Click();
    void SpeedButton4Click();

    bool isModified() const override;
    void save() override;
    void discardChanges() override;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void buildForm();
    void loading();

    int currentPart_ = 1;
    std::string partName_;                // the name shown in column 0
    std::vector<data::PartRow> listed_;   // the parts of ComboBox1, in list order
    std::unique_ptr<kit::BoundGrid<data::TeacherName>> grid_;
};
