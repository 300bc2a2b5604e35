// The steps that follow the processing year, run by the start-up after the
// login and again by the year window's 설정, so a new year gets exactly what
// a start in it would give.
#pragma once

#include <functional>

namespace shell {

// dataDir and processYearText from processYear (the folder is created when
// missing); the fallback copy when the folder has no school.dbf; the school
// and part values of the year context put back as at program load, so
// nothing of a year left behind stays in use; the school values (no
// school.dbf: "먼저 학교 기본자료를 입력하세요!!" and the program ends); the
// parts (no partname.dbf: "먼저 계열명을 입력하세요!!" and the program ends); the card configuration; with a main
// window, its caption and the items that depend on the school and the
// installation; then settingsRead (when given); the clean-ups. A damaged
// table raises its error and the steps after it do not run.
void loadProcessingYear(const std::function<void()>& settingsRead = {});

}  // namespace shell
