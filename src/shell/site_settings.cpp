/*
 * Answers each Site.ini question by reading one trimmed value through ini::Profile and checking
 * it. When the value is empty or unusable, the answer is a default kept in code, from the launch
 * table or reader_rules. readerRules treats the numbered rule keys of a section as one unit.
 * defaultFileText builds the shipped file from the same defaults, so a fresh file and an absent
 * one read alike.
 */
#include "shell/site_settings.h"

#include "base/text/cp949.h"
#include "shell/launcher_table.h"

namespace shell {
namespace {

// Converted with txt::fromUtf8 wherever it is used, both when read back as the default and when
// written into the file.
constexpr const char* kDefaultGradeScoreSchool = "한빛";   // UTF-8; stored as CP949

// Written empty under [Remote] by defaultFileText.
constexpr const char* kRemoteKeys[] = {"RemoteClient",    "RemoteProcess",    "RemoteDownload",
                                       "MessengerClient", "MessengerProcess", "MessengerDownload"};

// A path value that cannot name a file: control bytes, or a folder.
bool malformedPath(const std::string& path)
{
    // Expects a non-empty path; both callers test empty first. Multibyte CP949 characters contain
    // no byte below 0x20 and no 0x7F, so only real control characters are caught.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return true;
    return path.back() == '/' || path.back() == '\\';
}

// The fragments of "a|b": exactly two, neither empty.
bool splitPair(const std::string& text, std::pair<std::string, std::string>& pair)
{
    // Splits at the first bar. "a | b" gives "a" and "b", while "a|b|c" and "|b" are refused.
    const std::size_t bar = txt::find(text, "|");
    if (bar == std::string::npos) return false;
    std::string first = txt::trim(std::string_view(text).substr(0, bar));
    std::string second = txt::trim(std::string_view(text).substr(bar + 1));
    if (first.empty() || second.empty() || txt::find(second, "|") != std::string::npos) return false;
    pair = {std::move(first), std::move(second)};
    return true;
}

// Lines end in CRLF, as the header promises for the shipped file.
void line(std::string& out, std::string_view text)
{
    out += text;
    out += "\r\n";
}

void entry(std::string& out, std::string_view key, std::string_view value)
{
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
}

}  // namespace

SiteSettings::SiteSettings(std::string path) : profile_(std::move(path)) {}

// iniDir is joined to the file name with no separator added, so it must already end in one.
SiteSettings SiteSettings::inFolder(const std::string& iniDir) { return SiteSettings(iniDir + kFileName); }

std::string SiteSettings::value(std::string_view section, std::string_view key) const
{
    // Trimmed, so a value of only blanks counts as empty everywhere.
    return txt::trim(profile_.readString(section, key));
}

std::string SiteSettings::programPath(std::string_view key) const
{
    std::string path = value("Programs", key);
    // defaultProgramPath is the launch table's default for the key.
    if (path.empty() || malformedPath(path)) return std::string(defaultProgramPath(key));
    return path;
}

std::string SiteSettings::webAddress(std::string_view section, std::string_view key) const
{
    return value(section, key);
}

std::string SiteSettings::gradeScoreSchool() const
{
    std::string fragment = value("Shell", "GradeScoreSchool");
    return fragment.empty() ? txt::fromUtf8(kDefaultGradeScoreSchool) : fragment;
}

std::string SiteSettings::newReaderProgram() const
{
    std::string path = value("CardReader", "NewProgram");
    if (path.empty() || malformedPath(path)) return std::string(defaultNewReaderProgram());
    return path;
}

std::pair<std::string, std::string> SiteSettings::exclusionPair() const
{
    std::pair<std::string, std::string> pair;
    // A damaged pair falls back to both default fragments, never just one.
    if (splitPair(value("CardReader", "ExclusionPair"), pair)) return pair;
    return defaultExclusionPair();
}

ReaderRuleTable SiteSettings::readerRules(ReaderTask task) const
{
    const std::string_view section = readerChooser(task).rulesSection;
    // Starting from the defaults lets Default and the rule rows be replaced independently of each
    // other.
    ReaderRuleTable table = defaultReaderRules(task);

    const std::string def = value(section, "Default");
    if (!def.empty() && !malformedPath(def)) table.defaultProgram = def;

    std::vector<ReaderRule> rows;
    // Keys are read as 1, 2, 3, ... up to the first empty one. With keys 1, 2 and 4 set, only
    // rules 1 and 2 are read.
    for (int n = 1;; ++n) {
        const std::string text = value(section, std::to_string(n));
        if (text.empty()) break;
        ReaderRule rule;
        // One unreadable rule throws away every row read so far and keeps the default rows, but a
        // valid Default= read above still stands.
        if (!parseReaderRule(text, rule)) return table;   // a damaged table is not used at all
        rows.push_back(std::move(rule));
    }
    // With no rule 1 the default rows stay.
    if (!rows.empty()) table.rows = std::move(rows);
    return table;
}

std::string SiteSettings::defaultFileText()
{
    std::string out;
    line(out, "; Site.ini: the names this installation gives its sibling programs, web pages");
    line(out, "; and card-reader rules. Values are code page 949. An absent, empty or damaged");
    line(out, "; entry reads as the value shipped here, which is also the program's own default.");
    line(out, "");
    line(out, "; Program paths are relative to the program folder, a bare name or bin/<name>;");
    line(out, "; items that share a program (N311, N107, the tool buttons) follow its owner.");
    line(out, "; N54 (the calculator) may be an absolute path.");
    line(out, "[Programs]");
    // Only the owning rows, where key equals item, get a line, so items that share a program do
    // not each get a key.
    for (const LaunchRow& row : launchRows())
        if (row.key == row.item) entry(out, row.key, row.program);
    line(out, "");
    line(out, "; Web addresses; an empty one opens nothing.");
    line(out, "[Web]");
    entry(out, "Home", "");
    entry(out, "Help", "");
    line(out, "; The start page on the web (empty: always the ini folder's index.htm),");
    line(out, "; and the pages the pictures of the notice pop-ups open.");
    entry(out, "StartPage", "");
    for (const char* image : {"Image4", "Image5", "Image6", "Image7", "Image8"}) entry(out, image, "");
    line(out, "");
    line(out, "; Remote support of the login dialog; RemoteDownload is also opened by the");
    line(out, "; remote support menu item.");
    line(out, "[Remote]");
    for (const char* key : kRemoteKeys) entry(out, key, "");
    line(out, "");
    line(out, "; The school-name fragment of the schools that see the grade-score lookup item.");
    line(out, "[Shell]");
    // The one non-empty default outside the program and reader entries.
    entry(out, "GradeScoreSchool", txt::fromUtf8(kDefaultGradeScoreSchool));
    line(out, "");
    line(out, "; The new card-reader program, and the two fragments that keep a listed school");
    line(out, "; from the new program in card reading.");
    line(out, "[CardReader]");
    entry(out, "NewProgram", defaultNewReaderProgram());
    const auto pair = defaultExclusionPair();
    entry(out, "ExclusionPair", pair.first + "|" + pair.second);
    line(out, "");
    line(out, "; Older card-reader programs: the default, then the rules in order, each");
    line(out, "; fragment|condition|outcome, condition none, above2 or above2below10 (reader type),");
    line(out, "; outcome a program, program-for-card-type-40,program-otherwise, or none.");
    // One section per task, its rules numbered from 1 in table order and formatted by
    // formatReaderRule so they parse back. A blank line separates the sections, but none follows
    // the last.
    for (ReaderTask task : {ReaderTask::CardReading, ReaderTask::ListeningTest, ReaderTask::TempExam}) {
        const ReaderRuleTable table = defaultReaderRules(task);
        out += "[";
        out += readerChooser(task).rulesSection;
        line(out, "]");
        entry(out, "Default", table.defaultProgram);
        for (std::size_t i = 0; i < table.rows.size(); ++i)
            entry(out, std::to_string(i + 1), formatReaderRule(table.rows[i]));
        if (task != ReaderTask::TempExam) line(out, "");
    }
    return out;
}

}  // namespace shell
