/*
 * Holds every read and write of school.dbf behind one RecordBinding that maps School members to
 * their field names. The free functions each open their own table for one read or one update.
 * SchoolRecord keeps the table open with bound fields and a stored snapshot. The window edits
 * `values`, and post() writes the differences and then re-reads the snapshot. Helpers pack BIGO,
 * list regions, map stored codes to list items and prepare names for storage.
 */
#include "data/school/school_record.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/record_binding.h"
#include "data/year_context.h"

#include <algorithm>

namespace data {
namespace {

constexpr const char* kTable = "school.dbf";

const RecordBinding<School>& binding()
{
    // A lambda initializer is used because the GOSA and SANG fields are registered in loops; it
    // runs once.
    static const auto b = [] {
        RecordBinding<School> r;
        r.text("SNAME", &School::name)
            .text("SCODE", &School::speedCode)
            .text("ZIP", &School::zip)
            .text("JUSO", &School::address)
            .text("TEL", &School::tel)
            .text("JANG", &School::principal)
            .text("GAM", &School::vicePrincipal)
            .text("BIGO", &School::bigo)
            .text("GITA", &School::gita)
            .number("CHOIDAE", &School::partCount)
            .number("BANGSIK", &School::totalMethod)
            .number("BG", &School::bg)
            .number("SM", &School::sm)
            .number("KONG", &School::kong)
            .number("ILL", &School::ill)
            .number("SAGO", &School::sago)
            .number("SANGGO", &School::sanggo)
            .number("MUDAN", &School::mudan)
            .number("ETC", &School::etc)
            .number("SPC", &School::spc)
            .number("ALLKONG", &School::allKong)
            .number("ALLILL", &School::allIll)
            .number("ALLETC", &School::allEtc)
            .number("CTYPE", &School::cardType)
            .number("RTYPE", &School::readerType)
            .number("RPORT", &School::port);
        // GOSA1..GOSA9 map to examNames[0..8] through accessors that capture i by value.
        for (int i = 0; i < kExamNameCount; ++i)
            r.textAt("GOSA" + std::to_string(i + 1), [i](auto& s) -> auto& { return s.examNames[i]; });
        for (int i = 0; i < kAwardCount; ++i) {
            const std::string award = "SANG" + std::to_string(i + 1);
            // For i = 0: SANG1 binds awardBasis[0] and SANG1J binds awardThreshold[0].
            r.numberAt(award, [i](auto& s) -> auto& { return s.awardBasis[i]; });
            r.numberAt(award + "J", [i](auto& s) -> auto& { return s.awardThreshold[i]; });
        }
        return r;
    }();
    return b;
}

std::string withoutBlanks(std::string_view typed, std::size_t width)
{
    std::string out;
    for (char c : typed)
        if (c != ' ') out += c;
    // Blanks are dropped before cutting, so the byte width counts only kept characters: "A B C"
    // with width 10 gives "ABC".
    return txt::cutBytes(out, width);
}

}  // namespace

bool schoolTableExists(const YearContext& year) { return fileops::existsCaseInsensitive(year.dataDir(), kTable); }

std::optional<School> readSchool(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTable, dbf::Table::Mode::ReadOnly);
    // Only the first record counts; an empty table gives nullopt instead of a School.
    t.first();
    if (!t.hasRecord()) return std::nullopt;
    return binding().bind(t).read(t);
}

bool loadSchool(YearContext& year)
{
    if (!schoolTableExists(year)) return false;
    if (const auto school = readSchool(year)) year.takeSchool(*school);   // an empty table leaves the values as they are
    return true;
}

std::optional<std::string> readSchoolName(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTable, dbf::Table::Mode::ReadOnly);
    t.first();
    if (!t.hasRecord()) return std::nullopt;
    return t.asTrimmed(binding().name(&School::name));
}

int readNamedSchoolCardType(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTable, dbf::Table::Mode::ReadOnly);
    const std::vector<dbf::Row> rows =
        dbf::select(t, {{binding().name(&School::name), dbf::Op::NotEqual, dbf::Value("")}});
    return rows.empty() ? 0 : rows.front().integer(binding().name(&School::cardType));
}

struct SchoolRecord::Impl {
    dbf::Table table;
    // Empty until open() binds it to the opened table; readCurrent(), post() and widthOf() rely on
    // it.
    std::optional<RecordBinding<School>::Bound> fields;
    School stored;

    // An empty table reads as a default School, so stored and values still compare equal.
    School readCurrent() const { return table.hasRecord() ? fields->read(table) : School{}; }
};

