// The semester-grade import's tests: a year folder with parts and subjects,
// and class reports shaped as the NEIS semester-end grade report is (title
// line, blocks of subjects with a header line, three lines a student, the
// averages line), given as rows for the tests' sheet generator or as a sheet
// in memory.
#pragma once

#include "base/text/cp949.h"
#include "data/imports/semester_grids.h"
#include "data/sheet/read_sheet.h"
#include "data/sheet/sheet.h"
#include "data/sheet_files.h"
#include "data/subjects/subject_fixture.h"
#include "data/year_context.h"
#include "tools/test_support.h"
#include "tools/year_folder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace semestertest {

using testsupport::k;
inline std::string k(const std::string& utf8) { return txt::fromUtf8(utf8); }
inline std::string u(const std::string& cp949) { return txt::toUtf8(cp949); }

// Part 1 "인문계열" with classes 1..8 in every grade; part 2 "자연계열" with
// no classes in grade 3; part 3 "인문" (contained in part 1's name); part 4
// without a name. Subjects of part 1, grade 2.
class SemesterYear : public ::testing::Test {
protected:
    void SetUp() override
    {
        year.setMaxPartCount(4);
        year.setPart({1, k("인문계열"), "", {{{1, 8}, {1, 8}, {1, 8}}}});
        year.setPart({2, k("자연계열"), "", {{{1, 4}, {3, 7}, {0, 0}}}});
        year.setPart({3, k("인문"), "", {{{1, 2}, {1, 2}, {1, 2}}}});
        year.setPart({4, "", "", {{{1, 1}, {1, 1}, {1, 1}}}});
        subjecttest::writeSubjects(year.dataDir(), subjects());
    }

    static std::vector<subjecttest::Row> subjects()
    {
        const char* names[] = {"국어", "수학", "영어", "한국사", "통합사회", "통합과학",
                               "창의적체험", "체육", "음악", "미술", "기술가정", "정보"};
        std::vector<subjecttest::Row> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back({"1", "2", names[i], std::to_string(i + 1), "", "4", "0", "1", std::to_string(i + 1), "1", "1"});
        rows.push_back({"1", "1", "국어", "21", "", "4", "0", "1", "1", "1", "1"});   // grade 1: not ours
        rows.push_back({"2", "2", "국어", "31", "", "4", "0", "1", "1", "1", "1"});   // part 2: not ours
        return rows;
    }

    testsupport::TempDir dir;
    data::YearContext year = datatest::yearIn(dir.path());
};

// The texts of one student in one subject.
struct Texts {
    std::string score, grade, rank;   // UTF-8
};

// A class report. Subjects are numbered over all blocks (0, 1, ...).
struct Report {
    std::string title = "2024학년도 1학기 인문계열 2학년 3반 학기말성적종합일람표";
    std::vector<std::vector<std::string>> blocks;   // subject names of each block
    std::vector<int> numbers;                       // the students in report order
    int pages = 1;                                  // pages of the first block (its header repeated on each)
    int laterPages = 1;                             // pages of every later block
    bool laterBlocksReversed = false;               // later blocks list the students the other way round
    bool laterBlocksWithoutNumbers = false;         // later blocks leave the number cells empty
    std::function<Texts(int number, int subject)> texts;
    std::function<std::string(int subject)> average;
};

inline std::string studentName(int number)
{
    const char* names[] = {"김민준", "이서연", "박지호", "최수아", "정예준", "강하은", "조도윤"};
    return std::string(names[number % 7]) + std::to_string(number);
}

// The 3.123 example for every student and subject.
inline Report exampleReport(std::vector<std::vector<std::string>> blocks, int students = 35)
{
    Report r;
    r.blocks = std::move(blocks);
    for (int n = 1; n <= students; ++n) r.numbers.push_back(n);
    r.texts = [](int, int) { return Texts{"85.5", "2", "3(2)/35"}; };
    r.average = [](int) { return std::string("72.3(15.2)"); };
    return r;
}

// Texts that tell every student and subject apart: score 40 + number + 2 x
// subject ".5", rank = the number, ties 1 + subject, grade 1 + (number +
// subject) % 9.
inline Texts placedTexts(int number, int subject)
{
    return {std::to_string(40 + number + 2 * subject) + ".5", std::to_string(1 + (number + subject) % 9),
            std::to_string(number) + "(" + std::to_string(1 + subject) + ")/35"};
}

