// The registry of the Linux platform: one ini-like file, one section per key
// path, "name=value" lines below it.
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Borland\Database Engine\Settings\SYSTEM\INIT]
//   SHAREDMEMLOCATION=4096
//
// A key exists only when its section exists; nothing ever creates a section,
// so on a machine without the file every lookup finds nothing. The file is a
// settings file of ini::Profile: names matched without regard to ASCII case,
// values kept as bytes, a write under a lock through the careful writer.
#pragma once

#include <optional>
#include <string>

namespace os {

class RegistryFile {
public:
    explicit RegistryFile(std::string path) : path_(std::move(path)) {}

    // $XDG_CONFIG_HOME (else ~/.config) + "/vurivozazazu/registry.ini".
    static std::string defaultPath();

    bool keyExists(const std::string& key) const;
    std::optional<std::string> read(const std::string& key, const std::string& name) const;
    // Sets (or adds) a value of an existing key; false when the key does not
    // exist or the file cannot be written.
    [[nodiscard]] bool write(const std::string& key, const std::string& name, const std::string& value) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace os
