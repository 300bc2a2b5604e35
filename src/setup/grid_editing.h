// Small helpers for the set-up windows' string grids.
#pragma once

namespace kit {
class StringGrid;
}

namespace setup {

// Ends an edit in progress in the grid's current cell: the editor's text
// becomes the cell's text (as when the user leaves the cell) and the editor
// closes. Nothing happens when no editor is open.
void finishCellEdit(kit::StringGrid* grid);

}  // namespace setup
