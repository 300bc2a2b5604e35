// Tksjumipform: why a student missed the written (theory) or the
// performance part of an exam, the score recognised for the missed part,
// and the combined score, per subject of the exam chosen.
#pragma once

#include "data/manual/absence.h"
#include "scores/manual/score_entry_window.h"

#include <vector>

class Tksjumipform : public ScoreEntryWindow<manual::AbsenceRow> {
    Q_OBJECT
public:
    explicit Tksjumipform(QWidget* parent = nullptr);
    ~Tksjumipform() override;

    // Enter: the open edit ends and the recognised scores are normalised.
    void Button1Click();
    // Digits in the kind columns become the kinds' names; the first cell
    // that holds no kind is emptied and told.
    void CheckAbsenceKindCell();
    bool StringGrid1KeyDown(QKeyEvent* event) override;
    void StringGrid1KeyUp(QKeyEvent* event);
    void StringGrid1SelectCell(int col, int row) override;
    void StringGrid1Click();

protected:
    std::vector<manual::AbsenceRow> readRows() const override;
    bool compareRows(std::vector<manual::AbsenceRow>& rows) const override;
    data::SaveResult writeRows(std::vector<manual::AbsenceRow>& rows) override;
    void studentListOpened() override;
    void studentListClicked() override;

private:
    void showHint(int col);
};
