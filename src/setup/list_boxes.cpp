/*
 * Fills combo boxes from CP949 items and selects an item by its position.
 */
#include "setup/list_boxes.h"

#include "common/kit/form_kit.h"

#include <QComboBox>

namespace setup {

void fillList(QComboBox* box, const std::vector<std::string>& itemsCp949)
{
    for (const std::string& item : itemsCp949) kit::addItem(box, item);
}

// An out-of-range value sets the index to -1, for example 5 in a three-item box, which leaves the
// box with no choice.
void selectItem(QComboBox* box, int item) { box->setCurrentIndex(item >= 0 && item < box->count() ? item : -1); }

}  // namespace setup
