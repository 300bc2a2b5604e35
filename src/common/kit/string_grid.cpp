#include "common/kit/string_grid.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/qt_text.h"
#include "common/system/guard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace kit {
namespace {

const QColor kOddColumn(0xF1, 0xFE, 0xFE);    // 0xFEFEF1
const QColor kEvenColumn(0xC1, 0xE8, 0xFD);   // 0xFDE8C1
const QColor kNavy(0x00, 0x00, 0x80);         // 0x800000
// The text a cell's editor showed when it opened.
constexpr const char* kOpenedWith = "kvOpenedWith";
// The cell a line editor edits.
constexpr const char* kEditedRow = "kvEditedRow";
constexpr const char* kEditedCol = "kvEditedCol";

// Which positions of a mask take input ('I') and which are literals ('L'),
// the literal characters, and the decimal point of a number mask.
struct MaskLayout {
    QString places, literals;
    qsizetype point = -1;
};

MaskLayout maskLayout(const std::string& pattern)
{
    MaskLayout m;
    bool digitsOnly = true;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '!' || c == '>' || c == '<') continue;
        if (c == '\\' && i + 1 < pattern.size()) {
            m.places += QLatin1Char('L');
            m.literals += QChar::fromLatin1(pattern[++i]);
            continue;
        }
        const bool input = std::string_view("0L9lAaCc#").find(c) != std::string_view::npos;
        m.places += QLatin1Char(input ? 'I' : 'L');
        m.literals += input ? QLatin1Char(' ') : QChar::fromLatin1(c);
        if (input && c != '0' && c != '9') digitsOnly = false;
    }
    // A number: digit places on both sides of one point, blanks besides.
    const qsizetype point = m.literals.indexOf(QLatin1Char('.'));
    const bool oneLiteralPoint = point >= 0 && m.literals.count(QLatin1Char('.')) == 1;
    bool blanksBesides = true;
    for (qsizetype i = 0; i < m.places.size(); ++i)
        if (m.places[i] == QLatin1Char('L') && i != point && m.literals[i] != QLatin1Char(' ')) blanksBesides = false;
    if (digitsOnly && oneLiteralPoint && blanksBesides && m.places.left(point).contains(QLatin1Char('I'))
        && m.places.mid(point).contains(QLatin1Char('I')))
        m.point = point;
    return m;
}

}  // namespace

QString qtInputMask(const std::string& pattern, QChar blank)
{
    QString out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        QChar q;
        switch (c) {
        case '0': q = QLatin1Char('9'); break;
        case '9': q = QLatin1Char('0'); break;
        case 'L': q = QLatin1Char('A'); break;
        case 'l': q = QLatin1Char('a'); break;
        case 'A': q = QLatin1Char('N'); break;
        case 'a': q = QLatin1Char('n'); break;
        case 'C': q = QLatin1Char('X'); break;
        case 'c': q = QLatin1Char('x'); break;
        case '#': q = QLatin1Char('#'); break;
        case '!':
        case '>':
        case '<': q = QLatin1Char(c); break;
        case '_':
            out += QLatin1Char(' ');
            continue;
        case '\\':
            if (i + 1 < pattern.size()) {
                out += QLatin1Char('\\');
                out += QLatin1Char(pattern[++i]);
            }
            continue;
        default:
            // A literal; Qt's own mask letters need escaping.
            if (QStringLiteral("AaNnXx90DdHhBb#><![]{}\\").contains(QLatin1Char(c))) out += QLatin1Char('\\');
            out += QChar::fromLatin1(c);
            continue;
        }
        out += q;
    }
    return out + QLatin1Char(';') + blank;
}

EditMask EditMask::parse(const std::string& vcl)
{
    EditMask m;
    m.vcl = vcl;
    if (vcl.empty()) return m;
    // pattern ; keep literals ; blank  (the blank may itself be ';')
    std::string pattern = vcl;
    std::string keep;
    std::string blank;
    const std::size_t first = vcl.find(';');
    if (first != std::string::npos) {
        pattern = vcl.substr(0, first);
        const std::size_t second = vcl.find(';', first + 1);
        if (second != std::string::npos) {
            keep = vcl.substr(first + 1, second - first - 1);
            blank = vcl.substr(second + 1);
        } else {
            keep = vcl.substr(first + 1);
        }
    }
    m.keepLiterals = keep != "0";
    m.blank = blank.empty() ? QLatin1Char(' ') : QChar::fromLatin1(blank[0]);
    m.qtMask = qtInputMask(pattern, m.blank);
    MaskLayout layout = maskLayout(pattern);
    m.places = std::move(layout.places);
    m.literals = std::move(layout.literals);
    m.point = layout.point;
    return m;
}

QString EditMask::filledNumber(QString integer, QString fraction, bool forEditor) const
{
    const qsizetype integerPlaces = places.left(point).count(QLatin1Char('I'));
    const qsizetype fractionPlaces = places.mid(point).count(QLatin1Char('I'));
    const QString digits = integer.rightJustified(integerPlaces, QLatin1Char('0'))
                           + fraction.leftJustified(fractionPlaces, QLatin1Char('0'));
    QString out;
    qsizetype k = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places[i] == QLatin1Char('I'))
            out += digits[k++];
        else if (!forEditor && keepLiterals)
            out += literals[i];
    }
    return out;
}

