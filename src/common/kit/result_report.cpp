/*
 * Builds the result report of an import and shows it. Skipped rows are grouped by reason in the
 * order each reason first comes up, and each entry counts its rows and keeps at most kExamples
 * labels. text() renders the heading, the saved count, the total skipped and one line per reason.
 * showResultReport passes that text to the message box, unless a ScopedResults has set the
 * file-wide g_scripted pointer; then the report is stored instead. showSaveResult builds a report
 * from a SaveResult when the save ran and has a report heading.
 */
#include "common/kit/result_report.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "data/save_result.h"

#include <algorithm>

namespace kit {
namespace {

// The ScriptedResults in use. It is null while no ScopedResults is alive, so reports reach the
// message box. A nested scope restores the outer one when it ends.
ScriptedResults* g_scripted = nullptr;

// The entry of a reason, added at the end when it first comes up.
ResultReport::Skipped& entryFor(std::vector<ResultReport::Skipped>& skipped, const std::string& reasonCp949)
{
    // Reasons match by their exact CP949 bytes, so two spellings of one reason make two entries.
    auto it = std::find_if(skipped.begin(), skipped.end(),
                           [&](const ResultReport::Skipped& s) { return s.reason == reasonCp949; });
    // Inserting at the end keeps the first-seen order. The returned reference is only good until
    // the next insert.
    if (it == skipped.end()) it = skipped.insert(skipped.end(), ResultReport::Skipped{reasonCp949, 0, {}});
    return *it;
}

}  // namespace

void ResultReport::skip(const char* reasonUtf8, const std::string& exampleCp949)
{
    skipCp949(txt::fromUtf8(reasonUtf8), exampleCp949);
}

void ResultReport::skipCp949(const std::string& reasonCp949, const std::string& exampleCp949)
{
    ResultReport::Skipped& entry = entryFor(skipped, reasonCp949);
    ++entry.count;
    // Every row is counted, but only the first five labels are kept. An empty label counts the row
    // and keeps no example.
    if (!exampleCp949.empty() && entry.examples.size() < kExamples) entry.examples.push_back(exampleCp949);
}

void ResultReport::skipMany(const std::string& reasonCp949, int count)
{
    if (count <= 0) return;
    ResultReport::Skipped& entry = entryFor(skipped, reasonCp949);
    // No examples are added, so text() shows such a reason without a parenthesis.
    entry.count += count;
}

int ResultReport::skippedCount() const
{
    int n = 0;
    for (const Skipped& s : skipped) n += s.count;
    return n;
}

int ResultReport::skippedFor(const std::string& reasonCp949) const
{
    for (const Skipped& s : skipped)
        if (s.reason == reasonCp949) return s.count;
    return 0;
}

std::string ResultReport::text() const
{
    std::string out = heading.empty() ? std::string() : heading + "\n";
    out += txt::fromUtf8("저장한 자료: ") + std::to_string(saved) + txt::fromUtf8("건");
    // With nothing skipped, the text is only the heading and the saved count.
    if (skipped.empty()) return out;
    out += "\n" + txt::fromUtf8("건너뛴 자료: ") + std::to_string(skippedCount()) + txt::fromUtf8("건");
    for (const Skipped& s : skipped) {
        out += "\n  - " + s.reason + ": " + std::to_string(s.count) + txt::fromUtf8("건");
        if (s.examples.empty()) continue;
        out += " (";
        for (std::size_t i = 0; i < s.examples.size(); ++i) out += (i ? ", " : "") + s.examples[i];
        // For example, a count of 7 with five examples ends in ", ...", while a count of 3 with
        // three examples does not.
        if (static_cast<std::size_t>(s.count) > s.examples.size()) out += ", ...";
        out += ")";
    }
    return out;
}

void showResultReport(const ResultReport& report, const char* captionUtf8)
{
    showResultReport(report, txt::fromUtf8(captionUtf8), os::MB_OK | os::MB_ICONINFORMATION);
}

void showResultReport(const ResultReport& report, const std::string& captionCp949, int flags)
{
    if (g_scripted) {
        g_scripted->shown.push_back(report);
        return;
    }
    message(report.text(), captionCp949, flags);
}

void showSaveResult(const data::SaveResult& result)
{
    if (result.saved() && !result.reportHeading.empty()) {
        ResultReport report;
        report.heading = result.reportHeading;
        report.saved = result.written;
        // Each skip entry is merged through skipMany, so repeated reasons add up and counts of 0
        // or less vanish.
        for (const data::SaveResult::Skip& s : result.skipped) report.skipMany(s.reason, s.count);
        showResultReport(report, result.notice.caption, result.notice.flags);
        return;
    }
    if (!result.notice.empty()) show(result.notice);
}

// The pointer that was in use is kept so the destructor can put it back.
ScopedResults::ScopedResults(ScriptedResults& results) : previous_(g_scripted) { g_scripted = &results; }

ScopedResults::~ScopedResults() { g_scripted = previous_; }

}  // namespace kit
