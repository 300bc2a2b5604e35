// The start-up steps that do not need a window: the processing year from the
// settings, the year folder, the school and part globals, the caption and
// the visibility of the menu items that depend on the installation.
#pragma once

#include "setup/part_globals.h"

#include <string>

namespace shell {

// [year] yearkind of KvWin.ini: when it holds a number, processYear and
// processYearText take it; otherwise both stay as they are.
void readYearFromSettings();

// processYearText and dataDir from processYear; the folder is created when
// it does not exist.
void setDataDirFromYear();

// The school record (first record of school.dbf in the year folder) into
// maxPartCount (clamped to 0..20), schoolName, readerType, cardType and
// schoolAddress. Returns false when the file is not there; a damaged table
// raises dbf::Error.
bool loadSchoolGlobals();

// The part globals from partname.dbf at start-up (kept with the parts
// window's refresh and save in the setup subsystem).
using setup::loadPartGlobals;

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
