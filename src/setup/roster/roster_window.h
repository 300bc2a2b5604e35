// TstdForm1: the student roster of one class at a time (part, grade, class),
// typed or pasted into a 70-row grid and stored whole in student.dbf; with
// the floating panel that deletes a part's roster or blanks its addresses.
#pragma once

#include "common/frame.h"
#include "common/kit/bound_grid.h"
#include "data/roster/roster_rows.h"
#include "setup/roster/roster_delete_panel.h"

#include <memory>
#include <string>

class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;

namespace kit {
class ClassPicker;
}

class TstdForm1 : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TstdForm1(QWidget* parent = nullptr);
    ~TstdForm1() override;

    // Components used by code, with their object names.
    QComboBox* ComboBox1 = nullptr;   // part
    QComboBox* ComboBox2 = nullptr;   // grade
    QComboBox* ComboBox3 = nullptr;   // class
    QLabel* labeljogun = nullptr;     // hidden: the class shown in the grid (shown_)
    QLabel* labelhak = nullptr;
    QLabel* labelban = nullptr;
    kit::StringGrid* StringGrid1 = nullptr;
    QLabel* Panel1 = nullptr;          // the selected column's input hint
    QLabel* Label4 = nullptr;          // the red note
    QPushButton* Button_LoadExcel = nullptr;
    QPushButton* SeSkinButton2 = nullptr;   // 저 장
    QPushButton* SeSkinButton3 = nullptr;   // 닫 기
    QPushButton* Button_AddZipClear = nullptr;
    QPushButton* BitBtn1 = nullptr;    // hidden search
    QMenu* PopupMenu1 = nullptr;

    // The deletion panel and its components.
    RosterDeletePanel* Panel_Delete = nullptr;
    QComboBox* ComboBox_Part = nullptr;
    QRadioButton* const* RadioButton = nullptr;   // 1..8
    QPushButton* Button_Delete = nullptr;

    // Handlers.
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void BitBtn1Click();
    void SpeedButton2Click();
    void SpeedButton1Click();
    bool StringGrid11KeyDown(QKeyEvent* event);
    bool StringGrid11SelectCell(int col, int row);
    void Button_LoadExcelClick();

    // Internal operations.
    void LoadClassRoster(int part, int grade, int cls);
    // True when a class was written.
    bool SaveClassRoster();

    bool isModified() const override;
    void save() override;
    void discardChanges() override;

protected:
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    // The keys' rules on the current row (its column `col`), and
    // FillRowDefaults and ShowCodeNames on the rows typed or pasted since
    // they were last shown.
    void showTypedRows(int col);
    // The save of 저장 and of the close question, with its message.
    void saveAndReport(const char* captionUtf8);

    kit::ClassPicker* picker_ = nullptr;
    // The class the grid shows (0: none chosen), as loaded and saved.
    struct ShownClass {
        int part = 0, grade = 0, cls = 0;
    } shown_;
    std::unique_ptr<kit::BoundGrid<data::RosterRow>> grid_;
    bool hintsFollow_ = false;      // off until activation has filled the grid
    bool closingByButton_ = false;  // 닫기: its save says nothing
    bool allRowsPending_ = false;   // rows loaded since the last Enter still get their defaults
};
