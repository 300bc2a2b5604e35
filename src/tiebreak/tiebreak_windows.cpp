/*
 * Makes the tie-break rule window, TdongjumForm, known through frame::registerWindow.
 */
#include "tiebreak/tiebreak_windows.h"

#include "common/frame.h"
#include "tiebreak/tie_rule_window.h"

namespace tiebreak {

void registerTiebreakWindows() { frame::registerWindow<TdongjumForm>(); }

}  // namespace tiebreak
