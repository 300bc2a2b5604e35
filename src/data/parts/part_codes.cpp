/*
 * Looks up national departments in PARTCODE.DBF of the year's data folder by name, either by
 * prefix or by exact match. Each lookup opens the table read-only, filters and sorts on the name
 * field, and maps each row through one shared binding of name and code.
 */
#include "data/parts/part_codes.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/record_binding.h"
#include "data/year_context.h"

namespace data {
namespace {

const RecordBinding<NationalPart>& binding()
{
    // Built once on first use; both values read are trimmed at both ends.
    static const auto b = RecordBinding<NationalPart>()
                              .text(txt::fromUtf8("학과명"), &NationalPart::name, Trim::Both)
                              .text(txt::fromUtf8("학과코드"), &NationalPart::code, Trim::Both);
    return b;
}

std::vector<NationalPart> find(const YearContext& year, dbf::Op op, std::string_view text)
{
    dbf::Table t;
    t.open(year.dataDir(), "PARTCODE.DBF", dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    // The filter and the sort use the binding's own field name, so they and the mapping refer to
    // the same column.
    const std::string& name = binding().name(&NationalPart::name);
    std::vector<NationalPart> out;
    for (const dbf::Row& r : dbf::select(t, {{name, op, dbf::Value(text)}}, dbf::SelectOptions({name})))
        out.push_back(fields.read(r));
    return out;
}

}  // namespace

std::vector<NationalPart> partCodesBeginningWith(const YearContext& year, std::string_view prefix)
{
    return find(year, dbf::Op::Prefix, prefix);
}

std::vector<NationalPart> partCodesNamed(const YearContext& year, std::string_view name)
{
    return find(year, dbf::Op::Equal, name);
}

}  // namespace data
