/*
 * Reads and writes the single school record of school.dbf, mapping table fields to School members
 * through tables of member pointers. It also converts a few packed or coded values between their
 * stored and shown forms. SchoolRecord keeps the record as last read (stored) beside the editable
 * copy (values). post writes only the fields that differ, appends when the table has no record,
 * and then rereads so both copies match the table again. The free readers open the table read-only
 * on each call and use its first record.
 */
#include "setup/school_record.h"

#include "common/dbf/query.h"
#include "common/dbf/table.h"
#include "common/text/cp949.h"

#include <algorithm>

namespace setup {
namespace {

constexpr const char* kTable = "school.dbf";

struct TextField {
    const char* name;
    std::string School::*member;
};
struct NumberField {
    const char* name;
    int School::*member;
};

// These two lists drive both readCurrent and writeChanged, so a field added here is both read and
// written.
const TextField kTexts[] = {
    {"SNAME", &School::name},      {"SCODE", &School::speedCode}, {"ZIP", &School::zip},
    {"JUSO", &School::address},    {"TEL", &School::tel},         {"JANG", &School::principal},
    {"GAM", &School::vicePrincipal}, {"BIGO", &School::bigo},     {"GITA", &School::gita},
};

const NumberField kNumbers[] = {
    {"CHOIDAE", &School::partCount}, {"BANGSIK", &School::totalMethod}, {"BG", &School::bg},
    {"SM", &School::sm},             {"KONG", &School::kong},           {"ILL", &School::ill},
    {"SAGO", &School::sago},         {"SANGGO", &School::sanggo},       {"MUDAN", &School::mudan},
    {"ETC", &School::etc},           {"SPC", &School::spc},             {"ALLKONG", &School::allKong},
    {"ALLILL", &School::allIll},     {"ALLETC", &School::allEtc},       {"CTYPE", &School::cardType},
    {"RTYPE", &School::readerType},  {"RPORT", &School::port},
};

// Table fields are numbered from 1. For example, index 0 maps to GOSA1, SANG1 and SANG1J.
std::string examField(int i) { return "GOSA" + std::to_string(i + 1); }
std::string basisField(int i) { return "SANG" + std::to_string(i + 1); }
std::string thresholdField(int i) { return "SANG" + std::to_string(i + 1) + "J"; }

School readCurrent(const dbf::Table& t)
{
    School s;
    // With no current record, every member keeps its default.
    if (!t.hasRecord()) return s;
    for (const TextField& f : kTexts) s.*f.member = t.asString(f.name);
    for (const NumberField& f : kNumbers) s.*f.member = t.asInteger(f.name);
    for (int i = 0; i < kExamNameCount; ++i) s.examNames[i] = t.asString(examField(i));
    for (int i = 0; i < kAwardCount; ++i) {
        s.awardBasis[i] = t.asInteger(basisField(i));
        s.awardThreshold[i] = t.asInteger(thresholdField(i));
    }
    return s;
}

// Sets on the record being edited every field whose value differs.
void writeChanged(dbf::Table& t, const School& now, const School& before)
{
    for (const TextField& f : kTexts)
        if (now.*f.member != before.*f.member) t.setString(f.name, now.*f.member);
    for (const NumberField& f : kNumbers)
        if (now.*f.member != before.*f.member) t.setInteger(f.name, now.*f.member);
    for (int i = 0; i < kExamNameCount; ++i)
        if (now.examNames[i] != before.examNames[i]) t.setString(examField(i), now.examNames[i]);
    for (int i = 0; i < kAwardCount; ++i) {
        if (now.awardBasis[i] != before.awardBasis[i]) t.setInteger(basisField(i), now.awardBasis[i]);
        if (now.awardThreshold[i] != before.awardThreshold[i])
            t.setInteger(thresholdField(i), now.awardThreshold[i]);
    }
}

// Drops every space, inner ones included, then cuts the result to width bytes. For example, "A B
// C" with width 2 becomes "AB".
std::string withoutBlanks(std::string_view typed, std::size_t width)
{
    std::string out;
    for (char c : typed)
        if (c != ' ') out += c;
    return txt::cutBytes(out, width);
}

}  // namespace

std::optional<School> readSchool(const std::string& folder)
{
    dbf::Table t;
    t.open(folder, kTable, dbf::Table::Mode::ReadOnly);
    t.first();
    if (!t.hasRecord()) return std::nullopt;
    return readCurrent(t);
}

std::optional<std::string> readSchoolName(const std::string& folder)
{
    dbf::Table t;
    t.open(folder, kTable, dbf::Table::Mode::ReadOnly);
    t.first();
    if (!t.hasRecord()) return std::nullopt;
    return txt::trim(t.asString("SNAME"));
}

int readNamedSchoolCardType(const std::string& folder)
{
    dbf::Table t;
    t.open(folder, kTable, dbf::Table::Mode::ReadOnly);
    // The first record with a non-empty SNAME decides, so earlier empty records are passed over.
    // If there is no such record, the result is 0.
    const std::vector<dbf::Row> rows = dbf::select(t, {{"SNAME", dbf::Op::NotEqual, dbf::Value("")}});
    return rows.empty() ? 0 : rows.front().integer("CTYPE");
}

struct SchoolRecord::Impl {
    dbf::Table table;
    School stored;
};

SchoolRecord::SchoolRecord() : d(std::make_unique<Impl>()) {}
SchoolRecord::~SchoolRecord() = default;
SchoolRecord::SchoolRecord(SchoolRecord&&) noexcept = default;
SchoolRecord& SchoolRecord::operator=(SchoolRecord&&) noexcept = default;

void SchoolRecord::open(const std::string& folder)
{
    d->table.open(folder, kTable);
    d->table.first();
    d->stored = readCurrent(d->table);
    values = d->stored;
}

void SchoolRecord::close()
{
    d->table.close();
}

bool SchoolRecord::isOpen() const { return d->table.isOpen(); }

bool SchoolRecord::hasRecord() const { return d->table.isOpen() && d->table.hasRecord(); }

const School& SchoolRecord::stored() const { return d->stored; }

void SchoolRecord::post()
{
    // Nothing is written while values equals the copy last read.
    if (!changed()) return;
    dbf::Table& t = d->table;
    t.first();
    // The record is always the table's first one. An empty table gets one appended; otherwise the
    // first record is edited.
    const bool appending = !t.hasRecord();
    if (appending)
        t.append();
    else
        t.edit();
    try {
        writeChanged(t, values, d->stored);
        t.post();
    } catch (...) {
        if (t.isEditing()) t.cancel();
        throw;
    }
    // Rereading after the post makes stored and values show what the table now holds.
    t.first();
    d->stored = readCurrent(t);
    values = d->stored;
}

std::size_t updateSchoolPartCount(const std::string& folder, int count)
{
    dbf::Table t;
    t.open(folder, kTable);
    // With no conditions, CHOIDAE is set in every record of the table, and the number of records
    // updated is returned.
    return dbf::updateWhere(t, {}, {{"CHOIDAE", dbf::Value(count)}});
}

Bigo unpackBigo(std::string_view text)
{
    // Three values share one number. For example, 10305 gives academic true, ruleB 3 and ruleC 5.
    // A negative leading number counts as 0.
    const long value = std::max(0L, txt::leadingNumber(text));
    return {value >= 10000, static_cast<int>((value % 10000) / 100), static_cast<int>(value % 100)};
}

std::string packBigo(const Bigo& bigo)
{
    // This inverts unpackBigo only while ruleB and ruleC stay within 0 to 99. For example,
    // academic with ruleB 3 and ruleC 5 gives "10305".
    return std::to_string((bigo.academic ? 10000 : 0) + 100 * bigo.ruleB + bigo.ruleC);
}

int regionOfZip(std::string_view zip)
{
    const int code = txt::leadingInt(zip);
    // Only codes from 1 to kRegionCount are region numbers; any other code gives 0.
    return code >= 1 && code <= kRegionCount ? code : 0;
}

bool zipHoldsPostalCode(std::string_view zip)
{
    const std::string t = txt::trim(zip);
    // A zip holds a postal code only when it is non-blank, is not "0", and does not read as a
    // region number.
    return !t.empty() && t != "0" && regionOfZip(t) == 0;
}

int itemOfCode(int code) { return code - 1; }

// Turns a 1-based code into a 0-based item, with code 0 treated as 1: codes 0 and 1 give item 0,
// and code 3 gives item 2.
int itemOfCodeZeroAsOne(int code) { return (code == 0 ? 1 : code) - 1; }

int itemOfSpeedCode(std::string_view code)
{
    const int c = txt::leadingInt(code);
    // Codes 1 to 3 give items 0 to 2; any other code gives item 0.
    return (c < 1 || c > 3 ? 1 : c) - 1;
}

int itemOfRoundingCode(std::string_view code) { return itemOfCodeZeroAsOne(txt::leadingInt(code)); }

// Principal names are stored without spaces in at most 10 bytes, and vice-principal names in at
// most 20.
std::string principalForStore(std::string_view typed) { return withoutBlanks(typed, 10); }
std::string vicePrincipalForStore(std::string_view typed) { return withoutBlanks(typed, 20); }

}  // namespace setup
