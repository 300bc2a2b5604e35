#include "data/sheet/read_sheet.h"

#include "common/text/cp949.h"
#include "data/sheet/converter_runner.h"

#include <freexl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace sheet {
namespace {

namespace fs = std::filesystem;

// ---- FreeXL -----------------------------------------------------------------

std::string freexlReason(int rc)
{
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND: return "파일이 없거나 열 수 없습니다";
    case FREEXL_INSUFFICIENT_MEMORY: return "메모리가 모자랍니다";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return "엑셀 97-2003(.xls) 통합 문서가 아닙니다";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "파일 안에 통합 문서가 없습니다";
    case FREEXL_UNSUPPORTED_CHARSET: return "지원하지 않는 문자 코드로 된 파일입니다";
    default: return "파일이 잘렸거나 손상되었습니다 (FreeXL 오류 " + std::to_string(rc) + ")";
    }
}

std::string columnName(unsigned column)
{
    std::string s;
    for (unsigned c = column + 1; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string cellName(unsigned row, unsigned column) { return columnName(column) + std::to_string(row + 1); }

bool isAscii(const char* s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

// Numbers in general form: up to 15 significant digits, no trailing zeros.
std::string generalNumber(double v)
{
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 15);
    std::string s(buf.data(), r.ptr);
    if (s == "-0") s = "0";
    return s;
}

// The message for a cell with a character code page 949 lacks: the cell and
// the first such character with its code point.
std::string unmappableCell(const std::string& cell, std::string_view utf8)
{
    std::string character, code;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = 1;
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        len = std::min(len, utf8.size() - i);
        const std::string_view one = utf8.substr(i, len);
        try {
            (void)txt::fromUtf8(one);
        } catch (const txt::EncodingError&) {
            character = std::string(one);
            char32_t cp = len == 1 ? b : b & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(one[k]) & 0x3F);
            std::array<char, 16> buf{};
            std::snprintf(buf.data(), buf.size(), "U+%04X", static_cast<unsigned>(cp));
            code = buf.data();
            break;
        }
        i += len;
    }
    return cell + " 칸의 '" + character + "'(" + code
           + ") 문자는 이 프로그램이 쓰는 한글 코드(CP949)에 없는 문자라 읽어올 수 없습니다. 엑셀에서 고친 뒤 다시 불러오세요.";
}

struct FreexlHandle {
    const void* h = nullptr;
    ~FreexlHandle()
    {
        if (h) freexl_close(h);
    }
};

// ---- What a file is, for the converters ---------------------------------------

enum class Kind { Empty, Unreadable, Workbook, Package, Html, Other };

Kind sniff(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Kind::Unreadable;
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty()) return Kind::Empty;
    if (head.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0) return Kind::Workbook;
    if (head.rfind("PK\x03\x04", 0) == 0) return Kind::Package;
    std::size_t i = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < head.size() && static_cast<unsigned char>(head[i]) <= 0x20) ++i;
    if (i < head.size() && head[i] == '<') {
        std::string lower = head.substr(i);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (lower.find("<table") != std::string::npos || lower.find("<html") != std::string::npos) return Kind::Html;
    }
    return Kind::Other;
}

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

std::string exitReason(const ConverterExit& e, const ConverterRun& run)
{
    switch (e.how) {
    case ConverterExit::How::NotStarted: return e.error;
    case ConverterExit::How::TimedOut:
        return "제한 시간 " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(run.timeLimit).count())
               + "초 안에 끝나지 않아 멈추었습니다";
    case ConverterExit::How::Signalled: return "변환 중에 멈추었습니다 (시그널 " + std::to_string(e.status) + ")";
    case ConverterExit::How::Exited: break;
    }
    return "변환하지 못했습니다 (끝 상태 " + std::to_string(e.status) + ")";
}

struct Converter {
    const char* name;
    // The run for a source file of a kind, converting into folder; the
    // converted file's path goes to output ("" to look in outputFolder).
    ConverterRun (*plan)(const ReaderOptions&, Kind, const std::string& source, const std::string& folder);
    const char* outputName;   // inside folder; nullptr: the one file in folder/out
};

ConverterRun ssconvertRun(const ReaderOptions& o, Kind kind, const std::string& source, const std::string& folder)
{
    const char* importer = kind == Kind::Workbook  ? "Gnumeric_Excel:excel"
                           : kind == Kind::Package ? "Gnumeric_Excel:xlsx"
                                                   : "Gnumeric_html:html";
    ConverterRun run;
    run.program = o.ssconvert;
    run.args = {std::string("--import-type=") + importer, "--export-type=Gnumeric_Excel:excel_biff8", source,
                folder + "/converted.xls"};
    run.environment = {"HOME=" + folder, "TMPDIR=" + folder, "GSETTINGS_BACKEND=memory"};
    run.workDir = folder;
    run.timeLimit = o.timeLimit;
    return run;
}

