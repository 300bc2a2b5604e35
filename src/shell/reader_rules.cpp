/*
 * Holds the built-in card-reader rule tables and the text form of one rule. kChoosers tells the
 * three tasks apart. defaultReaderRules copies a task's constant table into a ReaderRuleTable,
 * converting each UTF-8 fragment with txt::fromUtf8 while program names are copied as they are.
 * parseReaderRule and formatReaderRule are the two directions of a Site.ini value
 * "fragment|condition|outcome". formatReaderRule writes only lower-case words that parseReaderRule
 * accepts, so the defaults SiteSettings::defaultFileText writes read back as the same rules.
 */
#include "shell/reader_rules.h"

#include "base/text/cp949.h"

#include <span>

namespace shell {
namespace {

using C = ReaderCondition;

// One row per ReaderTask. Only the card-reading row lets card type 66 count as a new-reader type
// and uses the exclusion pair.
constexpr ReaderChooser kChoosers[] = {
    {ReaderTask::CardReading, "card", "1", "CardReaderRules", true, true},
    {ReaderTask::ListeningTest, "listening", "3", "ListeningRules", false, false},
    {ReaderTask::TempExam, "tempexam", "2", "TempExamRules", false, false},
};

// Default rules: fragment (UTF-8), condition, program, program for other card types.
struct DefaultRule {
    const char* fragment;
    C condition;
    const char* program;          // "" no program
    // Defaults to empty, so rows with three values are plain rules and only a fourth value makes a
    // card-type rule.
    const char* programOtherCard = "";
};

// Row order is kept both in the ReaderRuleTable and in the numbered keys 1=, 2=, ... that
// defaultFileText writes. An empty program string, as in the row with no program, becomes an empty
// ReaderRule::program and is written as "none".
constexpr DefaultRule kCardRules[] = {
    {"가람", C::None, "kvcard01.exe"},
    {"나래", C::None, "kvcard02.exe"},
    {"다솜", C::None, "kvcard03.exe"},
    {"라온", C::Above2, "kvcard04.exe"},
    {"마루", C::Above2, "kvcard05.exe"},
    {"바다", C::Above2, "kvcard06.exe"},
    {"사랑", C::Above2Below10, "kvcard07.exe"},
    {"새솔", C::Above2Below10, "kvcard07.exe"},
    {"아라", C::None, "kvcard08.exe"},
    {"온누리", C::Above2Below10, "kvcard09.exe", "kvcard10.exe"},
    {"자운", C::Above2Below10, "kvcard07.exe"},
    {"차미", C::Above2Below10, ""},
    {"큰별", C::None, "kvcard08.exe"},
    {"태양", C::Above2Below10, "kvcard11.exe"},
    {"파랑", C::Above2Below10, "kvcard11.exe"},
    {"하람", C::None, "kvcard12.exe"},
    {"해솔", C::Above2Below10, "kvcard07.exe"},
    {"별하", C::Above2Below10, "kvcard11.exe"},
    {"슬기", C::Above2Below10, "kvcard09.exe"},
    {"은솔", C::None, "kvcard12.exe"},
    {"늘품", C::Above2Below10, "kvcard10.exe"},
    {"단비", C::Above2Below10, "kvcard07.exe"},
    {"미리내", C::None, "kvcard13.exe"},
    {"보람", C::None, "kvcard13.exe"},
    {"새길", C::None, "kvcard02.exe"},
    {"여울", C::None, "kvcard03.exe"},
    {"윤슬", C::None, "kvcard13.exe"},
    {"초롱", C::None, "kvcard05.exe"},
};

constexpr DefaultRule kListeningRules[] = {
    {"라온", C::Above2, "kvlisten2.exe"},
    {"바다", C::Above2, "kvlisten2.exe"},
    {"사랑", C::Above2, ""},
    {"태양", C::Above2, ""},
    {"마루", C::None, "kvcard05.exe"},
};

constexpr DefaultRule kTempExamRules[] = {
    {"라온", C::Above2, "kvtemp2.exe"},
    {"바다", C::Above2, "kvtemp2.exe"},
    {"파랑", C::Above2, "kvtemp2.exe"},
};

struct DefaultTable {
    std::span<const DefaultRule> rules;
    const char* defaultProgram;
};

// TempExam breaks out to the final return, which also serves any value outside the three listed
// tasks.
DefaultTable defaultTable(ReaderTask task)
{
    switch (task) {
    case ReaderTask::CardReading: return {kCardRules, "kvcard.exe"};
    case ReaderTask::ListeningTest: return {kListeningRules, "kvlisten.exe"};
    case ReaderTask::TempExam: break;
    }
    return {kTempExamRules, "kvtemp.exe"};
}

constexpr const char* kNewReaderProgram = "bin/kvreader.exe";
// The two fragments returned by defaultExclusionPair and written as ExclusionPair=first|second.
constexpr const char* kExclusionPair[2] = {"새봄", "여자"};

// The parts of text between the separator, found on character boundaries.
std::vector<std::string> splitOn(std::string_view text, std::string_view separator)
{
    // Each part is trimmed. "a|b|" gives "a", "b" and an empty third part, and a text without the
    // separator gives one part. Callers reject the empty parts.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = txt::find(text, separator, from);
        if (at == std::string_view::npos) {
            parts.emplace_back(txt::trimmedView(text.substr(from)));
            return parts;
        }
        parts.emplace_back(txt::trimmedView(text.substr(from, at - from)));
        from = at + separator.size();
    }
}

}  // namespace

