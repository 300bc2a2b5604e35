// Top-level windows of other programs on an X display, found by exact title.
//
// The windows looked at are the window manager's client list
// (_NET_CLIENT_LIST) and the root window's children and grandchildren (which
// also covers a display without a window manager and reparenting frames).
// The title is _NET_WM_NAME (UTF-8), else WM_NAME (UTF-8 or Latin-1).
#pragma once

#include <string>

namespace os::x11 {

// display: an X display name (":1"); empty means $DISPLAY. Both return false
// when the display cannot be opened. Titles are UTF-8.
bool windowExists(const std::string& display, const std::string& utf8Title);
// Sends WM_DELETE_WINDOW (a WM_PROTOCOLS client message) to the first window
// with this title.
bool postClose(const std::string& display, const std::string& utf8Title);

}  // namespace os::x11
