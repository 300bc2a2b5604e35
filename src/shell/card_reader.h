// The three card-reader choosers of the main window: 카드리더작업
// (StartCardReader), 듣기평가작업 (StartListeningReader) and 임시고사성적처리
// (StartTempExamReader). Schools that use the new card-reader program get it
// with the argument of the task; every other school gets an older program,
// picked by the first rule whose school-name fragment and reader condition
// hold. The rules, the exclusion pair and the program names are
// configuration (Site.ini, site_settings.h); their defaults and the text of
// a rule are reader_rules.h.
#pragma once

#include "shell/reader_rules.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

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
