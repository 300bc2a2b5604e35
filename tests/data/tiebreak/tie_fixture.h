// A year folder for the tie-break tests: subname.dbf and dab.dbf from rows
// given here, and newdong.dbf read back with the tests' own dBASE reader.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/tiebreak/tie_rule.h"
#include "data/year_context.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tietest {

using testsupport::k;

// One subject row: part, grade, name (UTF-8), code, print order, offered in
// semester 1 and 2 (texts as stored; "" leaves a field blank).
struct Subject {
    std::string part, grade, name, code, order, sem1, sem2;
};

// dab.dbf as the year folder's template has it: the key, the answer key,
// 50 point values N6.2, and the totals.
inline dbf::FieldList dabLayout()
{
    dbf::FieldList f = {dbf::N("SCODE", 4), dbf::N("HAK", 4), dbf::N("GOSA", 4), dbf::N("SGCODE", 4), dbf::C("DAB", 50)};
    for (int q = 1; q <= 50; ++q) f.push_back(dbf::N("POINT" + std::to_string(q), 6, 2));
    f.push_back(dbf::C("ORAND", 50));
    for (const char* t : {"GEK", "SIL", "JU", "TSUM"}) f.push_back(dbf::N(t, 6, 2));
    return f;
}

// One dab.dbf row: key and the first point values (the rest blank).
struct Points {
    int part, grade, exam, subject;
    std::vector<std::string> points;
};

// A program folder of the test's own and the year context of its 2024 year
// folder (the test's own value, not the running program's), which holds an
// empty dab.dbf.
class Year {
public:
    Year()
    {
        context_.setProgramFolder(dir_.path());
        context_.setYear(2024);
        std::filesystem::create_directories(context_.dataDir());
        writePoints({});
    }
    const data::YearContext& context() const { return context_; }
    const std::string& folder() const { return context_.dataDir(); }
    std::string file(const std::string& name) const { return folder() + name; }

    void writeSubjects(const std::vector<Subject>& rows) const
    {
        const dbf::FieldList layout = {dbf::N("SCODE", 4), dbf::N("HAK", 4),   dbf::C("GAMOK", 30), dbf::N("SGCODE", 4),
                                       dbf::C("KGCODE", 5), dbf::N("UNIT1", 4), dbf::N("SELECTG", 4), dbf::N("CALU", 4),
                                       dbf::N("ORDER1", 4), dbf::N("ONESUM", 4), dbf::N("TWOSUM", 4)};
        std::vector<std::vector<std::string>> records;
        for (const Subject& s : rows)
            records.push_back({s.part, s.grade, k(s.name.c_str()), s.code, "0", "1", "0", "1", s.order, s.sem1, s.sem2});
        dbf::createTable(file("subname.dbf"), layout, records);
    }

    void writePoints(const std::vector<Points>& rows) const
    {
        std::vector<std::vector<std::string>> records;
        for (const Points& p : rows) {
            std::vector<std::string> r = {std::to_string(p.part), std::to_string(p.grade), std::to_string(p.exam),
                                          std::to_string(p.subject), ""};
            for (int q = 0; q < 50; ++q) r.push_back(q < static_cast<int>(p.points.size()) ? p.points[q] : "");
            records.push_back(std::move(r));
        }
        dbf::createTable(file("dab.dbf"), dabLayout(), records);
    }

private:
    testsupport::TempDir dir_;
    data::YearContext context_;
};

// newdong.dbf as a sibling program reads it: every live row, each field's
// text trimmed of blanks.
using FileRow = std::map<std::string, std::string>;
inline std::vector<FileRow> readRules(const std::string& folder)
{
    dbfcheck::File f(folder + "newdong.dbf");
    std::vector<FileRow> out;
    for (unsigned long r = 0; r < f.count(); ++r) {
        if (f.deleted(r)) continue;
        FileRow row;
        for (int i = 0; i < f.fieldCount(); ++i) row[f.fieldDef(i).name] = txt::trim(f.field(r, i));
        out.push_back(std::move(row));
    }
    return out;
}

// The texts a row holds for a rule written in full: ranks as whole numbers,
// point values and minimums as their general decimal text (4, 4.5, 2.75).
inline FileRow ruleTexts(const tiebreak::TieRule& r)
{
    auto whole = [](int v) { return std::to_string(v); };
    auto general = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", v);
        return std::string(buf);
    };
    FileRow row = {{"ALLNOT", whole(r.allnot)}, {"STEP1", whole(r.step1)}, {"STEP2", whole(r.step2)},
                   {"STEP3", whole(r.step3)},   {"STEP4", whole(r.step4)}, {"STEP5", whole(r.step5)},
                   {"JIPIL", whole(r.jipil)},   {"SUHANG", whole(r.suhang)}, {"JMAL", whole(r.jmal)},
                   {"JMIDL", whole(r.jmidl)},   {"MALP", whole(r.malp)},   {"MALMINI", general(r.malMini)},
                   {"MIDLP", whole(r.midlp)},   {"MIDLMINI", general(r.midlMini)}};
    for (int i = 0; i < 16; ++i) row["SU" + std::to_string(i + 1)] = whole(r.su[i]);
    for (int n = 0; n < 3; ++n) {
        row["MALP" + std::to_string(n + 1)] = general(r.malPoints[n]);
        row["MIDLP" + std::to_string(n + 1)] = general(r.midlPoints[n]);
    }
    return row;
}

// A whole row: the key and the rule.
inline FileRow rowTexts(int semester, int part, int grade, int subject, const tiebreak::TieRule& r)
{
    FileRow row = ruleTexts(r);
    row["HAKGI"] = std::to_string(semester);
    row["PART"] = std::to_string(part);
    row["HAK"] = std::to_string(grade);
    row["GAMOK"] = std::to_string(subject);
    return row;
}

// Scheme 2 first, then scheme 1: the example of the printed table.
inline tiebreak::TieRule schemeTwoFirst()
{
    tiebreak::TieRule r;
    r.step2 = 1;
    r.step1 = 2;
    r.jmal = 1;
    r.jmidl = 2;
    r.su[0] = 3;
    r.jipil = 1;
    r.suhang = 2;
    return r;
}

// Priorities 2, 1, 3; point values 5, 4, 3 down to 4: the criteria are
// items 5, 3, 2, 1, 21, 22.
inline tiebreak::TieRule pointOrderExample()
{
    tiebreak::TieRule r;
    r.step1 = 2;
    r.step2 = 1;
    r.step3 = 3;
    r.jipil = 2;
    r.suhang = 1;
    r.jmal = 2;
    r.su[0] = 1;
    r.malp = 1;
    r.malPoints = {5, 4, 3};
    r.malMini = 4;
    return r;
}

}  // namespace tietest
