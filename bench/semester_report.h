// The semester-grade report the benchmarks load: one class of 35 students
// and 12 subjects in two blocks of six, as UTF-8 JSON rows for the tests'
// generator, and the subname.dbf that names those subjects.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/year_context.h"

#include <string>
#include <vector>

namespace bench {

constexpr int kReportStudents = 35;
constexpr int kReportSubjects = 12;
inline const char* const kReportSubjectNames[kReportSubjects] = {
    "국어", "수학", "영어", "한국사", "통합사회", "통합과학", "과학탐구실험", "체육", "음악", "미술", "기술가정", "정보"};

inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The title of class cls's report.
inline std::string semesterReportTitle(int cls)
{
    return "2024학년도 1학기 인문계열 2학년 " + std::to_string(cls) + "반 학기말성적종합일람표";
}

// Class cls's report; its scores move with scoreShift, so that reports of
// different classes differ.
inline std::string semesterReportJson(int cls, int scoreShift)
{
    const char* names[] = {"김민준", "이서연", "박지호", "최수아", "정예준", "강하은", "조도윤"};
    std::string rows = "[[" + quoted(semesterReportTitle(cls)) + "]";
    for (int block = 0; block < 2; ++block) {
        rows += ",[\"번호\",\"성명\",\"교과목\"";
        for (int s = 0; s < 6; ++s)
            rows += "," + quoted(kReportSubjectNames[block * 6 + s] + std::string(block ? "" : "(공통)"));
        rows += "]";
        for (int n = 1; n <= kReportStudents; ++n) {
            rows += ",[" + std::to_string(n) + "," + quoted(names[n % 7]) + ",\"점수\"";
            for (int s = 0; s < 6; ++s) rows += "," + std::to_string(40 + (scoreShift + n * 3 + s * 11) % 60) + ".5";
            rows += "],[null,null,\"성취도(석차등급)\"";
            for (int s = 0; s < 6; ++s) rows += "," + std::to_string(1 + (n + s) % 9);
            rows += "],[null,null,\"석차/수강자수\"";
            for (int s = 0; s < 6; ++s) rows += ",\"" + std::to_string(n) + "(1)/35\"";
            rows += "]";
        }
        rows += ",[\"과목평균(표준편차)\",null,null";
        for (int s = 0; s < 6; ++s) rows += ",\"72.3(15.2)\"";
        rows += "]";
    }
    return rows + "]";
}

// subname.dbf of the year with the report's 12 subjects (codes 1 to 12).
inline void writeReportSubjects(const data::YearContext& year)
{
    std::vector<std::vector<std::string>> subjects;
    for (int s = 0; s < kReportSubjects; ++s)
        subjects.push_back({"1", "2", txt::fromUtf8(kReportSubjectNames[s]), std::to_string(s + 1), "", "4", "0", "1",
                            std::to_string(s + 1), "1", "1"});
    dbf::createTable(year.dataDir() + "subname.dbf", data::subnameFields(), subjects);
}

}  // namespace bench
