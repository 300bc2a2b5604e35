/*
 * Reads and writes the subject records of subname.dbf in a year's data directory, through
 * RecordBinding objects that map field names to struct members. SubjectList holds the rows of one
 * part and grade; each entry keeps the current value, the value as read (absent for a row added
 * since) and a deleted flag. pendingChanges turns these entries into inserts, updates and deletes.
 * ApplySubjectChanges writes them in one transaction and only then calls acceptChanges. The free
 * functions read the same table in other ways, give equal names a units-and-code suffix, keep a
 * copy of subcode.dat as subcode.dbf and search it by name prefix, and load the total-score names
 * used to build the list's cells.
 */
#include "data/subjects/subject_table.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "data/record_binding.h"
#include "data/year_context.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace data {
namespace {

constexpr const char* kSubjectFile = "subname.dbf";
constexpr const char* kNationalFile = "subcode.dbf";
// Byte width that DisambiguatedNames fits a name plus its suffix into.
constexpr int kNameWidth = 30;   // GAMOK

// Built once, on the first call. bind(t) later checks it against an opened table, and the members
// bound with optionalNumber are std::optional, as the field overloads below show.
const RecordBinding<Subject>& binding()
{
    static const auto b = RecordBinding<Subject>()
                              .number("SCODE", &Subject::part)
                              .number("HAK", &Subject::grade)
                              .text("GAMOK", &Subject::name)   // cut to the field on a character boundary
                              .optionalNumber("SGCODE", &Subject::code)
                              .text("KGCODE", &Subject::nationalCode, Trim::Both)
                              .optionalNumber("UNIT1", &Subject::units)
                              .optionalNumber("SELECTG", &Subject::kind)
                              .optionalNumber("CALU", &Subject::total)
                              .optionalNumber("ORDER1", &Subject::order)
                              .optionalNumber("ONESUM", &Subject::semester1)
                              .optionalNumber("TWOSUM", &Subject::semester2);
    return b;
}

// The table field name a member is bound to. There is one overload per member type, so &Subject::x
// picks the matching one.
const std::string& field(int Subject::*member) { return binding().name(member); }
const std::string& field(std::string Subject::*member) { return binding().name(member); }
const std::string& field(std::optional<int> Subject::*member) { return binding().name(member); }

// subcode.dbf: 과목코드, 과목명 (CP949 field names).
const RecordBinding<NationalSubject>& nationalBinding()
{
    // The field names are written in UTF-8 and converted by txt::fromUtf8, so they can be compared
    // with the CP949 names stored in the file.
    static const auto b = RecordBinding<NationalSubject>()
                              .text(txt::fromUtf8("과목코드"), &NationalSubject::code, Trim::Both)
                              .text(txt::fromUtf8("과목명"), &NationalSubject::name, Trim::Both);
    return b;
}

// c_totb.dbf: the total-score codes and their names.
struct TotalName {
    std::string code, name;
};
const RecordBinding<TotalName>& totalBinding()
{
    static const auto b = RecordBinding<TotalName>()
                              .text("TOTCODE", &TotalName::code, Trim::Both)
                              .text("TOTNAME", &TotalName::name, Trim::Both);
    return b;
}

// recordsOf uses this only when code is set, so the fallback to 0 is never looked up there.
dbf::Conditions keyOf(const Subject& s)
{
    return {{field(&Subject::part), dbf::Op::Equal, s.part},
            {field(&Subject::grade), dbf::Op::Equal, s.grade},
            {field(&Subject::code), dbf::Op::Equal, s.code.value_or(0)}};
}

dbf::Conditions partGradeWhere(int part, int grade)
{
    return {{field(&Subject::part), dbf::Op::Equal, part}, {field(&Subject::grade), dbf::Op::Equal, grade}};
}

// The records a change of a row writes over: those with the key the row
// was read with (part, grade, school code). A row read without a code (put
// there by another program) has no key: it is found by its whole record,
// one record per row (a record an earlier change of the same save took is
// passed over, so two equal rows are two records).
std::vector<std::uint32_t> recordsOf(const dbf::Table& t, const RecordBinding<Subject>::Bound& fields,
                                     const Subject& old, std::set<std::uint32_t>& taken)
{
    std::vector<std::uint32_t> out;
    if (old.code) {
        // With a code, every record holding that key is returned, so records that share a key all
        // take the change.
        for (const dbf::Row& r : dbf::select(t, keyOf(old))) out.push_back(r.recordIndex());
        return out;
    }
    // Example: two equal code-less rows are both updated. The first takes the first matching
    // record and puts it in taken, so the second gets the next one. taken is shared by the deletes
    // and the updates of one save.
    for (const dbf::Row& r : dbf::select(t, partGradeWhere(old.part, old.grade)))
        if (fields.read(r) == old && taken.insert(r.recordIndex()).second) return {r.recordIndex()};
    return out;
}

// "(units)", or "(units)[code]" when code is not -1.
std::string suffix(int units, int code)
{
    // 32 bytes holds the longest output, "(-2147483648)[-2147483648]", which is 26 characters plus
    // the terminator.
    char buf[32];
    if (code < 0)
        std::snprintf(buf, sizeof buf, "(%d)", units);
    else
        std::snprintf(buf, sizeof buf, "(%d)[%d]", units, code);
    return buf;
}

std::string numberText(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); }

}  // namespace

