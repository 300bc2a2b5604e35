// The owner of sebupart.dbf: the names of the detailed majors 1..60 of every
// part. The rows come with the year folder's template; names are only ever
// rewritten, rows never appended or deleted.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace data {

class YearContext;

inline constexpr int kMajorRows = 60;

// Names of majors 1..60 (index = number - 1), CP949.
using MajorNames = std::array<std::string, kMajorRows>;

struct MajorName {
    int part = 0;       // SCODE
    int no = 0;         // NO
    std::string name;   // NAME as stored, trailing blanks cut
};

// The rows of the part whose number lies in 1..60, in table order. A missing
// table raises dbf::Error.
std::vector<MajorName> LoadMajorNames(const YearContext& year, int part);

// Rewrites the name of every row of the part with number 1..60 with the
// name of that number, blanks trimmed at both ends (cut to the field's 20
// bytes). Numbers without a row are not stored. All or nothing.
void SaveMajorNames(const YearContext& year, int part, const MajorNames& names);

// A major's name holds at most 20 bytes (10 Hangul characters).
bool MajorNameFits(const std::string& name);

}  // namespace data
