#include "data/sheet/converter_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

// The environment for the child: ours, with the request's entries set over it.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            if (x.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Waits until the child has ended (it stays a zombie, so its process group
// cannot be taken by another process meanwhile) or the deadline passed.
bool waitForEnd(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            if (pidfd >= 0) ::close(pidfd);
            return true;
        }
        if (left.count() <= 0) {
            if (pidfd >= 0) ::close(pidfd);
            return false;
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            (void)::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        } else {
            const timespec pause{0, 2'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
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

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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

    std::vector<std::string> argv{request.program};
    argv.insert(argv.end(), request.args.begin(), request.args.end());
    std::vector<std::string> env = childEnvironment(request.environment);
    std::vector<char*> argp = pointers(argv), envp = pointers(env);

    const auto deadline = std::chrono::steady_clock::now() + request.timeLimit;
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, request.program.c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return notStarted("시작하지 못했습니다 (" + std::string(std::strerror(rc)) + ")");

    const bool ended = waitForEnd(pid, deadline);
    // The whole group goes: on an overrun, and whatever a finished converter
    // left running (the leader, not yet reaped, keeps the group's number ours).
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ConverterExit out;
    if (!ended) {
        out.how = ConverterExit::How::TimedOut;
    } else if (WIFEXITED(status)) {
        out.how = ConverterExit::How::Exited;
        out.status = WEXITSTATUS(status);
    } else {
        out.how = ConverterExit::How::Signalled;
        out.status = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
    return a.exit;
}

}  // namespace sheet
