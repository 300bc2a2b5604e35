// The result report of an import: how many rows it saved and how many it
// skipped, by reason, so nothing is left out without a word.
//
//   kit::ResultReport report;
//   for (...) {
//       if (outside) { report.skip("반 범위 밖", label); continue; }
//       ...; ++report.saved;
//   }
//   kit::showResultReport(report, "사용자 확인");
//
// The report goes through the message box seam unless a test put a
// ScriptedResults in use, which keeps the reports themselves.
#pragma once

#include <string>
#include <vector>

namespace data {
struct SaveResult;
}

namespace kit {

struct ResultReport {
    struct Skipped {
        std::string reason;                  // CP949
        int count = 0;
        std::vector<std::string> examples;   // CP949: the first few rows skipped for it
    };
    std::string heading;                     // CP949: lines shown above the counts (none when empty)
    int saved = 0;
    std::vector<Skipped> skipped;            // in the order the reasons first came up

    static constexpr std::size_t kExamples = 5;

    // One row skipped for a reason (UTF-8 literal or CP949 text), with the
    // row's label (CP949) to show among the first few.
    void skip(const char* reasonUtf8, const std::string& exampleCp949 = {});
    void skipCp949(const std::string& reasonCp949, const std::string& exampleCp949 = {});
    // `count` rows skipped for a reason (CP949), known by their number only;
    // a count of 0 or less adds nothing.
    void skipMany(const std::string& reasonCp949, int count);
    int skippedCount() const;
    int skippedFor(const std::string& reasonCp949) const;
    // The lines the user reads (CP949): the heading, the saved count, then
    // the skipped count and one line per reason with its first rows.
    std::string text() const;
};

// Shows the report (OK, information icon, the caption given as UTF-8).
void showResultReport(const ResultReport& report, const char* captionUtf8);
// The same under a caption (CP949) and message box flags of the caller's.
void showResultReport(const ResultReport& report, const std::string& captionCp949, int flags);

// Shows what a save did, as every window shows it: a save that ran and has a
// report heading shows its result report (the heading, the written count,
// the skipped counts by reason) under its notice's caption and flags; any
// other save shows its notice as it stands (a refusal, a failure, an end
// message), and nothing when it has none.
void showSaveResult(const data::SaveResult& result);

// The scripted double: keeps every report shown while it is in use.
struct ScriptedResults {
    std::vector<ResultReport> shown;
};

class ScopedResults {
public:
    explicit ScopedResults(ScriptedResults& results);
    ~ScopedResults();
    ScopedResults(const ScopedResults&) = delete;
    ScopedResults& operator=(const ScopedResults&) = delete;

private:
    ScriptedResults* previous_;
};

}  // namespace kit
