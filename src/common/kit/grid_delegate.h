// The delegate of the string grid's cells: the editor a cell opens with (a
// line editor under the cell's mask, or a list of the cell's choices), the
// cell text an editor leaves (refused when the table could not store it or
// the column's check does not accept it), the cell's looks, and the keys of
// an open editor (handed to the grid first; a masked editor ends with its
// text however the cell is left).
#pragma once

class QAbstractItemModel;
class QModelIndex;
class QStyledItemDelegate;
class QWidget;

namespace kit {

class StringGrid;

QStyledItemDelegate* makeGridDelegate(StringGrid* grid);

// The cell a line editor made by the delegate edits.
QModelIndex editedCell(const QWidget* editor, const QAbstractItemModel* model);

}  // namespace kit