QString EditMask::cellText(const QString& displayText) const
{
    if (empty()) return displayText;
    if (isNumber()) {
        // Qt's editor shows what was typed where it landed; the number is
        // its digits on either side of the point.
        QString integer, fraction;
        for (qsizetype i = 0; i < places.size() && i < displayText.size(); ++i)
            if (places[i] == QLatin1Char('I') && displayText[i].isDigit()) (i < point ? integer : fraction) += displayText[i];
        return integer.isEmpty() && fraction.isEmpty() ? QString() : filledNumber(integer, fraction, false);
    }
    QString out;
    bool anyFilled = false;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QChar shown = i < displayText.size() ? displayText[i] : blank;
        if (places[i] == QLatin1Char('L')) {
            if (keepLiterals) out += shown;
            continue;
        }
        if (shown != blank && shown != QLatin1Char(' ')) {
            anyFilled = true;
            out += shown;
        } else {
            out += QLatin1Char(' ');
        }
    }
    return anyFilled ? out : QString();
}

namespace {

// What an event would type into a line edit: a key's text, or what an
// input method composes or commits.
QString typedBy(const QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {};
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint() ? text : QString();
    }
    if (event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<const QInputMethodEvent*>(event);
        return im->commitString().isEmpty() ? im->preeditString() : im->commitString();
    }
    return {};
}

// A masked editor drops its selected text before the mask looks at what
// is typed, so a stray letter (or a Hangul syllable being composed) over a
// selected " 85.50" left ".50". The guard types into a copy of the editor
// first: when nothing of it lands, it is not typed and the text stays. A
// literal of the mask typed (the decimal point) lands as the cursor going
// past it, so ".5" over a selected score is 0.5.
class MaskRefusalGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (!e || !e->hasSelectedText() || e->inputMask().isEmpty()) return false;
        const QString typed = typedBy(event);
        if (typed.isEmpty()) return false;
        // Typed into a copy, against a copy given a character no mask takes.
        const auto copy = [e](const QString& text) {
            auto probe = std::make_unique<QLineEdit>();
            probe->setInputMask(e->inputMask());
            probe->setText(e->text());
            probe->setSelection(e->selectionStart(), e->selectionLength());
            probe->insert(text);
            return probe;
        };
        const auto withTyped = copy(typed), refused = copy(QString(QChar(0x01)));
        return withTyped->displayText() == refused->displayText()
               && withTyped->cursorPosition() == refused->cursorPosition();
    }
};

}  // namespace

void maskEditor(QLineEdit* editor, const EditMask& mask)
{
    if (mask.empty()) return;
    editor->setInputMask(mask.qtMask);
    editor->installEventFilter(new MaskRefusalGuard(editor));
}

QString EditMask::editorText(const QString& cell) const
{
    if (empty() || cell.isEmpty()) return cell;
    if (isNumber()) {
        // A number in any form ("  85.50 ", "85.5") as typing it fills the mask.
        QString number = cell;
        number.remove(QLatin1Char(' '));
        const qsizetype dot = number.indexOf(QLatin1Char('.'));
        QString integer = dot < 0 ? number : number.left(dot);
        const QString fraction = dot < 0 ? QString() : number.mid(dot + 1);
        while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
        const auto allDigits = [](const QString& t) {
            return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        };
        if (!number.isEmpty() && number != QLatin1String(".") && allDigits(integer) && allDigits(fraction)
            && integer.size() <= places.left(point).count(QLatin1Char('I'))
            && fraction.size() <= places.mid(point).count(QLatin1Char('I')))
            return filledNumber(integer, fraction, true);
    }
    // Lay the cell's characters on the input places (its literals, when it
    // keeps them, stand on the literal places); unfilled places show blank.
    QString shown;
    qsizetype k = 0;
    const bool withLiterals = keepLiterals && cell.size() == places.size();
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places[i] == QLatin1Char('L')) {
            if (withLiterals) ++k;
            continue;
        }
        const QChar c = k < cell.size() ? cell[k] : QLatin1Char(' ');
        ++k;
        shown += c == QLatin1Char(' ') ? blank : c;
    }
    return shown;
}

