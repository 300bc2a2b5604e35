/*
 * Checks the Linux side of the platform layer against real processes, files and a private X
 * server: the per-user and per-folder single-instance locks, finding and ending processes by exact
 * name, starting programs, exiting with flushed output, reading default routes from route-table
 * text, the ini file that holds registry keys, the guard that turns an exception into one message
 * box, Korean date and time formats, and finding and closing windows by title. Tests that need a
 * second process fork it through inChild or spawn and read the outcome from the exit status or a
 * pipe. Fixtures point environment variables at temporary folders with ScopedEnv. The guard and
 * message-box tests route os::platform() to a ScriptedPlatform that records each box instead of
 * showing it.
 */
#include "base/dbf/field.h"
#include "base/text/cp949.h"
#include "common/system/clock_format.h"
#include "common/system/guard.h"
#include "common/system/linux_platform.h"
#include "common/system/linux_probes.h"
#include "common/system/scripted_platform.h"
#include "common/system/x11_windows.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using txt::fromUtf8;

// ---- helpers -------------------------------------------------------------------

class ScopedEnv {
public:
    // The old value is kept only when the variable was set, so the destructor either restores it
    // or unsets the variable. name_ keeps the pointer, not a copy, so the name must outlive the
    // object; every use here passes a string literal.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The condition is checked before the clock, so one that already holds returns true at once. After
// that it is polled every 20 ms until it holds or the deadline has passed.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Runs fn in a forked child and returns the child's exit status (waitpid form).
int inChild(const std::function<int()>& fn)
{
    // The child leaves through _exit with fn's result, so it runs no exit handlers of the copied
    // test process. The raw waitpid status is returned, and callers unpack it with WIFEXITED and
    // WEXITSTATUS.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Starts a program (argv[0] = its path) in a child, optionally as another user.
pid_t spawn(const std::string& path, const std::vector<std::string>& args, std::optional<uid_t> asUser = {})
{
    // The group is set before the user because a process that has given up root can no longer
    // change its group. The same number serves as uid and gid. Exit code 126 marks a failed switch
    // and 127 a failed execv, so the parent can tell them apart.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asUser && (::setgid(*asUser) != 0 || ::setuid(*asUser) != 0)) ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// On a read error ec is set and an empty path comes back, which never equals exePath. Until execv
// has run, the link still names the test binary, so this tells when the child has really become
// the program.
bool isRunningAs(pid_t pid, const std::string& exePath)
{
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string() == exePath;
}

// ---- single-instance lock -------------------------------------------------------

class SingleInstance : public ::testing::Test {
protected:
    // Each test gets its own runtime folder, and the lock name carries this process's pid, so
    // parallel runs don't meet on one lock file.
    TempDir runtime;
    // Declared after runtime so the folder exists when the variable is set. Members are destroyed
    // in reverse order, so the variable is restored before the folder is removed.
    ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path()};
    std::string name = "kvlock-" + std::to_string(::getpid());
};

TEST_F(SingleInstance, SecondProcessIsRefusedWhileTheFirstHoldsTheLock)
{
    os::LinuxPlatform first;
    ASSERT_TRUE(first.acquireSingleInstance(name));
    EXPECT_TRUE(testsupport::exists(os::probe::lockFilePath(name)));
    // rfind with position 0 only matches at the start, so this checks that the lock file lies
    // inside the runtime folder.
    EXPECT_EQ(os::probe::lockFilePath(name).rfind(runtime.path(), 0), 0u);

    // The second attempt runs in a forked child so that it comes from another process. The child
    // exits 1 on success, so 0 means it was refused.
    const int status = inChild([&] { return os::LinuxPlatform().acquireSingleInstance(name) ? 1 : 0; });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process got the lock";

    // Another name is another lock.
    EXPECT_EQ(WEXITSTATUS(inChild([&] { return os::LinuxPlatform().acquireSingleInstance(name + "x") ? 1 : 0; })), 1);
}

TEST_F(SingleInstance, AKilledHolderReleasesTheLock)
{
    // The pipe makes the parent wait until the holder has actually tried the lock. Without it, the
    // parent's own attempt could run first and take the lock itself.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        os::LinuxPlatform p;
        const char answer = p.acquireSingleInstance(name) ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    os::LinuxPlatform me;
    // The same object that was refused is used again after the holder has died. waitpid makes sure
    // the holder is gone before the retry.
    EXPECT_FALSE(me.acquireSingleInstance(name));
    ::kill(holder, SIGKILL);   // a crash: nothing is cleaned up
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(me.acquireSingleInstance(name));
}

TEST_F(SingleInstance, NameIsMadeSafeForAFileName)
{
    const std::string path = os::probe::lockFilePath("a/../b c");
    // Both the slash and the space become underscores while the dots stay. The uid and ".lock" are
    // appended. runtime.path() is joined without a separator, so it already ends in one.
    EXPECT_EQ(path, runtime.path() + "a_.._b_c-" + std::to_string(::getuid()) + ".lock");
}

TEST_F(SingleInstance, OneInstancePerProgramFolderWhateverItsRuntimeFolder)
{
    TempDir program, otherProgram, otherRuntime;
    os::LinuxPlatform first;
    ASSERT_TRUE(first.acquireSingleInstance(name));
    ASSERT_TRUE(first.acquireFolderLock(program.path(), "kvtest"));
    // The folder lock is a hidden file named after the second argument, created inside the program
    // folder.
    EXPECT_TRUE(testsupport::exists(program.file(".kvtest.lock")));

    // A second start with a runtime folder of its own: the per-user lock is
    // free there, the program folder's is not.
    const auto start = [&](const std::string& folder) {
        // The child uses its own runtime folder, so the per-user lock is free there and only the
        // folder lock decides. && tries the folder lock only after the instance lock has
        // succeeded.
        return inChild([&] {
            ::setenv("XDG_RUNTIME_DIR", otherRuntime.path().c_str(), 1);
            os::LinuxPlatform p;
            return p.acquireSingleInstance(name) && p.acquireFolderLock(folder, "kvtest") ? 1 : 0;
        });
    };
    EXPECT_EQ(WEXITSTATUS(start(program.path())), 0) << "two instances ran on one program folder";
    // A trailing slash names the same folder, so it must find the same lock.
    EXPECT_EQ(WEXITSTATUS(start(program.path() + "/")), 0) << "the same folder by another spelling";
    EXPECT_EQ(WEXITSTATUS(start(otherProgram.path())), 1) << "another program folder is another lock";
}

// ---- processes --------------------------------------------------------------------

TEST(ProcessPick, ExactNameOfTheSameUserOtherThanThisProcess)
{
    using os::probe::ProcessInfo;
    // The picker gets uid 1000 and pid 12 as this process. Entry 11 belongs to uid 1001 and is
    // skipped. Entry 13 comes before 14 and its command line ends in client.exe, so it is the one
    // returned.
    const std::vector<ProcessInfo> ps = {
        {10, 1000, "kvsleep-long", "kvsleep-long"},
        {11, 1001, "client.exe", "client.exe"},      // another user
        {12, 1000, "bash", "bash"},                    // this process
        {13, 1000, "wine64-preloader", "C:\\Program Files\\Remote\\client.exe"},
        {14, 1000, "client.exe", "client.exe"},
        {15, 1000, "python3", "/usr/bin/python3"},
    };
    const struct {
        const char* name;
        std::optional<pid_t> expected;
    } cases[] = {
        {"kvsleep-long", 10},
        {"kvsleep", std::nullopt},        // a part of a name is not the name
        {"sleep-long", std::nullopt},
        {"KVSLEEP-LONG", std::nullopt},   // case counts
        {"client.exe", 13},               // first of the user's, by its first command-line word
        {"bash", std::nullopt},           // never this process
        {"python3", 15},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(os::probe::pickProcess(ps, c.name, 1000, 12), c.expected) << c.name;
}

class KillProcess : public ::testing::Test {
protected:
    // Group and others may read and enter the folder, so a process started as another user can
    // reach and run the copy inside it.
    void SetUp() override
    {
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    }
    // A copy of sleep under a name of its own, running for a minute.
    pid_t startSleeper(const std::string& name, std::optional<uid_t> asUser = {})
    {
        const std::string path = dir.file(name);
        fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                  fs::perms::group_read | fs::perms::others_read);
        // A copy under its own unique name means a kill by name cannot reach an unrelated sleep.
        // The wait on /proc makes sure execv has finished before the test looks for the name.
        const pid_t pid = spawn(path, {"60"}, asUser);
        EXPECT_TRUE(waitFor([&] { return isRunningAs(pid, path); })) << name << " did not start";
        started.push_back(pid);
        return pid;
    }
    void TearDown() override
    {
        // Each started process is killed and reaped even if the test has already ended it, so no
        // sleeper outlives the test.
        for (pid_t pid : started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    TempDir dir;
    std::vector<pid_t> started;
    std::string unique = "kvsleep-" + std::to_string(::getpid());
};

TEST_F(KillProcess, EndsTheProcessWithExactlyThatName)
{
    const pid_t pid = startSleeper(unique + "-target");
    os::LinuxPlatform p;
    // The bare prefix, a name one letter short and a plain suffix are all refused; only the whole
    // name matches.
    EXPECT_FALSE(p.killProcessByName(unique));
    EXPECT_FALSE(p.killProcessByName(unique + "-targe"));
    EXPECT_FALSE(p.killProcessByName("-target"));

    EXPECT_TRUE(p.killProcessByName(unique + "-target"));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The process must have ended by SIGTERM, not by SIGKILL or a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(p.killProcessByName(unique + "-target")) << "nothing left to end";
}

TEST_F(KillProcess, LeavesProcessesOfOtherUsersAlone)
{
    // Only root can start a process as user 65534.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    const pid_t other = startSleeper(unique + "-other", 65534);
    os::LinuxPlatform p;
    EXPECT_FALSE(p.killProcessByName(unique + "-other"));
    // With WNOHANG, waitpid returns 0 while the child is still running.
    EXPECT_EQ(::waitpid(other, nullptr, WNOHANG), 0) << "the other user's process ended";
}

// ---- starting programs ---------------------------------------------------------------

class StartProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir.file("work"));
        // The script writes each argument in brackets, then the working folder, into a .part file
        // and then renames it. out therefore appears only when it is complete, and waitFor never
        // reads half a file.
        testsupport::writeBytes(script, "#!/bin/sh\n{ for a in \"$@\"; do echo \"[$a]\"; done; pwd; } > \"" +
                                            out + ".part\"\nmv \"" + out + ".part\" \"" + out + "\"\n");
        fs::permissions(script, fs::perms::owner_all);
    }
    TempDir dir;
    std::string script = dir.file("tool.sh");
    std::string out = dir.file("out.txt");
};

TEST_F(StartProgram, PassesArgumentsAsTheyAreAndRunsInTheWorkingFolder)
{
    os::LinuxPlatform p;
    // A leading space, an inner space, an unexpanded $HOME and an empty string must all arrive
    // unchanged, as separate arguments. This shows that no shell splits or expands them.
    ASSERT_TRUE(p.startProgram(script, {" 1", fromUtf8("두 단어"), "$HOME", ""}, dir.file("work")));
    ASSERT_TRUE(waitFor([&] { return testsupport::exists(out); }));
    EXPECT_EQ(testsupport::readBytes(out), "[ 1]\n[두 단어]\n[$HOME]\n[]\n" + dir.file("work") + "\n");
}

TEST_F(StartProgram, RefusesRelativePathsAndMissingPrograms)
{
    os::LinuxPlatform p;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // tool.sh does exist in the current folder, so these relative names are refused for being
    // relative and not for being missing.
    for (const char* relative : {"tool.sh", "./tool.sh", ""}) EXPECT_FALSE(p.startProgram(relative, {}, "")) << relative;
    fs::current_path(before);
    EXPECT_FALSE(p.startProgram(dir.file("missing.sh"), {}, ""));
    // The pause gives a start that was wrongly accepted time to write its output before its
    // absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(testsupport::exists(out)) << "a refused start ran the program";
}

// ---- orderly exit ------------------------------------------------------------------------

TEST(ExitProcess, EndsWithTheCodeAfterFlushingOutput)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // stdout becomes the pipe, so printf is fully buffered and the text is still in the buffer
    // when exitProcess runs. The expected text can only arrive if exitProcess flushes it. The
    // lambda never returns because the process ends inside exitProcess.
    const int status = inChild([&]() -> int {
        ::dup2(fds[1], STDOUT_FILENO);
        std::printf("written before the end");   // buffered: stdout is a pipe
        os::LinuxPlatform().exitProcess(3);
    });
    ::close(fds[1]);
    char buf[64] = {};
    // inChild has already waited for the child, so the child's end of the pipe is closed. Once the
    // parent closes its own copy, read sees everything written and then end of file. A negative n
    // counts as nothing read.
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0u), "written before the end");
}

