// The parts the subject window and its copy dialog offer, from the part
// rows of the year folder (data::readPartRows).
#pragma once

#include <string>
#include <vector>

namespace data {
class YearContext;
}

namespace setup {

struct PartChoice {
    int part = 0;
    std::string name;   // trimmed, CP949
};

// The subject window's parts: rows with a name and a first class in some
// grade (the sum of the three grades' first classes above 0), by part
// number (rows of the same number in table order). Throws
// dbf::Error when the table cannot be read.
std::vector<PartChoice> LoadSubjectWindowParts(const data::YearContext& year);

// The copy dialog's source parts: rows whose trimmed name is longer than 2
// bytes, in the table's order.
std::vector<PartChoice> LoadCopySourceParts(const data::YearContext& year);

}  // namespace setup
