/*
 * Maps Student onto student.dbf through one binding built on first use, and every roster read and
 * write goes through it. Loads select a class by SCODE, HAK and BAN and filter what they keep. The
 * class save edits the record found for each number or appends one. The deletion panel deletes or
 * blanks the records of a part and grade. StudentBatch gathers the register import's writes into
 * one transaction that commit() writes at once. Field names for conditions, locates and field refs
 * come from the same binding as the reads. ResetRosterFromTemplate copies file bytes and does not
 * touch records.
 */
#include "data/roster/student_table.h"

#include "base/dbf/field.h"
#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "data/record_binding.h"
#include "data/year_context.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace data {
namespace {

constexpr const char* kFile = "student.dbf";

const RecordBinding<Student>& binding()
{
    // BIGO and GITA are read-only here, so a bound write leaves them as they stand, and
    // StudentBatch sets them itself through its own field refs.
    static const auto b = RecordBinding<Student>()
                              .number("SCODE", &Student::scode)
                              .number("HAK", &Student::hak)
                              .number("BAN", &Student::ban)
                              .number("BUN", &Student::bun)
                              .text("NAME", &Student::name)
                              .number("JAEHAK", &Student::jaehak)
                              .text("JUMIN", &Student::jumin)
                              .number("SEX", &Student::sex)
                              .number("SKILL", &Student::skill)
                              .number("JOB", &Student::job)
                              .number("SEBU", &Student::sebu)
                              .text("ORINUM", &Student::orinum)
                              .text("NEISNUM", &Student::neisnum)
                              .text("ZIP", &Student::zip)
                              .text("JUSO", &Student::juso)
                              .text("BOHOJA", &Student::bohoja)
                              // kept as they are by the roster's save
                              .text("BIGO", &Student::bigo, Trim::Right, Access::ReadOnly)
                              .text("GITA", &Student::gita, Trim::Right, Access::ReadOnly);
    return b;
}

// Conditions and field refs take their names from the binding, so they match the names the reads
// and writes use.
const std::string& field(int Student::*member) { return binding().name(member); }
const std::string& field(std::string Student::*member) { return binding().name(member); }

// Names are given as UTF-8 and turned into CP949 once, when the list is built; a name's position
// gives its code, starting at 1.
CodeList makeList(std::initializer_list<const char*> utf8)
{
    CodeList list;
    for (const char* n : utf8) list.names.push_back(txt::fromUtf8(n));
    return list;
}

// Only the three class key parts are matched; the number is not limited here, so each caller
// filters it as it needs.
dbf::Conditions classWhere(int part, int grade, int cls)
{
    return {{field(&Student::scode), dbf::Op::Equal, part},
            {field(&Student::hak), dbf::Op::Equal, grade},
            {field(&Student::ban), dbf::Op::Equal, cls}};
}

// The key as a locate names it: "SCODE;HAK;BAN;BUN".
const std::string& keyFields()
{
    static const std::string key = binding().keyNames(&Student::scode, &Student::hak, &Student::ban, &Student::bun);
    return key;
}

// A grade of 0 or below adds no HAK condition, so partWhere(1, 0) matches every grade of part 1.
dbf::Conditions partWhere(int part, int grade)
{
    dbf::Conditions where = {{field(&Student::scode), dbf::Op::Equal, part}};
    if (grade > 0) where.push_back({field(&Student::hak), dbf::Op::Equal, grade});
    return where;
}

}  // namespace

std::string CodeList::name(int code) const
{
    // Codes are 1-based: with the 9 status names, name(9) is names[8], while 0, 10 or a negative
    // code gives an empty name.
    return code >= 1 && code <= size() ? names[code - 1] : std::string();
}

int CodeList::code(std::string_view displayName) const
{
    // An exact byte comparison of the CP949 text, where the first match wins.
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
    // Statuses 6, 7 and 8 drop SKILL, JOB and SEBU, and 9 drops only SKILL; 1..5 and any other
    // value change nothing.
    if (s.jaehak >= kStatusLeave && s.jaehak <= kStatusTransferredOut) {
        s.skill = 0;
        s.job = 0;
        s.sebu = 0;
    } else if (s.jaehak == kStatusDeferred) {
        s.skill = 0;
    }
}

std::vector<Student> LoadClassStudents(const YearContext& year, int part, int grade, int cls)
{
    // An empty member list asks for no widths, and only the students are returned.
    return LoadClassStudents(year, part, grade, cls, {}).students;
}