const ReaderChooser& readerChooser(ReaderTask task)
{
    // All three tasks are in kChoosers, so the fallback to the first row is reached only for a
    // value outside the enum.
    for (const ReaderChooser& c : kChoosers)
        if (c.task == task) return c;
    return kChoosers[0];
}

const ReaderChooser* findReaderChooser(std::string_view kind)
{
    // The kind is compared exactly, with case; an unknown kind gives nullptr.
    for (const ReaderChooser& c : kChoosers)
        if (c.kind == kind) return &c;
    return nullptr;
}

ReaderRuleTable defaultReaderRules(ReaderTask task)
{
    const DefaultTable source = defaultTable(task);
    ReaderRuleTable table;
    table.defaultProgram = source.defaultProgram;
    for (const DefaultRule& r : source.rules)
        table.rows.push_back({txt::fromUtf8(r.fragment), r.condition, r.program, r.programOtherCard});
    return table;
}

std::string_view defaultNewReaderProgram() { return kNewReaderProgram; }

std::pair<std::string, std::string> defaultExclusionPair()
{
    return {txt::fromUtf8(kExclusionPair[0]), txt::fromUtf8(kExclusionPair[1])};
}

bool parseReaderRule(std::string_view text, ReaderRule& rule)
{
    // Exactly three parts are required: "a|b" and "a|b|c|d" both fail, and so does an empty
    // fragment.
    const std::vector<std::string> parts = splitOn(text, "|");
    if (parts.size() != 3 || parts[0].empty()) return false;

    ReaderRule parsed;
    parsed.fragment = parts[0];
    const std::string& condition = parts[1];
    // An empty condition means None, so "x||kvcard.exe" parses. Any other word than the three
    // known ones fails.
    if (condition.empty() || txt::equalsIgnoreCase(condition, "none")) parsed.condition = C::None;
    else if (txt::equalsIgnoreCase(condition, "above2")) parsed.condition = C::Above2;
    else if (txt::equalsIgnoreCase(condition, "above2below10")) parsed.condition = C::Above2Below10;
    else return false;

    const std::string& outcome = parts[2];
    // An empty outcome fails, so "x|none|" is refused. "none" in any case leaves both program
    // fields empty.
    if (outcome.empty()) return false;
    if (!txt::equalsIgnoreCase(outcome, "none")) {
        // "p40,pOther" gives program p40 and programOtherCard pOther. "p," fails on its empty
        // part, and "a,b,c" fails on the count.
        const std::vector<std::string> programs = splitOn(outcome, ",");
        if (programs.size() > 2) return false;
        for (const std::string& p : programs)
            if (p.empty()) return false;
        parsed.program = programs[0];
        if (programs.size() == 2) parsed.programOtherCard = programs[1];
    }
    // The rule is built in a local, so a failed parse leaves the caller's rule untouched.
    rule = std::move(parsed);
    return true;
}

// Example: {"x", Above2Below10, "a.exe", "b.exe"} gives "x|above2below10|a.exe,b.exe".
std::string formatReaderRule(const ReaderRule& rule)
{
    std::string text = rule.fragment + "|";
    switch (rule.condition) {
    case C::None: text += "none"; break;
    case C::Above2: text += "above2"; break;
    case C::Above2Below10: text += "above2below10"; break;
    }
    text += "|";
    // With no program the outcome is "none", and programOtherCard is not written even when it is
    // set.
    if (rule.program.empty()) return text + "none";
    text += rule.program;
    if (!rule.programOtherCard.empty()) text += "," + rule.programOtherCard;
    return text;
}

}  // namespace shell