// ---------------------------------------------------------------------------

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        (void)option;
        if (!grid_->cellEditable(index.column(), index.row())) return nullptr;
        if (const std::vector<std::string> items = grid_->choicesFor(index.column(), index.row()); !items.empty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(grid_->choicesEditable_);
            for (const std::string& item : items) box->addItem(txt::toQString(item));
            box->setMaxVisibleItems(static_cast<int>(items.size()) + 1);
            return box;
        }
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        maskEditor(e, grid_->maskFor(index.column(), index.row()));
        e->setProperty(kEditedRow, index.row());
        e->setProperty(kEditedCol, index.column());
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = box->findText(text);
            if (at >= 0) box->setCurrentIndex(at);
            else if (box->isEditable()) box->setEditText(text);
            else box->setCurrentIndex(-1);
            return;
        }
        auto* e = static_cast<QLineEdit*>(editor);
        const EditMask mask = grid_->maskFor(index.column(), index.row());
        if (mask.empty()) {
            e->setText(text);
        } else {
            e->setText(mask.editorText(text));
            e->setCursorPosition(0);
        }
        e->setProperty(kOpenedWith, e->displayText());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            text = box->currentText();
        } else {
            auto* e = static_cast<QLineEdit*>(editor);
            // An editor whose text did not change leaves the cell as it was,
            // also when its mask cannot show the cell's text (a kind's name
            // under a one-digit mask).
            if (e->displayText() == e->property(kOpenedWith).toString()) return;
            const EditMask mask = grid_->maskFor(index.column(), index.row());
            text = mask.empty() ? e->text() : mask.cellText(e->displayText());
        }
        if (text == index.data(Qt::EditRole).toString()) return;
        // A text the table cannot store is refused: the cell keeps what it held.
        if (const QString why = grid_->unstorable(index.column(), index.row(), text, true); !why.isEmpty()) {
            grid_->editRefused_ = true;
            grid_->storeRefused_ = true;
            grid_->tell(why);
            return;
        }
        const bool refused = !grid_->ruleAccepts(index.column(), text);
        if (refused) text.clear();
        model->setData(index, text, Qt::EditRole);
        grid_->changed_ = true;
        grid_->editRefused_ = grid_->editRefused_ || refused;
        emit grid_->cellEdited(index.column(), index.row());
        if (refused) grid_->tellRefusal(index.column());
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int c = index.column();
        const int r = index.row();
        option->displayAlignment = grid_->colAlignment(c);
        option->backgroundBrush = grid_->cellBackground(c, r);
        const bool current = grid_->currentIndex() == index;
        if (grid_->navy_ && current && !grid_->isFixed(c, r)) {
            option->palette.setColor(QPalette::Text, Qt::white);
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
            option->palette.setColor(QPalette::Highlight, kNavy);
        } else if (grid_->coloured_ || grid_->isFixed(c, r)) {
            option->state &= ~QStyle::State_Selected;
        }
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !grid_->forwardingKey_) {
            bool taken = false;
            os::guarded([&] { taken = grid_->handleKey(static_cast<QKeyEvent*>(event), true); });
            if (taken) return true;
        }
        if (event->type() == QEvent::KeyRelease && grid_->onKeyUp)
            os::guarded([&] { grid_->onKeyUp(static_cast<QKeyEvent*>(event)); });
        // Qt ends an editor with its text only when its mask is filled, so
        // "85" in a score mask was dropped by Tab or a click elsewhere. A
        // masked editor is ended here instead, its text kept however the
        // cell is left.
        auto* e = qobject_cast<QLineEdit*>(object);
        if (!e || e->inputMask().isEmpty()) return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                grid_->endEditor(e, key->key() == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
                return true;
            }
            if (isEnter(key)) {
                grid_->endEditor(e, NoHint);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && focusLeft(e)) {
            // A window left for another one gives the focus back to the grid
            // when it is active again, as Qt's own ending does.
            const bool refocus = !e->hasFocus() && e->parentWidget()
                                 && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
            QWidget* parent = e->parentWidget();
            grid_->endEditor(e, NoHint);
            if (refocus) parent->setFocus();
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The focus went somewhere outside the editor (not a move within it).
    static bool focusLeft(const QWidget* editor)
    {
        if (editor->isActiveWindow() && QApplication::focusWidget() == editor) return false;
        for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == editor) return false;
        return true;
    }

    StringGrid* grid_;
};

// ---------------------------------------------------------------------------

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setDefaultSectionSize(64);
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        h->setSectionsClickable(false);
        h->setHighlightSections(false);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (fixedRows_ == 1 && it->row() == 0) syncHeader(it->column());
    });

    // The fixed columns stay in place: a second view over the same cells,
    // current cell and selection stands over them and follows the grid's
    // rows; the grid itself scrolls sideways by pixels beneath it. Until
    // the grid first scrolls sideways its fixed columns stand at its left
    // as they are, so the view is made then: a grid never scrolled (or
    // never seen) costs no second view.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!fixedView_) placeFixedView();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (col >= fixedCols_) return;
        if (fixedView_) fixedView_->setColumnWidth(col, size);
        placeFixedView();
    });
    // A hidden row is resized to 0 before it is marked hidden.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (!fixedView_) return;
        fixedView_->setRowHidden(row, size == 0);
        if (size > 0) fixedView_->setRowHeight(row, size);
    });
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                     &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model(), sig, this, [this] { syncFixedView(); });
}

void StringGrid::makeFixedView()
{
    fixedView_ = new QTableView(this);
    fixedView_->setObjectName(QStringLiteral("fixedColumns"));
    fixedView_->setModel(model());
    fixedView_->setSelectionModel(selectionModel());
    fixedView_->setItemDelegate(new GridDelegate(this));
    fixedView_->setFocusPolicy(Qt::NoFocus);
    fixedView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixedView_->setSelectionMode(QAbstractItemView::NoSelection);
    fixedView_->setFrameShape(QFrame::NoFrame);
    fixedView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixedView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixedView_->setVerticalScrollMode(verticalScrollMode());
    fixedView_->setWordWrap(false);
    fixedView_->verticalHeader()->hide();
    fixedView_->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    fixedView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    fixedView_->horizontalHeader()->setSectionsClickable(false);
    fixedView_->horizontalHeader()->setHighlightSections(false);
    fixedView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fixedView_->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, fixedView_->verticalScrollBar(), &QScrollBar::setValue);
    connect(fixedView_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    syncFixedView();
}

