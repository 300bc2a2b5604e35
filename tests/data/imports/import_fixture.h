// A year folder for the matrix-report imports: two parts (part 1 "인문"
// with classes 1..5 in grade 3), subjects in subname.dbf, an empty dab.dbf,
// and sheets written by the tests' generator and read through the real
// reader chain.
#pragma once

#include "data/imports/matrix_report.h"
#include "data/layouts/table_layouts.h"
#include "data/score_file_fixture.h"
#include "data/sheet/read_sheet.h"
#include "data/sheet_files.h"
#include "data/subjects/subject_fixture.h"
#include "data/year_context.h"
#include "tools/year_folder_fixture.h"

#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace importtest {

using testsupport::k;

class ImportYear : public ::testing::Test {
protected:
    void SetUp() override
    {
        year.setMaxPartCount(2);
        year.setPart({1, k("인문"), "01", {data::ClassRange{1, 3}, data::ClassRange{1, 4}, data::ClassRange{1, 5}}});
        year.setPart({2, k("자연"), "02", {data::ClassRange{1, 2}, data::ClassRange{1, 2}, data::ClassRange{6, 8}}});
        subjecttest::writeSubjects(year.dataDir(), {
            {"1", "3", "문학", "2", "", "4", "0", "1", "1", "1", "1"},
            {"1", "3", "통계", "13", "", "2", "0", "1", "3", "1", "1"},
            {"1", "3", "확률과 통계", "12", "", "4", "0", "1", "2", "1", "1"},
            {"1", "1", "국어", "1", "", "4", "0", "1", "1", "1", "1"},
        });
        dbf::createTable(dab(), data::dabFields(), {});
    }

    std::string dab() const { return year.dataDir() + "dab.dbf"; }
    std::string file(const std::string& name) const { return year.dataDir() + name; }

    // The selection of the window before a load: exam 2, part 1, grade 3,
    // its subject list, the first subject.
    imports::MatrixSelection selection(int exam = 2) const
    {
        imports::MatrixSelection s;
        s.exam = exam;
        s.part = 1;
        s.grade = 3;
        s.subjects = imports::LoadSubjectChoices(year, 1, 3);
        s.subjectIndex = 0;
        return s;
    }

    // Writes the rows as a sheet of the format and loads it as the window
    // does, into selection.
    imports::MatrixReport load(const std::string& format, const std::string& rowsJson,
                               imports::MatrixSelection& into)
    {
        const std::string path = dir.file("report." + format);
        sheettest::writeSheet(format, path, rowsJson);
        imports::MatrixLoad loaded = imports::LoadMatrixReport(path, into, imports::titleNamesOf(year));
        EXPECT_TRUE(loaded.loaded) << loaded.message;
        return std::move(loaded.report);
    }

    testsupport::TempDir dir;
    data::YearContext year = datatest::yearIn(dir.path());
};

// The bytes of one record of a slot file (all: the file's bytes), read with
// the tests' reader.
inline std::string recordAt(const dbfcheck::File& f, const std::string& all, int firstClass, int cls, int number)
{
    return all.substr(scoretest::recordOffset(f, firstClass, cls, number), static_cast<std::size_t>(f.recordLength()));
}

// A record as the slot file was made: class and number "%2d", blanks after.
inline std::string blankRecord(int cls, int number, int recordLength)
{
    return scoretest::prefilled(cls, number, recordLength, ' ');
}

using scoretest::put;

}  // namespace importtest
