/*
 * A QTableWidget addressed as (column, row) that reads and writes CP949 text and keeps fixed rows
 * and columns. A single fixed row is shown as the horizontal header, and its cells stay hidden in
 * row 0. Fixed columns are covered by a second QTableView that shares the model and selection
 * model; it is made lazily on the first sideways scroll and re-placed on every geometry change.
 * Edits and pastes pass through fits(), which applies edit masks, column rules and CP949 byte
 * limits. Hooks such as onCellEditable, onGetEditMask and onSelectCell run inside os::guarded.
 * Bulk writes go through writeAtOnce, so views get one dataChanged.
 */
#include "common/kit/string_grid.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/grid_colours.h"
#include "common/kit/grid_delegate.h"
#include "common/kit/place.h"
#include "common/qt_text.h"
#include "common/system/guard.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace kit {

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setDefaultSectionSize(64);
    setItemDelegate(makeGridDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // These are the same three triggers that setEditable(true) restores.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        h->setSectionsClickable(false);
        h->setHighlightSections(false);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // With a title row, any change to a row-0 cell is copied to that column's header item, so
        // the header always reads row 0.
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
        // Only the first sideways scroll matters. Once made, the overlay sits at the viewport's
        // left edge whatever the scroll position.
        if (!fixedView_) placeFixedView();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Resizing a fixed column resizes its copy and re-places the overlay, whose width is the
        // sum of the fixed widths.
        if (col >= fixedCols_) return;
        if (fixedView_) fixedView_->setColumnWidth(col, size);
        placeFixedView();
    });
    // A hidden row is resized to 0 before it is marked hidden.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (!fixedView_) return;
        // The grid's row state is mirrored. A size of 0 means the row is being hidden, so no
        // height is copied.
        fixedView_->setRowHidden(row, size == 0);
        if (size > 0) fixedView_->setRowHeight(row, size);
    });
    // When rows or columns are added or removed, the overlay's hidden columns and row heights are
    // brought back in line.
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                     &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model(), sig, this, [this] { syncFixedView(); });
}

