// The card-image previews as one table: per window class its card type,
// caption, pictures with their layout, and size; and which preview (or which
// message) the school window's preview button gives for a card type.
#pragma once

#include <string>
#include <vector>

namespace setup {

enum class Fit { Centred, Stretched };

struct PreviewArea {
    const char* picture;   // a name of kPictures
    int top;               // the area's top inside the window's client area
    int height;            // 0: to the bottom of the client area
    Fit fit;
};

struct CardPreview {
    int cardType;
    const char* className;       // Tcardform, Tcardform5, ...
    const char* caption;         // UTF-8; null: the common caption, "": the card list's text
    std::vector<PreviewArea> areas;
    int width, height;           // outer size of the window
    bool createdAtStart;         // one hidden instance made at start-up
};

const std::vector<CardPreview>& cardPreviews();   // the 18 members
const CardPreview* cardPreviewOf(int cardType);
const CardPreview* cardPreviewByClass(const std::string& className);
// The window caption of a member, CP949.
std::string previewCaption(const CardPreview& preview);

// Frame of a window around its client area (border and caption bar).
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 33;

// The preview button's answer for a card type.
enum class PreviewAnswer { NotSet, NoSample, Show };
PreviewAnswer previewAnswer(int cardType);
std::string previewMessage(PreviewAnswer answer);   // CP949; empty for Show

}  // namespace setup
