/*
 * Drives three linked combo boxes (part, grade and an optional class) filled from the year
 * context. A choice in one box refills the boxes below it, runs the leave callback for what was
 * shown, then the enter callback for the new choice. If leave throws, the boxes are set back to
 * the shown choice and the exception passes on. Signals are blocked while a box is filled, so
 * refilling never re-enters the chosen handlers.
 */
#include "common/kit/class_picker.h"

#include "common/kit/form_kit.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"
#include "data/year_context.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <cstdio>

namespace kit {
namespace {

int numberOf(const QComboBox* box)
{
    // No selection reads as 0; otherwise it is the number at the start of the item's text.
    return box->currentIndex() < 0 ? 0 : static_cast<int>(txt::readLeadingInt(currentText(box)));
}

}  // namespace

ClassPicker::ClassPicker(QComboBox* part, QComboBox* grade, QComboBox* cls, QObject* owner, PickerRules rules)
    : QObject(owner), part_(part), grade_(grade), cls_(cls), rules_(rules)
{
}

void fillPartList(QComboBox* box, PickerRules::PartItems items)
{
    const data::YearContext& year = data::yearContext();
    const QSignalBlocker block(box);
    box->clear();
    // Part 0 is never listed, and the loop stops at maxPartCount or before kMaxPartRows. Names
    // lists every part, even one without a name; the other mode lists only named parts, as "2 -
    // name". Each item's data holds the part number.
    for (int p = 1; p <= year.maxPartCount() && p < data::kMaxPartRows; ++p) {
        const std::string& name = year.partNames()[p];
        if (items == PickerRules::PartItems::Names) {
            box->addItem(txt::toQString(name), p);
        } else if (!name.empty()) {
            box->addItem(QString::number(p) + QStringLiteral(" - ") + txt::toQString(name), p);
        }
    }
    // The first item is chosen, or none when the list is empty.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

void ClassPicker::fillParts() { fillPartList(part_, rules_.partItems); }

int ClassPicker::fillGrades(int part, int position)
{
    const QSignalBlocker block(grade_);
    // A position of -2 keeps the current index; any other value is used as given (-1: none).
    int pos = position == -2 ? grade_->currentIndex() : position;
    grade_->clear();
    for (int g = 1; g <= 3; ++g)
        if (data::yearContext().classRange(part, g).last > 0) grade_->addItem(QString::number(g));
    // With two grades listed, position 2 maps to the last one (index 1); with one grade, any later
    // position goes to it. For example, grades 1 and 3 with position 2 choose grade 3.
    if (grade_->count() == 2 && pos == 2) pos = 1;
    if (grade_->count() == 1 && pos > 0) pos = 0;
    // A position past the end leaves no grade chosen.
    grade_->setCurrentIndex(pos < grade_->count() ? pos : -1);
    return grade_->currentIndex();
}

int ClassPicker::fillClasses(int part, int grade, int position)
{
    if (!cls_) return -1;
    const QSignalBlocker block(cls_);
    int pos = position == -2 ? cls_->currentIndex() : position;
    // A grade outside 1 to 3 leaves the class list as it was.
    if (grade >= 1 && grade <= 3) {
        cls_->clear();
        if (part >= 1 && part < data::kMaxPartRows) {
            const data::ClassRange range = data::yearContext().classRange(part, grade);
            for (int c = range.first; c <= range.last; ++c) {
                if (c == 0 && rules_.skipClassZero) continue;
                char text[16];
                std::snprintf(text, sizeof text, rules_.classFormat, c);
                cls_->addItem(QString::fromLatin1(text));
            }
        }
    }
    // KeepOrLast moves a position past the end to the last class; on an empty list this gives -1.
    if (pos >= cls_->count() && rules_.classPosition == PickerRules::ClassPosition::KeepOrLast) pos = cls_->count() - 1;
    cls_->setCurrentIndex(pos < cls_->count() ? pos : -1);
    return cls_->currentIndex();
}

// The part is read from the item's data, not its text, since the text may be a name alone.
int ClassPicker::chosenPart() const { return part_->currentIndex() < 0 ? 0 : part_->currentData().toInt(); }
int ClassPicker::chosenGrade() const { return numberOf(grade_); }
int ClassPicker::chosenClass() const { return cls_ ? numberOf(cls_) : 0; }

ClassChoice ClassPicker::chosen() const
{
    ClassChoice c;
    c.part = chosenPart();
    c.grade = chosenGrade();
    c.cls = chosenClass();
    if (grade_->currentIndex() >= 0) c.gradeText = currentText(grade_);
    if (cls_ && cls_->currentIndex() >= 0) c.classText = currentText(cls_);
    return c;
}

void ClassPicker::showChosen()
{
    shown_ = chosen();
    if (enter) enter(shown_);
}

void ClassPicker::leaveShown()
{
    if (!leave) return;
    try {
        leave(shown_);
    } catch (...) {
        // What is shown was not left: the lists show it again.
        listShown();
        throw;
    }
}

void ClassPicker::listShown()
{
    // The part is found by its data, and the grade and class by their text, because refilling may
    // list them at other positions.
    const int part = part_->findData(shown_.part);
    {
        const QSignalBlocker block(part_);
        part_->setCurrentIndex(part);
    }
    // Filled with no grade chosen; the shown grade's text then selects it, or none when it was
    // empty.
    fillGrades(shown_.part, -1);
    {
        const QSignalBlocker block(grade_);
        grade_->setCurrentIndex(shown_.gradeText.empty() ? -1 : grade_->findText(txt::toQString(shown_.gradeText)));
    }
    if (!cls_) return;
    fillClasses(shown_.part, shown_.grade, -1);
    const QSignalBlocker block(cls_);
    cls_->setCurrentIndex(shown_.classText.empty() ? -1 : cls_->findText(txt::toQString(shown_.classText)));
}

void ClassPicker::partChosen()
{
    // Leave runs before any box is refilled; if it throws, listShown restores the boxes and the
    // new choice is not entered.
    leaveShown();
    fillGrades(chosenPart());
    fillClasses(chosenPart(), chosenGrade());
    showChosen();
}

void ClassPicker::gradeChosen()
{
    leaveShown();
    fillClasses(chosenPart(), chosenGrade());
    showChosen();
}

void ClassPicker::classChosen()
{
    leaveShown();
    showChosen();
}

}  // namespace kit
