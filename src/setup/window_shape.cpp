#include "setup/window_shape.h"

#include "common/frame.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace setup {

void shapeWithoutSystemButtons(frame::MdiChild* window, bool maximised)
{
    QMdiSubWindow* sub = window->subWindow();
    if (!sub) return;
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (maximised) sub->showMaximized();
}

void placeInArea(frame::MdiChild* window, int top, int heightPermille)
{
    QMdiSubWindow* sub = window->subWindow();
    QMdiArea* area = frame::mdiArea();
    if (!sub || !area) return;
    sub->setGeometry(0, top, area->width(), area->height() * heightPermille / 1000);
}

}  // namespace setup
