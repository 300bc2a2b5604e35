// Must not build: the set-up library reaching into the scores library. Each
// subsystem stands on the data floor and the kit alone; it opens another
// subsystem's window by class name through the frame.
#include "scores/score_windows.h"

void reachScores() { scores::registerScoreWindows(); }
