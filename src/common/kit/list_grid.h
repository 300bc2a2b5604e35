// The read-only lists of the task windows: ListGrid shows lines of CP949
// texts under titled columns, one line per row, the whole line selected;
// RowGrid shows rows an owner handed the window through columns that say
// what of a row they show.
//
//   auto* list = kit::listGrid(this, "ListGrid1", {8, 40, 300, 200}, {{"학과명", 120}, {"코드", 60}});
//   list->setLines(linesCp949, 0);
#pragma once

#include "common/kit/place.h"

#include <QColor>
#include <QRect>
#include <QTableWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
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

// A list that tells when its current line moves (by the user, or when its
// lines are replaced): what RowGrid adds to a list whatever rows it holds.
class LineGrid : public ListGrid {
    Q_OBJECT
public:
    explicit LineGrid(QWidget* parent = nullptr);
    int currentLine() const { return currentRow(); }
    void setCurrentLine(int line);

signals:
    // The current line moved (by the user or by new lines).
    void lineChanged(int line);

protected:
    // Replaces the lines; the current line goes to the first, or none, and
    // lineChanged tells it.
    void showLines(const std::vector<std::vector<std::string>>& lines);
};

// The read-only grid over the rows an owner hands a window: one column per
// entry, one line per row. Each column says what of a row it shows, so the
// window keeps the rows it shows and names no field of them.
//
//   auto* g = kit::rowGrid<data::DirectorySchool>(this, "DBGrid1", {10, 380, 370, 250});
//   g->setColumns({{"학교명", 262, [](const data::DirectorySchool& s) { return s.name; }}});
//   g->setRows(directory.search(text));
//   const data::DirectorySchool* picked = g->currentDataRow();
template <class Row>
struct RowColumn {
    std::string titleUtf8;
    int width = 80;
    std::function<std::string(const Row&)> text;   // CP949
};

template <class Row>
class RowGrid : public LineGrid {
public:
    explicit RowGrid(QWidget* parent = nullptr) : LineGrid(parent) {}

    void setColumns(std::vector<RowColumn<Row>> columns)
    {
        columns_ = std::move(columns);
        setColumnCount(static_cast<int>(columns_.size()));
        for (int c = 0; c < columnCount(); ++c) {
            const RowColumn<Row>& col = columns_[static_cast<std::size_t>(c)];
            setColumnTitle(c, col.titleUtf8.c_str(), col.width);
        }
    }
    // Shows these rows (the current line goes to the first, or none).
    void setRows(std::vector<Row> rows)
    {
        rows_ = std::move(rows);
        std::vector<std::vector<std::string>> lines;
        lines.reserve(rows_.size());
        for (const Row& row : rows_) {
            std::vector<std::string>& texts = lines.emplace_back();
            for (const RowColumn<Row>& col : columns_) texts.push_back(col.text ? col.text(row) : std::string());
        }
        showLines(lines);
    }
    const std::vector<Row>& rows() const { return rows_; }
    // The row on the current line (null when there is none).
    const Row* currentDataRow() const
    {
        const int r = currentRow();
        return r >= 0 && r < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(r)] : nullptr;
    }

private:
    std::vector<RowColumn<Row>> columns_;
    std::vector<Row> rows_;
};

// The lists placed on a window by object name and geometry.
ListGrid* listGrid(QWidget* parent, const char* name, const QRect& geometry, std::initializer_list<ListColumn> columns);
template <class Row>
RowGrid<Row>* rowGrid(QWidget* parent, const char* name, const QRect& geometry)
{
    return place(new RowGrid<Row>(parent), name, geometry);
}

}  // namespace kit
