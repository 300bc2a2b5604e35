// A folder of a benchmark's own in the system's temporary folder (its name
// begins with the given prefix), removed with all it holds when it goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace bench {

class TempFolder {
public:
    explicit TempFolder(const char* prefix)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl + "/";
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With a trailing '/'.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench
