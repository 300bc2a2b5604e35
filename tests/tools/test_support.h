// Small helpers shared by the tests: a temporary folder that removes itself,
// and whole-file byte reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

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

// Sets text fields of the first record of a table (CP949 values).
void editFirstRecord(const std::string& folder, const std::string& file,
                     const std::vector<std::pair<std::string, std::string>>& values);

// The source tree's tests folder (fixtures live beside the tests).
std::string testsSourceDir();

}  // namespace testsupport
