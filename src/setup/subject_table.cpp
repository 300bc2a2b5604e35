/*
 * Keeps the subject rows of subname.dbf for one part and grade; SubjectList edits them in memory
 * and ApplySubjectChanges writes them back. The file also reads the national subject list and the
 * total-score names, and gives repeated subject names distinct suffixes. For each entry,
 * SubjectList holds the subject as loaded (base) and as edited (now). Loaded rows are therefore
 * only marked when deleted, while rows never saved are dropped outright. ApplySubjectChanges turns
 * the pending differences into deletes, updates and appends inside one transaction, keyed by part,
 * grade and subject code. Only after the commit does acceptChanges make the edited values the new
 * base.
 */
#include "setup/subject_table.h"

#include "common/dbf/query.h"
#include "common/dbf/table.h"
#include "common/fileops.h"
#include "common/text/cp949.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace setup {
namespace {

constexpr const char* kSubjectFile = "subname.dbf";
constexpr const char* kNationalFile = "subcode.dbf";
// Bounds the suffixed names built by DisambiguatedNames.
constexpr int kNameWidth = 30;   // GAMOK

// subname.dbf
constexpr const char* fPart = "SCODE";
constexpr const char* fGrade = "HAK";
constexpr const char* fName = "GAMOK";
constexpr const char* fCode = "SGCODE";
constexpr const char* fNational = "KGCODE";
constexpr const char* fUnits = "UNIT1";
constexpr const char* fKind = "SELECTG";
constexpr const char* fTotal = "CALU";
constexpr const char* fOrder = "ORDER1";
constexpr const char* fSemester1 = "ONESUM";
constexpr const char* fSemester2 = "TWOSUM";

// subcode.dbf: 과목코드, 과목명 (CP949 field names).
const std::string& nationalCodeField()
{
    // The field names of subcode.dbf are Korean and are converted once with txt::fromUtf8, then
    // kept.
    static const std::string name = txt::fromUtf8("과목코드");
    return name;
}
const std::string& nationalNameField()
{
    static const std::string name = txt::fromUtf8("과목명");
    return name;
}

std::optional<int> optionalNumber(const dbf::Row& row, const char* field)
{
    // An empty numeric field becomes nullopt rather than 0, so writing the subject back clears the
    // field again.
    if (row.isEmpty(field)) return std::nullopt;
    return row.integer(field);
}

Subject subjectOf(const dbf::Row& row)
{
    Subject s;
    s.part = row.integer(fPart);
    s.grade = row.integer(fGrade);
    s.name = txt::trimRight(row.raw(fName));
    s.code = optionalNumber(row, fCode);
    s.nationalCode = row.text(fNational);
    s.units = optionalNumber(row, fUnits);
    s.kind = optionalNumber(row, fKind);
    s.total = optionalNumber(row, fTotal);
    s.order = optionalNumber(row, fOrder);
    s.semester1 = optionalNumber(row, fSemester1);
    s.semester2 = optionalNumber(row, fSemester2);
    return s;
}

void setOptional(dbf::Table& t, const char* field, const std::optional<int>& value)
{
    // nullopt clears the field instead of writing 0.
    if (value)
        t.setInteger(field, *value);
    else
        t.clearField(field);
}

// All eleven fields of the record being edited or appended.
void writeFields(dbf::Table& t, const Subject& s)
{
    t.setInteger(fPart, s.part);
    t.setInteger(fGrade, s.grade);
    t.setString(fName, s.name);   // cut to the field on a character boundary
    setOptional(t, fCode, s.code);
    t.setString(fNational, s.nationalCode);
    setOptional(t, fUnits, s.units);
    setOptional(t, fKind, s.kind);
    setOptional(t, fTotal, s.total);
    setOptional(t, fOrder, s.order);
    setOptional(t, fSemester1, s.semester1);
    setOptional(t, fSemester2, s.semester2);
}

dbf::Conditions keyOf(const Subject& s)
{
    // A missing code is searched as code 0.
    return {{fPart, dbf::Op::Equal, s.part}, {fGrade, dbf::Op::Equal, s.grade},
            {fCode, dbf::Op::Equal, s.code.value_or(0)}};
}

std::vector<std::uint32_t> recordsOf(const dbf::Table& t, const Subject& old)
{
    std::vector<std::uint32_t> out;
    // Returning early keeps a code-less old subject from matching records with code 0, which keyOf
    // would otherwise search for.
    if (!old.code) return out;   // an empty code is no key: it matches nothing
    for (const dbf::Row& r : dbf::select(t, keyOf(old))) out.push_back(r.recordIndex());
    return out;
}

// "(units)", or "(units)[code]" when code is not -1.
std::string suffix(int units, int code)
{
    // For example, suffix(3, 7) gives "(3)[7]" and suffix(3, -1) gives "(3)".
    char buf[32];
    if (code < 0)
        std::snprintf(buf, sizeof buf, "(%d)", units);
    else
        std::snprintf(buf, sizeof buf, "(%d)[%d]", units, code);
    return buf;
}

std::string numberText(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); }

}  // namespace

