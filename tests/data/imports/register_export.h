// The NEIS register export the register import's tests read, of the logic
// and of the window alike.
#pragma once

#include <string>

namespace registertest {

// A NEIS register export of seven students: a title and a date line, the
// header line, spacer columns after the name and after the postal code
// (empty in the header too), an empty postal code, a change date stored as a
// date cell, one department that no part carries (인문사회), and a count
// line. Without a department column the 학과 cells are left out.
inline std::string registerJson(bool departmentColumn)
{
    const auto line = [&](const std::string& head, const char* department, const std::string& tail) {
        return "[" + head + (departmentColumn ? std::string(", ") + department : std::string()) + ", " + tail + "],";
    };
    return std::string("[[\"학적현황조회\"], [\"2024학년도\", null, \"출력일자: 2024.08.01\"],")
           + line(R"("재학구분", "학적변동", "변동일자", "학년")", R"("학과")",
                  R"("반", "번호", "성명", null, "우편번호", null, "주소")")
           + line(R"("재학", "입학", "2024.03.02", 1)", R"("인문계열")",
                  R"(1, 1, "김민준", null, "03154", null, "서울특별시 종로구 세종대로 1")")
           + line(R"("재학", "편입학", "2024.04.15", 1)", R"("인문사회")",
                  R"(1, 2, "이서연", null, null, null, "부산광역시 중구 중앙대로 2")")
           + line(R"("재학", "복학", "2024.03.04", 1)", R"("인문계열")",
                  R"(1, 3, "박지호", null, "41911", null, "대구광역시 중구 공평로 3")")
           + line(R"("재학아님", "제적", "2024.05.01", 2)", R"("인문계열")",
                  R"(1, 4, "최수아", null, "61945", null, "광주광역시 서구 내방로 4")")
           + line(R"("재학아님", "전출", "2024.03.10", 2)", R"("인문계열")",
                  R"(1, 5, "정예준", null, "35242", null, "대전광역시 서구 둔산로 5")")
           + line(R"("재학아님", "자퇴", "2024.07.01", 2)", R"("인문계열")",
                  R"(1, 6, "강하은", null, "44675", null, "울산광역시 남구 중앙로 6")")
           + line(R"("재학", "입학", {"date": "2024-03-02"}, 3)", R"("인문계열")",
                  R"(2, 75, "조도윤", null, "24266", null, "강원특별자치도 춘천시 7")")
           + "[\"계\", null, null, null, null, null, 7]]";
}

}  // namespace registertest
