#include "data/sheet/read_sheet.h"

#include "base/text/cp949.h"
#include "data/sheet/converter_runner.h"

#include <freexl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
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

// Numbers in general form (printf "%.15g"): up to 15 significant digits, no
// trailing zeros. Most cells hold a whole number or a few decimals: when v
// times 10^d (d <= 4) is a whole number k below 10^14, v lies within a unit in
// its last place of k / 10^d, which "%.15g" therefore prints (k has at most
// 14 digits, so that unit is far below half of the 15th digit); the rest
// take the long way.
void appendNumber(SheetBuilder& out, double v)
{
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    for (int d = 0; d < 5; ++d) {
        const double scaled = v * kScale[d];
        if (!(std::fabs(scaled) < 1e14)) break;
        const long long k = static_cast<long long>(scaled);
        if (static_cast<double>(k) != scaled) continue;
        const unsigned long long m = k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
        char* const start = out.reserve(48);
        char* p = start;
        if (k < 0) *p++ = '-';
        char* end = std::to_chars(p, p + 24, m).ptr;
        const int n = static_cast<int>(end - p);
        if (d > 0 && n > d) {   // 855 -> 85.5
            for (char* q = end; q > end - d; --q) *q = q[-1];
            end[-d] = '.';
            ++end;
        } else if (d > 0) {     // 5 -> 0.005
            const int shift = d - n + 2;
            for (int i = n - 1; i >= 0; --i) p[i + shift] = p[i];
            p[0] = '0';
            p[1] = '.';
            for (int i = 2; i < shift; ++i) p[i] = '0';
            end += shift;
        }
        out.commit(static_cast<std::size_t>(end - start));
        return;
    }
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 15);
    out.append(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
}

// Unicode (BMP) -> CP949 for the double-byte characters code page 949 has,
// built once (a few milliseconds) from the converter's own CP949 -> UTF-8
// direction, one character at a time: 0 where it has none.
const std::vector<std::uint16_t>& cp949Table()
{
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t(0x10000, 0);
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x41; trail <= 0xFE; ++trail) {
                if (!txt::isTrailByte(static_cast<unsigned char>(trail))) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string one = txt::toUtf8(std::string_view(pair, 2));
                const auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(one[i])); };
                unsigned cp = 0;
                if (one.size() == 3 && (b(0) & 0xF0) == 0xE0)
                    cp = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
                else if (one.size() == 2 && (b(0) & 0xE0) == 0xC0)
                    cp = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
                if (cp && cp != 0xFFFD && !t[cp]) t[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
        return t;
    }();
    return table;
}

// Text into CP949 at the end of out; false when a character has no CP949
// form. Characters the table lacks go through the converter itself.
bool appendText(SheetBuilder& out, const char* utf8)
{
    const std::size_t start = out.size();
    const std::vector<std::uint16_t>& table = cp949Table();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        if (*p < 0x80) {
            const unsigned char* run = p;
            while (*p && *p < 0x80) ++p;
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
            continue;
        }
        unsigned cp = 0;
        if ((p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            cp = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
            p += 2;
        } else if ((p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            p += 3;
        }
        const std::uint16_t code = cp ? table[cp] : 0;
        if (!code) {
            out.truncate(start);
            try {
                out.append(txt::fromUtf8(utf8));
                return true;
            } catch (const txt::EncodingError&) {
                return false;
            }
        }
        out.put(static_cast<char>(code >> 8));
        out.put(static_cast<char>(code & 0xFF));
    }
    return true;
}

// The message for a cell with a character code page 949 lacks: the cell and
// the first such character with its code point.
std::string unmappableCell(const std::string& cell, std::string_view utf8)
{
    std::string character, code;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Kind::Unreadable;
    std::string head(4096, '\0');
    const ssize_t got = ::read(fd, head.data(), head.size());
    ::close(fd);
    if (got < 0) return Kind::Unreadable;
    head.resize(static_cast<std::size_t>(got));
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
    SheetBuilder cells(rows, columns);
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) {
                out.message = cellName(r, c) + " 칸을 읽을 수 없습니다";
                return out;
            }
            switch (v.type) {
            case FREEXL_CELL_INT: {
                char* at = cells.reserve(16);
                cells.commit(static_cast<std::size_t>(std::to_chars(at, at + 16, v.value.int_value).ptr - at));
                break;
            }
            case FREEXL_CELL_DOUBLE: appendNumber(cells, v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value && !appendText(cells, v.value.text_value)) {
                    out.refused = true;
                    out.message = unmappableCell(cellName(r, c), v.value.text_value);
                    return out;
                }
                break;
            default: break;
            }
            cells.endCell();
        }
    }
    out.sheet = cells.finish();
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
