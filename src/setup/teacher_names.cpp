/*
 * Keeps the homeroom-teacher names of tcname.dbf in the data folder, one record per part (SCODE),
 * grade (HAK) and class (BAN) with two names (DANIM, DANIM2). TeacherRowsOfPart lays out one empty
 * row per class of a part. SeedTeacherTable writes those rows for every part, LoadTeacherNames
 * fills names into such rows, and SaveTeacherNames writes rows back by their three keys. Every
 * record read and write here goes through the one field mapping of readTeacher and writeTeacher.
 */
#include "setup/teacher_names.h"

#include "common/dbf/table.h"
#include "common/globals.h"
#include "common/text/cp949.h"

#include <map>
#include <tuple>

namespace setup {

namespace {

const char* const kTeacherTable = "tcname.dbf";

TeacherName readTeacher(const dbf::Table& t)
{
    return {t.asInteger("SCODE"), t.asInteger("HAK"), t.asInteger("BAN"), t.asString("DANIM"), t.asString("DANIM2")};
}

void writeTeacher(dbf::Table& t, const TeacherName& row)
{
    t.setInteger("SCODE", row.part);
    t.setInteger("HAK", row.grade);
    t.setInteger("BAN", row.cls);
    t.setString("DANIM", row.name);
    t.setString("DANIM2", row.name2);
}

}  // namespace

std::vector<TeacherName> TeacherRowsOfPart(const PartRow& part)
{
    std::vector<TeacherName> rows;
    for (int g = 1; g <= 3; ++g) {
        const ClassRange& range = part.grades[g - 1];
        // A grade whose last class is 0 has no classes in this part and gives no rows.
        if (range.last == 0) continue;
        // For example classes 1 to 4 of grade 2 in part 3 give rows (3, 2, 1) to (3, 2, 4), each
        // with empty names.
        for (int c = range.first; c <= range.last; ++c) rows.push_back({part.part, g, c, {}, {}});
    }
    return rows;
}

std::string TeacherGradeText(int grade) { return "   " + std::to_string(grade); }

// Classes 0 to 9 get a leading zero, so 5 shows as "   05" and 12 as "   12".
std::string TeacherClassText(int cls) { return (cls >= 0 && cls < 10 ? "   0" : "   ") + std::to_string(cls); }

bool TeacherTableEmpty()
{
    dbf::Table t;
    t.open(dataDir, kTeacherTable, dbf::Table::Mode::ReadOnly);
    return t.recordCount() == 0;
}

void SeedTeacherTable()
{
    const std::vector<PartRow> parts = readPartRows(dataDir);
    dbf::Table t;
    t.open(dataDir, kTeacherTable);
    // Appended records are held until applyUpdates writes them together.
    t.setCachedUpdates(true);
    for (const PartRow& p : parts)
        for (const TeacherName& row : TeacherRowsOfPart(p)) {
            t.append();
            writeTeacher(t, row);
            t.post();
        }
    t.applyUpdates();
    t.setCachedUpdates(false);
}

void LoadTeacherNames(std::vector<TeacherName>& rows)
{
    dbf::Table t;
    t.open(dataDir, kTeacherTable, dbf::Table::Mode::ReadOnly);
    std::map<std::tuple<int, int, int>, std::pair<std::string, std::string>> first;
    for (t.first(); !t.eof(); t.next()) {
        const TeacherName r = readTeacher(t);
        // try_emplace keeps the first record of a key, so a later record with the same part, grade
        // and class is ignored.
        first.try_emplace({r.part, r.grade, r.cls}, r.name, r.name2);
    }
    for (TeacherName& row : rows) {
        const auto it = first.find({row.part, row.grade, row.cls});
        // A row with no record gets empty names, replacing whatever it held.
        row.name = it == first.end() ? std::string() : it->second.first;
        row.name2 = it == first.end() ? std::string() : it->second.second;
    }
}

std::vector<TeacherName> LoadAllTeacherNames()
{
    dbf::Table t;
    t.open(dataDir, kTeacherTable, dbf::Table::Mode::ReadOnly);
    std::vector<TeacherName> out;
    out.reserve(t.recordCount());
    for (t.first(); !t.eof(); t.next()) out.push_back(readTeacher(t));
    return out;
}

void SaveTeacherNames(const std::vector<TeacherName>& rows)
{
    dbf::Table t;
    t.open(dataDir, kTeacherTable);
    t.setCachedUpdates(true);
    for (const TeacherName& row : rows) {
        // An existing record of the key is edited in place, so saving adds no second record for a
        // key already present.
        if (t.locate("SCODE;HAK;BAN", {row.part, row.grade, row.cls}))
            t.edit();
        else
            t.append();
        writeTeacher(t, row);
        t.post();
    }
    t.applyUpdates();
    t.setCachedUpdates(false);
}

}  // namespace setup
