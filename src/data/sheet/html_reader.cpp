/*
 * Reads an HTML page into a sheet: each table row becomes a sheet row and each text block outside
 * a table becomes a row with one cell in column 0. A Source hands over the raw bytes in pieces.
 * readPage picks the character set from a byte order mark or a meta element, or else checks the
 * whole page for valid UTF-8 and otherwise takes code page 949; then it rewinds and reads the page
 * again from the start. Each piece goes through Decoder to UTF-8 and into libxml2's push HTML
 * parser, whose SAX callbacks drive Page. Page places cells around row and column spans and writes
 * their text as CP949 into a CellCollector, and it stops at its first failure or on a cancel.
 */
#include "data/sheet/html_reader.h"

#include "data/sheet/cell_text.h"
#include "data/sheet/read_control.h"
#include "data/sheet/xml_guard.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sheet {
namespace {

// Each read from a Source is at most this many bytes, so the first piece, which is the one
// searched for a charset, is at most 1 MiB.
constexpr std::size_t kChunk = 1 << 20;
constexpr std::uint32_t kMaxColumns = 16384;   // as wide as a spreadsheet program's sheet
constexpr long kMaxColspan = 1000;               // the largest spans a browser honours
// A larger rowspan is cut to this in openCell.
constexpr long kMaxRowspan = 65534;

// ASCII only; bytes of other characters stay as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so word must already be in lower case ("meta", "charset").
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view word)
{
    if (at + word.size() > s.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(s[at + i]) != word[i]) return false;
    return true;
}

// ---- Character set ------------------------------------------------------------------

bool validUtf8(std::string_view s, std::size_t& carry)
{
    // carry: bytes at the end that begin a character the next piece ends.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    carry = 0;
    // On success carry is 0 unless the last character is cut short: for "a\xE2\x82", carry is 2.
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned min = 0;
        if ((b & 0xE0) == 0xC0) len = 2, min = 0x80;
        else if ((b & 0xF0) == 0xE0) len = 3, min = 0x800;
        else if ((b & 0xF8) == 0xF0) len = 4, min = 0x10000;
        else return false;
        // A character cut off by the end of s: only its continuation bytes so far are checked;
        // range and overlong checks wait for the next piece.
        if (i + len > n) {
            for (std::size_t k = i + 1; k < n; ++k)
                if ((p[k] & 0xC0) != 0x80) return false;
            carry = n - i;
            return true;
        }
        // The lead byte keeps its low 6 - len bits. For example, "\xE2\x82\xAC" gives 0x2, then
        // 0x82, then 0x20AC.
        unsigned cp = b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms ("\xC0\x80" decodes to 0, which is below 0x80), values past
        // U+10FFFF, and UTF-16 surrogates.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Turns the page's bytes into UTF-8 piece by piece: a byte that is no
// character of the set becomes U+FFFD (which code page 949 lacks, so a cell
// holding one is refused by name, never loaded changed).
class Decoder {
public:
    // charset: "utf-8" or a name iconv knows; false when it knows none.
    bool open(const std::string& charset)
    {
        // UTF-8 is only checked, with no iconv descriptor, so cd_ stays -1 and the destructor
        // closes nothing.
        utf8_ = charset == "utf-8";
        if (utf8_) return true;
        cd_ = ::iconv_open("UTF-8", charset.c_str());
        return cd_ != reinterpret_cast<iconv_t>(-1);
    }
    ~Decoder()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
    }
    // Appends the UTF-8 of piece (after what the last piece left) to out.
    void feed(std::string_view piece, bool last, std::string& out)
    {
        // Bytes that the last piece left unfinished come before the new piece, so a character
        // split across two pieces is decoded whole.
        pending_.append(piece);
        std::string_view in = pending_;
        if (utf8_) {
            sanitizeUtf8(in, last, out);
        } else {
            convert(in, last, out);
        }
    }

private:
    void sanitizeUtf8(std::string_view in, bool last, std::string& out)
    {
        std::size_t i = 0;
        while (i < in.size()) {
            std::size_t carry = 0;
            // The longest valid run from i.
            std::size_t j = i;
            while (j < in.size()) {
                const unsigned char b = static_cast<unsigned char>(in[j]);
                if (b < 0x80) {
                    ++j;
                    continue;
                }
                // A stray continuation byte or a byte from 0xF8 upward gets length 0 and ends the
                // run.
                const std::size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
                if (len == 0) break;
                if (j + len > in.size()) {
                    // A cut-off tail that is a valid start is kept for the next piece. At the last
                    // piece, or when the tail is no valid start, its lead byte becomes U+FFFD
                    // below.
                    if (!validUtf8(in.substr(j), carry) || last) carry = 0;
                    break;
                }
                if (!validUtf8(in.substr(j, len), carry)) break;
                j += len;
            }
            out.append(in.substr(i, j - i));
            if (carry) {
                pending_ = std::string(in.substr(j));
                return;
            }
            if (j < in.size()) {
                // Only one byte is replaced before the scan starts again, so "\xE2\x82X" gives two
                // U+FFFD and then "X".
                out += "\xEF\xBF\xBD";
                i = j + 1;
            } else {
                i = j;
            }
        }
        pending_.clear();
    }
    void convert(std::string_view in, bool last, std::string& out)
    {
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char buf[16384];
        while (left > 0) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            // iconv moves src and left past what it converted and dst past what it wrote, so the
            // output is appended even when it fails partway.
            const std::size_t rc = ::iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (rc != static_cast<std::size_t>(-1)) continue;
            // The 16 KiB buffer was full; after the append the loop goes on with an empty buffer.
            if (errno == E2BIG) continue;
            if (errno == EINVAL && !last) break;   // a character the next piece ends
            out += "\xEF\xBF\xBD";                 // no character of the set
            ++src;
            --left;
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // Whatever is left (only an unfinished character, and nothing when left reached 0) is kept
        // for the next feed.
        pending_ = std::string(src, left);
    }

    bool utf8_ = false;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
    std::string pending_;
};

