#include "data/tiebreak/tie_rule_table.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/numbers.h"
#include "data/subjects/subject_table.h"
#include "data/year_context.h"

#include <string_view>
#include <type_traits>

namespace tiebreak {

namespace {

constexpr const char* kKeyFields = "HAKGI;PART;HAK;GAMOK";
constexpr std::uint8_t kRankWidth = 2;
constexpr std::uint8_t kPointWidth = 8;
constexpr std::uint8_t kPointDecimals = 1;

const std::array<std::string, kPerformanceAreas>& areaFieldNames()
{
    static const std::array<std::string, kPerformanceAreas> names = [] {
        std::array<std::string, kPerformanceAreas> n;
        for (int i = 0; i < kPerformanceAreas; ++i) n[i] = "SU" + std::to_string(i + 1);
        return n;
    }();
    return names;
}

// The key fields in table order, each with its member.
template <class Key, class Visit>
void visitKeyFields(Key& key, Visit&& visit)
{
    visit("HAKGI", key.semester);
    visit("PART", key.part);
    visit("HAK", key.grade);
    visit("GAMOK", key.subject);
}

// The 36 rule fields in table order, each with its member (int or double).
template <class Rule, class Visit>
void visitRuleFields(Rule& rule, Visit&& visit)
{
    visit("ALLNOT", rule.allnot);
    visit("STEP1", rule.step1);
    visit("STEP2", rule.step2);
    visit("STEP3", rule.step3);
    visit("STEP4", rule.step4);
    visit("STEP5", rule.step5);
    visit("JIPIL", rule.jipil);
    visit("SUHANG", rule.suhang);
    visit("JMAL", rule.jmal);
    visit("JMIDL", rule.jmidl);
    for (int i = 0; i < kPerformanceAreas; ++i) visit(areaFieldNames()[i], rule.su[i]);
    visit("MALP", rule.malp);
    visit("MALP1", rule.malPoints[0]);
    visit("MALP2", rule.malPoints[1]);
    visit("MALP3", rule.malPoints[2]);
    visit("MALMINI", rule.malMini);
    visit("MIDLP", rule.midlp);
    visit("MIDLP1", rule.midlPoints[0]);
    visit("MIDLP2", rule.midlPoints[1]);
    visit("MIDLP3", rule.midlPoints[2]);
    visit("MIDLMINI", rule.midlMini);
}

template <class T>
constexpr bool isReal = std::is_same_v<std::remove_cvref_t<T>, double>;

// One-digit fields: the semester, the grade and ALLNOT.
std::uint8_t wholeNumberWidth(std::string_view name)
{
    return name == "HAKGI" || name == "HAK" || name == "ALLNOT" ? 1 : kRankWidth;
}

std::vector<dbf::Value> keyValues(const TieRuleKey& key)
{
    std::vector<dbf::Value> values;
    visitKeyFields(key, [&](std::string_view, int v) { values.emplace_back(v); });
    return values;
}

// Reads a rule from a cursor or a selected row.
template <class Source>
TieRule readRule(const Source& source)
{
    TieRule rule;
    visitRuleFields(rule, [&](std::string_view name, auto& value) {
        if constexpr (isReal<decltype(value)>)
            value = source.asNumber(name);
        else
            value = source.asInteger(name);
    });
    return rule;
}

StoredTieRule readStored(const dbf::Table& t)
{
    StoredTieRule s;
    s.rule = readRule(t);
    for (int n = 0; n < 3; ++n) {
        s.malPointTexts[n] = t.asTrimmed("MALP" + std::to_string(n + 1));
        s.midlPointTexts[n] = t.asTrimmed("MIDLP" + std::to_string(n + 1));
    }
    s.malMiniText = t.asTrimmed("MALMINI");
    s.midlMiniText = t.asTrimmed("MIDLMINI");
    return s;
}

void setKey(dbf::Table& t, const TieRuleKey& key)
{
    visitKeyFields(key, [&](std::string_view name, int v) { t.setInteger(name, v); });
}

// A point value or minimum as the rank program reads it: its general decimal
// text ("2.75", "4"), right-aligned, never rounded to the field's one decimal
// (the rules compare tenths, and 2.75 written as 2.8 would match no question).
std::string pointBytes(const dbf::FieldDef& field, double value) { return dbf::encodeGeneral(field, value); }

void setRule(dbf::Table& t, const TieRule& rule)
{
    visitRuleFields(rule, [&](std::string_view name, const auto& value) {
        if constexpr (isReal<decltype(value)>) {
            const int at = t.fieldIndex(name);
            if (at < 0) throw dbf::Error("동점자 처리기준 파일(newdong.dbf)에 " + std::string(name) + " 필드가 없습니다.");
            t.setRaw(name, pointBytes(t.fields()[static_cast<std::size_t>(at)], value));
        } else {
            t.setInteger(name, value);
        }
    });
}

// Writes the rule into the key's row, or appends the key with it, and posts.
void writeRow(dbf::Table& t, const TieRuleKey& key, const TieRule& rule)
{
    if (t.locate(kKeyFields, keyValues(key))) {
        t.edit();
    } else {
        t.append();
        setKey(t, key);
    }
    setRule(t, rule);
    t.post();
}

// The bytes of a whole record, field by field in field order: key, rule.
std::vector<std::string> recordBytes(const dbf::FieldList& fields, const TieRuleKey& key, const TieRule& rule)
{
    std::vector<std::string> bytes;
    auto field = [&] { return fields.at(bytes.size()); };
    visitKeyFields(key, [&](std::string_view, int v) { bytes.push_back(dbf::encodeInteger(field(), v)); });
    visitRuleFields(rule, [&](std::string_view, const auto& value) {
        if constexpr (isReal<decltype(value)>)
            bytes.push_back(pointBytes(field(), value));
        else
            bytes.push_back(dbf::encodeInteger(field(), value));
    });
    return bytes;
}

std::string notMade(const std::string& why)
{
    return "동점자 처리기준 파일(newdong.dbf)을 만들지 못했습니다. " + why;
}

// The keys of the subject rows of a part and grade that bulk operations act
// on (every row of subname.dbf with a subject code, offered or not).
std::vector<TieRuleKey> subjectsOf(const data::YearContext& year, int semester, int part, int grade)
{
    std::vector<TieRuleKey> out;
    if (part == 0 || grade == 0) return out;
    for (const data::Subject& s : data::LoadAllSubjects(year))
        if (s.part == part && s.grade == grade && s.code.value_or(0) != 0) out.push_back({semester, part, grade, *s.code});
    return out;
}

TieRule withPoints(TieRule rule, const SemesterPointValues& points)
{
    rule.malPoints = points.finalExam;
    rule.midlPoints = points.midterm;
    return rule;
}

}  // namespace

dbf::FieldList tieRuleFields()
{
    dbf::FieldList fields;
    TieRuleKey key;
    visitKeyFields(key, [&](std::string_view name, int) {
        fields.push_back(dbf::N(std::string(name), wholeNumberWidth(name)));
    });
    TieRule rule;
    visitRuleFields(rule, [&](std::string_view name, auto& value) {
        if constexpr (isReal<decltype(value)>)
            fields.push_back(dbf::N(std::string(name), kPointWidth, kPointDecimals));
        else
            fields.push_back(dbf::N(std::string(name), wholeNumberWidth(name)));
    });
    return fields;
}

bool tieRuleTableExists(const data::YearContext& year) { return fileops::existsCaseInsensitive(year.dataDir(), kTieRuleTable); }

bool CreateTieRuleTable(const data::YearContext& year, const TieRule& seed, int semester)
{
    if (tieRuleTableExists(year)) return false;
    try {
        const dbf::FieldList fields = tieRuleFields();
        std::vector<std::vector<std::string>> records;
        for (const data::Subject& s : data::LoadAllSubjects(year)) {
            const int code = s.code.value_or(0);
            if (s.part == 0 || s.grade == 0 || code == 0 || s.semesterFlag(semester) == 0) continue;
            records.push_back(recordBytes(fields, {semester, s.part, s.grade, code}, seed));
        }
        // The header (WriteDbaseHeader) and the records, through a temporary
        // file renamed over the target.
        dbf::createTableFromFieldBytes(dbf::resolvePath(year.dataDir(), kTieRuleTable), fields, records);
    } catch (const dbf::Error& e) {
        throw dbf::Error(notMade(e.what()));
    }
    return true;
}

std::array<bool, 3> minimumMarks(const std::array<std::string, 3>& pointTexts, const std::string& minimumText)
{
    std::array<bool, 3> marks{};
    if (txt::readLeadingDecimal(minimumText) == 0) return marks;
    for (int n = 0; n < 3; ++n) marks[n] = pointTexts[n] == minimumText;
    return marks;
}

LoadedTieRule LoadTieRule(const data::YearContext& year, const TieRuleKey& key, const TieRule& onScreen)
{
    LoadedTieRule out;
    const TieRule newRule = ValidateTieRule(onScreen).ok() ? onScreen : DefaultTieRule();

    if (!tieRuleTableExists(year)) {
        CreateTieRuleTable(year, newRule, key.semester);
        out.source = TieRuleSource::Created;
        out.rule = newRule;
        return out;
    }
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    if (t.locate(kKeyFields, keyValues(key))) {
        out.source = TieRuleSource::Stored;
        out.stored = readStored(t);
        out.rule = ShownTieRule(out.stored.rule);
        return out;
    }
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
    t.append();
    setKey(t, key);
    setRule(t, out.rule);
    t.post();
    return out;
}

bool ReadTieRule(const data::YearContext& year, const TieRuleKey& key, StoredTieRule& out)
{
    if (!tieRuleTableExists(year)) return false;
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable, dbf::Table::Mode::ReadOnly);
    if (!t.locate(kKeyFields, keyValues(key))) return false;
    out = readStored(t);
    return true;
}