void StringGrid::syncFixedView()
{
    if (!fixedView_) return placeFixedView();
    for (int c = 0; c < columnCount(); ++c) {
        const bool fixed = c < fixedCols_;
        fixedView_->setColumnHidden(c, !fixed);
        if (fixed) fixedView_->setColumnWidth(c, columnWidth(c));
    }
    for (int r = 0; r < rowCount(); ++r) {
        fixedView_->setRowHidden(r, isRowHidden(r));
        if (!isRowHidden(r)) fixedView_->setRowHeight(r, rowHeight(r));
    }
    placeFixedView();
}

int StringGrid::fixedViewWidth() const
{
    int w = 0;
    for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c) w += columnWidth(c);
    return std::min(w, viewport()->width());
}

void StringGrid::placeFixedView()
{
    const bool on = fixedCols_ > 0 && fixedCols_ < columnCount();
    if (!fixedView_) {
        if (!on || !isVisible() || horizontalScrollBar()->value() == 0) return;
        return makeFixedView();   // placed by its first sync
    }
    fixedView_->setVisible(on);
    if (!on) return;
    QHeaderView* head = horizontalHeader();
    const bool withHead = !head->isHidden();
    fixedView_->horizontalHeader()->setVisible(withHead);
    if (withHead) fixedView_->horizontalHeader()->setFixedHeight(head->height());
    const QRect port = viewport()->geometry();
    const int top = withHead ? head->geometry().top() : port.top();
    fixedView_->setGeometry(port.left(), top, fixedViewWidth(), port.bottom() - top + 1);
    fixedView_->raise();
    fixedView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void StringGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    placeFixedView();
}

void StringGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    placeFixedView();
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableWidget::scrollTo(index, hint);
    // A scrolling cell is not left beneath the fixed columns.
    if (!fixedView_ || !index.isValid() || index.column() < fixedCols_ || fixedView_->isHidden()) return;
    const int covered = fixedView_->width();
    const QRect cell = visualRect(index);
    if (cell.width() > 0 && cell.left() < covered)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (covered - cell.left()));
}

StringGrid::~StringGrid() = default;

void StringGrid::syncHeaders()
{
    // A single fixed row stays in view while the cells scroll: it is shown
    // as the grid's header, its cells are kept (hidden) in row 0 so they read
    // and write like any cell. Fixed columns are columns of the grid.
    const bool titleRow = fixedRows_ == 1;
    horizontalHeader()->setVisible(titleRow);
    if (rowCount() > 0) setRowHidden(0, titleRow);
    if (!titleRow) return;
    for (int c = 0; c < columnCount(); ++c) syncHeader(c);
    const int height = verticalHeader()->defaultSectionSize();
    if (horizontalHeader()->minimumHeight() != height || horizontalHeader()->maximumHeight() != height)
        horizontalHeader()->setFixedHeight(height);
}

void StringGrid::syncHeader(int col)
{
    // Only a title that differs is written: each one written is redrawn.
    const QString text = cellText(col, 0);
    if (QTableWidgetItem* head = horizontalHeaderItem(col)) {
        if (head->text() != text) head->setText(text);
    } else {
        setHorizontalHeaderItem(col, new QTableWidgetItem(text));
    }
}

void StringGrid::setColCount(int n)
{
    setColumnCount(std::max(0, n));
    syncHeaders();
    viewport()->update();
}

void StringGrid::setRowCount(int n)
{
    QTableWidget::setRowCount(std::max(0, n));
    syncHeaders();
    viewport()->update();
}

void StringGrid::setFixedRows(int n)
{
    if (fixedRows_ == 1 && rowCount() > 0) setRowHidden(0, false);
    fixedRows_ = std::max(0, n);
    syncHeaders();
    syncFixedView();
    viewport()->update();
}

void StringGrid::setFixedCols(int n)
{
    fixedCols_ = std::max(0, n);
    syncFixedView();
    viewport()->update();
}

void StringGrid::setColsMovable(bool on)
{
    QHeaderView* head = horizontalHeader();
    head->setSectionsMovable(on);
    if (!on || movesKeptOffFixed_) return;
    movesKeptOffFixed_ = true;
    // A column dropped before the fixed ones (or a fixed one dragged away)
    // goes back: the fixed columns stay at the left, where the view that
    // keeps them in place stands.
    connect(head, &QHeaderView::sectionMoved, this, [this, head] {
        for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c)
            if (head->visualIndex(c) != c) head->moveSection(head->visualIndex(c), c);
    });
}

bool StringGrid::colsMovable() const { return horizontalHeader()->sectionsMovable(); }

void StringGrid::setColWidth(int col, int px) { setColumnWidth(col, px); }

int StringGrid::colWidth(int col) const { return columnWidth(col); }

int StringGrid::rowHeightOf(int row) const
{
    return row == 0 && fixedRows_ == 1 ? horizontalHeader()->height() : rowHeight(row);
}

bool StringGrid::cellShown(int col, int row) const
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return false;
    if (row == 0 && fixedRows_ == 1) return !horizontalHeader()->isHidden();
    return !isRowHidden(row) && !isColumnHidden(col);
}

QString StringGrid::shownText(int col, int row) const
{
    if (row == 0 && fixedRows_ == 1) {
        const QTableWidgetItem* h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    return cellText(col, row);
}

QTableWidgetItem* StringGrid::itemAt(int col, int row) const
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return nullptr;
    return item(row, col);
}

