/*
 * Ends an open cell edit from code by calling the view's own slots, the same steps Qt takes when
 * the user leaves the cell.
 */
#include "setup/grid_editing.h"

#include "common/kit/string_grid.h"

#include <QAbstractItemDelegate>
#include <QMetaObject>

namespace setup {

void finishCellEdit(kit::StringGrid* grid)
{
    // A widget set on the current index counts as the open editor.
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    if (!editor) {
        // Otherwise the editor is taken to be the focused widget, but only when it lies inside the
        // grid.
        QWidget* focus = grid->focusWidget();
        if (focus && focus != grid && grid->isAncestorOf(focus)) editor = focus;
    }
    // With no editor found, or only the grid itself, nothing is committed.
    if (!editor || editor == grid) return;
    // commitData and closeEditor are the view's own slots for this.
    QMetaObject::invokeMethod(grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

}  // namespace setup
