// Tchuriruleform: the rules for absent students and for students admitted
// for a talent (특기생), the bases and thresholds of four awards and the
// printed names of nine exams, kept in school.dbf (the record stays in edit
// state while the window is open) and, for the talent rules D and E, in
// KvWin.ini.
#pragma once

#include "common/frame.h"
#include "data/school/school_record.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class Tchuriruleform : public frame::MdiChild {
    Q_OBJECT
public:
    explicit Tchuriruleform(QWidget* parent = nullptr);
    ~Tchuriruleform() override;

    // The fourteen boxes of the record (ComboBox1..6, 8..15 by the rules
    // table), the B and C rules kept in BIGO, and the D and E rules.
    std::vector<QComboBox*> ruleBoxes;
    QComboBox* ComboBox7 = nullptr;    // 특기생B
    QComboBox* ComboBox16 = nullptr;   // 특기생C
    QComboBox* ComboBox17 = nullptr;   // 특기생D
    QComboBox* ComboBox18 = nullptr;   // 특기생E
    QCheckBox* CheckBox1 = nullptr;    // BG
    QCheckBox* CheckBox2 = nullptr;    // SM
    std::array<QSpinBox*, 4> CSpinEdit{};   // CSpinEdit1..4
    std::array<QLineEdit*, 9> Edit{};       // Edit1..9
    QPushButton* SpeedButton1 = nullptr;    // 닫기
    QPushButton* SpeedButton2 = nullptr;    // 저장

    void SpeedButton1Click();
    void SpeedButton2Click();
    void ruleBoxChange(std::size_t box);
    void ComboBox7Change();   // also ComboBox16
    void CheckBox1Click();
    void CheckBox2Click();
    void CSpinEditChange(int award);
    void EditChange(int exam);
    void ComboBox17Change();
    void ComboBox18Change();

    const data::School& record() const { return record_.values; }

    QSize sizeHint() const override { return {1000, 640}; }

    // The record stays in edit state while the window is open: every close
    // stores it, with the D and E rules.
    bool isModified() const override { return true; }
    void save() override;

protected:
    void FormCreate() override;

private:
    void buildForm();
    void storeTalentRules();   // the D and E rules to KvWin.ini

    data::SchoolRecord record_;
};

namespace setup {
// The D and E rules, kept for the run (0 at program start).
int talentRuleD();
int talentRuleE();
}  // namespace setup