std::string StringGrid::cells(int col, int row) const { return cellCp949(col, row, cellText(col, row)); }

std::string StringGrid::cellCp949(int col, int row, const QString& text) const
{
    try {
        return txt::fromQString(text);
    } catch (const txt::EncodingError& e) {
        throw e.at(placeOf(col, row).toStdString());
    }
}

void StringGrid::setCells(int col, int row, const std::string& cp949) { setCellText(col, row, txt::toQString(cp949)); }

QString StringGrid::cellText(int col, int row) const
{
    const QTableWidgetItem* it = itemAt(col, row);
    return it ? it->text() : QString();
}

void StringGrid::setCellText(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
    if (QTableWidgetItem* it = item(row, col)) return it->setText(text);
    // A new cell is made with its text (told once, as a changed one is).
    setItem(row, col, new QTableWidgetItem(text));
}

std::vector<std::string> StringGrid::rowCells(int row) const
{
    std::vector<std::string> out;
    for (int c = 0; c < columnCount(); ++c) out.push_back(cells(c, row));
    return out;
}

std::vector<std::vector<std::string>> StringGrid::allCells(int fromRow) const
{
    std::vector<std::vector<std::string>> out;
    out.reserve(static_cast<std::size_t>(std::max(0, rowCount() - fromRow)));
    for (int r = std::max(0, fromRow); r < rowCount(); ++r) out.push_back(rowCells(r));
    return out;
}

void StringGrid::clearCells()
{
    for (int r = fixedRows_; r < rowCount(); ++r)
        for (int c = fixedCols_; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) it->setText(QString());
}

void StringGrid::clearAll()
{
    {
        const QSignalBlocker block(this);
        clearContents();
    }
    syncHeaders();
    viewport()->update();
}

void StringGrid::resetCells(int rows, int cols)
{
    {
        const QSignalBlocker block(this);
        clearContents();
        QTableWidget::setRowCount(std::max(rows, fixedRows_ + 1));
        setColumnCount(std::max(cols, fixedCols_ + 1));
    }
    syncHeaders();
    viewport()->update();
}

void StringGrid::writeAtOnce(const std::function<void()>& write)
{
    struct Told {
        StringGrid* grid;
        ~Told() { grid->tellAllCells(); }
    } told{this};
    const QSignalBlocker quiet(model());
    write();
}

void StringGrid::tellAllCells()
{
    // The table's model has no notice of its own for many cells: the views
    // are told the whole grid changed, once (the grid's own itemChanged,
    // which names one cell, is held back).
    const QSignalBlocker block(this);
    if (rowCount() > 0 && columnCount() > 0)
        emit model()->dataChanged(model()->index(0, 0), model()->index(rowCount() - 1, columnCount() - 1));
    syncHeaders();
}

void StringGrid::showAllCells(const std::vector<std::vector<std::string>>& rowsCp949)
{
    std::size_t widest = 0;
    for (const auto& r : rowsCp949) widest = std::max(widest, r.size());
    resetCells(static_cast<int>(rowsCp949.size()), static_cast<int>(widest));
    writeAtOnce([&] {
        for (std::size_t r = 0; r < rowsCp949.size(); ++r)
            for (std::size_t c = 0; c < rowsCp949[r].size(); ++c)
                if (!rowsCp949[r][c].empty()) setCells(static_cast<int>(c), static_cast<int>(r), rowsCp949[r][c]);
    });
}

void StringGrid::setTitles(std::initializer_list<const char*> utf8, int row)
{
    int c = 0;
    for (const char* t : utf8) setCellText(c++, row, QString::fromUtf8(t));
}

void StringGrid::setColumnTitles(std::initializer_list<const char*> utf8, int col)
{
    int r = 0;
    for (const char* t : utf8) setCellText(col, r++, QString::fromUtf8(t));
}

void StringGrid::setColWidths(std::initializer_list<int> px)
{
    int c = 0;
    for (int w : px) setColWidth(c++, w);
}

void StringGrid::setDefaultRowHeight(int px)
{
    verticalHeader()->setDefaultSectionSize(px);
    if (fixedView_) fixedView_->verticalHeader()->setDefaultSectionSize(px);
    // The default resizes the rows shown; a hidden row takes it when shown.
    for (int r = 0; r < rowCount(); ++r)
        if (isRowHidden(r) || rowHeight(r) != px) setRowHeight(r, px);
    syncHeaders();
}

