// TspcinForm: a special-talent student's written score for an exam and
// subject, raised to a target the user types by the addition SPC, which is
// carried into JU and TSUM. Rows with a target are written on every switch,
// on close and on "저장", without a question.
#pragma once

#include "common/kit/bound_grid.h"
#include "data/manual/special_talent.h"
#include "scores/manual/score_entry_form.h"

#include <memory>

class TspcinForm : public ScoreEntryForm {
    Q_OBJECT
public:
    explicit TspcinForm(QWidget* parent = nullptr);
    ~TspcinForm() override;

    void SpeedButton2Click() override;
    bool StringGrid1KeyDown(QKeyEvent* event) override;

    bool isModified() const override;
    void save() override;

protected:
    void FormCreate() override;
    void loadSubjectGrid() override;
    void emptySubjectGrid() override;

private:
    // Enter on the current row: the target applied, or refused.
    void applyTarget();
    // Delete: the target emptied and the row shown as stored.
    void rereadRow();

    std::unique_ptr<kit::BoundGrid<manual::TalentRow>> grid_;
};
