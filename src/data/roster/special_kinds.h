// The owner of spctype.dbf: the display names of the special-student kinds
// (SKILL of student.dbf), as the year folder's template table holds them.
// Nothing in the program writes it.
#pragma once

#include <string>
#include <vector>

namespace data {

class YearContext;

struct SpecialKind {
    int code = 0;       // CODE, compared with a student's SKILL
    std::string name;   // NAME, trailing blanks cut (CP949)
    bool operator==(const SpecialKind&) const = default;
};

// Every live row of spctype.dbf in the table's order; a row with an empty
// CODE is left out (it names no kind). Throws dbf::Error (missing or
// damaged table).
std::vector<SpecialKind> LoadSpecialKinds(const YearContext& year);

// The name of the first row whose code is `skill`; empty when none is.
std::string specialKindName(const std::vector<SpecialKind>& kinds, int skill);

}  // namespace data
