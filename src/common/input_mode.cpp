/*
 * Hands the Hangul input-mode request straight to the platform layer.
 */
#include "common/input_mode.h"

#include "common/system/platform.h"

void SetHangulInputMode(QWidget* window, int mode) { os::platform().setHangulInputMode(window, mode); }
