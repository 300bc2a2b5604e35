#include "shell/year_steps.h"

#include "base/dbf/table.h"
#include "common/kit/form_kit.h"
#include "common/system/platform.h"
#include "data/parts/part_table.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "data/year_folder.h"
#include "shell/main_view.h"
#include "shell/startup.h"

namespace shell {
namespace {

[[noreturn]] void endProgram(const char* messageUtf8)
{
    kit::message(messageUtf8, "사용자 확인", os::MB_OK);
    os::platform().exitProcess(0);
}

}  // namespace

void loadProcessingYear(const std::function<void()>& settingsRead)
{
    data::YearContext& context = data::yearContext();
    data::setDataDirFromYear();
    // Before anything reads them (and before a sibling program is started
    // on them): what a save that died left half done is resolved.
    dbf::resolveLeftovers(context.dataDir());
    dbf::resolveLeftovers(context.iniDir());
    if (!data::schoolTableExists(context)) data::startupFallbackCopy();
    context.clearSchoolAndParts();
    if (!data::loadSchool(context)) endProgram("먼저 학교 기본자료를 입력하세요!!");
    if (!data::loadParts(context)) endProgram("먼저 계열명을 입력하세요!!");
    data::refreshCardConfiguration();
    if (MainView* view = mainView()) {
        view->setCaption(mainCaption());
        view->applyMenuVisibility();
    }
    if (settingsRead) settingsRead();
    data::startupCleanups();
}

}  // namespace shell
