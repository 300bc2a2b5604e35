// Tksjumipform: why a student missed the written (theory) or the
// performance part of an exam, the score recognised for the missed part,
// and the combined score, per subject of the exam chosen.
#pragma once

#include "common/kit/bound_grid.h"
#include "data/manual/absence.h"
#include "scores/manual/score_entry_form.h"

#include <memory>
#include <vector>

class Tksjumipform : public ScoreEntryForm {
    Q_OBJECT
public:
    explicit Tksjumipform(QWidget* parent = nullptr);
    ~Tksjumipform() override;

    // Enter: the open edit ends and the recognised scores are normalised.
    void Button1Click();
    // Digits in the kind columns become the kinds' names; the first cell
    // that holds no kind is emptied and told.
    void CheckAbsenceKindCell();
    void SpeedButton2Click() override;
    bool StringGrid1KeyDown(QKeyEvent* event) override;
    void StringGrid1KeyUp(QKeyEvent* event);
    void StringGrid1SelectCell(int col, int row) override;
    void StringGrid1Click();

    bool isModified() const override;
    void save() override;
    void discardChanges() override;

protected:
    void loadSubjectGrid() override;
    void emptySubjectGrid() override;
    void studentListOpened() override;
    void studentListClicked() override;

private:
    void showHint(int col);

    std::unique_ptr<kit::BoundGrid<manual::AbsenceRow>> grid_;
    std::vector<manual::AbsenceRow> loaded_;   // the rows as read from the files
};
