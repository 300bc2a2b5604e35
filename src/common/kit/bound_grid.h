// A string grid bound to typed rows: the columns are declared once (title,
// width, how a row gives the cell's text and takes it back, mask, number
// format, alignment, read-only, hint, check, in-cell list), the grid is
// shown from rows and read back into rows. The window copies no cell.
//
//   struct TeacherRow { std::string part, grade, cls, name, name2; };
//   using Col = kit::GridColumn<TeacherRow>;
//   grid_ = std::make_unique<kit::BoundGrid<TeacherRow>>(StringGrid1, std::vector<Col>{
//       Col::text(" 계  열 ", 160, &TeacherRow::part).shownOnly(),
//       Col::text(" 담임명1 ", 100, &TeacherRow::name),
//       Col::number("점수", 60, &ScoreRow::score, " %6.2f ").masked(" 000.00;1;_").aligned(Qt::AlignRight),
//       Col::text("인정점", 79, &ScoreRow::given).editableWhen([](const ScoreRow& r) { return r.read; }),
//   });
//   grid_->showRows(rows);                 // every cell written, marks cleared
//   ... the user types or pastes ...
//   for (int i : grid_->changedRows()) store(grid_->row(i));   // only the rows that changed
//
// Row i of the rows is grid row fixedRows() + i. Columns are grid columns in
// order, the fixed ones included (they are shown, never edited).
#pragma once

#include "base/dbf/field.h"
#include "common/kit/string_grid.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "base/text/numbers.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// A printf-style number format of one conversion ("%d", " %6.2f ", "%8.4f"),
// applied without regard to the locale (a dot as decimal separator).
std::string formatNumber(const char* format, double value);

template <class Row>
struct GridColumn {
    const char* titleUtf8 = "";
    int width = 64;
    std::function<std::string(const Row&)> get;              // the cell's text (CP949)
    std::function<void(Row&, const std::string&)> set;       // null: shown only
    std::string mask;                                        // old notation ("" none)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool readOnly = false;
    const char* hintUtf8 = "";
    ColumnRule rule;                                         // shown names and check
    std::function<std::vector<std::string>(const Row&)> choices;   // in-cell list (CP949)
    std::function<bool(const Row&)> editableIf;              // null: every row's cell is edited

    // A text member, shown and read back as it stands.
    static GridColumn text(const char* title, int width, std::string Row::*member)
    {
        GridColumn c;
        c.titleUtf8 = title;
        c.width = width;
        c.get = [member](const Row& r) { return r.*member; };
        c.set = [member](Row& r, const std::string& t) { r.*member = t; };
        return c;
    }
    // A number member (int, long, double or an optional of them) in a
    // printf format; read back by its leading number, an empty cell as 0
    // (or no value).
    template <class N>
    static GridColumn number(const char* title, int width, N Row::*member, const char* format)
    {
        GridColumn c;
        c.titleUtf8 = title;
        c.width = width;
        c.get = [member, format](const Row& r) { return numberText(r.*member, format); };
        c.set = [member](Row& r, const std::string& t) { readNumber(r.*member, t); };
        return c;
    }
    // A column computed from the row, never read back.
    static GridColumn shown(const char* title, int width, std::function<std::string(const Row&)> get)
    {
        GridColumn c;
        c.titleUtf8 = title;
        c.width = width;
        c.get = std::move(get);
        return c;
    }

    GridColumn shownOnly() &&
    {
        set = nullptr;
        readOnly = true;
        return std::move(*this);
    }
    GridColumn masked(std::string vclMask) &&
    {
        mask = std::move(vclMask);
        return std::move(*this);
    }
    GridColumn aligned(Qt::Alignment a) &&
    {
        alignment = a;
        return std::move(*this);
    }
    GridColumn hinted(const char* hint) &&
    {
        hintUtf8 = hint;
        return std::move(*this);
    }
    GridColumn checked(ColumnRule r) &&
    {
        rule = std::move(r);
        return std::move(*this);
    }
    GridColumn listed(std::function<std::vector<std::string>(const Row&)> items) &&
    {
        choices = std::move(items);
        return std::move(*this);
    }
    // The column's cell of a row is edited only when the row (as last
    // shown) says so: a value that could not be read is not typed over.
    GridColumn editableWhen(std::function<bool(const Row&)> editable) &&
    {
        editableIf = std::move(editable);
        return std::move(*this);
    }

private:
    template <class N>
    static std::string numberText(const N& v, const char* format)
    {
        return formatNumber(format, static_cast<double>(v));
    }
    template <class N>
    static std::string numberText(const std::optional<N>& v, const char* format)
    {
        return v ? formatNumber(format, static_cast<double>(*v)) : std::string();
    }
    template <class N>
    static void readNumber(N& v, const std::string& t)
    {
        v = static_cast<N>(txt::readLeadingDecimal(txt::trim(t)));
    }
    template <class N>
    static void readNumber(std::optional<N>& v, const std::string& t)
    {
        const std::string s = txt::trim(t);
        if (s.empty()) v.reset();
        else v = static_cast<N>(txt::readLeadingDecimal(s));
    }
};

