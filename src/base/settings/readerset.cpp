/*
 * Maps the seven keys of section [Set] onto the int fields of ReaderSettings through one table of
 * member pointers, so read and write walk the same keys in the same order. read takes every value
 * from one reading of the file; write formats each field as decimal text and hands them all to
 * Profile in one replacement.
 */
#include "base/settings/readerset.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

namespace ini {
namespace {

// The keys in file order with their member.
constexpr struct {
    const char* key;
    int ReaderSettings::*member;
} kKeys[] = {
    {"Reader", &ReaderSettings::reader},     {"Port", &ReaderSettings::port},
    {"Baud", &ReaderSettings::baud},         {"Parity", &ReaderSettings::parity},
    {"Databit", &ReaderSettings::databit},   {"Stopbit", &ReaderSettings::stopbit},
    {"OmrCount", &ReaderSettings::omrCount},
};

}  // namespace

ReaderSet::ReaderSet(std::string path) : profile_(std::move(path)) {}

ReaderSet ReaderSet::inFolder(const std::string& iniDir) { return ReaderSet(iniDir + kFileName); }

ReaderSettings ReaderSet::read() const
{
    std::vector<std::string> keys;
    for (const auto& k : kKeys) keys.emplace_back(k.key);
    const auto values = profile_.readValues("Set", keys);   // one reading: never half of a write
    ReaderSettings s;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (values[i]) s.*kKeys[i].member = Profile::toInteger(*values[i], s.*kKeys[i].member);
    return s;
}

void ReaderSet::write(const ReaderSettings& settings)
{
    Profile::KeyValues values;
    for (const auto& k : kKeys) values.emplace_back(k.key, txt::formatInt(settings.*k.member));
    profile_.writeValues("Set", values);
}

std::string ReaderSet::readerText() const { return profile_.readString("Set", "Reader", "1"); }

int ReaderSet::readerCode() const { return profile_.readInteger("Set", "Reader", 0); }

}  // namespace ini
