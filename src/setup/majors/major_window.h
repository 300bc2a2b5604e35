// Tsebuform: the names of the detailed majors 1..60 of a part, entered in a
// grid, saved to sebupart.dbf and printed.
#pragma once

#include "common/frame.h"
#include "data/majors/major_names.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace kit {
class StringGrid;
}

class Tsebuform : public frame::MdiChild {
    Q_OBJECT
public:
    explicit Tsebuform(QWidget* parent = nullptr);

    // Components used by code, with their object names.
    QPushButton* SpeedButton1 = nullptr;  // 닫기
    QPushButton* SpeedButton2 = nullptr;  // 저장
    QPushButton* SpeedButton4 = nullptr;  // 인쇄
    QLabel* Label1 = nullptr;             // "계열"
    QComboBox* ComboBox1 = nullptr;       // part names 1..maxPartCount
    kit::StringGrid* StringGrid1 = nullptr;

    // The part shown (the list position + 1).
    int currentMajorPart() const { return currentMajorPart_; }

    void ComboBox1Change();
    bool StringGrid1KeyDown(QKeyEvent* event);
    void StringGrid1Click();
    void BitBtn2Click();   // 저장
    void BitBtn1Click();   // 닫기
    void SpeedButton4Click();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void load();
    void save();
    // Empties the name of the current row (or of `row`) when it does not
    // fit, with a warning; true when it fits.
    bool check();
    bool check(int row);
    data::MajorNames namesFromGrid() const;

    int currentMajorPart_ = 1;
    bool saved_ = false;
    bool inKey_ = false;   // a key handler finishes the edit and checks itself   // 닫기 already saved: the close saves nothing more
};
