/*
 * Reads and writes the year folder's tcname.dbf through one TeacherName field binding, built once
 * and shared by every function here. Rows are matched by part, grade and class: LoadTeacherNames
 * takes the first table row of each key, and SaveTeacherNames rewrites the row locate finds or
 * appends one. The grid rows come from a part's class ranges, and SeedTeacherTable writes them
 * with empty names. Writes go through cached updates, so no row reaches the file before
 * applyUpdates.
 */
#include "data/teachers/teacher_names.h"

#include "base/dbf/table.h"
#include "data/parts/part_table.h"
#include "data/record_binding.h"
#include "data/year_context.h"

#include <map>
#include <tuple>

namespace data {

namespace {

const char* const kTeacherTable = "tcname.dbf";

const RecordBinding<TeacherName>& binding()
{
    // Built on first use. Every read, write, width and key below goes through this one mapping.
    static const auto b = RecordBinding<TeacherName>()
                              .number("SCODE", &TeacherName::part)
                              .number("HAK", &TeacherName::grade)
                              .number("BAN", &TeacherName::cls)
                              .text("DANIM", &TeacherName::name)
                              .text("DANIM2", &TeacherName::name2);
    return b;
}

// The key fields for Table::locate: "SCODE;HAK;BAN".
const std::string& keyFields()
{
    // Derived from the binding rather than written out, so the locate key follows the binding's
    // column names.
    static const std::string key = binding().keyNames(&TeacherName::part, &TeacherName::grade, &TeacherName::cls);
    return key;
}

}  // namespace

std::vector<TeacherName> TeacherRowsOfPart(const PartRow& part)
{
    std::vector<TeacherName> rows;
    for (int g = 1; g <= 3; ++g) {
        const ClassRange& range = part.grades[g - 1];
        // A last class of 0 skips the grade. A last class below the first also yields nothing,
        // because the loop never runs. Example: first 1 and last 3 give classes 1, 2 and 3.
        if (range.last == 0) continue;
        for (int c = range.first; c <= range.last; ++c) rows.push_back({part.part, g, c, {}, {}});
    }
    return rows;
}

TeacherNameWidths TeacherNameWidthsOf(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTeacherTable, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    // The default row only serves as the object whose two text members name the fields whose
    // widths are asked for.
    const TeacherName r;
    return {fields.textWidth(r, r.name), fields.textWidth(r, r.name2)};
}

std::string TeacherGradeText(int grade) { return "   " + std::to_string(grade); }

// Only 0..9 get the leading zero. A negative class takes the plain branch, so -1 gives "   -1".
std::string TeacherClassText(int cls) { return (cls >= 0 && cls < 10 ? "   0" : "   ") + std::to_string(cls); }

bool TeacherTableEmpty(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTeacherTable, dbf::Table::Mode::ReadOnly);
    return t.recordCount() == 0;
}

void SeedTeacherTable(const YearContext& year)
{
    const std::vector<PartRow> parts = readPartRows(year);
    dbf::Table t;
    t.open(year.dataDir(), kTeacherTable);
    const auto fields = binding().bind(t);
    // Every append is held until applyUpdates, so the whole seed is written in one apply call.
    t.setCachedUpdates(true);
    for (const PartRow& p : parts)
        for (const TeacherName& row : TeacherRowsOfPart(p)) {
            t.append();
            fields.write(t, row);
            t.post();
        }
    t.applyUpdates();
    t.setCachedUpdates(false);
}

void LoadTeacherNames(const YearContext& year, std::vector<TeacherName>& rows)
{
    dbf::Table t;
    t.open(year.dataDir(), kTeacherTable, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    std::map<std::tuple<int, int, int>, std::pair<std::string, std::string>> first;
    for (t.first(); !t.eof(); t.next()) {
        const TeacherName r = fields.read(t);
        // try_emplace keeps the first row of each key, so a later row of the same class cannot
        // override its names.
        first.try_emplace({r.part, r.grade, r.cls}, r.name, r.name2);
    }
    for (TeacherName& row : rows) {
        const auto it = first.find({row.part, row.grade, row.cls});
        // A class without a table row gets empty names rather than keeping the names it came with.
        row.name = it == first.end() ? std::string() : it->second.first;
        row.name2 = it == first.end() ? std::string() : it->second.second;
    }
}

std::vector<TeacherName> LoadAllTeacherNames(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTeacherTable, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    std::vector<TeacherName> out;
    out.reserve(t.recordCount());
    for (t.first(); !t.eof(); t.next()) out.push_back(fields.read(t));
    return out;
}

void SaveTeacherNames(const YearContext& year, const std::vector<TeacherName>& rows)
{
    dbf::Table t;
    t.open(year.dataDir(), kTeacherTable);
    const auto fields = binding().bind(t);
    t.setCachedUpdates(true);
    for (const TeacherName& row : rows) {
        // Locate matches SCODE, HAK and BAN. A found row is edited in place; otherwise a new
        // record is appended.
        if (t.locate(keyFields(), {row.part, row.grade, row.cls}))
            t.edit();
        else
            t.append();
        fields.write(t, row);
        t.post();
    }
    t.applyUpdates();
    t.setCachedUpdates(false);
}

}  // namespace data
