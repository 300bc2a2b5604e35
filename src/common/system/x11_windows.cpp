/*
 * Finds another program's top-level window on an X display by its exact title, and can ask that
 * window to close. Each public call opens its own Display connection, which closes when the call
 * returns. findWindow gathers candidate windows: first the window manager's client list, then
 * every child and grandchild of the root window. It returns the first candidate whose title,
 * decoded by titleOf, equals the wanted UTF-8 text. postClose sends WM_DELETE_WINDOW to that
 * window and then does one round trip to the server.
 */
#include "common/system/x11_windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace os::x11 {

namespace {

// xcb allocates its replies with malloc, so std::free releases them; own() wraps a reply that may
// be null.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T* p) { return Reply<T>(p, &std::free); }

class Display {
public:
    // screen_ is declared before c_, so its 0 is set before xcb_connect writes the chosen screen
    // number into it. An empty name passes null, and xcb then uses $DISPLAY.
    explicit Display(const std::string& name)
        : c_(xcb_connect(name.empty() ? nullptr : name.c_str(), &screen_))
    {
    }
    // xcb_connect returns a connection object even when it fails, so the disconnect runs
    // unconditionally; ok() is what reports the failure.
    ~Display() { xcb_disconnect(c_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }

    xcb_atom_t atom(const char* name) const
    {
        // only_if_exists is 0, so the name is interned (the atom is created if missing). A null
        // reply yields XCB_ATOM_NONE.
        auto reply = own(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    xcb_window_t root() const
    {
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        // Steps to the screen number that xcb_connect reported, stopping early if the server lists
        // fewer screens.
        for (int i = 0; i < screen_ && it.rem; ++i) xcb_screen_next(&it);
        return it.data->root;
    }

    std::vector<xcb_window_t> children(xcb_window_t w) const
    {
        auto reply = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!reply) return {};
        const xcb_window_t* first = xcb_query_tree_children(reply.get());
        return {first, first + xcb_query_tree_children_length(reply.get())};
    }

    // The property's bytes, when it has the wanted type (XCB_ATOM_ANY for any).
    std::optional<std::string> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, xcb_atom_t* gotType = nullptr) const
    {
        // Reads at most 1 << 16 32-bit units (256 KiB) from offset 0 without deleting the
        // property; a longer value comes back cut.
        auto reply = own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, type, 0, 1 << 16), nullptr));
        // A reply type of NONE means the window has no such property.
        if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
        if (type != XCB_ATOM_ANY && reply->type != type) return std::nullopt;
        if (gotType) *gotType = reply->type;
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_connection_t* connection() const { return c_; }

private:
    int screen_ = 0;
    xcb_connection_t* c_;
};

std::string latin1ToUtf8(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Latin-1 byte 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9, giving the two
            // bytes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> titleOf(const Display& d, xcb_window_t w, xcb_atom_t utf8String, xcb_atom_t netWmName)
{
    // _NET_WM_NAME is read only when its type is UTF8_STRING. Otherwise WM_NAME of any type is
    // read, and its type decides how it is decoded.
    if (auto name = d.property(w, netWmName, utf8String)) return name;
    xcb_atom_t type = XCB_ATOM_NONE;
    auto name = d.property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, &type);
    if (!name) return std::nullopt;
    if (type == utf8String) return name;
    if (type == XCB_ATOM_STRING) return latin1ToUtf8(*name);
    return std::nullopt;   // other encodings (COMPOUND_TEXT) are not compared
}

std::optional<xcb_window_t> findWindow(const Display& d, const std::string& title)
{
    const xcb_atom_t utf8String = d.atom("UTF8_STRING");
    const xcb_atom_t netWmName = d.atom("_NET_WM_NAME");
    const xcb_window_t root = d.root();

    std::vector<xcb_window_t> candidates;
    // The client list is an array of 32-bit window ids. When the window manager sets none, only
    // the tree walk supplies candidates.
    if (auto list = d.property(root, d.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        const auto* ids = reinterpret_cast<const xcb_window_t*>(list->data());
        candidates.assign(ids, ids + list->size() / sizeof(xcb_window_t));
    }
    for (xcb_window_t top : d.children(root)) {
        candidates.push_back(top);
        for (xcb_window_t inner : d.children(top)) candidates.push_back(inner);
    }
    // A window can appear more than once in the list; the first match wins. A nullopt title never
    // equals the wanted title.
    for (xcb_window_t w : candidates)
        if (titleOf(d, w, utf8String, netWmName) == title) return w;
    return std::nullopt;
}

}  // namespace

bool windowExists(const std::string& display, const std::string& utf8Title)
{
    Display d(display);
    return d.ok() && findWindow(d, utf8Title).has_value();
}

bool postClose(const std::string& display, const std::string& utf8Title)
{
    Display d(display);
    if (!d.ok()) return false;
    const auto window = findWindow(d, utf8Title);
    if (!window) return false;

    xcb_client_message_event_t event;
    // Zeroing also clears the sequence field and the unused data words.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = *window;
    event.type = d.atom("WM_PROTOCOLS");
    event.data.data32[0] = d.atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With propagate 0 and an empty event mask, the event goes to the client that created the
    // window.
    xcb_send_event(d.connection(), 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip before the connection closes: the server has then handled
    // the event, also when this program ends right after (as it does when the
    // user leaves it).
    auto sync = own(xcb_get_input_focus_reply(d.connection(), xcb_get_input_focus(d.connection()), nullptr));
    // True only means the server answered the round trip, not that the window closed.
    return sync != nullptr;
}

}  // namespace os::x11
