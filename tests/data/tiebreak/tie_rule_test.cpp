// The tie-break rule on its own: the default rule, the criterion names, the
// order of criteria a rule stands for, the largest point values, the four
// checks with their messages, and the rule as the window's lists show it.
#include "data/tiebreak/tie_rule.h"
#include "tie_fixture.h"

#include "base/text/cp949.h"

#include <gtest/gtest.h>

using namespace tiebreak;
using txt::fromUtf8;

namespace {

// Converts each item number into its criterion name in UTF-8, so the expectations can be written
// as UTF-8 literals. Using .at makes an item number outside the name list throw instead of reading
// past the list.
std::vector<std::string> names(const std::vector<int>& items)
{
    std::vector<std::string> out;
    for (int i : items) out.push_back(txt::toUtf8(tieCriterionNames().at(i)));
    return out;
}

// Builds a full question array, zero-filled, with the given values at the front. For example,
// points({4, 4}) gives 4, 4 and then zeros for every other question.
std::array<double, kQuestionCount> points(std::initializer_list<double> first)
{
    std::array<double, kQuestionCount> p{};
    std::copy(first.begin(), first.end(), p.begin());
    return p;
}

}  // namespace

TEST(TieRule, DefaultRuleOrdersWrittenExamsPerformanceFinalMidtermAndFirstArea)
{
    const TieRule r = DefaultTieRule();
    EXPECT_EQ(r.step1, 1);
    EXPECT_EQ(r.step2, 2);
    EXPECT_EQ(r.step3, 0);
    EXPECT_EQ(r.allnot, 0);
    EXPECT_EQ(names(OrderTieCriteria(r)),
              (std::vector<std::string>{"지필고사", "수행영역", "기말지필", "중간지필", "수행1"}));
    EXPECT_TRUE(ValidateTieRule(r).ok());
    // Everything else is 0.
    TieRule rest = r;
    // These are exactly the fields the default sets. Clearing them must leave a value-initialized
    // TieRule, so any other nonzero default field fails here.
    rest.step1 = rest.step2 = rest.jipil = rest.suhang = rest.jmal = rest.jmidl = rest.su[0] = 0;
    EXPECT_EQ(rest, TieRule{});
}

TEST(TieRule, CriterionNamesByItemNumber)
{
    const auto& n = tieCriterionNames();
    // Items 5 to 20 are the sixteen performance areas, 21 to 23 the final exam point values and 24
    // to 26 the midterm ones. Item 0 and items from 27 on have empty names.
    const std::pair<int, const char*> expected[] = {
        {0, ""},          {1, "지필고사"},  {2, "수행영역"},  {3, "기말지필"},  {4, "중간지필"},  {5, "수행1"},
        {12, "수행8"},    {20, "수행16"},   {21, "기말배점1"}, {23, "기말배점3"}, {24, "중간배점1"}, {26, "중간배점3"},
        {27, ""},         {29, ""},
    };
    for (const auto& [item, name] : expected) EXPECT_EQ(n[item], fromUtf8(name)) << item;
    // Each fits a 20-byte slot with its closing 0 byte.
    for (const std::string& s : n) EXPECT_LT(s.size(), 20u) << txt::toUtf8(s);
}

