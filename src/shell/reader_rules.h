// The card-reader choosers' rules as data: the three choosers, the rules
// that pick an older card-reader program by school-name fragment and reader
// condition, their defaults, and a rule written as one Site.ini value.
// site_settings.h reads them from Site.ini; card_reader.h runs them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

enum class ReaderTask { CardReading, ListeningTest, TempExam };

// The reader-model condition of a rule, on readerType (RTYPE of the school record).
enum class ReaderCondition { None, Above2, Above2Below10 };

struct ReaderRule {
    std::string fragment;          // school-name fragment, CP949, not empty
    ReaderCondition condition = ReaderCondition::None;
    std::string program;           // path relative to the program folder; empty: the rule starts nothing
    std::string programOtherCard;  // not empty: a card-type rule, program when cardType is 40, this one otherwise
};

struct ReaderRuleTable {
    std::vector<ReaderRule> rows;
    std::string defaultProgram;    // for a school no rule decides
};

// What tells the three choosers apart.
struct ReaderChooser {
    ReaderTask task;
    std::string_view kind;           // target of the menu rows: "card", "listening", "tempexam"
    std::string_view argument;       // of the new program: "1", "3", "2"
    std::string_view rulesSection;   // of Site.ini
    bool newReaderCardType66;        // card type 66 counts as a new-reader card type
    bool usesExclusionPair;
};

const ReaderChooser& readerChooser(ReaderTask task);
const ReaderChooser* findReaderChooser(std::string_view kind);

// Defaults of the configuration (CP949 fragments).
ReaderRuleTable defaultReaderRules(ReaderTask task);
std::string_view defaultNewReaderProgram();                        // "bin/..."
std::pair<std::string, std::string> defaultExclusionPair();

// A rule written as "fragment|condition|outcome": condition "none" (or
// empty), "above2" or "above2below10"; outcome "none" (no program), a
// program path, or "program40,programOther" (by card type). Returns false,
// leaving rule alone, when the text is not such a rule.
bool parseReaderRule(std::string_view text, ReaderRule& rule);
std::string formatReaderRule(const ReaderRule& rule);

}  // namespace shell
