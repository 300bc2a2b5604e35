/*
 * Registers the seven score windows with the frame, one call per window type, so the frame can
 * open each of them by type.
 */
#include "scores/score_windows.h"

#include "common/frame.h"
#include "scores/imports/matrix_import_window.h"
#include "scores/imports/register_import_window.h"
#include "scores/imports/semester_import_window.h"
#include "scores/manual/absence_window.h"
#include "scores/manual/special_talent_window.h"
#include "scores/manual/transfer_in_window.h"

namespace scores {

void registerScoreWindows()
{
    frame::registerWindow<Tjpcopyform1>();
    frame::registerWindow<Tshcopyform1>();
    frame::registerWindow<Tneisallcopyform1>();
    frame::registerWindow<Tmalcopyform1>();
    frame::registerWindow<Tjunipsengform>();
    frame::registerWindow<Tksjumipform>();
    frame::registerWindow<TspcinForm>();
}

}  // namespace scores
