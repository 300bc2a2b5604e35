// TpartForm2: the part-name search. Picks a name from the national
// department list (or takes a typed one) and writes the name and its code
// into the current part row of the parts window's grid; stays open so that
// several parts can be named in one visit.
#pragma once

#include "common/kit/modal_form.h"
#include "common/kit/run_long.h"

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace kit {
class ProgressBar;
class StringGrid;
}

class TpartForm2 : public kit::ModalForm {
    Q_OBJECT
public:
    TpartForm2(kit::StringGrid* partsGrid, QWidget* owner = nullptr);

    QLineEdit* Edit1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;   // 닫기
    QPushButton* SpeedButton2 = nullptr;   // 적용
    kit::ProgressBar* Animate1 = nullptr;  // shown while the list loads

    void FormActivate() override;
    void Edit1Change();
    void SpeedButton2Click();
    void SpeedButton1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    kit::StringGrid* grid_;
};

namespace setup {
// The next code given to a typed part name (991 at program start, not stored).
int customPartCodeCounter();
}  // namespace setup
