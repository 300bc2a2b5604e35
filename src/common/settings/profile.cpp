/*
 * Reads and writes an INI-style settings file as raw bytes, matching section and key names without
 * regard to case. Every call reloads the file, splits it into lines that keep their own line ends,
 * and uses locate to find the first matching section and key. Writes edit those lines in place and
 * join them again, so comments, blank lines and CRLF or LF endings survive, and then the whole
 * file is replaced in one step.
 */
#include "common/settings/profile.h"

#include "common/fileops.h"
#include "common/text/cp949.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ini {
namespace {

struct Line {
    std::string text;   // without its line end
    std::string eol;    // "\r\n", "\n", or "" for a last line without one
};

// Splits on '\n' and moves a '\r' just before it into eol, so joining text+eol gives back the same
// bytes: "a\r\nb" yields {"a","\r\n"} and {"b",""}, and empty input yields no lines.
std::vector<Line> splitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) {
            lines.push_back({bytes.substr(pos), ""});
            break;
        }
        const bool cr = nl > pos && bytes[nl - 1] == '\r';
        lines.push_back({bytes.substr(pos, nl - pos - (cr ? 1 : 0)), cr ? "\r\n" : "\n"});
        pos = nl + 1;
    }
    return lines;
}

// The line end of the file: that of its first line, CRLF when it has none.
std::string fileLineEnd(const std::vector<Line>& lines)
{
    for (const Line& line : lines)
        if (!line.eol.empty()) return line.eol;
    return "\r\n";
}

// Bytes up to 0x20 (space, tab and control characters) count as blanks at both ends.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    return s;
}

// "[name]" (up to the last ']' of the line) -> name.
bool sectionLine(std::string_view text, std::string_view& name)
{
    text = trimmed(text);
    // A '[' line with no ']' is not a section; anything after the last ']' is dropped, so "[A] x"
    // names section A.
    const std::size_t close = text.rfind(']');
    if (text.empty() || text[0] != '[' || close == std::string_view::npos) return false;
    name = trimmed(text.substr(1, close - 1));
    return true;
}

// "key=value" -> key, value; comment lines (';') and lines without a key are not key lines.
bool keyLine(std::string_view text, std::string_view& key, std::string_view& value)
{
    text = trimmed(text);
    const std::size_t eq = text.find('=');
    if (text.empty() || text[0] == ';' || eq == std::string_view::npos) return false;
    key = trimmed(text.substr(0, eq));
    value = trimmed(text.substr(eq + 1));
    return !key.empty();
}

// Where a key stands: the first section of that name, the first key of that
// name inside it, and the last key line of the section (its header when it
// has no keys), after which a new key goes.
struct Place {
    std::ptrdiff_t section = -1, key = -1, last = -1;
    std::vector<std::string> keys;
};

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, value;
        if (sectionLine(lines[i].text, name)) {
            // Stops at the next header after the match, so only the first section with a given
            // name counts and keys in later duplicate sections are never seen.
            if (place.section >= 0) break;
            if (txt::equalsIgnoreCase(name, section)) place.section = place.last = static_cast<std::ptrdiff_t>(i);
        } else if (place.section >= 0 && keyLine(lines[i].text, name, value)) {
            place.last = static_cast<std::ptrdiff_t>(i);
            // keys holds every key line of the section in file order, duplicates included;
            // readSection returns this list.
            place.keys.emplace_back(name);
            if (place.key < 0 && txt::equalsIgnoreCase(name, key)) place.key = static_cast<std::ptrdiff_t>(i);
        }
    }
    return place;
}

std::vector<Line> loadLines(const std::string& path)
{
    std::ifstream in(resolveFileName(path), std::ios::binary);
    // A missing or unreadable file reads as having no lines, so reads return their defaults or
    // empty results.
    if (!in) return {};
    return splitLines(std::string(std::istreambuf_iterator<char>(in), {}));
}

[[noreturn]] void cannotWrite(const std::string& path)
{
    throw Error("설정 파일을 저장할 수 없습니다: " + path);
}

// Writes bytes to a temporary file beside path and renames it over path.
void replaceFile(const std::string& path, const std::string& bytes)
{
    if (!fileops::writeFileAtomic(path, bytes)) cannotWrite(path);
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string resolveFileName(const std::string& path)
{
    const fs::path p(path);
    const std::string found = fileops::findCaseInsensitive(p.parent_path().string(), p.filename().string());
    // When the case-insensitive lookup finds nothing, the path is used exactly as given.
    return found.empty() ? path : found;
}

Profile::Profile(std::string path) : path_(std::move(path)) {}

std::string Profile::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    const std::vector<Line> lines = loadLines(path_);
    const Place place = locate(lines, section, key);
    std::string_view name, value;
    // A missing file, section or key yields def; a key that is present with an empty value yields
    // an empty string.
    if (place.key < 0 || !keyLine(lines[place.key].text, name, value)) return std::string(def);
    return std::string(value);
}

int Profile::readInteger(std::string_view section, std::string_view key, int def) const
{
    const std::string text = readString(section, key);
    if (!txt::isInteger(text)) return def;
    const long value = txt::leadingNumber(text);
    // A value outside the int range falls back to def rather than being cut to fit.
    return value < INT_MIN || value > INT_MAX ? def : static_cast<int>(value);
}

bool Profile::sectionExists(std::string_view section) const
{
    return locate(loadLines(path_), section, {}).section >= 0;
}

std::vector<std::string> Profile::readSection(std::string_view section) const
{
    return locate(loadLines(path_), section, {}).keys;
}

void Profile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // The check runs before the file is touched. It rejects anything that would break the line, a
    // ']' in the section, an '=' in the key, and a key that would read back as empty or as a
    // comment.
    if (hasLineBreak(section) || section.find(']') != std::string_view::npos || hasLineBreak(key)
        || key.find('=') != std::string_view::npos || trimmed(key).empty() || trimmed(key)[0] == ';'
        || hasLineBreak(value))
        throw Error("설정 파일에 한 줄로 저장할 수 없는 이름이나 값입니다.");

    const std::string file = resolveFileName(path_);
    std::vector<Line> lines = loadLines(file);
    const std::string eol = fileLineEnd(lines);
    Place place = locate(lines, section, key);
    if (place.key >= 0) {
        std::string_view name, old;
        keyLine(lines[place.key].text, name, old);
        // The key keeps the spelling and case it has in the file; only the value changes, and the
        // blanks around the name and around '=' are dropped.
        lines[place.key].text = std::string(name) + "=" + std::string(value);
    } else {
        if (place.section < 0) {
            // A last line without a line end gets one, so the new header starts on a line of its
            // own.
            if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = eol;
            lines.push_back({"[" + std::string(section) + "]", eol});
            place.last = static_cast<std::ptrdiff_t>(lines.size()) - 1;
        }
        // The header or last key may sit at the end of the file without a line end. The new key
        // goes right after it, ahead of any trailing blank or comment lines: in
        // "[A]\r\nx=1\r\n\r\n", y=2 lands between x=1 and the blank line.
        if (lines[place.last].eol.empty()) lines[place.last].eol = eol;
        lines.insert(lines.begin() + place.last + 1, Line{std::string(trimmed(key)) + "=" + std::string(value), eol});
    }
    std::string bytes;
    for (const Line& line : lines) bytes += line.text + line.eol;
    replaceFile(file, bytes);
}

void Profile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, txt::formatInt(value));
}

void Profile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

}  // namespace ini
