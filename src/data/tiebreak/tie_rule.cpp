/*
 * Turns a TieRule into the ordered list of criterion item numbers the tie-break applies. A TieRule
 * gives ranks to three steps and to the items within each step. Item numbers index
 * tieCriterionNames: 1 and 2 belong to step 1, 3..20 to step 2, and 21..26 to step 3's point
 * values. ValidateTieRule finds a repeated rank and TieRuleCheckMessage words it. ShownTieRule
 * zeroes ranks outside their lists before a rule is shown.
 */
#include "data/tiebreak/tie_rule.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

namespace tiebreak {

namespace {

// Item numbers of the criteria.
constexpr int kWrittenExams = 1;
constexpr int kPerformance = 2;
constexpr int kFinalExam = 3;            // scheme 2's items: 3 final, 4 midterm, 5..20 areas
constexpr int kFinalPoint1 = 21;         // 21..23
constexpr int kMidtermPoint1 = 24;       // 24..26

// Scheme 2's 18 ranks in item order 3, 4, 5..20.
std::array<int, 2 + kPerformanceAreas> schemeTwoRanks(const TieRule& r)
{
    std::array<int, 2 + kPerformanceAreas> ranks{};
    // Index i is item kFinalExam + i: 0 is the final, 1 the midterm, and 2 onward the performance
    // areas.
    ranks[0] = r.jmal;
    ranks[1] = r.jmidl;
    for (int i = 0; i < kPerformanceAreas; ++i) ranks[2 + i] = r.su[i];
    return ranks;
}

void appendPointItems(std::vector<int>& out, int firstItem, const std::array<double, 3>& points, double minimum)
{
    // Values are compared in tenths so that equal decimals meet exactly. Example: points {5, 4.5,
    // 3} with a minimum of 4 give tenths 50, 45 and 30 against 40, so firstItem and firstItem + 1
    // are appended.
    const long long floor = tenths(minimum);
    for (int n = 0; n < 3; ++n) {
        const long long t = tenths(points[n]);
        if (t != 0 && t >= floor) out.push_back(firstItem + n);
    }
}

// The largest non-zero value that occurs more than once; 0 when none does.
template <std::size_t Count>
int largestDuplicate(const std::array<int, Count>& values)
{
    int found = 0;
    for (std::size_t i = 0; i < Count; ++i)
        for (std::size_t j = i + 1; j < Count; ++j)
            if (values[i] != 0 && values[i] == values[j] && values[i] > found) found = values[i];
    return found;
}

// Out-of-range ranks become 0, which the ordering never matches and the checks skip.
int inList(int value, int lastRank) { return value >= 0 && value <= lastRank ? value : 0; }

}  // namespace

TieRule DefaultTieRule()
{
    // Step 1 comes first, with written exams before performance. Step 2 comes second, with final,
    // midterm and then area 1. Fields not set keep TieRule's own defaults.
    TieRule r;
    r.step1 = 1;
    r.jipil = 1;
    r.suhang = 2;
    r.step2 = 2;
    r.jmal = 1;
    r.jmidl = 2;
    r.su[0] = 3;
    return r;
}

const std::array<std::string, kTieCriterionCount>& tieCriterionNames()
{
    static const std::array<std::string, kTieCriterionCount> names = [] {
        std::array<std::string, kTieCriterionCount> n;
        // Indexed by item number, so slot 0 stays empty. The texts are converted from UTF-8 only
        // once.
        n[kWrittenExams] = txt::fromUtf8("지필고사");
        n[kPerformance] = txt::fromUtf8("수행영역");
        n[kFinalExam] = txt::fromUtf8("기말지필");
        n[kFinalExam + 1] = txt::fromUtf8("중간지필");
        for (int i = 1; i <= kPerformanceAreas; ++i) n[kFinalExam + 1 + i] = txt::fromUtf8("수행") + std::to_string(i);
        for (int i = 1; i <= 3; ++i) {
            n[kFinalPoint1 - 1 + i] = txt::fromUtf8("기말배점") + std::to_string(i);
            n[kMidtermPoint1 - 1 + i] = txt::fromUtf8("중간배점") + std::to_string(i);
        }
        return n;
    }();
    return names;
}

// The small bias absorbs binary error before truncation: 0.3 * 10 is just under 3 but still gives
// 3.
long long tenths(double value) { return static_cast<long long>(value * 10 + 0.0001); }

std::vector<int> OrderTieCriteria(const TieRule& rule)
{
    std::vector<int> out;
    const auto ranks = schemeTwoRanks(rule);
    // A step whose rank is 0 or out of range adds no items. Steps sharing a rank add theirs in
    // step order 1, 2, 3. Example: step1 = 1 with jipil = 2 and suhang = 1 yields item 2 before
    // item 1.
    for (int k = 1; k <= kSchemeRanks; ++k) {
        if (rule.step1 == k) {
            for (int r = 1; r <= kPairRanks; ++r) {
                if (rule.jipil == r) out.push_back(kWrittenExams);
                if (rule.suhang == r) out.push_back(kPerformance);
            }
        }
        if (rule.step2 == k) {
            for (int r = 1; r <= kItemRanks; ++r)
                for (std::size_t i = 0; i < ranks.size(); ++i)
                    if (ranks[i] == r) out.push_back(kFinalExam + static_cast<int>(i));
        }
        if (rule.step3 == k) {
            for (int r = 1; r <= kPairRanks; ++r) {
                if (rule.malp == r) appendPointItems(out, kFinalPoint1, rule.malPoints, rule.malMini);
                if (rule.midlp == r) appendPointItems(out, kMidtermPoint1, rule.midlPoints, rule.midlMini);
            }
        }
    }
    return out;
}

std::array<double, 3> FindTopPointValues(const std::array<double, kQuestionCount>& points)
{
    double first = 0, second = 0, third = 0;
    for (const double v : points) {
        // Strict comparisons keep the three values distinct and leave zero and negatives out; a
        // slot never filled stays 0. Example: {3, 5, 3, 4} gives {5, 4, 3}.
        if (v > first) {
            third = second;
            second = first;
            first = v;
        } else if (second < v && v != first) {
            third = second;
            second = v;
        } else if (third < v && v != second && v != first) {
            third = v;
        }
    }
    return {first, second, third};
}

TieRuleCheck ValidateTieRule(const TieRule& rule)
{
    // The checks run in this order and only the first failure is reported. Rank 0 never counts as
    // a duplicate.
    if (const int k = largestDuplicate(std::array<int, 3>{rule.step1, rule.step2, rule.step3})) return {1, k};
    if (rule.jipil == rule.suhang && rule.jipil != 0) return {2, rule.jipil};
    if (rule.malp == rule.midlp && rule.malp != 0) return {3, rule.malp};
    if (const int r = largestDuplicate(schemeTwoRanks(rule))) return {4, r};
    return {};
}

std::string TieRuleCheckMessage(const TieRuleCheck& result)
{
    const char* head = nullptr;
    switch (result.check) {
    case 1: head = "방안순위중 "; break;
    case 2: head = "방안내순위중 지필고사,수행영역의 "; break;
    case 3: head = "방안내순위중 기말고사,중간고사배점의 "; break;
    case 4: head = "지필고사순/수행영역순 방안내순위중 "; break;
    // A check number outside 1..4 gives an empty message.
    default: return {};
    }
    return txt::fromUtf8(head) + std::to_string(result.duplicateRank) +
           txt::fromUtf8("번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
}

TieRule ShownTieRule(TieRule r)
{
    r.allnot = r.allnot != 0 ? 1 : 0;
    r.step1 = inList(r.step1, kSchemeRanks);
    r.step2 = inList(r.step2, kSchemeRanks);
    r.step3 = inList(r.step3, kSchemeRanks);
    r.jipil = inList(r.jipil, kPairRanks);
    r.suhang = inList(r.suhang, kPairRanks);
    r.malp = inList(r.malp, kPairRanks);
    r.midlp = inList(r.midlp, kPairRanks);
    r.jmal = inList(r.jmal, kItemRanks);
    r.jmidl = inList(r.jmidl, kItemRanks);
    for (int& s : r.su) s = inList(s, kItemRanks);
    return r;
}

std::string pointText(double value)
{
    if (value == 0) return "0";   // also -0
    return txt::formatGeneral15(value);
}

}  // namespace tiebreak