// The name iconv knows for a set the page names; empty when unknown.
std::string knownCharset(const std::string& named)
{
    // Every Korean name maps to CP949, which also covers the characters of EUC-KR.
    static const char* const korean[] = {"euc-kr",          "euckr",       "ks_c_5601-1987", "ks_c_5601",
                                         "ksc5601",         "ksc_5601",    "cp949",          "ms949",
                                         "windows-949",     "x-windows-949", "uhc",          "korean",
                                         "csksc56011987",   "iso-ir-149",  "x-uhc"};
    for (const char* k : korean)
        if (named == k) return "CP949";
    if (named == "utf-8" || named == "utf8" || named == "unicode-1-1-utf-8") return "utf-8";
    if (named == "utf-16le") return "UTF-16LE";
    if (named == "utf-16be") return "UTF-16BE";
    // With no byte order given, UTF-16 is read as little-endian.
    if (named == "utf-16" || named == "unicode") return "UTF-16LE";
    // As browsers read them.
    if (named == "iso-8859-1" || named == "latin1" || named == "us-ascii" || named == "ascii" || named == "l1")
        return "WINDOWS-1252";
    // Any other name is used only when iconv can open it; an empty result makes readPage guess the
    // set from the bytes.
    const iconv_t probe = ::iconv_open("UTF-8", named.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return {};
    ::iconv_close(probe);
    return named;
}

// ---- The page as rows of cells ----------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Text as a browser lays it out: blanks collapse, line breaks stay.
class Text {
public:
    void characters(const char* s, std::size_t n)
    {
        // A run of blanks becomes one pending space, written only when a visible character
        // follows, and blanks at the start of a line are dropped. For example, "  a \n b " gives
        // "a b".
        for (std::size_t i = 0; i < n; ++i) {
            const char c = s[i];
            if (isBlank(c)) {
                if (!lineStart_) space_ = true;
                continue;
            }
            // The pending space is written first, so "a \xC2\xA0b" keeps both spaces: "a  b".
            if (c == '\xC2' && i + 1 < n && s[i + 1] == '\xA0') {   // a non-breaking space: a blank that stays
                flushSpace();
                utf8_ += ' ';
                lineStart_ = false;
                ++i;
                continue;
            }
            flushSpace();
            utf8_ += c;
            lineStart_ = false;
        }
    }
    // <br>: always a line end.
    void hardBreak()
    {
        space_ = false;
        utf8_ += '\n';
        lineStart_ = true;
    }
    // The edge of a paragraph: a line end unless the line is empty.
    void softBreak()
    {
        space_ = false;
        if (!lineStart_) {
            utf8_ += '\n';
            lineStart_ = true;
        }
    }
    // A blank between the cells of a table inside a cell.
    void separator()
    {
        if (!lineStart_) space_ = true;
    }
    // The text without blanks or line ends at its start or end; empties it.
    std::string take()
    {
        // Resets the state, so the next text starts at a line start with no pending space.
        std::string out;
        out.swap(utf8_);
        const auto edge = [](char c) { return c == ' ' || c == '\n'; };
        std::size_t b = 0, e = out.size();
        while (b < e && edge(out[b])) ++b;
        while (e > b && edge(out[e - 1])) --e;
        space_ = false;
        lineStart_ = true;
        return out.substr(b, e - b);
    }
    bool empty() const { return utf8_.empty(); }

private:
    void flushSpace()
    {
        if (space_) utf8_ += ' ';
        space_ = false;
    }
    std::string utf8_;
    bool space_ = false;
    bool lineStart_ = true;
};

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isBlock(std::string_view n)
{
    return oneOf(n, {"p",       "div",     "li",      "ul",     "ol",       "dl",    "dt",     "dd",
                     "h1",      "h2",      "h3",      "h4",     "h5",       "h6",    "blockquote", "pre",
                     "hr",      "address", "center",  "form",   "fieldset", "section", "article", "header",
                     "footer",  "nav",     "aside",   "main",   "figure",   "figcaption", "body", "html"});
}

bool isHidden(std::string_view n) { return oneOf(n, {"head", "title", "script", "style", "noscript", "template"}); }

long attributeNumber(const xmlChar** attrs, const char* name, long fallback)
{
    // libxml2 gives the attributes as name/value pairs ending in a null name; a value can be null.
    for (const xmlChar** a = attrs; a && a[0]; a += 2) {
        if (std::strcmp(reinterpret_cast<const char*>(a[0]), name) != 0 || !a[1]) continue;
        const char* v = reinterpret_cast<const char*>(a[1]);
        while (isBlank(*v)) ++v;
        if (*v < '0' || *v > '9') return fallback;
        long n = 0;
        // Digits stop at the first other character, so "3px" gives 3, and the cap keeps n from
        // overflowing. A value with no leading digit, such as "-2", gives the fallback.
        for (; *v >= '0' && *v <= '9'; ++v) n = std::min(n * 10 + (*v - '0'), 1000000L);
        return n;
    }
    return fallback;
}

class Page {
public:
    explicit Page(ReadControl* control) : control_(control) {}

    void start(std::string_view name, const xmlChar** attrs)
    {
        // The order of the tests matters: stopping, hidden elements (counted so that nested ones
        // close properly), <br>, a table nested in a cell, the open cell, and then the table's own
        // structure.
        if (stopped()) return;
        if (isHidden(name)) {
            ++hidden_;
            return;
        }
        if (hidden_) return;
        if (name == "br") {
            current().hardBreak();
            return;
        }
        // nested_ counts the tables open inside the cell, so only the end of the outermost one
        // brings back the cell rules below.
        if (inCell_ && nested_ > 0) {   // a table inside a cell: part of the cell's text
            if (name == "table") ++nested_;
            if (name == "td" || name == "th") current().separator();
            else if (name == "tr" || name == "table" || name == "caption" || isBlock(name)) current().softBreak();
            return;
        }
        if (inCell_) {
            if (name == "table") {
                ++nested_;
                current().softBreak();
                return;
            }
            if (name != "td" && name != "th" && name != "tr" && name != "caption") {
                if (isBlock(name)) current().softBreak();
                return;
            }
            // A <td>, <th>, <tr> or <caption> closes the open cell even without its end tag, and
            // then it is handled as usual.
            closeCell();   // the next cell or row of the same table
        }
        if (name == "table") {
            // strayTables_ lets the matching </table> be skipped without ending the outer table.
            if (table_) {   // a table where a row was expected: its rows are the table's
                ++strayTables_;
                return;
            }
            flushBlock();
            table_ = true;
            freeFrom_.clear();
            rowOpen_ = false;
            return;
        }
        if (!table_) {
            if (isBlock(name)) flushBlock();
            return;
        }
        if (name == "caption") {
            inCaption_ = true;
            return;
        }
        if (name == "tr") {
            closeRow();
            openRow();
            return;
        }
        // A cell with no <tr> before it opens a row of its own.
        if (name == "td" || name == "th") {
            if (!rowOpen_) openRow();
            openCell(attributeNumber(attrs, "colspan", 1), attributeNumber(attrs, "rowspan", 1));
            return;
        }
        if (inCaption_ && isBlock(name)) caption_.softBreak();
    }

    void end(std::string_view name)
    {
        if (stopped()) return;
        if (isHidden(name)) {
            if (hidden_) --hidden_;
            return;
        }
        if (hidden_) return;
        if (inCell_ && nested_ > 0) {
            if (name == "table") --nested_;
            if (name == "tr" || name == "table" || name == "caption" || isBlock(name)) current().softBreak();
            return;
        }
        if (inCell_) {
            if (name == "td" || name == "th") closeCell();
            else if (name == "tr") closeRow();
            else if (name == "table") endTable();
            else if (isBlock(name)) current().softBreak();
            return;
        }
        if (name == "table") {
            if (strayTables_ > 0) {
                --strayTables_;
                return;
            }
            if (table_) endTable();
            return;
        }
        if (!table_) {
            if (isBlock(name)) flushBlock();
            return;
        }
        if (name == "caption" && inCaption_) {
            inCaption_ = false;
            emitRowText(caption_.take());
            return;
        }
        if (name == "tr") closeRow();
    }

    void characters(const char* s, std::size_t n)
    {
        if (stopped() || hidden_) return;
        // Text inside a table but outside any cell or caption is dropped, as is a <br> there,
        // since block_ is trimmed on take.
        if (table_ && !inCell_ && !inCaption_) return;   // between a table's cells: not shown in any cell
        current().characters(s, n);
    }

    void finishPage()
    {
        if (table_) endTable();
        flushBlock();
    }

    bool stopped() const { return stopped_; }
    const std::string& failure() const { return failure_; }
    CellCollector& cells() { return cells_; }

private:
    // Text goes to the open cell first, then to an open caption, and otherwise to the block
    // outside any table.
    Text& current() { return inCell_ ? cell_ : inCaption_ ? caption_ : block_; }

    void fail(std::string why)
    {
        // Only the first reason is kept. fail("") stops the page for a cancel, and readPage checks
        // cancelled() before the failure.
        if (!stopped_) failure_ = std::move(why);
        stopped_ = true;
    }

    // A cell's text as CP949 into the sheet; a character code page 949
    // lacks stops the page.
    void put(std::uint32_t row, std::uint32_t column, const std::string& utf8)
    {
        // An empty cell puts nothing into the sheet.
        if (utf8.empty()) return;
        std::string& text = cells_.open(row, column);
        const std::size_t before = text.size();
        const char32_t bad = appendCp949(text, utf8);
        if (bad) {
            // The cell's text is cut back to its length before the append, so nothing of the
            // refused text stays in the sheet.
            text.resize(before);
            fail(unmappableMessage(cellName(row, column), bad));
            return;
        }
        if (!cells_.fits()) fail(tooLarge());
    }

    static std::string tooLarge()
    {
        return "표가 너무 커서 읽지 않았습니다 (칸 " + std::to_string(kMaxSheetCells) + "개 넘음)";
    }

    void emitRowText(const std::string& utf8)
    {
        if (utf8.empty()) return;
        // Text outside cells takes the next row from the same counter as table rows, so blocks,
        // captions and tables appear in page order.
        put(nextRow_++, 0, utf8);
    }

    void flushBlock() { emitRowText(block_.take()); }

    void openRow()
    {
        rowOpen_ = true;
        // Row numbers are taken when a row opens, so an empty <tr> still uses one.
        row_ = nextRow_++;
        column_ = 0;
    }

    void closeRow()
    {
        closeCell();
        rowOpen_ = false;
    }

    void openCell(long colspan, long rowspan)
    {
        closeCell();
        colspan = std::clamp(colspan, 1L, kMaxColspan);
        // rowspan="0" counts as 1 here.
        rowspan = rowspan == 0 ? 1 : std::clamp(rowspan, 1L, kMaxRowspan);
        // Columns that a span from above still covers are skipped. For example, if row 0 has <td
        // rowspan=2><td>, then freeFrom_ is {2, 1}, and the first cell of row 1 goes to column 1.
        std::uint32_t c = column_;
        while (c < freeFrom_.size() && freeFrom_[c] > row_) ++c;
        if (std::uint64_t{c} + static_cast<std::uint64_t>(colspan) > kMaxColumns) {
            fail("표의 열이 너무 많아 읽지 않았습니다 (" + std::to_string(kMaxColumns) + "열 넘음)");
            return;
        }
        const std::uint32_t past = c + static_cast<std::uint32_t>(colspan);
        if (freeFrom_.size() < past) freeFrom_.resize(past, 0);
        // max keeps a longer span from an earlier row from being shortened.
        for (std::uint32_t k = c; k < past; ++k) freeFrom_[k] = std::max(freeFrom_[k], row_ + static_cast<std::uint32_t>(rowspan));
        cellRow_ = row_;
        cellColumn_ = c;
        column_ = past;
        inCell_ = true;
        nested_ = 0;
    }

    void closeCell()
    {
        if (!inCell_) return;
        inCell_ = false;
        nested_ = 0;
        put(cellRow_, cellColumn_, cell_.take());
        // The cancel is checked only every 4096 cells, to keep its cost low on large tables.
        if (++cellsSeen_ % 4096 == 0 && cancelled(control_)) fail("");
    }

    void endTable()
    {
        closeRow();
        if (inCaption_) {
            inCaption_ = false;
            emitRowText(caption_.take());
        }
        // Rows a span reaches past the table's last row are not laid out.
        table_ = false;
        // Spans do not carry over into the next table's rows.
        freeFrom_.clear();
    }

    ReadControl* control_;
    CellCollector cells_;
    std::string failure_;
    bool stopped_ = false;
    Text block_, cell_, caption_;
    int hidden_ = 0;
    int nested_ = 0;         // tables open inside the current cell
    int strayTables_ = 0;    // tables opened directly in a table
    bool table_ = false, rowOpen_ = false, inCell_ = false, inCaption_ = false;
    std::uint32_t nextRow_ = 0, row_ = 0, column_ = 0, cellRow_ = 0, cellColumn_ = 0;
    std::vector<std::uint32_t> freeFrom_;   // per column: the first row no span above still covers
    std::uint64_t cellsSeen_ = 0;
};

void onStart(void* ctx, const xmlChar* name, const xmlChar** attrs)
{
    static_cast<Page*>(ctx)->start(reinterpret_cast<const char*>(name), attrs);
}
void onEnd(void* ctx, const xmlChar* name) { static_cast<Page*>(ctx)->end(reinterpret_cast<const char*>(name)); }
void onCharacters(void* ctx, const xmlChar* s, int n)
{
    static_cast<Page*>(ctx)->characters(reinterpret_cast<const char*>(s), static_cast<std::size_t>(n));
}
// libxml2's warning and error messages are dropped; the parser goes on through broken markup.
void quiet(void*, const char*, ...) {}

// Where the page's bytes come from: the file, piece after piece, or bytes
// already in memory.
struct Source {
    std::function<bool(std::string& piece)> next;   // false at the end (or on a failure)
    std::function<void()> rewind;
    std::uint64_t size = 0;
    std::string error;
};

ReaderResult readPage(Source& source, ReadControl* control)
{
    prepareXmlParser();
    // The set the page names in its first bytes.
    std::string head;
    // The head is read once to find the charset and read again after the rewind below.
    const bool headMore = source.next(head);
    if (!source.error.empty()) return ReaderResult::declined(source.error);
    std::string charset = knownCharset(htmlNamedCharset(head));
    // This also covers a page that names a set iconv cannot open. The whole source is checked
    // before any parsing, keeping only the unfinished tail between pieces.
    if (charset.empty()) {
        // Valid UTF-8 throughout, or else code page 949.
        bool valid = true, more = headMore;
        std::string carried, piece = head;
        for (;;) {
            std::size_t carry = 0;
            carried += piece;
            if (!validUtf8(carried, carry)) {
                valid = false;
                break;
            }
            // Only the bytes of an unfinished last character are kept, so carried never grows past
            // 3 bytes.
            carried.erase(0, carried.size() - carry);
            if (cancelled(control)) return ReaderResult::cancelled();
            if (!more) break;
            more = source.next(piece);
        }
        if (!source.error.empty()) return ReaderResult::declined(source.error);
        if (valid && !carried.empty()) valid = false;   // the last character is cut short
        charset = valid ? "utf-8" : "CP949";
    }
    // Both paths have read from the source, so decoding starts again from byte 0.
    source.rewind();
    head.clear();
    bool more = source.next(head);
    // A byte order mark is the decoder's to drop.
    if (charset == "utf-8" && head.rfind("\xEF\xBB\xBF", 0) == 0) head.erase(0, 3);
    if ((charset == "UTF-16LE" && head.rfind("\xFF\xFE", 0) == 0) || (charset == "UTF-16BE" && head.rfind("\xFE\xFF", 0) == 0))
        head.erase(0, 2);

    Decoder decoder;
    if (!decoder.open(charset)) return ReaderResult::declined("문자 코드 " + charset + "를 읽을 수 없습니다");

    Page page(control);
    htmlSAXHandler sax{};
    sax.startElement = onStart;
    sax.endElement = onEnd;
    sax.characters = onCharacters;
    // Blank text counts as well, so words separated only by blanks still get their space in Text.
    sax.ignorableWhitespace = onCharacters;
    sax.warning = quiet;
    sax.error = quiet;
    // The parser gets UTF-8 only, because the Decoder has already converted every piece.
    htmlParserCtxtPtr ctxt = htmlCreatePushParserCtxt(&sax, &page, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!ctxt) return ReaderResult::declined("HTML을 읽을 준비를 하지 못했습니다");
    // HTML_PARSE_IGNORE_ENC keeps a meta charset in the page from making libxml2 decode the UTF-8
    // a second time; HTML_PARSE_NONET keeps it from loading anything over the network.
    htmlCtxtUseOptions(ctxt, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC
                                 | HTML_PARSE_NODEFDTD);
    std::string piece = std::move(head), utf8;
    std::uint64_t done = 0;
    for (;;) {
        std::string next;
        bool nextMore = false;
        if (more) nextMore = source.next(next);
        // The next piece is read ahead so the last one is known. A file of exactly 2 MiB gives two
        // full pieces and then an empty one that returns false, so the second piece is the last.
        const bool last = !more || (next.empty() && !nextMore);
        done += piece.size();
        utf8.clear();
        decoder.feed(piece, last, utf8);
        htmlParseChunk(ctxt, utf8.data(), static_cast<int>(utf8.size()), last ? 1 : 0);
        if (last || page.stopped() || cancelled(control) || !source.error.empty()) break;
        // Progress runs up to 900 while parsing and reaches 1000 only after the sheet is finished.
        // For example, 1 MiB read of 3 MiB gives 300. A size of 0 sends no progress.
        if (source.size) report(control, static_cast<int>(std::min<std::uint64_t>(done * 900 / source.size, 900)));
        piece = std::move(next);
        more = nextMore;
    }
    htmlFreeParserCtxt(ctxt);
    // Cancel is checked before the page's failure, so the empty reason from a cancel is not
    // returned as a refusal while cancelled() still reports it.
    if (cancelled(control)) return ReaderResult::cancelled();
    if (!source.error.empty()) return ReaderResult::declined(source.error);
    // Closes a table or block left open at the end of the page.
    page.finishPage();
    if (page.stopped()) return ReaderResult::refusedFor(page.failure());
    Sheet sheet = page.cells().finish();
    report(control, 1000);
    return ReaderResult::loadedWith(std::move(sheet));
}

}  // namespace

