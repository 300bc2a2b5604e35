#include "data/sheet/xls_reader.h"

#include "data/sheet/biff_check.h"
#include "data/sheet/converter_runner.h"
#include "data/sheet/read_control.h"
#include "data/sheet/xls_answer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace sheet {
namespace {

// The reader set for this run, made on first use (a test or the benchmark
// may set it while the program's statics are still being made).
struct ProgramChoice {
    std::mutex mutex;
    std::string path;
};
ProgramChoice& programChoice()
{
    static ProgramChoice choice;
    return choice;
}

// Without the reader process the file still has its records checked here
// (the check reads bytes and nothing else), so a damaged file is refused
// and never handed to a converter that would read the part before the damage.
ReaderResult withoutReaderProcess(const std::string& file, const std::string& why)
{
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) return ReaderResult::declined(why);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const BiffCheck check = CheckBiffFile(bytes);
    if (check.verdict == BiffCheck::Verdict::Damaged) return ReaderResult::refused(check.reason);
    return ReaderResult::declined(why);
}

std::string signalName(int sig)
{
    switch (sig) {
    case 6: return "SIGABRT";
    case 7: return "SIGBUS";
    case 9: return "SIGKILL";
    case 11: return "SIGSEGV";
    default: return "시그널 " + std::to_string(sig);
    }
}

}  // namespace

std::string xlsReaderProgram()
{
    {
        ProgramChoice& c = programChoice();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.path.empty()) return c.path;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (self.parent_path() / kXlsReaderName).string();
}

void setXlsReaderProgram(std::string path)
{
    ProgramChoice& c = programChoice();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.path = std::move(path);
}

ReaderResult ReadXlsInChild(const std::string& path, const XlsReaderOptions& options, ReadControl* control)
{
    std::error_code ec;
    const std::string file = std::filesystem::absolute(path, ec).lexically_normal().string();
    XlsAnswerReader answer(control);
    ConverterRun run;
    run.program = options.program.empty() ? xlsReaderProgram() : options.program;
    run.args = {"--memory", std::to_string(options.memoryLimit), file};
    run.environment = {"LC_ALL=C.UTF-8"};
    run.timeLimit = options.timeLimit;
    run.direct = true;   // ours: it keeps the memory limit itself
    run.control = control;
    run.output = [&](const char* bytes, std::size_t n) { return answer.feed(bytes, n); };
    ProcessRunner runner;
    const ConverterExit exit = runner.run(run);
    switch (exit.how) {
    case ConverterExit::How::Cancelled: return ReaderResult::cancelled();
    case ConverterExit::How::NotStarted:
        return withoutReaderProcess(file, ".xls 읽기 프로그램을 시작하지 못했습니다: " + exit.error);
    case ConverterExit::How::TimedOut:
        return ReaderResult::refused("제한 시간 "
                                     + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options.timeLimit).count())
                                     + "초 안에 다 읽지 못했습니다");
    case ConverterExit::How::Signalled:
        return ReaderResult::refused("읽는 중에 .xls 읽기 프로그램이 멈추었습니다 (" + signalName(exit.status)
                                     + "; 메모리 한도를 넘었거나 파일이 읽기 프로그램을 망가뜨렸습니다)");
    case ConverterExit::How::Refused: return answer.finish();   // the answer said what it had to, or broke
    case ConverterExit::How::Exited: break;
    }
    if (exit.status != 0)
        return ReaderResult::refused("읽는 중에 .xls 읽기 프로그램이 끝 상태 " + std::to_string(exit.status) + "(으)로 멈추었습니다");
    return answer.finish();
}

}  // namespace sheet
