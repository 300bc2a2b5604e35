/*
 * Builds the form widgets (labels, panels, group boxes, buttons, edits, combos, spin boxes, check
 * and radio buttons) through `place`, and reads and writes their text as CP949. Every edit made by
 * `edit` or `maskEdit` carries a `StorableText` validator, which refuses characters CP949 cannot
 * hold and cuts typed text past a byte limit; `setMaxBytes` and `setLowerCase` reach that
 * validator by its object name. Field text is read through `fieldText`, whose encoding errors name
 * the field by the label it is buddy to. An Enter filter moves focus along the focus chain, the
 * message helpers go through `os::platform()`, and `switchShown` puts a combo back when a switch
 * throws.
 */
#include "common/kit/form_kit.h"

#include "base/text/cp949.h"
#include "common/kit/edit_mask.h"
#include "common/kit/place.h"
#include "common/qt_text.h"
#include "common/system/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>

#include <vector>

namespace kit {
namespace {

// Enter in a watched field moves to the next field.
class EnterFilter : public QObject {
public:
    // Parented to the form, so the filter lives as long as the form. `QPointer` turns a destroyed
    // field into null, and a null field never matches a watched widget.
    EnterFilter(QWidget* form, std::vector<QPointer<QWidget>> fields)
        : QObject(form), form_(form), fields_(std::move(fields))
    {
    }

    // Only Return or Enter presses on a watched widget are handled, and they are consumed:
    // returning true keeps the key from the field itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event))) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !watches(w)) return false;
        focusNextField(form_, w);
        return true;
    }

private:
    bool watches(QWidget* w) const
    {
        // An empty list means any line edit, combo or spin box counts, the same kinds
        // `enterMovesToNextField` installs on when it is given no fields.
        if (fields_.empty())
            return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        for (const auto& f : fields_)
            if (f == w) return true;
        return false;
    }

    QWidget* form_;
    std::vector<QPointer<QWidget>> fields_;
};

// The field as a message names it ("'학교명' 칸", UTF-8): the caption of
// the label whose buddy it is, trimmed, without a closing colon; empty when
// no label names it.
std::string fieldPlace(const QWidget* field)
{
    // Searches the field's window for a label whose buddy is the field; the first such label names
    // it.
    const QWidget* form = field->window();
    for (const QLabel* l : form->findChildren<QLabel*>()) {
        if (l->buddy() != field) continue;
        QString name = l->text().trimmed();
        while (name.endsWith(QLatin1Char(':'))) name.chop(1);
        name = name.trimmed();
        return name.isEmpty() ? std::string() : QStringLiteral("'%1' 칸").arg(name).toStdString();
    }
    return {};
}

// CP949 of a field's text; a character CP949 cannot hold is told with the
// field's name.
std::string fieldText(const QWidget* field, const QString& text)
{
    // When conversion fails, the error is rethrown unchanged if no label names the field, and
    // otherwise rethrown with the field's place added.
    try {
        return txt::fromQString(text);
    } catch (const txt::EncodingError& e) {
        const std::string place = fieldPlace(field);
        if (place.empty()) throw;
        throw e.at(place);
    }
}

// What a field takes: text code page 949 can hold, and with a byte limit
// no more bytes than the table field it is stored in. A typed or pasted
// character code page 949 lacks is refused (the field keeps what it held)
// and the user is told the field and the character's code point; a typed
// or pasted text past the limit is cut to the room the rest of the field
// leaves, as a field with a maximum length does.
class StorableText : public QValidator {
public:
    // `held_` starts as the edit's text and follows every change. `validate` compares against it
    // to find what a keystroke or paste inserted.
    explicit StorableText(QLineEdit* edit) : QValidator(edit), edit_(edit), held_(edit->text())
    {
        setObjectName(QStringLiteral("storableText"));
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { held_ = text; });
        // Told once the refused change has been undone (the field holds
        // what it held again before a message box takes the focus).
        connect(edit, &QLineEdit::inputRejected, this, [this] { tellRefusal(); }, Qt::QueuedConnection);
    }

    // 0 or less means no byte limit; `setMaxBytes` clamps negative values to 0.
    int maxBytes = 0;
    bool lowerCase = false;

