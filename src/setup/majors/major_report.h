// The printed list of one part's detailed majors.
#pragma once

#include "common/report/document.h"

#include <string>
#include <vector>

namespace setup {

// A grid row of the majors window as it is printed.
struct MajorListRow {
    std::string partName, number, name;   // the three cells, CP949
};

// The list: title "<part> 세부전공코드 및 세부전공이름", then one row per
// grid row whose trimmed name is longer than 2 bytes, cells trimmed.
report::Document BuildMajorReport(const std::string& partName, const std::vector<MajorListRow>& rows);

}  // namespace setup
