// The converter-runner seam: starts a sheet converter (ssconvert, LibreOffice)
// and waits for it under a time and a memory limit. The running program uses
// ProcessRunner; a test installs a ScriptedConverterRunner and scripts how
// each run ends (and what it leaves behind) before the code asks.
//
//   sheet::ScriptedConverterRunner runner;
//   sheet::ScopedConverterRunner use(runner);
//   runner.push({sheet::ConverterExit::How::TimedOut});
//   ... the chain runs the converter, which "overruns" ...
//   EXPECT_EQ(runner.runs[0].program, "/usr/bin/ssconvert");
//
// No Qt here: the sheet reader chain (and the benchmark) link kv_data only.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace sheet {

class ReadControl;

// The search path every started program gets, whatever the program's own
// environment says: system folders only.
inline constexpr const char* kSystemPath = "/usr/bin:/bin";

struct ConverterRun {
    std::string program;                    // absolute path; never looked up on the search path
    std::vector<std::string> args;          // the arguments after the program's name
    std::vector<std::string> environment;   // "NAME=value" set over the program's own environment
    std::string workDir;                    // the folder it runs in
    std::chrono::milliseconds timeLimit{60000};
    // Bytes of address space each process of the run may take (0: no limit).
    std::size_t memoryLimit = std::size_t{3} << 30;
    // Ends the run at once when cancelled (nullptr: only the time limit ends it).
    const ReadControl* control = nullptr;
    // When set, the program's standard output goes here as it comes; the
    // run is ended when it answers false.
    std::function<bool(const char* bytes, std::size_t n)> output;
    // A program of our own that starts no other process (the .xls reader):
    // started straight in a process group of its own, without a keeper, and
    // ended with its group; it keeps its memory limit itself (memoryLimit
    // is not applied), so the run costs one process start.
    bool direct = false;
};

struct ConverterExit {
    enum class How {
        Exited,       // ended by itself; status is its exit status
        Signalled,    // ended by a signal it did not ask for; status is the signal
        TimedOut,     // overran the time limit and was ended (with every process it started)
        NotStarted,   // could not be started; error says why
        Cancelled,    // ended because the read was cancelled
        Refused,      // ended because its output was refused
    };
    How how = How::Exited;
    int status = 0;
    std::string error;   // Korean, UTF-8
    bool succeeded() const { return how == How::Exited && status == 0; }
};

class ConverterRunner {
public:
    virtual ~ConverterRunner() = default;
    virtual ConverterExit run(const ConverterRun& request) = 0;
};

// The runner in use: ProcessRunner unless a test installed another
// (ScopedConverterRunner).
ConverterRunner& converterRunner();

class ScopedConverterRunner {
public:
    explicit ScopedConverterRunner(ConverterRunner& runner);
    ~ScopedConverterRunner();
    ScopedConverterRunner(const ScopedConverterRunner&) = delete;
    ScopedConverterRunner& operator=(const ScopedConverterRunner&) = delete;

private:
    ConverterRunner* previous_;
};

// Every run has a keeper process of its own, which starts the program in a
// process group of its own and takes in every process the program leaves
// behind (it is their reaper: a process that leaves the group with setsid,
// or whose parent ended, comes back to it). The program gets standard input
// and error on /dev/null, standard output on /dev/null or the output pipe,
// no descriptor of ours, the search path kSystemPath and the memory limit.
// At the time limit, on a cancel, when the output is refused, when this
// process ends, and after the program's own end, the keeper ends every
// process that is left, however far down, before it ends itself. A direct
// run has no keeper: its group is ended at those moments.
class ProcessRunner : public ConverterRunner {
public:
    ConverterExit run(const ConverterRun& request) override;
};

// The test double: answers the scripted exits in order, after running each
// one's effect (e.g. writing the converted file into the work folder); with
// none left it answers NotStarted and counts unscriptedRuns. Every request
// is recorded. A run whose read was cancelled while its effect ran answers
// Cancelled.
class ScriptedConverterRunner : public ConverterRunner {
public:
    struct Answer {
        ConverterExit exit;
        std::function<void(const ConverterRun&)> effect;
    };
    void push(ConverterExit exit, std::function<void(const ConverterRun&)> effect = {})
    {
        answers.push_back({std::move(exit), std::move(effect)});
    }
    ConverterExit run(const ConverterRun& request) override;

    std::deque<Answer> answers;
    std::vector<ConverterRun> runs;
    int unscriptedRuns = 0;
};

}  // namespace sheet
