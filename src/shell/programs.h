// Starting the suite's sibling programs and opening the web items of the
// main window.
//
// A program is named by a path relative to the program folder (a bare name,
// or "bin/" + name; "\" counts as "/", a leading "./" is dropped, names are
// matched without regard to case) and always started by its absolute path
// inside that folder, with a list of arguments (no shell), the program folder
// as working folder, and not waited for. A path that is absolute or climbs
// out with ".." is refused, except where the launch table allows an absolute
// path (the desktop calculator). A missing program starts nothing and says
// nothing, as does a start that fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The absolute path of the existing program file a configured path names;
// empty when there is none or the path is refused.
std::string programFilePath(const std::string& configured, bool absoluteAllowed = false);

// Starts that program; false when nothing was started.
bool startProgramFile(const std::string& configured, const std::vector<std::string>& args,
                      bool absoluteAllowed = false);

// The program of a menu item or tool button of the launch table, with the
// row's arguments and the name Site.ini gives it; false when the item has no
// row or nothing was started.
bool startLaunchItem(std::string_view item);

// The web address of a web item (N68, AS1, AdvToolButton3) through the
// desktop's default handler; false when the item has none or its address is
// empty.
bool openWebItem(std::string_view item);

}  // namespace shell
