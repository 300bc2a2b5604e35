/*
 * Looks up national parts in PARTCODE.DBF of a given folder, opened read-only on each call. The
 * two public calls differ only in matching the name field by prefix or exactly. Each match gives
 * its name and code.
 */
#include "setup/part_codes.h"

#include "common/dbf/query.h"
#include "common/dbf/table.h"
#include "common/text/cp949.h"

namespace setup {
namespace {

const std::string& nameField()
{
    // The field names are converted once and kept for every later call.
    static const std::string f = txt::fromUtf8("학과명");
    return f;
}
const std::string& codeField()
{
    static const std::string f = txt::fromUtf8("학과코드");
    return f;
}

std::vector<NationalPart> find(const std::string& folder, dbf::Op op, std::string_view text)
{
    dbf::Table t;
    t.open(folder, "PARTCODE.DBF", dbf::Table::Mode::ReadOnly);
    std::vector<NationalPart> out;
    // nameField() is passed in the select options.
    for (const dbf::Row& r : dbf::select(t, {{nameField(), op, dbf::Value(text)}}, dbf::SelectOptions({nameField()})))
        out.push_back({r.text(nameField()), r.text(codeField())});
    return out;
}

}  // namespace

std::vector<NationalPart> partCodesBeginningWith(const std::string& folder, std::string_view prefix)
{
    return find(folder, dbf::Op::Prefix, prefix);
}

std::vector<NationalPart> partCodesNamed(const std::string& folder, std::string_view name)
{
    return find(folder, dbf::Op::Equal, name);
}

}  // namespace setup
