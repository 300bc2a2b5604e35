/*
 * Reads and edits ini-style files line by line, keeping untouched lines, their line ends and
 * comments as they were. Reads load the whole file through loadLines and search it with locate,
 * which matches the first section and key without regard to case. Writes first check names and
 * values. They then lock the file with LockedFile, read it again under the lock, patch or add
 * lines in rewrite, and replace the file through fileops::writeFileAtomic. A missing or unreadable
 * file reads as empty, so each key falls back to its default.
 */
#include "base/settings/profile.h"

#include "base/fileops.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <chrono>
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

// Splits on LF and keeps a CR only as part of the line end; a CR anywhere else stays in the text.
// "a\r\nb" gives {"a", "\r\n"} and {"b", ""}, and empty input gives no lines.
std::vector<Line> splitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) {
            lines.push_back({bytes.substr(pos), ""});
            break;
        }
        // The nl > pos test keeps an empty line from looking back at the previous line's byte.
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

using txt::trimmedView;

// "[name]" (up to the last ']' of the line) -> name.
bool sectionLine(std::string_view text, std::string_view& name)
{
    text = trimmedView(text);
    // Uses the last ']', so "[a]b]" gives the name "a]b"; anything after that last ']' is ignored.
    const std::size_t close = text.rfind(']');
    if (text.empty() || text[0] != '[' || close == std::string_view::npos) return false;
    name = trimmedView(text.substr(1, close - 1));
    return true;
}

// "key=value" -> key, value; comment lines (';') and lines without a key are not key lines.
bool keyLine(std::string_view text, std::string_view& key, std::string_view& value)
{
    text = trimmedView(text);
    const std::size_t eq = text.find('=');
    // A key line needs an '=' and must not start with ';'.
    if (text.empty() || text[0] == ';' || eq == std::string_view::npos) return false;
    key = trimmedView(text.substr(0, eq));
    value = trimmedView(text.substr(eq + 1));
    return !key.empty();
}

// Where a key stands: the first section of that name, the first key of that
// name inside it, and the last key line of the section (its header when it
// has no keys), after which a new key goes.
struct Place {
    // -1 means not found.
    std::ptrdiff_t section = -1, key = -1, last = -1;
    std::vector<std::string> keys;
};

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, value;
        if (sectionLine(lines[i].text, name)) {
            // Only the first section of that name counts: the scan stops at the next header after
            // it, so keys in a later section of the same name are neither read nor replaced.
            if (place.section >= 0) break;
            // Setting last to the header makes a section without keys take new keys directly below
            // its header.
            if (txt::equalsIgnoreCase(name, section)) place.section = place.last = static_cast<std::ptrdiff_t>(i);
        } else if (place.section >= 0 && keyLine(lines[i].text, name, value)) {
            place.last = static_cast<std::ptrdiff_t>(i);
            // keys keeps file order and any duplicate names.
            place.keys.emplace_back(name);
            // Only the first key of that name is taken; later duplicates remain in the section but
            // are ignored.
            if (place.key < 0 && txt::equalsIgnoreCase(name, key)) place.key = static_cast<std::ptrdiff_t>(i);
        }
    }
    return place;
}

std::vector<Line> loadLines(const std::string& path)
{
    std::string bytes;
    // Any result other than Ok gives no lines, so a missing file reads like an empty one.
    if (fileops::readWholeFile(resolveFileName(path), bytes) != fileops::ReadResult::Ok) return {};
    return splitLines(bytes);
}

