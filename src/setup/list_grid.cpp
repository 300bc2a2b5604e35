/*
 * Builds read-only whole-line list grids and fills or reads them as CP949 text converted to and
 * from QString.
 */
#include "setup/list_grid.h"

#include "common/text/cp949.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace setup {

QTableWidget* listGrid(QWidget* parent, const char* name, const QRect& geometry,
                       std::initializer_list<ListColumn> columns)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(geometry);
    g->verticalHeader()->hide();
    // Each line is 21 pixels tall, and the hidden vertical header leaves no line numbers.
    g->verticalHeader()->setDefaultSectionSize(21);
    // No edit triggers are set, so the cells cannot be edited.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setWordWrap(false);
    g->setColumnCount(static_cast<int>(columns.size()));
    int c = 0;
    for (const ListColumn& col : columns) {
        g->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(col.titleUtf8)));
        g->setColumnWidth(c, col.width);
        ++c;
    }
    return g;
}

void fillListGrid(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows, int current)
{
    // Signals stay blocked until the function returns, so neither the refill nor setting the
    // current cell reaches the owner's handlers.
    const QSignalBlocker block(grid);
    // Items of the old lines are cleared first; a short row then leaves its remaining cells empty
    // rather than showing old text.
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const auto& cells = rows[static_cast<std::size_t>(r)];
        // Cells beyond the column count are dropped, and columns beyond a row's cells stay empty.
        for (int c = 0; c < grid->columnCount() && c < static_cast<int>(cells.size()); ++c)
            grid->setItem(r, c, new QTableWidgetItem(txt::toQString(cells[static_cast<std::size_t>(c)])));
    }
    // An out-of-range `current`, negative or past the last line, leaves no line current.
    if (current >= 0 && current < grid->rowCount())
        grid->setCurrentCell(current, 0);
    else
        grid->setCurrentCell(-1, -1);
}

std::string listCell(const QTableWidget* grid, int line, int col)
{
    const QTableWidgetItem* it = grid->item(line, col);
    // A cell without an item reads as an empty string.
    return it ? txt::fromQString(it->text()) : std::string();
}

}  // namespace setup