ConverterRun libreofficeRun(const ReaderOptions& o, Kind kind, const std::string& source, const std::string& folder)
{
    const char* filter = kind == Kind::Workbook  ? "MS Excel 97"
                         : kind == Kind::Package ? "Calc MS Excel 2007 XML"
                                                 : "HTML (StarCalc)";
    ConverterRun run;
    run.program = o.libreoffice;
    run.args = {"--headless",
                "--norestore",
                "--nolockcheck",
                "--nodefault",
                "-env:UserInstallation=" + fileUrl(folder + "/profile"),
                std::string("--infilter=") + filter,
                "--convert-to",
                "xls:MS Excel 97",
                "--outdir",
                folder + "/out",
                source};
    run.environment = {"HOME=" + folder, "TMPDIR=" + folder};
    run.workDir = folder;
    run.timeLimit = o.timeLimit;
    return run;
}

const std::array<Converter, 2> kConverters{{
    {"ssconvert", ssconvertRun, "converted.xls"},
    {"LibreOffice", libreofficeRun, nullptr},
}};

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

}  // namespace

XlsRead ReadXlsFile(const std::string& path)
{
    XlsRead out;
    FreexlHandle x;
    const int rc = freexl_open(path.c_str(), &x.h);
    if (rc != FREEXL_OK) {
        out.message = freexlReason(rc);
        return out;
    }
    unsigned info = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        out.message = "암호가 걸린 파일입니다";
        return out;
    }
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        out.message = "워크시트가 없습니다";
        return out;
    }
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(x.h, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(x.h, &rows, &columns) != FREEXL_OK) {
        out.message = "첫 워크시트를 읽을 수 없습니다";
        return out;
    }
    std::vector<std::vector<std::string>> cells(rows);
    for (unsigned r = 0; r < rows; ++r) {
        std::vector<std::string>& line = cells[r];
        line.resize(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) {
                out.message = cellName(r, c) + " 칸을 읽을 수 없습니다";
                return out;
            }
            switch (v.type) {
            case FREEXL_CELL_INT: line[c] = std::to_string(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: line[c] = generalNumber(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (!v.value.text_value) break;
                if (isAscii(v.value.text_value)) {
                    line[c] = v.value.text_value;
                    break;
                }
                try {
                    line[c] = txt::fromUtf8(v.value.text_value);
                } catch (const txt::EncodingError&) {
                    out.refused = true;
                    out.message = unmappableCell(cellName(r, c), v.value.text_value);
                    return out;
                }
                break;
            default: break;
            }
        }
    }
    out.sheet = Sheet(std::move(cells));
    out.loaded = true;
    return out;
}

SheetReadResult ReadSheetIntoGrid(const std::string& path, const ReaderOptions& options)
{
    SheetReadResult result;
    const std::string name = fs::path(path).filename().string();
    std::string reasons;
    const auto refuse = [&](const std::string& why) {
        result.message = name + " 파일을 읽지 않았습니다. " + why;
        return result;
    };

    // FreeXL reads compound-document workbooks only; what else the file is
    // decides what the converters are asked to read.
    const Kind kind = sniff(path);
    if (kind == Kind::Workbook) {
        XlsRead first = ReadXlsFile(path);
        if (first.loaded) {
            result.loaded = true;
            result.sheet = std::move(first.sheet);
            result.reader = "FreeXL";
            return result;
        }
        if (first.refused) return refuse(first.message);
        reasons += "\n- FreeXL: " + first.message;
    } else {
        const bool noFile = kind == Kind::Empty || kind == Kind::Unreadable;
        reasons += "\n- FreeXL: " + (noFile ? kindReason(kind) : std::string("엑셀 97-2003(.xls) 통합 문서가 아닙니다"));
    }

    std::error_code ec;
    const std::string source = fs::absolute(path, ec).lexically_normal().string();
    for (const Converter& conv : kConverters) {
        std::string why;
        if (kind != Kind::Workbook && kind != Kind::Package && kind != Kind::Html) {
            why = kindReason(kind);
        } else {
            PrivateFolder folder(options.tempFolder);
            if (!folder.ok()) {
                why = "임시 폴더를 만들 수 없습니다";
            } else {
                std::filesystem::create_directory(folder.path() + "/out", ec);
                const ConverterRun run = conv.plan(options, kind, source, folder.path());
                const ConverterExit exit = converterRunner().run(run);
                const std::string converted = convertedFile(folder.path(), conv.outputName);
                if (!exit.succeeded()) {
                    why = exitReason(exit, run);
                } else if (converted.empty()) {
                    why = "변환한 파일이 만들어지지 않았습니다";
                } else {
                    XlsRead read = ReadXlsFile(converted);
                    if (read.loaded) {
                        result.loaded = true;
                        result.sheet = std::move(read.sheet);
                        result.reader = conv.name;
                        return result;
                    }
                    if (read.refused) return refuse(read.message);
                    why = "변환한 파일을 읽지 못했습니다 (" + read.message + ")";
                }
            }
        }
        reasons += std::string("\n- ") + conv.name + ": " + why;
    }
    result.message = name + " 파일을 읽을 수 없습니다." + reasons;
    return result;
}

}  // namespace sheet