SchoolRecord::SchoolRecord() : d(std::make_unique<Impl>()) {}
SchoolRecord::~SchoolRecord() = default;
SchoolRecord::SchoolRecord(SchoolRecord&&) noexcept = default;
SchoolRecord& SchoolRecord::operator=(SchoolRecord&&) noexcept = default;

void SchoolRecord::open(const YearContext& year)
{
    d->table.open(year.dataDir(), kTable);
    d->fields = binding().bind(d->table);
    d->table.first();
    d->stored = d->readCurrent();
    // values starts equal to stored, so changed() stays false until the window edits something.
    values = d->stored;
}

void SchoolRecord::close()
{
    d->table.close();
}

bool SchoolRecord::isOpen() const { return d->table.isOpen(); }

bool SchoolRecord::hasRecord() const { return d->table.isOpen() && d->table.hasRecord(); }

const School& SchoolRecord::stored() const { return d->stored; }

int SchoolRecord::widthOf(const std::string& valuesText) const
{
    return d->table.isOpen() && d->fields ? d->fields->textWidth(values, valuesText) : 0;
}

void SchoolRecord::post()
{
    // With nothing changed, no append happens, so an empty table stays empty.
    if (!changed()) return;
    dbf::Table& t = d->table;
    t.first();
    // An empty table gets its first record by append; otherwise the first record is edited in
    // place.
    const bool appending = !t.hasRecord();
    if (appending)
        t.append();
    else
        t.edit();
    try {
        // Given both values and stored, only the fields that differ are written.
        d->fields->writeChanged(t, values, d->stored);
        t.post();
    } catch (...) {
        // The edit is cancelled before rethrowing; stored and values are untouched, so a retry
        // sees the same differences.
        if (t.isEditing()) t.cancel();
        throw;
    }
    // Re-reading makes stored match the file as written, and values is reset to it.
    t.first();
    d->stored = d->readCurrent();
    values = d->stored;
}

std::size_t updateSchoolPartCount(const YearContext& year, int count)
{
    dbf::Table t;
    t.open(year.dataDir(), kTable);
    // An empty condition list selects every record.
    return dbf::updateWhere(t, {}, {{binding().name(&School::partCount), dbf::Value(count)}});
}

Bigo unpackBigo(std::string_view text)
{
    // "10305" unpacks to academic true, ruleB 3 and ruleC 5; a negative leading number reads as 0.
    const long value = std::max(0L, txt::readLeadingInteger(text));
    return {value >= 10000, static_cast<int>((value % 10000) / 100), static_cast<int>(value % 100)};
}

std::string packBigo(const Bigo& bigo)
{
    // {true, 3, 5} packs to 10000 + 300 + 5, that is "10305".
    return std::to_string((bigo.academic ? 10000 : 0) + 100 * bigo.ruleB + bigo.ruleC);
}

const std::vector<std::string>& regionItems()
{
    // Built once, each UTF-8 literal converted to CP949; item 0 is the prompt and items 1..18
    // match kRegionCount.
    static const std::vector<std::string> items = [] {
        std::vector<std::string> out;
        for (const char* name : {"선택해주세요", "서울", "인천", "부산", "대전", "대구", "광주", "울산", "경기", "경북",
                                 "경남", "충북", "충남", "전북", "전남", "제주", "강원", "세종", "해외및기타"})
            out.push_back(txt::fromUtf8(name));
        return out;
    }();
    return items;
}

int regionOfZip(std::string_view zip)
{
    const int code = txt::readLeadingInt(zip);
    // "7" gives 7; "135-080" reads as 135, which is above 18, so it gives 0.
    return code >= 1 && code <= kRegionCount ? code : 0;
}

bool zipHoldsPostalCode(std::string_view zip)
{
    const std::string t = txt::trim(zip);
    // "0" is excluded because it means no region; "12" is a region code, while "135-080" counts as
    // a postal code.
    return !t.empty() && t != "0" && regionOfZip(t) == 0;
}

// Code 0 gives -1, which means no choice.
int itemOfCode(int code) { return code - 1; }

// 0 and 1 both give item 0; 3 gives item 2.
int itemOfCodeZeroAsOne(int code) { return (code == 0 ? 1 : code) - 1; }

int itemOfSpeedCode(std::string_view code)
{
    const int c = txt::readLeadingInt(code);
    // "0" or "5" give item 0; "2" gives item 1.
    return (c < 1 || c > 3 ? 1 : c) - 1;
}

int itemOfRoundingCode(std::string_view code) { return itemOfCodeZeroAsOne(txt::readLeadingInt(code)); }

// Cut widths 10 and 20 bytes are those of JANG and GAM.
std::string principalForStore(std::string_view typed) { return withoutBlanks(typed, 10); }
std::string vicePrincipalForStore(std::string_view typed) { return withoutBlanks(typed, 20); }

}  // namespace data
