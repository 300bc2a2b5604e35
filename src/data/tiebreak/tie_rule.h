// The tie-break rule of one subject: which criteria separate students with
// equal results when the end-of-semester subject rank is computed, in which
// order. The suite's rank computation reads the rules from newdong.dbf
// (tie_rule_table.h); this program only keeps and prints them.
//
// A rule ranks three schemes (방안) against each other and the items of each
// scheme among themselves; rank 0 is "미적용" (not applied):
//   scheme 1 "지필/수행순":          the written exams and the performance
//                                   assessment as wholes (JIPIL, SUHANG 0..2);
//   scheme 2 "지필고사순/수행영역순": the final and the midterm written exam and
//                                   performance areas 1..16 (JMAL, JMIDL,
//                                   SU1..SU16 0..18);
//   scheme 3 "지필고사별 배점순":     the questions of the three largest point
//                                   values of the final and of the midterm
//                                   (MALP, MIDLP 0..2), down to a chosen
//                                   lowest point value.
// Texts are CP949.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tiebreak {

inline constexpr int kPerformanceAreas = 16;
inline constexpr int kSchemeRanks = 3;        // priorities of the schemes: "1순위".."3순위"
inline constexpr int kPairRanks = 2;          // JIPIL, SUHANG, MALP, MIDLP: "1순위", "2순위"
inline constexpr int kItemRanks = 18;         // JMAL, JMIDL, SU1..SU16: "1순위".."18순위"
inline constexpr int kQuestionCount = 50;     // question point values of one exam

// The 36 values of a rule (everything of a newdong.dbf row but its key).
struct TieRule {
    int allnot = 0;    // not 0: no tie-break rule applies to the subject ("현재과목미적용"); written as 1
    int step1 = 0;     // priority of scheme 1, 0..3
    int step2 = 0;     // priority of scheme 2
    int step3 = 0;     // priority of scheme 3
    int step4 = 0;     // reserved, always 0
    int step5 = 0;     // reserved, always 0
    int jipil = 0;     // scheme 1: the written exams
    int suhang = 0;    // scheme 1: the performance assessment
    int jmal = 0;      // scheme 2: the semester's final written exam
    int jmidl = 0;     // scheme 2: its midterm
    std::array<int, kPerformanceAreas> su{};   // scheme 2: performance areas 1..16
    int malp = 0;      // scheme 3: the final exam's point order
    std::array<double, 3> malPoints{};         // MALP1..MALP3: its three largest point values
    double malMini = 0;                        // MALMINI: lowest of them taken (0: no limit)
    int midlp = 0;     // scheme 3: the midterm's point order
    std::array<double, 3> midlPoints{};        // MIDLP1..MIDLP3
    double midlMini = 0;                       // MIDLMINI

    bool operator==(const TieRule&) const = default;
};

// The rule a run starts with and the window's controls show when it opens:
// scheme 1 first (written exams, then performance), scheme 2 second (final,
// midterm, performance area 1), scheme 3 not applied.
TieRule DefaultTieRule();

// Criterion items, as the printed table names them: 0 none, 1 "지필고사",
// 2 "수행영역", 3 "기말지필", 4 "중간지필", 5..20 "수행1".."수행16",
// 21..23 "기말배점1".."기말배점3", 24..26 "중간배점1".."중간배점3", 27..29 none.
inline constexpr int kTieCriterionCount = 30;
const std::array<std::string, kTieCriterionCount>& tieCriterionNames();

// A point value in tenths, as rules compare them: value * 10 + 0.0001 cut
// toward zero (2.3 is 23 even where 2.3 * 10 falls just below 23).
long long tenths(double value);

// The criterion items a rule stands for, in order: schemes by priority 1..3
// (scheme 1 before 2 before 3 at a shared priority), each scheme's items by
// their inner ranks. Scheme 3 gives, per exam, the items of its point values
// that are not 0 and not below the exam's minimum (in tenths). ALLNOT plays
// no part. At most 26 items.
std::vector<int> OrderTieCriteria(const TieRule& rule);

// The three largest distinct positive values among the question point
// values, largest first, 0 where there are fewer.
std::array<double, 3> FindTopPointValues(const std::array<double, kQuestionCount>& points);

// The result of checking a rule before it is written. check 0: valid.
//   1: two schemes share a non-zero priority;
//   2: JIPIL and SUHANG share a non-zero rank;
//   3: MALP and MIDLP share a non-zero rank;
//   4: two of JMAL, JMIDL, SU1..SU16 share a non-zero rank.
// duplicateRank is the rank named: for checks 1 and 4 the largest shared one.
struct TieRuleCheck {
    int check = 0;
    int duplicateRank = 0;
    bool ok() const { return check == 0; }
    bool operator==(const TieRuleCheck&) const = default;
};
TieRuleCheck ValidateTieRule(const TieRule& rule);

// The message of a failed check, with its rank ("방안순위중 1번 순위가
// 중복되었습니다. ..."); empty for a valid rule. CP949.
std::string TieRuleCheckMessage(const TieRuleCheck& result);

// The rule as the window's lists can show it: a priority or rank outside its
// list ("미적용".."3순위", .."2순위", .."18순위") becomes 0 ("미적용"), and a
// non-zero ALLNOT becomes 1 (the box is ticked). STEP4 and STEP5 are kept.
TieRule ShownTieRule(TieRule rule);

// A point value as the window and the files' readers show it: the shortest
// decimal text of up to 15 significant digits, a dot as separator
// (5 -> "5", 4.5 -> "4.5", 0 -> "0").
std::string pointText(double value);

}  // namespace tiebreak
