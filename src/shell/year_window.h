// TyearsetForm1: changes the processing year during a run; the year's folder
// is prepared and the program follows the new year at once.
#pragma once

#include "common/frame.h"

#include <vector>

class QComboBox;
class QPushButton;

class TyearsetForm1 : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TyearsetForm1(QWidget* parent = nullptr);
    ~TyearsetForm1() override;

    // Components used by code, with their object names.
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;   // 설정

    void FormCreate() override;
    void BitBtn1Click();

private:
    void buildForm();

    std::vector<int> years_;   // the year of each list entry
};
