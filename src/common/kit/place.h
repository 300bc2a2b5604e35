// A widget of a task window given its object name and its geometry (pixels
// in its parent), as every maker of the kit gives them.
#pragma once

#include <QRect>
#include <QString>

namespace kit {

template <class W>
W* place(W* w, const char* name, const QRect& geometry)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

}  // namespace kit
