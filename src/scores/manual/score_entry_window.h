// A manual score window over rows of one kind: the score-entry form with its
// subject grid bound to the rows, so a window gives only its columns and how
// it reads, compares and writes its rows.
//
// The grid shows a student's rows as read (one empty row that takes no edits
// when there are none), and keeps them as loaded. The windows that ask
// before saving compare the rows shown with those loaded: their change
// check, their save (the files written, the notice told, the rows read
// again) and their "저장" are here; a window that saves by other rules
// overrides them.
#pragma once

#include "common/kit/bound_grid.h"
#include "common/kit/result_report.h"
#include "scores/manual/score_entry_form.h"

#include <memory>
#include <utility>
#include <vector>

template <class Row>
class ScoreEntryWindow : public ScoreEntryForm {
public:
    void SpeedButton2Click() override
    {
        finishEditing();
        std::vector<Row> rows = grid_->rows();
        const bool changed = compareRows(rows);
        if (showsCompared_) grid_->showRows(std::move(rows));
        switch (manual::saveCheckStep(changed, true, saveCheck_)) {
        case manual::SaveStep::ShowNoChange: tell(manual::noChangeNotice()); break;
        case manual::SaveStep::Write: saveTellingFailure(); break;
        case manual::SaveStep::Nothing:
        case manual::SaveStep::Ask: break;
        }
    }

    bool isModified() const override
    {
        if (saveCheck_ == manual::SaveCheck::Opening) return false;
        std::vector<Row> rows = grid_->rows();
        return compareRows(rows);
    }

    void save() override
    {
        std::vector<Row> rows = grid_->rows();
        compareRows(rows);   // the rows as compared are the rows written
        if (showsCompared_) grid_->showRows(rows);
        const data::SaveResult result = writeRows(rows);
        throwUnlessSaved(result);
        kit::showSaveResult(result);
        loadSubjectGrid();
    }

    void discardChanges() override { grid_->showRows(loaded_); }

protected:
    // How the rows are compared with those loaded: the windows whose
    // comparison puts the cells in their stored form show that form.
    enum class Compared { Kept, Shown };

    ScoreEntryWindow(const Form& form, kit::RunLong<Selection>& selection, QWidget* parent,
                     Compared compared = Compared::Kept)
        : ScoreEntryForm(form, selection, parent), showsCompared_(compared == Compared::Shown)
    {
    }

    // ---- What each window gives ----
    // The student's rows as the files hold them (none for a student not listed).
    virtual std::vector<Row> readRows() const = 0;
    // Whether the rows differ from those loaded; the rows are put in the
    // form they are compared (and written) in.
    virtual bool compareRows(std::vector<Row>& rows) const = 0;
    // Writes the rows of the student shown.
    virtual data::SaveResult writeRows(std::vector<Row>& rows) = 0;

    // The subject grid's columns.
    void bindColumns(std::vector<kit::GridColumn<Row>> columns)
    {
        grid_ = std::make_unique<kit::BoundGrid<Row>>(StringGrid1, std::move(columns));
    }

    void loadSubjectGrid() override
    {
        std::vector<Row> rows = readRows();
        const bool any = !rows.empty();
        if (!any) rows.emplace_back();   // the heading and one empty row
        grid_->showRows(rows);
        loaded_ = std::move(rows);
        gridAcceptsEdits(any);
    }

    void emptySubjectGrid() override
    {
        grid_->showRows({Row{}});
        loaded_ = grid_->shownRows();
        gridAcceptsEdits(false);
    }

    std::unique_ptr<kit::BoundGrid<Row>> grid_;
    std::vector<Row> loaded_;   // the rows as read from the files

private:
    bool showsCompared_;
};
