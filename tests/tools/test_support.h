// Small helpers shared by the tests: a temporary folder that removes itself,
// whole-file byte reads and writes, and a UTF-8 literal in code page 949.
#pragma once

#include "base/text/cp949.h"

#include <filesystem>
#include <string>

namespace testsupport {

// A UTF-8 literal (Korean texts of the tables) as the CP949 bytes the
// program holds and stores.
inline std::string k(const char* utf8) { return txt::fromUtf8(utf8); }

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Folder path with a trailing '/'.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

// The source tree's tests folder (fixtures live beside the tests).
std::string testsSourceDir();

}  // namespace testsupport
