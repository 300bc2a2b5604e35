/*
 * Reads XML into XmlHandler callbacks (element start with local name and attributes, end, text,
 * and a stop flag the handler sets) by one of two readers. XmlScanner is a hand-written scan of
 * UTF-8 taken in one or more pieces. It checks what it reads, gives up with StandBack on what it
 * does not take (another encoding, an entity beyond the five predefined, a name past ASCII), and
 * refuses a DOCTYPE. XmlPushParser drives libxml2's SAX2 push parser through a Sax state hung on
 * the parser context. readXml runs the scan first and, only on failure, reads the whole document
 * again with libxml2 into a second handler.
 */
#include "data/sheet/xml_stream.h"

#include "data/sheet/xml_guard.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

namespace sheet {
namespace {

// Error texts: the first two go with a refusal, which readXml returns without trying libxml2; the
// third with a scan that stands back or a libxml2 read that fails.
const char* const kDoctype = "문서 형식 선언(DOCTYPE)이 들어 있는 XML이라 읽지 않았습니다";
const char* const kEntity = "엔터티 선언이 들어 있는 XML이라 읽지 않았습니다";
const char* const kMalformed = "XML의 형식이 바르지 않습니다";
// XmlPushParser::feed gives libxml2 at most this many bytes (1 << 20 = 1,048,576) per
// xmlParseChunk call, looking at a refusal and the handler's stop flag after each.
constexpr std::size_t kStep = 1 << 20;   // how often progress is asked


// ---- The quick scan ----------------------------------------------------------------------

// Valid UTF-8 without the control characters XML forbids.
bool plainUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight plain ASCII bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ULL) != 0) break;
            // No byte below 0x20 (tab, line feed and carriage return aside, checked below).
            const std::uint64_t low = (w - 0x2020202020202020ULL) & ~w & 0x8080808080808080ULL;
            if (low) break;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            // The word loop hands over at its first flagged byte, which is judged alone before the
            // word loop resumes; tab, line feed and carriage return are the only controls XML
            // allows.
            if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) return false;
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned min = 0;
        // The lead byte gives the length and the smallest code point that length may carry; a
        // continuation byte (0x80 to 0xBF) or 0xF8 and above as a lead fails.
        if ((b & 0xE0) == 0xC0) len = 2, min = 0x80;
        else if ((b & 0xF0) == 0xE0) len = 3, min = 0x800;
        else if ((b & 0xF8) == 0xF0) len = 4, min = 0x10000;
        else return false;
        if (i + len > n) return false;
        // 0x7F >> len keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. For C3 A9, cp = 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        unsigned cp = b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 gives 0, under the minimum 0x80), values past U+10FFFF,
        // surrogate halves, and U+FFFE and U+FFFF, which XML does not allow.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
        i += len;
    }
    return true;
}

// Bytes that may start a name (1) or stand in one (2).
constexpr std::array<unsigned char, 256> kNameBytes = [] {
    // Every byte past ASCII counts as a name byte here, leaving such names to the check of the
    // whole start tag; ':' may stand inside a name but not start one, so a tag name led by ':'
    // stands back.
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool inside = start || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>((start ? 1 : 0) | (inside ? 2 : 0));
    }
    return t;
}();
// Bytes a text's or an attribute value's reading stops at: '<' and the
// quotes, what resolve() resolves, and what must be checked as UTF-8 (past
// ASCII) or is forbidden (controls).
constexpr std::array<bool, 256> kMarkedBytes = [] {
    std::array<bool, 256> t{};
    // '>' is marked so text holding it is checked for "]]>", and the quotes so an attribute
    // value's reading stops at its closing quote.
    for (const char c : {'"', '\'', '<', '>', '&', '\r', '\n', '\t'}) t[static_cast<unsigned char>(c)] = true;
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
    for (int c = 0x80; c < 0x100; ++c) t[static_cast<std::size_t>(c)] = true;
    return t;
}();
inline bool nameStart(unsigned char c) { return kNameBytes[c] & 1; }
inline bool nameChar(unsigned char c) { return kNameBytes[c] & 2; }

// A part of a text whose bounds the caller knows (no check: the scan's
// positions never pass its end).
inline std::string_view slice(std::string_view s, std::size_t at, std::size_t n = std::string_view::npos)
{
    if (n > s.size() - at) n = s.size() - at;
    return std::string_view(s.data() + at, n);
}