// A subject is a placeholder when its trimmed name is empty or its code is missing or below 1.
bool Subject::isPlaceholder() const { return txt::trim(name).empty() || code.value_or(0) < 1; }

Subject newSubjectRow(int part, int grade)
{
    Subject s;
    s.part = part;
    s.grade = grade;
    return s;
}

// ---- SubjectList ----------------------------------------------------------------

void SubjectList::load(const std::string& folder, int part, int grade)
{
    entries_.clear();
    current_ = -1;
    part_ = part;
    grade_ = grade;
    dbf::Table t;
    t.open(folder, kSubjectFile, dbf::Table::Mode::ReadOnly);
    // Only named rows are loaded, sorted by ORDER1. Afterwards the first row is current, or -1
    // when there are none.
    const auto rows = dbf::select(t,
                                  {{fGrade, dbf::Op::Equal, grade},
                                   {fPart, dbf::Op::Equal, part},
                                   {fName, dbf::Op::NotEqual, ""}},
                                  dbf::SelectOptions({fOrder}));
    entries_.reserve(rows.size());
    for (const dbf::Row& r : rows) {
        Subject s = subjectOf(r);
        // Loaded rows start with now equal to base, so they show no pending change.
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

int SubjectList::count() const
{
    // Counts only entries not marked deleted, which are the visible rows.
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.deleted; }));
}

