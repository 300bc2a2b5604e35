/*
 * Reads the special-student kinds from spctype.dbf through a read-only binding of CODE and NAME,
 * and finds a kind's name by its code. LoadSpecialKinds opens the table read-only on each call and
 * keeps only rows that carry a code; specialKindName scans that list in order and stops at the
 * first match.
 */
#include "data/roster/special_kinds.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "data/record_binding.h"
#include "data/year_context.h"

#include <optional>

namespace data {
namespace {

constexpr const char* kFile = "spctype.dbf";

struct KindRecord {
    std::optional<int> code;
    std::string name;
};

const RecordBinding<KindRecord>& binding()
{
    // Built on first use and shared by every load, with both fields read-only and NAME cut of
    // trailing blanks.
    static const auto b = RecordBinding<KindRecord>()
                              .optionalNumber("CODE", &KindRecord::code, Access::ReadOnly)
                              .text("NAME", &KindRecord::name, Trim::Right, Access::ReadOnly);
    return b;
}

}  // namespace

std::vector<SpecialKind> LoadSpecialKinds(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    std::vector<SpecialKind> out;
    for (const dbf::Row& r : dbf::select(t, {})) {
        const KindRecord k = fields.read(r);
        // An empty CODE reads as no value, so such a row never reaches the list.
        if (k.code) out.push_back({*k.code, k.name});
    }
    return out;
}

std::string specialKindName(const std::vector<SpecialKind>& kinds, int skill)
{
    for (const SpecialKind& k : kinds)
        if (k.code == skill) return k.name;
    return {};
}

}  // namespace data
