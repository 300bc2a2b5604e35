/*
 * Calls the school window's, the rules window's and the part-name search's resets in turn, so
 * their run-long values go back to their start-up state.
 */
#include "setup/run_values.h"

#include "setup/parts/part_search_window.h"
#include "setup/school/rules_window.h"
#include "setup/school/school_window.h"

namespace setup {

void resetRunValues()
{
    resetSchoolWindowValues();
    resetRulesWindowValues();
    resetPartSearchValues();
}

}  // namespace setup
