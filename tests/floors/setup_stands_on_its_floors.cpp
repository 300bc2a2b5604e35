// Must build: the set-up library sees its own headers, the kit, the data
// floor and the base, each spelled from its floor's folder.
#include "base/text/cp949.h"
#include "common/frame.h"
#include "data/year_context.h"
#include "setup/setup_windows.h"

int standOnFloors()
{
    setup::registerSetupWindows();
    return data::yearContext().processYear() + static_cast<int>(txt::fromUtf8("floor").size());
}
