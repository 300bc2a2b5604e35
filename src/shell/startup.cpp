#include "shell/startup.h"

#include "common/dbf/table.h"
#include "common/fileops.h"
#include "common/globals.h"
#include "common/settings/kvwin.h"
#include "common/settings/readerset.h"
#include "common/text/cp949.h"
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
    dbf::Table school;
    school.open(dataDir, "school.dbf", dbf::Table::Mode::ReadOnly);
    school.first();
    if (school.eof()) return true;   // an empty table leaves the globals as they are
    maxPartCount = std::clamp(school.asInteger("choidae"), 0, kMaxParts);
    schoolName = school.asTrimmed("sname");
    readerType = school.asInteger("rtype");
    cardType = school.asInteger("ctype");
    (void)school.asString("zip");   // read as the suite always did; not used
    schoolAddress = school.raw("JUSO");
    return true;
}

bool loadPartGlobals()
{
    if (!fileops::existsCaseInsensitive(dataDir, "partname.dbf")) return false;
    dbf::Table parts;
    parts.open(dataDir, "partname.dbf", dbf::Table::Mode::ReadOnly);
    for (parts.first(); !parts.eof(); parts.next()) {
        const int part = parts.asInteger("scode");
        if (part < 1 || part > kMaxParts || part > maxPartCount) continue;
        partClassRanges[part][1][0] = parts.asInteger("onestd");
        partClassRanges[part][1][1] = parts.asInteger("oneend");
        partClassRanges[part][2][0] = parts.asInteger("twostd");
        partClassRanges[part][2][1] = parts.asInteger("twoend");
        partClassRanges[part][3][0] = parts.asInteger("threestd");
        partClassRanges[part][3][1] = parts.asInteger("threeend");
        partNames[part] = txt::cutBytes(parts.asTrimmed("partname"), 30);
        partCodes[part] = txt::cutBytes(parts.asTrimmed("kcode"), 10);
    }
    return true;
}

bool reloadSchoolName()
{
    const std::string folder = yearFolderPath(processYear);
    if (!fileops::existsCaseInsensitive(folder, "school.dbf")) return false;
    dbf::Table school;
    school.open(dataDir, "school.dbf", dbf::Table::Mode::ReadOnly);
    school.first();
    if (!school.eof()) schoolName = school.asTrimmed("sname");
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
