// The national department list PARTCODE.DBF of the year folder (read only;
// layout: data::partcodeFields()): names and codes for the part-name search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {

class YearContext;

struct NationalPart {
    std::string name;   // 학과명 (CP949, trimmed)
    std::string code;   // 학과코드
};

// The departments whose name begins with prefix (every one for an empty
// prefix), in name order. Throws dbf::Error.
std::vector<NationalPart> partCodesBeginningWith(const YearContext& year, std::string_view prefix);
// The departments named exactly so, in name order. Throws dbf::Error.
std::vector<NationalPart> partCodesNamed(const YearContext& year, std::string_view name);

}  // namespace data
