// What the three manual score windows (transfer-in, absence, special-talent)
// share: the selection bar (exam where the window has one, part, grade,
// class), the class's student list, the information bar about the student
// shown, the subject grid with one row per subject, and the order of every
// switch: the grid shown is offered for saving under the selection it
// shows, then the new selection is listed and loaded.
//
// A window adds its columns, its reading and writing of the grid, its keys
// and its hints; the selection texts live in a run-long value of the
// window's class, so a window opened again starts from them.
#pragma once

#include "common/frame.h"
#include "common/kit/run_long.h"
#include "data/manual/score_entry.h"

#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace kit {
class ClassPicker;
class ListGrid;
class ProgressBar;
class StringGrid;
}  // namespace kit

class ScoreEntryForm : public frame::MdiChild {
    Q_OBJECT
public:
    // The selection texts of a window class: the part number, the grade
    // ("1".."3"), the class as its list shows it ("03"), the student's
    // number, and the exam (1..4) where the window has an exam list.
    struct Selection {
        std::string part, grade, cls, number = "1";
        int exam = 1;
        bool operator==(const Selection&) const = default;
    };

    ~ScoreEntryForm() override;

    // Components used by code, with their object names.
    QLabel* Panel1 = nullptr;             // the selection bar
    QComboBox* ComboBox1 = nullptr;       // exam (absence and special-talent windows only)
    QComboBox* ComboBox2 = nullptr;       // part
    QComboBox* ComboBox3 = nullptr;       // grade
    QComboBox* ComboBox4 = nullptr;       // class
    QPushButton* SpeedButton1 = nullptr;  // 닫기
    QPushButton* SpeedButton2 = nullptr;  // 저장
    QPushButton* SpeedButton3 = nullptr;  // 도움 (hidden)
    QLabel* Panel3 = nullptr;             // the information bar
    kit::ListGrid* DBGrid1 = nullptr;     // the class's students
    kit::StringGrid* StringGrid1 = nullptr;
    QLabel* Panel2 = nullptr;             // the bottom bar
    QLabel* Label5 = nullptr;             // its hint line (transfer-in and absence windows)
    kit::ProgressBar* Animate1 = nullptr; // shown while the grid loads (transfer-in and absence windows)

    // The student, class and exam whose records the grid shows: what a
    // save writes to.
    manual::ShownStudent shownStudent() const;
    const Selection& selection() const { return selection_; }

    // Handlers.
    void ComboBox1Change();   // exam
    void ComboBox2Change();   // part
    void ComboBox3Change();   // grade
    void ComboBox4Change();   // class
    // The current line of the student list moved.
    void DataSource2DataChange();
    void DBGrid1CellClick();
    void SpeedButton1Click();
    virtual void SpeedButton2Click() = 0;
    virtual bool StringGrid1KeyDown(QKeyEvent* event) = 0;
    virtual void StringGrid1SelectCell(int col, int row);

protected:
    struct Form {
        const char* objectName;
        const char* captionUtf8;
        manual::Window window;
        int columns;
        int fixedColumns;
    };
    ScoreEntryForm(const Form& form, kit::RunLong<Selection>& selection, QWidget* parent);

    void FormCreate() override;
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;

    // ---- What each window adds ----
    // The subject grid of the student shown (LoadSubjectGrid).
    virtual void loadSubjectGrid() = 0;
    // The grid without a student: one empty row that takes no edits.
    virtual void emptySubjectGrid() = 0;
    // The student list was opened (filled for a new class, exam or part).
    virtual void studentListOpened() {}
    virtual void studentListClicked() {}

    // ---- For the windows ----
    const data::YearContext& year() const;
    manual::Window window() const { return form_.window; }
    // Closing with changes asks manual::saveQuestion() first.
    void askSaveOnClose();
    // The save check of a switch: the grid shown is offered for saving (a
    // failed save is told, and the switch goes on).
    void offerSaveBeforeSwitch();
    // The save of "저장" that went ahead: a save that did not write
    // everything is told.
    void saveTellingFailure();
    // Shows a save's outcome (nothing when it has no message).
    static void tell(const std::optional<data::Notice>& notice);
    // Throws the refusal of a save that did not write everything, so that
    // a close asks whether to close without saving.
    static void throwUnlessSaved(const data::SaveResult& result);
    // The grid loaded for a student takes edits; an empty one takes none.
    void gridAcceptsEdits(bool on);
    // Enter and Delete: the cursor goes to the next row unless on the last.
    void moveToNextRow();
    // Delete: the current cell emptied (when it takes edits).
    void emptyCurrentCell();
    // Until its first activation has run, the window is opening: its grid
    // is still being set up, so the first save check reports no change.
    manual::SaveCheck saveCheck_ = manual::SaveCheck::Opening;

private:
    void buildForm();
    void layOut();
    void takeChoice();
    // OpenStudentQuery: the students of the selection, the first one shown.
    void OpenStudentQuery();
    // The current student of the list shown: information bar, number, grid.
    void showStudent();
    // No student listed and an empty grid.
    void showNobody();

    Form form_;
    kit::RunLong<Selection>& selection_;
    kit::ClassPicker* picker_ = nullptr;
    std::vector<manual::ListedStudent> students_;
};
