/*
 * Builds part choices from the year's part rows. The subject window gets them sorted by part
 * number, keeping named parts whose three per-grade first values sum above zero. The copy dialog
 * gets them in read order, keeping parts whose name is longer than two bytes.
 */
#include "setup/subjects/subject_parts.h"

#include "data/parts/part_table.h"
#include "data/year_context.h"

#include <algorithm>

namespace setup {

std::vector<PartChoice> LoadSubjectWindowParts(const data::YearContext& year)
{
    std::vector<data::PartRow> rows = data::readPartRows(year);
    // A stable sort keeps the read order among rows with equal part numbers.
    std::stable_sort(rows.begin(), rows.end(), [](const data::PartRow& a, const data::PartRow& b) { return a.part < b.part; });
    std::vector<PartChoice> out;
    for (const data::PartRow& r : rows)
        if (!r.name.empty() && r.grades[0].first + r.grades[1].first + r.grades[2].first > 0)
            out.push_back({r.part, r.name});
    return out;
}

std::vector<PartChoice> LoadCopySourceParts(const data::YearContext& year)
{
    std::vector<PartChoice> out;
    for (const data::PartRow& r : data::readPartRows(year))
        if (r.name.size() > 2) out.push_back({r.part, r.name});
    return out;
}

}  // namespace setup
