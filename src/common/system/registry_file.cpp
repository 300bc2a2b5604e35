#include "common/system/registry_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace os {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool isSection(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// Index of the section line of `key`, or lines.size().
std::size_t findSection(const std::vector<std::string>& lines, const std::string& key)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (isSection(lines[i]) && sameName(std::string_view(lines[i]).substr(1, lines[i].size() - 2), key)) return i;
    return lines.size();
}

// Index of the value line of `name` in the section starting at `section`, or
// the index where the section ends.
std::size_t findValue(const std::vector<std::string>& lines, std::size_t section, const std::string& name,
                      bool& found)
{
    found = false;
    std::size_t i = section + 1;
    for (; i < lines.size() && !isSection(lines[i]); ++i) {
        const auto eq = lines[i].find('=');
        if (eq != std::string::npos && sameName(std::string_view(lines[i]).substr(0, eq), name)) {
            found = true;
            return i;
        }
    }
    return i;
}

}  // namespace

std::string RegistryFile::defaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string folder = config && *config ? config : std::string(home ? home : "") + "/.config";
    return folder + "/vurivozazazu/registry.ini";
}

bool RegistryFile::keyExists(const std::string& key) const
{
    const auto lines = readLines(path_);
    return findSection(lines, key) < lines.size();
}

std::optional<std::string> RegistryFile::read(const std::string& key, const std::string& name) const
{
    const auto lines = readLines(path_);
    const std::size_t section = findSection(lines, key);
    if (section == lines.size()) return std::nullopt;
    bool found = false;
    const std::size_t at = findValue(lines, section, name, found);
    if (!found) return std::nullopt;
    return lines[at].substr(lines[at].find('=') + 1);
}

bool RegistryFile::write(const std::string& key, const std::string& name, const std::string& value) const
{
    auto lines = readLines(path_);
    const std::size_t section = findSection(lines, key);
    if (section == lines.size()) return false;
    bool found = false;
    const std::size_t at = findValue(lines, section, name, found);
    if (found)
        lines[at] = lines[at].substr(0, lines[at].find('=') + 1) + value;
    else {
        std::size_t end = at;   // after the section's last line, before blank lines
        while (end > section + 1 && lines[end - 1].empty()) --end;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), name + "=" + value);
    }

    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines) out << line << '\n';
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    return std::rename(temp.c_str(), path_.c_str()) == 0;
}

}  // namespace os
