// The read-only lists of the task windows: ListGrid shows lines of CP949
// texts under titled columns, one line per row, the whole line selected;
// RowGrid shows selected table rows through columns its owner supplies.
//
//   auto* list = kit::listGrid(this, "ListGrid1", {8, 40, 300, 200}, {{"학과명", 120}, {"코드", 60}});
//   list->setLines(linesCp949, 0);
#pragma once

#include "common/dbf/query.h"

#include <QColor>
#include <QTableWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kit {

// A read-only list: titled columns, one line per row, whole-line selection,
// CP949 texts (the lines a table owner made, for windows that hold structs
// rather than table rows).
struct ListColumn {
    const char* titleUtf8;
    int width;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor background = {};   // invalid: the list's own
};

class ListGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);
    void setColumns(std::initializer_list<ListColumn> columns);
    // Replaces the lines (signals blocked) and makes `current` the current
    // line (-1: none).
    void setLines(const std::vector<std::vector<std::string>>& lines, int current);
    // The text shown in a cell (CP949).
    std::string cells(int col, int line) const;
    // The coloured look of the grids that draw their own cells: 0xFEFEF1 in
    // odd columns and 0xFDE8C1 in even ones (0xBBGGRR), black text at the
    // top-left corner.
    void setColoured(bool on) { coloured_ = on; }

protected:
    void setColumnTitle(int col, const char* titleUtf8, int width);

private:
    bool coloured_ = false;
    std::vector<ListColumn> columns_;
};

// The read-only grid over selected table rows (the data-bound grids): one
// column per entry, one line per row; the table owner supplies the columns,
// so a window names no field.
struct RowColumn {
    std::string titleUtf8;
    int width = 80;
    std::function<std::string(const dbf::Row&)> text;   // CP949
    // A column showing one field's trimmed text.
    static RowColumn field(std::string titleUtf8, int width, std::string fieldName);
};

class RowGrid : public ListGrid {
    Q_OBJECT
public:
    explicit RowGrid(QWidget* parent = nullptr);
    void setColumns(std::vector<RowColumn> columns);
    // Shows these rows (the current line goes to the first, or none).
    void setRows(std::vector<dbf::Row> rows);
    const std::vector<dbf::Row>& rows() const { return rows_; }
    // The row on the current line (null when there is none).
    const dbf::Row* currentDataRow() const;
    int currentLine() const { return currentRow(); }
    void setCurrentLine(int line);

signals:
    // The current line moved (by the user or by setRows).
    void lineChanged(int line);

private:
    std::vector<RowColumn> columns_;
    std::vector<dbf::Row> rows_;
};

}  // namespace kit
