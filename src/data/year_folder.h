// The year folder: preparing a new year's folder from the templates, the
// start-up fallback copy, the card-configuration refresh and the clean-ups
// that run at every start.
#pragma once

#include <string>

namespace data {

// appDir + "2026data/" (yearFolderName).
std::string yearFolderPath(int year);

// The year folder of the processing year (processYearText and dataDir set
// from processYear); the folder is created when it does not exist.
void setDataDirFromYear();

// Prepares the folder of year inside the program folder (appDir): on its
// first preparation the template tables of the ini folder are copied in
// (without the school directory and the skip list), with carry-over the
// previous year's school record, card users and the class codes follow;
// always, the six tables made from the program folder's .dat masters are
// restored when missing. Makes the program folder the current folder.
void PrepareYearDataFolder(int year, bool carryOver);

// Start-up: when the year folder has no school.dbf, the ini folder's tables
// that the year folder lacks are copied in (existing tables are never
// overwritten), and the reader settings get their previous-year copy.
void startupFallbackCopy();

// Start-up: cardconfig.dat and oricardconfig.dat of the program folder over
// the ini folder's cardconfig.dbf and oricardconfig.dbf (a missing master
// leaves the table as it was).
void refreshCardConfiguration();

// Start-up clean-ups: subject rows with an empty name, addrzipcode.dbf of the
// year folder, the program folder's "_*.DBF" files. A table error of the
// subject clean-up is raised.
void startupCleanups();

// "ReaderSet<year>.ini" copy of ReaderSet.ini in the ini folder, when missing.
void copyReaderSettingsForYear(int year);

}  // namespace data
