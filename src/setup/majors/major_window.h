// Tsebuform: the names of the detailed majors 1..60 of a part, entered in a
// grid, saved to sebupart.dbf and printed.
#pragma once

#include "common/frame.h"
#include "common/kit/bound_grid.h"
#include "data/majors/major_names.h"

#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

class Tsebuform : public frame::MdiChild {
    Q_OBJECT
public:
    explicit Tsebuform(QWidget* parent = nullptr);
    ~Tsebuform() override;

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

    // A row of the grid: row n is major number n of the part shown.
    struct Line {
        std::string part, number, name;   // CP949; part and number empty when the table has no row
    };

    bool isModified() const override;
    void save() override;
    void discardChanges() override;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void buildForm();
    void load();
    // The 60 rows of a part as the table holds them.
    std::vector<Line> linesOf(int part) const;

    int currentMajorPart_ = 1;
    std::unique_ptr<kit::BoundGrid<Line>> grid_;
};
