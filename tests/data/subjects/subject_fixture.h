// A year folder with the subject tables, for the subject tests: subname.dbf
// from rows given as text, the national list, and the two lookup tables as
// the templates ship them.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/subjects/subject_table.h"
#include "tools/dbf_test_helpers.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace subjecttest {

using testsupport::k;

// One row of subname.dbf as text, in field order: SCODE HAK GAMOK SGCODE
// KGCODE UNIT1 SELECTG CALU ORDER1 ONESUM TWOSUM (UTF-8 name).
struct Row {
    std::string part, grade, name, code, national, units, kind, total, order, sem1, sem2;
};
inline std::vector<std::string> cells(const Row& r)
{
    return {r.part, r.grade, k(r.name.c_str()), r.code, r.national, r.units, r.kind, r.total, r.order, r.sem1, r.sem2};
}

inline void writeSubjects(const std::string& folder, const std::vector<Row>& rows)
{
    std::vector<std::vector<std::string>> records;
    for (const Row& r : rows) records.push_back(cells(r));
    dbf::createTable(folder + "subname.dbf", data::subnameFields(), records);
}

inline void writeNational(const std::string& path, const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::vector<std::vector<std::string>> records;
    for (const auto& [code, name] : rows) records.push_back({code, k(name.c_str())});
    dbf::createTable(path, data::subcodeFields(), records);
}

inline void writeLookups(const std::string& folder)
{
    dbf::createTable(folder + "c_totb.dbf", data::cTotbFields(), data::cTotbTemplateRows());
    dbf::createTable(folder + "c_suntaek.dbf", data::cSuntaekFields(), data::cSuntaekTemplateRows());
}

// The live rows of subname.dbf as a sibling program reads them: each field
// trimmed, names back in UTF-8.
struct FileRow {
    std::string part, grade, name, code, national, units, kind, total, order, sem1, sem2;
    bool operator==(const FileRow&) const = default;
};
inline std::vector<FileRow> readSubjects(const std::string& folder)
{
    dbfcheck::File f(folder + "subname.dbf");
    std::vector<FileRow> out;
    auto t = [&](unsigned long r, const char* name) { return txt::trim(f.field(r, name)); };
    for (unsigned long r = 0; r < f.count(); ++r) {
        if (f.deleted(r)) continue;
        out.push_back({t(r, "SCODE"), t(r, "HAK"), txt::toUtf8(t(r, "GAMOK")), t(r, "SGCODE"), t(r, "KGCODE"),
                       t(r, "UNIT1"), t(r, "SELECTG"), t(r, "CALU"), t(r, "ORDER1"), t(r, "ONESUM"),
                       t(r, "TWOSUM")});
    }
    return out;
}

using dbftest::FaultHook;

// A subject of the program's own (CP949 name from UTF-8).
inline data::Subject subject(int part, int grade, const char* name, int code, int units = 1, int order = 1)
{
    data::Subject s;
    s.part = part;
    s.grade = grade;
    s.name = k(name);
    s.code = code;
    s.nationalCode = "0";
    s.units = units;
    s.kind = 0;
    s.total = 1;
    s.order = order;
    s.semester1 = 1;
    s.semester2 = 1;
    return s;
}

}  // namespace subjecttest
