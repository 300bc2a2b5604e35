// vurivozazazu-xls: reads the first worksheet of an .xls file with FreeXL and
// tells its cells on standard output (data/sheet/xls_answer.h). The program
// starts it for every .xls it opens, under a memory and a time limit, so
// whatever the library does on a crafted file ends here and not in the
// program. Before FreeXL sees the file, its records are checked
// (data/sheet/biff_check.h): a damaged file, a sheet of formulas or a kind
// of workbook this reader does not take is told as such and not read.
//
//   vurivozazazu-xls [--memory BYTES] FILE
//
// --memory: the address space the process may take, set before the file is
// opened (the program starts this reader directly, without a process of
// its own around it, so the reader keeps the limit itself).
#include "data/sheet/biff_check.h"
#include "data/sheet/xls_answer.h"

#include <freexl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using sheet::XlsAnswerWriter;

void flush(XlsAnswerWriter& out)
{
    const std::string bytes = out.take();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ::_exit(3);
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

int refuse(XlsAnswerWriter& out, XlsAnswerWriter::Verdict verdict, const std::string& why)
{
    out.refuse(verdict, why);
    flush(out);
    return 0;
}

bool readWhole(const char* path, std::string& bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h) freexl_close(h);
    }
};

// Built with AddressSanitizer, the process reserves terabytes of address
// space for its shadow memory: no address-space limit fits it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string outOfMemory(unsigned long long memory)
{
    return "메모리 한도(" + std::to_string(memory >> 20) + "MB) 안에서 읽을 수 없는 파일입니다";
}

int readFile(const char* path, unsigned long long memory);

}  // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    unsigned long long memory = 0;
    if (argc == 2) {
        path = argv[1];
    } else if (argc == 4 && std::strcmp(argv[1], "--memory") == 0) {
        char* end = nullptr;
        memory = std::strtoull(argv[2], &end, 10);
        if (!end || *end) memory = 0;
        path = argv[3];
    }
    if (!path) {
        std::fprintf(stderr, "usage: %s [--memory BYTES] FILE\n", argv[0]);
        return 2;
    }
    if (memory > 0 && !kSanitized) {
        const rlimit limit{static_cast<rlim_t>(memory), static_cast<rlim_t>(memory)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    }
    try {
        return readFile(path, memory);
    } catch (const std::bad_alloc&) {
        XlsAnswerWriter out;
        return refuse(out, XlsAnswerWriter::Damaged, outOfMemory(memory));
    }
}

namespace {

int readFile(const char* path, unsigned long long memory)
{
    XlsAnswerWriter out;
    std::string bytes;
    if (!readWhole(path, bytes)) return refuse(out, XlsAnswerWriter::Unsupported, "파일을 열 수 없습니다");
    const sheet::BiffCheck check = sheet::CheckBiffFile(bytes);
    switch (check.verdict) {
    case sheet::BiffCheck::Verdict::Damaged: return refuse(out, XlsAnswerWriter::Damaged, check.reason);
    case sheet::BiffCheck::Verdict::Formulas: return refuse(out, XlsAnswerWriter::Formulas, check.reason);
    case sheet::BiffCheck::Verdict::Unsupported: return refuse(out, XlsAnswerWriter::Unsupported, check.reason);
    case sheet::BiffCheck::Verdict::Sound: break;
    }
    bytes = std::string();

    Handle x;
    const int rc = freexl_open(path, &x.h);
    if (rc == FREEXL_INSUFFICIENT_MEMORY) return refuse(out, XlsAnswerWriter::Damaged, outOfMemory(memory));
    if (rc != FREEXL_OK)
        return refuse(out, XlsAnswerWriter::Damaged, "FreeXL이 파일을 열지 못했습니다 (오류 " + std::to_string(rc) + ")");
    unsigned info = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return refuse(out, XlsAnswerWriter::Unsupported, "암호가 걸린 파일입니다");
    const char* name = nullptr;
    if (freexl_get_worksheet_name(x.h, 0, &name) != FREEXL_OK || !name)
        return refuse(out, XlsAnswerWriter::Damaged, "FreeXL이 시트 목록을 읽지 못했습니다");
    if (check.sheetName != name) return refuse(out, XlsAnswerWriter::Unsupported, "FreeXL이 다른 시트를 첫 워크시트로 읽습니다");
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(x.h, 0) != FREEXL_OK || freexl_worksheet_dimensions(x.h, &rows, &columns) != FREEXL_OK)
        return refuse(out, XlsAnswerWriter::Damaged, "첫 워크시트를 읽을 수 없습니다");
    if (rows != check.rowEnd || columns != check.columnEnd)
        return refuse(out, XlsAnswerWriter::Damaged,
                      "FreeXL이 읽은 시트의 크기(" + std::to_string(rows) + "행 " + std::to_string(columns)
                          + "열)가 파일의 범위와 다릅니다");
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            const int cellRc = freexl_get_cell_value(x.h, r, c, &v);
            if (cellRc != FREEXL_OK) {
                out.take();   // none of the cells told so far: the file is refused whole
                return refuse(out, XlsAnswerWriter::Damaged,
                              std::to_string(r + 1) + "행 " + std::to_string(c + 1) + "열 칸을 읽을 수 없습니다 (FreeXL 오류 "
                                  + std::to_string(cellRc) + ")");
            }
            switch (v.type) {
            case FREEXL_CELL_INT: out.wholeNumber(r, c, v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: out.number(r, c, v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value && *v.value.text_value) out.text(r, c, v.value.text_value);
                break;
            default: break;
            }
        }
        if ((r + 1) % 512 == 0) out.progress(r + 1, rows);
        if (out.pending() > (1 << 20)) flush(out);
    }
    out.end();
    flush(out);
    return 0;
}

}  // namespace