// ---- internet state -------------------------------------------------------------------------

TEST(InternetState, DefaultRouteInterfacesOfARouteTable)
{
    // The first line is a heading and is skipped. Each row gives the interface, destination,
    // gateway and flags as tab-separated fields.
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct {
        const char* what;
        std::string rows;
        std::vector<std::string> expected;
    } cases[] = {
        {"no routes", "", {}},
        {"default route", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                          "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         {"eth0"}},
        {"local network only", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", {}},
        {"loopback default", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", {}},
        {"route not up", "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", {}},
        {"two interfaces, repeated", "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                     "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                     "wlan0\t00000000\t0201A8C0\t0003\t0\t0\t700\t00000000\t0\t0\t0\n",
         {"wlan0", "eth0"}},
        {"damaged lines", "eth0 zz 0 0003\nshort\n\neth1\t00000000\t0102A8C0\t0003\n", {"eth1"}},
    };
    // Interfaces come back in first-seen order with repeats dropped, as in wlan0 then eth0. Lines
    // that are damaged or too short are skipped, while a line with just the first four fields
    // still counts.
    for (const auto& c : cases) EXPECT_EQ(os::probe::defaultRouteInterfaces(header + c.rows), c.expected) << c.what;
    // Without the heading, the only route line is taken as the heading, so nothing is found.
    EXPECT_TRUE(os::probe::defaultRouteInterfaces("eth0\t00000000\t0102A8C0\t0003\n").empty())
        << "the first line is the heading";
}

// ---- registry file ------------------------------------------------------------------------------

class Registry : public ::testing::Test {
protected:
    TempDir config;
    ScopedEnv env{"XDG_CONFIG_HOME", config.path()};
    // The config path is joined without a separator, so it ends in one.
    std::string file = config.path() + "vurivozazazu/registry.ini";
    std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT";
    // Declared after env, so it is constructed once the variable already points at the temporary
    // folder.
    os::LinuxPlatform p;
};

TEST_F(Registry, NothingIsFoundOrCreatedOnAFreshMachine)
{
    EXPECT_FALSE(p.registryKeyExists(key));
    EXPECT_EQ(p.registryRead(key, "SHAREDMEMSIZE"), std::nullopt);
    EXPECT_FALSE(p.registryWrite(key, "SHAREDMEMSIZE", "4096"));
    // The write fails when the file is missing, and it creates neither the folder nor the file.
    EXPECT_FALSE(testsupport::exists(config.path() + "vurivozazazu"));
}

TEST_F(Registry, ExistingKeyIsReadAndWrittenInPlace)
{
    fs::create_directories(config.path() + "vurivozazazu");
    testsupport::writeBytes(file,
                            "[hkey_local_machine\\software\\borland\\database engine\\settings\\system\\init]\r\n"
                            "SHAREDMEMLOCATION=9000\r\n"
                            "LANGDRIVER=\xC7\xD1\r\n"   // bytes kept as they are
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Other]\r\n"
                            "SHAREDMEMSIZE=1\r\n");
    // Key names match regardless of case, so the lower-case section in the file is found.
    EXPECT_TRUE(p.registryKeyExists(key));
    EXPECT_FALSE(p.registryKeyExists("HKEY_CURRENT_USER\\SOFTWARE"));
    EXPECT_EQ(p.registryRead(key, "sharedMemLocation"), "9000");
    EXPECT_EQ(p.registryRead(key, "LANGDRIVER"), "\xC7\xD1");
    // A lookup ends at the next section heading, so a value of the same name in another key is not
    // returned.
    EXPECT_EQ(p.registryRead(key, "SHAREDMEMSIZE"), std::nullopt) << "a value of the next key";

    // An existing value is replaced on its own line. A new value is added at the end of its key's
    // section, before the blank line. CRLF endings and the other lines stay as they were.
    EXPECT_TRUE(p.registryWrite(key, "SHAREDMEMLOCATION", "4096"));
    EXPECT_TRUE(p.registryWrite(key, "SHAREDMEMSIZE", "4096"));
    EXPECT_EQ(testsupport::readBytes(file),
              "[hkey_local_machine\\software\\borland\\database engine\\settings\\system\\init]\r\n"
              "SHAREDMEMLOCATION=4096\r\n"
              "LANGDRIVER=\xC7\xD1\r\n"
              "SHAREDMEMSIZE=4096\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Other]\r\n"
              "SHAREDMEMSIZE=1\r\n");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(config.path() + "vurivozazazu")) left.push_back(e.path().filename());
    // The folder must hold only registry.ini after the writes, so any temporary file used while
    // writing is gone.
    EXPECT_EQ(left, std::vector<std::string>{"registry.ini"}) << "no temporary file is left";
}

// ---- the guard ------------------------------------------------------------------------------------

class Guard : public ::testing::Test {
protected:
    // The title becomes the caption of every box. TearDown restores it because the
    // scripted-platform test expects the restored value as a plain box's caption.
    void SetUp() override { os::setApplicationTitle(fromUtf8("성적처리")); }
    void TearDown() override { os::setApplicationTitle("vurivozazazu"); }
    os::ScriptedPlatform sys;
    // Declared after sys, so os::platform() returns the scripted double for the fixture's lifetime
    // and stops doing so before sys is destroyed.
    os::ScopedPlatform use{sys};
};

// Each case throws inside guarded, which must return false after exactly one stop-icon OK box.
// UTF-8 messages are shown converted to CP949, and CP949 bytes are shown as they are. A character
// with no CP949 form becomes its U+ code point, and an exception that is not a std::exception gets
// a fixed text.
TEST_F(Guard, AnExceptionIsShownOnceAndTheCallerGoesOn)
{
    const struct {
        const char* what;
        std::function<void()> handler;
        std::string shown;   // CP949
    } cases[] = {
        {"runtime_error in UTF-8", [] { throw std::runtime_error("에러발생"); }, fromUtf8("에러발생")},
        {"table error", [] { throw dbf::Error("school.dbf 파일이 손상되었습니다"); },
         fromUtf8("school.dbf 파일이 손상되었습니다")},
        {"encoding error", [] { throw txt::EncodingError("저장할 수 없는 글자"); }, fromUtf8("저장할 수 없는 글자")},
        {"CP949 bytes", [] { throw std::runtime_error("\xBF\xA1\xB7\xAF"); }, "\xBF\xA1\xB7\xAF"},
        // Every message converts whole: a character CP949 cannot hold is named by its code point.
        {"typed character without CP949 form", [] { txt::fromUtf8("학생😀"); },
         fromUtf8("입력한 글에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요.")},
        {"file name without CP949 form", [] { throw dbf::Error("'㐀.dbf' 파일을 열 수 없습니다"); },
         fromUtf8("'U+3400.dbf' 파일을 열 수 없습니다")},
        {"not a std::exception", [] { throw 42; }, fromUtf8("알 수 없는 오류가 발생했습니다.")},
    };
    for (const auto& c : cases) {
        sys.boxes.clear();
        EXPECT_FALSE(os::guarded(c.handler)) << c.what;
        ASSERT_EQ(sys.boxes.size(), 1u) << c.what;
        EXPECT_EQ(sys.boxes[0].text, c.shown) << c.what;
        EXPECT_EQ(sys.boxes[0].caption, fromUtf8("성적처리")) << c.what;
        EXPECT_EQ(sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP) << c.what;
        EXPECT_FALSE(sys.boxes[0].plain) << c.what;
    }
    // A handler that returns normally yields true and adds no box.
    EXPECT_TRUE(os::guarded([] {}));
    EXPECT_EQ(sys.boxes.size(), 1u);
}

TEST_F(Guard, ExitRequestPassesThrough)
{
    try {
        // The call ends in os::ExitRequested, which reaches the caller untouched. The code is also
        // recorded in sys.exitCode, and no box is shown.
        os::guarded([] { os::platform().exitProcess(0); });
        FAIL() << "the exit request was swallowed";
    } catch (const os::ExitRequested& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(sys.exitCode, 0);
    EXPECT_TRUE(sys.boxes.empty());
}

TEST_F(Guard, WrappedSlotGetsItsArguments)
{
    std::vector<int> seen;
    // guard returns a callable with exactly the slot's parameters. A throw inside it shows a box
    // and is not passed on, so the call for row 4 returns normally after the row has been
    // recorded.
    auto slot = os::guard([&](int row, const std::string& text) {
        seen.push_back(row);
        if (text == "bad") throw std::runtime_error("행 오류");
    });
    // These static_asserts check that the wrapper accepts exactly the wrapped slot's arguments,
    // neither fewer nor more.
    static_assert(!std::is_invocable_v<decltype(slot), int>, "takes what the slot takes, no less");
    static_assert(!std::is_invocable_v<decltype(os::guard([] {})), bool>, "no more either");
    slot(3, std::string("ok"));
    slot(4, std::string("bad"));
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
    EXPECT_EQ(sys.texts(), std::vector<std::string>{fromUtf8("행 오류")});
}

// ---- the scripted double's answers ------------------------------------------------------------------

TEST(ScriptedPlatform, ChoicesTakeScriptedAnswersAndOkBoxesDoNot)
{
    os::ScriptedPlatform sys;
    os::ScopedPlatform use(sys);
    // The scripted answer stays queued through the OK box and the plain message and is used only
    // by the yes/no choice. The later OK/Cancel box finds the queue empty, answers IDOK and counts
    // one unscripted answer.
    sys.pushAnswer(os::IDNO);
    EXPECT_EQ(os::platform().messageBox("a", "c", os::MB_OK), os::IDOK);
    os::platform().showMessage("b");
    EXPECT_EQ(os::platform().messageBox("q", "c", os::MB_YESNO | os::MB_ICONQUESTION), os::IDNO);
    EXPECT_EQ(sys.unscriptedAnswers, 0);
    EXPECT_EQ(os::platform().messageBox("q2", "c", os::MB_OKCANCEL | os::MB_ICONQUESTION), os::IDOK);
    EXPECT_EQ(sys.unscriptedAnswers, 1);
    // All four calls are recorded. showMessage produces a plain box with the default caption.
    ASSERT_EQ(sys.boxes.size(), 4u);
    EXPECT_TRUE(sys.boxes[1].plain);
    EXPECT_EQ(sys.boxes[1].caption, "vurivozazazu");
}

// ---- dates and times ----------------------------------------------------------------------------------

TEST(ClockFormat, KoreanLongDateLongTimeAndShortDate)
{
    // Times use a 12-hour clock with a morning or afternoon marker: hour 0 prints as 12 with the
    // morning marker and hour 12 as 12 with the afternoon one. Weekdays include a leap day. Each
    // case must also survive the round trip through fromLocalTime and toLocalTime.
    const struct {
        os::LocalTime t;
        const char* longDate;
        const char* longTime;
        const char* shortDate;
    } cases[] = {
        {{2026, 12, 12, 14, 7, 8}, "2026년 12월 12일 토요일", "오후 2:07:08", "2026-12-12"},
        {{2024, 3, 1, 0, 5, 9}, "2024년 3월 1일 금요일", "오전 12:05:09", "2024-03-01"},
        {{2024, 2, 29, 12, 0, 0}, "2024년 2월 29일 목요일", "오후 12:00:00", "2024-02-29"},
        {{2008, 1, 6, 23, 59, 59}, "2008년 1월 6일 일요일", "오후 11:59:59", "2008-01-06"},
        {{2000, 1, 3, 11, 59, 59}, "2000년 1월 3일 월요일", "오전 11:59:59", "2000-01-03"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::longDate(c.t), fromUtf8(c.longDate)) << c.longDate;
        EXPECT_EQ(os::longTime(c.t), fromUtf8(c.longTime)) << c.longTime;
        EXPECT_EQ(os::shortDate(c.t), c.shortDate);
        const os::LocalTime back = os::toLocalTime(os::fromLocalTime(c.t));
        EXPECT_EQ(os::longDate(back) + os::longTime(back), os::longDate(c.t) + os::longTime(c.t));
    }
}

// ---- windows of other programs (X11) ---------------------------------------------------------------------

// A private X server for the test, and a client that owns a few windows.
class X11Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped rather than failed where Xvfb is missing.
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        server = ::fork();
        if (server == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                    "640x480x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        pollfd pfd{fds[0], POLLIN, 0};
        while (::poll(&pfd, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
        client = xcb_connect(display.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(client));
        // The windows are created under the root of the server's first screen.
        root = xcb_setup_roots_iterator(xcb_get_setup(client)).data->root;
    }
    void TearDown() override
    {
        if (client) xcb_disconnect(client);
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }
    xcb_atom_t atom(const char* name)
    {
        // only_if_exists is 0, so the atom is created when the server does not know it yet. The
        // reply is freed after its value has been copied.
        auto* r = xcb_intern_atom_reply(client, xcb_intern_atom(client, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }
    xcb_window_t window(xcb_window_t parent, const std::string& netWmName, const std::string& wmName = "")
    {
        const xcb_window_t w = xcb_generate_id(client);
        // The window is never mapped, so only its properties are visible to a lookup.
        xcb_create_window(client, XCB_COPY_FROM_PARENT, w, parent, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // The title goes in as UTF-8 in _NET_WM_NAME and, when given, as a Latin-1 STRING in
        // WM_NAME, so each kind of title can be tested on its own.
        if (!netWmName.empty())
            xcb_change_property(client, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                                netWmName.size(), netWmName.data());
        if (!wmName.empty())
            xcb_change_property(client, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, wmName.size(),
                                wmName.data());
        const xcb_atom_t del = atom("WM_DELETE_WINDOW");
        // Listing WM_DELETE_WINDOW in WM_PROTOCOLS lets a close request reach this client as a
        // client message.
        xcb_change_property(client, XCB_PROP_MODE_REPLACE, w, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &del);
        // The flush sends everything before the platform looks for the window over its own
        // connection.
        xcb_flush(client);
        return w;
    }
    // The first client message that arrives within a second.
    // Waits up to `wait` for a client message; a loaded machine (the
    // sanitizer run shares two cores with the rest of the suite) can take a
    // while to pass it on, so a message expected to come gets longer.
    std::optional<xcb_client_message_event_t> nextClientMessage(std::chrono::milliseconds wait = std::chrono::seconds(1))
    {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            // The loop polls without blocking and sleeps 10 ms when nothing is queued. Events that
            // are not client messages are freed and dropped.
            if (xcb_generic_event_t* e = xcb_poll_for_event(client)) {
                std::optional<xcb_client_message_event_t> found;
                // Masking with 0x7F clears the bit that marks an event sent by another client, and
                // a close request always arrives that way.
                if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE)
                    found = *reinterpret_cast<xcb_client_message_event_t*>(e);
                std::free(e);
                if (found) return found;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return std::nullopt;
    }
    // Both start empty, so TearDown touches nothing when SetUp skipped or failed before the server
    // or the connection existed.
    pid_t server = -1;
    std::string display;
    xcb_connection_t* client = nullptr;
    xcb_window_t root = 0;
};

TEST_F(X11Windows, FindsWindowsByExactTitleAndAsksTheFirstToClose)
{
    // The second title only starts with the first one, so an exact search for the first title must
    // still find just check.
    const xcb_window_t check = window(root, "업데이트체크");
    window(root, "업데이트체크 2");
    window(root, "", "Launcher \xE9");                  // Latin-1 WM_NAME only
    // The inner window has the title while its parent has none, so the search has to look below
    // the top-level windows.
    window(window(root, ""), "Framed");                 // a client inside a frame

    // The platform object finds the server through DISPLAY, while os::x11::windowExists is given
    // the display directly.
    ScopedEnv env("DISPLAY", display);
    os::LinuxPlatform p;
    EXPECT_TRUE(p.windowExists(fromUtf8("업데이트체크")));
    EXPECT_FALSE(p.windowExists(fromUtf8("업데이트")));
    EXPECT_TRUE(os::x11::windowExists(display, "Launcher \xC3\xA9"));   // UTF-8 of the Latin-1 title
    EXPECT_TRUE(p.windowExists("Framed"));

    EXPECT_FALSE(p.postQuitToWindow(fromUtf8("없는창")));
    // A failed post sends nothing, which the one-second wait confirms.
    EXPECT_FALSE(nextClientMessage().has_value());

    ASSERT_TRUE(p.postQuitToWindow(fromUtf8("업데이트체크")));
    // The longer wait covers a loaded machine, where passing the message on can take a while.
    const auto message = nextClientMessage(std::chrono::seconds(15));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->window, check);
    EXPECT_EQ(message->type, atom("WM_PROTOCOLS"));
    EXPECT_EQ(message->data.data32[0], atom("WM_DELETE_WINDOW"));
}

TEST(X11WindowsWithoutDisplay, NothingIsFound)
{
    // Nothing listens on :9999, so both lookups fail and return false rather than throwing.
    EXPECT_FALSE(os::x11::windowExists(":9999", "업데이트체크"));
    EXPECT_FALSE(os::x11::postClose(":9999", "업데이트체크"));
    // With DISPLAY empty, the platform has no server to reach, so the post is refused.
    ScopedEnv env("DISPLAY", "");
    EXPECT_FALSE(os::LinuxPlatform().postQuitToWindow(fromUtf8("업데이트체크")));
}

}  // namespace