template <class Row>
class BoundGrid {
public:
    using Column = GridColumn<Row>;

    BoundGrid(StringGrid* grid, std::vector<Column> columns) : grid_(grid), columns_(std::move(columns))
    {
        grid_->setColCount(static_cast<int>(columns_.size()));
        for (int c = 0; c < colCount(); ++c) {
            const Column& col = columns_[static_cast<std::size_t>(c)];
            grid_->setEditMask(c, col.mask);
            grid_->setColReadOnly(c, col.readOnly || !col.set);
            grid_->setColAlignment(c, col.alignment);
            grid_->setColRule(c, col.rule);
        }
        writeTitles();
        grid_->onGetChoices = [this](int col, int row) {
            const int i = rowIndex(row);
            const Column& c = columns_[static_cast<std::size_t>(col)];
            if (!c.choices || i < 0) return std::vector<std::string>{};
            return c.choices(this->row(i));
        };
        grid_->onCellEditable = [this](int col, int row) {
            if (col < 0 || col >= colCount()) return true;
            const Column& c = column(col);
            const int i = rowIndex(row);
            return !c.editableIf || (i >= 0 && c.editableIf(rows_[static_cast<std::size_t>(i)]));
        };
        QObject::connect(grid_, &StringGrid::cellEdited, grid_, [this](int, int row) {
            if (const int i = rowIndex(row); i >= 0) changedRows_.insert(i);
        });
    }
    BoundGrid(const BoundGrid&) = delete;
    BoundGrid& operator=(const BoundGrid&) = delete;

    StringGrid* grid() const { return grid_; }
    int colCount() const { return static_cast<int>(columns_.size()); }
    const Column& column(int c) const { return columns_.at(static_cast<std::size_t>(c)); }
    // The hint of a grid column (UTF-8; "" when none).
    const char* hint(int col) const { return col >= 0 && col < colCount() ? column(col).hintUtf8 : ""; }

    // The titles in the fixed title row (when there is one) and the widths.
    void writeTitles()
    {
        for (int c = 0; c < colCount(); ++c) {
            if (grid_->fixedRows() > 0) grid_->setCellText(c, 0, QString::fromUtf8(column(c).titleUtf8));
            grid_->setColWidth(c, column(c).width);
        }
    }

    // ---- Rows ----
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int gridRow(int i) const { return grid_->fixedRows() + i; }
    int rowIndex(int gridRow) const
    {
        const int i = gridRow - grid_->fixedRows();
        return i >= 0 && i < rowCount() ? i : -1;
    }
    // The row of the grid's current cell (-1: none).
    int currentRow() const { return rowIndex(grid_->row()); }

    // Shows these rows: the grid gets one line per row under its fixed rows,
    // the titles and every cell are written; the changed rows and the
    // changed mark are cleared.
    void showRows(std::vector<Row> rows)
    {
        rows_ = std::move(rows);
        grid_->setRowCount(grid_->fixedRows() + rowCount());
        grid_->writeAtOnce([this] {
            writeTitles();
            for (int i = 0; i < rowCount(); ++i) writeRow(i, false);
        });
        changedRows_.clear();
        grid_->clearChanged();
    }
    // Shows one row again (only the cells whose text differs are written);
    // it no longer counts as changed.
    void showRow(int i, const Row& row)
    {
        if (i < 0 || i >= rowCount()) return;
        rows_[static_cast<std::size_t>(i)] = row;
        writeRow(i, true);
        changedRows_.erase(i);
    }
    // The rows as last shown (the values the grid does not show included).
    const std::vector<Row>& shownRows() const { return rows_; }

    // Row i as the grid holds it: the row last shown, with every column that
    // is read back taken from its cell. A character CP949 cannot hold throws
    // txt::EncodingError naming the cell.
    Row row(int i) const
    {
        Row r = rows_.at(static_cast<std::size_t>(i));
        for (int c = 0; c < colCount(); ++c)
            if (column(c).set) column(c).set(r, grid_->cells(c, gridRow(i)));
        return r;
    }
    // Every row as the grid holds it (each cell converted before any is used).
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        out.reserve(rows_.size());
        for (int i = 0; i < rowCount(); ++i) out.push_back(row(i));
        return out;
    }

    // ---- What changed ----
    // The rows with a cell typed or pasted since they were shown.
    const std::set<int>& changedRows() const { return changedRows_; }
    // The grid's changed mark (any key, edit or paste).
    bool changed() const { return grid_->changed(); }
    void clearChanged()
    {
        grid_->clearChanged();
        changedRows_.clear();
    }

private:
    void writeRow(int i, bool onlyDiffering)
    {
        const Row& r = rows_[static_cast<std::size_t>(i)];
        const int gr = gridRow(i);
        for (int c = 0; c < colCount(); ++c) {
            const Column& col = column(c);
            const std::string text = col.get ? col.get(r) : std::string();
            const QString shown = txt::toQString(text);
            if (onlyDiffering && grid_->cellText(c, gr) == shown) continue;
            grid_->setCellText(c, gr, shown);
        }
    }

    StringGrid* grid_;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    std::set<int> changedRows_;
};

}  // namespace kit
