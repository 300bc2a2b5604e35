// The start-up steps that do not need a window: the processing year from the
// settings, the year folder, the school name, the caption and the visibility
// of the menu items that depend on the installation. (The school and part
// values are read into the year context by data::loadSchool and
// data::loadParts.)
#pragma once

#include <string>

namespace shell {

// [year] yearkind of KvWin.ini: when it holds a number, it becomes the
// processing year of the year context; otherwise the year stays as it is.
void readYearFromSettings();

// Re-reads only the school name (every change of the active window).
// Returns false when school.dbf of the processing year is not there.
bool reloadSchoolName();

// "razoravu-<school>-<year>년도" in code page 949.
std::string mainCaption();

// The scan items (N64, OMR2, Objection_Viewer) are shown when [Set] Reader
// of ReaderSet.ini is above 8.
bool scanItemsVisible();

// N87 is shown when the school name contains the installation's fragment
// (an empty fragment shows it to nobody).
bool gradeScoreItemVisible(const std::string& fragmentCp949);

}  // namespace shell
