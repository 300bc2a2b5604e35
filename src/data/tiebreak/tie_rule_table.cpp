/*
 * Binds the newdong.dbf fields to TieRuleKey and TieRule once, through two function-local
 * RecordBindings. Each public function opens the table, binds those fields to it and finds a row
 * by the four key fields joined in table order. Creation encodes every record in memory from the
 * subject list before one write. Loading reads the stored row, or appends one built from the
 * screen rule or the default rule plus the subject's point values. The bulk functions gather their
 * keys or point values first, then write every row through cached updates that are applied once at
 * the end.
 */
#include "data/tiebreak/tie_rule_table.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/numbers.h"
#include "data/record_binding.h"
#include "data/subjects/subject_table.h"
#include "data/year_context.h"

#include <iterator>
#include <memory>

namespace tiebreak {

namespace {

// With the one-byte deletion flag these widths add up to the 126-byte record: 6 key bytes, 1 for
// ALLNOT, 27 rank fields of 2 bytes (54) and 8 point fields of 8 bytes (64).
constexpr std::uint8_t kRankWidth = 2;
constexpr std::uint8_t kPointWidth = 8;
constexpr std::uint8_t kPointDecimals = 1;

// A rank or list value (N 2), a one-digit value (N 1), a point value or
// minimum (N 8.1, kept as its general decimal text: "2.75", "4"; never
// rounded to the field's one decimal, as the rules compare tenths and 2.75
// written as 2.8 would match no question).
dbf::FieldDef rank(std::string name) { return dbf::N(std::move(name), kRankWidth); }
dbf::FieldDef digit(std::string name) { return dbf::N(std::move(name), 1); }
dbf::FieldDef point(std::string name) { return dbf::N(std::move(name), kPointWidth, kPointDecimals); }

// The key fields, first in the table.
const data::RecordBinding<TieRuleKey>& keyBinding()
{
    // Built once, on the first call; tieRuleFields takes its field list from this binding, so the
    // order of these calls sets the field order of a new table.
    static const auto b = data::RecordBinding<TieRuleKey>()
                              .number(digit("HAKGI"), &TieRuleKey::semester)
                              .number(rank("PART"), &TieRuleKey::part)
                              .number(digit("HAK"), &TieRuleKey::grade)
                              .number(rank("GAMOK"), &TieRuleKey::subject);
    return b;
}

// The 36 rule fields, in table order after the key.
const data::RecordBinding<TieRule>& ruleBinding()
{
    // Built in a lambda because the SU, MALP and MIDLP fields are added in loops; the lambda runs
    // only once, when the static is initialised.
    static const auto b = [] {
        data::RecordBinding<TieRule> r;
        r.number(digit("ALLNOT"), &TieRule::allnot)
            .number(rank("STEP1"), &TieRule::step1)
            .number(rank("STEP2"), &TieRule::step2)
            .number(rank("STEP3"), &TieRule::step3)
            .number(rank("STEP4"), &TieRule::step4)
            .number(rank("STEP5"), &TieRule::step5)
            .number(rank("JIPIL"), &TieRule::jipil)
            .number(rank("SUHANG"), &TieRule::suhang)
            .number(rank("JMAL"), &TieRule::jmal)
            .number(rank("JMIDL"), &TieRule::jmidl);
        // SU1..SU16 map to su[0..15]; each lambda captures i by value, so every accessor keeps its
        // own index.
        for (int i = 0; i < kPerformanceAreas; ++i)
            r.numberAt(rank("SU" + std::to_string(i + 1)), [i](auto& rule) -> auto& { return rule.su[i]; });
        r.number(rank("MALP"), &TieRule::malp);
        // MALP1..MALP3 map to malPoints[0..2] and sit between MALP and MALMINI, the order the
        // field list and every record follow.
        for (int i = 0; i < 3; ++i)
            r.generalAt(point("MALP" + std::to_string(i + 1)), [i](auto& rule) -> auto& { return rule.malPoints[i]; });
        r.general(point("MALMINI"), &TieRule::malMini).number(rank("MIDLP"), &TieRule::midlp);
        for (int i = 0; i < 3; ++i)
            r.generalAt(point("MIDLP" + std::to_string(i + 1)), [i](auto& rule) -> auto& { return rule.midlPoints[i]; });
        r.general(point("MIDLMINI"), &TieRule::midlMini);
        return r;
    }();
    return b;
}

// Gives the field name bound to a key member, so the select conditions below spell no field name
// themselves.
const std::string& keyField(int TieRuleKey::*member) { return keyBinding().name(member); }

// The key fields joined for Table::locate, in table order.
const std::string& keyFields()
{
    static const std::string fields = keyBinding().keyNames(&TieRuleKey::semester, &TieRuleKey::part,
                                                            &TieRuleKey::grade, &TieRuleKey::subject);
    return fields;
}

// The values come in the same order keyFields joins the names: semester, part, grade, subject.
std::vector<dbf::Value> keyValues(const TieRuleKey& key) { return {key.semester, key.part, key.grade, key.subject}; }

// The fields of an opened newdong.dbf.
struct Fields {
    // Binds to an opened table, so a Fields is built after open and used only with that table.
    explicit Fields(const dbf::Table& t) : key(keyBinding().bind(t)), rule(ruleBinding().bind(t)) {}
    data::RecordBinding<TieRuleKey>::Bound key;
    data::RecordBinding<TieRule>::Bound rule;
};

// The rule is read by leading numbers, then the six point and minimum fields of the same row are
// read again as trimmed text, so a stored "2.75" reaches the window and minimumMarks exactly as
// written.
StoredTieRule readStored(const dbf::Table& t, const Fields& fields)
{
    StoredTieRule s;
    s.rule = fields.rule.read(t);
    for (int n = 0; n < 3; ++n) {
        s.malPointTexts[n] = t.asTrimmed(fields.rule.ref(s.rule, s.rule.malPoints[n]));
        s.midlPointTexts[n] = t.asTrimmed(fields.rule.ref(s.rule, s.rule.midlPoints[n]));
    }
    s.malMiniText = t.asTrimmed(fields.rule.ref(s.rule, s.rule.malMini));
    s.midlMiniText = t.asTrimmed(fields.rule.ref(s.rule, s.rule.midlMini));
    return s;
}

// Moves to the key's row and edits it, or appends a row with the key.
void editOrAppend(dbf::Table& t, const Fields& fields, const TieRuleKey& key)
{
    // Only a new row gets its key written; a row that is found keeps its key bytes as they are.
    if (t.locate(keyFields(), keyValues(key))) {
        t.edit();
    } else {
        t.append();
        fields.key.write(t, key);
    }
}

// Writes the rule into the key's row, or appends the key with it, and posts.
void writeRow(dbf::Table& t, const Fields& fields, const TieRuleKey& key, const TieRule& rule)
{
    editOrAppend(t, fields, key);
    fields.rule.write(t, rule);
    t.post();
}

// Puts a fixed prefix before the reason, so every creation failure reports that newdong.dbf was
// not made.
std::string notMade(const std::string& why)
{
    return "동점자 처리기준 파일(newdong.dbf)을 만들지 못했습니다. " + why;
}

// The keys of the subject rows of a part and grade that bulk operations act
// on (every row of subname.dbf with a subject code, offered or not).
std::vector<TieRuleKey> subjectsOf(const data::YearContext& year, int semester, int part, int grade)
{
    std::vector<TieRuleKey> out;
    // Without a part or grade no subject can match, so the list is empty and the bulk functions
    // write nothing.
    if (part == 0 || grade == 0) return out;
    for (const data::Subject& s : data::LoadAllSubjects(year))
        if (s.part == part && s.grade == grade && s.code.value_or(0) != 0) out.push_back({semester, part, grade, *s.code});
    return out;
}

// Only the three largest point values of each exam are replaced; ALLNOT, the ranks and the
// minimums stay as the given rule has them.
TieRule withPoints(TieRule rule, const SemesterPointValues& points)
{
    rule.malPoints = points.finalExam;
    rule.midlPoints = points.midterm;
    return rule;
}

}  // namespace

// Key fields first, then the 36 rule fields, 40 in all: the header order of a new table and the
// byte order of each record CreateTieRuleTable encodes.
dbf::FieldList tieRuleFields()
{
    dbf::FieldList fields = keyBinding().fieldList();
    const dbf::FieldList rule = ruleBinding().fieldList();
    fields.insert(fields.end(), rule.begin(), rule.end());
    return fields;
}

bool tieRuleTableExists(const data::YearContext& year) { return fileops::existsCaseInsensitive(year.dataDir(), kTieRuleTable); }

bool CreateTieRuleTable(const data::YearContext& year, const TieRule& seed, int semester)
{
    // An existing table is never rebuilt; false tells the caller nothing was made.
    if (tieRuleTableExists(year)) return false;
    try {
        const dbf::FieldList fields = tieRuleFields();
        // Binding to a layout instead of an open table lets the records be encoded before any file
        // exists.
        const auto layout = std::make_shared<const dbf::RecordLayout>(fields);
        const auto keyFieldsOf = keyBinding().bind(layout);
        const auto ruleFieldsOf = ruleBinding().bind(layout);
        std::vector<std::vector<std::string>> records;
        for (const data::Subject& s : data::LoadAllSubjects(year)) {
            const int code = s.code.value_or(0);
            // Only subjects offered in the semester get a row: with semester 2, a subject with
            // TWOSUM 0 is skipped even when its ONESUM is 1.
            if (s.part == 0 || s.grade == 0 || code == 0 || s.semesterFlag(semester) == 0) continue;
            // The key's bytes, then the rule's, in field order.
            std::vector<std::string> record = keyFieldsOf.encode({semester, s.part, s.grade, code});
            std::vector<std::string> rule = ruleFieldsOf.encode(seed);
            record.insert(record.end(), std::make_move_iterator(rule.begin()), std::make_move_iterator(rule.end()));
            records.push_back(std::move(record));
        }
        // The header (WriteDbaseHeader) and the records, through a temporary
        // file renamed over the target.
        dbf::createTableFromFieldBytes(dbf::resolvePath(year.dataDir(), kTieRuleTable), fields, records);
    } catch (const dbf::Error& e) {
        // Thrown again with the not-made prefix; true is returned only once the write has
        // finished.
        throw dbf::Error(notMade(e.what()));
    }
    return true;
}

std::array<bool, 3> minimumMarks(const std::array<std::string, 3>& pointTexts, const std::string& minimumText)
{
    std::array<bool, 3> marks{};
    // A minimum that reads as 0 (blank or "0") marks nothing, since 0 means no limit.
    if (txt::readLeadingDecimal(minimumText) == 0) return marks;
    // Texts are compared, not values: with points "4", "3.5", "2" and minimum "3.5" only the
    // second is marked, while a minimum "3.50" would mark none.
    for (int n = 0; n < 3; ++n) marks[n] = pointTexts[n] == minimumText;
    return marks;
}

LoadedTieRule LoadTieRule(const data::YearContext& year, const TieRuleKey& key, const TieRule& onScreen)
{
    LoadedTieRule out;
    // A screen rule that fails ValidateTieRule is never used as seed or as a new row; the default
    // rule is used instead.
    const TieRule newRule = ValidateTieRule(onScreen).ok() ? onScreen : DefaultTieRule();

    if (!tieRuleTableExists(year)) {
        // The seed is written as it is, point values included, and the result is not read back, so
        // the key of a subject not offered in the semester still has no row afterwards.
        CreateTieRuleTable(year, newRule, key.semester);
        out.source = TieRuleSource::Created;
        out.rule = newRule;
        return out;
    }
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    const Fields fields(t);
    if (t.locate(keyFields(), keyValues(key))) {
        out.source = TieRuleSource::Stored;
        out.stored = readStored(t, fields);
        // The shown rule passes through ShownTieRule, while stored keeps the raw values and texts.
        out.rule = ShownTieRule(out.stored.rule);
        return out;
    }
    // Checked only after the lookup, so an incomplete key whose row exists still loads as Stored.
    if (!key.complete()) {
        // No part, grade or subject chosen: nothing the rank program could use.
        out.source = TieRuleSource::NoSubject;
        out.rule = onScreen;
        return out;
    }
    // The new row carries the subject's own point values: read before anything
    // is written, so a point table that cannot be read adds no row.
    out.points = SemesterTopPointValues(year, key.semester, key.part, key.grade, key.subject);
    out.source = TieRuleSource::Appended;
    out.rule = withPoints(newRule, *out.points);
    // Appended without a second locate, because the lookup above already found no row for the key.
    t.append();
    fields.key.write(t, key);
    fields.rule.write(t, out.rule);
    t.post();
    return out;
}

bool ReadTieRule(const data::YearContext& year, const TieRuleKey& key, StoredTieRule& out)
{
    // Opens read-only and never creates the table, unlike LoadTieRule.
    if (!tieRuleTableExists(year)) return false;
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable, dbf::Table::Mode::ReadOnly);
    const Fields fields(t);
    if (!t.locate(keyFields(), keyValues(key))) return false;
    out = readStored(t, fields);
    return true;
}