ClassStudents LoadClassStudents(const YearContext& year, int part, int grade, int cls,
                                const std::vector<std::string Student::*>& widthsOf)
{
    dbf::Table t;
    t.open(year.dataDir(), kFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    ClassStudents out;
    for (const dbf::Row& r : dbf::select(t, classWhere(part, grade, cls))) {
        Student s = fields.read(r);
        // Empty places (JAEHAK 0 or below) and numbers outside 1..70 are skipped, but two records
        // with the same number in range are both kept, in table order.
        if (s.jaehak <= 0 || s.bun < 1 || s.bun > kRosterPlaces) continue;
        out.students.push_back(std::move(s));
    }
    // A default Student is passed with one of its text members so that textWidth can tell which
    // field is meant; the widths come back in the order of widthsOf.
    const Student none;
    out.textWidths.reserve(widthsOf.size());
    for (std::string Student::*m : widthsOf) out.textWidths.push_back(fields.textWidth(none, none.*m));
    return out;
}

std::vector<Student> LoadListedStudents(const YearContext& year, int part, int grade, int cls,
                                        const StudentFilter& filter)
{
    dbf::Table t;
    t.open(year.dataDir(), kFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    dbf::Conditions where = classWhere(part, grade, cls);
    // A blank status differs from no value, so this leaves the empty places out too.
    where.push_back({field(&Student::jaehak), dbf::Op::NotEqual, 0});
    // Adds a bound only for each end that is set, so statusFrom 1 with statusTo 5 adds JAEHAK >= 1
    // and JAEHAK <= 5.
    const auto bound = [&](int Student::*member, const std::optional<int>& from, const std::optional<int>& to) {
        if (from) where.push_back({field(member), dbf::Op::GreaterEqual, *from});
        if (to) where.push_back({field(member), dbf::Op::LessEqual, *to});
    };
    bound(&Student::jaehak, filter.statusFrom, filter.statusTo);
    bound(&Student::skill, filter.skillFrom, filter.skillTo);
    std::vector<Student> out;
    // The select sorts by BUN, so the order is by number and not by record position.
    for (const dbf::Row& r : dbf::select(t, where, dbf::SelectOptions({field(&Student::bun)})))
        out.push_back(fields.read(r));
    return out;
}

void SaveClassStudents(const YearContext& year, int part, int grade, int cls, std::vector<Student> places)
{
    dbf::Table t;
    t.open(year.dataDir(), kFile);
    const auto fields = binding().bind(t);
    // The key fields are overwritten from the arguments and the index, so places[0] is stored as
    // number 1 whatever its struct held.
    for (std::size_t i = 0; i < places.size(); ++i) {
        Student& s = places[i];
        s.scode = part;
        s.hak = grade;
        s.ban = cls;
        s.bun = static_cast<int>(i) + 1;
    }
    // Every number of every place is checked against its field before the
    // first record is written, so a value that does not fit stops the save
    // with nothing of the class written (texts are cut to their fields,
    // never refused).
    for (const Student& s : places) fields.checkNumbers(s);

    // The first record of each number, as a locate by the four key fields finds it.
    const dbf::FieldRef number = t.fieldRef(field(&Student::bun));
    // Maps a number to its record index, and emplace keeps the first record seen for a number and
    // ignores later ones, as a locate would. Only whole numbers in 1..places.size() are kept, so a
    // record numbered 3.5 or 71 is never written.
    std::unordered_map<int, std::uint32_t> existing;
    for (const dbf::Row& r : dbf::select(t, classWhere(part, grade, cls))) {
        if (r.isEmpty(number)) continue;
        const double n = r.number(number);
        if (n >= 1 && n <= static_cast<double>(places.size()) && n == static_cast<int>(n))
            existing.emplace(static_cast<int>(n), r.recordIndex());
    }
    // There is no transaction here, so places already posted stay written if a later write throws.
    for (const Student& s : places) {
        // A number with an existing record is edited in place; any other number gets a new record
        // appended.
        if (auto it = existing.find(s.bun); it != existing.end()) {
            t.go(it->second);
            t.edit();
        } else {
            t.append();
        }
        fields.write(t, s);
        t.post();
    }
}

std::size_t DeleteRosterRecords(const YearContext& year, int part, int grade)
{
    dbf::Table t;
    t.open(year.dataDir(), kFile);
    return dbf::deleteWhere(t, partWhere(part, grade));
}

std::size_t ClearRosterAddresses(const YearContext& year, int part, int grade)
{
    dbf::Table t;
    t.open(year.dataDir(), kFile);
    // Only ZIP and JUSO are set, and both to empty.
    return dbf::updateWhere(t, partWhere(part, grade),
                            {{field(&Student::zip), dbf::Value("")}, {field(&Student::juso), dbf::Value("")}});
}

// State shared by every call of one batch: the open table, its transaction, the bound fields, the
// field refs, and a key buffer that is reused.
struct StudentBatch::Impl {
    dbf::Table table;   // declared before the transaction, which rolls back into it
    dbf::Transaction transaction{{&table}};
    RecordBinding<Student>::Bound fields;
    dbf::FieldRef status, bigo, gita;   // resolved once for the whole batch
    std::vector<dbf::Value> key{0, 0, 0, 0};   // the values a locate looks for, reused

    bool locate(int part, int grade, int cls, int number)
    {
        // Fills the reused key in the same SCODE;HAK;BAN;BUN order that keyFields names, so each
        // value lines up with its field.
        key[0].number = part;
        key[1].number = grade;
        key[2].number = cls;
        key[3].number = number;
        return table.locate(keyFields(), key);
    }

    // Moves to the record with s's key; throws when there is none.
    void goToKey(const Student& s)
    {
        if (!locate(s.scode, s.hak, s.ban, s.bun))
            throw dbf::Error("student.dbf: " + std::to_string(s.scode) + "/" + std::to_string(s.hak) + "/"
                             + std::to_string(s.ban) + "/" + std::to_string(s.bun) + " 학생이 없습니다.");
    }
    void writeAll(const Student& s)
    {
        fields.write(table, s);
        table.setString(bigo, s.bigo);
        table.setString(gita, s.gita);
    }
    // The same on a record just appended, all blanks: an empty text leaves
    // its field as it stands, blank, as setting it would.
    void writeNew(const Student& s)
    {
        fields.writeNew(table, s);
        if (!s.bigo.empty()) table.setString(bigo, s.bigo);
        if (!s.gita.empty()) table.setString(gita, s.gita);
    }
    // Sets the fields and posts the record; a value that does not fit drops
    // the edit, so nothing of the record changes.
    template <class Set>
    void post(const Set& set)
    {
        // Any exception from the setter cancels the pending edit or append before it is rethrown,
        // so a record that was only partly set is not posted.
        try {
            set();
        } catch (...) {
            table.cancel();
            throw;
        }
        table.post();
    }
};

StudentBatch::StudentBatch(const YearContext& year, std::size_t expectedAdds) : d(std::make_unique<Impl>())
{
    d->table.open(year.dataDir(), kFile);
    // Reserves the current records plus the expected adds, capped at the 32-bit maximum so the
    // cast cannot wrap; 1200 records and 300 adds reserve 1500.
    d->table.reserve(static_cast<std::uint32_t>(
        std::min<std::size_t>(d->table.physicalCount() + expectedAdds, std::numeric_limits<std::uint32_t>::max())));
    d->fields = binding().bind(d->table);
    d->status = d->table.fieldRef(field(&Student::jaehak));
    d->bigo = d->table.fieldRef(field(&Student::bigo));
    d->gita = d->table.fieldRef(field(&Student::gita));
    // Begins only after the table is opened and bound, so every later edit and append belongs to
    // this transaction.
    d->transaction.begin();
}

StudentBatch::~StudentBatch() = default;

StudentBatch::Place StudentBatch::locate(int part, int grade, int cls, int number)
{
    if (!d->locate(part, grade, cls, number)) return Place::None;
    // A record found with JAEHAK 0 is an empty place that replace() can fill; any other status
    // counts as a student.
    return d->table.asInteger(d->status) == kStatusEmpty ? Place::Empty : Place::Student;
}

// Reads the record that the last successful locate moved to, so it is meaningful only after locate
// returned Empty or Student.
Student StudentBatch::current() const { return d->fields.read(d->table); }

void StudentBatch::update(const Student& now, const Student& before)
{
    d->goToKey(before);
    d->table.edit();
    d->post([&] {
        // Only the differing fields are set, so every field the caller left unchanged keeps its
        // stored bytes.
        d->fields.writeChanged(d->table, now, before);
        if (now.bigo != before.bigo) d->table.setString(d->bigo, now.bigo);
        if (now.gita != before.gita) d->table.setString(d->gita, now.gita);
    });
}

void StudentBatch::replace(const Student& s)
{
    d->goToKey(s);
    d->table.edit();
    d->post([&] { d->writeAll(s); });
}

void StudentBatch::add(const Student& s)
{
    // Appends first, so that post can cancel the new record if a value does not fit.
    d->table.append();
    d->post([&] { d->writeNew(s); });
}

void StudentBatch::commit() { d->transaction.commit(); }

SaveResult ResetRosterFromTemplate(const YearContext& year)
{
    SaveResult result;
    result.fileName = kFile;
    const auto stop = [&](SaveResult::Outcome outcome, const std::string& whyUtf8) {
        result.outcome = outcome;
        result.notice = boxNotice(txt::messageFromUtf8(whyUtf8), {}, MB_OK | MB_ICONSTOP);
        return result;
    };
    // The template is looked up in the ini folder without regard to case, and an empty result
    // counts as missing without a read being tried.
    const std::string source = fileops::findCaseInsensitive(year.iniDir(), kFile);
    std::string bytes, why;
    const fileops::ReadResult read =
        source.empty() ? fileops::ReadResult::Missing : fileops::readWholeFile(source, bytes, &why);
    if (read == fileops::ReadResult::Missing)
        return stop(SaveResult::Outcome::Refused, year.iniDir() + kFile + ": 파일이 없습니다.");
    if (read == fileops::ReadResult::Failed) return stop(SaveResult::Outcome::Failed, why);
    const std::string found = fileops::findCaseInsensitive(year.dataDir(), kFile);
    // Writes over the year folder's file under its existing spelling when one is found; otherwise
    // it creates the file under kFile.
    const std::string target = found.empty() ? year.dataDir() + kFile : found;
    if (!fileops::writeFileAtomic(target, bytes, &why)) return stop(SaveResult::Outcome::Failed, why);
    // Counts one file written; fileName was set at the start, so every outcome names the file.
    result.written = 1;
    return result;
}

}  // namespace data
