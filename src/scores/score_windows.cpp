#include "scores/score_windows.h"

#include "common/frame.h"

namespace scores {

void registerScoreWindows()
{
}

}  // namespace scores
