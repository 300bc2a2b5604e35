/*
 * Reads the first worksheet of an .xlsx package into a sheet whose cell texts are CP949. Package
 * wraps an open libzip archive and unpacks parts under one size budget shared by every part.
 * readPackage follows the root relationships to the workbook, then the workbook's relationships to
 * its first worksheet, its shared strings and its styles. Each XML part goes through the parse
 * lambda: the quick scan first, then libxml2 when the scan stands back. Styles become one Kind per
 * cell style and shared strings become a SharedStrings; both must be read before the worksheet,
 * because SheetHandler holds references to them while it turns each cell into text or a verdict.
 */
#include "data/sheet/xlsx_reader.h"

#include "data/sheet/cell_text.h"
#include "data/sheet/read_control.h"
#include "data/sheet/xml_stream.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sheet {
namespace {

// 0-based like kMaxRow; address() counts columns from 1 and so compares against this plus one.
constexpr std::uint32_t kMaxColumn = 16383;    // XFD
constexpr std::uint32_t kMaxRow = 1048575;     // the format's last row, 0-based

// Whether a name is the literal (inline: the readers ask this for every element).
template <std::size_t N>
bool is(std::string_view s, const char (&literal)[N])
{
    // The literal's array length counts its terminating NUL, hence N - 1: is(name, "c") matches
    // only one-character names. Checking the size first also keeps the loop inside s.
    if (s.size() != N - 1) return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (s[i] != literal[i]) return false;
    return true;
}

// Only ASCII space, tab, CR and LF are trimmed. The result views the same storage as s.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

bool endsWith(std::string_view s, std::string_view tail)
{
    // The size test comes first so that substr is never asked for a position past the end.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

template <class T>
bool parseNumber(std::string_view s, T& out)
{
    // Surrounding whitespace is allowed, but from_chars must then consume every remaining
    // character: " 12 " parses, "12a" and "" do not. A value out of the type's range gives
    // result_out_of_range and fails as well.
    s = trimmed(s);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseDouble(std::string_view s, double& out)
{
    s = trimmed(s);
    // from_chars does not accept a leading '+', so one is dropped here: "+1.5E+3" gives 1500.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return parseNumber(s, out);
}

// ---- Number formats ------------------------------------------------------------------------

enum class Kind : unsigned char { Number, Date, DateTime, Time };

Kind builtinKind(int id)
{
    // Built-in format ids are mapped by fixed ranges: 14 is a Date, 22 a DateTime, 20 a Time.
    // Every other id, including 0 and any id outside these ranges, counts as a plain Number.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58)) return Kind::Date;
    if (id == 22) return Kind::DateTime;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47)) return Kind::Time;
    return Kind::Number;
}

// What a format code shows of a number: its first section, without quoted
// text, escaped characters, fill and padding characters and bracketed
// parts (colours, conditions, locales; [h] [m] [s] count as time).
Kind codeKind(std::string_view code)
{
    // Both flags are collected over the whole first section, and at the end both together mean
    // DateTime: "yyyy-mm-dd hh:mm" sets date from y and d and time from h.
    bool date = false, time = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // Only the first section, the one for positive numbers, is judged.
        if (c == ';') break;
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            // An unclosed quote ends the scan, so nothing after it can mark a date or a time.
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        // A backslash escapes the next character, '_' pads the width of the next one and '*'
        // repeats the next one as fill; none of them is a format letter, so it is stepped over.
        if (c == '\\' || c == '_' || c == '*') {
            ++i;
            continue;
        }
        if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            // "[h]:mm" or "[ss]" mark a time; a colour such as "[Red]", a condition or a "[$...]"
            // locale does not.
            if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' || inside[0] == 'M'
                                    || inside[0] == 's' || inside[0] == 'S'))
                time = true;
            i = close;
            continue;
        }
        // ASCII-only lower-casing, so the checks below need test only lower-case letters.
        const char l = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // The size test makes sure seven characters remain before the word is compared, so a
        // shorter tail is never taken for "General".
        if (l == 'g' && code.substr(i, 7).size() == 7) {
            std::string word(code.substr(i, 7));
            std::transform(word.begin(), word.end(), word.begin(), [](char x) { return static_cast<char>(x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x); });
            if (word == "general") {
                i += 6;
                continue;
            }
        }
        if (l == 'a') {   // AM/PM, A/P
            std::string word(code.substr(i, 5));
            std::transform(word.begin(), word.end(), word.begin(), [](char x) { return static_cast<char>(x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x); });
            // "AM/PM" is skipped whole, so its 'm' is not taken for a month or minutes.
            if (word == "am/pm") {
                time = true;
                i += 4;
                continue;
            }
            // rfind at position 0 is a starts-with test on the up-to-five-character window; the i
            // += 2 then steps past "/p".
            if (word.rfind("a/p", 0) == 0) {
                time = true;
                i += 2;
                continue;
            }
        }
        if (l == 'y' || l == 'd') date = true;
        if (l == 'h' || l == 's') time = true;
        // An 'm' is ambiguous. The scan walks back to the start of the run of m's, then looks
        // further back for an hour letter or a ']' before any y or d, and ahead for an s before
        // any y, d, h or ';'. Traces: "hh:mm" finds h and so is minutes, "mm:ss" finds s and is
        // minutes, "[h]:mm" finds ']' and is minutes, while "yyyy-mm-dd" meets y first and is a
        // month.
        if (l == 'm') {
            // A month unless hours stand before it or seconds after it.
            std::size_t k = i;
            while (k > 0 && (code[k - 1] == 'm' || code[k - 1] == 'M')) --k;
            bool minutes = false;
            for (std::size_t b = k; b-- > 0;) {
                const char x = code[b];
                if (x == 'h' || x == 'H' || x == ']') {
                    minutes = true;
                    break;
                }
                if (x == 'y' || x == 'Y' || x == 'd' || x == 'D') break;
            }
            // The forward look stops at the section's end as well as at a date or hour letter.
            for (std::size_t f = i + 1; !minutes && f < code.size() && code[f] != ';'; ++f) {
                const char x = code[f];
                if (x == 's' || x == 'S') minutes = true;
                if (x == 'y' || x == 'Y' || x == 'd' || x == 'D' || x == 'h' || x == 'H') break;
            }
            if (minutes) time = true;
            else date = true;
        }
    }
    if (date && time) return Kind::DateTime;
    if (date) return Kind::Date;
    if (time) return Kind::Time;
    return Kind::Number;
}

