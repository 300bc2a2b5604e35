// The launch table: every menu item and tool button that starts a sibling
// program of the suite, and the items that open a web address. Read by one
// lookup (programs.cpp); the installation may rename each program in
// Site.ini [Programs] (site_settings.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct LaunchRow {
    std::string_view item;       // component name of the menu item or tool button
    std::string_view key;        // [Programs] key of its program: the item that owns the program
    std::string_view program;    // default path relative to the program folder ("name.exe" or "bin/name.exe");
                                 // given on the owning row only (key == item)
    std::string_view args = {};  // fixed arguments, separated by blanks
    bool onlyWhenPresent = false;   // the program is looked for before it is started (every row is, in fact)
    bool absoluteAllowed = false;   // the configured path may lie outside the program folder (the calculator)
};

std::span<const LaunchRow> launchRows();
// The row of a menu item or tool button; null when it starts no program.
const LaunchRow* findLaunchRow(std::string_view item);
// The default path of a [Programs] key (the program of the row that owns it); empty when unknown.
std::string_view defaultProgramPath(std::string_view key);
// The fixed arguments of a row as a list.
std::vector<std::string> launchArguments(const LaunchRow& row);

// The items that open a web address, and where the address is configured.
struct WebRow {
    std::string_view item;
    std::string_view section;   // of Site.ini
    std::string_view key;
};

std::span<const WebRow> webRows();
const WebRow* findWebRow(std::string_view item);

}  // namespace shell
