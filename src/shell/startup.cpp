#include "shell/startup.h"

#include "common/fileops.h"
#include "common/globals.h"
#include "common/settings/kvwin.h"
#include "common/settings/readerset.h"
#include "common/text/cp949.h"
#include "setup/school_record.h"
#include "shell/year_folder.h"

#include <algorithm>
#include <cstdio>

namespace shell {

void readYearFromSettings()
{
    if (auto year = ini::KvWin::inFolder(iniDir).year()) {
        processYear = *year;
        processYearText = std::to_string(*year);
    }
}

void setDataDirFromYear()
{
    processYearText = std::to_string(processYear);
    dataDir = appDir + processYearText + "data/";
    if (!fileops::isDirectory(dataDir)) fileops::createDirectory(dataDir);
}

bool loadSchoolGlobals()
{
    if (!fileops::existsCaseInsensitive(dataDir, "school.dbf")) return false;
    const auto school = setup::readSchool(dataDir);
    if (!school) return true;   // an empty table leaves the globals as they are
    maxPartCount = std::clamp(school->partCount, 0, kMaxParts);
    schoolName = txt::trim(school->name);
    readerType = school->readerType;
    cardType = school->cardType;
    schoolAddress = school->address;
    return true;
}

bool reloadSchoolName()
{
    const std::string folder = yearFolderPath(processYear);
    if (!fileops::existsCaseInsensitive(folder, "school.dbf")) return false;
    if (auto name = setup::readSchoolName(dataDir)) schoolName = *name;
    return true;
}

std::string mainCaption()
{
    char year[16];
    std::snprintf(year, sizeof year, "%4d", processYear);
    return "razoravu-" + schoolName + "-" + year + txt::fromUtf8("년도");
}

bool scanItemsVisible() { return ini::ReaderSet::inFolder(iniDir).readerCode() > 8; }

bool gradeScoreItemVisible(const std::string& fragmentCp949)
{
    return !fragmentCp949.empty() && txt::contains(schoolName, fragmentCp949);
}

}  // namespace shell
