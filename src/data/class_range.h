// The classes of one part and grade, first..last: as partname.dbf stores
// them, the year context keeps them and the score files lay out their slots
// (one block of student places per class of the range).
#pragma once

namespace data {

struct ClassRange {
    int first = 0;
    int last = 0;   // 0: no classes in that grade
    bool operator==(const ClassRange&) const = default;
};

}  // namespace data