// Two short texts alike (names: a plain loop beats a call to memcmp).
inline bool same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Callers pass only values resolve has found legal, so no surrogate or value past U+10FFFF
// arrives; 0xE9 gives C3 A9, 0x20AC gives E2 82 AC.
void putUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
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
}

// Text or an attribute value with its references resolved and its line
// ends as XML reads them (an attribute's blanks all become spaces); false
// on a reference the scan does not take.
bool resolve(std::string_view raw, bool attribute, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // CR LF and a lone CR both become one line end, and in an attribute a space: a, CR, LF, b
        // reads as a, LF, b in text and as "a b" in an attribute.
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out += attribute ? ' ' : '\n';
            continue;
        }
        if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
            continue;
        }
        if (c != '&') {
            out += c;
            continue;
        }
        const std::size_t semi = raw.find(';', i + 1);
        // A missing ';' or more than eleven characters between '&' and ';' returns false, which
        // makes the scan stand back.
        if (semi == std::string_view::npos || semi - i > 12) return false;
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        if (ref.size() >= 2 && ref[0] == '#') {
            // Only a lowercase 'x' marks hexadecimal: in "&#X41;" the 'X' is read as a decimal
            // digit and fails.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) return false;
            unsigned long cp = 0;
            for (const char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9') v = d - '0';
                else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                if (v < 0) return false;
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                // Checked after each digit, so cp is at most 0x10FFFF before the next multiply and
                // cannot overflow; "&#x41;" gives 0x41, the letter A.
                if (cp > 0x10FFFF) return false;
            }
            // The characters XML allows: "&#0;", "&#x1F;" or "&#xFFFE;" fails here.
            const bool legal = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
                               || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
            if (!legal) return false;
            putUtf8(out, static_cast<unsigned>(cp));
        } else if (same(ref, "lt")) {
            out += '<';
        } else if (same(ref, "gt")) {
            out += '>';
        } else if (same(ref, "amp")) {
            out += '&';
        } else if (same(ref, "apos")) {
            out += '\'';
        } else if (same(ref, "quot")) {
            out += '"';
        } else {
            // Any other name, such as an entity a DTD would declare, is not the scan's to resolve.
            return false;
        }
        i = semi;
    }
    return true;
}

// The prolog's declaration as XML has it ("xml" version [encoding]
// [standalone]), naming UTF-8 or no encoding at all.
bool utf8Declaration(std::string_view decl)
{
    // The caller passes an instruction's content that begins with the lowercase target "xml", so
    // reading starts at index 3.
    std::size_t i = 3;   // past "xml"
    // Each pseudo-attribute needs a blank before it. When its name is absent, i goes back; once
    // the name is there, a later failure leaves i moved, which the caller reads as a malformed
    // declaration.
    const auto pseudo = [&](std::string_view name, std::string& value) {
        const std::size_t before = i;
        while (i < decl.size() && blank(decl[i])) ++i;
        if (i == before || decl.substr(i, name.size()) != name) {
            i = before;
            return false;
        }
        i += name.size();
        while (i < decl.size() && blank(decl[i])) ++i;
        if (i >= decl.size() || decl[i] != '=') return false;
        ++i;
        while (i < decl.size() && blank(decl[i])) ++i;
        if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return false;
        const std::size_t close = decl.find(decl[i], i + 1);
        if (close == std::string_view::npos) return false;
        value = std::string(decl.substr(i + 1, close - i - 1));
        i = close + 1;
        return true;
    };
    std::string version, encoding, standalone;
    if (!pseudo("version", version)) return false;
    // The version must be "1." and one or more digits: "1.0" and "1.10" pass, "1." and "2.0" fail.
    if (version.size() < 3 || version.compare(0, 2, "1.") != 0
        || version.find_first_not_of("0123456789", 2) != std::string::npos)
        return false;
    const std::size_t afterVersion = i;
    if (pseudo("encoding", encoding)) {
        // The encoding is compared without regard to ASCII case, so "utf-8" passes; "UTF8" or any
        // other encoding fails.
        std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                       [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
        if (encoding != "UTF-8") return false;
    } else if (i != afterVersion) {
        return false;
    }
    const std::size_t afterEncoding = i;
    if (pseudo("standalone", standalone)) {
        if (standalone != "yes" && standalone != "no") return false;
    } else if (i != afterEncoding) {
        return false;
    }
    while (i < decl.size() && blank(decl[i])) ++i;
    return i == decl.size();
}

}  // namespace

