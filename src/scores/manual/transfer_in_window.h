// Tjunipsengform: the recognised written score (JERNIP) of the two mid-term
// exams, per subject, for a student who joined the school during the year
// (전입, 편입학, 재입학, 복학). A recognised score empties the student's own
// scores of that exam.
#pragma once

#include "data/manual/transfer_in.h"
#include "scores/manual/score_entry_window.h"

#include <vector>

class Tjunipsengform : public ScoreEntryWindow<manual::TransferInRow> {
    Q_OBJECT
public:
    explicit Tjunipsengform(QWidget* parent = nullptr);
    ~Tjunipsengform() override;

    // Enter: the open edit ends and every score cell is normalised.
    void Button1Click();
    bool StringGrid1KeyDown(QKeyEvent* event) override;
    void StringGrid1SelectCell(int col, int row) override;

protected:
    std::vector<manual::TransferInRow> readRows() const override;
    bool compareRows(std::vector<manual::TransferInRow>& rows) const override;
    data::SaveResult writeRows(std::vector<manual::TransferInRow>& rows) override;
};