void StringGrid::makeFixedView()
{
    // The overlay is a child of the grid and shares its model and selection model, so the current
    // cell and the selection look the same in both views. It takes no focus, edits or selection,
    // so all input stays with the grid beneath.
    fixedView_ = new QTableView(this);
    fixedView_->setObjectName(QStringLiteral("fixedColumns"));
    fixedView_->setModel(model());
    fixedView_->setSelectionModel(selectionModel());
    fixedView_->setItemDelegate(makeGridDelegate(this));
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
    // Vertical scrolling is synced both ways. Setting a scroll bar to the value it already has
    // emits nothing, which ends the loop.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, fixedView_->verticalScrollBar(), &QScrollBar::setValue);
    connect(fixedView_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // The first sync also places the overlay.
    syncFixedView();
}

void StringGrid::syncFixedView()
{
    // Without an overlay there is nothing to sync. placeFixedView decides whether to make one.
    if (!fixedView_) return placeFixedView();
    for (int c = 0; c < columnCount(); ++c) {
        const bool fixed = c < fixedCols_;
        // The overlay shows only the fixed columns and hides every other column.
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
    // For example, fixed columns 64 and 80 px wide give 144. The width is capped at the viewport's
    // width so the overlay never covers more than the visible area.
    for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c) w += columnWidth(c);
    return std::min(w, viewport()->width());
}

void StringGrid::placeFixedView()
{
    // The overlay is needed only when at least one column scrolls behind the fixed ones. A grid
    // made only of fixed columns has none.
    const bool on = fixedCols_ > 0 && fixedCols_ < columnCount();
    if (!fixedView_) {
        // No overlay is made while the grid is hidden or not scrolled sideways, since the fixed
        // columns then stand at the left as they are.
        if (!on || !isVisible() || horizontalScrollBar()->value() == 0) return;
        return makeFixedView();   // placed by its first sync
    }
    fixedView_->setVisible(on);
    if (!on) return;
    QHeaderView* head = horizontalHeader();
    const bool withHead = !head->isHidden();
    fixedView_->horizontalHeader()->setVisible(withHead);
    // Matching the header height keeps the overlay's rows level with the grid's rows.
    if (withHead) fixedView_->horizontalHeader()->setFixedHeight(head->height());
    const QRect port = viewport()->geometry();
    const int top = withHead ? head->geometry().top() : port.top();
    // QRect::bottom() is inclusive, hence the + 1 in the height.
    fixedView_->setGeometry(port.left(), top, fixedViewWidth(), port.bottom() - top + 1);
    // Raising keeps the overlay above the viewport, which is its sibling inside the grid.
    fixedView_->raise();
    // The overlay may have just been made, so its rows are lined up with the grid's current
    // scroll.
    fixedView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void StringGrid::updateGeometries()
{
    // Qt calls this on layout changes such as header or scroll bar changes, and each one moves the
    // viewport.
    QTableWidget::updateGeometries();
    placeFixedView();
}

void StringGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    // The grid may already be scrolled sideways when it is shown, so placing can make the overlay
    // now.
    placeFixedView();
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableWidget::scrollTo(index, hint);
    // A scrolling cell is not left beneath the fixed columns.
    if (!fixedView_ || !index.isValid() || index.column() < fixedCols_ || fixedView_->isHidden()) return;
    const int covered = fixedView_->width();
    const QRect cell = visualRect(index);
    // For example, with an overlay 144 px wide and a cell starting at 100 px, the grid scrolls 44
    // px left so the cell starts at the overlay's edge. A zero width skips hidden columns.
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
    // With no fixed row, or with two or more, the header is hidden and row 0 is an ordinary row.
    horizontalHeader()->setVisible(titleRow);
    if (rowCount() > 0) setRowHidden(0, titleRow);
    if (!titleRow) return;
    for (int c = 0; c < columnCount(); ++c) syncHeader(c);
    // The header's height follows the default row height. It is set only when it differs, so no
    // needless relayout is started.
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
    // A negative count is treated as 0, here and in setRowCount.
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
    // Row 0 is shown again first, because syncHeaders only ever hides it when there is exactly one
    // fixed row.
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
    // The flag makes the handler connect only once, however often the columns are made movable.
    if (!on || movesKeptOffFixed_) return;
    movesKeptOffFixed_ = true;
    // A column dropped before the fixed ones (or a fixed one dragged away)
    // goes back: the fixed columns stay at the left, where the view that
    // keeps them in place stands.
    connect(head, &QHeaderView::sectionMoved, this, [this, head] {
        // Each fixed column c is moved back to visual place c. moveSection emits sectionMoved
        // again, but by then the places match and nothing moves.
        for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c)
            if (head->visualIndex(c) != c) head->moveSection(head->visualIndex(c), c);
    });
}

bool StringGrid::colsMovable() const { return horizontalHeader()->sectionsMovable(); }

void StringGrid::setColWidth(int col, int px) { setColumnWidth(col, px); }

int StringGrid::colWidth(int col) const { return columnWidth(col); }

int StringGrid::rowHeightOf(int row) const
{
    // Row 0 is hidden under a title row, so its shown height is the header's.
    return row == 0 && fixedRows_ == 1 ? horizontalHeader()->height() : rowHeight(row);
}

bool StringGrid::cellShown(int col, int row) const
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return false;
    // The title row counts as shown while the header is, even though row 0 itself is hidden.
    if (row == 0 && fixedRows_ == 1) return !horizontalHeader()->isHidden();
    return !isRowHidden(row) && !isColumnHidden(col);
}

QString StringGrid::shownText(int col, int row) const
{
    if (row == 0 && fixedRows_ == 1) {
        const QTableWidgetItem* h = horizontalHeaderItem(col);
        // A column with no header item yet reads as empty.
        return h ? h->text() : QString();
    }
    return cellText(col, row);
}

QTableWidgetItem* StringGrid::itemAt(int col, int row) const
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return nullptr;
    return item(row, col);
}

