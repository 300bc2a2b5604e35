// Shared pieces of the table-layer tests: small layouts, file byte helpers,
// a guard for the fault hook and hooks that fail or end the process.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "tools/child_process.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace dbftest {

using testsupport::k;

// A small roster-like table: numeric keys, a name, a status and a score.
inline dbf::FieldList rosterFields()
{
    using dbf::C;
    using dbf::N;
    return {N("SCODE", 2), N("HAK", 1), N("BAN", 2), N("BUN", 2), C("NAME", 10),
            N("JAEHAK", 1), C("ZIP", 7), N("SCORE", 6, 2)};
}
// Offsets of the roster fields inside a record.
enum RosterOffset { oSCODE = 1, oHAK = 3, oBAN = 4, oBUN = 6, oNAME = 8, oJAEHAK = 18, oZIP = 19, oSCORE = 26 };
inline constexpr int kRosterHeader = 32 + 8 * 32 + 1;   // 289
inline constexpr int kRosterRecord = 32;

// The exam score file of a subject: 14 fields, header 481, record 129.
inline dbf::FieldList examScoreFields()
{
    using dbf::C;
    using dbf::N;
    return {N("BAN", 2),     N("BUN", 2),    N("GEK", 8, 4),   N("JU", 8, 4),   N("SIL", 8, 4),
            N("SPC", 8, 4),  N("TSUM", 8, 4), N("EABS", 1),     N("SILABS", 1),  N("EIN", 8, 4),
            N("SILIN", 8, 4), N("HAPSAN", 8, 4), N("JERNIP", 8, 4), C("DAB", 50)};
}

// The tie-break table: 40 numeric fields, header 1313, record 126.
inline dbf::FieldList tieRuleFields()
{
    using dbf::N;
    dbf::FieldList f = {N("HAKGI", 1), N("PART", 2), N("HAK", 1), N("GAMOK", 2), N("ALLNOT", 1)};
    for (int i = 1; i <= 5; ++i) f.push_back(N("STEP" + std::to_string(i), 2));
    for (const char* n : {"JIPIL", "SUHANG", "JMAL", "JMIDL"}) f.push_back(N(n, 2));
    for (int i = 1; i <= 16; ++i) f.push_back(N("SU" + std::to_string(i), 2));
    f.push_back(N("MALP", 2));
    for (const char* n : {"MALP1", "MALP2", "MALP3", "MALMINI"}) f.push_back(N(n, 8, 1));
    f.push_back(N("MIDLP", 2));
    for (const char* n : {"MIDLP1", "MIDLP2", "MIDLP3", "MIDLMINI"}) f.push_back(N(n, 8, 1));
    return f;
}

inline std::string replaced(std::string bytes, std::size_t at, std::string_view with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

// A number of a dBASE header (the record count) as its four bytes.
inline std::string le32(std::uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// Writes bytes into the file as another program that takes no lock does:
// in place.
inline void writeWithoutLock(const std::string& path, std::uint64_t at, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Sets the fault hook for the life of the guard.
class FaultHook {
public:
    explicit FaultHook(std::function<void(std::string_view)> h) { dbf::Table::setFaultHook(std::move(h)); }
    ~FaultHook() { dbf::Table::setFaultHook({}); }
    FaultHook(const FaultHook&) = delete;
    FaultHook& operator=(const FaultHook&) = delete;
};

// Throws at the n-th call (1-based) of one step.
inline std::function<void(std::string_view)> failAt(std::string step, int nth = 1)
{
    auto seen = std::make_shared<int>(0);
    return [step = std::move(step), nth, seen](std::string_view s) {
        if (s == step && ++*seen == nth) throw dbf::Error("injected fault at " + std::string(s));
    };
}

// Ends the process, as a kill would, at the n-th call (1-based) of one step.
inline std::function<void(std::string_view)> dieAt(std::string step, int nth = 1)
{
    auto seen = std::make_shared<int>(0);
    return [step = std::move(step), nth, seen](std::string_view s) {
        if (s == step && ++*seen == nth) ::_exit(42);
    };
}

// Runs body in a child process; its exit status.
inline int inChild(const std::function<int()>& body) { return testsupport::waitChild(testsupport::startChild(body)); }

// Another program that takes a classic POSIX lock on bytes of a file and
// keeps it until release() (or the end of the guard).
class ForeignLock {
public:
    ForeignLock() = default;
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    // Returns once the lock on [start, start + length) is held.
    void take(const std::string& path, std::uint64_t start, std::uint64_t length)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        holder_ = testsupport::startChild([&] {
            const int fd = ::open(path.c_str(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = static_cast<off_t>(start);
            fl.l_len = static_cast<off_t>(length);
            if (::fcntl(fd, F_SETLK, &fl) != 0) return 1;
            (void)!::write(ready[1], "x", 1);
            ::pause();
            return 0;
        });
        ::close(ready[1]);
        char c;
        const ssize_t n = ::read(ready[0], &c, 1);
        ::close(ready[0]);
        ASSERT_EQ(n, 1) << "the other program could not take the lock";
    }

    void release()
    {
        if (holder_ < 0) return;
        ::kill(holder_, SIGKILL);
        testsupport::waitChild(holder_);
        holder_ = -1;
    }

private:
    pid_t holder_ = -1;
};

// The changes of a save of a list: record 1 edited (NAME), a record
// appended, record 0 deleted.
inline void changeLikeASave(dbf::Table& t, const std::string& name)
{
    t.go(1);
    t.edit();
    t.setString("NAME", name);
    t.post();
    t.append();
    t.setInteger("SCODE", 4);
    t.setString("NAME", k("추가"));
    t.post();
    t.go(0);
    t.remove();
}

// Two roster files a.dbf and b.dbf of three records, their bytes, and the
// bytes either holds after changeLikeASave(..., "X") written straight.
struct TwoRosterFiles {
    TwoRosterFiles()
    {
        for (const char* name : {"a.dbf", "b.dbf", "expect.dbf"})
            dbf::createTable(dir.file(name), rosterFields(),
                             {{"1", "1", "1", "1", k("김"), "1"}, {"1", "1", "1", "2", k("이")}, {"1", "1", "1", "3", k("박")}});
        beforeA = testsupport::readBytes(dir.file("a.dbf"));
        beforeB = testsupport::readBytes(dir.file("b.dbf"));
        dbf::Table e;
        e.open(dir.path(), "expect.dbf");
        changeLikeASave(e, "X");
        expected = testsupport::readBytes(dir.file("expect.dbf"));
        e.close();
        std::filesystem::remove(dir.file("expect.dbf"));
    }
    testsupport::TempDir dir;
    std::string beforeA, beforeB, expected;
    const std::vector<std::string> files{"a.dbf", "b.dbf"};
};

// After another writer appended "theirs" and the table t appended "ours"
// (three records before): theirs is record 3, ours record 4, and t's cursor
// stays on its own record.
inline void expectOwnAppendAfterTheirs(const dbf::Table& t, const std::string& path, const std::string& theirs,
                                       const std::string& ours)
{
    EXPECT_EQ(t.asTrimmed("NAME"), ours) << "the cursor stays on its own record";
    EXPECT_EQ(t.recNo(), 4u);
    EXPECT_EQ(t.physicalCount(), 5u);
    dbfcheck::File f(path);
    ASSERT_EQ(f.count(), 5u);
    EXPECT_EQ(txt::trim(f.field(3, "NAME")), theirs);
    EXPECT_EQ(txt::trim(f.field(4, "NAME")), ours);
}

// The names in a folder (to see that no temporary file is left behind).
inline std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace dbftest
