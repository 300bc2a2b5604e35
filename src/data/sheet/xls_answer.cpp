/*
 * Carries the .xls reader process's answer as a byte stream. The writer appends a four-byte mark
 * and then tagged records (P progress, C cell, E refusal, Z end), each field copied in host byte
 * order, and take() hands the bytes over. The reader is fed the stream in pieces of any size,
 * parses only whole records, and keeps a partial one for the next feed. Cells must arrive in
 * strictly rising row-then-column order and go into a CellCollector. Feeding stops at the end
 * mark, a verdict or a broken record, and finish() turns what was seen into one ReaderResult.
 */
#include "data/sheet/xls_answer.h"

#include "data/sheet/cell_text.h"
#include "data/sheet/read_control.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace sheet {
namespace {

constexpr std::string_view kMagic = "KVX1";
// Both ends cap a text at this many bytes: the writer cuts it, and the reader treats a larger
// length as a broken answer before waiting for its bytes.
constexpr std::uint32_t kMaxText = 1 << 20;   // a cell holds at most 32,767 characters

// Copies the value's bytes through memcpy, in host byte order with no padding, so an int32 adds
// four bytes and a double eight; the reader takes them back the same way, so both ends must share
// a byte order.
template <class T>
void put(std::string& out, T v)
{
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}

}  // namespace

// The stream opens with the mark alone; take() leaves the writer empty, without the mark.
XlsAnswerWriter::XlsAnswerWriter() : out_(kMagic) {}

void XlsAnswerWriter::progress(std::uint32_t done, std::uint32_t total)
{
    out_ += 'P';
    put(out_, done);
    put(out_, total);
}

void XlsAnswerWriter::cellHead(std::uint32_t row, std::uint16_t column, std::uint8_t kind)
{
    out_ += 'C';
    put(out_, row);
    put(out_, column);
    put(out_, kind);
}

void XlsAnswerWriter::wholeNumber(std::uint32_t row, std::uint16_t column, std::int32_t value)
{
    cellHead(row, column, 1);
    put(out_, value);
}

void XlsAnswerWriter::number(std::uint32_t row, std::uint16_t column, double value)
{
    cellHead(row, column, 2);
    put(out_, value);
}

void XlsAnswerWriter::text(std::uint32_t row, std::uint16_t column, std::string_view utf8)
{
    if (utf8.size() > kMaxText) utf8 = utf8.substr(0, kMaxText);
    cellHead(row, column, 3);
    put(out_, static_cast<std::uint32_t>(utf8.size()));
    out_.append(utf8);
}

void XlsAnswerWriter::refuse(Verdict verdict, std::string_view utf8)
{
    if (utf8.size() > kMaxText) utf8 = utf8.substr(0, kMaxText);
    out_ += 'E';
    put(out_, static_cast<std::uint8_t>(verdict));
    put(out_, static_cast<std::uint32_t>(utf8.size()));
    out_.append(utf8);
}

// Without this Z record the reader's finish() refuses the answer as unfinished.
void XlsAnswerWriter::end() { out_ += 'Z'; }

std::string XlsAnswerWriter::take()
{
    std::string out;
    out.swap(out_);
    return out;
}

// Fails without moving when fewer than n bytes are left, so a record cut short is seen before any
// of it is used.
bool XlsAnswerReader::take(void* into, std::size_t n)
{
    if (buf_.size() - at_ < n) return false;
    std::memcpy(into, buf_.data() + at_, n);
    at_ += n;
    return true;
}