// Cell text is converted to CP949. A text that cannot be encoded raises an EncodingError that
// names the cell's place.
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
    // Changing an existing item emits itemChanged once for it.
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
    // The reserve is clamped at 0 when fromRow is past the last row, and a negative fromRow reads
    // from row 0.
    out.reserve(static_cast<std::size_t>(std::max(0, rowCount() - fromRow)));
    for (int r = std::max(0, fromRow); r < rowCount(); ++r) out.push_back(rowCells(r));
    return out;
}

void StringGrid::clearCells()
{
    // Only non-fixed cells that already have an item are blanked. Their items stay, and each one
    // emits itemChanged.
    for (int r = fixedRows_; r < rowCount(); ++r)
        for (int c = fixedCols_; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) it->setText(QString());
}

void StringGrid::clearAll()
{
    {
        // The grid's own signals are blocked while every item is deleted. syncHeaders then clears
        // the titles from the now-empty row 0.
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
        // At least one row and one column beyond the fixed ones are kept. For example,
        // resetCells(0, 0) with one fixed row and one fixed column gives 2 × 2. The base
        // setRowCount skips this class's own syncHeaders until the end.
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
    // An empty grid emits nothing.
    if (rowCount() > 0 && columnCount() > 0)
        emit model()->dataChanged(model()->index(0, 0), model()->index(rowCount() - 1, columnCount() - 1));
    // itemChanged was held back, so the header titles are resynced from row 0 here.
    syncHeaders();
}

void StringGrid::showAllCells(const std::vector<std::vector<std::string>>& rowsCp949)
{
    std::size_t widest = 0;
    for (const auto& r : rowsCp949) widest = std::max(widest, r.size());
    // The row count comes from the outer vector and the column count from its widest row. Shorter
    // rows leave their remaining cells empty.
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
    // Titles fill columns from 0 along the given row. Titles past the last column are dropped by
    // setCellText's bounds check.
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
    // The header height follows the new default row height.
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
    // An empty mask removes the column's mask.
    if (vclMask.empty()) masks_.erase(col);
    else masks_[col] = EditMask::parse(vclMask);
}

const EditMask& StringGrid::editMask(int col) const
{
    // Columns without a mask get a reference to this static empty mask, which stays valid.
    static const EditMask none;
    auto it = masks_.find(col);
    return it == masks_.end() ? none : it->second;
}

EditMask StringGrid::maskFor(int col, int row) const
{
    if (onGetEditMask) {
        std::string m;
        os::guarded([&] { m = onGetEditMask(col, row); });
        // A non-empty mask from the per-cell hook takes the place of the column's mask. An empty
        // one falls back to the column's mask.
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
    // Out-of-range cells, fixed cells and read-only columns are never editable. The hook can only
    // refuse cells beyond those.
    if (!editable_ || isFixed(col, row) || colReadOnly(col) || col >= columnCount() || row >= rowCount()) return false;
    bool editable = true;
    if (onCellEditable) os::guarded([&] { editable = onCellEditable(col, row); });
    return editable;
}

void StringGrid::setColMaxBytes(int col, int bytes) { maxBytes_[col] = bytes; }

int StringGrid::colMaxBytes(int col) const
{
    auto it = maxBytes_.find(col);
    // A result of 0 means no limit, and a negative setting also reads as 0.
    return it == maxBytes_.end() ? 0 : std::max(0, it->second);
}

QString StringGrid::unstorable(int col, int row, const QString& text, bool whole) const
{
    std::string cp;
    try {
        cp = cellCp949(col, row, text);
    } catch (const txt::EncodingError& e) {
        // For a whole message, the exception's own text is used, which names the cell. The short
        // forms are for the paste list, where the place is added.
        if (whole) return QString::fromUtf8(e.what());
        if (!e.namesCharacter()) return QStringLiteral("저장할 수 없는 문자");
        return QStringLiteral("저장할 수 없는 문자(%1)").arg(QString::asprintf("U+%04X", static_cast<unsigned>(e.codePoint())));
    }
    const int limit = colMaxBytes(col);
    if (limit <= 0 || static_cast<int>(cp.size()) <= limit) return {};
    if (!whole) return QStringLiteral("%1바이트 넘음").arg(limit);
    // For example, a limit of 20 reads as 20 bytes, or 10 Hangul characters, since a Hangul
    // syllable takes two bytes in CP949.
    return placeOf(col, row) + QStringLiteral("에는 %1바이트(한글 %2자)까지 입력할 수 있습니다.").arg(limit).arg(limit / 2);
}

void StringGrid::tell(const QString& text)
{
    // A second message that arrives while the first box is still open is dropped.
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
    // With no rule, no accepts check or an empty text, the text is accepted, so emptying a cell
    // always passes.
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
    // A refused stored text is cleared, marked as a change and reported as an edit, and then the
    // rule's refusal is shown.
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
            // A text that is one of the rule's shown names skips the mask check below.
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
        // A throwaway QLineEdit with the mask shows how the editor would hold the typed text.
        QLineEdit probe;
        probe.setInputMask(mask.qtMask);
        probe.setText(typed);
        const QString shown = probe.displayText();
        QString literalChars;
        for (qsizetype i = 0; i < mask.places.size() && i < shown.size(); ++i)
            if (mask.places[i] == QLatin1Char('L') && !literalChars.contains(shown[i])) literalChars += shown[i];
        int literals = 0;
        // Typed characters equal to one of those literals count as having landed.
        for (const QChar ch : typed)
            if (literalChars.contains(ch)) ++literals;
        int filled = 0;
        for (qsizetype i = 0; i < mask.places.size() && i < shown.size(); ++i)
            if (mask.places[i] == QLatin1Char('I') && shown[i] != mask.blank && shown[i] != QLatin1Char(' ')) ++filled;
        // A number mask reads a number however few places it fills, as typing does.
        if ((!probe.hasAcceptableInput() && !mask.isNumber()) || filled + literals != typed.size()) return false;
        // The stored text comes from the masked display, not from the typed characters.
        held = mask.cellText(shown);
    } else if (text.trimmed().isEmpty() && !mask.empty()) {
        // A blank text under a mask is stored as empty rather than as spaces.
        held.clear();
    }
    // Whatever survives the mask still has to encode, fit the byte limit and pass the column's
    // rule.
    if (!unstorable(col, row, held, false).isEmpty()) return false;
    if (!ruleAccepts(col, held)) return false;
    if (cellText) *cellText = held;
    return true;
}

void StringGrid::setColAlignment(int col, Qt::Alignment alignment) { alignments_[col] = alignment; }

Qt::Alignment StringGrid::colAlignment(int col) const
{
    auto it = alignments_.find(col);
    // A column with no alignment set is aligned left and top.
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
    // For example, with one fixed row, column 2 titled '이름' and row 3 read as "3번째 줄 '이름' 칸".
    // Without a title the column part is "3번째 칸", and a fixed row gets only the column part.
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
    // Fixed cells take fixedColour_, or the palette's button colour when none is set.
    if (isFixed(col, row)) return fixedColour_.isValid() ? fixedColour_ : palette().color(QPalette::Button);
    if (navy_ && col == currentColumn() && row == currentRow()) return kNavy;
    // Odd and even columns alternate between two colours.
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
    // With no selection, the current cell is copied. Only the first range is read, since the
    // selection mode allows one contiguous block.
    int top = row(), bottom = row(), left = col(), right = col();
    if (!ranges.isEmpty()) {
        top = ranges.first().topRow();
        bottom = ranges.first().bottomRow();
        left = ranges.first().leftColumn();
        right = ranges.first().rightColumn();
    }
    // Nothing is copied when there is no current cell.
    if (top < 0 || left < 0) return;
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList cellsOfRow;
        for (int c = left; c <= right; ++c) cellsOfRow << cellText(c, r);
        lines << cellsOfRow.join(QLatin1Char('\t'));
    }
    // Cells are joined by tabs and rows by newlines, and the last row also ends in a newline.
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void StringGrid::pasteAtCurrentCell() { pasteText(QApplication::clipboard()->text()); }

void StringGrid::pasteText(const QString& text)
{
    if (!editable_) return;
    // The paste starts at the current cell but never inside the fixed rows or columns.
    const int top = std::max(row(), fixedRows_);
    const int left = std::max(col(), fixedCols_);
    QString body = text;
    body.remove(QLatin1Char('\r'));
    // Carriage returns are removed and one trailing newline is dropped, so a copied block does not
    // paste an extra empty row.
    if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
    if (body.isEmpty()) return;
    QStringList refused;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int r = top + i;
        // Lines past the last row and parts past the last column are dropped. No rows or columns
        // are added.
        if (r >= rowCount()) break;
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < parts.size(); ++j) {
            const int c = left + j;
            if (c >= columnCount()) break;
            // A part aimed at a cell that cannot be edited is skipped without a report, but still
            // uses up its column.
            if (!cellEditable(c, r)) continue;
            QString held;
            if (!fits(c, r, parts[j], &held)) {
                // A text the table cannot store says why; a mask or check
                // the text does not meet needs no words.
                const QString why = unstorable(c, r, parts[j].trimmed(), false);
                refused << (why.isEmpty() ? placeOf(c, r) : placeOf(c, r) + QStringLiteral(": ") + why);
                // The refused cell is cleared, not left with its old text.
                held.clear();
            }
            // A cell that already holds the text emits no cellEdited.
            if (cellText(c, r) == held) continue;
            setCellText(c, r, held);
            emit cellEdited(c, r);
        }
    }
    // changed_ is set after any non-empty paste, even when no cell changed.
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
        // At the end of a row, the cursor moves to the first non-fixed column of the next row. At
        // the end of the last row it stays put.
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
    // The result is false when editRefused_ was set while the edit was being finished.
    return !editRefused_;
}

