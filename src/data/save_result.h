// What a save did, as every save of the data floor tells it: whether it
// saved, was refused before writing anything, or failed part way; how much
// it wrote; what it left out and why; and the notice the window shows about
// it (CP949, like every Notice).
//
// A window shows a result through one helper of the kit (kit::showSaveResult):
// a save that ran shows its report of counts when it has a report heading,
// otherwise its notice as it stands; a refused or failed one shows its
// notice.
#pragma once

#include "data/notice.h"

#include <string>
#include <string_view>
#include <vector>

namespace data {

struct SaveResult {
    enum class Outcome {
        Saved,     // the save ran to its end (it may have written nothing)
        Refused,   // stopped before anything was written; the notice says why
        Failed,    // a write failed; what was written before it stays, the notice says what
    };

    // What the save left out for one reason.
    struct Skip {
        std::string reason;               // CP949, as the messages name it
        int count = 0;
        std::vector<std::string> names;   // CP949: who or what, where the messages name them
        std::vector<int> numbers;         // students' numbers, where a save knows them by number only
        bool operator==(const Skip&) const = default;
    };

    // Figures a save counts beside `written`, where its messages name them
    // apart (left 0 by the saves that do not).
    struct Figures {
        int scores = 0;     // the sheet imports: students given a score
        int absences = 0;   // the written exam: students given an absence code
        int blanked = 0;    // the performance import: students whose item was emptied
        int updated = 0;    // the student register: students found and written over
        int added = 0;      // the student register: students added
        int subjects = 0;   // the semester grades: subjects with at least one student written
        int students = 0;   // the semester grades: students with at least one subject written
        // The student register: students written from several lines of the
        // grid (the last line's values stay), "2학년 3반 5번 김민준(12, 40번째 줄)".
        std::vector<std::string> repeated;
        bool operator==(const Figures&) const = default;
    };

    Outcome outcome = Outcome::Saved;
    int written = 0;          // what was written, in the save's own unit (records, students, files)
    bool created = false;     // the save made what it wrote into (a file, a row)
    std::string fileName;     // the file written, where a save writes one
    std::vector<Skip> skipped;   // by reason, in the order the messages name them
    Figures figures;
    Notice notice;            // what the window shows; empty: nothing
    // Set on a save that ran: the window shows the report of its counts
    // (this heading, the written count, the skipped by reason) under the
    // notice's caption and flags, in place of the notice.
    std::string reportHeading;

    bool saved() const { return outcome == Outcome::Saved; }
    bool refused() const { return outcome == Outcome::Refused; }
    bool failed() const { return outcome == Outcome::Failed; }

    // Something left out for a reason: `count` more, with a name (CP949)
    // when given. A count of 0 or less adds nothing.
    void skip(const std::string& reason, int count = 1, std::string name = {})
    {
        if (count <= 0) return;
        Skip* entry = nullptr;
        for (Skip& s : skipped)
            if (s.reason == reason) entry = &s;
        if (!entry) entry = &skipped.emplace_back(Skip{reason, 0, {}, {}});
        entry->count += count;
        if (!name.empty()) entry->names.push_back(std::move(name));
    }
    // What was left out for a reason (nullptr: nothing).
    const Skip* skippedFor(std::string_view reason) const
    {
        for (const Skip& s : skipped)
            if (s.reason == reason) return &s;
        return nullptr;
    }
    int skippedCount(std::string_view reason) const
    {
        const Skip* s = skippedFor(reason);
        return s ? s->count : 0;
    }
    int skippedTotal() const
    {
        int n = 0;
        for (const Skip& s : skipped) n += s.count;
        return n;
    }
    // The names left out for a reason, in the order given.
    std::vector<std::string> skippedNames(std::string_view reason) const
    {
        const Skip* s = skippedFor(reason);
        return s ? s->names : std::vector<std::string>{};
    }

    // A save refused before anything was written, telling why.
    static SaveResult refusal(Notice why)
    {
        SaveResult r;
        r.outcome = Outcome::Refused;
        r.notice = std::move(why);
        return r;
    }
};

}  // namespace data
