#include "common/kit/form_kit.h"

#include "common/system/guard.h"
#include "common/text/cp949.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <vector>

namespace kit {
namespace {

template <typename T>
T* place(T* w, const char* name, const QRect& geometry)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// Enter in a watched field moves to the next field.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* form, std::vector<QPointer<QWidget>> fields)
        : QObject(form), form_(form), fields_(std::move(fields))
    {
    }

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
        if (fields_.empty())
            return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        for (const auto& f : fields_)
            if (f == w) return true;
        return false;
    }

    QWidget* form_;
    std::vector<QPointer<QWidget>> fields_;
};

// The name a field goes by: the caption of the label whose buddy it is,
// trimmed, without a closing colon; empty when no label names it.
QString fieldName(const QWidget* field)
{
    const QWidget* form = field->window();
    for (const QLabel* l : form->findChildren<QLabel*>()) {
        if (l->buddy() != field) continue;
        QString name = l->text().trimmed();
        while (name.endsWith(QLatin1Char(':'))) name.chop(1);
        return name.trimmed();
    }
    return {};
}

// CP949 of a field's text; a character CP949 cannot hold is told with the
// field's name.
std::string fieldText(const QWidget* field, const QString& text)
{
    try {
        return txt::fromQString(text);
    } catch (const txt::EncodingError& e) {
        const QString name = fieldName(field);
        if (name.isEmpty()) throw;
        throw e.at(QStringLiteral("'%1' 칸").arg(name).toStdString());
    }
}

}  // namespace

std::string cp(const char* utf8) { return txt::fromUtf8(utf8); }
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

QColor bgr(unsigned value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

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
    b->setAutoDefault(false);
    b->setDefault(false);
    if (hintUtf8) setHint(b, hintUtf8);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QRect& geometry)
{
    return place(new QLineEdit(parent), name, geometry);
}

QLineEdit* maskEdit(QWidget* parent, const char* name, const QRect& geometry, const std::string& vclMask)
{
    QLineEdit* e = edit(parent, name, geometry);
    const EditMask mask = EditMask::parse(vclMask);
    if (!mask.empty()) e->setInputMask(mask.qtMask);
    e->setProperty("kitEditMask", QString::fromLatin1(vclMask.c_str()));
    return e;
}

std::string maskedText(const QLineEdit* e)
{
    const QString vcl = e->property("kitEditMask").toString();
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

StringGrid* stringGrid(QWidget* parent, const char* name, const QRect& geometry, int cols, int rows, int fixedCols,
                       int fixedRows)
{
    auto* g = place(new StringGrid(parent), name, geometry);
    g->setColCount(cols);
    g->setRowCount(rows);
    g->setFixedCols(fixedCols);
    g->setFixedRows(fixedRows);
    return g;
}

ListGrid* listGrid(QWidget* parent, const char* name, const QRect& geometry, std::initializer_list<ListColumn> columns)
{
    auto* g = place(new ListGrid(parent), name, geometry);
    g->setColumns(columns);
    return g;
}

RowGrid* rowGrid(QWidget* parent, const char* name, const QRect& geometry)
{
    return place(new RowGrid(parent), name, geometry);
}

std::string text(const QLineEdit* e) { return fieldText(e, e->text()); }
void setText(QLineEdit* e, const std::string& cp949) { e->setText(txt::toQString(cp949)); }
std::string currentText(const QComboBox* c) { return fieldText(c, c->currentText()); }
void addItem(QComboBox* c, const std::string& cp949) { c->addItem(txt::toQString(cp949)); }

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

void focusNextField(QWidget* form, QWidget* from)
{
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
    auto* filter = new EnterFilter(form, list);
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
    return os::platform().messageBox(cp(textUtf8), cp(captionUtf8), flags);
}

int message(const std::string& textCp949, const std::string& captionCp949, int flags)
{
    return os::platform().messageBox(textCp949, captionCp949, flags);
}

int message(const std::string& textCp949, const char* captionUtf8, int flags)
{
    return os::platform().messageBox(textCp949, cp(captionUtf8), flags);
}

void showMessage(const char* textUtf8) { os::platform().showMessage(cp(textUtf8)); }

void showMessage(const std::string& textCp949) { os::platform().showMessage(textCp949); }

void beep() { os::platform().beep(); }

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

void selectItem(QComboBox* box, int item) { box->setCurrentIndex(item >= 0 && item < box->count() ? item : -1); }

}  // namespace kit
