// The converter-runner seam: starts a sheet converter (ssconvert, LibreOffice)
// and waits for it under a time limit. The running program uses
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
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace sheet {

struct ConverterRun {
    std::string program;                    // absolute path; never looked up on the search path
    std::vector<std::string> args;          // the arguments after the program's name
    std::vector<std::string> environment;   // "NAME=value" set over the program's own environment
    std::string workDir;                    // the folder it runs in
    std::chrono::milliseconds timeLimit{60000};
};

struct ConverterExit {
    enum class How {
        Exited,       // ended by itself; status is its exit status
        Signalled,    // ended by a signal it did not ask for; status is the signal
        TimedOut,     // overran the time limit and was ended (with every process it started)
        NotStarted,   // could not be started; error says why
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

// posix_spawn in a process group of its own, standard input and output on
// /dev/null, no descriptor of ours inherited. At the time limit the whole
// group gets SIGKILL; after a normal end anything the converter left
// running in its group is ended too.
class ProcessRunner : public ConverterRunner {
public:
    ConverterExit run(const ConverterRun& request) override;
};

// The test double: answers the scripted exits in order, after running each
// one's effect (e.g. writing the converted file into the work folder); with
// none left it answers NotStarted and counts unscriptedRuns. Every request
// is recorded.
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
