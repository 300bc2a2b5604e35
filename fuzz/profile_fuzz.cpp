// Reads arbitrary bytes as a profile file, writes one key and reads it back.
// Besides not crashing, a write must be read back as written and must leave
// the other keys as they were.
#include "base/settings/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A folder of its own for the run, with a trailing '/', removed at exit
// (the string is never destroyed, so the exit handler can still use it).
const std::string& folder()
{
    static const std::string* path = [] {
        char name[] = "/tmp/profile_fuzz-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return new std::string(std::string(name) + "/");
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (FILE* f = std::fopen((folder() + "KvWin.ini").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ini::Profile p(folder() + "kvwin.INI");   // found without regard to case
    const std::string pwd = p.readString("PWD", "pwd", "none");
    const std::string user = p.readString("pwd", "USERNAME");
    const int reader = p.readInteger("Set", "Reader", -1);
    const bool hasGosa = p.sectionExists("gosa");
    (void)p.readSection("PWD");

    p.writeString("year", "yearkind", "2024");
    if (p.readString("YEAR", "yearkind") != "2024") std::abort();
    if (p.readInteger("year", "YearKind", 0) != 2024) std::abort();
    if (p.readString("PWD", "pwd", "none") != pwd || p.readString("pwd", "USERNAME") != user
        || p.readInteger("Set", "Reader", -1) != reader || p.sectionExists("gosa") != hasGosa)
        std::abort();
    return 0;
}
