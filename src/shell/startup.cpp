/*
 * Runs the start-up steps that need no window against the shared data::yearContext(): the
 * processing year from KvWin.ini, the school name, the main caption built from both, and two
 * visibility tests for menu items that depend on the installation.
 */
#include "shell/startup.h"

#include "base/settings/kvwin.h"
#include "base/settings/readerset.h"
#include "base/text/cp949.h"
#include "data/school/school_record.h"
#include "data/year_context.h"

#include <cstdio>

namespace shell {

void readYearFromSettings()
{
    data::YearContext& context = data::yearContext();
    if (auto year = ini::KvWin::inFolder(context.iniDir()).year()) context.setYear(*year);
}

bool reloadSchoolName()
{
    data::YearContext& context = data::yearContext();
    if (!data::schoolTableExists(context)) return false;
    // When the table exists but yields no name, the previous name stays and the result is still
    // true.
    if (auto name = data::readSchoolName(context)) context.setSchoolName(*name);
    return true;
}

std::string mainCaption()
{
    const data::YearContext& context = data::yearContext();
    char year[16];
    // %4d pads to width four: 2024 gives "2024", 987 gives " 987".
    std::snprintf(year, sizeof year, "%4d", context.processYear());
    return "razoravu-" + context.schoolName() + "-" + year + txt::fromUtf8("년도");
}

bool scanItemsVisible() { return ini::ReaderSet::inFolder(data::yearContext().iniDir()).readerCode() > 8; }

bool gradeScoreItemVisible(const std::string& fragmentCp949)
{
    return !fragmentCp949.empty() && txt::contains(data::yearContext().schoolName(), fragmentCp949);
}

}  // namespace shell