// ---- Package ---------------------------------------------------------------------------------

std::string normalizePath(const std::string& folder, std::string_view target)
{
    // Percent escapes with two hex digits are decoded first: "a%20b" becomes "a b". A '%' without
    // two hex digits after it is kept as it is.
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
        if (target[i] == '%' && i + 2 < target.size() && hex(target[i + 1]) >= 0 && hex(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(target[i + 1]) * 16 + hex(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    // A target that starts with '/' is taken from the package root; any other is taken relative to
    // the folder of the part that names it.
    std::string full = !decoded.empty() && decoded[0] == '/' ? decoded.substr(1) : folder + decoded;
    std::vector<std::string> parts;
    std::size_t at = 0;
    // The loop runs while at <= size so that the text after the last slash is kept as a segment;
    // find returning npos is clamped to the end. Empty and "." segments are dropped, and ".."
    // drops the previous segment but never goes above the root. Trace: folder "xl/" and target
    // "../media/a%20b.png" give "xl/../media/a b.png", and then "media/a b.png".
    while (at <= full.size()) {
        const std::size_t slash = std::min(full.find('/', at), full.size());
        const std::string part = full.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string folderOf(const std::string& part)
{
    // The folder keeps its trailing slash, so it can be joined directly: "xl/workbook.xml" gives
    // "xl/"; a name with no slash gives "".
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string relsOf(const std::string& part) { return folderOf(part) + "_rels/" + part.substr(folderOf(part).size()) + ".rels"; }

class Package {
public:
    // The Package owns the archive from here on and discards it when destroyed. left_ starts at
    // the budget and goes down with each part read, so the budget covers all parts together and
    // not each part on its own.
    Package(zip_t* zip, std::uint64_t budget, ReadControl* control) : zip_(zip), left_(budget), budget_(budget), control_(control) {}
    ~Package()
    {
        if (zip_) zip_discard(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Uses the same lookup as read(): an exact name first, then the same name in any case.
    bool has(const std::string& name) const { return locate(name) >= 0; }

    // readPackage's parse turns these into verdicts: Missing and Failed decline, Bomb refuses,
    // Cancelled cancels.
    enum class Result { Done, Missing, Failed, Bomb, Cancelled };

    // A part whole, unpacked into a buffer of this thread that is kept from
    // one read to the next (a read touches no new memory for it): never more
    // than the size the package states for it, nor than the budget left (a
    // part that unpacks past either is a Bomb); its checksum checked. A part
    // deflated or stored, as every spreadsheet writer stores them, is
    // unpacked by libdeflate at once; any other through libzip.
    Result read(const std::string& name, std::string_view& out)
    {
        // Cleared at once, so that a failing read never leaves a view of an earlier part.
        out = {};
        const zip_int64_t index = locate(name);
        if (index < 0) return Result::Missing;
        zip_stat_t st;
        zip_stat_init(&st);
        // Without a stated size there is nothing to hold the part to, so the part fails.
        if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            error_ = name + "의 크기를 알 수 없습니다";
            return Result::Failed;
        }
        // The stated size is charged against the budget before anything is unpacked. With a 100 MB
        // budget, a 60 MB part leaves 40, and a later 50 MB part is a Bomb. The subtraction that
        // follows cannot go below zero.
        if (st.size > left_) return Result::Bomb;
        left_ -= st.size;
        const std::size_t size = static_cast<std::size_t>(st.size);
        // The returned view points into this unpacked buffer, so it stays valid only until the
        // next read on this thread. Each caller parses one part before it reads the next.
        thread_local std::vector<char> unpacked, packed;
        const auto release = [](std::vector<char>& v) {   // a very large part's room is not kept
            if (v.capacity() > (std::size_t{32} << 20)) v = std::vector<char>();
        };
        release(unpacked);
        release(packed);
        // The buffer gets one byte more than the stated size, so that the libzip path can notice a
        // part that unpacks to more than it states.
        if (unpacked.size() < size + 1) unpacked.resize(size + 1);
        // The raw path is taken only when libzip vouches for the method, the compressed size, the
        // CRC and the absence of encryption, and when the compressed size is at most the stated
        // size plus 1 MiB. Such a part is then opened with ZIP_FL_COMPRESSED, so libzip hands over
        // its raw bytes.
        const bool plain = (st.valid & ZIP_STAT_COMP_METHOD) && (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_CRC)
                           && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method == ZIP_EM_NONE
                           && (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE) && st.comp_size <= st.size + 1024 * 1024;
        zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), plain ? ZIP_FL_COMPRESSED : 0);
        if (!f) {
            error_ = name + "을(를) 열 수 없습니다 (" + std::string(zip_strerror(zip_)) + ")";
            return Result::Failed;
        }
        // Reads until room is full or libzip reports the end. A cancel stops it early but still
        // returns true; read() notices the cancel after the file is closed.
        const auto readAll = [&](char* into, std::size_t room, std::size_t& got) {
            got = 0;
            for (;;) {
                const zip_int64_t n = zip_fread(f, into + got, room - got);
                if (n < 0) return false;
                if (n == 0 || (got += static_cast<std::size_t>(n)) == room) return true;
                if (cancelled(control_)) return true;
            }
        };
        Result r = Result::Done;
        std::size_t got = 0;
        if (plain) {
            const std::size_t packedSize = static_cast<std::size_t>(st.comp_size);
            if (packed.size() < packedSize + 1) packed.resize(packedSize + 1);
            // The read asks for one byte more than the compressed size, so raw data that is longer
            // or shorter than stated fails here.
            if (!readAll(packed.data(), packedSize + 1, got) || got != packedSize) {
                error_ = name + "의 압축된 자료가 잘렸습니다";
                r = Result::Failed;
            } else if (st.comp_method == ZIP_CM_STORE) {
                // A stored part is copied as it is, and its two sizes must match.
                if (packedSize != size) r = Result::Bomb;
                else std::memcpy(unpacked.data(), packed.data(), size);
            } else {
                // One decompressor per thread, made on first use. If it cannot be made, the part
                // is treated as bad data and fails.
                thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
                    libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
                std::size_t actual = 0;
                // The output room is exactly the stated size. Output that would be longer gives
                // LIBDEFLATE_INSUFFICIENT_SPACE, and output that is shorter leaves actual below
                // size.
                const libdeflate_result d = inflater ? libdeflate_deflate_decompress(inflater.get(), packed.data(), packedSize,
                                                                                       unpacked.data(), size, &actual)
                                                     : LIBDEFLATE_BAD_DATA;
                if (d == LIBDEFLATE_INSUFFICIENT_SPACE) r = Result::Bomb;   // more than it states
                else if (d != LIBDEFLATE_SUCCESS || actual != size) {
                    error_ = name + "의 압축을 풀 수 없습니다";
                    r = Result::Failed;
                }
            }
            // The CRC is checked here only on the raw path, over the bytes unpacked here.
            if (r == Result::Done && libdeflate_crc32(0, unpacked.data(), size) != st.crc) {
                error_ = name + "의 검사값이 맞지 않습니다 (파일이 손상되었습니다)";
                r = Result::Failed;
            }
            // On the raw path a part that reaches this point is exactly size bytes long.
            got = size;
        } else if (!readAll(unpacked.data(), size + 1, got)) {
            error_ = name + "의 압축을 풀 수 없습니다 (" + std::string(zip_file_strerror(f)) + ")";
            r = Result::Failed;
        } else if (got > size) {
            r = Result::Bomb;
        }
        zip_fclose(f);
        // A cancel overrides every other result, Done included.
        if (cancelled(control_)) return Result::Cancelled;
        // min keeps the view within the stated size; on the libzip path a part that ends early
        // gives only what was read.
        if (r == Result::Done) out = std::string_view(unpacked.data(), std::min(got, size));
        return r;
    }

    const std::string& error() const { return error_; }
    std::uint64_t budget() const { return budget_; }

private:
    zip_int64_t locate(const std::string& name) const
    {
        // Parts are found by exact name, and only failing that by the same name in any case.
        zip_int64_t i = zip_name_locate(zip_, name.c_str(), 0);
        if (i < 0) i = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
        return i;
    }

    zip_t* zip_;
    std::uint64_t left_, budget_;
    ReadControl* control_;
    std::string error_;
};

// ---- Small parts -------------------------------------------------------------------------------

struct Relationship {
    std::string type, target;
    bool external = false;
};

struct RelsHandler : XmlHandler {
    // Keyed by Id. Only the first Relationship with a given Id is kept, and order lists the Ids in
    // document order, which the first-match searches in readPackage rely on.
    std::map<std::string, Relationship> byId;
    std::vector<std::string> order;
    void start(std::string_view name, const XmlAttributes& a) override
    {
        if (name != "Relationship") return;
        const std::string id(a.value("Id"));
        if (byId.count(id)) return;
        byId[id] = {std::string(a.value("Type")), std::string(a.value("Target")), a.value("TargetMode") == "External"};
        order.push_back(id);
    }
    void end(std::string_view) override {}
    void text(const char*, std::size_t) override {}
};

struct WorkbookHandler : XmlHandler {
    // readPackage takes the first of these Ids that resolves to an internal worksheet.
    std::vector<std::string> sheetIds;   // r:id of each sheet, in the workbook's order
    bool epoch1904 = false;
    void start(std::string_view name, const XmlAttributes& a) override
    {
        if (is(name, "workbookPr")) {
            const std::string_view v = a.value("date1904");
            // Only "1" or "true" turn the 1904 date system on; a missing attribute leaves it off.
            epoch1904 = v == "1" || v == "true";
        } else if (is(name, "sheet")) {
            sheetIds.emplace_back(a.value("id"));
        }
    }
    void end(std::string_view) override {}
    void text(const char*, std::size_t) override {}
};

struct StylesHandler : XmlHandler {
    // formats maps each custom numFmtId to its format code. xfFormats holds one format id per xf
    // inside cellXfs, in order, so a cell's s attribute indexes it directly.
    std::map<int, std::string> formats;
    std::vector<int> xfFormats;
    int inCellXfs = 0;
    void start(std::string_view name, const XmlAttributes& a) override
    {
        if (is(name, "numFmt")) {
            int id = 0;
            if (parseNumber(a.value("numFmtId"), id)) formats[id] = std::string(a.value("formatCode"));
        } else if (is(name, "cellXfs")) {
            // Counting the cellXfs depth keeps xf elements under cellStyleXfs out of xfFormats.
            ++inCellXfs;
        } else if (is(name, "xf") && inCellXfs) {
            int id = 0;
            // An xf whose id cannot be parsed still takes its place in the list, with id 0, so the
            // indexes after it stay right.
            xfFormats.push_back(parseNumber(a.value("numFmtId"), id) ? id : 0);
        }
    }
    void end(std::string_view name) override
    {
        if (is(name, "cellXfs") && inCellXfs) --inCellXfs;
    }
    void text(const char*, std::size_t) override {}
};

// The _xHHHH_ escapes of the format's strings, undone (UTF-16 code units,
// surrogate pairs joined).
std::string unescapeOoxml(std::string_view s)
{
    // Text without "_x" cannot hold an escape and is returned unchanged.
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    const auto hexValue = [](std::string_view h, unsigned& v) {
        v = 0;
        for (char c : h) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + static_cast<unsigned>(d);
        }
        return true;
    };
    const auto put = [](std::string& out, unsigned cp) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned v = 0;
        // An escape is exactly seven characters, "_x" followed by four hex digits and "_":
        // "_x000D_" becomes a carriage return. Shorter or malformed runs are copied as they are.
        if (i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && s[i + 6] == '_' && hexValue(s.substr(i + 2, 4), v)) {
            i += 7;
            // A high surrogate directly followed by an escaped low surrogate becomes one code
            // point: "_xD83D__xDE00_" gives U+1F600.
            if (v >= 0xD800 && v <= 0xDBFF && i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && s[i + 6] == '_') {
                unsigned low = 0;
                if (hexValue(s.substr(i + 2, 4), low) && low >= 0xDC00 && low <= 0xDFFF) {
                    put(out, 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00));
                    i += 7;
                    continue;
                }
            }
            // A surrogate that is not part of such a pair becomes U+FFFD.
            put(out, v >= 0xD800 && v <= 0xDFFF ? 0xFFFD : v);
            continue;
        }
        out += s[i++];
    }
    return out;
}

// Shared strings, each in CP949 (or the first character code page 949 lacks).
struct SharedStrings {
    // All strings are stored back to back in text. ends[i] is where string i ends, and bad[i] is
    // the first character code page 949 lacks, or 0 when there is none. A string with a bad
    // character adds no bytes, so the ends still rise steadily: with ends {3, 3, 8}, string 1 is
    // empty and string 2 is text[3, 8).
    std::string text;
    std::vector<std::size_t> ends;
    std::vector<char32_t> bad;
    std::size_t count() const { return ends.size(); }
    std::string_view at(std::size_t i) const
    {
        // Precondition: i < count().
        const std::size_t b = i ? ends[i - 1] : 0;
        return std::string_view(text).substr(b, ends[i] - b);
    }
};

struct SharedStringsHandler : XmlHandler {
    SharedStrings& out;
    std::string item;
    // inItem is set and cleared rather than counted; t and rPh nest, so they are counted.
    int inItem = 0, inText = 0, inPhonetic = 0;
    explicit SharedStringsHandler(SharedStrings& o) : out(o) {}
    void start(std::string_view name, const XmlAttributes&) override
    {
        if (is(name, "si")) {
            inItem = 1;
            item.clear();
        } else if (is(name, "t") && inItem) {
            ++inText;
        } else if (is(name, "rPh") && inItem) {
            ++inPhonetic;
        }
    }
    void end(std::string_view name) override
    {
        if (is(name, "t") && inText) --inText;
        else if (is(name, "rPh") && inPhonetic) --inPhonetic;
        else if (is(name, "si") && inItem) {
            inItem = 0;
            const std::size_t before = out.text.size();
            // Runs are joined into one item and the escapes undone before it is converted. When a
            // character cannot be converted, the part already appended is cut back, so the string
            // is stored empty and its character recorded.
            const char32_t bad = appendCp949(out.text, unescapeOoxml(item));
            if (bad) out.text.resize(before);
            out.bad.push_back(bad);
            out.ends.push_back(out.text.size());
        }
    }
    void text(const char* b, std::size_t n) override
    {
        // Phonetic runs (rPh) are read but not kept, so only the visible text is stored.
        if (inItem && inText && !inPhonetic) item.append(b, n);
    }
};

// ---- The worksheet ----------------------------------------------------------------------------

struct SheetHandler : XmlHandler {
    // strings and kinds are held by reference and must outlive the handler; readPackage keeps both
    // as locals for the whole parse.
    SheetHandler(const SharedStrings& s, const std::vector<Kind>& k, bool e1904) : strings(s), kinds(k), epoch1904(e1904) {}

    const SharedStrings& strings;
    const std::vector<Kind>& kinds;
    bool epoch1904;
    CellCollector cells;
    std::optional<ReaderResult> verdict;   // set when the sheet is declined or refused

    bool inData = false;
    // -1 means none yet, so the first row or cell without an address lands on index 0.
    std::int64_t row = -1, column = -1;
    // The cell being read.
    bool inCell = false, formula = false, inValue = false, inInline = false;
    int inText = 0, inPhonetic = 0;
    char type = 'n';   // n s str(S) inlineStr(i) b e d
    std::uint32_t style = 0;
    std::string value;
    std::uint32_t counted = 0;   // cells finished (the size is checked every few thousand)

    void refuse(std::string why)
    {
        // Only the first verdict is kept; each call sets stop, which ends the parse with the
        // verdict held in the handler.
        if (!verdict) verdict = ReaderResult::refused(std::move(why));
        stop = true;
    }
    void refuseFor(std::string why)
    {
        if (!verdict) verdict = ReaderResult::refusedFor(std::move(why));
        stop = true;
    }
    void decline(std::string why)
    {
        if (!verdict) verdict = ReaderResult::declined(std::move(why));
        stop = true;
    }
    // The address of the cell being read, for messages.
    std::string here() const { return cellName(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)); }

    // "B12": column 1, row 11; false when it is no cell address.
    static bool address(std::string_view r, std::int64_t& rowOut, std::int64_t& columnOut)
    {
        // Letters are read as a base-26 number with A = 1, and then digits: "AA10" gives column 26
        // and row 9. The bound is checked inside each loop, so a long run of letters or digits
        // cannot overflow. Letters with no digits, digits with no letters, and row 0 are rejected.
        std::size_t i = 0;
        std::int64_t c = 0;
        while (i < r.size() && ((r[i] >= 'A' && r[i] <= 'Z') || (r[i] >= 'a' && r[i] <= 'z'))) {
            // OR-ing 0x20 lower-cases an ASCII letter, so "b12" is read like "B12".
            c = c * 26 + ((r[i] | 0x20) - 'a' + 1);
            if (c > kMaxColumn + 1) return false;
            ++i;
        }
        if (i == 0 || i == r.size()) return false;
        std::int64_t n = 0;
        for (; i < r.size(); ++i) {
            if (r[i] < '0' || r[i] > '9') return false;
            n = n * 10 + (r[i] - '0');
            if (n > kMaxRow + 1) return false;
        }
        if (n == 0) return false;
        rowOut = n - 1;
        columnOut = c - 1;
        return true;
    }

    void start(std::string_view name, const XmlAttributes& a) override
    {
        // Everything before sheetData is ignored.
        if (!inData) {
            if (is(name, "sheetData")) inData = true;
            return;
        }
        // Elements inside a cell only set flags; finishCell acts on them when the cell closes.
        if (inCell) {
            if (is(name, "v")) {
                inValue = true;
            } else if (is(name, "f")) {
                formula = true;
            } else if (is(name, "is")) {
                inInline = true;
            } else if (is(name, "t") && inInline) {
                ++inText;
            } else if (is(name, "rPh") && inInline) {
                ++inPhonetic;
            }
            return;
        }
        if (is(name, "row")) {
            // A row without an r attribute is the one after the previous row. When r is given it
            // is 1-based and bounded.
            std::int64_t r = row + 1;
            const std::string_view at = a.value("r");
            if (!at.empty()) {
                std::int64_t given = 0;
                if (!parseNumber(at, given) || given < 1 || given > std::int64_t{kMaxRow} + 1) {
                    refuse("행 번호가 잘못되었습니다 (" + std::string(at) + ")");
                    return;
                }
                r = given - 1;
            }
            if (r > std::int64_t{kMaxRow}) {
                refuse("행이 너무 많습니다");
                return;
            }
            row = r;
            // Cells of this row that have no address start again at column 0.
            column = -1;
            return;
        }
        if (is(name, "c")) {
            inCell = true;
            formula = inValue = inInline = false;
            inText = inPhonetic = 0;
            value.clear();
            // The three attributes a cell has, in one pass.
            std::string_view r, t, styleText;
            for (const XmlAttributes::Attribute& at : a) {
                // Only one-letter attribute names can be r, t or s, so the others are skipped
                // without being compared.
                if (at.name.size() != 1) continue;
                if (at.name[0] == 'r') r = at.value;
                else if (at.name[0] == 't') t = at.value;
                else if (at.name[0] == 's') styleText = at.value;
            }
            // An explicit address sets both row and column. Without one, the cell goes to the next
            // column of the current row, or of row 0 when no row has been seen.
            if (!r.empty()) {
                std::int64_t rr = 0, cc = 0;
                if (!address(r, rr, cc)) {
                    refuse("칸 주소가 잘못되었습니다 (" + std::string(r) + ")");
                    return;
                }
                row = rr;
                column = cc;
            } else {
                if (row < 0) row = 0;
                ++column;
                if (column > kMaxColumn) {
                    refuse("열이 너무 많습니다");
                    return;
                }
            }
            // An absent t means a number. Any type not listed here refuses the sheet.
            type = t.empty() || is(t, "n") ? 'n' : is(t, "s") ? 's' : is(t, "str") ? 'S' : is(t, "inlineStr") ? 'i' : is(t, "b") ? 'b' : is(t, "e") ? 'e' : is(t, "d") ? 'd' : '?';
            if (type == '?') {
                refuse(here() + " 칸의 형식(" + std::string(t) + ")을 알 수 없습니다");
                return;
            }
            std::uint32_t s = 0;
            // A missing or unparsable style is style 0.
            style = parseNumber(styleText, s) ? s : 0;
        }
    }

    void end(std::string_view name) override
    {
        if (!inData) return;
        // After sheetData closes, the rest of the document is ignored.
        if (is(name, "sheetData")) {
            inData = false;
            return;
        }
        if (!inCell) return;
        if (is(name, "v")) inValue = false;
        else if (is(name, "is")) inInline = false;
        else if (is(name, "t") && inText) --inText;
        else if (is(name, "rPh") && inPhonetic) --inPhonetic;
        else if (is(name, "c")) {
            inCell = false;
            finishCell();
        }
    }

    void text(const char* b, std::size_t n) override
    {
        // Text is kept only from v, or from inline t runs outside phonetic runs.
        if (inCell && (inValue || (inInline && inText && !inPhonetic))) value.append(b, n);
    }

    void putUtf8(std::string_view utf8)
    {
        // The text is appended to the cell's own string. When a character cannot be converted, the
        // cell is cut back to what it held before and the sheet is refused with that character.
        std::string& out = cells.open(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
        const std::size_t before = out.size();
        const char32_t bad = appendCp949(out, utf8);
        if (bad) {
            out.resize(before);
            refuseFor(unmappableMessage(here(), bad));
        }
    }

    void finishCell()
    {
        switch (type) {
        case 's': {
            std::size_t i = 0;
            // An s cell with an empty value adds nothing.
            if (trimmed(value).empty()) break;
            // The index must parse and lie below the number of shared strings.
            if (!parseNumber(value, i) || i >= strings.count()) {
                refuse(here() + " 칸이 없는 공유 문자열(" + std::string(trimmed(value)) + ")을 가리킵니다");
                return;
            }
            if (strings.bad[i]) {
                refuseFor(unmappableMessage(here(), strings.bad[i]));
                return;
            }
            cells.add(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column), strings.at(i));
            break;
        }
        case 'i': putUtf8(unescapeOoxml(value)); break;
        case 'S':
        case 'e': putUtf8(value); break;
        case 'b': {
            const std::string_view v = trimmed(value);
            // "0" is FALSE and any other non-empty value is TRUE.
            if (!v.empty()) cells.add(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column), v == "0" ? "FALSE" : "TRUE");
            break;
        }
        case 'd': {
            // An ISO 8601 date: the date, and the time when it has one.
            const std::string_view v = trimmed(value);
            // From text shaped like YYYY-MM-DDThh:mm:ss the first ten characters are kept, and "
            // hh:mm:ss" is added only when the separator is T or a space and the time is not
            // midnight. Shorter text is kept as it is.
            std::string out(v.substr(0, 10));
            if (v.size() >= 19 && (v[10] == 'T' || v[10] == ' ') && v.substr(11, 8) != "00:00:00")
                out += " " + std::string(v.substr(11, 8));
            putUtf8(out);
            break;
        }
        default: {
            const std::string_view v = trimmed(value);
            // An empty number cell is skipped, unless it holds a formula: then its result is not
            // in the file and the sheet is declined.
            if (v.empty()) {
                if (formula) decline(here() + " 칸 수식의 결과가 파일에 저장되어 있지 않습니다");
                break;
            }
            // A style index with no entry, including every index when the package has no styles,
            // reads as a plain number.
            const Kind kind = style < kinds.size() ? kinds[style] : Kind::Number;
            if (kind == Kind::Number) {
                // Most cells: the digits as written, in general form.
                std::string& out = cells.open(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
                // A Number-kind value is first copied as the decimal text it is written as; only
                // when that fails is it parsed as a double.
                if (appendPlainDecimal(out, v)) break;
            }
            double number = 0;
            if (!parseDouble(v, number)) {
                refuse(here() + " 칸의 숫자(" + std::string(v.substr(0, 40)) + ")를 읽을 수 없습니다");
                return;
            }
            std::string& out = cells.open(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
            if (kind != Kind::Number) {
                const std::string date = serialDate(number, epoch1904,
                                                    kind == Kind::Date ? DateForm::Date : kind == Kind::Time ? DateForm::Time : DateForm::DateTime);
                // An empty result from serialDate falls back to showing the number.
                if (!date.empty()) {
                    out += date;
                    break;
                }
            }
            appendNumber(out, number);
            break;
        }
        }
        // The size is checked once every 4096 cells, when the low twelve bits of the count are
        // zero, and only while no verdict has been set.
        if ((++counted & 4095) == 0 && !cells.fits() && !verdict)
            refuseFor("시트가 너무 커서 읽지 않았습니다 (칸 " + std::to_string(kMaxSheetCells) + "개 넘음)");
    }
};

std::string bombMessage(std::uint64_t budget)
{
    // The budget is shown in whole MiB, rounded down: a budget of 1 << 30 shows 1024.
    return "압축을 풀면 " + std::to_string(budget >> 20) + "MB를 넘는 파일이라 읽지 않았습니다";
}

ReaderResult readPackage(zip_t* zip, ReadControl* control, std::uint64_t budget, XlsxXml xml)
{
    Package package(zip, budget, control);
    // A part into a handler made afresh, unpacked piece by piece through
    // the quick scan; when it stands back, unpacked again through libxml2
    // into a new handler. An empty optional when it was read whole.
    const auto parse = [&](const std::string& name, auto& handler, auto make, int from = -1,
                           int to = -1) -> std::optional<ReaderResult> {
        std::string_view doc;
        // Missing and Failed decline, Bomb refuses, and Cancelled cancels.
        switch (package.read(name, doc)) {
        case Package::Result::Done: break;
        case Package::Result::Missing: return ReaderResult::declined(name + "이(가) 없습니다");
        case Package::Result::Bomb: return ReaderResult::refusedFor(bombMessage(package.budget()));
        case Package::Result::Cancelled: return ReaderResult::cancelled();
        case Package::Result::Failed: return ReaderResult::declined(package.error());
        }
        const auto progress = [&](std::size_t done) {
            // Bytes consumed are scaled into from..to: half of the worksheet, with 200 and 950,
            // reports 575.
            if (from >= 0 && !doc.empty()) report(control, from + static_cast<int>((to - from) * static_cast<double>(done) / static_cast<double>(doc.size())));
        };
        // The quick scan, a slice at a time (between slices: progress and a
        // look at the cancel); what a slice leaves unfinished starts the next.
        constexpr std::size_t kSlice = std::size_t{4} << 20;
        XmlScanner scanner(make(handler));
        // When the quick scan is not asked for, the step starts at StandBack, the loop is skipped
        // and libxml2 reads the part.
        XmlScanner::Step step = xml == XlsxXml::QuickScan ? XmlScanner::Step::More : XmlScanner::Step::StandBack;
        std::size_t at = 0;
        while (step == XmlScanner::Step::More) {
            const std::size_t end = std::min(doc.size(), at + kSlice);
            std::size_t consumed = 0;
            step = scanner.feed(doc.substr(at, end - at), end == doc.size(), consumed);
            at += consumed;
            // Nothing consumed, with data left and more wanted, means one construct is longer than
            // a slice, so the rest of the part is fed at once as the final piece.
            if (end < doc.size() && consumed == 0 && step == XmlScanner::Step::More) {
                step = scanner.feed(doc.substr(at), true, consumed);   // one construct longer than a slice
                at += consumed;
            }
            progress(at);
            if (cancelled(control)) return ReaderResult::cancelled();
        }
        switch (step) {
        case XmlScanner::Step::Done:
        // Done and Stopped need nothing more; Refused turns into a verdict, and More or StandBack
        // go on to libxml2.
        case XmlScanner::Step::Stopped: return std::nullopt;   // a handler that stopped has its verdict
        case XmlScanner::Step::Refused: return ReaderResult::refused(name + ": " + scanner.error());
        case XmlScanner::Step::More:
        case XmlScanner::Step::StandBack: break;
        }
        // Not the quick scan's to read: libxml2 reads it from the start.
        XmlPushParser parser(make(handler));
        // doc.empty() lets an empty part go through one pass, so the parser still sees its final
        // empty piece; the break ends the loop after that pass.
        for (std::size_t from2 = 0; from2 < doc.size() || doc.empty();) {
            const std::size_t end = std::min(doc.size(), from2 + kSlice);
            const bool more = parser.feed(doc.data() + from2, end - from2, end == doc.size());
            from2 = end;
            progress(from2);
            if (cancelled(control)) return ReaderResult::cancelled();
            if (!more || doc.empty()) break;
        }
        switch (parser.result()) {
        case XmlRead::Done:
        case XmlRead::Stopped: return std::nullopt;
        case XmlRead::Refused: return ReaderResult::refused(name + ": " + parser.error());
        // Failed declines with the parser's message, where Refused refuses.
        case XmlRead::Failed: break;
        }
        return ReaderResult::declined(name + ": " + parser.error());
    };

    // The workbook part, through the package's relationships.
    std::string workbook = "xl/workbook.xml";
    {
        std::optional<RelsHandler> rels;
        if (package.has("_rels/.rels")) {
            // The package's root relationships are read only if present; without them the default
            // workbook path stands.
            if (auto r = parse("_rels/.rels", rels, [](auto& h) -> XmlHandler& { return h.emplace(); })) return *r;
            // The first internal officeDocument relationship, in document order, names the
            // workbook. Root targets have no folder to be relative to, hence the empty folder.
            for (const std::string& id : rels->order) {
                const Relationship& rel = rels->byId[id];
                if (!rel.external && endsWith(rel.type, "/officeDocument")) {
                    workbook = normalizePath("", rel.target);
                    break;
                }
            }
        }
    }
    if (!package.has(workbook)) return ReaderResult::declined("통합 문서(workbook)가 들어 있지 않은 압축 파일입니다");
    const auto plain = [](auto& h) -> XmlHandler& { return h.emplace(); };
    std::optional<WorkbookHandler> book;
    if (auto r = parse(workbook, book, plain)) return *r;
    std::optional<RelsHandler> rels;
    // The workbook's relationships are required: if they are missing, the parse declines.
    if (auto r = parse(relsOf(workbook), rels, plain)) return *r;
    const std::string folder = folderOf(workbook);
    std::string sheetPart, stringsPart, stylesPart;
    // The first sheet in workbook order whose relationship is an internal worksheet is the one
    // read; sheets of any other type are passed over.
    for (const std::string& id : book->sheetIds) {
        const auto it = rels->byId.find(id);
        if (it != rels->byId.end() && !it->second.external && endsWith(it->second.type, "/worksheet")) {
            sheetPart = normalizePath(folder, it->second.target);
            break;
        }
    }
    // The first internal relationship of each kind, in document order, is used for shared strings
    // and for styles.
    for (const std::string& id : rels->order) {
        const Relationship& rel = rels->byId[id];
        if (rel.external) continue;
        if (stringsPart.empty() && endsWith(rel.type, "/sharedStrings")) stringsPart = normalizePath(folder, rel.target);
        if (stylesPart.empty() && endsWith(rel.type, "/styles")) stylesPart = normalizePath(folder, rel.target);
    }
    if (sheetPart.empty()) return ReaderResult::declined("워크시트가 없습니다");

    std::vector<Kind> kinds;
    if (!stylesPart.empty() && package.has(stylesPart)) {
        std::optional<StylesHandler> styles;
        if (auto r = parse(stylesPart, styles, plain)) return *r;
        // For each cell style, a custom format code with its id wins over the built-in meaning of
        // that id.
        for (const int id : styles->xfFormats) {
            const auto custom = styles->formats.find(id);
            kinds.push_back(custom != styles->formats.end() ? codeKind(custom->second) : builtinKind(id));
        }
    }
    SharedStrings strings;
    if (!stringsPart.empty() && package.has(stringsPart)) {
        std::optional<SharedStringsHandler> handler;
        const auto make = [&](auto& h) -> XmlHandler& {
            // strings is cleared each time a handler is made, so that a libxml2 reread does not
            // append to what the quick scan had already stored.
            strings = {};
            return h.emplace(strings);
        };
        // Shared strings take the first fifth of the progress scale.
        if (auto r = parse(stringsPart, handler, make, 0, 200)) return *r;
    }
    std::optional<SheetHandler> handler;
    const auto makeSheet = [&](auto& h) -> XmlHandler& { return h.emplace(strings, kinds, book->epoch1904); };
    // The worksheet takes the progress scale from 200 to 950.
    if (auto r = parse(sheetPart, handler, makeSheet, 200, 950)) return *r;
    // A verdict the handler set is returned before a cancel is looked at.
    if (handler->verdict) return *handler->verdict;
    if (cancelled(control)) return ReaderResult::cancelled();
    // The check in finishCell runs only every 4096 cells, so the last cells are checked here.
    if (!handler->cells.fits())
        return ReaderResult::refusedFor("시트가 너무 커서 읽지 않았습니다 (칸 " + std::to_string(kMaxSheetCells) + "개 넘음)");
    Sheet sheet = handler->cells.finish();
    report(control, 1000);
    return ReaderResult::loadedWith(std::move(sheet));
}

std::string zipError(int code)
{
    // The message for a libzip error code, made through a zip_error_t that is freed again.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

}  // namespace

ReaderResult ReadXlsxFile(const std::string& path, ReadControl* control, std::uint64_t unpackBudget, XlsxXml xml)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on opening. Once opened, the
    // archive belongs to the Package in readPackage.
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) return ReaderResult::declined("압축 파일로 열 수 없습니다 (" + zipError(code) + ")");
    return readPackage(zip, control, unpackBudget, xml);
}

ReaderResult ReadXlsxBytes(std::string_view bytes, ReadControl* control, std::uint64_t unpackBudget, XlsxXml xml)
{
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source does not free the bytes (the 0 argument), and readPackage finishes with
    // them before this call returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return ReaderResult::declined("압축 파일로 열 수 없습니다");
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        const std::string why = zip_error_strerror(&error);
        // When opening fails, the source was not taken by libzip, so it is freed here; on success
        // the archive owns it.
        zip_source_free(source);
        zip_error_fini(&error);
        return ReaderResult::declined("압축 파일로 열 수 없습니다 (" + why + ")");
    }
    zip_error_fini(&error);
    return readPackage(zip, control, unpackBudget, xml);
}

}  // namespace sheet
