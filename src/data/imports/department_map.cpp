/*
 * Maps department names to part numbers and models the department-assignment dialog. DepartmentMap
 * keeps, for each part, its list of names. DepartmentMapping keeps the unknown names next to the
 * part choices picked in the dialog. process() copies the base map and adds each assigned name to
 * the part its choice names.
 */
#include "data/imports/department_map.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/year_context.h"

#include <algorithm>

namespace imports {

DepartmentMap::DepartmentMap(const data::YearContext& year)
{
    const int count = year.maxPartCount();
    // names_ gets one entry per part plus entry 0, so a part number indexes it directly.
    names_.resize(static_cast<std::size_t>(count) + 1);
    for (int p = 1; p <= count; ++p) assign(p, year.partNames()[p]);
}

void DepartmentMap::assign(int part, std::string name)
{
    if (part < 1 || part > partCount()) return;
    std::string trimmed = txt::trim(name);
    if (trimmed.empty()) return;
    auto& names = names_[part];
    // Trimmed duplicates are kept once; empty names are never stored.
    if (std::find(names.begin(), names.end(), trimmed) == names.end()) names.push_back(std::move(trimmed));
}

int DepartmentMap::partOf(std::string_view department) const
{
    const std::string_view text = txt::trimmedView(department);
    if (text.empty()) return 0;
    for (int p = 1; p <= partCount(); ++p) {
        const auto& names = names_[p];
        // If the same name belongs to two parts, the lower part number wins.
        if (std::find(names.begin(), names.end(), text) != names.end()) return p;
    }
    return 0;
}

std::vector<std::string> DepartmentMap::namesOf(int part) const
{
    if (part < 1 || part > partCount()) return {};
    return names_[part];
}

DepartmentMapping::DepartmentMapping(const data::YearContext& year, std::vector<std::string> unknownNames)
    : parts_(year), unknown_(std::move(unknownNames)), assigned_(unknown_.size())
{
    const std::string arrow = "=>";
    // choices_[p - 1] holds part p, so grid row k names part k.
    for (int p = 1; p <= year.maxPartCount(); ++p) choices_.push_back(std::to_string(p) + arrow + year.partNames()[p]);
}

DepartmentMapping::Rows DepartmentMapping::apply(int unknownRow, int partRow)
{
    const int unknownCount = static_cast<int>(unknown_.size());
    const int partCount = static_cast<int>(choices_.size());
    if (unknownRow < 1 || unknownRow > unknownCount || partRow < 1 || partRow > partCount)
        return {unknownRow, partRow};
    assigned_[unknownRow - 1] = choices_[partRow - 1];
    // With 3 unknown names and 5 parts, apply(3, 2) stores "2=>…" beside the third name and
    // returns {3, 3}.
    return {unknownRow < unknownCount ? unknownRow + 1 : unknownRow, partRow < partCount ? partRow + 1 : partRow};
}

DepartmentMap DepartmentMapping::process() const
{
    // Works on a copy, so process() leaves the mapping unchanged and can be called repeatedly. A
    // choice such as "4=>name" reads as 4; assign() ignores parts beyond partCount().
    DepartmentMap map = parts_;
    for (std::size_t i = 0; i < unknown_.size(); ++i) {
        const long part = txt::readLeadingInteger(assigned_[i]);
        if (part >= 1) map.assign(static_cast<int>(part), unknown_[i]);
    }
    return map;
}

}  // namespace imports