void StringGrid::setEditable(bool on)
{
    editable_ = on;
    setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void StringGrid::setEditMask(int col, const std::string& vclMask)
{
    if (vclMask.empty()) masks_.erase(col);
    else masks_[col] = EditMask::parse(vclMask);
}

const EditMask& StringGrid::editMask(int col) const
{
    static const EditMask none;
    auto it = masks_.find(col);
    return it == masks_.end() ? none : it->second;
}

EditMask StringGrid::maskFor(int col, int row) const
{
    if (onGetEditMask) {
        std::string m;
        os::guarded([&] { m = onGetEditMask(col, row); });
        if (!m.empty()) return EditMask::parse(m);
    }
    return editMask(col);
}

void StringGrid::setColReadOnly(int col, bool readOnly) { readOnly_[col] = readOnly; }

bool StringGrid::colReadOnly(int col) const
{
    auto it = readOnly_.find(col);
    return it != readOnly_.end() && it->second;
}

bool StringGrid::cellEditable(int col, int row) const
{
    if (!editable_ || isFixed(col, row) || colReadOnly(col) || col >= columnCount() || row >= rowCount()) return false;
    bool editable = true;
    if (onCellEditable) os::guarded([&] { editable = onCellEditable(col, row); });
    return editable;
}

void StringGrid::setColMaxBytes(int col, int bytes) { maxBytes_[col] = bytes; }

int StringGrid::colMaxBytes(int col) const
{
    auto it = maxBytes_.find(col);
    return it == maxBytes_.end() ? 0 : std::max(0, it->second);
}

QString StringGrid::unstorable(int col, int row, const QString& text, bool whole) const
{
    std::string cp;
    try {
        cp = cellCp949(col, row, text);
    } catch (const txt::EncodingError& e) {
        if (whole) return QString::fromUtf8(e.what());
        if (!e.namesCharacter()) return QStringLiteral("저장할 수 없는 문자");
        return QStringLiteral("저장할 수 없는 문자(%1)").arg(QString::asprintf("U+%04X", static_cast<unsigned>(e.codePoint())));
    }
    const int limit = colMaxBytes(col);
    if (limit <= 0 || static_cast<int>(cp.size()) <= limit) return {};
    if (!whole) return QStringLiteral("%1바이트 넘음").arg(limit);
    return placeOf(col, row) + QStringLiteral("에는 %1바이트(한글 %2자)까지 입력할 수 있습니다.").arg(limit).arg(limit / 2);
}

void StringGrid::tell(const QString& text)
{
    if (telling_) return;
    telling_ = true;
    os::showError(text.toStdString());
    telling_ = false;
}

void StringGrid::setColRule(int col, ColumnRule rule) { rules_[col] = std::move(rule); }

const ColumnRule* StringGrid::ruleOf(int col) const
{
    auto it = rules_.find(col);
    return it == rules_.end() ? nullptr : &it->second;
}

bool StringGrid::ruleAccepts(int col, const QString& text) const
{
    const ColumnRule* rule = ruleOf(col);
    if (!rule || !rule->accepts || text.isEmpty()) return true;
    std::string cp;
    try {
        cp = txt::fromQString(text);
    } catch (const txt::EncodingError&) {
        return true;   // the save names the character and its cell
    }
    return rule->accepts(cp);
}

void StringGrid::tellRefusal(int col)
{
    const ColumnRule* rule = ruleOf(col);
    if (!rule || rule->refusal.empty() || telling_) return;
    telling_ = true;
    message(rule->refusal, rule->refusalCaption, rule->refusalFlags);
    telling_ = false;
}

bool StringGrid::checkCell(int col, int row)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return true;
    // A stored text the files cannot hold (a damaged file) passes: the save names it.
    if (ruleAccepts(col, cellText(col, row))) return true;
    setCellText(col, row, QString());
    changed_ = true;
    emit cellEdited(col, row);
    tellRefusal(col);
    return false;
}

bool StringGrid::fits(int col, int row, const QString& text, QString* cellText) const
{
    QString held = text;
    const ColumnRule* rule = ruleOf(col);
    bool shownName = false;
    if (rule && !rule->shownNames.empty()) {
        try {
            const std::string cp = txt::fromQString(text);
            shownName = std::find(rule->shownNames.begin(), rule->shownNames.end(), cp) != rule->shownNames.end();
        } catch (const txt::EncodingError&) {
        }
    }
    const EditMask mask = maskFor(col, row);
    if (!shownName && !mask.empty() && !text.trimmed().isEmpty()) {
        // As typing the text's characters into the masked editor fills it:
        // every character lands (on an input place, or as the literal of a
        // literal place) and every required place is filled.
        const QString typed = text.trimmed();
        QLineEdit probe;
        probe.setInputMask(mask.qtMask);
        probe.setText(typed);
        const QString shown = probe.displayText();
        QString literalChars;
        for (qsizetype i = 0; i < mask.places.size() && i < shown.size(); ++i)
            if (mask.places[i] == QLatin1Char('L') && !literalChars.contains(shown[i])) literalChars += shown[i];
        int literals = 0;
        for (const QChar ch : typed)
            if (literalChars.contains(ch)) ++literals;
        int filled = 0;
        for (qsizetype i = 0; i < mask.places.size() && i < shown.size(); ++i)
            if (mask.places[i] == QLatin1Char('I') && shown[i] != mask.blank && shown[i] != QLatin1Char(' ')) ++filled;
        // A number mask reads a number however few places it fills, as typing does.
        if ((!probe.hasAcceptableInput() && !mask.isNumber()) || filled + literals != typed.size()) return false;
        held = mask.cellText(shown);
    } else if (text.trimmed().isEmpty() && !mask.empty()) {
        held.clear();
    }
    if (!unstorable(col, row, held, false).isEmpty()) return false;
    if (!ruleAccepts(col, held)) return false;
    if (cellText) *cellText = held;
    return true;
}

void StringGrid::setColAlignment(int col, Qt::Alignment alignment) { alignments_[col] = alignment; }

Qt::Alignment StringGrid::colAlignment(int col) const
{
    auto it = alignments_.find(col);
    return it == alignments_.end() ? Qt::AlignLeft | Qt::AlignTop : it->second;
}

