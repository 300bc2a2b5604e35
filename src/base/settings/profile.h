// Profile (ini) files with the semantics of the Windows profile functions.
//
// A file is a list of lines: section lines "[name]", key lines "key=value"
// and anything else (comments, blank lines), which is kept as it stands.
// Section and key names match without regard to ASCII case; blanks around
// names and values are dropped on reading; values are CP949 bytes, taken as
// they stand (no quotes or comment processing). When a section or key occurs
// twice, the first one counts. A missing file reads as all defaults.
//
// Every operation reads the file anew, so two objects on one file never see
// stale values. A missing or unreadable file (or anything that is not a
// regular file) reads as all defaults.
//
// Every write goes to disk at once and is a read-modify-write under an
// exclusive lock on the file, so two processes writing one file keep each
// other's keys: the current file is read, the lines concerned are changed,
// and the whole file goes through the careful writer of fileops (temporary
// file beside it, renamed over it). A write that cannot read the current
// file refuses, naming the reason, and writes nothing (it never writes from
// an empty image). A rewrite keeps every byte it does not concern, line ends
// included (a new file gets CRLF; an LF file keeps LF). The folder must
// exist.
#pragma once

#include <stdexcept>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ini {

// A settings file that cannot be written (or a name or value that cannot be
// stored in one line). what() is a Korean message in UTF-8.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The path of an existing file whose name matches the name of path without
// regard to case inside path's folder; path itself when none exists.
std::string resolveFileName(const std::string& path);

class Profile {
public:
    explicit Profile(std::string path);
    const std::string& path() const { return path_; }

    using KeyValues = std::vector<std::pair<std::string, std::string>>;

    // The value of the key; nullopt when the section or the key is absent.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // The value of the key; def when the section or the key is absent (a key
    // present with an empty value reads as the empty text).
    std::string readString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    // The value as a whole decimal integer; def when absent, empty, not an
    // integer, or out of the range of int.
    int readInteger(std::string_view section, std::string_view key, int def) const;
    bool sectionExists(std::string_view section) const;
    // The key names of the section in file order, as spelled in the file.
    std::vector<std::string> readSection(std::string_view section) const;
    // The values of several keys of one section from one reading of the
    // file (nullopt for an absent key), in the order of keys.
    std::vector<std::optional<std::string>> readValues(std::string_view section,
                                                       const std::vector<std::string>& keys) const;
    // The integer rule of readInteger for a text read already.
    static int toInteger(std::string_view text, int def);

    // Replaces the key's value, or adds the key at the end of its section, or
    // the section at the end of the file. Throws Error when the file cannot
    // be written or a name or the value holds a line break (or the key a '='
    // and the section a ']').
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);   // "1" / "0"
    // Several keys of one section in one replacement of the file.
    void writeValues(std::string_view section, const KeyValues& values);
    // The same, but only into a section that exists: false, with nothing
    // written, when it does not.
    [[nodiscard]] bool writeExistingSection(std::string_view section, const KeyValues& values);

private:
    bool writeInto(std::string_view section, const KeyValues& values, bool existingSectionOnly);
    static bool rewrite(const std::string& file, std::string_view section, const KeyValues& values,
                        bool existingSectionOnly);
    std::string path_;
};

}  // namespace ini
