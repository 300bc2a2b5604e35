/*
 * Builds the reset question and turns the result of data::ResetRosterFromTemplate into the message
 * shown after the reset.
 */
#include "data/imports/roster_reset.h"

#include "base/text/cp949.h"
#include "data/roster/student_table.h"

namespace imports {

data::Notice RosterResetQuestion()
{
    return data::boxNotice(
        txt::fromUtf8("학생명렬표를 전체 초기화 하시겠습니까?\n초기화시 명렬표는 복구 불가능합니다."),
        txt::fromUtf8("초기화"), data::MB_YESNO | data::MB_ICONQUESTION);
}

data::SaveResult ResetRoster(const data::YearContext& year)
{
    data::SaveResult r = data::ResetRosterFromTemplate(year);
    if (r.saved()) {
        r.notice = data::boxNotice(txt::fromUtf8("초기화가 완료 되었습니다."), txt::fromUtf8("사용자 확인"), data::MB_OK);
        return r;
    }
    // A refused reset gets the missing-template text and any other failure the general one. Both
    // texts are put before the notice text the reset returned.
    const char* const what = r.refused() ? "빈 학생명렬표 파일이 없어 초기화하지 못했습니다. 명렬표는 그대로입니다.\n"
                                         : "학생명렬표를 초기화하지 못했습니다. 명렬표는 그대로입니다.\n";
    r.notice = data::boxNotice(txt::fromUtf8(what) + r.notice.text, txt::fromUtf8("초기화"), data::MB_OK | data::MB_ICONSTOP);
    return r;
}

}  // namespace imports