TEST(TieRule, OrderOfCriteria)
{
    struct Case {
        const char* what;
        TieRule rule;
        std::vector<int> items;
    };
    const TieRule example = tietest::pointOrderExample();   // priorities 2, 1, 3; point values 5, 4, 3 down to 4

    // midlp 1 ranks before malp 2, so the midterm items 24 to 26 come first. The final's point
    // value of 0 drops item 23, giving 24, 25, 26, 21, 22.
    TieRule noLimit;   // scheme 3 alone, minimum 0, a point value 0
    noLimit.step3 = 1;
    noLimit.malp = 2;
    noLimit.midlp = 1;
    noLimit.malPoints = {3, 0.5, 0};
    noLimit.midlPoints = {6, 2, 1};

    // The point value 2.2 falls below the minimum and adds nothing. The value 2.3 equals the
    // minimum in tenths and still counts, giving 24, 25.
    TieRule tenthsEqual;   // 2.3 against a minimum of 2.3
    tenthsEqual.step3 = 1;
    tenthsEqual.midlp = 1;
    tenthsEqual.midlPoints = {4.6, 2.3, 2.2};
    tenthsEqual.midlMini = 2.3;

    // Scheme 1 contributes item 1 from jipil. Scheme 2 then adds jmidl (item 4) before su[15]
    // (item 20). jmal is 0 and adds no item 3.
    TieRule shared;   // one priority for schemes 1 and 2: scheme 1 first
    shared.step1 = 1;
    shared.step2 = 1;
    shared.jipil = 1;
    shared.jmidl = 1;
    shared.su[15] = 2;

    // su[0] gets 16 and su[15] gets 1. Rank 1 comes first, so the list starts at item 20 and ends
    // with jmal's item 3.
    TieRule allAreas;   // scheme 2 ranks its 18 items 18..1
    allAreas.step2 = 1;
    allAreas.jmal = 18;
    allAreas.jmidl = 17;
    for (int i = 0; i < 16; ++i) allAreas.su[i] = 16 - i;

    TieRule notApplied = DefaultTieRule();
    notApplied.allnot = 1;

    // step3 is already 0 in the default. With all three priorities 0, no scheme contributes any
    // item.
    TieRule noPriority = DefaultTieRule();
    noPriority.step1 = noPriority.step2 = 0;

    const Case cases[] = {
        {"example", example, {5, 3, 2, 1, 21, 22}},
        {"no lower limit", noLimit, {24, 25, 26, 21, 22}},
        {"tenths", tenthsEqual, {24, 25}},
        {"shared priority", shared, {1, 4, 20}},
        {"all areas", allAreas, {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
        {"ALLNOT plays no part", notApplied, {1, 2, 3, 4, 5}},
        {"schemes without priority", noPriority, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(OrderTieCriteria(c.rule), c.items) << c.what;
    EXPECT_EQ(names(OrderTieCriteria(example)),
              (std::vector<std::string>{"수행1", "기말지필", "수행영역", "지필고사", "기말배점1", "기말배점2"}));
}

// Truncates rather than rounds: 2.35 gives 23, not 24. Only a value a hair below a tenth, such as
// 2.29999999, is lifted to that tenth.
TEST(TieRule, TenthsCutTowardZeroAfterASmallAllowance)
{
    EXPECT_EQ(tenths(2.3), 23);
    EXPECT_EQ(tenths(0.1 + 0.2), 3);     // 0.30000000000000004
    EXPECT_EQ(tenths(2.29999999), 23);   // within the allowance
    EXPECT_EQ(tenths(2.35), 23);
    EXPECT_EQ(tenths(0), 0);
}

// Duplicates collapse, and zeros and negatives are dropped. The result is sorted from largest to
// smallest and padded with zeros. For example, 3, 5, 3, 4, 5, 4 gives 5, 4, 3.
TEST(TieRule, TopPointValuesAreTheThreeLargestDistinctPositiveOnes)
{
    struct Case {
        std::array<double, kQuestionCount> values;
        std::array<double, 3> top;
    };
    const Case cases[] = {
        {points({4, 4, 3, 0, 5}), {5, 4, 3}},
        {points({4, 4}), {4, 0, 0}},
        {points({}), {0, 0, 0}},
        {points({-2, 0, -1}), {0, 0, 0}},
        {points({1, 2, 3, 4, 5, 4.5}), {5, 4.5, 4}},
        {points({3, 5, 3, 4, 5, 4}), {5, 4, 3}},
        {points({2.5, 2.5, 1.5}), {2.5, 1.5, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindTopPointValues(c.values), c.top) << c.values[0] << "," << c.values[1];
    // The last of the 50 counts too.
    std::array<double, kQuestionCount> last{};
    last[49] = 7;
    EXPECT_EQ(FindTopPointValues(last), (std::array<double, 3>{7, 0, 0}));
}

// A TieRuleCheck pairs the number of the failing check with the duplicated rank. An empty
// TieRuleCheck means every check passed.
TEST(TieRule, ChecksAndTheRankTheyName)
{
    struct Case {
        const char* what;
        TieRule rule;
        TieRuleCheck result;
    };
    auto withSteps = [](int a, int b, int c) {
        TieRule r = DefaultTieRule();
        r.step1 = a;
        r.step2 = b;
        r.step3 = c;
        return r;
    };
    TieRule pair = DefaultTieRule();
    pair.jipil = pair.suhang = 1;
    TieRule pairZero = DefaultTieRule();
    pairZero.jipil = pairZero.suhang = 0;
    TieRule points = DefaultTieRule();
    points.malp = points.midlp = 2;
    TieRule pointsZero = DefaultTieRule();
    pointsZero.malp = pointsZero.midlp = 0;
    TieRule items = DefaultTieRule();   // 1, 1, 2, 2: the larger rank is named
    items.jmal = 1;
    items.jmidl = 1;
    items.su[0] = 2;
    items.su[1] = 2;
    TieRule items18 = DefaultTieRule();
    items18.su[14] = 18;
    items18.su[15] = 18;
    TieRule unused = DefaultTieRule();   // nothing but zeros
    unused.step1 = 1;
    unused.step2 = unused.step3 = 0;
    unused.jipil = unused.suhang = 0;
    TieRule first = withSteps(1, 1, 0);   // check 1 before the others
    first.jipil = first.suhang = 2;

    // Check 1 ignores zero priorities: 3, 0, 3 fails on rank 3, while 0, 0, 0 passes. Checks 2 and
    // 3 fail only when both fields of the pair hold the same nonzero rank.
    const Case cases[] = {
        {"default", DefaultTieRule(), {}},
        {"priorities 1 1 2", withSteps(1, 1, 2), {1, 1}},
        {"priorities 2 2 2", withSteps(2, 2, 2), {1, 2}},
        {"priorities 3 0 3", withSteps(3, 0, 3), {1, 3}},
        {"priorities 0 0 0", withSteps(0, 0, 0), {}},
        {"JIPIL = SUHANG", pair, {2, 1}},
        {"JIPIL = SUHANG = 0", pairZero, {}},
        {"MALP = MIDLP", points, {3, 2}},
        {"MALP = MIDLP = 0", pointsZero, {}},
        {"scheme 2 ranks", items, {4, 2}},
        {"scheme 2 rank 18", items18, {4, 18}},
        {"only zeros", unused, {}},
        {"first failing check", first, {1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidateTieRule(c.rule), c.result) << c.what;
}

// Each check number selects its own message, with the rank inserted. The passing value {0, 0}
// gives an empty text.
TEST(TieRule, CheckMessagesNameTheRank)
{
    const std::pair<TieRuleCheck, const char*> cases[] = {
        {{1, 1}, "방안순위중 1번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다."},
        {{2, 2}, "방안내순위중 지필고사,수행영역의 2번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다."},
        {{3, 1}, "방안내순위중 기말고사,중간고사배점의 1번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다."},
        {{4, 18}, "지필고사순/수행영역순 방안내순위중 18번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다."},
        {{0, 0}, ""},
    };
    for (const auto& [check, text] : cases) EXPECT_EQ(TieRuleCheckMessage(check), fromUtf8(text)) << check.check;
}

// ShownTieRule replaces values the window's lists cannot show. Out-of-range priorities and ranks
// become 0, while an ALLNOT of 7 shows as 1. In-range values, step4 and the point values are kept
// as stored.
TEST(TieRule, ValuesOutsideAListShowAsNotApplied)
{
    TieRule stored;
    stored.allnot = 7;
    stored.step1 = 4;      // lists end at "3순위"
    stored.step2 = 3;
    stored.step3 = -1;
    stored.step4 = 9;      // no list: kept
    stored.jipil = 3;      // lists end at "2순위"
    stored.suhang = 2;
    stored.malp = 5;
    stored.midlp = 1;
    stored.jmal = 19;      // lists end at "18순위"
    stored.jmidl = 18;
    stored.su[0] = 40;
    stored.su[1] = 17;
    stored.malPoints = {5, 4, 3};
    stored.malMini = 4;

    TieRule shown = stored;
    shown.allnot = 1;
    shown.step1 = 0;
    shown.step3 = 0;
    shown.jipil = 0;
    shown.malp = 0;
    shown.jmal = 0;
    shown.su[0] = 0;
    EXPECT_EQ(ShownTieRule(stored), shown);
    // A rule that is already within every list comes back unchanged.
    EXPECT_EQ(ShownTieRule(DefaultTieRule()), DefaultTieRule());
}

// -0.0 prints as "0", not "-0". 0.1 + 0.2 prints as "0.3", so floating-point noise does not reach
// the stored text.
TEST(TieRule, PointTextIsTheShortestDecimalText)
{
    const std::pair<double, const char*> cases[] = {
        {5, "5"}, {4.5, "4.5"}, {0, "0"}, {-0.0, "0"}, {2.25, "2.25"}, {0.1 + 0.2, "0.3"}, {100, "100"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(pointText(v), text) << v;
}
