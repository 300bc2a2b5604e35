// The string grid of the task windows.
//
// StringGrid keeps the old grid's habits: cells addressed (column, row) with
// the fixed rows and columns counted in (row 0 is the title row when there is
// one fixed row), texts in and out as CP949 bytes, an edit mask per column in
// the old three-part notation ("pattern;keep literals;blank"), read-only
// columns, Enter moving to the next cell, and a changed mark that any key,
// edit or paste sets. A cell being typed in keeps what was typed however it
// is left: Enter, Tab, a click elsewhere, another window, finishEdit().
// With exactly one fixed row, that row is shown as the
// grid's header so the titles stay in view while the cells scroll (row 0 is
// then hidden in the table: read it with cells()/shownText(), its height with
// rowHeightOf()). The fixed columns stay at the left while the other
// columns scroll sideways: a view over the same cells stands over them.
//
//   auto* g = kit::stringGrid(this, "StringGrid1", {8, 40, 600, 400}, 4, 31);   // 1 fixed column and row
//   g->setFixedRows(1); g->setFixedCols(1);
//   g->setTitles({"반", "담임명", "부담임명"});      // row 0 from column 0, UTF-8 literals
//   g->setColWidth(1, 120);
//   g->setEditMask(3, " 000.00;1;_");
//   g->setColoured(true); g->setNavyCurrentCell(true);
//   g->setCells(1, 2, nameCp949);
//   std::string s = g->cells(1, 2);
#pragma once

#include "common/kit/edit_mask.h"

#include <QRect>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class QLineEdit;

namespace kit {

// What a column takes besides its mask: the texts it shows in place of the
// codes typed (taken as they are, also when pasted), and a check of a
// cell's text with the message that tells a refusal. A refused typed text
// empties the cell with the message; refused pasted texts are left empty
// and the cells named in one message.
struct ColumnRule {
    std::vector<std::string> shownNames;                     // CP949
    std::function<bool(const std::string& cp949)> accepts;   // null: every text
    std::string refusal;                                     // CP949
    std::string refusalCaption;                              // CP949
    int refusalFlags = 0;
};

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // ---- Size; the counts include the fixed rows and columns ----
    int colCount() const { return columnCount(); }
    void setColCount(int n);
    void setRowCount(int n);   // hides QTableWidget's: new cells get the grid's looks
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    void setFixedRows(int n);
    void setFixedCols(int n);

    // ---- Cells (column, row), CP949 ----
    // A character CP949 cannot hold raises txt::EncodingError naming the
    // cell: its line (counted from the first line under the titles) and its
    // column's title.
    std::string cells(int col, int row) const;
    void setCells(int col, int row, const std::string& cp949);
    // The same at the widget edge (display and tests).
    QString cellText(int col, int row) const;
    void setCellText(int col, int row, const QString& text);
    // The texts of one row / one column.
    std::vector<std::string> rowCells(int row) const;
    // The texts of every row from `fromRow` on, each by logical column (the
    // reverse of showAllCells).
    std::vector<std::vector<std::string>> allCells(int fromRow = 0) const;
    // What the user sees in a cell: a single fixed row is shown as the
    // grid's header (it stays in view while the cells scroll; row 0 itself
    // is hidden, so rowHeight(0) is 0: use rowHeightOf).
    bool cellShown(int col, int row) const;
    QString shownText(int col, int row) const;
    // Empties every non-fixed cell (titles stay).
    void clearCells();
    // Empties every cell, the fixed ones included; the size stays.
    void clearAll();
    // Empties every cell, the fixed ones included, and sizes the grid to
    // `rows` and `cols` (at least one row and column more than the fixed
    // ones), for cells written one by one after it: only the cells given a
    // text cost anything. Not a change of the user's (no changed mark).
    void resetCells(int rows, int cols);
    // Runs `write`, which writes many cells (not the grid's size): the views
    // hear of them once, when it ends, rather than cell by cell, and no
    // itemChanged is sent for them.
    void writeAtOnce(const std::function<void()>& write);
    // Shows these rows from cell (0, 0), the fixed ones included: the grid
    // takes their number of rows and the widest row's number of cells (at
    // least one row and column more than the fixed ones); every cell past a
    // row's end is empty. Not a change of the user's (no changed mark).
    void showAllCells(const std::vector<std::vector<std::string>>& rowsCp949);
    // Row 0 from column 0 (UTF-8 literals), or fixed column 0 from row 0.
    void setTitles(std::initializer_list<const char*> utf8, int row = 0);
    void setColumnTitles(std::initializer_list<const char*> utf8, int col = 0);

