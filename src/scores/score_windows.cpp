#include "scores/score_windows.h"

#include "common/frame.h"
#include "scores/imports/matrix_import_window.h"
#include "scores/imports/register_import_window.h"

namespace scores {

void registerScoreWindows()
{
    frame::registerWindow<Tjpcopyform1>();
    frame::registerWindow<Tshcopyform1>();
    frame::registerWindow<Tneisallcopyform1>();
}

}  // namespace scores
