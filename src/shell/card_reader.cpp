/*
 * Chooses and starts the card-reader program of a task. runReaderChooser needs a school name. It
 * starts the new program with the chooser's argument when the school is listed, its card type is a
 * new one or the reader model is new, as long as that program file is found. Otherwise it walks
 * the site's reader rules in order and starts the first match's program, or the rules' default
 * when none matches. The year context, Site.ini, the ReaderSet ini and Reader_new_List.txt supply
 * the inputs.
 */
#include "shell/card_reader.h"

#include "base/fileops.h"
#include "base/settings/readerset.h"
#include "base/text/cp949.h"
#include "common/system/platform.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "shell/programs.h"
#include "shell/site_settings.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace shell {
namespace {

using C = ReaderCondition;

// Card types read by the new program, for every chooser; 66 for card reading only.
constexpr int kNewReaderCardTypes[] = {43, 44, 45, 59, 61, 62, 63, 64, 65};
// [Set] Reader of the new reader models, compared as whole text.
constexpr const char* kNewReaderModels[] = {"7", "9", "10", "11"};
// School addresses whose schools use the new program.
constexpr const char* kNewReaderRegions[] = {"울산", "부산", "양산"};

bool conditionHolds(ReaderCondition condition)
{
    const int readerType = data::yearContext().readerType();
    switch (condition) {
    case C::None: return true;
    // Reader type 5 meets both conditions, while 12 meets only Above2.
    case C::Above2: return readerType > 2;
    case C::Above2Below10: return readerType > 2 && readerType < 10;
    }
    // Reached only for a value outside the listed conditions.
    return false;
}

bool newReaderCardType(const ReaderChooser& chooser, int type)
{
    // Type 66 counts only for choosers that set newReaderCardType66.
    if (chooser.newReaderCardType66 && type == 66) return true;
    return std::find(std::begin(kNewReaderCardTypes), std::end(kNewReaderCardTypes), type) !=
           std::end(kNewReaderCardTypes);
}

bool newReaderSchool(const ReaderChooser& chooser, const SiteSettings& site)
{
    const data::YearContext& context = data::yearContext();
    bool listed = false;
    // Every fragment is tried; any one found in the school name lists the school.
    for (const std::string& fragment : readNewReaderList())
        if (txt::contains(context.schoolName(), fragment)) listed = true;
    if (chooser.usesExclusionPair) {
        const auto [first, second] = site.exclusionPair();
        // A name containing both texts of the pair is unlisted again, though a region match below
        // still lists it.
        if (txt::contains(context.schoolName(), first) && txt::contains(context.schoolName(), second)) listed = false;
    }
    for (const char* region : kNewReaderRegions)
        if (txt::contains(context.schoolAddress(), txt::fromUtf8(region))) listed = true;
    return listed;
}

bool newReaderModel()
{
    // The reader text must equal a model exactly: "10" matches, "1" or "100" does not.
    const std::string reader = ini::ReaderSet::inFolder(data::yearContext().iniDir()).readerText();
    for (const char* model : kNewReaderModels)
        if (reader == model) return true;
    return false;
}

}  // namespace

int queryCardType()
{
    const data::YearContext& context = data::yearContext();
    // Without the school table the type is 0, which is not a new card type.
    if (!data::schoolTableExists(context)) return 0;
    return data::readNamedSchoolCardType(context);
}

std::vector<std::string> readNewReaderList()
{
    std::vector<std::string> fragments;
    const std::string path = fileops::findCaseInsensitive(data::yearContext().iniDir(), "Reader_new_List.txt");
    if (path.empty()) return fragments;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t from = 0;
    // The <= test also reads the text after the last newline: "a\nb" gives "a" and "b", and once
    // from passes the end the loop stops.
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string fragment = txt::trim(std::string_view(text).substr(from, end - from));
        if (!fragment.empty()) fragments.push_back(std::move(fragment));
        from = end + 1;
    }
    return fragments;
}

void runReaderChooser(ReaderTask task)
{
    auto& sys = os::platform();
    const data::YearContext& context = data::yearContext();
    const ReaderChooser& chooser = readerChooser(task);
    if (context.schoolName().empty()) {
        sys.showMessage(txt::fromUtf8("학교 정보를 입력 후 실행해 주십시요.!"));
        return;
    }
    const int schoolCardType = queryCardType();
    const SiteSettings site = SiteSettings::inFolder(context.iniDir());

    const std::string newProgram = site.newReaderProgram();
    const std::vector<std::string> newArgs{std::string(chooser.argument)};
    // When the new program's file is not found, the model test and then the rules still run.
    if (newReaderSchool(chooser, site) || newReaderCardType(chooser, schoolCardType)) {
        if (!programFilePath(newProgram).empty()) {
            startProgramFile(newProgram, newArgs);
            return;
        }
    }
    if (newReaderModel() && !programFilePath(newProgram).empty()) {
        startProgramFile(newProgram, newArgs);
        return;
    }

    const ReaderRuleTable rules = site.readerRules(task);
    for (const ReaderRule& rule : rules.rows) {
        if (!txt::contains(context.schoolName(), rule.fragment) || !conditionHolds(rule.condition)) continue;
        // A matching rule with no program ends the chooser without starting anything, not even the
        // default.
        if (rule.program.empty()) return;
        const std::string& program =
            rule.programOtherCard.empty() || context.cardType() == 40 ? rule.program : rule.programOtherCard;
        startProgramFile(program, {});
        return;
    }
    startProgramFile(rules.defaultProgram, {});
}

bool runReaderChooser(std::string_view kind)
{
    const ReaderChooser* chooser = findReaderChooser(kind);
    if (!chooser) return false;
    runReaderChooser(chooser->task);
    return true;
}

void StartCardReader() { runReaderChooser(ReaderTask::CardReading); }
void StartListeningReader() { runReaderChooser(ReaderTask::ListeningTest); }
void StartTempExamReader() { runReaderChooser(ReaderTask::TempExam); }

}  // namespace shell