// The file open for the write, exclusively locked; closes on leaving.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) : path_(path)
    {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            std::string why;
            // O_CREAT makes a missing file, so that there is something to lock.
            fd_ = fileops::openRegular(path, O_RDWR | O_CREAT, &why);
            if (fd_ < 0) {
                const int err = errno;
                // The read-only probe tells a file that exists but cannot be written apart from
                // one that cannot be opened at all.
                const int probe = fileops::openRegular(path, O_RDONLY);
                if (probe >= 0) {
                    ::close(probe);
                    throw Error("설정 파일에 쓸 수 없습니다: " + path + " (" + fileops::systemMessage(err) + ")");
                }
                // EINVAL from openRegular is reported as a path that is not a regular file.
                if (err == EINVAL) throw Error("설정 파일이 일반 파일이 아니어서 저장하지 않았습니다: " + path);
                throw Error("설정 파일을 읽을 수 없어 저장하지 않았습니다: " + path + " ("
                            + fileops::systemMessage(err) + ")");
            }
            if (!fileops::lockFile(fd_, true, &why)) {
                ::close(fd_);
                throw Error("설정 파일을 잠글 수 없어 저장하지 않았습니다: " + path + " " + why);
            }
            // A writer that held the lock before may have put a new file in
            // place of the one locked here: lock that one instead.
            struct stat a {}, b {};
            // Compares the device and inode behind the locked descriptor with what the path names
            // now; a match means the lock covers the current file.
            if (::fstat(fd_, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
                return;
            ::close(fd_);
            // Another writer was quicker; a busy writer may be quicker
            // many times, but not for long.
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30))
                throw Error("설정 파일이 계속 바뀌어 저장하지 않았습니다: " + path);
        }
    }
    ~LockedFile() { ::close(fd_); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // The whole current content; a read error refuses the write.
    std::string read() const
    {
        std::string bytes;
        char buf[65536];
        for (off_t at = 0;;) {
            // pread uses an explicit offset, so the descriptor's file position is never relied on;
            // EINTR retries the same offset.
            const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                throw Error("설정 파일을 읽을 수 없어 저장하지 않았습니다: " + path_ + " ("
                            + fileops::systemMessage(errno) + ")");
            // A read of zero bytes marks the end of the file.
            if (n == 0) return bytes;
            bytes.append(buf, static_cast<std::size_t>(n));
            at += n;
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Looks the file name up in its folder without regard to case; when nothing is found, the path is
// used as given, so a file not yet created keeps the caller's spelling.
std::string resolveFileName(const std::string& path)
{
    const fs::path p(path);
    const std::string found = fileops::findCaseInsensitive(p.parent_path().string(), p.filename().string());
    return found.empty() ? path : found;
}

Profile::Profile(std::string path) : path_(std::move(path)) {}

std::optional<std::string> Profile::find(std::string_view section, std::string_view key) const
{
    const std::vector<Line> lines = loadLines(path_);
    const Place place = locate(lines, section, key);
    std::string_view name, value;
    // The key line is parsed again to get its value, which comes back trimmed.
    if (place.key < 0 || !keyLine(lines[place.key].text, name, value)) return std::nullopt;
    return std::string(value);
}

std::string Profile::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    return find(section, key).value_or(std::string(def));
}

std::vector<std::optional<std::string>> Profile::readValues(std::string_view section,
                                                            const std::vector<std::string>& keys) const
{
    // The file is loaded once, and every key is looked up in the same lines; a missing key leaves
    // an empty optional in its place, so the result has one element per key.
    const std::vector<Line> lines = loadLines(path_);
    std::vector<std::optional<std::string>> values;
    for (const std::string& key : keys) {
        const Place place = locate(lines, section, key);
        std::string_view name, value;
        if (place.key >= 0 && keyLine(lines[place.key].text, name, value)) values.emplace_back(std::string(value));
        else values.emplace_back();
    }
    return values;
}

int Profile::readInteger(std::string_view section, std::string_view key, int def) const
{
    // An absent key reads as empty text, which is not an integer and so gives def.
    return toInteger(readString(section, key), def);
}

int Profile::toInteger(std::string_view text, int def)
{
    if (!txt::isInteger(text)) return def;
    const long value = txt::readLeadingInteger(text);
    // A value outside the int range also gives def.
    return value < INT_MIN || value > INT_MAX ? def : static_cast<int>(value);
}

bool Profile::sectionExists(std::string_view section) const
{
    // The empty key matches no key line, so only the section part of the result is used.
    return locate(loadLines(path_), section, {}).section >= 0;
}

std::vector<std::string> Profile::readSection(std::string_view section) const
{
    // The names come in file order, duplicates included, from the first section of that name only.
    return locate(loadLines(path_), section, {}).keys;
}

void Profile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    writeValues(section, {{std::string(key), std::string(value)}});
}

void Profile::writeValues(std::string_view section, const KeyValues& values)
{
    if (!writeInto(section, values, false)) throw Error("설정 파일을 저장할 수 없습니다: " + path_);
}

bool Profile::writeExistingSection(std::string_view section, const KeyValues& values)
{
    // Gives false, writing nothing, when the section is absent. The check runs once before locking
    // and again under the lock in rewrite.
    return writeInto(section, values, true);
}

bool Profile::writeInto(std::string_view section, const KeyValues& values, bool existingSectionOnly)
{
    // Such a key would not read back as the same key line: a line break splits it, '=' moves the
    // split, and a blank or ';' start is not a key line.
    const auto badName = [](std::string_view key) {
        return hasLineBreak(key) || key.find('=') != std::string_view::npos || trimmedView(key).empty()
               || trimmedView(key)[0] == ';';
    };
    // Everything is checked before the file is touched, so a bad name or value throws without
    // creating or locking anything.
    if (hasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw Error("설정 파일에 한 줄로 저장할 수 없는 이름이나 값입니다.");
    for (const auto& [key, value] : values)
        if (badName(key) || hasLineBreak(value)) throw Error("설정 파일에 한 줄로 저장할 수 없는 이름이나 값입니다.");

    const std::string file = resolveFileName(path_);
    if (existingSectionOnly && locate(loadLines(file), section, {}).section < 0) return false;
    struct stat st {};
    // Records whether the path existed before LockedFile could create it.
    const bool existed = ::lstat(file.c_str(), &st) == 0;
    try {
        return rewrite(file, section, values, existingSectionOnly);
    } catch (...) {
        // A file made only to be locked goes again when nothing was written.
        if (!existed && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlink(file.c_str());
        throw;
    }
}

bool Profile::rewrite(const std::string& file, std::string_view section, const KeyValues& values,
                      bool existingSectionOnly)
{
    // The lock is held to the end of rewrite, across the atomic write.
    const LockedFile locked(file);
    // The content is read under the lock, so changes an earlier writer made are kept.
    std::vector<Line> lines = splitLines(locked.read());
    // New lines use the line end the file already has.
    const std::string eol = fileLineEnd(lines);
    for (const auto& [key, value] : values) {
        // The key is located again for each pair, because an earlier insertion shifts the line
        // indices.
        Place place = locate(lines, section, key);
        if (place.key >= 0) {
            std::string_view name, old;
            keyLine(lines[place.key].text, name, old);
            // Keeps the key as spelled in the file but drops the spaces around '=': " Year = 1"
            // becomes "Year=5" when the value is "5".
            lines[place.key].text = std::string(name) + "=" + value;
            continue;
        }
        if (place.section < 0) {
            if (existingSectionOnly) return false;
            // A last line without a line end gets one before the new header goes after it.
            if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = eol;
            std::string header(1, '[');
            header.append(section).push_back(']');
            lines.push_back({std::move(header), eol});
            // The new header is the insertion point, and the next pair finds the section through
            // locate.
            place.last = static_cast<std::ptrdiff_t>(lines.size()) - 1;
        }
        // A line that had no line end gets one before a key is inserted after it.
        if (lines[place.last].eol.empty()) lines[place.last].eol = eol;
        // The key is trimmed as reading would trim it, and it goes after the section's last key
        // line.
        lines.insert(lines.begin() + place.last + 1, Line{std::string(trimmedView(key)) + "=" + value, eol});
    }
    std::string bytes;
    for (const Line& line : lines) bytes += line.text + line.eol;
    std::string why;
    // On failure the error carries the reason from writeFileAtomic, and LockedFile's destructor
    // still releases the lock.
    if (!fileops::writeFileAtomic(file, bytes, &why)) throw Error("설정 파일을 저장할 수 없습니다. " + why);
    return true;
}

void Profile::writeInteger(std::string_view section, std::string_view key, int value)
{
    // The value is stored as formatted by txt::formatInt.
    writeString(section, key, txt::formatInt(value));
}

void Profile::writeBool(std::string_view section, std::string_view key, bool value)
{
    // Stored as "1" or "0", which readInteger reads back as a nonzero or zero value.
    writeString(section, key, value ? "1" : "0");
}

}  // namespace ini
