// The performance item file of one exam, part, grade and subject, as the
// performance import fills one item column of it.
//
// A score writes ITEMk as "%8.2f" of the score + 0.0001 (two decimals in a
// field declared with four), then the record's CHONG and AVER over the items
// present (first or eighth byte 0x21..0x7F), each read from its 8 bytes:
// CHONG their sum, AVER the sum over their count (over 1 when none), both
// "%8.2f" of the value + 0.0001. An entry without a score blanks ITEMk, and
// CHONG and AVER are made again over the items left (blank, as an empty
// field is, when no item is left). The item's name goes
// into ITEMNAME of the record k - 1 (the first class's number k): its first
// 16 bytes (never half a character), trimmed, padded with blanks to 20. The
// items are read and written in one batch of the slot file: one lock for the
// reads and the writes, every record the save patches read once and checked
// (BAN and BUN) before anything is written, each record written once with
// its item, CHONG and AVER together (so a crash leaves it old or new), one
// sync after the last write.
#pragma once

#include "data/save_result.h"
#include "data/scorefiles/score_layouts.h"

#include <optional>
#include <string>
#include <vector>

namespace scorefiles {

struct PerformanceEntry {
    int cls = 0;
    int number = 0;
    std::optional<double> score;   // nullopt: the item is blanked
};

// Writes item (1..20) for the entries in order, then the item's name (CP949),
// into the performance item file of key in dataDir, creating it with the
// records of range when missing. Entries without a record place in range
// are skipped and counted as SaveExamScores counts them. Refused with
// nothing written as SaveExamScores
// is: a grade without classes, a value (item, CHONG or AVER) that does not
// fit, a file whose range does not cover range, a record that holds another
// student.
data::SaveResult SavePerformanceItem(const std::string& dataDir, const ExamSubjectKey& key,
                                     const data::ClassRange& range, int item, const std::string& itemName,
                                     const std::vector<PerformanceEntry>& entries);

// CHONG and AVER of a record's 20 item fields (160 bytes), by the rule above.
struct ItemTotals {
    double total = 0;
    double average = 0;
    int present = 0;   // items present
};
ItemTotals itemTotals(std::string_view items);

}  // namespace scorefiles
