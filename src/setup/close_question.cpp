/*
 * Puts a failed store to the user: the error's text, then whether to close anyway. Only a thrown
 * std::exception leads to the question.
 */
#include "setup/close_question.h"

#include "common/kit/form_kit.h"
#include "common/text/cp949.h"

#include <exception>

namespace setup {

bool askCloseWithoutSaving(const std::string& reasonCp949, int icon)
{
    // The reason comes first and the question follows on a new line; an empty reason leaves only a
    // blank first line.
    const std::string question = reasonCp949 + "\n" + kit::cp("저장하지 않고 닫으시겠습니까?");
    return kit::message(question, kit::cp("사용자 확인"), os::MB_YESNO | icon) == os::IDYES;
}

bool storeOrAskToClose(const std::function<void()>& store)
{
    std::string reason;
    try {
        store();
        return true;
    } catch (const std::exception& e) {
        // The table layer and the settings files speak Korean in UTF-8.
        reason = txt::messageFromUtf8(e.what());
    }
    // Reached only when store() threw; Yes lets the window close.
    return askCloseWithoutSaving(reason, os::MB_ICONSTOP);
}

}  // namespace setup