// Searches by local name, as both readers store it, and returns the first match; an absent
// attribute and an empty value both give an empty view, which has tells apart.
std::string_view XmlAttributes::value(std::string_view name) const
{
    for (const Attribute& a : *this)
        if (same(a.name, name)) return a.value;
    return {};
}

bool XmlAttributes::has(std::string_view name) const
{
    for (const Attribute& a : *this)
        if (same(a.name, name)) return true;
    return false;
}

// ---- The quick scan, piece by piece ----------------------------------------------------------

namespace {
// 16 << 20 is 16,777,216 bytes: feed stands back when more than this is left unconsumed, such as a
// comment whose "-->" no piece has yet brought.
constexpr std::size_t kMaxCarry = 16 << 20;   // an unfinished construct longer than this: libxml2's to read

// Where a text run without its end in this piece may be cut: not inside a
// reference, a line end or a character.
std::size_t safeCut(std::string_view doc, std::size_t from)
{
    // Backs off from the piece's end in turn: to the last '&' at or after from with no ';' after
    // it, one byte more when a CR precedes the cut so a CR LF pair stays whole, and to the lead
    // byte of an unfinished character. Only the last '&' needs a look: when it has a ';' after it,
    // so does every earlier one.
    std::size_t p = doc.size();
    const std::size_t amp = doc.rfind('&');
    if (amp != std::string_view::npos && amp >= from && doc.find(';', amp) == std::string_view::npos) p = amp;
    if (p > from && doc[p - 1] == '\r') --p;
    // Back to the start of a character the piece does not finish.
    std::size_t s = p;
    while (s > from && (static_cast<unsigned char>(doc[s - 1]) & 0xC0) == 0x80 && p - s < 3) --s;
    if (s > from) {
        const unsigned char lead = static_cast<unsigned char>(doc[s - 1]);
        const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A piece ending E3 81 backs s over 81 to the lead E3, whose length 3 runs past p, so the
        // cut moves before E3 and both bytes wait for the next piece.
        if (lead >= 0xC0 && s - 1 + len > p) p = s - 1;
    }
    return p;
}
}  // namespace

XmlScanner::Step XmlScanner::feed(std::string_view doc, bool last, std::size_t& consumed)
{
    consumed = 0;
    if (finished_) return result_;
    const Step step = scan(doc, last, consumed);
    if (step != Step::More) return finish(step);
    // offset_ counts bytes consumed over all pieces, so the byte order mark is looked for only at
    // the document's start. The scan keeps no trace of an unfinished construct, so the caller
    // gives the unconsumed rest again at the front of the next piece.
    offset_ += consumed;
    if (doc.size() - consumed > kMaxCarry) return finish(Step::StandBack);
    return step;
}

XmlScanner::Step XmlScanner::finish(Step step)
{
    finished_ = true;
    result_ = step;
    if (step == Step::StandBack && error_.empty()) error_ = kMalformed;
    return step;
}

XmlScanner::Step XmlScanner::text(std::string_view raw, bool marked)
{
    if (raw.empty()) return Step::More;
    sawAnything_ = true;
    // Unmarked text holds only bytes 0x20 to 0x7F other than '<', '>', '&' and the quotes, so
    // inside an element it goes to the handler as it stands.
    if (!marked && !open_.empty()) {   // plain ASCII, nothing to resolve
        handler_.text(raw.data(), raw.size());
        return handler_.stop ? Step::Stopped : Step::More;
    }
    if (marked && !plainUtf8(raw)) return Step::StandBack;
    // Outside the root element only blanks may stand; unmarked text there passes only when it is
    // all spaces.
    if (open_.empty()) {   // outside the root: blanks only
        for (const char c : raw)
            if (!blank(c)) return Step::StandBack;
        return Step::More;
    }
    // Marked text without '&', CR or '>', such as "café" or a quote, is handed over unchanged.
    if (std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '\r' || c == '>'; })) {
        handler_.text(raw.data(), raw.size());
    } else {
        // "]]>" may not stand in character data. Resolved text lands in scratch_, which the next
        // resolved run overwrites, so a handler must copy what it keeps.
        if (raw.find("]]>") != std::string_view::npos || !resolve(raw, false, scratch_)) return Step::StandBack;
        handler_.text(scratch_.data(), scratch_.size());
    }
    return handler_.stop ? Step::Stopped : Step::More;
}

