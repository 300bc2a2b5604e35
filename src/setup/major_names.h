// The owner of sebupart.dbf: the names of the detailed majors 1..60 of every
// part. The rows come with the year folder's template; names are only ever
// rewritten, rows never appended or deleted. And the printed list of a
// part's majors.
#pragma once

#include "common/report/document.h"

#include <array>
#include <string>
#include <vector>

namespace setup {

inline constexpr int kMajorRows = 60;

// Names of majors 1..60 (index = number - 1), CP949.
using MajorNames = std::array<std::string, kMajorRows>;

struct MajorName {
    int no = 0;
    std::string name;   // as stored, trailing blanks cut
};

// The rows of the part whose number lies in 1..60, in table order. A missing
// table raises dbf::Error.
std::vector<MajorName> LoadMajorNames(int part);

// Rewrites the name of every row of the part with number 1..60 with the
// name of that number, blanks trimmed at both ends (cut to the field's 20
// bytes). Numbers without a row are not stored. All or nothing.
void SaveMajorNames(int part, const MajorNames& names);

// A major's name holds at most 20 bytes (10 Hangul characters).
bool MajorNameFits(const std::string& name);

// The printed list of one part's majors: a grid row as the window shows it.
struct MajorListRow {
    std::string partName, number, name;   // the three cells, CP949
};

// The list: title "<part> 세부전공코드 및 세부전공이름", then one row per
// grid row whose trimmed name is longer than 2 bytes, cells trimmed.
report::Document BuildMajorReport(const std::string& partName, const std::vector<MajorListRow>& rows);

}  // namespace setup
