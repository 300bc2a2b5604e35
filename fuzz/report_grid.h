// What the report-parser fuzz targets share: the input as a cell grid
// (lines at '\n', cells at '\t', the bytes taken as CP949 text whatever they
// are), and a year of three parts with classes and subjects, made once in a
// private folder, for the parsers to match titles and subjects against.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/sheet/sheet.h"
#include "data/year_context.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzgrid {

inline sheet::Sheet gridOf(const uint8_t* data, size_t size)
{
    std::vector<std::vector<std::string>> rows(1);
    rows.back().emplace_back();
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            rows.emplace_back();
            rows.back().emplace_back();
        } else if (c == '\t') {
            rows.back().emplace_back();
        } else {
            rows.back().back() += c;
        }
    }
    return sheet::Sheet(rows);
}

inline const data::YearContext& year()
{
    static const data::YearContext y = [] {
        std::string tmpl = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/report_fuzz-XXXXXX");
        if (!mkdtemp(tmpl.data())) std::abort();
        data::YearContext year;
        year.setProgramFolder(tmpl);
        year.setYear(2024);
        std::filesystem::create_directories(year.dataDir());
        year.setMaxPartCount(3);
        year.setPart({1, txt::fromUtf8("인문계열"), "", {{{1, 8}, {1, 8}, {1, 8}}}});
        year.setPart({2, txt::fromUtf8("자연계열"), "", {{{1, 4}, {3, 7}, {0, 0}}}});
        year.setPart({3, txt::fromUtf8("인문"), "", {{{1, 2}, {1, 2}, {1, 2}}}});
        std::vector<std::vector<std::string>> subjects;
        const char* names[] = {"국어", "수학", "영어", "한국사", "창의적체험", "국어(공통)"};
        for (int part = 1; part <= 2; ++part)
            for (int grade = 1; grade <= 3; ++grade)
                for (int i = 0; i < 6; ++i)
                    subjects.push_back({std::to_string(part), std::to_string(grade), txt::fromUtf8(names[i]),
                                        std::to_string(i + 1), "", "4", "0", "1", std::to_string(i + 1), "1", "1"});
        dbf::createTable(year.dataDir() + "subname.dbf", data::subnameFields(), subjects);
        return year;
    }();
    return y;
}

}  // namespace fuzzgrid