void StringGrid::finishEdit()
{
    // The open editor is the index widget of the current cell. Failing that, it is any focused
    // child of the grid.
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
    const QModelIndex at = editedCell(editor, model());
    if (indexWidget(at) != editor) return;   // already ended (a key hook finished the edit)
    commitData(editor);
    closeEditor(editor, hint);
}

bool StringGrid::handleKey(QKeyEvent* event, bool fromEditor)
{
    // A modifier key on its own neither marks a change nor reaches the hooks.
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt ||
        event->key() == Qt::Key_Meta)
        return false;
    // A grid that takes no input has nothing a key could change.
    if (editable_) changed_ = true;
    // A key hook that returns true takes the key, and nothing else is done with it.
    if (onKeyDown && onKeyDown(event)) return true;
    if (isEnter(event) && enterMovesNext_) {
        if (fromEditor) {
            // storeRefused_ is cleared before the edit is finished, so only a refusal made during
            // this commit keeps the cell current.
            storeRefused_ = false;
            finishEdit();
            if (storeRefused_) return true;   // the refused cell stays current
        }
        moveToNextCell();
        return true;
    }
    // Copy and paste shortcuts are handled only from the grid itself. An open editor keeps them
    // for its own text.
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
    // The hook sees the release first, and then the base class handles it as usual.
    if (onKeyUp) os::guarded([&] { onKeyUp(event); });
    QTableWidget::keyReleaseEvent(event);
}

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
    // The move happens only when the target cell exists.
    if ((c != current.column() || r != current.row()) && c < columnCount() && r < rowCount()) {
        QTableWidget::currentChanged(current, previous);
        setCurrentCell(r, c);
        return;
    }
    if (onSelectCell) os::guarded([&] { allowed = onSelectCell(c, r); });
    if (!allowed && previous.isValid()) {
        // reverting_ lets the re-entered call for the previous cell pass straight through, without
        // the hook or the signal.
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

StringGrid* stringGrid(QWidget* parent, const char* name, const QRect& geometry, int cols, int rows, int fixedCols,
                       int fixedRows)
{
    auto* g = place(new StringGrid(parent), name, geometry);
    // The counts are set before the fixed counts, so setFixedRows finds row 0 and can hide it as
    // the title row.
    g->setColCount(cols);
    g->setRowCount(rows);
    g->setFixedCols(fixedCols);
    g->setFixedRows(fixedRows);
    return g;
}

}  // namespace kit