// Example: a named row with code 0 or no code is a placeholder, and so is a row with code 5 and a
// blank name.
bool Subject::isPlaceholder() const { return txt::trim(name).empty() || code.value_or(0) < 1; }

Subject newSubjectRow(int part, int grade)
{
    Subject s;
    s.part = part;
    s.grade = grade;
    return s;
}

// ---- SubjectList ----------------------------------------------------------------

void SubjectList::load(const YearContext& year, int part, int grade)
{
    // Cleared first, so a failing open or bind leaves an empty list with no current row.
    entries_.clear();
    current_ = -1;
    part_ = part;
    grade_ = grade;
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    // Records of that grade and part whose name is not empty, sorted by ORDER1.
    const auto rows = dbf::select(t,
                                  {{field(&Subject::grade), dbf::Op::Equal, grade},
                                   {field(&Subject::part), dbf::Op::Equal, part},
                                   {field(&Subject::name), dbf::Op::NotEqual, ""}},
                                  dbf::SelectOptions({field(&Subject::order)}));
    entries_.reserve(rows.size());
    for (const dbf::Row& r : rows) {
        Subject s = fields.read(r);
        // now and base both hold the record as read, so an unedited row is not a pending change.
        entries_.push_back({s, s, false});
    }
    current_ = entries_.empty() ? -1 : 0;
}

void SubjectList::clear()
{
    entries_.clear();
    current_ = -1;
    part_ = grade_ = 0;
}

// Counts visible rows only. Deleted entries stay in entries_ until the save, because the save
// needs their base values to find the records.
int SubjectList::count() const
{
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.deleted; }));
}

// Example: entries [A, B(deleted), C] give visible row 1 as entry index 2. A negative row or one
// past the end throws.
int SubjectList::entryIndex(int row) const
{
    if (row >= 0)
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].deleted) continue;
            if (row-- == 0) return static_cast<int>(i);
        }
    throw std::out_of_range("subject list row");
}

const Subject& SubjectList::at(int row) const { return entries_[entryIndex(row)].now; }

std::vector<Subject> SubjectList::rows() const
{
    std::vector<Subject> out;
    for (const Entry& e : entries_)
        if (!e.deleted) out.push_back(e.now);
    return out;
}

// Example: with 5 rows, row 7 becomes 4 and row -3 becomes 0. With no rows the result is -1.
void SubjectList::setCurrent(int row)
{
    const int n = count();
    current_ = n == 0 ? -1 : std::clamp(row, 0, n - 1);
}

// The entry has no base, so it becomes an Insert. It becomes current, and its visible row is
// returned.
int SubjectList::append(const Subject& subject)
{
    entries_.push_back({subject, std::nullopt, false});
    current_ = count() - 1;
    return current_;
}

void SubjectList::set(int row, const Subject& subject) { entries_[entryIndex(row)].now = subject; }

// A loaded entry is only marked deleted, so the save can find and delete its record. A row that
// was never saved is erased outright. setCurrent(row) then points at the row that took its place,
// or at the new last row.
void SubjectList::remove(int row)
{
    const int i = entryIndex(row);
    if (entries_[i].base)
        entries_[i].deleted = true;
    else
        entries_.erase(entries_.begin() + i);
    setCurrent(row);
}

void SubjectList::removeAll()
{
    while (count() > 0) remove(0);
}

// Rows whose name is blank after trimming are not counted as subjects.
bool SubjectList::hasSubjects() const
{
    for (const Entry& e : entries_)
        if (!e.deleted && !txt::trim(e.now.name).empty()) return true;
    return false;
}

std::vector<Subject> SubjectList::subjects() const
{
    std::vector<Subject> out;
    for (const Entry& e : entries_)
        if (!e.deleted && !txt::trim(e.now.name).empty()) out.push_back(e.now);
    return out;
}