    // ---- Geometry ----
    void setColWidth(int col, int px);
    int colWidth(int col) const;
    // The height a row is shown with (the title row: the header's).
    int rowHeightOf(int row) const;
    void setColWidths(std::initializer_list<int> px);
    // The user may drag the non-fixed columns into another order on screen
    // (off by default). Only the view changes: a cell keeps its column, so
    // cells(col, row) reads the same whatever order is shown. The fixed
    // columns keep their places.
    void setColsMovable(bool on);
    bool colsMovable() const;
    void setDefaultRowHeight(int px);

    // ---- Editing ----
    // Off: nothing can be typed or pasted, and no key marks the grid changed.
    // A typed text holding a character code page 949 lacks is refused when
    // its editor closes (the cell keeps what it held; the user is told the
    // cell and the character's code point), as is one over the column's
    // byte limit.
    void setEditable(bool on);
    bool editable() const { return editable_; }
    // Old-notation mask for a column ("" removes it).
    void setEditMask(int col, const std::string& vclMask);
    const EditMask& editMask(int col) const;
    // An optional per-cell mask hook, asked before the column's mask
    // (returns the old-notation mask; "" for the column's own).
    std::function<std::string(int col, int row)> onGetEditMask;
    void setColReadOnly(int col, bool readOnly = true);
    bool colReadOnly(int col) const;
    // An optional per-cell hook, asked for cells the grid would let edit:
    // false keeps that cell from being edited (typed, pasted).
    std::function<bool(int col, int row)> onCellEditable;
    bool cellEditable(int col, int row) const;
    // At most this many bytes (CP949) in the column's cells (0: no limit),
    // as the table field the column is stored in holds. A longer text is
    // refused when its editor closes: the cell keeps what it held and the
    // user is told the cell and the limit.
    void setColMaxBytes(int col, int bytes);
    int colMaxBytes(int col) const;
    // The column's shown names and check (see ColumnRule).
    void setColRule(int col, ColumnRule rule);
    // Runs the column's check on a cell as it stands: a refused text empties
    // the cell and the refusal is told. True when the text is accepted.
    bool checkCell(int col, int row);
    // Whether a text fits a cell: the cell's mask (as typing the text would
    // fill it: no character dropped, every required place filled) or one of
    // the column's shown names, code page 949 and the column's byte limit,
    // and the column's check. The text as the cell would hold it in *cellText.
    bool fits(int col, int row, const QString& text, QString* cellText = nullptr) const;
    // The alignment of the column's texts (left and top unless set).
    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment colAlignment(int col) const;
    // An in-cell list editor: the items (CP949) offered for a cell; none:
    // the cell takes typing. With an editable list the user may also type.
    std::function<std::vector<std::string>(int col, int row)> onGetChoices;
    void setChoicesEditable(bool on) { choicesEditable_ = on; }
    // Enter moves to the next cell (right, then the next row's first
    // non-fixed cell); on by default.
    void setEnterMovesNext(bool on) { enterMovesNext_ = on; }

    // ---- Current cell (column, row) ----
    int col() const;
    int row() const;
    void selectCell(int col, int row);
    // Asked before the current cell moves to (col, row); false keeps it.
    std::function<bool(int col, int row)> onSelectCell;
    // A key pressed in the grid or its editor, before the grid handles it;
    // true when the hook took it.
    std::function<bool(QKeyEvent* event)> onKeyDown;
    // A key released in the grid or its editor.
    std::function<void(QKeyEvent* event)> onKeyUp;
    // Ends an edit in progress in the current cell: the editor's text becomes
    // the cell's text (as when the user leaves the cell) and the editor
    // closes. Nothing happens when no editor is open.
    void finishEdit();
    // The same; false when the column's check refused the text (the cell
    // is then empty and the refusal was told).
    bool commitEdit();

