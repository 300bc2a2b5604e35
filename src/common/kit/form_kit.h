// The form kit: the widgets of a task window made by object name, caption
// and geometry (pixels in the window), hints, the Enter-to-next-field
// filter, colours given as 0xBBGGRR, and the message helper.
//
// Captions and texts given as const char* are UTF-8 literals (the Korean of
// the source); texts given as std::string are CP949 bytes, as the program
// holds them.
//
//   SpeedButton1 = kit::button(this, "SpeedButton1", "저장", {292, 150, 88, 40}, "저장하기|패스워드를 저장합니다");
//   ed_name = kit::edit(this, "ed_name", {110, 170, 160, 24});
//   kit::enterMovesToNextField(this, {ed_pwd2, ed_name});
//   kit::message("저장이 완료되었습니다", "사용자확인", os::MB_OK | os::MB_ICONEXCLAMATION);
#pragma once

#include "common/system/platform.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace kit {

// UTF-8 literal -> QString.
QString u(const char* utf8);

// A colour given as 0xBBGGRR.
QColor bgr(unsigned value);
// Background (and optionally text) colour of a widget.
void setColour(QWidget* w, QColor background);
void setTextColour(QWidget* w, QColor text);
void setBold(QWidget* w, bool bold = true);

// A hint "short|long": the short part as tool tip, the long one as status
// tip (a hint without '|' is both).
void setHint(QWidget* w, const char* hintUtf8);

QLabel* label(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry);
// A label that names a field: the field is the label's buddy, so assistive
// tools read the caption as the field's name, and a text the field cannot
// give in CP949 is told with it.
QLabel* label(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry, QWidget* field);
// A panel with a caption centred in it (children may be placed on it).
QLabel* panel(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry);
QGroupBox* groupBox(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry);
// A push button that is never a default button (Enter does not press it).
QPushButton* button(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry,
                    const char* hintUtf8 = nullptr);
// A line edit that takes only text code page 949 can hold: a typed or
// pasted character it lacks is refused (the field keeps what it held) and
// the user is told the field, by its label, and the character's code point.
QLineEdit* edit(QWidget* parent, const char* name, const QRect& geometry);
// At most this many bytes (CP949) in a field made by edit() (0: no limit),
// as the table field it is stored in holds: typing or pasting past it is
// cut to fit. A text set by the program is cut too.
void setMaxBytes(QLineEdit* edit, int bytes);
// Every letter typed, pasted or set into a field made by edit() becomes
// lower case.
void setLowerCase(QLineEdit* edit);
// An edit with a mask in the old notation ("pattern;keep literals;blank").
// Read its text with maskedText().
QLineEdit* maskEdit(QWidget* parent, const char* name, const QRect& geometry, const std::string& vclMask);
// The text of a masked edit as the old mask gives it (literals kept or
// dropped as the mask says, only literals read as empty), CP949.
std::string maskedText(const QLineEdit* edit);
// A drop-down list (not editable unless asked), items as UTF-8 literals.
QComboBox* combo(QWidget* parent, const char* name, const QRect& geometry,
                 std::initializer_list<const char*> itemsUtf8 = {}, bool editable = false);
QSpinBox* spinEdit(QWidget* parent, const char* name, const QRect& geometry, int min, int max, int value);
QCheckBox* checkBox(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry);
QRadioButton* radioButton(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry);

// A fixed list in its box: items from CP949 texts, and the item chosen from
// a stored value (a value outside the list leaves the box without a choice).
void fillList(QComboBox* box, const std::vector<std::string>& itemsCp949);
void selectItem(QComboBox* box, int item);

// A table of list boxes that each hold one value of a record: the box (by
// object name) with its label, its items, and the value it shows and sets
// (the list position). The window makes each box of the table (listBox),
// shows a record in them (showRecord), and a user's choice in a box sets
// the record's value (storeChoice).
//
//   const std::vector<kit::BoxEntry<data::School>> kBoxes = {
//       {"ComboBox3", "공 결  처리기준", absenceRuleItems, [](data::School& s) -> int& { return s.kong; }},
//   };
template <class Record>
struct BoxEntry {
    const char* component;   // object name of the box
    const char* labelUtf8;
    const std::vector<std::string>& (*items)();
    int& (*value)(Record&);
};

int boxIndex(const QComboBox* box);   // the chosen position (-1: none)

// The box of an entry on `parent`, with its label (object name "Label_" +
// the box's) naming it, filled with the entry's items.
QComboBox* listBox(QWidget* parent, const char* component, const char* labelUtf8,
                   const std::vector<std::string>& itemsCp949, const QRect& labelAt, const QRect& boxAt);
template <class Record>
QComboBox* listBox(QWidget* parent, const BoxEntry<Record>& entry, const QRect& labelAt, const QRect& boxAt)
{
    return listBox(parent, entry.component, entry.labelUtf8, entry.items(), labelAt, boxAt);
}
// Each box of the table (in the table's order) shows its value of the record.
template <class Record>
void showRecord(const std::vector<QComboBox*>& boxes, const std::vector<BoxEntry<Record>>& table, Record record)
{
    for (std::size_t i = 0; i < table.size() && i < boxes.size(); ++i) selectItem(boxes[i], table[i].value(record));
}
// The choice of box i goes into its value of the record.
template <class Record>
void storeChoice(const std::vector<QComboBox*>& boxes, const std::vector<BoxEntry<Record>>& table, std::size_t i,
                 Record& record)
{
    table[i].value(record) = boxIndex(boxes[i]);
}

// A switch begun by the user's choice in a list (save what is shown, then
// show the choice): when run throws, the list shows again the item of what
// is still on screen (shownItem), and the error goes on to the handler's
// guard.
void switchShown(QComboBox* box, int shownItem, const std::function<void()>& run);

// CP949 text of a line edit / combo box (throws txt::EncodingError for a
// character CP949 cannot hold, naming the field by its label), and the reverse.
std::string text(const QLineEdit* edit);
void setText(QLineEdit* edit, const std::string& cp949);
std::string currentText(const QComboBox* combo);
void addItem(QComboBox* combo, const std::string& cp949);

// True for either Enter key (the main one and the keypad's).
bool isEnter(const QKeyEvent* e);

// Moves the focus from `from` to the next enabled, visible control of the
// form in tab order.
void focusNextField(QWidget* form, QWidget* from);
// Enter in one of these fields moves the focus to the next field in tab
// order (as Tab would); the key is taken. An empty list: every line edit,
// combo box and spin edit of the form.
void enterMovesToNextField(QWidget* form, std::initializer_list<QWidget*> fields = {});

// The message box of the program (through the platform seam, so tests see
// text, caption and flags). Returns the answer id (os::IDOK, os::IDYES...).
int message(const char* textUtf8, const char* captionUtf8, int flags);
int message(const std::string& textCp949, const std::string& captionCp949, int flags);
// A text made at run time (CP949) under a caption literal (UTF-8).
int message(const std::string& textCp949, const char* captionUtf8, int flags);
// The plain message: OK only, no icon, the program's title as caption.
void showMessage(const char* textUtf8);
void showMessage(const std::string& textCp949);
// A beep.
void beep();
// A notice of the data floor as it stands: its beep first where it asks for
// one, then its plain message or its message box. Returns the answer id
// (os::IDOK for a plain message).
int show(const data::Notice& notice);

}  // namespace kit