TieRuleCheck SaveTieRule(const data::YearContext& year, const TieRuleKey& key, const TieRule& rule)
{
    const TieRuleCheck check = ValidateTieRule(rule);
    if (!check.ok() || !key.complete()) return check;
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    writeRow(t, key, rule);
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
    std::vector<Pending> rows;
    for (const TieRuleKey& key : subjectsOf(year, semester, part, grade))
        rows.push_back({key, withPoints(rule, SemesterTopPointValues(year, semester, part, grade, key.subject))});

    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    t.setCachedUpdates(true);
    for (const Pending& p : rows) writeRow(t, p.key, p.rule);
    t.applyUpdates();
    return check;
}

void SetAllSubjectsNotApplied(const data::YearContext& year, int semester, int part, int grade)
{
    const std::vector<TieRuleKey> keys = subjectsOf(year, semester, part, grade);
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable);
    t.setCachedUpdates(true);
    for (const TieRuleKey& key : keys) {
        if (t.locate(kKeyFields, keyValues(key))) {
            t.edit();
        } else {
            t.append();
            setKey(t, key);
        }
        t.setInteger("ALLNOT", 1);
        t.post();
    }
    t.applyUpdates();
}

std::vector<SubjectTieRule> LoadTieRulesOfGrade(const data::YearContext& year, int semester, int part, int grade)
{
    dbf::Table t;
    t.open(year.dataDir(), kTieRuleTable, dbf::Table::Mode::ReadOnly);
    const std::vector<dbf::Row> rows = dbf::select(
        t,
        {{"PART", dbf::Op::Equal, part}, {"HAK", dbf::Op::Equal, grade}, {"HAKGI", dbf::Op::Equal, semester}},
        dbf::SelectOptions({"GAMOK"}));
    std::vector<SubjectTieRule> out;
    out.reserve(rows.size());
    for (const dbf::Row& row : rows) out.push_back({row.asInteger("GAMOK"), readRule(row)});
    return out;
}

}  // namespace tiebreak