// Uses the same tests as pendingChanges. A placeholder insert counts here, although the save skips
// it.
bool SubjectList::hasPendingChanges() const
{
    for (const Entry& e : entries_)
        if (!e.base || e.deleted || e.now != *e.base) return true;
    return false;
}

// Follows the order of the entries. A Delete carries base as old, because its record is found by
// the values it was read with.
std::vector<SubjectList::Change> SubjectList::pendingChanges() const
{
    std::vector<Change> out;
    for (const Entry& e : entries_) {
        if (!e.base)
            out.push_back({Change::Kind::Insert, std::nullopt, e.now});
        else if (e.deleted)
            out.push_back({Change::Kind::Delete, e.base, e.now});
        else if (e.now != *e.base)
            out.push_back({Change::Kind::Update, e.base, e.now});
    }
    return out;
}

// Runs after a successful save. Deleted entries and placeholder inserts (the save did not write
// them) are dropped, and every kept entry takes now as its new base. current_ is clamped because
// the list may have shrunk.
void SubjectList::acceptChanges()
{
    std::vector<Entry> kept;
    for (Entry& e : entries_) {
        if (e.deleted || (!e.base && e.now.isPlaceholder())) continue;
        e.base = e.now;
        kept.push_back(std::move(e));
    }
    entries_ = std::move(kept);
    setCurrent(current_);
}

// ---- The save ---------------------------------------------------------------------

void ApplySubjectChanges(const YearContext& year, SubjectList& list)
{
    // A placeholder update is refused before the table is opened for writing. Placeholder inserts
    // are skipped later without an error.
    const auto changes = list.pendingChanges();
    for (const auto& c : changes)
        if (c.kind == SubjectList::Change::Kind::Update && c.now.isPlaceholder())
            throw std::runtime_error("과목명과 과목코드가 없는 과목은 저장할 수 없습니다.");

    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile);
    const auto fields = binding().bind(t);
    // Any exception rolls the transaction back and is rethrown before acceptChanges, so the list
    // keeps its pending changes.
    t.setCachedUpdates(true);
    dbf::Transaction tx({&t});
    tx.begin();
    try {
        // The records to change, found by their old keys before any change.
        std::vector<std::uint32_t> deletes;
        std::vector<std::pair<std::uint32_t, const Subject*>> updates;
        std::set<std::uint32_t> taken;
        for (const auto& c : changes) {
            if (c.kind == SubjectList::Change::Kind::Delete)
                for (std::uint32_t r : recordsOf(t, fields, *c.old, taken)) deletes.push_back(r);
            else if (c.kind == SubjectList::Change::Kind::Update)
                for (std::uint32_t r : recordsOf(t, fields, *c.old, taken)) updates.emplace_back(r, &c.now);
        }
        for (std::uint32_t r : deletes) {
            // A record can be listed more than once, for example under several keys, or for both a
            // delete and an update. A record already removed is passed over here and in the update
            // loop.
            if (t.isDeletedAt(r)) continue;
            t.go(r);
            t.remove();
        }
        for (const auto& [r, now] : updates) {
            if (t.isDeletedAt(r)) continue;
            t.go(r);
            t.edit();
            fields.write(t, *now);
            t.post();
        }
        // Inserts come last and do not take part in the key lookups above.
        for (const auto& c : changes) {
            if (c.kind != SubjectList::Change::Kind::Insert || c.now.isPlaceholder()) continue;
            t.append();
            fields.write(t, c.now);
            t.post();
        }
        tx.commit();
    } catch (...) {
        tx.rollback();
        throw;
    }
    list.acceptChanges();
}

// The width of the name field in this table, measured on a default Subject.
int SubjectNameWidth(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile, dbf::Table::Mode::ReadOnly);
    const Subject s;
    return binding().bind(t).textWidth(s, s.name);
}

// No sort options: records come in the order select returns them, not by ORDER1.
std::vector<Subject> LoadSubjectsInTableOrder(const YearContext& year, int part, int grade)
{
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    std::vector<Subject> out;
    for (const dbf::Row& r : dbf::select(t, partGradeWhere(part, grade))) out.push_back(fields.read(r));
    return out;
}

std::vector<Subject> LoadAllSubjects(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    std::vector<Subject> out;
    for (t.first(); !t.eof(); t.next()) out.push_back(fields.read(t));
    return out;
}

