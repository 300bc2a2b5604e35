// The roster grid's 13 columns: title, width, edit mask and input hint of
// each, bound to the cells of a roster row.
#pragma once

#include "common/kit/bound_grid.h"
#include "data/roster/roster_rows.h"

#include <QString>

#include <vector>

namespace setup {

// The coded columns (status, sex, talent kind, vocational class) take their
// display names and codes only: a typed other text is cleared, a pasted one
// refused with the other pasted cells that do not fit.
std::vector<kit::GridColumn<data::RosterRow>> rosterColumns();

// Each column takes no more bytes than its field of student.dbf holds.
void limitRosterColumns(kit::StringGrid* grid, const std::array<int, data::kRosterColumns>& widths);

// A column's hint as the hint line shows it: padded with blanks to 100 bytes.
QString rosterHintLine(const char* hintUtf8);

}  // namespace setup
