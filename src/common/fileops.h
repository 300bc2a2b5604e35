// Whole-file operations of the program: copies that never leave a half
// written target, case-insensitive lookups, listing in a stable order.
#pragma once

#include <string>
#include <vector>

namespace fileops {

// Path of an entry of folder whose name equals name without regard to ASCII
// case (double-byte characters compared as they are); empty when there is
// none. An exact match wins, then the smallest name.
std::string findCaseInsensitive(const std::string& folder, const std::string& name);
bool existsCaseInsensitive(const std::string& folder, const std::string& name);

// Copies src over dst through a temporary file beside dst and a rename.
// Returns false (and leaves dst as it was) when anything fails.
bool copyFile(const std::string& src, const std::string& dst);

// Regular files of a folder, names only, sorted by name (bytes).
std::vector<std::string> listFiles(const std::string& folder);

bool isDirectory(const std::string& path);
bool exists(const std::string& path);
bool createDirectory(const std::string& path);
bool removeFile(const std::string& path);

// Writes bytes to path through a temporary file beside it (flushed to disk,
// with the permissions of the file it replaces) and a rename; false, with
// path as it was, when anything fails.
bool writeFileAtomic(const std::string& path, const std::string& bytes);

}  // namespace fileops
