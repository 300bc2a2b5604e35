// TstdForm1: the student roster of one class at a time (part, grade, class),
// typed or pasted into a 70-row grid and stored whole in student.dbf; with
// the floating panel that deletes a part's roster or blanks its addresses.
#pragma once

#include "common/frame.h"
#include "data/roster/roster_rows.h"

#include <string>

class QButtonGroup;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kit {
class StringGrid;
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
    QLabel* labeljogun = nullptr;     // hidden: the class shown in the grid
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

    // The deletion panel.
    QFrame* Panel_Delete = nullptr;
    QComboBox* ComboBox_Part = nullptr;
    QRadioButton* RadioButton[9] = {};   // 1..8
    QPushButton* Button_Delete = nullptr;
    QPushButton* SeSkinButton1 = nullptr;   // 닫  기 of the panel

    // Handlers.
    void FormShow();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void BitBtn1Click();
    void SpeedButton2Click();
    void SpeedButton1Click();
    bool StringGrid11KeyDown(QKeyEvent* event);
    std::string StringGrid11GetEditMask(int col) const;
    bool StringGrid11SelectCell(int col, int row);
    void N1Click();
    void N2Click();
    void Button_LoadExcelClick();
    void Button_AddZipClearClick();
    void SeSkinButton1Click();
    void RadioButtonClick(int n);
    void Button_DeleteClick();

    // Internal operations.
    void FillGradeCombo(int part);
    void FillClassCombo(int part, const QString& gradeText);
    void LoadClassRoster(const std::string& part, const std::string& grade, const std::string& cls);
    // True when a class was written.
    bool SaveClassRoster();

protected:
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildDeletePanel();
    void setupGrid();
    data::RosterRows rowsFromGrid() const;
    void showRows(const data::RosterRows& rows);
    // The save of the buttons that report it.
    void saveAndReport(const char* captionUtf8);

    void runFormShowOnce();

    bool shown_ = false;
    bool hintsFollow_ = false;   // off until activation has filled the grid
    QPoint dragFrom_;
};
