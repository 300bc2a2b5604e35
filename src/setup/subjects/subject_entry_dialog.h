// Tsgcodeform: the modal dialog in which one subject of the subject
// window's part and grade is added or modified: a school code from the 99
// code buttons (used codes disabled), units, kind, total-score inclusion,
// print order (used orders shown as "*"), the two semester flags and the
// name. Its apply writes the row into the subject window's list and saves
// the list.
#pragma once

#include "setup/subjects/subject_list_host.h"
#include "setup/subjects/subject_rules.h"

#include "common/kit/modal_form.h"

#include <array>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class Tsgcodeform : public kit::ModalForm {
    Q_OBJECT
public:
    Tsgcodeform(setup::SubjectListHost* owner, setup::EntryMode mode);
    ~Tsgcodeform() override;

    // Components used by code, with their object names.
    QLabel* lab_scode = nullptr;
    QLabel* lab_hak = nullptr;
    QLabel* lab_sgcode = nullptr;
    QLabel* lab_kgcode = nullptr;
    QLabel* lab_gamok = nullptr;
    QLineEdit* Edit_gamok = nullptr;
    std::array<QPushButton*, 100> b{};   // b[1] .. b[99]
    QComboBox* ComboBox1 = nullptr;      // 단위수
    QComboBox* ComboBox2 = nullptr;      // 우수보통미흡
    QComboBox* ComboBox3 = nullptr;      // 총점계산여부
    QComboBox* ComboBox4 = nullptr;      // 출력순서
    QComboBox* ComboBox5 = nullptr;      // 1학기이수
    QComboBox* ComboBox6 = nullptr;      // 2학기이수
    QPushButton* SpeedButton1 = nullptr;   // 적용
    QPushButton* SpeedButton2 = nullptr;   // 취소

    int chosenCode() const { return chosenCode_; }
    setup::EntryMode mode() const { return mode_; }

    // The caller's selections; ownOrder (1..99, or -1) is the subject's own
    // print order, offered again under its number.
    void setSelections(const setup::EntrySelections& selections, int ownOrder);

    void FormCreate();
    void FormActivate() override;
    void FormClose() override;
    void bClick(int code);
    void DisableUsedCodeButton(int code);
    void MarkUsedOrderNumber(int index);
    void SpeedButton1Click();   // 적용
    void SpeedButton2Click();   // 취소
    bool ComboBoxKeyDown(QComboBox* box, QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    setup::EntryValues values() const;

    setup::SubjectListHost* owner_;
    setup::EntryMode mode_;
    int chosenCode_ = 0;
    int newRow_ = -1;   // the row a typed-name apply started, reused by a retry
};