std::string htmlNamedCharset(std::string_view head)
{
    // A byte order mark wins over any meta element.
    if (head.rfind("\xEF\xBB\xBF", 0) == 0) return "utf-8";
    if (head.rfind("\xFF\xFE", 0) == 0) return "utf-16le";
    if (head.rfind("\xFE\xFF", 0) == 0) return "utf-16be";
    // The first meta element that names a set, as <meta charset="..."> or
    // <meta http-equiv="Content-Type" content="text/html; charset=...">.
    const std::size_t limit = std::min<std::size_t>(head.size(), 64 * 1024);
    for (std::size_t at = 0; at + 5 < limit; ++at) {
        // A tag with no ">" within the limit is searched up to the limit.
        if (head[at] != '<' || !startsWithNoCase(head, at + 1, "meta")) continue;
        const std::size_t close = head.find('>', at);
        const std::size_t endOfTag = close == std::string_view::npos ? limit : std::min(close, limit);
        // Every "charset" inside the tag is tried, so both the charset attribute and "charset="
        // inside a content value are found; http-equiv itself is never checked.
        for (std::size_t k = at + 5; k + 7 <= endOfTag; ++k) {
            if (!startsWithNoCase(head, k, "charset")) continue;
            std::size_t v = k + 7;
            while (v < endOfTag && isBlank(head[v])) ++v;
            // A "charset" with no "=" after it, such as the word in an attribute name, is passed
            // over.
            if (v >= endOfTag || head[v] != '=') continue;
            ++v;
            while (v < endOfTag && (isBlank(head[v]) || head[v] == '"' || head[v] == '\'')) ++v;
            std::string name;
            // The name is lowered and stops at a quote, ";" or blank, or after 40 characters.
            while (v < endOfTag && name.size() < 40) {
                const char c = head[v];
                if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
                      || c == ':' || c == '.'))
                    break;
                name += lower(c);
                ++v;
            }
            if (!name.empty()) return name;
        }
        // The search goes on after this tag; the loop's ++at moves past its ">".
        at = endOfTag;
    }
    return {};
}

