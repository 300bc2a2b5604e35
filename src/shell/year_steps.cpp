#include "shell/year_steps.h"

#include "common/dbf/table.h"
#include "common/fileops.h"
#include "common/globals.h"
#include "common/kit/form_kit.h"
#include "common/system/platform.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/year_folder.h"

#include <cstring>

namespace shell {
namespace {

void clearPartGlobals()
{
    std::memset(partClassRanges, 0, sizeof partClassRanges);
    for (auto& s : partNames) s.clear();
    for (auto& s : partCodes) s.clear();
}

[[noreturn]] void endProgram(const char* messageUtf8)
{
    kit::message(messageUtf8, "사용자 확인", os::MB_OK);
    os::platform().exitProcess(0);
}

}  // namespace

void loadProcessingYear(const std::function<void()>& settingsRead)
{
    setDataDirFromYear();
    // Before anything reads them (and before a sibling program is started
    // on them): what a save that died left half done is resolved.
    dbf::resolveLeftovers(dataDir);
    dbf::resolveLeftovers(iniDir);
    if (!fileops::existsCaseInsensitive(dataDir, "school.dbf")) startupFallbackCopy();
    if (!loadSchoolGlobals()) endProgram("먼저 학교 기본자료를 입력하세요!!");
    clearPartGlobals();
    if (!loadPartGlobals()) endProgram("먼저 계열명을 입력하세요!!");
    refreshCardConfiguration();
    if (MainForm) {
        MainForm->setCaption(mainCaption());
        MainForm->applyMenuVisibility();
    }
    if (settingsRead) settingsRead();
    startupCleanups();
}

}  // namespace shell
