/*
 * Keeps the year context's part count and rows in step with school.dbf and partname.dbf. The open
 * refresh reads the count first, because the count decides which rows load. A save checks the
 * whole grid, writes the file, and only then copies the rows into the context.
 */
#include "data/parts/year_parts.h"

#include "base/text/cp949.h"
#include "data/parts/part_table.h"
#include "data/school/school_record.h"
#include "data/year_context.h"

#include <algorithm>

namespace data {

void refreshPartsOnOpen(YearContext& year)
{
    try {
        // A school table that cannot be read keeps the old count. readPartRows below is outside
        // the try, so its dbf::Error reaches the caller.
        if (auto school = readSchool(year)) year.setMaxPartCount(school->partCount);
    } catch (const std::exception&) {
        // the count stays as it is
    }
    year.clearPartTexts();
    for (const PartRow& r : readPartRows(year))
        if (r.part <= year.maxPartCount()) year.setPart(r);
}

bool setPartCount(YearContext& year, int count)
{
    // The count is clamped before use: 0 gives 1, 25 gives kMaxParts. It is kept even when the
    // update fails.
    year.setMaxPartCount(std::clamp(count, 1, kMaxParts));
    try {
        return updateSchoolPartCount(year, year.maxPartCount()) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

PartCheck checkPartRows(const std::vector<PartRow>& rows)
{
    // Two passes: a class above 29 anywhere is reported before any range fault, even one in an
    // earlier row.
    for (const PartRow& r : rows)
        for (int g = 0; g < 3; ++g) {
            const ClassRange& c = r.grades[g];
            if (c.first > kMaxClass || c.last > kMaxClass) return {PartCheck::Fault::ClassAbove29, r.part, g + 1};
        }
    for (const PartRow& r : rows)
        for (int g = 0; g < 3; ++g) {
            const ClassRange& c = r.grades[g];
            // A last of 0 marks an unused grade whatever first holds: 2..0 passes, while 0..5,
            // 3..2 and any negative fail.
            const bool bad = c.first < 0 || c.last < 0 || (c.last > 0 && (c.first < 1 || c.first > c.last));
            if (bad) return {PartCheck::Fault::BadRange, r.part, g + 1};
        }
    return {};
}

std::string partCheckMessage(const PartCheck& check)
{
    switch (check.fault) {
    case PartCheck::Fault::None:
        return {};
    case PartCheck::Fault::ClassAbove29:
        return txt::fromUtf8("30반이상 입력 불가능합니다. 반을조정해주세요.");
    case PartCheck::Fault::BadRange:
        return txt::fromUtf8(std::to_string(check.part) + "번 계열 " + std::to_string(check.grade) +
                             "학년의 시작반과 종료반을 확인해주세요. (시작반은 1 이상, 종료반 이하)");
    }
    return {};
}

PartCheck savePartTable(YearContext& year, const std::vector<PartRow>& rows)
{
    const PartCheck check = checkPartRows(rows);
    if (!check.ok()) return check;
    writePartRows(year, rows);
    for (const PartRow& r : rows) year.setPart(r);
    return check;
}

std::vector<PartRow> partRowsOfYear(const YearContext& year, int count)
{
    std::vector<PartRow> rows;
    // Parts and grades are 1-based in the context, so grades[0] takes grade 1. A count of 0 or
    // less gives no rows.
    for (int p = 1; p <= std::clamp(count, 0, kMaxParts); ++p) {
        PartRow r;
        r.part = p;
        r.name = year.partNames()[p];
        r.code = year.partCodes()[p];
        for (int g = 0; g < 3; ++g) r.grades[g] = year.partClassRanges()[p][g + 1];
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace data
