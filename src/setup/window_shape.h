// How the set-up windows stand in the MDI frame: their MDI frame without
// system buttons (they close only through their own 닫기), and the size they
// open with. Their dialogs go without system buttons too.
#pragma once

#include <Qt>

namespace frame {
class MdiChild;
}

namespace setup {

// The window's MDI frame loses its system buttons; maximised, it fills the
// MDI area.
void shapeWithoutSystemButtons(frame::MdiChild* window, bool maximised);
// The window's MDI frame, system buttons kept, fills the MDI area (when it
// does not already).
void showMaximised(frame::MdiChild* window);
// The window's MDI frame at the area's left edge, `top` pixels down, the
// area's full width and heightPermille thousandths of its height.
void placeInArea(frame::MdiChild* window, int top, int heightPermille);

// The window flags of a set-up dialog: a title bar without system buttons.
Qt::WindowFlags dialogWithoutSystemButtons();

}  // namespace setup
