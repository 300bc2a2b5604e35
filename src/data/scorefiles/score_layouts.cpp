/*
 * Builds the names and field lists of the per-subject score files. The name functions join the key
 * numbers in decimal and pad only the subject to two digits. Each field list starts from the
 * shared BAN and BUN fields and is built once in a function-local static. The reference it returns
 * stays valid for the rest of the program.
 */
#include "data/scorefiles/score_layouts.h"

#include <string>

namespace scorefiles {
namespace {

std::string twoDigits(int n)
{
    std::string s = std::to_string(n);
    // Pads only 0..9: 7 gives "07", 12 stays "12", and -3 stays "-3" with no zero added.
    return n >= 0 && n < 10 ? "0" + s : s;
}

std::string num(int n) { return std::to_string(n); }

dbf::FieldList slotKey()
{
    // Two digits each. Every field list starts with these, so BAN occupies record bytes 1-2 and
    // BUN bytes 3-4, after the deletion flag at 0.
    return {dbf::N("BAN", 2), dbf::N("BUN", 2)};
}

}  // namespace

std::string examScoreFileName(const ExamSubjectKey& k)
{
    // For exam 2, part 1, grade 3 and subject 12 this gives 2-1-3-12.dbf.
    return num(k.exam) + "-" + num(k.part) + "-" + num(k.grade) + "-" + twoDigits(k.subject) + ".dbf";
}

std::string performanceFileName(const ExamSubjectKey& k)
{
    // Exam and part are run together, and so are grade and subject: exam 2, part 1, grade 3 and
    // subject 12 give c21-312.dbf.
    return "c" + num(k.exam) + num(k.part) + "-" + num(k.grade) + twoDigits(k.subject) + ".dbf";
}

std::string gFileName(int part, int grade, int subject)
{
    return "g-" + num(part) + "-" + num(grade) + "-" + twoDigits(subject) + ".dbf";
}

std::string qFileName(int part, int grade, int subject)
{
    return "q-" + num(part) + "-" + num(grade) + "-" + twoDigits(subject) + ".dbf";
}

std::string hFileName(int part, int grade, int subject)
{
    return "h-" + num(part) + "-" + num(grade) + "-" + twoDigits(subject) + ".dbf";
}

const dbf::FieldList& examScoreFields()
{
    static const dbf::FieldList fields = [] {
        dbf::FieldList f = slotKey();
        // GEK starts at offset 5, and each N 8.4 field adds 8 bytes, which gives exam::kGEK
        // through kTSUM as 5, 13, 21, 29 and 37. EABS is then at 45, EIN at 47 and DAB at 79, so
        // the record is 79 + 50 = 129 bytes.
        for (const char* name : {"GEK", "JU", "SIL", "SPC", "TSUM"}) f.push_back(dbf::N(name, 8, 4));
        f.push_back(dbf::N("EABS", 1));
        f.push_back(dbf::N("SILABS", 1));
        for (const char* name : {"EIN", "SILIN", "HAPSAN", "JERNIP"}) f.push_back(dbf::N(name, 8, 4));
        f.push_back(dbf::C("DAB", 50));
        return f;
    }();
    return fields;
}

const dbf::FieldList& performanceFields()
{
    static const dbf::FieldList fields = [] {
        dbf::FieldList f = slotKey();
        // Index 0 is BAN because slotKey puts it first; only that descriptor's reserved byte is
        // changed.
        f[0].reserved12 = 0x01;   // as the suite's files have always carried it
        f.push_back(dbf::N("CHONG", 8, 4));
        f.push_back(dbf::N("AVER", 8, 4));
        // CHONG is at 5 and AVER at 13, so ITEM1 is at 21, and ITEMNAME is at 21 + 20 * 8 = 181,
        // the same as performance::itemOffset(21). With 20 more bytes the record is 201.
        for (int k = 1; k <= performance::kItems; ++k) f.push_back(dbf::N("ITEM" + num(k), 8, 4));
        f.push_back(dbf::C("ITEMNAME", 20));
        return f;
    }();
    return fields;
}

const dbf::FieldList& gFileFields()
{
    static const dbf::FieldList fields = [] {
        dbf::FieldList f = slotKey();
        for (const char* name : {"ONEHAB", "ONEJIB", "TWOHAB", "TWOJIB", "MALHAB", "MALJUM"})
            f.push_back(dbf::N(name, 8, 4));
        f.push_back(dbf::N("ONEPY", 6));
        f.push_back(dbf::N("TWOPY", 6));
        // The outer loop is the suffix, so the order is GRD11 DONG11 MEM11, then GRD12 and so on;
        // 2 + 6 + 2 + 18 + 3 gives the 31 fields.
        for (const char* xy : {"11", "12", "13", "21", "22", "23"})
            for (const char* name : {"GRD", "DONG", "MEM"}) f.push_back(dbf::N(std::string(name) + xy, 3));
        for (const char* name : {"MALGRD", "MALDONG", "MALMEM"}) f.push_back(dbf::N(name, 3));
        return f;
    }();
    return fields;
}

const dbf::FieldList& qFileFields()
{
    static const dbf::FieldList fields = [] {
        dbf::FieldList f = slotKey();
        // Six fields per suffix, adding 38 bytes each: 2 + 36 = 38 fields and a record of 1 + 4 +
        // 6 * 38 = 233 bytes.
        for (const std::string xy : {"11", "12", "13", "21", "22", "23"}) {
            f.push_back(dbf::N("JUM" + xy, 8));
            f.push_back(dbf::N("TJUM" + xy, 8));
            f.push_back(dbf::N("AVE" + xy, 8, 1));
            f.push_back(dbf::N("STD" + xy, 8, 1));
            f.push_back(dbf::N("GRD" + xy, 2));
            f.push_back(dbf::N("MEM" + xy, 4));
        }
        return f;
    }();
    return fields;
}

const dbf::FieldList& hFileFields()
{
    static const dbf::FieldList fields = [] {
        dbf::FieldList f = slotKey();
        // All of semester 1's seven fields come before semester 2's: 2 + 14 = 16 fields, and each
        // group adds 26 bytes, so the record is 1 + 4 + 2 * 26 = 57 bytes.
        for (const std::string s : {"1", "2"}) {
            f.push_back(dbf::N("WHAN" + s, 8, 4));
            f.push_back(dbf::N("OGRD" + s, 4));
            f.push_back(dbf::N("ODONG" + s, 4));
            f.push_back(dbf::N("OGIJUN" + s, 1));
            f.push_back(dbf::N("EGRD" + s, 4));
            f.push_back(dbf::N("EDONG" + s, 4));
            f.push_back(dbf::N("EGIJUN" + s, 1));
        }
        return f;
    }();
    return fields;
}

}  // namespace scorefiles
