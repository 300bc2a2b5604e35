/*
 * Decides how a sheet file is read and tries readers in turn, gathering each failure's reason into
 * the message shown when none succeeds. sniff classifies the file from its first 8 KiB, by
 * signature or by its first markup element. A page goes to the HTML reader, an .xls or .xlsx first
 * to its own reader, and an Excel 2003 XML workbook straight to conversion. When a reader
 * declines, convert runs each external converter in its own temporary folder and reads the .xlsx
 * it writes. A cancel ends the chain without a message, and running out of memory becomes a
 * message rather than an exception.
 */
#include "data/sheet/read_sheet.h"

#include "base/text/cp949.h"
#include "data/sheet/converter_runner.h"
#include "data/sheet/html_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace sheet {
namespace {

namespace fs = std::filesystem;

// ---- What a file is ------------------------------------------------------------------------------

enum class Kind { Empty, Unreadable, Workbook, Package, Html, SpreadsheetXml, Other };

// Only A to Z are lowered, byte by byte and without a locale, so UTF-8 bytes pass unchanged.
std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// The name of the first element of a markup text (lower case, prefix
// kept), after the declaration, processing instructions, comments and the
// document type; empty when there is none.
std::string firstElement(std::string_view s)
{
    // Each turn skips one leading construct. Any construct left unterminated makes the answer
    // empty rather than a guess.
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
        if (i >= s.size() || s[i] != '<') return {};
        if (s.compare(i, 4, "<!--") == 0) {
            const std::size_t close = s.find("-->", i + 4);
            if (close == std::string_view::npos) return {};
            i = close + 3;
            continue;
        }
        if (s.compare(i, 2, "<?") == 0) {
            const std::size_t close = s.find("?>", i + 2);
            if (close == std::string_view::npos) return {};
            i = close + 2;
            continue;
        }
        if (s.compare(i, 2, "<!") == 0) {   // a declaration, its internal subset and quoted texts included
            std::size_t k = i + 2;
            int depth = 0;
            char quote = 0;
            // Brackets count depth, so a '>' inside an internal subset does not end the
            // declaration, and quotes hide both brackets and '>'. For example, <!DOCTYPE x
            // [<!ENTITY a '>'>]> ends only at its last '>'.
            for (; k < s.size(); ++k) {
                const char c = s[k];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    // A stray ']' cannot push the depth below zero.
                    depth = std::max(0, depth - 1);
                } else if (c == '>' && depth == 0) {
                    break;
                }
            }
            if (k >= s.size()) return {};
            i = k + 1;
            continue;
        }
        // The name runs over letters, digits, ':', '-' and '_', so a prefixed name such as
        // ss:Workbook stays whole. A '<' followed by none of these gives an empty name, which
        // sniff treats as Other.
        std::size_t end = i + 1;
        while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == ':' || s[end] == '-' || s[end] == '_'))
            ++end;
        return lowerAscii(s.substr(i + 1, end - i - 1));
    }
}

// Leaves at most the first 8192 bytes in head. The file is opened non-blocking so a FIFO does not
// hold the read. A failed open or read gives Unreadable, and zero bytes gives Empty.
Kind sniff(const std::string& path, std::string& head)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Kind::Unreadable;
    head.assign(8192, '\0');
    const ssize_t got = ::read(fd, head.data(), head.size());
    ::close(fd);
    if (got < 0) return Kind::Unreadable;
    head.resize(static_cast<std::size_t>(got));
    if (head.empty()) return Kind::Empty;
    // Both signatures are checked before any markup test; rfind at position 0 is a starts-with
    // test.
    if (head.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0) return Kind::Workbook;
    if (head.rfind("PK\x03\x04", 0) == 0) return Kind::Package;
    // Markup: a text in UTF-16 is looked at through its low bytes.
    std::string text = head;
    if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0) {
        std::string narrow;
        // Every other byte is kept. After FF FE (little-endian) the low byte is the first of each
        // pair, so the walk starts at 2; after FE FF it is the second, so it starts at 3. ASCII
        // markup survives this, and any other character shows only its low byte.
        for (std::size_t i = text[0] == '\xFF' ? 2 : 3; i < text.size(); i += 2) narrow += text[i];
        text = narrow;
    } else if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    const std::string first = firstElement(text);
    if (first.empty()) return Kind::Other;
    // An Excel 2003 XML workbook is XML with a Workbook at its root, never a page.
    if (first == "workbook" || (first.size() > 9 && first.compare(first.size() - 9, 9, ":workbook") == 0))
        return Kind::SpreadsheetXml;
    const std::string lower = lowerAscii(text);
    static const char* const page[] = {"html", "head", "body", "table", "meta", "title", "style", "div", "p", "tr", "td"};
    for (const char* p : page)
        if (first == p) return Kind::Html;
    // A head whose first element is none of those still counts as a page when "<table" or "<html"
    // appears anywhere in it, in any letter case.
    if (lower.find("<table") != std::string::npos || lower.find("<html") != std::string::npos) return Kind::Html;
    return Kind::Other;
}

