/*
 * ListGrid turns lines of CP949 texts into a read-only table with the whole row selected.
 * setColumns keeps the column specs that setLines applies to each cell as it builds the rows.
 * LineGrid turns moves of the current cell into lineChanged, emitted only when the row changes.
 * Because setLines blocks signals, showLines emits lineChanged itself after replacing the lines.
 */
#include "common/kit/list_grid.h"

#include "base/text/cp949.h"
#include "common/kit/grid_colours.h"
#include "common/qt_text.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include <algorithm>

namespace kit {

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
    // Blocking signals keeps clearContents and setCurrentCell from firing currentCellChanged while
    // the rows are rebuilt.
    const QSignalBlocker block(this);
    clearContents();
    setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const auto& texts = lines[static_cast<std::size_t>(r)];
        // A line shorter than the column count leaves its last cells without items, and texts past
        // the last column are dropped.
        for (int c = 0; c < columnCount() && c < static_cast<int>(texts.size()); ++c) {
            auto* it = new QTableWidgetItem(txt::toQString(texts[static_cast<std::size_t>(c)]));
            if (c < static_cast<int>(columns_.size())) {
                const ListColumn& col = columns_[static_cast<std::size_t>(c)];
                it->setTextAlignment(col.alignment);
                if (col.background.isValid()) it->setBackground(col.background);
            }
            // The coloured look overrides the column's alignment and background. Counting from
            // zero, column 0 gets kEvenColumn and column 1 gets kOddColumn.
            if (coloured_) {
                it->setBackground(c % 2 ? kOddColumn : kEvenColumn);
                it->setForeground(Qt::black);
                it->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            }
            setItem(r, c, it);
        }
    }
    // A current value that is out of range, such as 5 with 3 lines, or -1, leaves no current cell.
    if (current >= 0 && current < rowCount())
        setCurrentCell(current, 0);
    else
        setCurrentCell(-1, -1);
}

std::string ListGrid::cells(int col, int line) const
{
    const QTableWidgetItem* it = item(line, col);
    // A cell without an item, from a short line or out of range, reads as an empty string.
    return it ? txt::fromQString(it->text()) : std::string();
}

LineGrid::LineGrid(QWidget* parent) : ListGrid(parent)
{
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // A move to another column of the same row emits nothing.
                if (row != previousRow) emit lineChanged(row);
            });
}

void LineGrid::showLines(const std::vector<std::vector<std::string>>& lines)
{
    setLines(lines, lines.empty() ? -1 : 0);
    // The signal is sent here because setLines ran with signals blocked.
    emit lineChanged(lines.empty() ? -1 : 0);
}

void LineGrid::setCurrentLine(int line)
{
    // The current column is kept, or column 0 when there is none. An out-of-range line is ignored.
    if (line >= 0 && line < rowCount()) setCurrentCell(line, std::max(0, currentColumn()));
}

ListGrid* listGrid(QWidget* parent, const char* name, const QRect& geometry, std::initializer_list<ListColumn> columns)
{
    auto* g = place(new ListGrid(parent), name, geometry);
    g->setColumns(columns);
    return g;
}

}  // namespace kit
