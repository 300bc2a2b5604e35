// SetHangulInputMode: the input mode of an entry box, 1 Hangul, 2
// alphanumeric, any other value leaves it as it is. The entry windows call it
// as the field they enter needs; the work is the platform's.
#pragma once

class QWidget;

void SetHangulInputMode(QWidget* window, int mode);
