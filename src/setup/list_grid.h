// A read-only list grid of the subject windows: titled columns, one line
// per row, whole-line selection, filled with CP949 texts that the table
// owner made (the windows hold structs with pending changes, not table rows).
#pragma once

#include <QRect>
#include <QTableWidget>

#include <initializer_list>
#include <string>
#include <vector>

namespace setup {

struct ListColumn {
    const char* titleUtf8;
    int width;
};

QTableWidget* listGrid(QWidget* parent, const char* name, const QRect& geometry,
                       std::initializer_list<ListColumn> columns);
// Replaces the lines (signals blocked) and makes `current` the current line
// (-1: none).
void fillListGrid(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows, int current);
// The text of a cell, CP949.
std::string listCell(const QTableWidget* grid, int line, int col);

}  // namespace setup