TieRuleCheck SaveTieRule(const data::YearContext& year, const TieRuleKey& key, const TieRule& rule)
{
    const TieRuleCheck check = ValidateTieRule(rule);
    // A failed check returns before the table is opened; an incomplete key returns the passing
    // check without writing anything.
    if (!check.ok() || !key.complete()) return check;
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    writeRow(t, Fields(t), key, rule);
    return check;
}

TieRuleCheck ApplyRuleToAllSubjects(const data::YearContext& year, int semester, int part, int grade, const TieRule& rule)
{
    const TieRuleCheck check = ValidateTieRule(rule);
    if (!check.ok()) return check;
    struct Pending {
        TieRuleKey key;
        TieRule rule;
    };
    // Every subject's point values are read before newdong.dbf is opened, so a failure reading
    // them leaves the table untouched.
    std::vector<Pending> rows;
    for (const TieRuleKey& key : subjectsOf(year, semester, part, grade))
        rows.push_back({key, withPoints(rule, SemesterTopPointValues(year, semester, part, grade, key.subject))});

    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    const Fields fields(t);
    // Each writeRow posts into the cache; applyUpdates then writes all rows together.
    t.setCachedUpdates(true);
    for (const Pending& p : rows) writeRow(t, fields, p.key, p.rule);
    t.applyUpdates();
    return check;
}