std::vector<std::string> StringGrid::choicesFor(int col, int row) const
{
    std::vector<std::string> items;
    if (onGetChoices) os::guarded([&] { items = onGetChoices(col, row); });
    return items;
}

QString StringGrid::placeOf(int col, int row) const
{
    const QString title = fixedRows_ > 0 && row >= fixedRows_ ? cellText(col, 0).trimmed() : QString();
    const QString column = title.isEmpty() ? QStringLiteral("%1번째 칸").arg(col + 1) : QStringLiteral("'%1' 칸").arg(title);
    return row >= fixedRows_ ? QStringLiteral("%1번째 줄 ").arg(row - fixedRows_ + 1) + column : column;
}

int StringGrid::col() const { return currentColumn(); }
int StringGrid::row() const { return currentRow(); }

void StringGrid::selectCell(int col, int row)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
    setCurrentCell(row, col);
}

void StringGrid::setColoured(bool on)
{
    coloured_ = on;
    viewport()->update();
}

void StringGrid::setNavyCurrentCell(bool on)
{
    navy_ = on;
    viewport()->update();
}

void StringGrid::setCellColour(QColor colour)
{
    cellColour_ = colour;
    viewport()->update();
}

void StringGrid::setFixedColour(QColor colour)
{
    fixedColour_ = colour;
    viewport()->update();
}

QColor StringGrid::cellBackground(int col, int row) const
{
    if (isFixed(col, row)) return fixedColour_.isValid() ? fixedColour_ : palette().color(QPalette::Button);
    if (navy_ && col == currentColumn() && row == currentRow()) return kNavy;
    if (coloured_) return col % 2 == 1 ? kOddColumn : kEvenColumn;
    // In the plain look, a cell its row keeps from being edited (no file to
    // store it in) looks like the fixed cells, which take no input either.
    // The drawn looks (coloured columns, a navy current cell) keep their
    // colours; those windows say so in the row's text.
    if (!navy_ && editable_ && !colReadOnly(col) && !cellEditable(col, row))
        return fixedColour_.isValid() ? fixedColour_ : palette().color(QPalette::Button);
    return cellColour_.isValid() ? cellColour_ : palette().color(QPalette::Base);
}

void StringGrid::copySelection() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    int top = row(), bottom = row(), left = col(), right = col();
    if (!ranges.isEmpty()) {
        top = ranges.first().topRow();
        bottom = ranges.first().bottomRow();
        left = ranges.first().leftColumn();
        right = ranges.first().rightColumn();
    }
    if (top < 0 || left < 0) return;
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList cellsOfRow;
        for (int c = left; c <= right; ++c) cellsOfRow << cellText(c, r);
        lines << cellsOfRow.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void StringGrid::pasteAtCurrentCell() { pasteText(QApplication::clipboard()->text()); }

void StringGrid::pasteText(const QString& text)
{
    if (!editable_) return;
    const int top = std::max(row(), fixedRows_);
    const int left = std::max(col(), fixedCols_);
    QString body = text;
    body.remove(QLatin1Char('\r'));
    if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
    if (body.isEmpty()) return;
    QStringList refused;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int r = top + i;
        if (r >= rowCount()) break;
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < parts.size(); ++j) {
            const int c = left + j;
            if (c >= columnCount()) break;
            if (!cellEditable(c, r)) continue;
            QString held;
            if (!fits(c, r, parts[j], &held)) {
                // A text the table cannot store says why; a mask or check
                // the text does not meet needs no words.
                const QString why = unstorable(c, r, parts[j].trimmed(), false);
                refused << (why.isEmpty() ? placeOf(c, r) : placeOf(c, r) + QStringLiteral(": ") + why);
                held.clear();
            }
            if (cellText(c, r) == held) continue;
            setCellText(c, r, held);
            emit cellEdited(c, r);
        }
    }
    changed_ = true;
    if (!refused.isEmpty())
        message(txt::fromQString(QStringLiteral("붙여넣은 값이 입력 형식에 맞지 않아 다음 칸을 비워 두었습니다.\n") +
                                 refused.join(QStringLiteral("\n"))),
                "사용자 확인", os::MB_OK | os::MB_ICONEXCLAMATION);
}

void StringGrid::moveToNextCell()
{
    int c = col() + 1;
    int r = row();
    if (c >= columnCount()) {
        c = fixedCols_;
        ++r;
    }
    if (r >= rowCount()) return;
    selectCell(c, r);
}

bool StringGrid::commitEdit()
{
    editRefused_ = false;
    finishEdit();
    return !editRefused_;
}

void StringGrid::finishEdit()
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) {
        QWidget* focus = focusWidget();
        if (focus && focus != this && isAncestorOf(focus)) editor = focus;
    }
    if (!editor || editor == this) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void StringGrid::endEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex at = model()->index(editor->property(kEditedRow).toInt(), editor->property(kEditedCol).toInt());
    if (indexWidget(at) != editor) return;   // already ended (a key hook finished the edit)
    commitData(editor);
    closeEditor(editor, hint);
}

