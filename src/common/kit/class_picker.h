// The part → grade → class choice of the windows that work on one class (or
// one part and grade) at a time, over the year context's parts:
//  - the part list: the part names 1..maxPartCount (part = position + 1), or
//    "n - name" for the parts that have a name (part = n);
//  - the grade list: "1", "2", "3" for each grade of the part whose last
//    class is above 0, keeping the position chosen before (two grades left
//    and the third was chosen: the second; one grade left: that one);
//  - the class list: the classes of the part's range for the grade, keeping
//    the position chosen before (past the new end: no class, or the last).
//
// A window shows one choice at a time (the class in its grid). A combo box
// has already moved when its handler runs, so the picker remembers the
// choice shown: on every switch it first hands that one to `leave` (to save
// what the window shows), then refills the lists and hands the new choice
// to `enter` (to load and show it). When `leave` throws (what is shown could
// not be saved), the lists show the choice shown again, `enter` does not
// run, and the error goes on to the handler's guard.
//
//   picker_ = new kit::ClassPicker(ComboBox1, ComboBox2, ComboBox3, this);
//   picker_->leave = [this](const kit::ClassChoice& shown) { SaveClassRoster(shown); };
//   picker_->enter = [this](const kit::ClassChoice& chosen) { LoadClassRoster(chosen); };
//   void TstdForm1::ComboBox1Change() { picker_->partChosen(); }
//
// A window that chooses only a part and a grade passes no class list (null):
// no class is ever chosen then.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QComboBox;

namespace kit {

struct ClassChoice {
    int part = 0;    // 0: none
    int grade = 0;   // 1..3, 0: none
    int cls = 0;     // 0: none
    std::string gradeText;   // the items' texts (CP949), empty when none is chosen
    std::string classText;
    bool operator==(const ClassChoice&) const = default;
};

struct PickerRules {
    enum class PartItems {
        Names,           // every part name 1..maxPartCount; part = position + 1
        NumberedNames,   // "n - name" for parts with a name; part = n
    };
    enum class ClassPosition {
        KeepOrNone,      // the position chosen before; past the end no class is chosen
        KeepOrLast,      // the position chosen before; past the end the last class
    };
    PartItems partItems = PartItems::Names;
    const char* classFormat = "%d";   // "%02d": "03"
    ClassPosition classPosition = ClassPosition::KeepOrNone;
    bool skipClassZero = false;       // a range starting at 0 does not list class 0
};

// The part list alone, for the windows that choose a part without a grade
// and class, filled as the picker fills its own: the items as `items` says,
// each item's data its part number, the first part chosen, the list's
// signals blocked while it fills.
void fillPartList(QComboBox* box, PickerRules::PartItems items = PickerRules::PartItems::Names);

class ClassPicker : public QObject {
    Q_OBJECT
public:
    ClassPicker(QComboBox* part, QComboBox* grade, QComboBox* cls, QObject* owner, PickerRules rules = {});

    // ---- The lists (filled with their signals blocked) ----
    // The part list from the year context; the first part chosen.
    void fillParts();
    // The grade list of a part, keeping `position` (the list's current one
    // when -2) as above. Returns the position chosen (-1: none).
    int fillGrades(int part, int position = -2);
    // The class list of a part and grade (1..3; any other grade leaves the
    // list as it is), keeping `position` (the list's current one when -2)
    // as above. Returns the position chosen (-1: none).
    int fillClasses(int part, int grade, int position = -2);

    // ---- The choice the lists show ----
    int chosenPart() const;
    int chosenGrade() const;
    int chosenClass() const;
    ClassChoice chosen() const;

    // ---- The choice the window shows ----
    const ClassChoice& shown() const { return shown_; }
    // The window shows the chosen class now (no `leave`): `enter` runs.
    void showChosen();

    // ---- Switches, for the lists' handlers ----
    // leave(shown); grades of the new part; classes; enter(chosen).
    void partChosen();
    // leave(shown); classes of the grade; enter(chosen).
    void gradeChosen();
    // leave(shown); enter(chosen).
    void classChosen();

    std::function<void(const ClassChoice& shown)> leave;
    std::function<void(const ClassChoice& chosen)> enter;

private:
    void leaveShown();
    // The lists show the choice shown (after a switch that did not happen).
    void listShown();

    QComboBox* part_;
    QComboBox* grade_;
    QComboBox* cls_;
    PickerRules rules_;
    ClassChoice shown_;
};

}  // namespace kit
