#include "setup/subject_parts.h"

#include "common/dbf/query.h"
#include "common/dbf/table.h"

namespace setup {
namespace {

constexpr const char* kPartFile = "partname.dbf";

PartChoice choiceOf(const dbf::Row& r) { return {r.integer("SCODE"), r.text("PARTNAME")}; }

}  // namespace

std::vector<PartChoice> LoadSubjectWindowParts(const std::string& folder)
{
    dbf::Table t;
    t.open(folder, kPartFile, dbf::Table::Mode::ReadOnly);
    std::vector<PartChoice> out;
    for (const dbf::Row& r : dbf::select(t, {{"PARTNAME", dbf::Op::NotEqual, ""}}, dbf::SelectOptions({"SCODE"})))
        if (r.integer("ONESTD") + r.integer("TWOSTD") + r.integer("THREESTD") > 0) out.push_back(choiceOf(r));
    return out;
}

std::vector<PartChoice> LoadCopySourceParts(const std::string& folder)
{
    dbf::Table t;
    t.open(folder, kPartFile, dbf::Table::Mode::ReadOnly);
    std::vector<PartChoice> out;
    for (const dbf::Row& r : dbf::select(t, {}))
        if (r.text("PARTNAME").size() > 2) out.push_back(choiceOf(r));
    return out;
}

}  // namespace setup
