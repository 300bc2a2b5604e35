// What the user sees at a point of an item view: the cell or column title of
// whichever view lies on top there (a grid may stand one view over another).
#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QString>
#include <QWidget>

namespace testsupport {

// The text shown at `at` (in `w`'s coordinates); empty when no cell or
// title is there.
inline QString seenAt(QWidget* w, QPoint at)
{
    QWidget* shown = w->childAt(at);   // a view's viewport
    QWidget* view = shown ? shown->parentWidget() : nullptr;
    if (auto* head = qobject_cast<QHeaderView*>(view))
        return head->model()->headerData(head->logicalIndexAt(shown->mapFrom(w, at)), head->orientation()).toString();
    auto* cells = qobject_cast<QAbstractItemView*>(view);
    return cells ? cells->indexAt(shown->mapFrom(w, at)).data().toString() : QString();
}

}  // namespace testsupport
