// "기존 학적 초기화" of the register import window: the question, and the
// reset of the year's student.dbf from the ini folder's empty template with
// the message that follows it.
//
// Texts are CP949.
#pragma once

#include "data/notice.h"
#include "data/save_result.h"

namespace data {
class YearContext;
}

namespace imports {

// The question asked first (caption "초기화", Yes / No with the question
// icon); only Yes resets.
data::Notice RosterResetQuestion();

// Copies the template over the roster through a temporary file and a rename;
// the result's notice is the message to show: "초기화가 완료 되었습니다." when
// the copy was made, else a message saying that the template is missing or
// that the copy failed (the roster is then as it was).
data::SaveResult ResetRoster(const data::YearContext& year);

}  // namespace imports
