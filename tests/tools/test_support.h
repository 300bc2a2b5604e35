// Small helpers shared by the tests: a temporary folder that removes itself,
// whole-file byte reads and writes, and child processes.
#pragma once

#include <chrono>
#include <functional>
#include <sys/types.h>
#include <filesystem>
#include <string>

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

// The source tree's tests folder (fixtures live beside the tests).
std::string testsSourceDir();

// Runs body in a child process (fork) that ends with body's result as its
// exit code (98 when body throws); the child never returns into the test.
pid_t startChild(const std::function<int()>& body);
// The exit code of a child; -1 when a signal ended it.
int waitChild(pid_t pid);
// The same, waiting at most `limit`: a child still running then is killed
// and the result is -3.
int waitChildFor(pid_t pid, std::chrono::milliseconds limit);

}  // namespace testsupport