// One whole record from the buffer: false when it is not all there yet (the
// buffer is left at its start) or when the answer is over.
bool XlsAnswerReader::record()
{
    // wait rewinds to the record's tag, so the next feed rereads the record whole.
    const std::size_t start = at_;
    const auto wait = [&] {
        at_ = start;
        return false;
    };
    char tag = 0;
    if (!take(&tag, 1)) return wait();
    switch (tag) {
    case 'P': {
        std::uint32_t done = 0, total = 0;
        if (!take(&done, 4) || !take(&total, 4)) return wait();
        // Progress is scaled to 0..950, with finish() reporting 1000. The product is taken in 64
        // bits, since done = 5,000,000 times 950 overflows 32 bits. A zero total, or done past
        // total, is not reported.
        if (total > 0 && done <= total) report(control_, static_cast<int>(std::uint64_t{done} * 950 / total));
        return true;
    }
    case 'C': {
        std::uint32_t row = 0;
        std::uint16_t column = 0;
        std::uint8_t kind = 0;
        if (!take(&row, 4) || !take(&column, 2) || !take(&kind, 1)) return wait();
        // Row 2, column 3 gives (2 << 16 | 3) + 1 = 131076. The key must rise strictly, which
        // refuses a repeated or earlier cell and keeps the collector's grid in reading order; the
        // +1 keeps A1's key above zero.
        const std::uint64_t key = (std::uint64_t{row} << 16 | column) + 1;
        const auto order = [&] {
            if (key <= lastCell_ || column > 255 || row > 65535) {
                broken_ = "읽기 프로그램의 답에 순서가 맞지 않는 칸이 있습니다";
                return false;
            }
            lastCell_ = key;
            return true;
        };
        switch (kind) {
        case 1: {
            std::int32_t v = 0;
            if (!take(&v, 4)) return wait();
            // order() runs only once the record is whole, since it moves lastCell_ and a reread
            // record would then look out of order.
            if (!order()) return false;
            char digits[16];
            const auto r = std::to_chars(digits, digits + sizeof digits, v);
            cells_.add(row, column, std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
            break;
        }
        case 2: {
            double v = 0;
            if (!take(&v, 8)) return wait();
            if (!order()) return false;
            if (!std::isfinite(v)) {
                broken_ = "읽기 프로그램의 답에 숫자가 아닌 값이 있습니다";
                return false;
            }
            appendNumber(cells_.open(row, column), v);
            break;
        }
        case 3: {
            std::uint32_t n = 0;
            if (!take(&n, 4)) return wait();
            // The length is checked before waiting, so a huge claimed length is refused rather
            // than buffered.
            if (n > kMaxText) {
                broken_ = "읽기 프로그램의 답에 너무 긴 칸이 있습니다";
                return false;
            }
            if (buf_.size() - at_ < n) return wait();
            if (!order()) return false;
            const std::string_view utf8(buf_.data() + at_, n);
            at_ += n;
            std::string& out = cells_.open(row, column);
            const std::size_t before = out.size();
            const char32_t bad = appendCp949(out, utf8);
            // A character outside CP949 drops the cell's partial text and refuses the sheet,
            // naming that cell, as content rather than damage.
            if (bad) {
                out.resize(before);
                verdict_ = ReaderResult::refusedFor(unmappableMessage(cellName(row, column), bad));
                haveVerdict_ = true;
                return false;
            }
            break;
        }
        default: broken_ = "읽기 프로그램의 답에 모르는 칸 종류가 있습니다"; return false;
        }
        // fits() closes the cell just opened, so the size limits count it.
        if (!cells_.fits()) {
            verdict_ = ReaderResult::refusedFor("시트가 너무 커서 읽지 않았습니다 (칸 " + std::to_string(kMaxSheetCells) + "개 넘음)");
            haveVerdict_ = true;
            return false;
        }
        return true;
    }
    case 'E': {
        std::uint8_t verdict = 0;
        std::uint32_t n = 0;
        if (!take(&verdict, 1) || !take(&n, 4)) return wait();
        if (n > kMaxText) {
            broken_ = "읽기 프로그램의 답이 너무 깁니다";
            return false;
        }
        if (buf_.size() - at_ < n) return wait();
        std::string why(buf_.data() + at_, n);
        at_ += n;
        // Damaged stops the chain; Formulas and Unsupported let the next reader try.
        if (verdict == XlsAnswerWriter::Damaged) verdict_ = ReaderResult::refused(std::move(why));
        else if (verdict == XlsAnswerWriter::Formulas || verdict == XlsAnswerWriter::Unsupported)
            verdict_ = ReaderResult::declined(std::move(why));
        else {
            broken_ = "읽기 프로그램의 답을 알 수 없습니다";
            return false;
        }
        haveVerdict_ = true;
        return false;
    }
    case 'Z': done_ = true; return false;
    default: broken_ = "읽기 프로그램의 답이 깨졌습니다"; return false;
    }
}

bool XlsAnswerReader::feed(const char* bytes, std::size_t n)
{
    // After the end mark, a verdict or a broken record, nothing more is taken.
    if (done_ || haveVerdict_ || !broken_.empty()) return false;
    buf_.append(bytes, n);
    if (!magic_) {
        if (buf_.size() < kMagic.size()) return true;
        if (buf_.compare(0, kMagic.size(), kMagic) != 0) {
            broken_ = "읽기 프로그램의 답이 아닙니다";
            return false;
        }
        magic_ = true;
        at_ = kMagic.size();
    }
    // Records are parsed until one is incomplete or ends the answer.
    while (record()) {
    }
    // What was used goes; a record not yet whole stays.
    if (at_ > 0) {
        buf_.erase(0, at_);
        at_ = 0;
    }
    return !(done_ || haveVerdict_ || !broken_.empty());
}

ReaderResult XlsAnswerReader::finish()
{
    // A verdict comes before a broken stream, which comes before a missing end mark; only a stream
    // ended by Z makes a sheet.
    if (haveVerdict_) return std::move(verdict_);
    if (!broken_.empty()) return ReaderResult::refused(broken_);
    if (!done_) return ReaderResult::refused("읽기 프로그램이 답을 끝까지 하지 않았습니다");
    Sheet s = cells_.finish();
    report(control_, 1000);
    return ReaderResult::loadedWith(std::move(s));
}

}  // namespace sheet
