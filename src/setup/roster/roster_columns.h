// The roster grid's 13 columns: title, width, edit mask and input hint of
// each, bound to the cells of a roster row.
#pragma once

#include "common/kit/bound_grid.h"
#include "data/roster/roster_rows.h"

#include <QString>

#include <vector>

namespace setup {

std::vector<kit::GridColumn<data::RosterRow>> rosterColumns();

// A column's hint as the hint line shows it: padded with blanks to 100 bytes.
QString rosterHintLine(const char* hintUtf8);

}  // namespace setup
