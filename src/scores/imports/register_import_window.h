// 학적인적사항 읽어오기: the NEIS student register export (학적현황조회) of the
// whole school read into an editable grid, then saved into the year's
// student.dbf; the department question for sheets without a department
// column, the department mapping dialog for department names no part
// carries, and the reset of the roster from the empty template.
//
// Closing this window leaves the start page hidden, also while the roster
// window that opened it stays open.
#pragma once

#include "data/imports/department_map.h"
#include "scores/imports/import_window.h"

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QResizeEvent;

namespace kit {
class StringGrid;
}

class Tneisallcopyform1 : public scores::ImportWindow {
    Q_OBJECT
public:
    explicit Tneisallcopyform1(QWidget* parent = nullptr);
    ~Tneisallcopyform1() override;

    QPushButton* Button_DataClear = nullptr;   // 기존 학적 초기화
    QLabel* Label3 = nullptr;              // "작업파일:"
    QLabel* Label4 = nullptr;              // the loaded file's name
    kit::StringGrid* StringGrid1 = nullptr;   // the students, one line each
    QLabel* Label1 = nullptr;              // red: where NEIS gives the register file
    QLabel* Label2 = nullptr;              // red: how it is saved here

    // The department names of the last completed load that no part carries.
    const std::vector<std::string>& unknownDepartments() const { return unknown_; }

    void SpeedButton2Click() override;
    void SpeedButton3Click() override;
    void Button_DataClearClick();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;
    void startLoad(const QString& fileName) override;
    bool takeSheet(sheet::Sheet sheet) override;

private:
    void buildForm();
    // The grid: the titles, then these rows (each with its row number).
    void showRows(const std::vector<std::vector<std::string>>& rows);
    // The grid emptied to its titles and the row numbers of rows 1..rowCount-1.
    void showRowNumbers(int rowCount);

    std::vector<std::string> unknown_;
    imports::DepartmentMap departments_;
};
