// The set-up windows' fixed lists in their boxes: filled from CP949 items,
// and an item chosen from a stored value (a value outside the list leaves
// the box without a choice).
#pragma once

#include <string>
#include <vector>

class QComboBox;

namespace setup {

void fillList(QComboBox* box, const std::vector<std::string>& itemsCp949);
void selectItem(QComboBox* box, int item);

}  // namespace setup