XmlScanner::Step XmlScanner::scan(std::string_view doc, bool last, std::size_t& consumed)
{
    const std::size_t n = doc.size();
    std::size_t i = 0;
    // At the document's start the scan waits for three bytes, unless this is the last piece, to
    // skip a UTF-8 byte order mark.
    if (offset_ == 0 && !bomChecked_) {
        if (n < 3 && !last) return Step::More;
        bomChecked_ = true;
        if (slice(doc, 0, 3) == "\xEF\xBB\xBF") i = 3;
    }
    // What is read must be valid UTF-8 without the controls XML forbids:
    // the markup is checked by its reading; a text, an attribute value or a
    // name with a byte past ASCII or a control, and every comment,
    // instruction and CDATA section, by plainUtf8.
    const auto more = [&](std::size_t at) {
        consumed = at;
        return Step::More;
    };
    // In the last piece an unfinished construct is malformed; otherwise the bytes from at on are
    // left for the next piece.
    const auto incomplete = [&](std::size_t at) { return last ? finish(Step::StandBack) : more(at); };
    while (i < n) {
        // The next '<' (text runs are short: a plain loop beats memchr), and
        // whether the text holds anything beyond plain ASCII characters.
        std::size_t at = i;
        bool marked = false;
        // Stops at the first '<' or the piece's end; any marked byte passed on the way sets
        // marked, which sends the text to the UTF-8 and reference checks.
        for (;;) {
            while (at < n && !kMarkedBytes[static_cast<unsigned char>(doc[at])]) ++at;
            if (at >= n || doc[at] == '<') break;
            marked = true;
            ++at;
        }
        if (at == n && !last) {
            // Text that goes on in the next piece: what can be cut off now.
            const std::size_t cut = safeCut(doc, i);
            // A text run is thus handed over in parts, so a handler may get one run in several
            // text calls.
            const Step s = text(slice(doc, i, cut - i), marked);
            if (s != Step::More) return finish(s);
            return more(cut);
        }
        const Step s = text(slice(doc, i, at - i), marked);
        if (s != Step::More) return finish(s);
        if (at >= n) break;
        i = at;
        if (i + 1 >= n) return incomplete(i);
        const char second = doc[i + 1];
        if (second == '?') {
            const std::size_t close = doc.find("?>", i + 2);
            if (close == std::string_view::npos) return incomplete(i);
            const std::string_view pi = slice(doc, i + 2, close - i - 2);
            if (!plainUtf8(pi)) return finish(Step::StandBack);
            std::size_t t = 0;
            while (t < pi.size() && nameChar(static_cast<unsigned char>(pi[t]))) ++t;
            std::string target(slice(pi, 0, t));
            // The target is lowercased only to catch "xml" in any case; other targets, such as
            // "xml-stylesheet", are skipped without a callback.
            std::transform(target.begin(), target.end(), target.begin(), [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
            // The target must be a name followed by a blank or the instruction's end: "<?1a?>" and
            // "<?a=b?>" stand back.
            if (t == 0 || !nameStart(static_cast<unsigned char>(pi[0])) || (t < pi.size() && !blank(pi[t]))) return finish(Step::StandBack);
            // A target spelled "xml" in any case must be lowercase, come before any markup or
            // text, whitespace included, and pass utf8Declaration; "<?XML ...?>" or a declaration
            // after a blank line stands back.
            if (target == "xml" && (slice(pi, 0, 3) != "xml" || sawAnything_ || !utf8Declaration(pi))) return finish(Step::StandBack);
            sawAnything_ = true;
            i = close + 2;
            continue;
        }
        if (second == '!') {
            // Nine bytes tell "<![CDATA[" and "<!DOCTYPE" apart; a shorter last piece fails each
            // compare and stands back.
            if (n - i < 9 && !last) return incomplete(i);
            sawAnything_ = true;
            if (doc.compare(i, 4, "<!--") == 0) {
                const std::size_t close = doc.find("-->", i + 4);
                if (close == std::string_view::npos) return incomplete(i);
                const std::string_view comment = slice(doc, i + 4, close - i - 4);
                // XML allows no "--" inside a comment, so "<!-- a -- b -->" stands back.
                if (comment.find("--") != std::string_view::npos || !plainUtf8(comment)) return finish(Step::StandBack);
                i = close + 3;
                continue;
            }
            if (doc.compare(i, 9, "<![CDATA[") == 0) {
                const std::size_t close = doc.find("]]>", i + 9);
                if (close == std::string_view::npos) return incomplete(i);
                if (open_.empty()) return finish(Step::StandBack);
                const std::string_view raw = slice(doc, i + 9, close - i - 9);
                if (!plainUtf8(raw)) return finish(Step::StandBack);
                // CDATA resolves no references, but its line ends are read as XML reads them: CR
                // LF or a lone CR becomes one LF.
                if (raw.find('\r') != std::string_view::npos) {
                    scratch_.clear();
                    for (std::size_t k = 0; k < raw.size(); ++k) {
                        if (raw[k] == '\r') {
                            if (k + 1 < raw.size() && raw[k + 1] == '\n') ++k;
                            scratch_ += '\n';
                        } else {
                            scratch_ += raw[k];
                        }
                    }
                    handler_.text(scratch_.data(), scratch_.size());
                } else {
                    handler_.text(raw.data(), raw.size());
                }
                if (handler_.stop) return finish(Step::Stopped);
                i = close + 3;
                continue;
            }
            // Refused is not Failed, so readXml does not try libxml2 on a DOCTYPE.
            if (doc.compare(i, 9, "<!DOCTYPE") == 0) {
                error_ = kDoctype;
                return finish(Step::Refused);
            }
            return finish(Step::StandBack);
        }
        sawAnything_ = true;
        if (second == '/') {
            // The end of the element open last, by its name as written.
            if (open_.empty()) return finish(Step::StandBack);
            // The end tag must repeat the open element's name as written, prefix included:
            // "<x:row>" closes only with "</x:row>"; the handler gets the local part.
            const Open top = open_.back();
            const std::string_view expected = std::string_view(openNames_).substr(top.at, top.size);
            std::size_t k = i + 2;
            if (n - k < expected.size()) return incomplete(i);
            if (!same(slice(doc, k, expected.size()), expected)) return finish(Step::StandBack);
            k += expected.size();
            while (k < n && blank(doc[k])) ++k;
            if (k >= n) return incomplete(i);
            if (doc[k] != '>') return finish(Step::StandBack);
            handler_.end(slice(expected, top.local));
            open_.pop_back();
            openNames_.resize(top.at);
            while (!prefixes_.empty() && prefixes_.back().first > open_.size()) prefixes_.pop_back();
            if (handler_.stop) return finish(Step::Stopped);
            i = k + 1;
            continue;
        }
        // An element start.
        std::size_t k = i + 1;
        // The check for a lone '<' keeps i + 1 inside the piece; a start tag must open with a name
        // byte.
        if (!nameStart(static_cast<unsigned char>(doc[k]))) return finish(Step::StandBack);
        std::size_t local = k;   // where the local name starts
        bool high = false;       // a byte past ASCII in a name
        for (; k < n && nameChar(static_cast<unsigned char>(doc[k])); ++k) {
            if (doc[k] == ':') local = k + 1;
            if (static_cast<unsigned char>(doc[k]) >= 0x80) high = true;
        }
        if (k >= n) return incomplete(i);
        const std::string_view name = slice(doc, i + 1, k - i - 1);
        const std::string_view nameLocal = slice(doc, local, k - local);
        if (open_.empty() && rootSeen_) return finish(Step::StandBack);   // a second root
        bool prefixed = local != i + 1;
        std::size_t count = 0;       // attributes of this start in attributes_ (which keeps its room)
        std::size_t qualifiedCount = 0;   // and their names as written in qualified_
        const std::size_t prefixesBefore = prefixes_.size();
        std::size_t used = 0;
        bool empty = false, whole = false;
        for (;;) {
            const std::size_t before = k;
            while (k < n && blank(doc[k])) ++k;
            if (k >= n) break;
            if (doc[k] == '>') {
                ++k;
                whole = true;
                break;
            }
            if (doc[k] == '/') {
                if (k + 1 >= n) break;
                if (doc[k + 1] != '>') return finish(Step::StandBack);
                k += 2;
                empty = whole = true;
                break;
            }
            // An attribute needs a blank before it, so "<c r='A1't='s'>" stands back.
            if (k == before || !nameStart(static_cast<unsigned char>(doc[k]))) return finish(Step::StandBack);   // attributes stand apart
            const std::size_t nameAt = k;
            std::size_t attributeLocal = k;
            for (; k < n && nameChar(static_cast<unsigned char>(doc[k])); ++k) {
                if (doc[k] == ':') attributeLocal = k + 1;
                if (static_cast<unsigned char>(doc[k]) >= 0x80) high = true;
            }
            const std::string_view attribute = slice(doc, nameAt, k - nameAt);
            if (attributeLocal != nameAt) prefixed = true;
            while (k < n && blank(doc[k])) ++k;
            if (k >= n) break;
            if (doc[k] != '=') return finish(Step::StandBack);
            ++k;
            while (k < n && blank(doc[k])) ++k;
            if (k >= n) break;
            if (doc[k] != '"' && doc[k] != '\'') return finish(Step::StandBack);
            const char quote = doc[k];
            std::size_t close = k + 1;
            bool plain = true;    // no reference, line end or tab to resolve
            bool checkIt = false; // a byte past ASCII or a control
            // '<' may not stand in an attribute value; '&', line ends and tab mark the value for
            // resolve, and a byte past ASCII or another control marks it for the UTF-8 check.
            for (; close < n; ++close) {
                const unsigned char c = static_cast<unsigned char>(doc[close]);
                if (!kMarkedBytes[c]) continue;
                if (c == static_cast<unsigned char>(quote)) break;
                if (c == '<') return finish(Step::StandBack);
                if (c == '&' || c == '\r' || c == '\n' || c == '\t') plain = false;
                else if (c >= 0x80 || c < 0x20) checkIt = true;
            }
            // A value not closed in this piece leaves the start tag unfinished, to be read whole
            // again next time.
            if (close >= n) {
                k = n;
                break;
            }
            const std::string_view raw = slice(doc, k + 1, close - k - 1);
            if (checkIt && !plainUtf8(raw)) return finish(Step::StandBack);
            k = close + 1;
            for (std::size_t q = 0; q < qualifiedCount; ++q)
                if (same(qualified_[q], attribute)) return finish(Step::StandBack);
            if (qualifiedCount == qualified_.size()) qualified_.emplace_back();
            qualified_[qualifiedCount++] = attribute;
            // A value needing resolve goes into a reused slot of values_; a declaration's slot is
            // not claimed, so the next value overwrites it.
            if (!plain) {   // references resolved (and so checked) whatever the attribute
                if (used == values_.size()) values_.emplace_back();
                if (!resolve(raw, true, values_[used])) return finish(Step::StandBack);
            }
            // A declaration needs a nonempty value and a prefix with no second ':'; it is recorded
            // at the depth this element will have, open_.size() + 1, and not passed on as an
            // attribute.
            if (attribute.size() > 6 && attribute[0] == 'x' && slice(attribute, 0, 6) == "xmlns:") {
                // Namespaces are not looked at, only which prefixes are declared.
                const std::string_view declaredPrefix = slice(attribute, 6);
                if (raw.empty() || !nameStart(static_cast<unsigned char>(declaredPrefix[0]))
                    || declaredPrefix.find(':') != std::string_view::npos)
                    return finish(Step::StandBack);
                prefixes_.emplace_back(open_.size() + 1, std::string(slice(attribute, 6)));
                continue;
            }
            if (attribute == "xmlns") continue;
            std::string_view value = raw;
            // A value with nothing to resolve stays a view into the piece; the others view
            // values_.
            if (!plain) value = values_[used++];
            if (count == attributes_.size()) attributes_.emplace_back();
            attributes_[count++] = {slice(attribute, attributeLocal - nameAt), value};
        }
        // Declarations pushed for this start are taken back, since the whole tag is read again
        // with the next piece.
        if (!whole) {
            prefixes_.resize(prefixesBefore);
            return incomplete(i);
        }
        // A name with a character past ASCII is libxml2's to judge (XML
        // allows some of them in names and not others).
        if (high) return finish(Step::StandBack);
        // Every prefix used must be declared (xml: always is).
        const auto declared = [&](std::string_view q) {
            std::size_t colon = 0;
            while (colon < q.size() && q[colon] != ':') ++colon;
            if (colon == q.size()) return true;
            const std::string_view prefix = slice(q, 0, colon);
            if (prefix.empty() || colon + 1 == q.size() || q.find(':', colon + 1) != std::string_view::npos) return false;
            if (!nameStart(static_cast<unsigned char>(q[colon + 1]))) return false;   // the local part a name of its own
            if (prefix == "xml") return true;
            for (const auto& [depth, p] : prefixes_)
                if (p == prefix) return true;
            return false;
        };
        // Only a start with a colon in its names is checked; xmlns: attributes are declarations,
        // not uses.
        if (prefixed) {
            if (!declared(name)) return finish(Step::StandBack);
            for (std::size_t qi = 0; qi < qualifiedCount; ++qi) {
                const std::string_view q = qualified_[qi];
                if (!(q.size() > 6 && slice(q, 0, 6) == "xmlns:") && !declared(q)) return finish(Step::StandBack);
            }
        }
        rootSeen_ = true;
        // The name and attribute views point into the piece and the scanner's buffers, valid only
        // during the call.
        handler_.start(nameLocal, XmlAttributes(attributes_.data(), count));
        if (handler_.stop) return finish(Step::Stopped);
        // An empty-element tag gives start and end at once, and the prefixes it declared, at depth
        // open_.size() + 1, are dropped.
        if (empty) {
            handler_.end(nameLocal);
            if (handler_.stop) return finish(Step::Stopped);
            while (!prefixes_.empty() && prefixes_.back().first > open_.size()) prefixes_.pop_back();
        } else {
            // Records where the name as written sits in openNames_, its length, and where its
            // local part begins: "<x:row>" records size 5 and local 2.
            open_.push_back({static_cast<std::uint32_t>(openNames_.size()), static_cast<std::uint32_t>(name.size()),
                             static_cast<std::uint32_t>(local - (i + 1))});
            openNames_.append(name);
        }
        i = k;
    }
    if (!last) return more(n);
    // The document needs one root, closed: an empty document or an unclosed element stands back.
    if (!rootSeen_ || !open_.empty()) return finish(Step::StandBack);
    consumed = n;
    return finish(Step::Done);
}

// The whole document goes in one feed as the last piece; StandBack maps to Failed.
XmlRead scanXml(std::string_view doc, XmlHandler& handler, std::string& error)
{
    XmlScanner scanner(handler);
    std::size_t consumed = 0;
    const XmlScanner::Step step = scanner.feed(doc, true, consumed);
    error = scanner.error();
    switch (step) {
    case XmlScanner::Step::Done: return XmlRead::Done;
    case XmlScanner::Step::Stopped: return XmlRead::Stopped;
    case XmlScanner::Step::Refused: return XmlRead::Refused;
    default: return XmlRead::Failed;
    }
}

// ---- libxml2 --------------------------------------------------------------------------------

struct Sax {
    // Per-parse state that each libxml2 callback reaches through the parser context's _private.
    XmlHandler& handler;
    xmlParserCtxtPtr ctxt = nullptr;
    std::vector<XmlAttributes::Attribute> attributes;
    std::string error;
    bool refused = false;

    static Sax& of(void* ctx) { return *static_cast<Sax*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }
    // Keeps the first reason, makes a refusal stick, and stops the parser.
    void halt(const char* why, bool refuse)
    {
        if (error.empty()) error = why;
        refused = refused || refuse;
        xmlStopParser(ctxt);
    }
    // SAX2 gives five pointers per attribute: local name, prefix, namespace URI, and the value's
    // start and end; the value is not NUL-terminated, hence its length from end minus start.
    static void start(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**, int count, int,
                      const xmlChar** a)
    {
        Sax& s = of(ctx);
        if (s.handler.stop) return;
        s.attributes.clear();
        for (int i = 0; i < count; ++i) {
            const xmlChar* const* at = a + 5 * i;
            s.attributes.push_back({reinterpret_cast<const char*>(at[0]),
                                    std::string_view(reinterpret_cast<const char*>(at[3]), static_cast<std::size_t>(at[4] - at[3]))});
        }
        s.handler.start(reinterpret_cast<const char*>(local), XmlAttributes(s.attributes.data(), s.attributes.size()));
        if (s.handler.stop) xmlStopParser(s.ctxt);
    }
    static void end(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*)
    {
        Sax& s = of(ctx);
        if (s.handler.stop) return;
        s.handler.end(reinterpret_cast<const char*>(local));
        if (s.handler.stop) xmlStopParser(s.ctxt);
    }
    static void text(void* ctx, const xmlChar* bytes, int n)
    {
        Sax& s = of(ctx);
        if (s.handler.stop) return;
        s.handler.text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
        if (s.handler.stop) xmlStopParser(s.ctxt);
    }
    // A DOCTYPE reaches the internal or external subset callback and refuses the document; an
    // entity declaration does the same.
    static void doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { of(ctx).halt(kDoctype, true); }
    static void entity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) { of(ctx).halt(kEntity, true); }
    // Nothing is printed; feed judges errors by the return code and wellFormed.
    static void quiet(void*, xmlErrorPtr) {}
};

XmlPushParser::XmlPushParser(XmlHandler& handler) : handler_(handler)
{
    prepareXmlParser();
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = Sax::start;
    sax.endElementNs = Sax::end;
    sax.characters = Sax::text;
    sax.cdataBlock = Sax::text;
    sax.internalSubset = Sax::doctype;
    sax.externalSubset = Sax::doctype;
    sax.entityDecl = Sax::entity;
    sax.serror = Sax::quiet;
    // The Sax state lives in state_ so its address, stored in _private, stays fixed for the
    // parser's life.
    state_.reset(new Sax{handler, nullptr, {}, {}, false});
    // With no user data given, libxml2 passes the parser context to the callbacks, which is why
    // Sax::of reads _private from it.
    xmlParserCtxtPtr c = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (!c) {
        // Without a context the parser is finished from the start: every feed returns false, with
        // Failed as the result.
        finished_ = true;
        result_ = XmlRead::Failed;
        error_ = "XML을 읽을 준비를 하지 못했습니다";
        return;
    }
    // No network, no entity substitution, no DTD.
    xmlCtxtUseOptions(c, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    c->_private = state_.get();
    state_->ctxt = c;
    ctxt_ = c;
}

XmlPushParser::~XmlPushParser()
{
    if (ctxt_) xmlFreeParserCtxt(static_cast<xmlParserCtxtPtr>(ctxt_));
}

bool XmlPushParser::feed(const char* bytes, std::size_t n, bool last)
{
    // Returns true while more input is wanted, false once the read is over, whatever its result.
    if (finished_) return false;
    auto* c = static_cast<xmlParserCtxtPtr>(ctxt_);
    for (;;) {
        // Feeds at most kStep bytes per call and ends the document only with the last of them: 2.5
        // MiB given as last goes in as 1 MiB, 1 MiB and 0.5 MiB, the third with the end flag; an
        // empty last feed still sends it.
        const std::size_t piece = std::min<std::size_t>(n, kStep);
        const bool end = last && piece == n;
        const int rc = xmlParseChunk(c, bytes, static_cast<int>(piece), end ? 1 : 0);
        bytes += piece;
        n -= piece;
        // A refusal is looked at first, then the handler's stop, since a stopped parser makes
        // xmlParseChunk report an error that would otherwise read as malformed XML.
        if (state_->refused) {
            error_ = state_->error;
            return done(XmlRead::Refused);
        }
        if (handler_.stop) return done(XmlRead::Stopped);
        if (rc != 0 || !c->wellFormed) {
            error_ = kMalformed;
            return done(XmlRead::Failed);
        }
        if (end) return done(XmlRead::Done);
        if (n == 0) return true;
    }
}

bool XmlPushParser::done(XmlRead result)
{
    finished_ = true;
    result_ = result;
    return false;
}

XmlRead parseXmlWithLibxml2(std::string_view doc, XmlHandler& handler, std::string& error)
{
    XmlPushParser parser(handler);
    parser.feed(doc.data(), doc.size(), true);
    error = parser.error();
    return parser.result();
}

// fresh is called for the scan and again only when the scan fails; the second handler must start
// empty, since the scan may have sent part of the document before it stood back. Clearing the
// scan's error leaves only libxml2's.
XmlRead readXml(std::string_view doc, const std::function<XmlHandler&()>& fresh, std::string& error)
{
    const XmlRead quick = scanXml(doc, fresh(), error);
    if (quick != XmlRead::Failed) return quick;
    error.clear();
    return parseXmlWithLibxml2(doc, fresh(), error);
}

}  // namespace sheet