inline std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

// The report's rows (UTF-8; "" is an empty cell).
inline std::vector<std::vector<std::string>> reportRows(const Report& r)
{
    std::vector<std::vector<std::string>> rows{{r.title}};
    int firstSubject = 0;
    for (std::size_t b = 0; b < r.blocks.size(); ++b) {
        const auto& names = r.blocks[b];
        std::vector<int> order = r.numbers;
        if (b > 0 && r.laterBlocksReversed) std::reverse(order.begin(), order.end());
        const std::size_t pages = static_cast<std::size_t>(b == 0 ? r.pages : r.laterPages);
        const std::size_t perPage = std::max<std::size_t>(1, (order.size() + pages - 1) / pages);
        for (std::size_t i = 0; i < order.size() || i == 0; ++i) {
            if (i % perPage == 0) {
                std::vector<std::string> header{"번호", "성명", "교과목"};
                header.insert(header.end(), names.begin(), names.end());
                rows.push_back(header);
            }
            if (i >= order.size()) break;
            const int number = order[i];
            const bool numbered = b == 0 || !r.laterBlocksWithoutNumbers;
            std::vector<std::string> score{numbered ? std::to_string(number) : "", numbered ? studentName(number) : "",
                                           "점수"};
            std::vector<std::string> grade{"", "", "성취도(석차등급)"}, rank{"", "", "석차/수강자수"};
            for (std::size_t s = 0; s < names.size(); ++s) {
                const Texts t = r.texts(number, firstSubject + static_cast<int>(s));
                score.push_back(t.score);
                grade.push_back(t.grade);
                rank.push_back(t.rank);
            }
            rows.push_back(score);
            rows.push_back(grade);
            rows.push_back(rank);
        }
        std::vector<std::string> averages{"과목평균(표준편차)", "", ""};
        for (std::size_t s = 0; s < names.size(); ++s) averages.push_back(r.average(firstSubject + static_cast<int>(s)));
        rows.push_back(averages);
        firstSubject += static_cast<int>(names.size());
    }
    rows.push_back({"○○고등학교장"});
    return rows;
}

// Rows as JSON for the generator: a text that reads as a number is written
// as a number cell (the student numbers, most scores), as NEIS exports hold
// them.
inline std::string rowsJson(const std::vector<std::vector<std::string>>& rows)
{
    std::string json = "[";
    bool firstRow = true;
    for (const auto& row : rows) {
        json += firstRow ? "[" : ",[";
        firstRow = false;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string& cell = row[c];
            if (c) json += ",";
            const bool number = !cell.empty() && cell.find_first_not_of("0123456789.") == std::string::npos
                                && std::count(cell.begin(), cell.end(), '.') <= 1 && cell[0] != '.';
            json += cell.empty() ? "null" : number ? cell : quoted(cell);
        }
        json += "]";
    }
    return json + "]";
}

// The report as JSON for the generator.
inline std::string reportJson(const Report& r) { return rowsJson(reportRows(r)); }

// The report as a sheet in memory (CP949 cells).
inline sheet::Sheet reportSheet(const std::vector<std::vector<std::string>>& rowsUtf8)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : rowsUtf8) {
        rows.emplace_back();
        for (const std::string& c : line) rows.back().push_back(k(c));
    }
    return sheet::Sheet(rows);
}

// Rows (UTF-8) written by the generator as format ("xls", "xlsx") and read
// back through the reader chain.
inline sheet::Sheet readRows(const testsupport::TempDir& dir, const std::string& format,
                             const std::vector<std::vector<std::string>>& rows)
{
    const std::string path = dir.file("report." + format);
    sheettest::writeSheet(format, path, rowsJson(rows));
    sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(path);
    EXPECT_TRUE(read.loaded) << read.message;
    return read.sheet;
}

// The report written by the generator and read back.
inline sheet::Sheet readReport(const testsupport::TempDir& dir, const std::string& format, const Report& r)
{
    return readRows(dir, format, reportRows(r));
}

}  // namespace semestertest
