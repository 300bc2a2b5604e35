// What a score-file save did, for the import's result report.
#pragma once

#include <string>
#include <vector>

namespace scorefiles {

struct SaveOutcome {
    bool ok = true;               // false: refused or failed, see message
    std::string message;          // why (Korean, UTF-8); empty when ok
    bool created = false;         // a file was made by this save
    int written = 0;              // records written (students, or records over all files of a save)
    int skippedOutsideRange = 0;  // students without a record: class outside the range, number not 1..80
    std::vector<int> withoutRecord;   // their numbers, in the order given (the semester writer)
    // Every file's students without a record, file by file in the order
    // written (the semester writer: its g-, q- and h-file).
    struct MissingRecord {
        std::string fileName;
        int number = 0;
        bool operator==(const MissingRecord&) const = default;
    };
    std::vector<MissingRecord> missingRecords;
};

}  // namespace scorefiles
