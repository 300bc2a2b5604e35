#include "data/sheet/converter_runner.h"

#include "data/sheet/read_control.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace sheet {
namespace {

ProcessRunner& processRunner()
{
    static ProcessRunner runner;
    return runner;
}

ConverterRunner* current = nullptr;

ConverterExit notStarted(std::string why)
{
    ConverterExit e;
    e.how = ConverterExit::How::NotStarted;
    e.error = std::move(why);
    return e;
}

// The environment for the program: ours, with the request's entries set
// over it, the search path fixed, and without the variables that make a
// shell read a file of commands before a script.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> set = extra;
    set.erase(std::remove_if(set.begin(), set.end(), [](const std::string& x) { return x.rfind("PATH=", 0) == 0; }),
              set.end());
    set.push_back(std::string("PATH=") + kSystemPath);
    const auto named = [](const std::string& entry, const std::string& name) {
        return entry.compare(0, name.size() + 1, name + "=") == 0;
    };
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "BASH_ENV" || name == "ENV") continue;
        bool replaced = false;
        for (const std::string& x : set)
            if (named(x, name)) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// ---- The keeper ----------------------------------------------------------------------
//
// It runs in a fork of this (many-threaded) process: from the fork on, only
// system calls, no allocation, no locks, until it ends with _exit.

// What the keeper tells the runner when it ends.
struct KeeperReport {
    int started = 0;   // 1 when the program was started
    int error = 0;     // errno of a failed start
    int status = 0;    // the program's wait status
};

// Descriptors the keeper works with (moved there before anything else is closed).
constexpr int kControlFd = 3;   // read end: readable or hung up when the runner wants the end
constexpr int kReportFd = 4;    // write end of the report
constexpr int kOutputFd = 5;    // write end of the output pipe, or -1

struct KeeperPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* workDir;   // nullptr: stays
    rlim_t memoryLimit;    // 0: none
    bool output;
};

void writeAll(int fd, const void* data, std::size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Sends SIGKILL to every child of this process that /proc lists; true when
// it listed any.
bool killChildren()
{
    char path[64] = "/proc/self/task/";
    std::size_t n = std::strlen(path);
    char digits[16];
    int d = 0;
    for (unsigned long v = static_cast<unsigned long>(::getpid()); v > 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0) path[n++] = digits[--d];
    std::memcpy(path + n, "/children", 10);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool any = false;
    long pid = 0;
    bool inNumber = false;
    char buf[512];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buf[i] >= '0' && buf[i] <= '9') {
                pid = pid * 10 + (buf[i] - '0');
                inNumber = true;
            } else if (inNumber) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                any = true;
                pid = 0;
                inNumber = false;
            }
        }
    }
    if (inNumber) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        any = true;
    }
    ::close(fd);
    return any;
}

