// TspcinForm: a special-talent student's written score for an exam and
// subject, raised to a target the user types by the addition SPC, which is
// carried into JU and TSUM. Rows with a target are written on every switch,
// on close and on "저장", without a question.
#pragma once

#include "data/manual/special_talent.h"
#include "scores/manual/score_entry_window.h"

#include <vector>

class TspcinForm : public ScoreEntryWindow<manual::TalentRow> {
    Q_OBJECT
public:
    explicit TspcinForm(QWidget* parent = nullptr);
    ~TspcinForm() override;

    void SpeedButton2Click() override;
    bool StringGrid1KeyDown(QKeyEvent* event) override;

    // A row with a target is a change, however it was loaded; each is
    // written without a question.
    bool isModified() const override;
    void save() override;

protected:
    void FormCreate() override;
    std::vector<manual::TalentRow> readRows() const override;
    bool compareRows(std::vector<manual::TalentRow>& rows) const override;
    data::SaveResult writeRows(std::vector<manual::TalentRow>& rows) override;

private:
    // Enter on the current row: the target applied, or refused.
    void applyTarget();
    // Delete: the target emptied and the row shown as stored.
    void rereadRow();
};
