/*
 * Reads subname.dbf read-only for the tie-break rules. LoadTieSubjects selects the offered rows of
 * one part, grade and semester and gathers them into a name array indexed by code.
 * ReadSubjectOffers copies the numbers of every row in table order. Each call opens the table
 * anew, and nothing is kept between calls.
 */
#include "data/tiebreak/tie_subjects.h"

#include "common/dbf/query.h"

#include <array>

namespace tiebreak {

namespace {
constexpr const char* kSubjectTable = "subname.dbf";
}

std::vector<TieSubject> LoadTieSubjects(const std::string& folder, int part, int grade, int semester)
{
    dbf::Table table;
    table.open(folder, kSubjectTable, dbf::Table::Mode::ReadOnly);
    // In this table GAMOK holds the subject name and SGCODE its code.
    const dbf::FieldRef nameField = table.fieldRef("GAMOK"), codeField = table.fieldRef("SGCODE");
    const std::vector<dbf::Row> rows =
        dbf::select(table,
                    {{"SCODE", dbf::Op::Equal, part},
                     {"HAK", dbf::Op::Equal, grade},
                     {semester == 2 ? "TWOSUM" : "ONESUM", dbf::Op::Equal, 1}},
                    dbf::SelectOptions({"ORDER1"}));

    // Indexed by code with entry 0 unused: filling it in ORDER1 order lets a later row of the same
    // code overwrite an earlier one, and walking it by index gives ascending codes.
    std::array<std::string, kMaxSubjectCode + 1> names;
    for (const dbf::Row& row : rows) {
        const int code = row.asInteger(codeField);
        // Codes outside 1..99 are dropped, which also keeps the index within the array.
        if (code >= 1 && code <= kMaxSubjectCode) names[code] = row.asTrimmed(nameField);
    }
    std::vector<TieSubject> out;
    for (int code = 1; code <= kMaxSubjectCode; ++code)
        if (!names[code].empty()) out.push_back({code, names[code]});
    return out;
}

std::string subjectNameOf(const std::vector<TieSubject>& subjects, int code)
{
    // Linear search; the first entry with the code wins.
    for (const TieSubject& s : subjects)
        if (s.code == code) return s.name;
    return {};
}

std::vector<SubjectOffer> ReadSubjectOffers(const std::string& folder)
{
    dbf::Table table;
    table.open(folder, kSubjectTable, dbf::Table::Mode::ReadOnly);
    const dbf::FieldRef part = table.fieldRef("SCODE"), grade = table.fieldRef("HAK"), code = table.fieldRef("SGCODE"),
                        one = table.fieldRef("ONESUM"), two = table.fieldRef("TWOSUM");
    std::vector<SubjectOffer> out;
    // Walks the whole table with first and next, so the result follows the table's own order.
    for (table.first(); !table.eof(); table.next())
        out.push_back({table.asInteger(part), table.asInteger(grade), table.asInteger(code), table.asInteger(one),
                       table.asInteger(two)});
    return out;
}

}  // namespace tiebreak
