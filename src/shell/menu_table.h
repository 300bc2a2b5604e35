// The main window's menus and tool buttons as data: one row per item, read
// by one loop that builds the menu bar.
#pragma once

#include <span>
#include <string_view>

namespace shell {

enum class MenuAction {
    None,        // no action (a head, 도움말, a disabled item)
    Submenu,     // opens the rows that follow at depth + 1
    Separator,
    Window,      // show-or-create the window class named in target
    Program,     // start the sibling program of this item (launch table)
    Chooser,     // a card-reader chooser: target "card", "listening" or "tempexam"
    Web,         // open the web address of this item (settings)
    Close,       // close the main window
    UpdateAgain, // redo the launcher update
};

struct MenuRow {
    int depth;               // 0 = top menu, 1 = item of a top menu, 2 = item of a submenu
    std::string_view name;   // component name (object name)
    std::string_view caption;
    std::string_view hint;
    MenuAction action;
    std::string_view target = {};
    bool hidden = false;
    bool disabled = false;
};

std::span<const MenuRow> mainMenuRows();

struct ToolButtonRow {
    std::string_view name;
    MenuAction action;
    std::string_view target;   // chooser kind, the menu item whose program it starts, or the web item
};

std::span<const ToolButtonRow> toolButtonRows();

}  // namespace shell
