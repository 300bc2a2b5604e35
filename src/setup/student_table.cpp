/*
 * Reads and writes classes of student.dbf in the data folder and holds the code lists for status,
 * sex, skill and job that are shown by name. A class loads as its students with a positive status
 * and a place number in range. It saves by renumbering the given places 1 to n and checking every
 * number against its field. It then edits the record already holding each number or appends a new
 * one. Whole parts, or single grades of a part, can have their records deleted or their addresses
 * blanked.
 */
#include "setup/student_table.h"

#include "common/dbf/field.h"
#include "common/dbf/query.h"
#include "common/dbf/table.h"
#include "common/globals.h"
#include "common/text/cp949.h"

#include <unordered_map>

namespace setup {
namespace {

constexpr const char* kFile = "student.dbf";

constexpr const char* SCODE = "SCODE";
constexpr const char* HAK = "HAK";
constexpr const char* BAN = "BAN";
constexpr const char* BUN = "BUN";
constexpr const char* NAME = "NAME";
constexpr const char* JAEHAK = "JAEHAK";
constexpr const char* JUMIN = "JUMIN";
constexpr const char* SEX = "SEX";
constexpr const char* SKILL = "SKILL";
constexpr const char* JOB = "JOB";
constexpr const char* SEBU = "SEBU";
constexpr const char* ORINUM = "ORINUM";
constexpr const char* NEISNUM = "NEISNUM";
constexpr const char* ZIP = "ZIP";
constexpr const char* JUSO = "JUSO";
constexpr const char* BOHOJA = "BOHOJA";
constexpr const char* BIGO = "BIGO";
constexpr const char* GITA = "GITA";

// Each UTF-8 literal is converted with txt::fromUtf8, and a name's position gives its code,
// starting at 1.
CodeList makeList(std::initializer_list<const char*> utf8)
{
    CodeList list;
    for (const char* n : utf8) list.names.push_back(txt::fromUtf8(n));
    return list;
}

dbf::Conditions classWhere(int part, int grade, int cls)
{
    return {{SCODE, dbf::Op::Equal, part}, {HAK, dbf::Op::Equal, grade}, {BAN, dbf::Op::Equal, cls}};
}

dbf::Conditions partWhere(int part, int grade)
{
    dbf::Conditions where = {{SCODE, dbf::Op::Equal, part}};
    // A grade of 0 or less drops the grade condition, so the whole part matches.
    if (grade > 0) where.push_back({HAK, dbf::Op::Equal, grade});
    return where;
}

Student fromRow(const dbf::Row& r)
{
    Student s;
    s.scode = r.integer(SCODE);
    s.hak = r.integer(HAK);
    s.ban = r.integer(BAN);
    s.bun = r.integer(BUN);
    // Texts are trimmed on the right only, so leading spaces stay.
    s.name = txt::trimRight(r.raw(NAME));
    s.jaehak = r.integer(JAEHAK);
    s.jumin = txt::trimRight(r.raw(JUMIN));
    s.sex = r.integer(SEX);
    s.skill = r.integer(SKILL);
    s.job = r.integer(JOB);
    s.sebu = r.integer(SEBU);
    s.orinum = txt::trimRight(r.raw(ORINUM));
    s.neisnum = txt::trimRight(r.raw(NEISNUM));
    s.zip = txt::trimRight(r.raw(ZIP));
    s.juso = txt::trimRight(r.raw(JUSO));
    s.bohoja = txt::trimRight(r.raw(BOHOJA));
    s.bigo = txt::trimRight(r.raw(BIGO));
    s.gita = txt::trimRight(r.raw(GITA));
    return s;
}

// Writes one place into the record being edited or appended.
void setPlace(dbf::Table& t, const Student& s)
{
    // BIGO and GITA are read by fromRow but not written here, so an edited record keeps its own
    // values.
    t.setInteger(SCODE, s.scode);
    t.setInteger(HAK, s.hak);
    t.setInteger(BAN, s.ban);
    t.setInteger(BUN, s.bun);
    t.setString(NAME, s.name);
    t.setInteger(JAEHAK, s.jaehak);
    t.setString(JUMIN, s.jumin);
    t.setInteger(SEX, s.sex);
    t.setInteger(SKILL, s.skill);
    t.setInteger(JOB, s.job);
    t.setInteger(SEBU, s.sebu);
    t.setString(ORINUM, s.orinum);
    t.setString(NEISNUM, s.neisnum);
    t.setString(ZIP, s.zip);
    t.setString(JUSO, s.juso);
    t.setString(BOHOJA, s.bohoja);
}

// Every number of every place is checked against its field before the first
// record is written, so a value that does not fit stops the save with
// nothing of the class written (texts are cut to their fields, never refused).
void checkPlaces(const dbf::Table& t, const std::vector<Student>& places)
{
    // The encoded bytes are thrown away. Only encodeInteger's failure on a value the field cannot
    // hold matters here.
    const auto layout = t.layout();
    const auto check = [&](const char* field, int value) {
        dbf::encodeInteger(layout->fields[layout->require(field)], value);
    };
    for (const Student& s : places) {
        check(SCODE, s.scode);
        check(HAK, s.hak);
        check(BAN, s.ban);
        check(BUN, s.bun);
        check(JAEHAK, s.jaehak);
        check(SEX, s.sex);
        check(SKILL, s.skill);
        check(JOB, s.job);
        check(SEBU, s.sebu);
    }
}

}  // namespace

std::string CodeList::name(int code) const
{
    // Codes start at 1; code 0 or any code past the end gives an empty name.
    return code >= 1 && code <= size() ? names[code - 1] : std::string();
}

int CodeList::code(std::string_view displayName) const
{
    // For example, the second name gives 2, and an unknown name gives 0.
    for (int i = 0; i < size(); ++i)
        if (names[i] == displayName) return i + 1;
    return 0;
}

const CodeList& statusCodes()
{
    static const CodeList list =
        makeList({"재학", "전입", "편입학", "재입학", "복학", "휴학", "자퇴", "전출", "유예"});
    return list;
}

const CodeList& sexCodes()
{
    static const CodeList list = makeList({"남", "여"});
    return list;
}

const CodeList& skillCodes()
{
    static const CodeList list = makeList({"일반학생", "특기생A", "특기생B", "특기생C", "특기생D", "특기생E"});
    return list;
}

const CodeList& jobCodes()
{
    static const CodeList list = makeList({"일반학생", "직업반"});
    return list;
}

void applyStatusRules(Student& s)
{
    // Statuses from kStatusLeave to kStatusTransferredOut clear skill, job and sebu; deferred
    // clears only skill.
    if (s.jaehak >= kStatusLeave && s.jaehak <= kStatusTransferredOut) {
        s.skill = 0;
        s.job = 0;
        s.sebu = 0;
    } else if (s.jaehak == kStatusDeferred) {
        s.skill = 0;
    }
}

std::vector<Student> LoadClassStudents(int part, int grade, int cls)
{
    dbf::Table t;
    t.open(dataDir, kFile, dbf::Table::Mode::ReadOnly);
    std::vector<Student> out;
    for (const dbf::Row& r : dbf::select(t, classWhere(part, grade, cls))) {
        // Records with JAEHAK 0 or below, or a place number outside 1 to kRosterPlaces, are left
        // out.
        if (r.integer(JAEHAK) <= 0) continue;
        const int bun = r.integer(BUN);
        if (bun < 1 || bun > kRosterPlaces) continue;
        out.push_back(fromRow(r));
    }
    return out;
}

void SaveClassStudents(int part, int grade, int cls, std::vector<Student> places)
{
    dbf::Table t;
    t.open(dataDir, kFile);
    for (std::size_t i = 0; i < places.size(); ++i) {
        Student& s = places[i];
        // Place i gets BUN i+1 whatever number it carried, and its class key is forced to the
        // arguments, so the vector's order becomes the class order.
        s.scode = part;
        s.hak = grade;
        s.ban = cls;
        s.bun = static_cast<int>(i) + 1;
    }
    // Checking runs before the first write, so a number that does not fit leaves the table
    // untouched.
    checkPlaces(t, places);

    // The first record of each number, as a locate by the four key fields finds it.
    std::unordered_map<int, std::uint32_t> existing;
    for (const dbf::Row& r : dbf::select(t, classWhere(part, grade, cls))) {
        // Blank BUN fields are ignored, and only whole numbers from 1 to the count of places map
        // to a record. emplace keeps the first record for a repeated number. For example, with 30
        // places, BUN 31 or 2.5 is passed over and its record stays as it is.
        if (r.isEmpty(BUN)) continue;
        const double n = r.number(BUN);
        if (n >= 1 && n <= static_cast<double>(places.size()) && n == static_cast<int>(n))
            existing.emplace(static_cast<int>(n), r.recordIndex());
    }
    for (const Student& s : places) {
        // Numbers that already have a record are overwritten in place, and the rest are appended.
        // Records past the new count are not touched.
        if (auto it = existing.find(s.bun); it != existing.end()) {
            t.go(it->second);
            t.edit();
        } else {
            t.append();
        }
        setPlace(t, s);
        t.post();
    }
}

std::size_t DeleteRosterRecords(int part, int grade)
{
    dbf::Table t;
    t.open(dataDir, kFile);
    // Deletes every record of the part, or of one grade of it when grade is above 0, and returns
    // how many were deleted.
    return dbf::deleteWhere(t, partWhere(part, grade));
}

std::size_t ClearRosterAddresses(int part, int grade)
{
    dbf::Table t;
    t.open(dataDir, kFile);
    // Blanks ZIP and JUSO together under the same part and grade conditions, returning how many
    // records changed.
    return dbf::updateWhere(t, partWhere(part, grade), {{ZIP, dbf::Value("")}, {JUSO, dbf::Value("")}});
}

}  // namespace setup
