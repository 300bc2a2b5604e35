// Site.ini in the ini folder: what an installation names for itself, so it
// can point the program at its own sibling programs without a rebuild.
//
//   [Programs]        <item>=<path relative to the program folder>, one key per
//                     program of the launch table (the owning item's name; items
//                     that share a program follow it). N54 (the calculator)
//                     may also be an absolute path.
//   [Web]             Home= (홈페이지 연결), Help= (the tool bar's help page)
//   [Remote]          RemoteClient, RemoteProcess, RemoteDownload, MessengerClient,
//                     MessengerProcess, MessengerDownload (the login dialog's
//                     remote support; 원격A/S신청 opens RemoteDownload)
//   [Shell]           GradeScoreSchool= (the school-name fragment that shows N87)
//   [CardReader]      NewProgram= (the new card-reader program),
//                     ExclusionPair=<fragment>|<fragment>
//   [CardReaderRules], [ListeningRules], [TempExamRules]
//                     Default=<older program>, and the rules 1=, 2=, ... in order,
//                     each "fragment|condition|outcome" (reader_rules.h)
//
// Values are CP949. An absent, empty or damaged entry reads as the default
// kept in code; a rule table is one entry: it is taken when rule 1 is there
// and every rule up to the first missing number reads, else the default
// table is. Web addresses default to empty (nothing opens).
#pragma once

#include "base/settings/profile.h"
#include "shell/reader_rules.h"

#include <string>
#include <string_view>
#include <utility>

namespace shell {

class SiteSettings {
public:
    static constexpr const char* kFileName = "Site.ini";

    explicit SiteSettings(std::string path);
    static SiteSettings inFolder(const std::string& iniDir);   // iniDir + "Site.ini"

    // The configured path of a [Programs] key, else the launch table's default.
    std::string programPath(std::string_view key) const;
    // A web address of the web table (section, key); empty when none is set.
    std::string webAddress(std::string_view section, std::string_view key) const;
    std::string gradeScoreSchool() const;
    std::string newReaderProgram() const;
    std::pair<std::string, std::string> exclusionPair() const;
    ReaderRuleTable readerRules(ReaderTask task) const;

    // The file as the program folder ships it: every entry with its default
    // (CP949, CRLF line ends).
    static std::string defaultFileText();

private:
    std::string value(std::string_view section, std::string_view key) const;
    ini::Profile profile_;
};

}  // namespace shell