    State validate(QString& input, int& pos) const override
    {
        // Lowercases the candidate text in place, so the field only ever holds the lowered form.
        if (lowerCase) input = input.toLower();
        std::string bytes;
        try {
            bytes = txt::fromQString(input);
        } catch (const txt::EncodingError& e) {
            // Records the refused code point for the queued message. The member is mutable because
            // `validate` is const.
            refused_ = e.codePoint();
            refusedAny_ = true;
            return Invalid;
        }
        if (maxBytes <= 0 || bytes.size() <= static_cast<std::size_t>(maxBytes)) return Acceptable;
        // The part that differs from the text held is what was typed or
        // pasted: it is cut to the room the rest leaves.
        const QString& before = held_;
        // `head` is the shared prefix and `tail` the shared suffix, bounded so the two never
        // overlap. Example: held "abcd", input "abXYcd" gives head 2, tail 2, inserted "XY".
        qsizetype head = 0;
        while (head < before.size() && head < input.size() && before[head] == input[head]) ++head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < input.size() - head &&
               before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
            ++tail;
        // If the untouched text alone is over the limit (a limit set below text already held), the
        // change is refused outright. `refusedAny_` stays false then, so no message follows.
        const std::size_t restBytes = txt::fromQString(input.left(head) + input.right(tail)).size();
        if (restBytes > static_cast<std::size_t>(maxBytes)) return Invalid;
        const QString inserted = input.mid(head, input.size() - head - tail);
        // With a limit of 5 and "abcd" kept (4 bytes), the inserted bytes are cut to the 1 byte of
        // room left.
        const QString kept = txt::toQString(txt::cutBytes(txt::fromQString(inserted), static_cast<std::size_t>(maxBytes) - restBytes));
        input = input.left(head) + kept + input.right(tail);
        // Puts the cursor right after the kept insertion.
        pos = static_cast<int>(head + kept.size());
        return Acceptable;
    }

private:
    // Queued, so it runs after the refused change is undone. The flag makes it speak only for
    // encoding refusals and only once per refusal.
    void tellRefusal()
    {
        if (!refusedAny_) return;
        refusedAny_ = false;
        os::guarded([this] { tell(); });
    }

    void tell()
    {
        const std::string place = fieldPlace(edit_);
        // A password's characters are never shown, not even as code points.
        const char32_t shown = edit_->echoMode() == QLineEdit::Normal ? refused_ : 0;
        const txt::EncodingError refusal(shown, place);
        // A nonzero code point uses the error's own text built from the character and the place.
        os::showError(shown ? refusal.what() : place.empty() ? "입력한 글에 저장할 수 없는 문자가 있습니다. 다른 문자로 바꾸어 입력하세요."
                                                             : place + "에 저장할 수 없는 문자가 있습니다. 다른 문자로 바꾸어 입력하세요.");
    }

    QLineEdit* edit_;
    QString held_;
    mutable char32_t refused_ = 0;
    mutable bool refusedAny_ = false;
};

// Looks only at direct children with the validator's object name. Edits not made by `edit` have
// none, so `setMaxBytes` and `setLowerCase` do nothing for them.
StorableText* storableTextOf(QLineEdit* e) { return e->findChild<StorableText*>(QStringLiteral("storableText"), Qt::FindDirectChildrenOnly); }

}  // namespace

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The low byte is red: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QColor bgr(unsigned value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// Sets Window, Base and Button so labels, edits and buttons all take the colour.
// `autoFillBackground` is needed for the Window colour to be painted.
void setColour(QWidget* w, QColor background)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Button, background);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void setTextColour(QWidget* w, QColor text)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    w->setPalette(pal);
}

