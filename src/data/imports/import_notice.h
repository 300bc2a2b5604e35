// A message an import decides on, as data: the window shows it through the
// message-box seam exactly as given (text and caption in CP949, the seam's
// button and icon flags).
#pragma once

#include <string>

namespace imports {

// The message-box seam's flag values (os::MB_*), repeated here because the
// data library stands below the seam.
namespace box {
inline constexpr int kOk = 0;
inline constexpr int kYesNo = 4;
inline constexpr int kIconStop = 16;
inline constexpr int kIconExclamation = 48;
inline constexpr int kIconInformation = 64;
}  // namespace box

struct Notice {
    std::string text;      // CP949
    std::string caption;   // CP949
    int flags = box::kOk;
    bool operator==(const Notice&) const = default;
};

}  // namespace imports