    // ---- Looks ----
    // The coloured look: non-fixed cells 0xFEFEF1 in odd columns and
    // 0xFDE8C1 in even ones (0xBBGGRR), text at the top-left corner.
    void setColoured(bool on);
    // The current cell painted navy (0x800000, 0xBBGGRR) with white text.
    void setNavyCurrentCell(bool on);
    // The colours of the plain look: the non-fixed cells and the fixed ones
    // (an invalid colour: the palette's).
    void setCellColour(QColor colour);
    void setFixedColour(QColor colour);
    bool coloured() const { return coloured_; }
    bool navyCurrentCell() const { return navy_; }
    // The background a cell is painted with (tests and the delegate). In
    // the plain look a cell that takes no input (onCellEditable) is painted
    // as the fixed cells.
    QColor cellBackground(int col, int row) const;

    // ---- Changed mark: set by any key, a finished edit or a paste ----
    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }
    void markChanged() { changed_ = true; }

    // ---- Clipboard: tab-separated rows, as spreadsheets exchange them ----
    void copySelection() const;
    // Pastes the clipboard's text at the current cell (fixed and read-only
    // cells and cells beyond the grid are left alone); marks changed. Each
    // text goes through the cell's mask and the column's check as typing
    // would: a text that does not fit leaves its cell empty, and the cells
    // are named in one message (with the character or the limit when the
    // table could not store the text). A grid that is not editable takes
    // no paste.
    void pasteAtCurrentCell();
    void pasteText(const QString& text);

signals:
    // A cell's text changed by the user (editor closed with a new text, or a paste).
    void cellEdited(int col, int row);
    // The current cell moved to (col, row).
    void cellSelected(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;

private:
    friend class GridDelegate;
    QTableWidgetItem* itemAt(int col, int row) const;
    void syncHeaders();
    void syncHeader(int col);
    // Every cell told changed at once (after writeAtOnce).
    void tellAllCells();
    bool isFixed(int col, int row) const { return col < fixedCols_ || row < fixedRows_; }
    bool handleKey(QKeyEvent* event, bool fromEditor);
    // Ends a line editor that is still open: its text becomes the cell's
    // (as the delegate reads it) and it closes with the hint.
    void endEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void moveToNextCell();
    EditMask maskFor(int col, int row) const;
    // CP949 of a text typed into (col, row); an error names the cell.
    std::string cellCp949(int col, int row, const QString& text) const;
    // "3번째 줄 '주민등록번호' 칸": the cell as a message names it.
    QString placeOf(int col, int row) const;
    // Why the table could not store a text of this cell (a character code
    // page 949 lacks, more bytes than the column's limit); empty when it
    // could. `whole`: the message told to the user, else the short reason
    // a paste lists after the cell.
    QString unstorable(int col, int row, const QString& text, bool whole) const;
    // A refusal told once (no second box while one is up).
    void tell(const QString& text);
    std::vector<std::string> choicesFor(int col, int row) const;
    const ColumnRule* ruleOf(int col) const;
    bool ruleAccepts(int col, const QString& text) const;
    void tellRefusal(int col);
    // The view that keeps the fixed columns in place.
    void makeFixedView();
    void syncFixedView();
    void placeFixedView();
    int fixedViewWidth() const;

    int fixedRows_ = 0;
    int fixedCols_ = 0;
    bool editable_ = true;
    bool coloured_ = false;
    bool navy_ = false;
    QColor cellColour_;
    QColor fixedColour_;
    bool changed_ = false;
    bool enterMovesNext_ = true;
    bool reverting_ = false;
    bool forwardingKey_ = false;
    std::map<int, EditMask> masks_;
    std::map<int, bool> readOnly_;
    std::map<int, int> maxBytes_;
    std::map<int, ColumnRule> rules_;
    std::map<int, Qt::Alignment> alignments_;
    bool choicesEditable_ = false;
    bool movesKeptOffFixed_ = false;
    bool editRefused_ = false;   // the last committed edit was refused
    bool storeRefused_ = false;  // ... because the table could not store it
    bool telling_ = false;       // a refusal is being told
    QTableView* fixedView_ = nullptr;
};

// A string grid of `cols` by `rows` cells (the fixed ones counted in), placed
// on the window by object name and geometry.
StringGrid* stringGrid(QWidget* parent, const char* name, const QRect& geometry, int cols, int rows,
                       int fixedCols = 1, int fixedRows = 1);

}  // namespace kit
