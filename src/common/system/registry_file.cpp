/*
 * Keeps registry-like settings in one ini file, one section per key; each call opens it through a
 * fresh ini::Profile, so nothing is cached between calls.
 */
#include "common/system/registry_file.h"

#include "base/settings/profile.h"

#include <cstdlib>

namespace os {

std::string RegistryFile::defaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to $HOME/.config; with HOME unset too the
    // folder is "/.config".
    std::string folder = config && *config ? config : std::string(home ? home : "") + "/.config";
    return folder + "/vurivozazazu/registry.ini";
}

bool RegistryFile::keyExists(const std::string& key) const { return ini::Profile(path_).sectionExists(key); }

std::optional<std::string> RegistryFile::read(const std::string& key, const std::string& name) const
{
    return ini::Profile(path_).find(key, name);
}

bool RegistryFile::write(const std::string& key, const std::string& name, const std::string& value) const
{
    try {
        return ini::Profile(path_).writeExistingSection(key, {{name, value}});
    } catch (const ini::Error&) {
        return false;
    }
}

}  // namespace os
