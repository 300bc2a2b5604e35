#include "setup/run_values.h"

#include "setup/part_search_window.h"
#include "setup/rules_window.h"
#include "setup/school_window.h"

namespace setup {

void resetRunValues()
{
    resetSchoolWindowValues();
    resetRulesWindowValues();
    resetPartSearchValues();
}

}  // namespace setup
