// The pictures the program draws for itself at build time (tools/mkcards):
// a schematic answer card per card type with a preview, and the card
// reader's DIP-switch settings. Header only, so the generator uses the same
// table without linking the program's libraries.
#pragma once

#include <string_view>

namespace setup {

enum class PictureKind { Card, DipSwitch };

struct PictureDef {
    const char* name;   // resource name, also the file name without ".jpg"
    PictureKind kind;
    int cardType;       // the type printed on a card picture
    int width, height;  // pixels
};

inline constexpr PictureDef kPictures[] = {
    {"card2", PictureKind::Card, 2, 536, 233},
    {"card3", PictureKind::Card, 3, 536, 233},
    {"card6", PictureKind::Card, 6, 575, 233},
    {"card7", PictureKind::Card, 7, 579, 233},
    {"card10", PictureKind::Card, 10, 642, 296},
    {"card19", PictureKind::Card, 19, 536, 233},
    {"card31", PictureKind::Card, 31, 575, 233},
    {"card41", PictureKind::Card, 41, 532, 233},
    {"card42", PictureKind::Card, 42, 583, 233},
    {"card52", PictureKind::Card, 52, 660, 510},
    {"card53", PictureKind::Card, 53, 2408, 1650},
    {"card54", PictureKind::Card, 54, 1699, 782},
    {"card55", PictureKind::Card, 55, 593, 233},
    {"card59", PictureKind::Card, 59, 796, 613},
    {"card64", PictureKind::Card, 64, 579, 420},
    {"card65", PictureKind::Card, 65, 2210, 1700},
    {"card66", PictureKind::Card, 66, 1696, 777},
    {"dipswitch19200", PictureKind::DipSwitch, 0, 360, 240},
};

// The JPEG bytes of a picture by name (empty when there is none); defined in
// the source the generator writes.
std::string_view pictureJpeg(std::string_view name);

}  // namespace setup