// Semester 2 uses the TWOSUM flag and any other value uses ONESUM. The names are indexed by code,
// so for a repeated code the last row in ORDER1 order wins, the output is sorted by code, and
// codes outside 1..kMaxSubjectCode are dropped.
std::vector<OfferedSubject> LoadOfferedSubjects(const YearContext& year, int part, int grade, int semester)
{
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    const std::string& flag = field(semester == 2 ? &Subject::semester2 : &Subject::semester1);
    const auto rows = dbf::select(t,
                                  {{field(&Subject::part), dbf::Op::Equal, part},
                                   {field(&Subject::grade), dbf::Op::Equal, grade},
                                   {flag, dbf::Op::Equal, 1}},
                                  dbf::SelectOptions({field(&Subject::order)}));
    std::array<std::string, kMaxSubjectCode + 1> names;
    for (const dbf::Row& r : rows) {
        const Subject s = fields.read(r);
        const int code = s.code.value_or(0);
        if (code >= 1 && code <= kMaxSubjectCode) names[code] = txt::trim(s.name);
    }
    std::vector<OfferedSubject> out;
    for (int code = 1; code <= kMaxSubjectCode; ++code)
        if (!names[code].empty()) out.push_back({code, names[code]});
    return out;
}

// The first entry with that code, or empty when there is none.
std::string offeredSubjectName(const std::vector<OfferedSubject>& subjects, int code)
{
    for (const OfferedSubject& s : subjects)
        if (s.code == code) return s.name;
    return {};
}

// The rows are kept with their stored bytes, and subjects_[i] is the record read from rows_[i].
SubjectNameLookup::SubjectNameLookup(const YearContext& year, int part, int grade)
{
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);   // a table without the subject fields is refused here
    rows_ = dbf::select(t, partGradeWhere(part, grade));
    for (const dbf::Row& r : rows_) subjects_.push_back(fields.read(r));
}

std::vector<Subject> SubjectNameLookup::named(std::string_view name) const
{
    std::vector<Subject> out;
    // A blank name, or a part and grade with no rows, gives nothing.
    if (rows_.empty() || txt::trim(name).empty()) return out;
    // Each kept row's bytes are tested against one Equal condition on the name field, built on the
    // first row's layout.
    const dbf::Matcher byName(rows_.front().layout(),
                              {{field(&Subject::name), dbf::Op::Equal, dbf::Value(std::string(name))}});
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (byName.matches(rows_[i].bytes())) out.push_back(subjects_[i]);
    return out;
}

// Returns the count that deleteWhere reports.
std::size_t DeleteNamelessSubjects(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile);
    return dbf::deleteWhere(t, {{field(&Subject::name), dbf::Op::Equal, dbf::Value("")}});
}

// ---- Equal names -------------------------------------------------------------------

std::map<int, std::string> DisambiguatedNames(std::vector<std::string> name, const std::vector<int>& units)
{
    // Names are indexed by code. Resizing to 100 pads or cuts the list so that codes 1..99 can be
    // read.
    name.resize(100);
    auto unitsOf = [&](int c) { return c < static_cast<int>(units.size()) ? units[c] : 0; };
    // The name with its suffix, shortened before the suffix when both do not
    // fit the field.
    auto suffixed = [](const std::string& base, const std::string& suffix) {
        // Example: a 28-byte base and the suffix "(4)[3]" make 34 bytes, more than 30. room is 24,
        // so the base is cut to 24 bytes, giving 30 in all. A suffix of 30 bytes or more leaves no
        // room for the base.
        if (base.size() + suffix.size() <= static_cast<std::size_t>(kNameWidth)) return base + suffix;
        const std::size_t room = suffix.size() < static_cast<std::size_t>(kNameWidth) ? kNameWidth - suffix.size() : 0;
        return txt::cutBytes(base, room) + suffix;
    };
    std::map<int, std::string> renamed;
    for (int i = 1; i <= 99; ++i) {
        // Names shorter than 2 bytes are never renamed.
        if (name[i].size() < 2) continue;
        for (int j = 1; j <= 99; ++j) {
            if (j == i || name[j].size() < 2 || name[i] != name[j]) continue;
            // Example: codes 3 and 7 both named "Math". With 4 units each they become "Math(4)[3]"
            // and "Math(4)[7]". With 4 and 2 units they become "Math(4)" and "Math(2)".
            const bool sameUnits = unitsOf(i) == unitsOf(j);
            const std::string si = suffix(unitsOf(i), sameUnits ? i : -1);
            const std::string sj = suffix(unitsOf(j), sameUnits ? j : -1);
            const std::string ni = suffixed(name[i], si);
            const std::string nj = suffixed(name[j], sj);
            // Both names are replaced at once, so later comparisons see the suffixed names.
            name[i] = ni;
            name[j] = nj;
            renamed[i] = ni;
            renamed[j] = nj;
        }
    }
    return renamed;
}

