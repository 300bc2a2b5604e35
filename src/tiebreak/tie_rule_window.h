// TdongjumForm ("동점자 처리기준 입력"): the tie-break rule of one subject at
// a time, chosen by part, grade, subject and semester, edited in list boxes
// and kept in newdong.dbf (data/tiebreak/tie_rule_table.h).
//
// The choice and the rule being edited live for the whole run of the
// program, not in the window: a window opened again starts from them where
// its opening does not set them. The rule on screen reaches the file only
// through 저장, a change of part, grade or subject (which save first) and the
// operation that gives it to every subject of the part and grade; the
// semester list, activation and closing reload or drop it unsaved.
#pragma once

#include "common/frame.h"
#include "data/tiebreak/tie_rule.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QResizeEvent;

namespace kit {
class ClassPicker;
}

class TdongjumForm : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TdongjumForm(QWidget* parent = nullptr);
    ~TdongjumForm() override;

    // Components used by code, with their object names.
    QPushButton* SpeedButton1 = nullptr;   // 닫기
    QPushButton* SpeedButton2 = nullptr;   // 저장
    QPushButton* SpeedButton3 = nullptr;   // 인쇄
    QComboBox* ComboBox8 = nullptr;        // 계열
    QComboBox* ComboBox9 = nullptr;        // 학년
    QComboBox* ComboBox10 = nullptr;       // 과목
    QComboBox* ComboBox29 = nullptr;       // 학기
    QCheckBox* CheckBox2 = nullptr;        // 현재과목미적용 (ALLNOT)
    QPushButton* SpeedButton4 = nullptr;   // every subject of the part and grade not applied
    QPushButton* SpeedButton5 = nullptr;   // every subject of the part and grade given the rule on screen
    // The rule's lists: scheme priorities, then each scheme's inner ranks.
    QComboBox* ComboBox4 = nullptr;        // STEP1
    QComboBox* ComboBox5 = nullptr;        // JIPIL
    QComboBox* ComboBox6 = nullptr;        // SUHANG
    QComboBox* ComboBox1 = nullptr;        // STEP2
    QComboBox* ComboBox2 = nullptr;        // JMAL
    QComboBox* ComboBox3 = nullptr;        // JMIDL
    std::array<QComboBox*, 16> areaLists{};   // ComboBox13..ComboBox28: SU1..SU16
    QComboBox* ComboBox7 = nullptr;        // STEP3
    QComboBox* ComboBox11 = nullptr;       // MALP
    QComboBox* ComboBox12 = nullptr;       // MIDLP
    QLabel* Label5 = nullptr;              // the semester's final exam
    QLabel* Label6 = nullptr;              // its midterm
    QLabel* Label11 = nullptr;             // the final exam's point order
    QLabel* Label12 = nullptr;             // the midterm's point order
    std::array<QLabel*, 3> finalPanels{};     // Panel5..Panel7: the final exam's three largest point values
    std::array<QLabel*, 3> midtermPanels{};   // Panel8..Panel10: the midterm's
    QPushButton* SpeedButton9 = nullptr;   // the final exam's chosen minimum (caption only)
    QPushButton* SpeedButton10 = nullptr;  // the midterm's

    // ---- Handlers ----
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void ComboBox8Change();
    void ComboBox9Change();
    void ComboBox10Change();
    void ComboBox29Change();
    void CheckBox2Click();
    // The rule's lists (ComboBox4Change, ComboBox1Change, ... in the order
    // of the window's table of lists): the position chosen goes into the
    // list's field of the rule being edited, nothing else.
    void RuleListChange(std::size_t list);
    void Panel5Click();
    void Panel6Click();
    void Panel7Click();
    void Panel8Click();
    void Panel9Click();
    void Panel10Click();

    // ---- Methods ----
    // The subject list of the current part, grade and semester (in subject
    // code order), the subject at the remembered position, then its rule as
    // LoadTieRule shows it. When either cannot be read the user is told and
    // the window counts as not loaded (frame::MdiChild::reload).
    void FillSubjectList();
    // Shows the current subject's stored rule (a subject without a row first
    // gets one, with its own point values), then its exams' point values.
    // What cannot be read stays empty on screen.
    void LoadTieRule();
    // Checks the rule on screen and, when it passes, writes it for the
    // current subject. Returns the duplicated rank a failed check named (its
    // message shown), 0 when written.
    int SaveTieRule();
    // Saves the rule on screen for the selection being left (a failed check
    // is told and the switch goes on), then takes the new part (1), grade (2)
    // or subject (3).
    void ChangeSelection(int kind);
    void SetAllSubjectsNotApplied();
    void ApplyRuleToAllSubjects();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void buildRuleLists(QGroupBox* schemeOne, QGroupBox* schemeTwo, QGroupBox* schemeThree);
    void setExamLabels();
    void fillSubjects();
    // LoadTieRule's work; ruleOnScreen: the screen holds a loaded rule, which
    // a subject without a row takes.
    void loadRule(bool ruleOnScreen);
    // Every rule list without a choice, the box cleared, panels and minimum
    // captions empty.
    void blankScreen();
    // The rule's lists and CheckBox2 show the rule (no list handler runs).
    void showRule(const tiebreak::TieRule& rule);
    // The part, grade and subject lists show the current selection again.
    void showSelection();
    // The priorities, point values and minimums on screen into the rule.
    void readScreenIntoRule();
    void chooseMinimum(std::array<QLabel*, 3>& panels, int clicked, QPushButton* caption);

    QLabel* topBar_ = nullptr;
    QLabel* bottomBar_ = nullptr;
    kit::ClassPicker* picker_ = nullptr;
    std::vector<QComboBox*> ruleLists_;   // in the order of the rule list table
};
