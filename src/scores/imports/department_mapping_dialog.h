// 학과지정하기: the department names of a loaded register that no part
// carries, each assigned to one of the school's parts before the save. The
// save shows it modally; 취소 (or Esc) ends the save before anything is
// written, 처리하기 gives the save its department map.
#pragma once

#include "common/kit/modal_form.h"
#include "data/imports/department_map.h"

#include <string>
#include <vector>

class QPushButton;

namespace data {
class YearContext;
}
namespace kit {
class StringGrid;
}

class TneisallcopyForm2 : public kit::ModalForm {
    Q_OBJECT
public:
    TneisallcopyForm2(const data::YearContext& year, std::vector<std::string> unknownNames, QWidget* parent = nullptr);
    ~TneisallcopyForm2() override;

    kit::StringGrid* StringGrid1 = nullptr;   // NEIS name | the part assigned to it
    kit::StringGrid* StringGrid2 = nullptr;   // the parts, "1=>name"
    QPushButton* SpeedButton1 = nullptr;      // 적용
    QPushButton* SpeedButton2 = nullptr;      // 취소
    QPushButton* SpeedButton3 = nullptr;      // 처리하기

    // After 처리하기 (the dialog accepted): each part with its own name and
    // the NEIS names assigned to it.
    const imports::DepartmentMap& departments() const { return departments_; }

    void FormCreate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

private:
    void buildForm();

    imports::DepartmentMapping mapping_;
    imports::DepartmentMap departments_;
};
