// The version resource of a Windows executable (PE32 or PE32+ image), read
// without the Windows API: the launcher's "FileVersion" is taken from here.
//
// The path through the file: DOS header ("MZ", e_lfanew) -> "PE\0\0" -> COFF
// header -> optional header (PE32 or PE32+) -> data directory 2 (resources)
// -> section table (RVA to file offset) -> resource tree: type 16
// (RT_VERSION) -> first name -> first language -> data entry ->
// VS_VERSIONINFO. In there: "\VarFileInfo\Translation" gives the first
// (language, code page) pair, and "\StringFileInfo\" + language and code page
// as eight upper-case hexadecimal digits + "\" + name gives the value. Key
// names are matched without regard to ASCII case, as the system's own lookup
// does.
//
// Every read is bounds-checked: a truncated or damaged file gives the empty
// text, never a read outside the bytes given. No Qt here (the fuzz target
// links this file on its own).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pe {

// Files larger than this are not read (an executable of the suite is a few
// megabytes).
inline constexpr std::size_t kMaxImageSize = 256u * 1024u * 1024u;

// The value of the version string `name` (ASCII) in the image bytes, as
// UTF-8 (the resource holds UTF-16LE; an unpaired surrogate becomes U+FFFD).
// The value ends at its first NUL character or at the end of its block.
// Empty when the image has no version resource, no translation, no string
// table for the first translation, no such name, or anything on the way is
// damaged.
std::string versionString(std::string_view image, std::string_view name);

// The same for a file; empty when the file cannot be read or is larger than
// kMaxImageSize.
std::string fileVersionString(const std::string& path, std::string_view name);

}  // namespace pe
