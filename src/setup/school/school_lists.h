// The fixed lists of the school and rules windows (CP949 texts, item 0
// first) and the table of the rules window's boxes: which list each box
// shows and which value of the school record it holds.
#pragma once

#include "common/kit/form_kit.h"
#include "data/school/school_record.h"

#include <string>
#include <vector>

namespace setup {

const std::vector<std::string>& absenceRuleItems();   // list A, 11 items
const std::vector<std::string>& allAbsentRuleItems(); // list B, 18 items
const std::vector<std::string>& talentRuleItems();    // list C, 21 items
const std::vector<std::string>& subjectAwardBases();  // awards 1 and 3
const std::vector<std::string>& gradeAwardBases();    // awards 2 and 4
const std::vector<std::string>& examLabels();         // the nine exams, GOSA1..GOSA9
const std::vector<std::string>& readerModelItems();   // 13 models; items 9..12 are scanners
const std::vector<std::string>& portItems();          // COM1..COM4
const std::vector<std::string>& speedItems();         // 9600, 19200, 38400
const std::vector<std::string>& parityItems();
const std::vector<std::string>& dataBitItems();
const std::vector<std::string>& stopBitItems();
const std::vector<std::string>& screenItems();        // card-reading screen size
const std::vector<std::string>& totalMethodItems();   // BANGSIK 1, 2
const std::vector<std::string>& roundingItems();      // GITA 1..4
const std::vector<std::string>& cardTypeItems();      // 66 card types, item i = type i + 1

inline constexpr int kCardTypeCount = 66;
inline constexpr int kOwnSheetCardType = 62;   // the school's own sheet: 카드종류수 shown
inline constexpr int kLastReaderModel = 8;     // items above are scanners, never stored in RTYPE

// The boxes of the rules window that hold one value of the record each, in
// the window's order.
const std::vector<kit::BoxEntry<data::School>>& ruleBoxes();   // the 14 boxes

// Award thresholds: the rules window's threshold entry keeps the first three
// characters of the typed text for awards 1 and 4 and the first two for
// awards 2 and 3, reads them by their leading digits and caps at 100.
int awardThresholdFromText(int award, std::string_view text);

}  // namespace setup
