// The three card-reader choosers of the main window: 카드리더작업
// (StartCardReader), 듣기평가작업 (StartListeningReader) and 임시고사성적처리
// (StartTempExamReader). Schools that use the new card-reader program get it
// with the argument of the task; every other school gets an older program,
// picked by the first rule whose school-name fragment and reader condition
// hold. The rules, the exclusion pair and the program names are
// configuration (Site.ini, site_settings.h); their defaults are the tables
// of card_reader.cpp.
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

// The card type of the year's school record: CTYPE of the first record with
// a school name; 0 without the file or such a record. A damaged table throws.
int queryCardType();

// The school-name fragments of Reader_new_List.txt in the ini folder, one per
// line, trimmed; blank lines dropped; a missing file is an empty list.
std::vector<std::string> readNewReaderList();

// Runs a chooser (the handlers of N6/AdvToolButton1, N7/AdvToolButton7 and N21).
void runReaderChooser(ReaderTask task);
// By the kind named in the menu table; false for an unknown kind.
bool runReaderChooser(std::string_view kind);

void StartCardReader();
void StartListeningReader();
void StartTempExamReader();

}  // namespace shell
