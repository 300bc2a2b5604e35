// The fixed lists of the school and rules windows and the card previews
// table.
#include "setup/school/school_lists.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "setup/school/card_pictures.h"
#include "setup/school/card_previews.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::k;

TEST(SchoolLists, CardListBeginsEachItemWithItsType)
{
    const auto& cards = setup::cardTypeItems();
    ASSERT_EQ(cards.size(), 66u);
    // readLeadingInt takes the number at the start of each item, so item i must start with i + 1:
    // index 0 holds type 1 and index 65 holds type 66.
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(txt::readLeadingInt(cards[i]), int(i) + 1);
    // The item for type 5 is its number alone, with no text after it.
    EXPECT_EQ(cards[4], "5");
    EXPECT_EQ(cards[61], k("62(학교자체OMR/스캔용지)"));
    EXPECT_EQ(cards[65], k("66(스캐너용OMR카드(1/3Size)-스캐너전용)"));
}

TEST(SchoolLists, RuleListsOfTheRecord)
{
    EXPECT_EQ(setup::absenceRuleItems().size(), 11u);
    // ASSERT rather than EXPECT because indexes 8 and 17 are read next, and a shorter list would
    // index past its end.
    ASSERT_EQ(setup::allAbsentRuleItems().size(), 18u);
    EXPECT_EQ(setup::allAbsentRuleItems()[8], k("학급평균의 30%"));
    EXPECT_EQ(setup::allAbsentRuleItems()[17], k("계열최저점"));
    const auto& c = setup::talentRuleItems();
    // Indexes up to 20 are read below, so the size of 21 must hold first.
    ASSERT_EQ(c.size(), 21u);
    EXPECT_EQ(c[0], k("지필만점의 10% + (본인지필점수 X 0.9)"));
    EXPECT_EQ(c[1], k("지필만점의 15% + (본인지필점수 X 0.85)"));
    EXPECT_EQ(c[16], k("지필만점의 90% + (본인지필점수 X 0.1)"));
    // The last talent rule has a different form from the percentage pattern of the earlier items.
    EXPECT_EQ(c[20], k("본인지필점수+(계열최고지필득점-본인지필득점)X1/2"));
    EXPECT_EQ(setup::ruleBoxes().size(), 14u);
}

TEST(SchoolLists, AwardThresholdEntry)
{
    // Each case gives an award index, the text as typed and the value expected back.
    struct Case {
        int award;
        const char* typed;
        int value;
    } cases[] = {{0, "250", 100}, {3, "100", 100}, {1, "150", 15}, {2, "99", 99}, {0, "", 0}, {0, "7x", 7}};
    for (const Case& c : cases) EXPECT_EQ(setup::awardThresholdFromText(c.award, c.typed), c.value) << c.typed;
}

TEST(CardPreviews, AnswerPerCardType)
{
    using A = setup::PreviewAnswer;
    // The card types whose preview answer is Show.
    for (int t : {1, 2, 3, 6, 7, 10, 19, 31, 41, 42, 52, 53, 54, 55, 59, 64, 65, 66})
        EXPECT_EQ(setup::previewAnswer(t), A::Show) << t;
    // NoSample types get the message checked at the end of this test instead of a picture.
    for (int t : {4, 11, 16, 21, 22, 32, 37, 60}) EXPECT_EQ(setup::previewAnswer(t), A::NoSample) << t;
    // Types 0 and 67 lie outside the list's range of 1 to 66. The other types here are inside that
    // range but have no preview set.
    for (int t : {0, 5, 8, 43, 61, 62, 63, 67}) EXPECT_EQ(setup::previewAnswer(t), A::NotSet) << t;
    EXPECT_EQ(setup::previewMessage(A::NoSample), k("해당 카드번호는 카드샘플이 없습니다."));
}

TEST(CardPreviews, OneTableOfEighteenWindows)
{
    EXPECT_EQ(setup::cardPreviews().size(), 18u);
    int atStart = 0;
    for (const auto& p : setup::cardPreviews()) {
        atStart += p.createdAtStart;
        // The first area of every preview must name a picture with non-empty JPEG data.
        EXPECT_FALSE(setup::pictureJpeg(p.areas.at(0).picture).empty()) << p.className;
    }
    // 17 of the 18 previews are flagged to be made at start. The next line shows that type 2 is
    // the one that is not.
    EXPECT_EQ(atStart, 17);
    EXPECT_FALSE(setup::cardPreviewOf(2)->createdAtStart);
    // The caption of type 53 is its card-list text, found at index 52 because the list is
    // zero-based.
    EXPECT_EQ(setup::previewCaption(*setup::cardPreviewOf(53)), setup::cardTypeItems()[52]);
    EXPECT_EQ(setup::previewCaption(*setup::cardPreviewOf(1)), k("카드 이미지 (빨간부분은 앤드카드 표시 부분임)"));
    EXPECT_EQ(setup::previewCaption(*setup::cardPreviewOf(64)), k("64(스캔공용용지3-sheet1/2)"));
}

}  // namespace
