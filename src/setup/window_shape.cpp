/*
 * Reshapes the MDI frame of a set-up window: it drops the system buttons, maximises the frame or
 * stretches it across the MDI area, and does nothing when the window has no sub-window.
 */
#include "setup/window_shape.h"

#include "common/frame.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace setup {
namespace {

// Customising the hints with only the title hint keeps the title bar but leaves out the minimise,
// maximise and close buttons.
constexpr Qt::WindowFlags kTitleOnly = Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace

void shapeWithoutSystemButtons(frame::MdiChild* window, bool maximised)
{
    QMdiSubWindow* sub = window->subWindow();
    if (!sub) return;
    sub->setWindowFlags(Qt::SubWindow | kTitleOnly);
    if (maximised) sub->showMaximized();
}

void showMaximised(frame::MdiChild* window)
{
    QMdiSubWindow* sub = window->subWindow();
    if (sub && !sub->isMaximized()) sub->showMaximized();
}

void placeInArea(frame::MdiChild* window, int top, int heightPermille)
{
    QMdiSubWindow* sub = window->subWindow();
    QMdiArea* area = frame::mdiArea();
    if (!sub || !area) return;
    // An area 800 pixels high with 250 permille gives a height of 200; the integer division
    // truncates.
    sub->setGeometry(0, top, area->width(), area->height() * heightPermille / 1000);
}

Qt::WindowFlags dialogWithoutSystemButtons() { return Qt::Dialog | kTitleOnly; }

}  // namespace setup
