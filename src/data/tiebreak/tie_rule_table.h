// newdong.dbf, the tie-break rule table of the year folder: one row per
// semester, part, grade and subject (HAKGI, PART, HAK, GAMOK) with the 36
// values of its rule, shared with the suite's rank computation, which reads
// it. This owner is the only code that names its fields.
//
// The table is made once per year, on the first load of a rule, with a row
// for every subject offered in that semester; the other rows come one subject
// at a time as rules are loaded, saved or given to all subjects of a part and
// grade. Rows are edited or appended, never deleted.
//
// Every function takes the year context for its folder; the rules' numbers
// are written right-aligned in their fields (ranks as whole numbers, point
// values and minimums as their general decimal text, 2.75 as "2.75" and 4 as
// "4", whatever the one decimal the field declares) and read by their leading
// number (blank 0). A key without a part, grade or subject is never written.
#pragma once

#include "base/dbf/field.h"
#include "data/tiebreak/question_points.h"
#include "data/tiebreak/tie_rule.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace data {
class YearContext;
}

namespace tiebreak {

inline constexpr const char* kTieRuleTable = "newdong.dbf";

// The 40 numeric fields: HAKGI N1, PART N2, HAK N1, GAMOK N2, ALLNOT N1,
// STEP1..STEP5, JIPIL, SUHANG, JMAL, JMIDL, SU1..SU16 and MALP N2 each,
// MALP1..MALP3 and MALMINI N8.1, MIDLP N2, MIDLP1..MIDLP3 and MIDLMINI N8.1.
// Header 1313 bytes, records 126 bytes.
dbf::FieldList tieRuleFields();

struct TieRuleKey {
    int semester = 1;   // HAKGI, 1 or 2
    int part = 0;       // PART
    int grade = 0;      // HAK
    int subject = 0;    // GAMOK, the school subject code (0: no subject chosen)
    // A part, a grade and a subject chosen: a key the rank program can use.
    bool complete() const { return part != 0 && grade != 0 && subject != 0; }
    bool operator==(const TieRuleKey&) const = default;
};

bool tieRuleTableExists(const data::YearContext& year);

// Makes newdong.dbf whole: the header and one row per subname.dbf row whose
// part, grade, subject code and flag of the semester (ONESUM, TWOSUM) are
// all not 0, in that table's order, each with the seed rule; written to a
// temporary file beside it and renamed. An existing newdong.dbf is left as
// it is (result false). Throws dbf::Error with a message saying the table
// was not made, and why, when it cannot be; nothing is left behind then.
bool CreateTieRuleTable(const data::YearContext& year, const TieRule& seed, int semester);

// A stored rule with the texts its point values and minimums are stored as
// (trimmed), which the window shows and marks.
struct StoredTieRule {
    TieRule rule;   // as read: every field by its leading number, blank 0
    std::array<std::string, 3> malPointTexts, midlPointTexts;
    std::string malMiniText, midlMiniText;
};

// Which point value positions hold the stored minimum: those whose text
// equals the minimum's text, when the minimum reads as a value other than 0.
std::array<bool, 3> minimumMarks(const std::array<std::string, 3>& pointTexts, const std::string& minimumText);

// What loading a subject's rule did.
enum class TieRuleSource {
    Stored,      // the subject's row was found
    Appended,    // the subject had no row: one was appended
    Created,     // the table did not exist: it was made for the semester
    NoSubject,   // no row, and no part, grade or subject to add one for
};

struct LoadedTieRule {
    TieRuleSource source = TieRuleSource::Stored;
    // The rule to show: the stored one (each list value outside its list as
    // 0, ALLNOT 0 or 1), the one appended, the seed of the new table, or
    // (NoSubject) the rule on screen.
    TieRule rule;
    StoredTieRule stored;   // Stored only
    // Appended only: the subject's question point values of the semester's
    // final exam and midterm (dab.dbf), the largest three of each, which the
    // new row carries. The other sources read no point values
    // (SemesterTopPointValues gives them).
    std::optional<SemesterPointValues> points;
};

// Loads the rule of a key, the stored rule first. When newdong.dbf does not
// exist it is made (CreateTieRuleTable) with the rule on screen as seed when
// that passes ValidateTieRule, else with the default rule. When a complete
// key has no row, one is appended with the same choice of rule but with the
// subject's own point values, read from dab.dbf before anything is written.
// Throws dbf::Error (newdong.dbf, or dab.dbf for a new row); nothing is
// written then.
LoadedTieRule LoadTieRule(const data::YearContext& year, const TieRuleKey& key, const TieRule& onScreen);

// Reads the row of a key; false when there is none (or no table).
bool ReadTieRule(const data::YearContext& year, const TieRuleKey& key, StoredTieRule& out);

// Checks the rule; when it passes, writes its 36 values into the key's row,
// appended when there is none. The result says which check failed (nothing
// written then). An incomplete key is not written. Throws dbf::Error when the
// table cannot be written (a point value wider than its field included).
TieRuleCheck SaveTieRule(const data::YearContext& year, const TieRuleKey& key, const TieRule& rule);

// Every subject row of subname.dbf of the part and grade with a subject code
// not 0, whether or not offered in the semester, gets the rule (its own
// question point values of the semester's exams in place of the rule's;
// ALLNOT, ranks and minimums as given): written into its row or appended.
// The rule is checked first; nothing is written when it fails. All rows are
// written together, or none. Throws dbf::Error.
TieRuleCheck ApplyRuleToAllSubjects(const data::YearContext& year, int semester, int part, int grade, const TieRule& rule);

// Every subject row of subname.dbf of the part and grade with a subject code
// not 0 is marked as not applied: ALLNOT 1 in its row, the rest kept; a
// subject without a row gets one with its key and ALLNOT 1 only. All rows are
// written together, or none. Throws dbf::Error.
void SetAllSubjectsNotApplied(const data::YearContext& year, int semester, int part, int grade);

// The rules of a part, grade and semester in ascending subject code (rows
// with equal codes in the table's order), as stored. Throws dbf::Error.
struct SubjectTieRule {
    int subject = 0;
    TieRule rule;
};
std::vector<SubjectTieRule> LoadTieRulesOfGrade(const data::YearContext& year, int semester, int part, int grade);

}  // namespace tiebreak
