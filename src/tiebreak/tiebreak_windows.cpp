#include "tiebreak/tiebreak_windows.h"

#include "common/frame.h"

namespace tiebreak {

void registerTiebreakWindows()
{
}

}  // namespace tiebreak
