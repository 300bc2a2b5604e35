// TpartForm1: how many parts the school has and, per part, its name, its
// national department code and the first and last class of each grade. The
// part count goes to school.dbf at once; the grid goes to partname.dbf and
// the parts of the year context on 저장 and on closing, when every row is
// sound.
#pragma once

#include "common/frame.h"
#include "common/kit/bound_grid.h"
#include "data/parts/part_table.h"

#include <memory>
#include <vector>

class QComboBox;
class QPushButton;

class TpartForm1 : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TpartForm1(QWidget* parent = nullptr);
    ~TpartForm1() override;

    QComboBox* ComboBox_Part_Count = nullptr;
    QPushButton* SpeedButton3 = nullptr;   // 계열 이름 검색
    QPushButton* SpeedButton2 = nullptr;   // 저 장
    QPushButton* SpeedButton1 = nullptr;   // 닫 기
    QPushButton* BitBtn1 = nullptr;        // 닫기 (hidden)
    QPushButton* BitBtn2 = nullptr;        // 저장 (hidden)
    kit::StringGrid* StringGrid1 = nullptr;

    void ComboBox_Part_CountChange();
    void BitBtn2Click();   // 저장
    void BitBtn1Click();   // 닫기
    void SpeedButton3Click();

    // The grid's part rows 1..maxPartCount as rows of partname.dbf.
    std::vector<data::PartRow> gridRows() const;

    QSize sizeHint() const override { return {1000, 600}; }

    // The grid is stored on every close (isModified is always true); rows
    // that do not pass the check refuse the save (frame::SaveRefused).
    bool isModified() const override { return true; }
    void save() override;

protected:
    void FormCreate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void fillGrid(bool afterCountChange);

    std::unique_ptr<kit::BoundGrid<data::PartRow>> grid_;
};
