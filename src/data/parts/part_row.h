// One row of partname.dbf: a part's number, name, national department code
// and the classes of each grade, as its owner (part_table.h) reads and
// writes them and the year context takes them.
#pragma once

#include "data/class_range.h"

#include <array>
#include <string>

namespace data {

struct PartRow {
    int part = 0;                       // SCODE
    std::string name;                   // PARTNAME, trimmed (CP949)
    std::string code;                   // KCODE, trimmed
    std::array<ClassRange, 3> grades;   // grade 1..3 at index 0..2
    bool operator==(const PartRow&) const = default;
};

}  // namespace data