bool StringGrid::handleKey(QKeyEvent* event, bool fromEditor)
{
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt ||
        event->key() == Qt::Key_Meta)
        return false;
    // A grid that takes no input has nothing a key could change.
    if (editable_) changed_ = true;
    if (onKeyDown && onKeyDown(event)) return true;
    if (isEnter(event) && enterMovesNext_) {
        if (fromEditor) {
            storeRefused_ = false;
            finishEdit();
            if (storeRefused_) return true;   // the refused cell stays current
        }
        moveToNextCell();
        return true;
    }
    if (!fromEditor && event->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    if (!fromEditor && event->matches(QKeySequence::Paste)) {
        pasteAtCurrentCell();
        return true;
    }
    return false;
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    bool taken = false;
    os::guarded([&] { taken = handleKey(event, false); });
    if (taken) return;
    // A key that opens the editor reaches it from here: it was handled above.
    forwardingKey_ = true;
    QTableWidget::keyPressEvent(event);
    forwardingKey_ = false;
}

void StringGrid::keyReleaseEvent(QKeyEvent* event)
{
    if (onKeyUp) os::guarded([&] { onKeyUp(event); });
    QTableWidget::keyReleaseEvent(event);
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) { return QTableWidget::eventFilter(watched, event); }

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (reverting_ || !current.isValid()) {
        QTableWidget::currentChanged(current, previous);
        viewport()->update();
        return;
    }
    // Fixed cells are never current: go to the nearest cell that is not.
    const int c = std::max(current.column(), fixedCols_);
    const int r = std::max(current.row(), fixedRows_);
    bool allowed = true;
    if ((c != current.column() || r != current.row()) && c < columnCount() && r < rowCount()) {
        QTableWidget::currentChanged(current, previous);
        setCurrentCell(r, c);
        return;
    }
    if (onSelectCell) os::guarded([&] { allowed = onSelectCell(c, r); });
    if (!allowed && previous.isValid()) {
        reverting_ = true;
        QTableWidget::currentChanged(current, previous);
        setCurrentIndex(previous);
        reverting_ = false;
        return;
    }
    QTableWidget::currentChanged(current, previous);
    viewport()->update();
    emit cellSelected(c, r);
}

// ---------------------------------------------------------------------------

RowColumn RowColumn::field(std::string titleUtf8, int width, std::string fieldName)
{
    return RowColumn{std::move(titleUtf8), width, [f = std::move(fieldName)](const dbf::Row& row) { return row.text(f); }};
}

ListGrid::ListGrid(QWidget* parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(21);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
}

void ListGrid::setColumnTitle(int col, const char* titleUtf8, int width)
{
    setHorizontalHeaderItem(col, new QTableWidgetItem(QString::fromUtf8(titleUtf8)));
    setColumnWidth(col, width);
}

void ListGrid::setColumns(std::initializer_list<ListColumn> columns)
{
    setColumnCount(static_cast<int>(columns.size()));
    columns_.assign(columns.begin(), columns.end());
    int c = 0;
    for (const ListColumn& col : columns) setColumnTitle(c++, col.titleUtf8, col.width);
}

void ListGrid::setLines(const std::vector<std::vector<std::string>>& lines, int current)
{
    const QSignalBlocker block(this);
    clearContents();
    setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const auto& texts = lines[static_cast<std::size_t>(r)];
        for (int c = 0; c < columnCount() && c < static_cast<int>(texts.size()); ++c) {
            auto* it = new QTableWidgetItem(txt::toQString(texts[static_cast<std::size_t>(c)]));
            if (c < static_cast<int>(columns_.size())) {
                const ListColumn& col = columns_[static_cast<std::size_t>(c)];
                it->setTextAlignment(col.alignment);
                if (col.background.isValid()) it->setBackground(col.background);
            }
            if (coloured_) {
                it->setBackground(c % 2 ? kOddColumn : kEvenColumn);
                it->setForeground(Qt::black);
                it->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            }
            setItem(r, c, it);
        }
    }
    if (current >= 0 && current < rowCount())
        setCurrentCell(current, 0);
    else
        setCurrentCell(-1, -1);
}

std::string ListGrid::cells(int col, int line) const
{
    const QTableWidgetItem* it = item(line, col);
    return it ? txt::fromQString(it->text()) : std::string();
}

RowGrid::RowGrid(QWidget* parent) : ListGrid(parent)
{
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                if (row != previousRow) emit lineChanged(row);
            });
}

void RowGrid::setColumns(std::vector<RowColumn> columns)
{
    columns_ = std::move(columns);
    setColumnCount(static_cast<int>(columns_.size()));
    for (int c = 0; c < columnCount(); ++c) {
        const RowColumn& col = columns_[static_cast<std::size_t>(c)];
        setColumnTitle(c, col.titleUtf8.c_str(), col.width);
    }
}

void RowGrid::setRows(std::vector<dbf::Row> rows)
{
    rows_ = std::move(rows);
    std::vector<std::vector<std::string>> lines;
    lines.reserve(rows_.size());
    for (const dbf::Row& row : rows_) {
        std::vector<std::string>& texts = lines.emplace_back();
        for (const RowColumn& col : columns_) texts.push_back(col.text ? col.text(row) : std::string());
    }
    setLines(lines, rows_.empty() ? -1 : 0);
    emit lineChanged(rows_.empty() ? -1 : 0);
}

const dbf::Row* RowGrid::currentDataRow() const
{
    const int r = currentRow();
    return r >= 0 && r < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(r)] : nullptr;
}

void RowGrid::setCurrentLine(int line)
{
    if (line >= 0 && line < rowCount()) setCurrentCell(line, std::max(0, currentColumn()));
}


}  // namespace kit