void SetAllSubjectsNotApplied(const data::YearContext& year, int semester, int part, int grade)
{
    const std::vector<TieRuleKey> keys = subjectsOf(year, semester, part, grade);
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    const Fields fields(t);
    // A default rule with ALLNOT 1; writeOnly writes that field alone, so its other zeros never
    // reach the table.
    TieRule notApplied;
    notApplied.allnot = 1;
    t.setCachedUpdates(true);
    // The keys come from subname.dbf whatever its semester flags; each carries the semester passed
    // in.
    for (const TieRuleKey& key : keys) {
        // ALLNOT alone: the rest of a row keeps its bytes, a new row its blanks.
        editOrAppend(t, fields, key);
        fields.rule.writeOnly(t, notApplied, notApplied.allnot);
        t.post();
    }
    t.applyUpdates();
}

std::vector<SubjectTieRule> LoadTieRulesOfGrade(const data::YearContext& year, int semester, int part, int grade)
{
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable, dbf::Table::Mode::ReadOnly);
    const Fields fields(t);
    // Rows of one part, grade and semester, sorted by GAMOK.
    const std::vector<dbf::Row> rows = dbf::select(t,
                                                   {{keyField(&TieRuleKey::part), dbf::Op::Equal, part},
                                                    {keyField(&TieRuleKey::grade), dbf::Op::Equal, grade},
                                                    {keyField(&TieRuleKey::semester), dbf::Op::Equal, semester}},
                                                   dbf::SelectOptions({keyField(&TieRuleKey::subject)}));
    std::vector<SubjectTieRule> out;
    out.reserve(rows.size());
    // Values go out as stored: ShownTieRule is not applied, so out-of-list ranks and any ALLNOT
    // value reach the caller unchanged.
    for (const dbf::Row& row : rows) out.push_back({fields.key.read(row).subject, fields.rule.read(row)});
    return out;
}

}  // namespace tiebreak