void setBold(QWidget* w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// "tip|status" splits at the first '|': the tooltip is "tip" and the status tip is everything
// after it, so "a|b|c" gives status "b|c".
void setHint(QWidget* w, const char* hintUtf8)
{
    const QString text = u(hintUtf8);
    if (!text.contains(QLatin1Char('|'))) {
        w->setToolTip(text);
        w->setStatusTip(text);
        return;
    }
    w->setToolTip(text.section(QLatin1Char('|'), 0, 0));
    w->setStatusTip(text.section(QLatin1Char('|'), 1));
}

QLabel* label(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry)
{
    return place(new QLabel(u(captionUtf8), parent), name, geometry);
}

// The buddy link is what `fieldPlace` uses to name the field in error messages.
QLabel* label(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry, QWidget* field)
{
    QLabel* l = label(parent, name, captionUtf8, geometry);
    l->setBuddy(field);
    return l;
}

QLabel* panel(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry)
{
    QLabel* p = label(parent, name, captionUtf8, geometry);
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    return p;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry)
{
    return place(new QGroupBox(u(captionUtf8), parent), name, geometry);
}

QPushButton* button(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry,
                    const char* hintUtf8)
{
    auto* b = place(new QPushButton(u(captionUtf8), parent), name, geometry);
    // Neither flag is left on, so the button is never the one Enter presses, and Enter stays with
    // the fields' own handling.
    b->setAutoDefault(false);
    b->setDefault(false);
    if (hintUtf8) setHint(b, hintUtf8);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QRect& geometry)
{
    QLineEdit* e = place(new QLineEdit(parent), name, geometry);
    // Every edit gets the validator; the byte limit and lowercase setters depend on finding it.
    e->setValidator(new StorableText(e));
    return e;
}

void setMaxBytes(QLineEdit* e, int bytes)
{
    if (StorableText* v = storableTextOf(e)) v->maxBytes = std::max(0, bytes);
}

void setLowerCase(QLineEdit* e)
{
    if (StorableText* v = storableTextOf(e)) v->lowerCase = true;
}

QLineEdit* maskEdit(QWidget* parent, const char* name, const QRect& geometry, const std::string& vclMask)
{
    QLineEdit* e = edit(parent, name, geometry);
    maskEditor(e, EditMask::parse(vclMask));
    // The old-notation mask is kept on the widget so `maskedText` can parse it again when reading.
    e->setProperty("kitEditMask", QString::fromLatin1(vclMask.c_str()));
    return e;
}

std::string maskedText(const QLineEdit* e)
{
    const QString vcl = e->property("kitEditMask").toString();
    // An edit without a mask property reads its plain text. A masked one reads the cell text its
    // shown text stands for.
    if (vcl.isEmpty()) return fieldText(e, e->text());
    return fieldText(e, EditMask::parse(vcl.toStdString()).cellText(e->displayText()));
}

QComboBox* combo(QWidget* parent, const char* name, const QRect& geometry, std::initializer_list<const char*> itemsUtf8,
                 bool editable)
{
    auto* c = place(new QComboBox(parent), name, geometry);
    c->setEditable(editable);
    for (const char* item : itemsUtf8) c->addItem(u(item));
    return c;
}

QSpinBox* spinEdit(QWidget* parent, const char* name, const QRect& geometry, int min, int max, int value)
{
    auto* s = place(new QSpinBox(parent), name, geometry);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry)
{
    return place(new QCheckBox(u(captionUtf8), parent), name, geometry);
}

QRadioButton* radioButton(QWidget* parent, const char* name, const char* captionUtf8, const QRect& geometry)
{
    return place(new QRadioButton(u(captionUtf8), parent), name, geometry);
}

std::string text(const QLineEdit* e) { return fieldText(e, e->text()); }
void setText(QLineEdit* e, const std::string& cp949) { e->setText(txt::toQString(cp949)); }
std::string currentText(const QComboBox* c) { return fieldText(c, c->currentText()); }
void addItem(QComboBox* c, const std::string& cp949) { c->addItem(txt::toQString(cp949)); }

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

void focusNextField(QWidget* form, QWidget* from)
{
    // Walks the focus chain from the next widget and stops on coming back to `from`. Widgets
    // outside the form, disabled, hidden or without Tab focus are skipped; if none qualifies,
    // focus stays.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (!form->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(form)) continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void enterMovesToNextField(QWidget* form, std::initializer_list<QWidget*> fields)
{
    std::vector<QPointer<QWidget>> list;
    for (QWidget* f : fields) list.emplace_back(f);
    // The filter is parented to the form, and each call installs a new one.
    auto* filter = new EnterFilter(form, list);
    // Covers only the line edits, combos and spin boxes that exist at this moment; widgets added
    // later get no filter.
    if (list.empty()) {
        for (QWidget* w : form->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
                w->installEventFilter(filter);
    } else {
        for (QWidget* f : fields) f->installEventFilter(filter);
    }
}

int message(const char* textUtf8, const char* captionUtf8, int flags)
{
    return os::platform().messageBox(txt::fromUtf8(textUtf8), txt::fromUtf8(captionUtf8), flags);
}

int message(const std::string& textCp949, const std::string& captionCp949, int flags)
{
    return os::platform().messageBox(textCp949, captionCp949, flags);
}

int message(const std::string& textCp949, const char* captionUtf8, int flags)
{
    return os::platform().messageBox(textCp949, txt::fromUtf8(captionUtf8), flags);
}

void showMessage(const char* textUtf8) { os::platform().showMessage(txt::fromUtf8(textUtf8)); }

void showMessage(const std::string& textCp949) { os::platform().showMessage(textCp949); }

void beep() { os::platform().beep(); }

int show(const data::Notice& notice)
{
    if (notice.beep) beep();
    // A plain notice ignores its caption and flags and always reports `IDOK`.
    if (notice.plain) {
        showMessage(notice.text);
        return os::IDOK;
    }
    return message(notice.text, notice.caption, notice.flags);
}

void fillList(QComboBox* box, const std::vector<std::string>& itemsCp949)
{
    for (const std::string& item : itemsCp949) addItem(box, item);
}

QComboBox* listBox(QWidget* parent, const char* component, const char* labelUtf8,
                   const std::vector<std::string>& itemsCp949, const QRect& labelAt, const QRect& boxAt)
{
    QComboBox* box = combo(parent, component, boxAt);
    label(parent, (std::string("Label_") + component).c_str(), labelUtf8, labelAt, box);
    fillList(box, itemsCp949);
    return box;
}

int boxIndex(const QComboBox* box) { return box->currentIndex(); }

void switchShown(QComboBox* box, int shownItem, const std::function<void()>& run)
{
    try {
        run();
    } catch (...) {
        // Signals are blocked while the box is put back, so its change handler does not run again;
        // the error then goes on to the caller.
        const QSignalBlocker block(box);
        box->setCurrentIndex(shownItem);
        throw;
    }
}

// An index out of range gives -1, leaving no item chosen.
void selectItem(QComboBox* box, int item) { box->setCurrentIndex(item >= 0 && item < box->count() ? item : -1); }

}  // namespace kit