// Only Empty and Unreadable have reasons of their own; every other kind that reaches here gets the
// not-a-workbook-or-table message.
std::string kindReason(Kind kind)
{
    switch (kind) {
    case Kind::Empty: return "빈 파일입니다";
    case Kind::Unreadable: return "파일을 열 수 없습니다";
    default: return "엑셀 통합 문서(.xls, .xlsx)나 HTML 표가 아닙니다";
    }
}

// ---- The private folder of one conversion ----------------------------------------

class PrivateFolder {
public:
    // An empty parent falls back to TMPDIR, then to /tmp. mkdtemp replaces the Xs and creates the
    // folder. When it fails, path_ stays empty and ok() is false.
    explicit PrivateFolder(const std::string& parent)
    {
        std::string base = parent;
        if (base.empty()) {
            const char* t = std::getenv("TMPDIR");
            base = t && *t ? t : "/tmp";
        }
        std::string tmpl = (fs::path(base) / "kv-sheet-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    // Removes the whole tree, converter output and profile included, and ignores errors. Each pass
    // of the converter loop therefore cleans up as its folder leaves scope.
    ~PrivateFolder()
    {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Every byte outside letters, digits and "/-_.~" is percent-encoded. For example, a space becomes
// %20, and each byte of a multibyte UTF-8 character gets its own %XX.
std::string fileUrl(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// NotStarted passes on the runner's own error text, and TimedOut shows the limit in whole seconds
// (a 90 s limit reads 90). Refused and Exited share the final message carrying the status number.
std::string exitReason(const ConverterExit& e, const ConverterRun& run)
{
    switch (e.how) {
    case ConverterExit::How::NotStarted: return e.error;
    case ConverterExit::How::TimedOut:
        return "제한 시간 " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(run.timeLimit).count())
               + "초 안에 끝나지 않아 멈추었습니다";
    case ConverterExit::How::Signalled: return "변환 중에 멈추었습니다 (시그널 " + std::to_string(e.status) + ")";
    case ConverterExit::How::Cancelled: return "취소되었습니다";
    case ConverterExit::How::Refused:
    case ConverterExit::How::Exited: break;
    }
    return "변환하지 못했습니다 (끝 상태 " + std::to_string(e.status) + ")";
}

// One entry per external program: plan builds its command, and outputName says where that
// command's result lands.
struct Converter {
    const char* name;
    ConverterRun (*plan)(const ReaderOptions&, Kind, const std::string& source, const std::string& folder);
    const char* outputName;   // inside folder; nullptr: the one file in folder/out
};

// The converters write an .xlsx: no limit of 65,536 rows and 256 columns,
// and the computed value of every formula stored beside it.
ConverterRun ssconvertRun(const ReaderOptions& o, Kind kind, const std::string& source, const std::string& folder)
{
    // convert is called only for Workbook, Package and SpreadsheetXml, so the last branch covers
    // the Excel 2003 XML workbook.
    const char* importer = kind == Kind::Workbook  ? "Gnumeric_Excel:excel"
                           : kind == Kind::Package ? "Gnumeric_Excel:xlsx"
                                                   : "Gnumeric_Excel:excel_xml";
    ConverterRun run;
    run.program = o.ssconvert;
    run.args = {"--recalc", std::string("--import-type=") + importer, "--export-type=Gnumeric_Excel:xlsx2", source,
                folder + "/converted.xlsx"};
    // HOME and TMPDIR point into the private folder, so the converter's settings and scratch files
    // land there and are removed with it.
    run.environment = {"HOME=" + folder, "TMPDIR=" + folder, "GSETTINGS_BACKEND=memory"};
    run.workDir = folder;
    run.timeLimit = o.timeLimit;
    run.memoryLimit = o.converterMemory;
    return run;
}

ConverterRun libreofficeRun(const ReaderOptions& o, Kind kind, const std::string& source, const std::string& folder)
{
    const char* filter = kind == Kind::Workbook  ? "MS Excel 97"
                         : kind == Kind::Package ? "Calc MS Excel 2007 XML"
                                                 : "MS Excel 2003 XML";
    ConverterRun run;
    run.program = o.libreoffice;
    run.args = {"--headless",
                "--norestore",
                "--nolockcheck",
                "--nodefault",
                "-env:UserInstallation=" + fileUrl(folder + "/profile"),
                std::string("--infilter=") + filter,
                "--convert-to",
                "xlsx:Calc MS Excel 2007 XML",
                "--outdir",
                folder + "/out",
                source};
    run.environment = {"HOME=" + folder, "TMPDIR=" + folder};
    run.workDir = folder;
    run.timeLimit = o.timeLimit;
    run.memoryLimit = o.converterMemory;
    return run;
}

// Order matters: ssconvert is tried first, and LibreOffice runs only after ssconvert fails or
// yields nothing readable.
const std::array<Converter, 2> kConverters{{
    {"ssconvert", ssconvertRun, "converted.xlsx"},
    {"LibreOffice", libreofficeRun, nullptr},
}};

// With a fixed name, returns that path only if it is a regular file. Otherwise returns the first
// regular file in folder/out, in directory order, or empty when there is none or on error.
std::string convertedFile(const std::string& folder, const char* outputName)
{
    if (outputName) {
        const std::string p = folder + "/" + outputName;
        std::error_code ec;
        return fs::is_regular_file(p, ec) ? p : std::string();
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder + "/out", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) return it->path().string();
    return {};
}

// An Excel 2003 XML workbook goes to a converter only without a document
// type (which could make the converter's parser load another file).
bool declaresDoctype(const std::string& path)
{
    // A file that cannot be opened counts as declaring nothing. The test looks for "<!doctype" or
    // "<!entity", in any case, within the first 64 KiB.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text(64 * 1024, '\0');
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::string lower = lowerAscii(text);
    return lower.find("<!doctype") != std::string::npos || lower.find("<!entity") != std::string::npos;
}

// Holds references to the caller's path and options, so it must not outlive the call that built
// it. reasons_ gathers one line per failure, in the order the failures happened.
class Chain {
public:
    Chain(const std::string& path, const ReaderOptions& options, ReadControl* control)
        : path_(path), options_(options), control_(control), name_(txt::nameForMessage(fs::path(path).filename().string()))
    {
    }

    SheetReadResult run()
    {
        std::string head;
        const Kind kind = sniff(path_, head);
        switch (kind) {
        // A page has no fallback: whatever the HTML reader returns is final.
        case Kind::Html: return finish("HTML", ReadHtmlSheet(path_, control_));
        case Kind::Workbook: {
            ReaderResult r = ReadXlsInChild(path_, options_.xls, control_);
            // Only Declined moves on to the converters; Loaded, Cancelled and Refused end the
            // chain here.
            if (r.outcome != ReaderResult::Outcome::Declined) return finish("FreeXL", std::move(r));
            note("FreeXL", r.message);
            return convert(kind);
        }
        case Kind::Package: {
            ReaderResult r = ReadXlsxFile(path_, control_, options_.unpackBudget);
            if (r.outcome != ReaderResult::Outcome::Declined) return finish("xlsx", std::move(r));
            note("xlsx", r.message);
            return convert(kind);
        }
        case Kind::SpreadsheetXml:
            // Such a file is never handed to a converter.
            if (declaresDoctype(path_)) {
                note("XML", "문서 형식 선언(DOCTYPE)이나 엔터티가 들어 있는 XML이라 읽지 않았습니다");
                return unreadable();
            }
            note("XML", "엑셀 2003 XML 통합 문서입니다");
            return convert(kind);
        // An empty reader name gives the reason line no prefix.
        default: note("", kindReason(kind)); return unreadable();
        }
    }

private:
    void note(const std::string& reader, const std::string& why)
    {
        // For example, reader "xlsx" with reason R adds the line "- xlsx: R".
        reasons_ += "\n- " + (reader.empty() ? std::string() : reader + ": ") + why;
    }

    SheetReadResult unreadable()
    {
        SheetReadResult out;
        // The file name follows the fixed unreadable text, then every gathered reason under a
        // details heading.
        out.message = kUnreadableSheet + name_ + "\n\n자세한 내용:" + reasons_;
        return out;
    }

    SheetReadResult finish(const char* reader, ReaderResult r)
    {
        SheetReadResult out;
        switch (r.outcome) {
        case ReaderResult::Outcome::Loaded:
            out.loaded = true;
            out.sheet = std::move(r.sheet);
            out.reader = reader;
            return out;
        case ReaderResult::Outcome::Cancelled: out.cancelled = true; return out;
        case ReaderResult::Outcome::Refused:
            // A refusal about the file's content is shown alone with the file name, without the
            // reasons list. Any other refusal is handled like a decline.
            if (r.forContent) {
                out.message = name_ + " 파일을 읽지 않았습니다. " + r.message;
                return out;
            }
            [[fallthrough]];
        case ReaderResult::Outcome::Declined: note(reader, r.message); return unreadable();
        }
        return out;
    }

    SheetReadResult convert(Kind kind)
    {
        std::error_code ec;
        // Made absolute because each converter runs with its private folder as the working
        // directory, where a relative path would point elsewhere.
        const std::string source = fs::absolute(path_, ec).lexically_normal().string();
        for (const Converter& conv : kConverters) {
            if (cancelled(control_)) break;
            PrivateFolder folder(options_.tempFolder);
            if (!folder.ok()) {
                note(conv.name, "임시 폴더를 만들 수 없습니다");
                continue;
            }
            // Made for every converter, but only one whose outputName is nullptr looks there for
            // its result.
            fs::create_directory(folder.path() + "/out", ec);
            ConverterRun run = conv.plan(options_, kind, source, folder.path());
            // Passing the control lets the runner stop the converter as soon as a cancel arrives.
            run.control = control_;
            const ConverterExit exit = converterRunner().run(run);
            // A cancel ends the loop before any output is inspected; the check after the loop then
            // returns a cancelled result without reasons.
            if (exit.how == ConverterExit::How::Cancelled || cancelled(control_)) break;
            const std::string converted = convertedFile(folder.path(), conv.outputName);
            if (!exit.succeeded()) {
                note(conv.name, exitReason(exit, run));
                continue;
            }
            if (converted.empty()) {
                note(conv.name, "변환한 파일이 만들어지지 않았습니다");
                continue;
            }
            // The converted file is read while its folder still exists. finish moves the sheet out
            // before the folder's destructor runs at the end of this pass.
            ReaderResult r = ReadXlsxFile(converted, control_, options_.unpackBudget);
            // When the xlsx reader declines the converted file, the next converter gets its turn.
            // A Refused or Cancelled result ends the chain through finish.
            if (r.outcome == ReaderResult::Outcome::Declined) {
                note(conv.name, "변환한 파일을 읽지 못했습니다 (" + r.message + ")");
                continue;
            }
            return finish(conv.name, std::move(r));
        }
        // Reached when every converter failed, or when the loop broke on a cancel.
        if (cancelled(control_)) {
            SheetReadResult out;
            out.cancelled = true;
            return out;
        }
        return unreadable();
    }

    const std::string& path_;
    const ReaderOptions& options_;
    ReadControl* control_;
    std::string name_;
    std::string reasons_;
};

}  // namespace

// Only std::bad_alloc is caught; other exceptions reach the caller. The temporary Chain lives
// through the whole run() call, so its references to path and options stay valid.
SheetReadResult ReadSheetIntoGrid(const std::string& path, const ReaderOptions& options, ReadControl* control)
{
    try {
        return Chain(path, options, control).run();
    } catch (const std::bad_alloc&) {
        SheetReadResult out;
        out.message = txt::nameForMessage(fs::path(path).filename().string())
                      + " 파일을 읽지 않았습니다. 메모리가 모자라 읽을 수 없습니다.";
        return out;
    }
}

}  // namespace sheet
