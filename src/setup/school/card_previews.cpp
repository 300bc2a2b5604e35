/*
 * Holds one table of preview entries: each entry has its card type, window class, caption choice,
 * picture areas, outer window size and a flag for creation at start-up. Lookups by card type or by
 * class name scan the table in order and return a pointer into it. previewCaption chooses among
 * the common caption, the card list's item text and the entry's own UTF-8 text. previewAnswer and
 * previewMessage turn a card type into either showing a preview or one of two messages.
 */
#include "setup/school/card_previews.h"

#include "base/text/cp949.h"
#include "setup/school/school_lists.h"

#include <algorithm>

namespace setup {
namespace {

constexpr const char* kCommonCaption = "카드 이미지 (빨간부분은 앤드카드 표시 부분임)";
constexpr const char* kListText = "";
// In Tcardform, card3 sits above this band line and card2 fills the rest. Tcardform4 shows only
// the band.
constexpr int kBand = 227;   // the top band of the two-picture and type-3 windows

// The area starts at the top and has height 0, so it covers the whole client area.
PreviewArea fills(const char* picture, Fit fit) { return {picture, 0, 0, fit}; }

}  // namespace

const std::vector<CardPreview>& cardPreviews()
{
    using F = Fit;
    // This static vector is built on the first call. Pointers returned by the lookups below point
    // into it and stay valid for the rest of the run.
    static const std::vector<CardPreview> v = {
        {1, "Tcardform", nullptr, {{"card3", 0, kBand, F::Centred}, {"card2", kBand, 0, F::Centred}}, 546, 479, true},
        {2, "Tcardform5", nullptr, {fills("card2", F::Centred)}, 547, 266, false},
        {3, "Tcardform4", nullptr, {{"card3", 0, kBand, F::Centred}}, 547, 266, true},
        {6, "Tcardform6", nullptr, {fills("card6", F::Centred)}, 586, 268, true},
        {7, "Tcardform7", nullptr, {fills("card7", F::Stretched)}, 588, 266, true},
        {10, "Tcardform10", nullptr, {fills("card10", F::Stretched)}, 588, 266, true},
        {19, "Tcardform19", nullptr, {fills("card19", F::Centred)}, 547, 266, true},
        {31, "Tcardform31", nullptr, {fills("card31", F::Centred)}, 588, 266, true},
        {41, "Tcardform41", nullptr, {fills("card41", F::Centred)}, 543, 266, true},
        {42, "Tcardform42", nullptr, {fills("card42", F::Centred)}, 588, 266, true},
        {52, "Tcardform52", nullptr, {fills("card52", F::Stretched)}, 839, 593, true},
        {53, "Tcardform53", kListText, {fills("card53", F::Stretched)}, 839, 593, true},
        {54, "Tcardform54", kListText, {fills("card54", F::Stretched)}, 839, 457, true},
        {55, "Tcardform55", nullptr, {fills("card55", F::Centred)}, 605, 262, true},
        {59, "Tcardform59", "59(스캔공용용지1-sheet[구분O])", {fills("card59", F::Stretched)}, 839, 593, true},
        {64, "Tcardform64", "64(스캔공용용지3-sheet1/2)", {fills("card64", F::Stretched)}, 573, 461, true},
        {65, "Tcardform65", "65(쉬트공용용지-스캐너)", {fills("card65", F::Stretched)}, 839, 593, true},
        {66, "Tcardform66", nullptr, {fills("card66", F::Stretched)}, 681, 392, true},
    };
    return v;
}

const CardPreview* cardPreviewOf(int cardType)
{
    // Returns the first entry with the card type, or null for a type that has no preview window.
    for (const CardPreview& p : cardPreviews())
        if (p.cardType == cardType) return &p;
    return nullptr;
}

const CardPreview* cardPreviewByClass(const std::string& className)
{
    for (const CardPreview& p : cardPreviews())
        if (className == p.className) return &p;
    return nullptr;
}

std::string previewCaption(const CardPreview& preview)
{
    // A null caption selects the common caption. An empty caption takes the card list's item at
    // cardType-1, so type 53 reads item 52. Any other caption is the entry's own text.
    if (!preview.caption) return txt::fromUtf8(kCommonCaption);
    if (*preview.caption == '\0') return cardTypeItems().at(preview.cardType - 1);
    return txt::fromUtf8(preview.caption);
}

PreviewAnswer previewAnswer(int cardType)
{
    // Card types that have a known answer but no picture.
    static const int kNoSample[] = {4, 11, 16, 21, 22, 32, 37, 60};
    // The table is checked first, so a type that has an entry is always shown. Only types missing
    // from the table fall through to this list or to NotSet.
    if (cardPreviewOf(cardType)) return PreviewAnswer::Show;
    if (std::find(std::begin(kNoSample), std::end(kNoSample), cardType) != std::end(kNoSample))
        return PreviewAnswer::NoSample;
    return PreviewAnswer::NotSet;
}

std::string previewMessage(PreviewAnswer answer)
{
    switch (answer) {
    case PreviewAnswer::NotSet: return txt::fromUtf8("해당 카드번호는 현재 카드가 설정되어 있지 않습니다.");
    case PreviewAnswer::NoSample: return txt::fromUtf8("해당 카드번호는 카드샘플이 없습니다.");
    case PreviewAnswer::Show: return {};
    }
    // This is reached only for a value outside the three enumerators, and it gives an empty
    // message.
    return {};
}

}  // namespace setup
