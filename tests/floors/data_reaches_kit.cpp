// Must not build: the data floor (no Qt) reaching into the window kit.
#include "common/kit/string_grid.h"

int reachKit(const kit::StringGrid& grid) { return grid.rowCount(); }
