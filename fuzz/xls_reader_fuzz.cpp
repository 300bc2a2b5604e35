// Fuzz target of the .xls reader process's own code and of the program's
// reading of its answer: the input is an .xls file, walked by the record
// check the reader process runs before FreeXL sees a file; the same bytes
// are then read as an answer of the reader process (a crafted file can make
// the library say anything, and the program reads that answer). A verdict
// is a fine answer; a crash or a sanitizer report is a finding.
#include "data/sheet/biff_check.h"
#include "data/sheet/xls_answer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const sheet::BiffCheck check = sheet::CheckBiffFile(bytes);
    if (check.verdict == sheet::BiffCheck::Verdict::Sound && check.rowEnd < check.firstRow) std::abort();

    // As an answer, whole and in two pieces.
    sheet::XlsAnswerReader whole;
    whole.feed(bytes.data(), bytes.size());
    const sheet::ReaderResult a = whole.finish();
    sheet::XlsAnswerReader split;
    const std::size_t half = size / 2;
    if (split.feed(bytes.data(), half)) split.feed(bytes.data() + half, size - half);
    const sheet::ReaderResult b = split.finish();
    if (a.outcome != b.outcome || a.message != b.message) std::abort();
    return 0;
}