int DisambiguateSubjectNames(const YearContext& year, int part, int grade)
{
    // 100 slots indexed by code. Codes outside 0..99 are skipped, and rows are read sorted by
    // code.
    std::vector<std::string> names(100);
    std::vector<int> units(100, 0);
    {
        dbf::Table t;
        t.open(year.dataDir(), kSubjectFile, dbf::Table::Mode::ReadOnly);
        const auto fields = binding().bind(t);
        for (const dbf::Row& r :
             dbf::select(t, partGradeWhere(part, grade), dbf::SelectOptions({field(&Subject::code)}))) {
            const Subject s = fields.read(r);
            const int c = s.code.value_or(0);
            if (c < 0 || c > 99) continue;
            names[c] = s.name;
            units[c] = s.units.value_or(0);
        }
    }
    const auto renamed = DisambiguatedNames(names, units);
    if (renamed.empty()) return 0;
    dbf::Table t;
    t.open(year.dataDir(), kSubjectFile);
    const std::string key = binding().keyNames(&Subject::part, &Subject::grade, &Subject::code);
    int written = 0;
    for (const auto& [code, newName] : renamed) {
        // Renamed codes whose record is no longer found by part, grade and code are skipped.
        // written counts only the records edited.
        if (!t.locate(key, {part, grade, code})) continue;
        t.edit();
        t.setString(field(&Subject::name), newName);
        t.post();
        ++written;
    }
    return written;
}

// ---- National subject list ---------------------------------------------------------

bool RefreshNationalSubjectList(const YearContext& year)
{
    // The source is looked up in the application directory without regard to case. A missing or
    // unreadable source returns false and leaves the copy as it is.
    const std::string source = fileops::findCaseInsensitive(year.appDir(), "subcode.dat");
    if (source.empty()) return false;
    std::string master;
    if (fileops::readWholeFile(source, master) != fileops::ReadResult::Ok) return false;
    // The copy made at an earlier opening stays when it still holds the same
    // bytes: nothing is written (or synced) on every opening.
    const std::string target = dbf::resolvePath(year.dataDir(), kNationalFile);
    std::string copy;
    if (fileops::readWholeFile(target, copy) == fileops::ReadResult::Ok && copy == master) return true;
    // Returns whether the atomic write succeeded.
    return fileops::writeFileAtomic(target, master);
}

std::vector<NationalSubject> SearchNationalSubjects(const YearContext& year, std::string_view prefix)
{
    dbf::Table t;
    t.open(year.dataDir(), kNationalFile, dbf::Table::Mode::ReadOnly);
    const auto fields = nationalBinding().bind(t);
    const std::string& name = nationalBinding().name(&NationalSubject::name);
    std::vector<NationalSubject> out;
    for (const dbf::Row& r : dbf::select(t, {{name, dbf::Op::Prefix, dbf::Value(prefix)}}))
        out.push_back(fields.read(r));
    return out;
}

// ---- Total-score names ---------------------------------------------------------------

TotalNames LoadTotalNames(const YearContext& year)
{
    // The kind names of c_suntaek.dbf are opened with the list and not
    // shown; a missing table is reported as the list opens all the same.
    {
        dbf::Table kinds;
        kinds.open(year.dataDir(), "c_suntaek.dbf", dbf::Table::Mode::ReadOnly);
    }
    dbf::Table t;
    t.open(year.dataDir(), "c_totb.dbf", dbf::Table::Mode::ReadOnly);
    const auto fields = totalBinding().bind(t);
    TotalNames out;
    // No conditions: every record the select returns.
    for (const dbf::Row& r : dbf::select(t, {})) {
        TotalName n = fields.read(r);
        out.emplace(std::move(n.code), std::move(n.name));
    }
    return out;
}

std::string totalName(const TotalNames& names, const std::optional<int>& total)
{
    if (!total) return {};
    // Codes are stored as trimmed text, so a total of 12 is looked up as "12". An unknown code
    // gives an empty name.
    const auto it = names.find(std::to_string(*total));
    return it == names.end() ? std::string() : it->second;
}

std::vector<std::string> subjectListCells(const Subject& s, const TotalNames& totals)
{
    // Cells in list column order. An absent number becomes an empty cell.
    return {numberText(s.code),      s.name,
            numberText(s.units),     s.nationalCode,
            numberText(s.semester1), numberText(s.semester2),
            totalName(totals, s.total), numberText(s.order),
            numberText(s.kind)};
}

}  // namespace data
