/*
 * Keeps the part globals — names, codes and per-grade class ranges — in step with the part table
 * and the school record. Loading fills only parts in use. Refreshing on open rereads the count,
 * clears names and codes, then reloads. Saving checks the rows before anything is written, then
 * copies every row of part 1..kMaxParts into the globals.
 */
#include "setup/part_globals.h"

#include "common/globals.h"
#include "common/text/cp949.h"
#include "setup/school_record.h"

#include <algorithm>

namespace setup {
namespace {

constexpr std::size_t kNameBytes = 29;   // the entries hold 30 and 10 bytes with their terminator
constexpr std::size_t kCodeBytes = 9;

// Grades 0..2 of a row go to grade slots 1..3 of partClassRanges.
void putRow(const PartRow& r)
{
    for (int g = 0; g < 3; ++g) {
        partClassRanges[r.part][g + 1][0] = r.grades[g].first;
        partClassRanges[r.part][g + 1][1] = r.grades[g].last;
    }
    // Names and codes are cut to bytes that fit their entries with the terminator.
    partNames[r.part] = txt::cutBytes(r.name, kNameBytes);
    partCodes[r.part] = txt::cutBytes(r.code, kCodeBytes);
}

// A part is in use when it lies in 1..kMaxParts and does not exceed maxPartCount.
bool inUse(int part) { return part >= 1 && part <= kMaxParts && part <= maxPartCount; }

void loadRowsInUse()
{
    for (const PartRow& r : readPartRows(dataDir))
        if (inUse(r.part)) putRow(r);
}

}  // namespace

bool loadPartGlobals()
{
    // Without a part table the globals are left untouched and false is returned.
    if (!partTableExists(dataDir)) return false;
    loadRowsInUse();
    return true;
}

void refreshPartGlobalsOnOpen()
{
    try {
        // A stored count is clamped to 0..kMaxParts; no record, or a failed read, keeps the old
        // count.
        if (auto school = readSchool(dataDir)) maxPartCount = std::clamp(school->partCount, 0, kMaxParts);
    } catch (const std::exception&) {
        // the count stays as it is
    }
    // Names and codes of every part slot are cleared, but the class ranges keep their values until
    // rows overwrite them.
    for (int p = 0; p < kMaxPartRows; ++p) {
        partNames[p].clear();
        partCodes[p].clear();
    }
    loadRowsInUse();
}

bool setPartCount(int count)
{
    // The count is clamped to 1..kMaxParts, so 0 becomes 1, and the global changes even when the
    // update fails.
    maxPartCount = std::clamp(count, 1, kMaxParts);
    try {
        // True only when the update reports at least one row.
        return updateSchoolPartCount(dataDir, maxPartCount) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

PartCheck checkPartRows(const std::vector<PartRow>& rows)
{
    // The class limit is checked over all rows before any range, so a class above 29 in a later
    // row is reported before a bad range in an earlier one.
    for (const PartRow& r : rows)
        for (int g = 0; g < 3; ++g) {
            const ClassRange& c = r.grades[g];
            if (c.first > kMaxClass || c.last > kMaxClass) return {PartCheck::Fault::ClassAbove29, r.part, g + 1};
        }
    for (const PartRow& r : rows)
        for (int g = 0; g < 3; ++g) {
            const ClassRange& c = r.grades[g];
            // A grade with last 0 needs only first >= 0; otherwise first must lie in 1..last.
            // Example: 0..0 and 2..5 pass, while 0..5 and 6..3 fail.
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
        // The message names the part number and the grade 1..3.
        return txt::fromUtf8(std::to_string(check.part) + "번 계열 " + std::to_string(check.grade) +
                             "학년의 시작반과 종료반을 확인해주세요. (시작반은 1 이상, 종료반 이하)");
    }
    return {};
}

PartCheck savePartTable(const std::vector<PartRow>& rows)
{
    const PartCheck check = checkPartRows(rows);
    // Nothing is written and no global changes when the check fails.
    if (!check.ok()) return check;
    writePartRows(dataDir, rows);
    // Rows are copied to the globals by range alone, whatever maxPartCount is.
    for (const PartRow& r : rows)
        if (r.part >= 1 && r.part <= kMaxParts) putRow(r);
    return check;
}

std::vector<PartRow> partRowsFromGlobals(int count)
{
    std::vector<PartRow> rows;
    // count is clamped to 0..kMaxParts, so a negative count gives no rows.
    for (int p = 1; p <= std::clamp(count, 0, kMaxParts); ++p) {
        PartRow r;
        r.part = p;
        r.name = partNames[p];
        r.code = partCodes[p];
        for (int g = 0; g < 3; ++g) r.grades[g] = {partClassRanges[p][g + 1][0], partClassRanges[p][g + 1][1]};
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace setup