ReaderResult ReadHtmlSheet(const std::string& path, ReadControl* control)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ReaderResult::declined("파일을 열 수 없습니다");
    struct stat st {};
    Source source;
    // When fstat fails, size stays 0 and readPage sends no progress while parsing.
    if (::fstat(fd, &st) == 0) source.size = static_cast<std::uint64_t>(st.st_size);
    source.next = [&](std::string& piece) {
        piece.resize(kChunk);
        std::size_t got = 0;
        while (got < piece.size()) {
            const ssize_t n = ::read(fd, piece.data() + got, piece.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                source.error = "파일을 읽는 중 오류가 났습니다 (" + std::string(std::strerror(errno)) + ")";
                piece.clear();
                return false;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        piece.resize(got);
        // Only a full piece says that more may follow, so a file ending exactly at a piece
        // boundary gives one last empty piece.
        return got == kChunk;
    };
    source.rewind = [&] { ::lseek(fd, 0, SEEK_SET); };
    ReaderResult r = readPage(source, control);
    ::close(fd);
    return r;
}

ReaderResult ReadHtmlBytes(std::string_view bytes, ReadControl* control)
{
    Source source;
    source.size = bytes.size();
    std::size_t at = 0;
    source.next = [&](std::string& piece) {
        const std::size_t n = std::min(kChunk, bytes.size() - at);
        piece.assign(bytes.substr(at, n));
        at += n;
        // Here the piece that reaches the end already returns false, so no empty piece follows.
        return at < bytes.size();
    };
    source.rewind = [&] { at = 0; };
    return readPage(source, control);
}

}  // namespace sheet
