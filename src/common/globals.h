// Shared state of the running program: the processing year, the folders and
// the school and part settings read at start-up. One instance each; who
// writes what is fixed (start-up, the login dialog, the year window, the
// school and parts windows).
#pragma once

#include <functional>
#include <string>

inline constexpr int kMaxPartRows = 31;   // part numbers 1..30 index the tables directly
inline constexpr int kMaxParts = 20;      // parts in use are 1..maxPartCount, at most 20

extern int processYear;                  // 2008 at program load
extern std::string processYearText;      // processYear as decimal text
extern std::string appDir;               // program folder, with trailing '/'
extern std::string iniDir;               // appDir + "ini/"
extern std::string dataDir;              // appDir + processYearText + "data/"
extern int maxPartCount;                 // CHOIDAE of school.dbf
extern int partClassRanges[kMaxPartRows][4][2];   // [part][grade 1..3][0 first, 1 last]
extern std::string partNames[kMaxPartRows];       // trimmed PARTNAME (CP949), up to 30 bytes
extern std::string partCodes[kMaxPartRows];       // trimmed KCODE, up to 10 bytes
extern std::string schoolName;           // trimmed SNAME, up to 40 bytes
extern std::string schoolAddress;        // JUSO as stored
extern int readerType;                   // RTYPE, 1 at program load
extern int cardType;                     // CTYPE, 1 at program load

namespace globals {
// Puts every global back to its value at program load (tests, and the
// start of a run).
void resetToProgramLoad();
// Adds a function that puts a window's or a module's run-long state back
// (selections kept for the whole run); resetToProgramLoad calls them all.
// Register once (e.g. from a subsystem's registration function).
void addResetHook(std::function<void()> hook);
// The folder of the running executable, with trailing '/'.
std::string executableFolder();
// Sets appDir and iniDir from a program folder (a trailing '/' is added).
void setProgramFolder(const std::string& folder);
}  // namespace globals