// Ends the program's group and every process that came back to the keeper,
// and reaps them all; the program's wait status goes to status when it is
// reaped here.
void endEverything(pid_t program, bool& reaped, int& status)
{
    ::kill(-program, SIGKILL);
    for (;;) {
        killChildren();
        for (;;) {
            int st = 0;
            const pid_t r = ::waitpid(-1, &st, WNOHANG | __WALL);
            if (r > 0) {
                if (r == program && !reaped) {
                    reaped = true;
                    status = st;
                }
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return;   // no child is left: every process below the keeper has ended
            break;
        }
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

[[noreturn]] void keep(const KeeperPlan& plan, int control, int report, int output)
{
    // Plain signal dispositions; a write to a runner that has gone must not
    // end the keeper before it has ended the rest.
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        struct sigaction sa {};
        sa.sa_handler = sig == SIGPIPE ? SIG_IGN : SIG_DFL;
        ::sigaction(sig, &sa, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // The three descriptors to fixed numbers, everything else closed.
    const int c = ::fcntl(control, F_DUPFD_CLOEXEC, 10);
    const int r = ::fcntl(report, F_DUPFD_CLOEXEC, 10);
    const int o = output >= 0 ? ::fcntl(output, F_DUPFD_CLOEXEC, 10) : -1;
    if (c < 0 || r < 0 || (output >= 0 && o < 0)) ::_exit(1);
    ::dup3(c, kControlFd, O_CLOEXEC);
    ::dup3(r, kReportFd, O_CLOEXEC);
    if (o >= 0) ::dup3(o, kOutputFd, O_CLOEXEC);
    ::close_range(o >= 0 ? kOutputFd + 1 : kReportFd + 1, ~0U, 0);
    ::close(0);
    ::close(1);
    ::close(2);

    // Whatever the program leaves behind comes back here.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);

    KeeperReport out;
    const pid_t program = ::fork();
    if (program == 0) {
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0) ::_exit(127);
        ::dup2(null, 0);
        ::dup2(o >= 0 ? kOutputFd : null, 1);
        ::dup2(null, 2);
        ::close_range(3, ~0U, 0);
        if (plan.memoryLimit > 0) {
            const rlimit limit{plan.memoryLimit, plan.memoryLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        if (plan.workDir && ::chdir(plan.workDir) != 0) ::_exit(127);
        ::execve(plan.program, plan.argv, plan.envp);
        ::_exit(127);
    }
    if (program < 0) {
        out.error = errno;
        writeAll(kReportFd, &out, sizeof out);
        ::_exit(0);
    }
    ::setpgid(program, program);   // so the group is there before the first kill, whoever runs first
    out.started = 1;
    if (o >= 0) ::close(kOutputFd);

    // Until the program ends or the runner asks for the end (or goes away).
    const int pidfd = pidfdOpen(program);
    bool reaped = false;
    for (;;) {
        pollfd fds[2] = {{kControlFd, POLLIN, 0}, {pidfd, POLLIN, 0}};
        const int ready = ::poll(fds, pidfd >= 0 ? 2 : 1, pidfd >= 0 ? -1 : 10);
        if (ready < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        // Ended, but not reaped yet: while it is a zombie its number stays
        // its group's, so the kill below reaches no other group.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == program)
            break;
    }
    endEverything(program, reaped, out.status);
    writeAll(kReportFd, &out, sizeof out);
    ::_exit(0);
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

bool makePipe(Fd& readEnd, Fd& writeEnd)
{
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return false;
    readEnd.reset(p[0]);
    writeEnd.reset(p[1]);
    return true;
}

}  // namespace

ConverterRunner& converterRunner() { return current ? *current : processRunner(); }

ScopedConverterRunner::ScopedConverterRunner(ConverterRunner& runner) : previous_(current) { current = &runner; }
ScopedConverterRunner::~ScopedConverterRunner() { current = previous_; }

ConverterExit ProcessRunner::run(const ConverterRun& request)
{
    if (request.program.empty() || request.program[0] != '/')
        return notStarted("변환 프로그램의 경로가 절대 경로가 아닙니다: " + request.program);
    if (::access(request.program.c_str(), X_OK) != 0)
        return notStarted("설치되어 있지 않습니다 (" + request.program + ")");
    if (cancelled(request.control)) {
        ConverterExit e;
        e.how = ConverterExit::How::Cancelled;
        return e;
    }

    // Everything the keeper needs is made before the fork.
    std::vector<std::string> argv{request.program};
    argv.insert(argv.end(), request.args.begin(), request.args.end());
    std::vector<std::string> env = childEnvironment(request.environment);
    std::vector<char*> argp = pointers(argv), envp = pointers(env);
    const KeeperPlan plan{request.program.c_str(), argp.data(), envp.data(),
                          request.workDir.empty() ? nullptr : request.workDir.c_str(),
                          static_cast<rlim_t>(request.memoryLimit), static_cast<bool>(request.output)};

    Fd controlRead, controlWrite, reportRead, reportWrite, outputRead, outputWrite;
    if (!makePipe(controlRead, controlWrite) || !makePipe(reportRead, reportWrite)
        || (request.output && !makePipe(outputRead, outputWrite)))
        return notStarted("시작하지 못했습니다 (" + std::string(std::strerror(errno)) + ")");

    const auto deadline = std::chrono::steady_clock::now() + request.timeLimit;
    pid_t keeper = 0;
    if (request.direct) {
        // Our own program: spawned straight (no copy of this process is made),
        // in a group of its own; it is "the keeper" the loop below waits for.
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (request.output) posix_spawn_file_actions_adddup2(&actions, outputWrite.get(), 1);
        else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        if (!request.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workDir.c_str());
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const int rc = ::posix_spawn(&keeper, request.program.c_str(), &actions, &attr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) return notStarted("시작하지 못했습니다 (" + std::string(std::strerror(rc)) + ")");
    } else {
        keeper = ::fork();
        if (keeper < 0) return notStarted("시작하지 못했습니다 (" + std::string(std::strerror(errno)) + ")");
        if (keeper == 0) keep(plan, controlRead.get(), reportWrite.get(), request.output ? outputWrite.get() : -1);
    }
    controlRead.reset();
    reportWrite.reset();
    outputWrite.reset();
    if (outputRead.get() >= 0) ::fcntl(outputRead.get(), F_SETFL, O_NONBLOCK);

    Fd pidfd(pidfdOpen(keeper));
    ConverterExit out;
    bool stopping = false;
    const auto stop = [&](ConverterExit::How why) {
        if (stopping) return;
        stopping = true;
        out.how = why;
        if (request.direct) ::kill(-keeper, SIGKILL);   // not reaped yet: the group is still its own
        else controlWrite.reset();                      // the keeper ends everything and then itself
    };
    std::vector<char> chunk(64 * 1024);
    const auto drain = [&] {   // what the output pipe holds now; false at its end
        for (;;) {
            const ssize_t got = ::read(outputRead.get(), chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return true;   // nothing more for now
            if (got == 0) return false;
            if (!stopping && !request.output(chunk.data(), static_cast<std::size_t>(got)))
                stop(ConverterExit::How::Refused);
        }
    };
    const int wake = request.control ? request.control->wakeFd() : -1;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(keeper), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == keeper)
            break;
        if (!stopping && cancelled(request.control)) stop(ConverterExit::How::Cancelled);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!stopping && left.count() <= 0) stop(ConverterExit::How::TimedOut);
        pollfd fds[3];
        nfds_t n = 0;
        if (pidfd.get() >= 0) fds[n++] = {pidfd.get(), POLLIN, 0};
        if (wake >= 0 && !stopping) fds[n++] = {wake, POLLIN, 0};
        if (outputRead.get() >= 0) fds[n++] = {outputRead.get(), POLLIN, 0};
        long wait = stopping ? 1000 : std::clamp<long long>(left.count(), 0, 1000);
        if (pidfd.get() < 0 || (wake < 0 && request.control)) wait = std::min(wait, 10L);
        (void)::poll(fds, n, static_cast<int>(wait));
        if (outputRead.get() >= 0 && !drain()) outputRead.reset();
    }
    if (request.direct) ::kill(-keeper, SIGKILL);   // whatever it left in its group
    if (outputRead.get() >= 0)
        while (drain()) {
        }
    KeeperReport report;
    bool told = false;
    if (!request.direct) told = ::read(reportRead.get(), &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    int keeperStatus = 0;
    while (::waitpid(keeper, &keeperStatus, 0) < 0 && errno == EINTR) {
    }
    if (request.direct) {
        told = true;
        report.started = 1;
        report.status = keeperStatus;
    }
    if (stopping) return out;
    if (!told) return notStarted("변환을 지켜보는 프로세스가 멈추었습니다");
    if (!report.started) return notStarted("시작하지 못했습니다 (" + std::string(std::strerror(report.error)) + ")");
    if (WIFEXITED(report.status)) {
        out.how = ConverterExit::How::Exited;
        out.status = WEXITSTATUS(report.status);
        if (out.status == 127) out.error = "프로그램을 실행하지 못했습니다";
    } else {
        out.how = ConverterExit::How::Signalled;
        out.status = WIFSIGNALED(report.status) ? WTERMSIG(report.status) : 0;
    }
    return out;
}

ConverterExit ScriptedConverterRunner::run(const ConverterRun& request)
{
    runs.push_back(request);
    if (answers.empty()) {
        ++unscriptedRuns;
        return notStarted("예정된 답이 없습니다");
    }
    Answer a = std::move(answers.front());
    answers.pop_front();
    if (a.effect) a.effect(request);
    if (cancelled(request.control)) {
        ConverterExit e;
        e.how = ConverterExit::How::Cancelled;
        return e;
    }
    return a.exit;
}

}  // namespace sheet
