// Tjunipsengform: the recognised written score (JERNIP) of the two mid-term
// exams, per subject, for a student who joined the school during the year
// (전입, 편입학, 재입학, 복학). A recognised score empties the student's own
// scores of that exam.
#pragma once

#include "common/kit/bound_grid.h"
#include "data/manual/transfer_in.h"
#include "scores/manual/score_entry_form.h"

#include <memory>
#include <vector>

class Tjunipsengform : public ScoreEntryForm {
    Q_OBJECT
public:
    explicit Tjunipsengform(QWidget* parent = nullptr);
    ~Tjunipsengform() override;

    // Enter: the open edit ends and every score cell is normalised.
    void Button1Click();
    void SpeedButton2Click() override;
    bool StringGrid1KeyDown(QKeyEvent* event) override;
    void StringGrid1SelectCell(int col, int row) override;

    bool isModified() const override;
    void save() override;
    void discardChanges() override;

protected:
    void loadSubjectGrid() override;
    void emptySubjectGrid() override;

private:
    std::unique_ptr<kit::BoundGrid<manual::TransferInRow>> grid_;
    std::vector<manual::TransferInRow> loaded_;   // the rows as read from the files
};