int SubjectList::entryIndex(int row) const
{
    // Rows count visible entries only. For example, with entries A, deleted B and C, row 1 is C at
    // index 2. A negative or too-large row throws std::out_of_range.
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

void SubjectList::setCurrent(int row)
{
    const int n = count();
    // Clamps into the visible rows: with 3 rows, row 5 becomes 2, and with none the current row is
    // -1.
    current_ = n == 0 ? -1 : std::clamp(row, 0, n - 1);
}

int SubjectList::append(const Subject& subject)
{
    // A new entry has no base, which marks it as an insert.
    entries_.push_back({subject, std::nullopt, false});
    current_ = count() - 1;
    return current_;
}

void SubjectList::set(int row, const Subject& subject) { entries_[entryIndex(row)].now = subject; }

void SubjectList::remove(int row)
{
    const int i = entryIndex(row);
    // Loaded entries are only marked so the save can delete their records; unsaved entries are
    // erased. The current row then stays at the same position, clamped.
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

bool SubjectList::hasPendingChanges() const
{
    for (const Entry& e : entries_)
        if (!e.base || e.deleted || e.now != *e.base) return true;
    return false;
}

std::vector<SubjectList::Change> SubjectList::pendingChanges() const
{
    std::vector<Change> out;
    for (const Entry& e : entries_) {
        // Deletes and updates carry base as old, so their records are found by the key as loaded.
        if (!e.base)
            out.push_back({Change::Kind::Insert, std::nullopt, e.now});
        else if (e.deleted)
            out.push_back({Change::Kind::Delete, e.base, e.now});
        else if (e.now != *e.base)
            out.push_back({Change::Kind::Update, e.base, e.now});
    }
    return out;
}

void SubjectList::acceptChanges()
{
    std::vector<Entry> kept;
    for (Entry& e : entries_) {
        // Deleted entries and new placeholders are dropped, and every kept entry's base becomes
        // its now.
        if (e.deleted || (!e.base && e.now.isPlaceholder())) continue;
        e.base = e.now;
        kept.push_back(std::move(e));
    }
    entries_ = std::move(kept);
    // Clamped again because dropped entries can shrink the list.
    setCurrent(current_);
}

// ---- The save ---------------------------------------------------------------------

void ApplySubjectChanges(const std::string& folder, SubjectList& list)
{
    const auto changes = list.pendingChanges();
    // An update to a placeholder is refused before the table is opened, while new placeholders are
    // just skipped below.
    for (const auto& c : changes)
        if (c.kind == SubjectList::Change::Kind::Update && c.now.isPlaceholder())
            throw std::runtime_error("과목명과 과목코드가 없는 과목은 저장할 수 없습니다.");

    dbf::Table t;
    t.open(folder, kSubjectFile);
    // All writes are cached in one transaction, so a failure rolls the changes back and rethrows,
    // leaving the list's pending changes as they were.
    t.setCachedUpdates(true);
    dbf::Transaction tx({&t});
    tx.begin();
    try {
        // The records to change, found by their old keys before any change.
        std::vector<std::uint32_t> deletes;
        std::vector<std::pair<std::uint32_t, const Subject*>> updates;
        for (const auto& c : changes) {
            if (c.kind == SubjectList::Change::Kind::Delete)
                for (std::uint32_t r : recordsOf(t, *c.old)) deletes.push_back(r);
            else if (c.kind == SubjectList::Change::Kind::Update)
                for (std::uint32_t r : recordsOf(t, *c.old)) updates.emplace_back(r, &c.now);
        }
        for (std::uint32_t r : deletes) {
            // Skipping records already deleted covers a record matched by more than one change,
            // such as two deleted entries with the same key.
            if (t.isDeletedAt(r)) continue;
            t.go(r);
            t.remove();
        }
        // Updates run after deletes, so a record matched by both stays deleted.
        for (const auto& [r, now] : updates) {
            if (t.isDeletedAt(r)) continue;
            t.go(r);
            t.edit();
            writeFields(t, *now);
            t.post();
        }
        for (const auto& c : changes) {
            // Placeholder inserts are skipped here, and acceptChanges then drops them from the
            // list.
            if (c.kind != SubjectList::Change::Kind::Insert || c.now.isPlaceholder()) continue;
            t.append();
            writeFields(t, c.now);
            t.post();
        }
        tx.commit();
    } catch (...) {
        tx.rollback();
        throw;
    }
    // Only a committed save makes the edits the list's new base.
    list.acceptChanges();
}

std::vector<Subject> LoadSubjectsInTableOrder(const std::string& folder, int part, int grade)
{
    dbf::Table t;
    t.open(folder, kSubjectFile, dbf::Table::Mode::ReadOnly);
    std::vector<Subject> out;
    // Unlike SubjectList::load, nameless rows are included and no sort is applied.
    for (const dbf::Row& r : dbf::select(t, {{fPart, dbf::Op::Equal, part}, {fGrade, dbf::Op::Equal, grade}}))
        out.push_back(subjectOf(r));
    return out;
}

std::size_t DeleteNamelessSubjects(const std::string& folder)
{
    dbf::Table t;
    t.open(folder, kSubjectFile);
    // Deletes the records whose GAMOK is empty and returns the count.
    return dbf::deleteWhere(t, {{fName, dbf::Op::Equal, dbf::Value("")}});
}

// ---- Equal names -------------------------------------------------------------------

std::map<int, std::string> DisambiguatedNames(std::vector<std::string> name, const std::vector<int>& units)
{
    // Names are indexed by subject code 0 to 99; only 1 to 99 are compared, and names shorter than
    // 2 bytes are skipped. unitsOf gives 0 for codes past the units given.
    name.resize(100);
    auto unitsOf = [&](int c) { return c < static_cast<int>(units.size()) ? units[c] : 0; };
    // The name with its suffix, shortened before the suffix when both do not
    // fit the field.
    auto suffixed = [](const std::string& base, const std::string& suffix) {
        // For example, a 28-byte name with the 6-byte suffix "(3)[7]" exceeds 30, leaving room for
        // 24 bytes, so the name is cut to 24 bytes before the suffix.
        if (base.size() + suffix.size() <= static_cast<std::size_t>(kNameWidth)) return base + suffix;
        const std::size_t room = suffix.size() < static_cast<std::size_t>(kNameWidth) ? kNameWidth - suffix.size() : 0;
        return txt::cutBytes(base, room) + suffix;
    };
    std::map<int, std::string> renamed;
    for (int i = 1; i <= 99; ++i) {
        if (name[i].size() < 2) continue;
        for (int j = 1; j <= 99; ++j) {
            if (j == i || name[j].size() < 2 || name[i] != name[j]) continue;
            // Equal units cannot tell two subjects apart, so each suffix then adds its code. For
            // example, codes 4 and 9 with 3 units each get "(3)[4]" and "(3)[9]", while units 2
            // and 3 give just "(2)" and "(3)".
            const bool sameUnits = unitsOf(i) == unitsOf(j);
            const std::string si = suffix(unitsOf(i), sameUnits ? i : -1);
            const std::string sj = suffix(unitsOf(j), sameUnits ? j : -1);
            const std::string ni = suffixed(name[i], si);
            const std::string nj = suffixed(name[j], sj);
            // The suffixes always differ, so once written back the pair no longer matches when i
            // and j meet again in the other order.
            name[i] = ni;
            name[j] = nj;
            renamed[i] = ni;
            renamed[j] = nj;
        }
    }
    return renamed;
}

int DisambiguateSubjectNames(const std::string& folder, int part, int grade)
{
    std::vector<std::string> names(100);
    std::vector<int> units(100, 0);
    {
        dbf::Table t;
        t.open(folder, kSubjectFile, dbf::Table::Mode::ReadOnly);
        for (const dbf::Row& r :
             dbf::select(t, {{fPart, dbf::Op::Equal, part}, {fGrade, dbf::Op::Equal, grade}}, dbf::SelectOptions({fCode}))) {
            const int c = r.integer(fCode);
            // Codes outside 0 to 99 are left out, and a later row with the same code replaces an
            // earlier one.
            if (c < 0 || c > 99) continue;
            names[c] = txt::trimRight(r.raw(fName));
            units[c] = r.integer(fUnits);
        }
    }
    const auto renamed = DisambiguatedNames(names, units);
    if (renamed.empty()) return 0;
    dbf::Table t;
    t.open(folder, kSubjectFile);
    int written = 0;
    for (const auto& [code, newName] : renamed) {
        // Each renamed code is found by part, grade and code. A code no longer found is skipped
        // and not counted.
        if (!t.locate(std::string(fPart) + ";" + fGrade + ";" + fCode, {part, grade, code})) continue;
        t.edit();
        t.setString(fName, newName);
        t.post();
        ++written;
    }
    return written;
}

// ---- National subject list ---------------------------------------------------------

bool RefreshNationalSubjectList(const std::string& programFolder, const std::string& dataFolder)
{
    // The source file name is matched in the program folder regardless of case. No such file gives
    // false; otherwise the copy's result is returned.
    const std::string source = fileops::findCaseInsensitive(programFolder, "subcode.dat");
    if (source.empty()) return false;
    return fileops::copyFile(source, dbf::resolvePath(dataFolder, kNationalFile));
}

std::vector<NationalSubject> SearchNationalSubjects(const std::string& folder, std::string_view prefix)
{
    dbf::Table t;
    t.open(folder, kNationalFile, dbf::Table::Mode::ReadOnly);
    std::vector<NationalSubject> out;
    // Matches the national subject names that start with the prefix.
    for (const dbf::Row& r : dbf::select(t, {{nationalNameField(), dbf::Op::Prefix, dbf::Value(prefix)}}))
        out.push_back({r.text(nationalCodeField()), r.text(nationalNameField())});
    return out;
}

// ---- Total-score names ---------------------------------------------------------------

TotalNames LoadTotalNames(const std::string& folder)
{
    // The kind names of c_suntaek.dbf are opened with the list and not
    // shown; a missing table is reported as the list opens all the same.
    {
        dbf::Table kinds;
        // The table is opened and closed at once, and its rows are never read.
        kinds.open(folder, "c_suntaek.dbf", dbf::Table::Mode::ReadOnly);
    }
    dbf::Table t;
    t.open(folder, "c_totb.dbf", dbf::Table::Mode::ReadOnly);
    TotalNames out;
    // TOTCODE is kept as text, so totalName looks totals up through std::to_string.
    for (const dbf::Row& r : dbf::select(t, {})) out.emplace(r.text("TOTCODE"), r.text("TOTNAME"));
    return out;
}

std::string totalName(const TotalNames& names, const std::optional<int>& total)
{
    if (!total) return {};
    const auto it = names.find(std::to_string(*total));
    // A missing total, or a total with no name, shows as empty.
    return it == names.end() ? std::string() : it->second;
}

std::vector<std::string> subjectListCells(const Subject& s, const TotalNames& totals)
{
    // The cell order is code, name, units, national code, the two semester sums, total name, order
    // and kind.
    return {numberText(s.code),      s.name,
            numberText(s.units),     s.nationalCode,
            numberText(s.semester1), numberText(s.semester2),
            totalName(totals, s.total), numberText(s.order),
            numberText(s.kind)};
}

}  // namespace setup
