// Settings files shared with other processes: a write never starts from a
// file it could not read, two writers keep each other's keys, and a reader
// never sees half a ReaderSet.ini.
#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "base/settings/readerset.h"
#include "base/text/cp949.h"
#include "tools/child_process.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

using testsupport::startChild;
using testsupport::waitChild;

// Each test gets its own temporary folder; KvWin.ini is the file the settings classes use there.
class SharedSettings : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string path = dir.file("KvWin.ini");
};

TEST_F(SharedSettings, AWriteThatCannotReadTheFileRefusesSaysWhyAndLeavesTheFile)
{
    const std::string before = "[PWD]\r\npwd=$argon2id$hash\r\nusername=kim\r\n[year]\r\nyearkind=2025\r\n";
    writeBytes(path, before);
    // As a user who may write the file but not read it. Under root (which
    // reads everything) the write runs in a child as nobody.
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    // As root the write must drop to nobody to lose read access; without that account the case
    // cannot be set up.
    if (root && !nobody) GTEST_SKIP() << "no user 'nobody' to run as";
    // The folder is opened to everyone so nobody may create files in it. Mode 0622 lets others
    // write but not read, and 0200 does the same for the owner when not root.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path.c_str(), root ? 0622 : 0200), 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // Exit code 1 means the write was refused, and its message goes through the pipe. Code 2 means
    // the child could not switch user.
    const pid_t child = startChild([&] {
        if (root && (::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0
                     || ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0))
            return 2;
        try {
            ini::KvWin::inFolder(dir.path()).setYear(2026);
        } catch (const ini::Error& e) {
            [[maybe_unused]] auto n = ::write(out[1], e.what(), std::strlen(e.what()));
            return 1;
        }
        return 0;
    });
    ::close(out[1]);
    // The parent's write end is already closed, so read ends at the child's exit; at most 512
    // bytes of the message are kept.
    std::string message(512, '\0');
    const ssize_t n = ::read(out[0], message.data(), message.size());
    message.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    ::close(out[0]);
    EXPECT_EQ(waitChild(child), 1) << "the write was not refused";
    // The message must carry both the program's own reason and the system text for EACCES.
    EXPECT_NE(message.find("읽을 수 없어"), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EACCES)), std::string::npos) << message;
    ::chmod(path.c_str(), 0644);
    // Neither the file's content nor the folder changed: no temporary or lock file is left.
    EXPECT_EQ(readBytes(path), before);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"KvWin.ini"});
}

TEST_F(SharedSettings, AFailedWriteLeavesNoFileWhereThereWasNone)
{
    // The file made to be locked comes out read-only, so the write fails
    // after it was made.
    const mode_t mask = ::umask(0222);
    EXPECT_THROW(ini::Profile(path).writeString("year", "yearkind", "2026"), ini::Error);
    ::umask(mask);
    // Both the file made for the write and any helper file are gone again.
    EXPECT_FALSE(testsupport::exists(path));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty());
}

TEST_F(SharedSettings, AFileWithoutWritePermissionIsNotReplaced)
{
    writeBytes(path, "[year]\r\nyearkind=2025\r\n");
    // The folder stays writable, so the refusal can only come from the file's own mode.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_THROW(ini::KvWin::inFolder(dir.path()).setYear(2026), ini::Error);
    EXPECT_EQ(readBytes(path), "[year]\r\nyearkind=2025\r\n");
}

TEST_F(SharedSettings, TwoProcessesWritingOneFileKeepEachOthersKeys)
{
    // With 150 keys per process the two writers interleave many times. If a write started from a
    // copy older than the other process's last write, keys would go missing.
    constexpr int kKeys = 150;
    // writer returns a child body for one section; section is captured by value because the
    // parameter ends when writer returns.
    const auto writer = [&](const char* section) {
        return [&, section] {
            ini::Profile p(path);
            for (int i = 0; i < kKeys; ++i) p.writeInteger(section, "k" + std::to_string(i), i);
            return 0;
        };
    };
    const pid_t a = startChild(writer("a")), b = startChild(writer("b"));
    EXPECT_EQ(waitChild(a), 0);
    EXPECT_EQ(waitChild(b), 0);
    const ini::Profile p(path);
    EXPECT_EQ(p.readSection("a").size(), static_cast<std::size_t>(kKeys));
    EXPECT_EQ(p.readSection("b").size(), static_cast<std::size_t>(kKeys));
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(p.readInteger("a", "k" + std::to_string(i), -1), i);
        EXPECT_EQ(p.readInteger("b", "k" + std::to_string(i), -1), i);
    }
}

TEST_F(SharedSettings, AReaderNeverSeesHalfAReaderSetWrite)
{
    ini::ReaderSet rs = ini::ReaderSet::inFolder(dir.path());
    rs.write({0, 0, 0, 0, 0, 0, 0});
    // The child rewrites all seven fields with one shared value 200 times. Any read whose fields
    // differ counts as mixed.
    const pid_t child = startChild([&] {
        for (int v = 1; v <= 200; ++v) rs.write({v, v, v, v, v, v, v});
        return 0;
    });
    int mixed = 0;
    int status = 0;
    // WNOHANG returns 0 while the child runs, so reading goes on until it exits; status is then
    // filled for WEXITSTATUS.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        const ini::ReaderSettings s = rs.read();
        mixed += !(s.reader == s.port && s.port == s.baud && s.baud == s.parity && s.parity == s.databit
                   && s.databit == s.stopbit && s.stopbit == s.omrCount);
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(mixed, 0);
    // After the child is done, the last of its writes is what a read returns.
    EXPECT_EQ(rs.read().omrCount, 200);
}

TEST_F(SharedSettings, AFifoInPlaceOfTheFileReadsAsDefaultsAndIsNotWritten)
{
    // Opening a FIFO for reading waits for a writer, so the one-second limit in the parent shows
    // the code neither blocks on it nor treats it as the file.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const pid_t child = startChild([&] {
        ini::KvWin kv = ini::KvWin::inFolder(dir.path());
        // ok adds one for the default year and one for a refusal whose message holds the expected
        // phrase; 2 means both happened.
        int ok = kv.year() == std::nullopt;
        try {
            kv.setYear(2026);
        } catch (const ini::Error& e) {
            ok += std::string(e.what()).find("일반 파일") != std::string::npos;
        }
        return ok;
    });
    EXPECT_EQ(testsupport::waitChildFor(child, std::chrono::seconds(1)), 2) << "defaults and a refusal, within a second";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The FIFO is still there, not replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
