// The score files as the suite's other programs read them: the exact bytes
// of new files, and the fields each writer patches (and nothing else).
#include "data/scorefiles/exam_score_file.h"
#include "data/scorefiles/performance_file.h"
#include "data/scorefiles/semester_files.h"
#include "score_file_fixture.h"

#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "tools/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace scorefiles;
using scoretest::prefilled;
using scoretest::put;
using scoretest::recordOf;
using testsupport::readBytes;

namespace {

using Kind = ExamScoreEntry::Kind;

// A score entry carries absence code 0.
ExamScoreEntry score(int cls, int number, double value) { return {cls, number, Kind::Score, value, 0}; }
// An absence entry carries its code and a value of 0.
ExamScoreEntry absence(int cls, int number, int code) { return {cls, number, Kind::Absence, 0, code}; }

// What a save said, read as UTF-8.
std::string told(const data::SaveResult& r) { return txt::toUtf8(r.notice.text); }

// Gives v as little-endian bytes, low byte first. For example, le(640, 4) is 0x80 0x02 0x00 0x00,
// the form of the record count in a dBASE header.
std::string le(unsigned v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// ---- Layouts ---------------------------------------------------------------

TEST(ScoreFileLayouts, NamesHeaderAndRecordLengths)
{
    struct Case {
        std::string name, expected;
        const dbf::FieldList& fields;
        int fieldCount, headerLength, recordLength;
    };
    // The header length is 32 + 32 per field + 1, so 14 fields give 481 and 38 fields give 1249.
    // The record length is the one-byte deletion flag plus the field widths. The last number in
    // each name is padded to two digits.
    const Case cases[] = {
        {examScoreFileName({2, 1, 3, 12}), "2-1-3-12.dbf", examScoreFields(), 14, 481, 129},
        {examScoreFileName({1, 2, 1, 5}), "1-2-1-05.dbf", examScoreFields(), 14, 481, 129},
        {performanceFileName({2, 1, 3, 7}), "c21-307.dbf", performanceFields(), 25, 833, 201},
        {gFileName(1, 3, 7), "g-1-3-07.dbf", gFileFields(), 31, 1025, 128},
        {qFileName(2, 1, 12), "q-2-1-12.dbf", qFileFields(), 38, 1249, 233},
        {hFileName(3, 2, 5), "h-3-2-05.dbf", hFileFields(), 16, 545, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.name, c.expected);
        EXPECT_EQ(static_cast<int>(c.fields.size()), c.fieldCount);
        EXPECT_EQ(dbf::headerLengthOf(c.fields), c.headerLength);
        EXPECT_EQ(dbf::recordLengthOf(c.fields), c.recordLength);
    }
}

TEST(ScoreFileLayouts, FieldOffsetsWidthsAndDecimals)
{
    struct Case {
        const dbf::FieldList& fields;
        const char* field;
        int offset, width, decimals;
    };
    // Offsets count from the record start, deletion flag included. Class and number take two bytes
    // each, so the first data field starts at 5. Performance items are 8 wide, so ITEMn starts at
    // 13 + 8n (ITEM2 at 29).
    const Case cases[] = {
        {examScoreFields(), "GEK", 5, 8, 4},       {examScoreFields(), "TSUM", 37, 8, 4},
        {examScoreFields(), "EABS", 45, 1, 0},     {examScoreFields(), "SILABS", 46, 1, 0},
        {examScoreFields(), "JERNIP", 71, 8, 4},   {examScoreFields(), "DAB", 79, 50, 0},
        {performanceFields(), "CHONG", 5, 8, 4},   {performanceFields(), "ITEM2", 29, 8, 4},
        {performanceFields(), "ITEM20", 173, 8, 4}, {performanceFields(), "ITEMNAME", 181, 20, 0},
        {gFileFields(), "ONEPY", 53, 6, 0},        {gFileFields(), "GRD13", 83, 3, 0},
        {gFileFields(), "MEM23", 116, 3, 0},       {gFileFields(), "MALMEM", 125, 3, 0},
        {qFileFields(), "JUM13", 81, 8, 0},        {qFileFields(), "TJUM13", 89, 8, 0},
        {qFileFields(), "AVE13", 97, 8, 1},        {qFileFields(), "STD23", 219, 8, 1},
        {qFileFields(), "GRD23", 227, 2, 0},       {qFileFields(), "MEM23", 229, 4, 0},
        {hFileFields(), "WHAN1", 5, 8, 4},         {hFileFields(), "OGIJUN1", 21, 1, 0},
        {hFileFields(), "WHAN2", 31, 8, 4},        {hFileFields(), "EGIJUN2", 56, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(dbf::fieldOffsetOf(c.fields, c.field), c.offset);
        // In these cases only the 50- and 20-wide fields are character fields; the rest are
        // numeric.
        for (const dbf::FieldDef& f : c.fields) {
            if (f.name != c.field) continue;
            EXPECT_EQ(f.type, c.width == 50 || c.width == 20 ? 'C' : 'N');
            EXPECT_EQ(f.width, c.width);
            EXPECT_EQ(f.decimals, c.decimals);
        }
    }
    // The offset constants the writers use must agree with the layout they describe.
    EXPECT_EQ(exam::kDAB, dbf::fieldOffsetOf(examScoreFields(), "DAB"));
    EXPECT_EQ(performance::itemOffset(20), dbf::fieldOffsetOf(performanceFields(), "ITEM20"));
}

// ---- Files made by the writers ---------------------------------------------------

TEST(ScoreFileCreation, ExamScoreFileOfTenClassesByteForByte)
{
    testsupport::TempDir year;
    // Even with no entries, the save creates the file with a place for each of 80 numbers in each
    // of the 10 classes, 800 records.
    const data::SaveResult out = SaveExamScores(year.path(), {1, 2, 1, 5}, {1, 10}, {});
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_TRUE(out.created);
    const std::string bytes = readBytes(year.file("1-2-1-05.dbf"));
    // 481 + 800 * 129 = 103681.
    ASSERT_EQ(bytes.size(), 103681u);   // 481 + 800 * 129, no end-of-file byte
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x03\x63\x03\x03\x20\x03\x00\x00\xE1\x01\x81\x00", 12));
    // Every place is pre-filled with its class and number and blanks, so the first record is class
    // 1 number 1 and slot 799 is class 10 number 80.
    EXPECT_EQ(bytes.substr(481, 129), prefilled(1, 1, 129, ' '));
    EXPECT_EQ(recordOf(year.file("1-2-1-05.dbf"), 1, 10, 80), prefilled(10, 80, 129, ' '));
}

TEST(ScoreFileCreation, PerformanceFileMarksBanDescriptor)
{
    testsupport::TempDir year;
    ASSERT_TRUE(SavePerformanceItem(year.path(), {2, 1, 3, 7}, {1, 1}, 1, "", {}).saved());
    const std::string bytes = readBytes(year.file("c21-307.dbf"));
    ASSERT_EQ(bytes.size(), 833u + 80 * 201);
    // The exact bytes of the BAN descriptor are pinned, including bytes 12..15, which BAN sets and
    // the BUN descriptor at 64 leaves zero.
    EXPECT_EQ(bytes.substr(32, 16), std::string("BAN\0\0\0\0\0\0\0\0N\x01\0\0\0", 16));
    EXPECT_EQ(bytes.substr(64 + 12, 4), std::string(4, '\0'));   // BUN has none
    // The record starts with a blank deletion flag, then class " 1" and number " 1".
    EXPECT_EQ(bytes.substr(833, 5), "  1 1");
}

TEST(ScoreFileCreation, SemesterFilesOfEightClasses)
{
    testsupport::TempDir year;
    SemesterSave save;
    save.part = 1, save.grade = 2, save.subject = 3, save.cls = 2, save.range = {1, 8};
    // A save with no students still creates all three semester files.
    const data::SaveResult out = SaveSemesterResults(year.path(), save);
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_EQ(out.written, 0);
    struct Case {
        const char* name;
        std::size_t size;
        int recordLength;
    };
    // Eight classes give 640 places: 1025 + 640 * 128 = 82945, 1249 + 640 * 233 = 150369 and 545 +
    // 640 * 57 = 37025.
    for (const Case& c : {Case{"g-1-2-03.dbf", 82945, 128}, Case{"q-1-2-03.dbf", 150369, 233},
                          Case{"h-1-2-03.dbf", 37025, 57}}) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readBytes(year.file(c.name));
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes.substr(4, 4), le(640, 4));
        // Semester files are pre-filled with NUL bytes, unlike the blanks of the exam file.
        EXPECT_EQ(recordOf(year.file(c.name), 1, 2, 15), prefilled(2, 15, c.recordLength, '\0'));
    }
}

TEST(ScoreFileCreation, GradeWithoutClassesIsRefusedBeforeAnyFile)
{
    // An empty range and a range whose last class comes before its first both mean the grade has
    // no classes.
    for (const data::ClassRange range : {data::ClassRange{0, 0}, data::ClassRange{5, 3}}) {
        SCOPED_TRACE(range.first);
        testsupport::TempDir year;
        const data::SaveResult exam = SaveExamScores(year.path(), {1, 1, 1, 1}, range, {score(1, 1, 80)});
        const data::SaveResult perf = SavePerformanceItem(year.path(), {1, 1, 1, 1}, range, 1, "x", {{1, 1, 80.0}});
        SemesterSave save;
        save.subject = 1, save.range = range, save.students = {{}};
        const data::SaveResult semester = SaveSemesterResults(year.path(), save);
        for (const data::SaveResult* o : {&exam, &perf, &semester}) {
            EXPECT_FALSE(o->saved());
            EXPECT_NE(told(*o).find("반"), std::string::npos) << told(*o);
        }
        // The refusal comes before any file is created, so the folder stays empty.
        EXPECT_TRUE(std::filesystem::is_empty(year.path()));
    }
}

// ---- Exam score file ---------------------------------------------------------------

TEST(ExamScoreWriter, ScorePatchesGekJuTsumAndFirstByteOfDabOnly)
{
    testsupport::TempDir year;
    const std::string path = year.file("2-1-3-12.dbf");
    // With classes 1..6, class 4 number 9 lies in slot (4-1) * 80 + 8 = 248.
    const data::SaveResult out = SaveExamScores(year.path(), {2, 1, 3, 12}, {1, 6}, {score(4, 9, 85), score(4, 10, 85.5)});
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_EQ(out.written, 2);

    std::string expected = prefilled(4, 9, 129, ' ');
    // A score sets GEK to zero, JU and TSUM to the value with four decimals, and the first byte of
    // DAB to "1". Every other byte keeps the pre-fill.
    put(expected, exam::kGEK, "  0.0000");
    put(expected, exam::kJU, " 85.0000");
    put(expected, exam::kTSUM, " 85.0000");
    put(expected, exam::kDAB, "1");
    EXPECT_EQ(recordOf(path, 1, 4, 9), expected);
    // Class 4 number 10 is record 3 * 80 + 9.
    EXPECT_EQ(dbfcheck::File(path).field(3 * 80 + 9, "TSUM"), " 85.5000");
    EXPECT_EQ(recordOf(path, 1, 4, 8), prefilled(4, 8, 129, ' '));
}

TEST(ExamScoreWriter, SecondImportKeepsWhatItDoesNotWrite)
{
    testsupport::TempDir year;
    const std::string path = year.file("1-1-1-03.dbf");
    ASSERT_TRUE(SaveExamScores(year.path(), {1, 1, 1, 3}, {1, 2}, {absence(2, 5, 2)}).saved());
    {   // another program writes a performance score
        // Stands for another program writing SIL straight into the record.
        dbf::SlotFile f;
        ASSERT_TRUE(f.open(path, 1, examScoreFields()));
        ASSERT_TRUE(f.patchField(2, 5, exam::kSIL, " 12.0000"));
    }
    const data::SaveResult out = SaveExamScores(year.path(), {1, 1, 1, 3}, {1, 2}, {score(2, 5, 70), absence(1, 1, 0)});
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_FALSE(out.created);
    dbfcheck::File f(path);
    // Record 80 + 4 is class 2 number 5.
    EXPECT_EQ(f.field(80 + 4, "SIL"), " 12.0000");
    // A score entry leaves EABS alone. An absence with code 0 writes "0" to EABS and leaves TSUM
    // blank.
    EXPECT_EQ(f.field(80 + 4, "EABS"), "2");   // the earlier absence stays
    EXPECT_EQ(f.field(80 + 4, "TSUM"), " 70.0000");
    EXPECT_EQ(f.field(0, "EABS"), "0");
    EXPECT_EQ(f.field(0, "TSUM"), "        ");
}

TEST(ExamScoreWriter, StudentsWithoutPlaceAreSkippedAndCounted)
{
    testsupport::TempDir year;
    // Numbers 0 and 81 fall outside 1..80, and classes 2 and 6 fall outside 3..5, so only class 3
    // number 80 has a place.
    const std::vector<ExamScoreEntry> entries = {score(3, 0, 50), score(3, 81, 50), score(2, 1, 50), score(6, 1, 50),
                                                 score(3, 80, 50)};
    const data::SaveResult out = SaveExamScores(year.path(), {1, 1, 1, 3}, {3, 5}, entries);
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_EQ(out.written, 1);
    EXPECT_EQ(out.skippedCount("1-1-1-03.dbf"), 4);
    // The file's first class is 3, so record 79 is class 3 number 80.
    EXPECT_EQ(dbfcheck::File(year.file("1-1-1-03.dbf")).field(79, "TSUM"), " 50.0000");
}

TEST(ExamScoreWriter, ValueWiderThanItsFieldRefusesTheWholeSave)
{
    testsupport::TempDir year;
    // A new file is not even made.
    data::SaveResult out = SaveExamScores(year.path(), {1, 1, 1, 3}, {1, 3}, {score(1, 1, 90), score(3, 15, 1000)});
    EXPECT_FALSE(out.saved());
    EXPECT_NE(told(out).find("3반 15번"), std::string::npos) << told(out);
    EXPECT_FALSE(testsupport::exists(year.file("1-1-1-03.dbf")));

    // An existing file keeps every byte.
    ASSERT_TRUE(SaveExamScores(year.path(), {1, 1, 1, 3}, {1, 3}, {score(1, 1, 90)}).saved());
    const std::string before = readBytes(year.file("1-1-1-03.dbf"));
    // "-100.0000" is also 9 characters. The valid score for class 1 number 1 is refused with it.
    out = SaveExamScores(year.path(), {1, 1, 1, 3}, {1, 3}, {score(1, 1, 95), score(2, 4, -100)});
    EXPECT_FALSE(out.saved());
    EXPECT_NE(told(out).find("2반 4번"), std::string::npos) << told(out);
    EXPECT_EQ(readBytes(year.file("1-1-1-03.dbf")), before);
}

TEST(ExamScoreWriter, FileMadeForAnotherClassRange)
{
    struct Case {
        data::ClassRange made, now;
        bool accepted;
    };
    // A file is accepted only if it starts at the current first class and has room for every
    // current class.
    const Case cases[] = {
        {{1, 8}, {1, 10}, false},   // two classes more than the file has places for
        {{2, 8}, {1, 8}, false},    // the records start at another class
        {{1, 10}, {1, 8}, true},    // the file has room for every current class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.made.first) + ".." + std::to_string(c.made.last));
        testsupport::TempDir year;
        ASSERT_TRUE(SaveExamScores(year.path(), {1, 1, 1, 3}, c.made, {}).saved());
        const std::string before = readBytes(year.file("1-1-1-03.dbf"));
        const data::SaveResult out = SaveExamScores(year.path(), {1, 1, 1, 3}, c.now, {score(c.now.first, 2, 77)});
        EXPECT_EQ(out.saved(), c.accepted) << told(out);
        if (c.accepted) {
            // The accepted file starts at class 1, so class 1 number 2 is found in its second
            // record.
            EXPECT_EQ(recordOf(year.file("1-1-1-03.dbf"), c.made.first, c.now.first, 2).substr(exam::kTSUM, 8),
                      " 77.0000");
            continue;
        }
        // The message names both ranges in the form "1반~8반".
        const auto range = [](data::ClassRange r) { return std::to_string(r.first) + "반~" + std::to_string(r.last) + "반"; };
        EXPECT_NE(told(out).find("1-1-1-03.dbf"), std::string::npos) << told(out);
        EXPECT_NE(told(out).find(range(c.made)), std::string::npos) << told(out);
        EXPECT_NE(told(out).find(range(c.now)), std::string::npos) << told(out);
        EXPECT_EQ(readBytes(year.file("1-1-1-03.dbf")), before);
    }
}

// ---- Performance item file ----------------------------------------------------------

TEST(PerformanceWriter, ItemOffsetNameOffsetAndTotals)
{
    testsupport::TempDir year;
    const std::string path = year.file("c21-307.dbf");
    // The first save creates the file for three classes with item 1 named and scored.
    ASSERT_TRUE(SavePerformanceItem(year.path(), {2, 1, 3, 7}, {1, 3}, 1, txt::fromUtf8("논술"), {{2, 5, 90.0}}).saved());
    const data::SaveResult out = SavePerformanceItem(year.path(), {2, 1, 3, 7}, {1, 3}, 2, txt::fromUtf8("  발표 "), {{2, 5, 85.5}});
    ASSERT_TRUE(out.saved()) << told(out);
    ASSERT_TRUE(SavePerformanceItem(year.path(), {2, 1, 3, 7}, {1, 3}, 3, txt::fromUtf8("실험"), {}).saved());

    const std::string bytes = readBytes(path);
    // 833 + 84 * 201 + 29 = 17746, where slot 84 is (2-1) * 80 + 5 - 1. Items are written with two
    // decimals in 8 bytes.
    EXPECT_EQ(bytes.substr(17746, 8), "   85.50");   // ITEM2 of class 2, number 5 (slot 84)
    // The total is 90 + 85.5 = 175.5, averaged over the two present items as 87.75.
    EXPECT_EQ(bytes.substr(833 + 84 * 201 + 5, 16), "  175.50   87.75");
    // Item k's name is stored in ITEMNAME of the record in slot k-1 (833 + 2 * 201 + 181 = 1416
    // for item 3). A save with no entries still writes the name.
    EXPECT_EQ(bytes.substr(1416, 20), txt::fromUtf8("실험") + std::string(16, ' '));   // record of number 3
    // The name is trimmed, left-aligned and padded with blanks.
    EXPECT_EQ(bytes.substr(833 + 201 + 181, 20), txt::fromUtf8("발표") + std::string(16, ' '));   // trimmed
}

TEST(PerformanceWriter, BlankEntryClearsItemAndRecountsTotals)
{
    testsupport::TempDir year;
    const std::string path = year.file("c11-101.dbf");
    ASSERT_TRUE(SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 1}, 1, "a", {{1, 7, 80.0}, {1, 8, 70.0}}).saved());
    ASSERT_TRUE(SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 1}, 2, "b", {{1, 7, 60.0}}).saved());
    // The total is 80 + 60 = 140, and the average is 70.
    ASSERT_EQ(recordOf(path, 1, 1, 7).substr(performance::kCHONG, 16), "  140.00   70.00");
    // An empty value clears the item's bytes back to blanks and recounts the totals.
    ASSERT_TRUE(
        SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 1}, 2, "b", {{1, 7, std::nullopt}, {1, 8, std::nullopt}}).saved());
    {
        std::string expected = prefilled(1, 7, 201, ' ');
        put(expected, performance::kCHONG, "   80.00   80.00");   // over the one item left
        put(expected, performance::itemOffset(1), "   80.00");
        EXPECT_EQ(recordOf(path, 1, 1, 7), expected);
    }
    {
        // Item 2 was never set for number 8: its totals are made over item 1 all the same.
        std::string expected = prefilled(1, 8, 201, ' ');
        put(expected, performance::kCHONG, "   70.00   70.00");
        put(expected, performance::itemOffset(1), "   70.00");
        EXPECT_EQ(recordOf(path, 1, 1, 8), expected);
    }
    // The last item emptied: no item present, no totals (blank, as never written).
    ASSERT_TRUE(SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 1}, 1, "a", {{1, 7, std::nullopt}}).saved());
    // With no item present, the record returns exactly to its pre-fill.
    EXPECT_EQ(recordOf(path, 1, 1, 7), prefilled(1, 7, 201, ' '));
}

TEST(PerformanceWriter, ItemNameKeepsSixteenBytesWholeCharacters)
{
    struct Case {
        std::string name, stored;
    };
    // ITEMNAME is 20 bytes wide, but only 16 bytes of the name are kept, followed by blanks.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP    "},
        // "a" and eight double-byte characters: 17 bytes; the last one does not fit whole.
        {"a\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1",
         "a\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1     "},
    };
    for (const Case& c : cases) {
        testsupport::TempDir year;
        ASSERT_TRUE(SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 1}, 1, c.name, {}).saved());
        // Item 1's name lies in the record of slot 0, at offset 181.
        EXPECT_EQ(readBytes(year.file("c11-101.dbf")).substr(833 + 181, 20), c.stored);
    }
}

TEST(PerformanceWriter, TotalWiderThanItsFieldRefusesTheWholeSave)
{
    testsupport::TempDir year;
    const std::string path = year.file("c11-101.dbf");
    ASSERT_TRUE(SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 2}, 1, "a", {}).saved());
    {
        dbf::SlotFile f;
        ASSERT_TRUE(f.open(path, 1, performanceFields()));
        // Nineteen items of 9999.99 sum to 189999.81.
        for (int k = 1; k <= 19; ++k) ASSERT_TRUE(f.patchField(2, 3, performance::itemOffset(k), " 9999.99"));
    }
    const std::string before = readBytes(path);
    const data::SaveResult out =
        SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 2}, 20, "b", {{1, 1, 50.0}, {2, 3, 9999.99}});
    EXPECT_FALSE(out.saved());
    EXPECT_NE(told(out).find("2반 3번"), std::string::npos) << told(out);
    EXPECT_NE(told(out).find("CHONG"), std::string::npos) << told(out);
    EXPECT_EQ(readBytes(path), before);

    // "100000.00" is 9 characters, wider than an item's 8.
    EXPECT_FALSE(SavePerformanceItem(year.path(), {1, 1, 1, 1}, {1, 2}, 4, "b", {{1, 2, 100000.0}}).saved());
    EXPECT_EQ(readBytes(path), before);
}

TEST(PerformanceWriter, TotalsCountThePresentItemsAsStored)
{
    // Holds the 20 items of 8 bytes each.
    std::string items(160, ' ');
    items.replace(0, 8, "   85.50");
    items.replace(8, 8, std::string(8, '\0'));   // NUL bytes: not present
    items.replace(16, 8, "   90.00");
    // Blank or NUL slots count as absent, so the average is 175.5 over two items.
    const ItemTotals t = itemTotals(items);
    EXPECT_DOUBLE_EQ(t.total, 175.5);
    EXPECT_DOUBLE_EQ(t.average, 87.75);
    // With no item present, the average is 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(itemTotals(std::string(160, ' ')).average, 0.0);
}

// ---- Both slot-file writers --------------------------------------------------------

TEST(SlotFileWriters, ASaveIsOnDiskAfterOneSyncAndAFileAnotherProgramKeepsLockedGetsNothing)
{
    struct Case {
        const char* file;
        std::function<data::SaveResult(const std::string& dataDir)> save;
    };
    const Case cases[] = {
        {"1-1-1-03.dbf",
         [](const std::string& d) {
             return SaveExamScores(d, {1, 1, 1, 3}, {1, 3}, {score(1, 1, 90), score(2, 4, 80), absence(3, 5, 2)});
         }},
        {"c11-103.dbf",
         [](const std::string& d) {
             return SavePerformanceItem(d, {1, 1, 1, 3}, {1, 3}, 2, "b", {{1, 1, 90.0}, {2, 4, std::nullopt}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::TempDir year;
        ASSERT_TRUE(c.save(year.path()).saved());   // makes the file
        int syncs = 0;
        // The hook counts the "sync" steps. The second save must reach exactly one, whatever
        // number of records it writes.
        dbf::Table::setFaultHook([&](std::string_view step) { syncs += step == "sync"; });
        const data::SaveResult again = c.save(year.path());
        dbf::Table::setFaultHook({});
        ASSERT_TRUE(again.saved()) << told(again);
        EXPECT_EQ(syncs, 1);

        // Another program reads the file under its lock and keeps it.
        const std::string path = year.file(c.file);
        const std::string before = readBytes(path);
        // A short wait limit makes the save give up quickly on the held lock. The previous limit
        // is restored below.
        const auto previous = fileops::setLockWaitLimit(std::chrono::milliseconds(300));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child takes a read lock over the whole file (l_start and l_len are zero), signals
        // through the pipe, then waits until killed.
        const pid_t holder = testsupport::startChild([&] {
            const int fd = ::open(path.c_str(), O_RDONLY);
            struct flock fl {};
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_SETLK, &fl) != 0) return 1;
            (void)!::write(ready[1], "x", 1);
            ::pause();
            return 0;
        });
        char x;
        // Waiting for the byte makes sure the lock is held before the save starts.
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        const auto start = std::chrono::steady_clock::now();
        const data::SaveResult out = c.save(year.path());
        // The save must give up within the wait limit instead of blocking.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ::kill(holder, SIGKILL);
        testsupport::waitChild(holder);
        ::close(ready[0]);
        ::close(ready[1]);
        fileops::setLockWaitLimit(previous);

        EXPECT_FALSE(out.saved());
        EXPECT_NE(told(out).find("다른 프로그램이 사용 중"), std::string::npos) << told(out);
        EXPECT_NE(told(out).find(c.file), std::string::npos) << told(out);
        // The refused save leaves every byte of the file as it was.
        EXPECT_EQ(readBytes(path), before);
    }
}

// ---- Semester result files -------------------------------------------------------------

SemesterStudent sampleStudent(int number)
{
    // These values recur in each semester test's expected bytes.
    SemesterStudent s;
    s.number = number;
    s.score = 85.5, s.band = 4, s.rank = 3, s.ties = 2, s.takers = 35;
    s.rawScore = 86, s.standardScore = 59, s.average = 72.3, s.deviation = 15.2, s.rankGrade = 2, s.roundedScore = 86;
    return s;
}

TEST(SemesterWriter, FirstSemesterWritesItsFieldsOnly)
{
    testsupport::TempDir year;
    SemesterSave save;
    save.part = 1, save.grade = 1, save.subject = 4, save.semester = 1, save.cls = 2, save.range = {1, 3};
    save.students = {sampleStudent(15)};
    const data::SaveResult out = SaveSemesterResults(year.path(), save);
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_EQ(out.written, 3);

    std::string g = prefilled(2, 15, 128, '\0');
    // Both fields get the score with four decimals. ONEPY holds the band in 6 bytes, and GRD13,
    // DONG13 and MEM13 hold rank, ties and takers in 3 bytes each.
    put(g, 5, " 85.5000 85.5000");                 // ONEHAB ONEJIB
    put(g, 53, "     4");                           // ONEPY
    put(g, 83, "  3  2 35");                        // GRD13 DONG13 MEM13
    EXPECT_EQ(recordOf(year.file("g-1-1-04.dbf"), 1, 2, 15), g);

    std::string q = prefilled(2, 15, 233, '\0');
    // Average and deviation keep one decimal, GRD13 is 2 wide and MEM13 is 4 wide.
    put(q, 81, "      86      59    72.3    15.2 2  35");   // JUM13 TJUM13 AVE13 STD13 GRD13 MEM13
    EXPECT_EQ(recordOf(year.file("q-1-1-04.dbf"), 1, 2, 15), q);

    std::string h = prefilled(2, 15, 57, '\0');
    // The O and E groups here carry the same rank, ties and one-byte grade.
    put(h, 5, " 86.0000   3   22   3   22");   // WHAN1 OGRD1 ODONG1 OGIJUN1 EGRD1 EDONG1 EGIJUN1
    EXPECT_EQ(recordOf(year.file("h-1-1-04.dbf"), 1, 2, 15), h);
}

TEST(SemesterWriter, SecondSemesterKeepsTheFirst)
{
    testsupport::TempDir year;
    SemesterSave save;
    // Part, grade and semester are left at their defaults, which the file name g-1-1-04 and the
    // ONE fields show to be 1.
    save.subject = 4, save.cls = 1, save.range = {1, 1}, save.students = {sampleStudent(1)};
    ASSERT_TRUE(SaveSemesterResults(year.path(), save).saved());
    save.semester = 2;
    save.students[0].score = 91, save.students[0].rank = 1;
    ASSERT_TRUE(SaveSemesterResults(year.path(), save).saved());
    dbfcheck::File g(year.file("g-1-1-04.dbf"));
    EXPECT_EQ(g.field(0, "ONEHAB"), " 85.5000");
    EXPECT_EQ(g.field(0, "GRD13"), "  3");
    EXPECT_EQ(g.field(0, "TWOJIB"), " 91.0000");
    EXPECT_EQ(g.field(0, "GRD23"), "  1");
    // Fields neither semester writes keep their NUL pre-fill.
    EXPECT_EQ(g.field(0, "MALHAB"), std::string(8, '\0'));
    EXPECT_EQ(dbfcheck::File(year.file("h-1-1-04.dbf")).field(0, "OGRD1"), "   3");
    EXPECT_EQ(dbfcheck::File(year.file("h-1-1-04.dbf")).field(0, "EGRD2"), "   1");
}

TEST(SemesterWriter, ClassAndNumberAreFoundAsWholeNumbers)
{
    testsupport::TempDir year;
    SemesterSave save;
    save.subject = 9, save.cls = 1, save.range = {1, 12};
    ASSERT_TRUE(SaveSemesterResults(year.path(), save).saved());
    // The record of class 1, number 1 has lost its number: number 1 must not
    // be taken for 10..19 (nor class 1 for 10..12).
    const std::string path = year.file("g-1-1-09.dbf");
    std::string bytes = readBytes(path);
    // Blanks the number field (offset 3, width 2) of the first record.
    bytes.replace(1025 + 3, 2, "  ");
    testsupport::writeBytes(path, bytes);

    save.students = {sampleStudent(1)};
    data::SaveResult out = SaveSemesterResults(year.path(), save);
    ASSERT_TRUE(out.saved()) << told(out);
    // Student 1 no longer has a record, so it is skipped and the file stays unchanged.
    EXPECT_EQ(out.skippedCount("g-1-1-09.dbf"), 1);
    EXPECT_EQ(readBytes(path), bytes);

    save.students = {sampleStudent(2)};
    ASSERT_TRUE(SaveSemesterResults(year.path(), save).saved());
    dbfcheck::File g(path);
    // Only slot 1, class 1 number 2, gets ONEPY written.
    for (unsigned long slot = 0; slot < g.count(); ++slot)
        EXPECT_EQ(g.field(slot, "ONEPY") != std::string(6, '\0'), slot == 1) << "slot " << slot;
}

TEST(SemesterWriter, RecordsFoundInFilesOfOtherClassesOrOrder)
{
    // A file made when the grade had classes 3..5, and one whose records
    // another program wrote in another order: each student's own record is
    // written, wherever it stands.
    testsupport::TempDir year;
    SemesterSave save;
    save.subject = 9, save.cls = 4, save.range = {3, 5};
    // The file is created for classes 3..5, so its records start at class 3.
    ASSERT_TRUE(SaveSemesterResults(year.path(), save).saved());
    save.range = {1, 8};   // the grade has more classes now; the file stays as made
    save.students = {sampleStudent(2)};
    data::SaveResult out = SaveSemesterResults(year.path(), save);
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_EQ(out.written, 3);
    std::string g = prefilled(4, 2, 128, '\0');
    put(g, 5, " 85.5000 85.5000");
    put(g, 53, "     4");
    put(g, 83, "  3  2 35");
    // The record is found in slot (4-3) * 80 + 1 = 81, although the current range is 1..8.
    EXPECT_EQ(recordOf(year.file("g-1-1-09.dbf"), 3, 4, 2), g);
    save.cls = 1;
    // The file has no class 1, so student 2 is skipped and listed.
    out = SaveSemesterResults(year.path(), save);
    EXPECT_EQ(out.written, 0);
    ASSERT_NE(out.skippedFor("g-1-1-09.dbf"), nullptr);
    EXPECT_EQ(out.skippedFor("g-1-1-09.dbf")->numbers, std::vector<int>{2});

    // The records of class 4, numbers 1 and 2, change places.
    const std::string path = year.file("h-1-1-09.dbf");
    std::string bytes = readBytes(path);
    // Class 4 starts at slot 80 in a file made for classes 3..5.
    const std::size_t first = 545 + 80 * 57;
    const std::string one = bytes.substr(first, 57), two = bytes.substr(first + 57, 57);
    bytes.replace(first, 57, two);
    bytes.replace(first + 57, 57, one);
    testsupport::writeBytes(path, bytes);
    save.cls = 4;
    save.students = {sampleStudent(1)};
    ASSERT_TRUE(SaveSemesterResults(year.path(), save).saved());
    dbfcheck::File h(path);
    // Each record is found by the class and number stored in it, not by its slot.
    EXPECT_EQ(h.field(81, "BUN"), " 1");
    EXPECT_EQ(h.field(81, "WHAN1"), " 86.0000");
    EXPECT_EQ(h.field(80, "BUN"), " 2");
    EXPECT_EQ(h.field(80, "WHAN1"), " 86.0000");   // from the save before
}

TEST(SemesterWriter, StudentsWithoutRecordAreSkippedSilently)
{
    testsupport::TempDir year;
    SemesterSave save;
    // The range 1..2 leaves class 3 without records.
    save.subject = 9, save.cls = 3, save.range = {1, 2};   // class 3 has no records
    save.students = {sampleStudent(1)};
    data::SaveResult out = SaveSemesterResults(year.path(), save);
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_EQ(out.written, 0);
    EXPECT_EQ(out.skippedCount("g-1-1-09.dbf"), 1);

    save.cls = 2;
    // Numbers 81 and 0 have no place and are skipped.
    save.students = {sampleStudent(81), sampleStudent(0), sampleStudent(80)};
    out = SaveSemesterResults(year.path(), save);
    ASSERT_TRUE(out.saved()) << told(out);
    EXPECT_EQ(out.written, 3);   // number 80 in each of the three files
    EXPECT_EQ(out.skippedCount("g-1-1-09.dbf"), 2);
}

TEST(SemesterWriter, ValueWiderThanItsFieldIsRefusedBeforeAnyFile)
{
    struct Case {
        const char* field;
        void (*spoil)(SemesterStudent&);
    };
    // 1000 takers need 4 characters against MEM13's 3. Grade 12 needs 2 against OGIJUN1's 1.
    // "123456.5000" needs 11 against ONEHAB's 8.
    const Case cases[] = {
        {"MEM13", [](SemesterStudent& s) { s.takers = 1000; }},
        {"OGIJUN1", [](SemesterStudent& s) { s.rankGrade = 12; }},
        {"ONEHAB", [](SemesterStudent& s) { s.score = 123456.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        testsupport::TempDir year;
        SemesterSave save;
        save.subject = 9, save.cls = 2, save.range = {1, 2};
        save.students = {sampleStudent(1), sampleStudent(7)};
        c.spoil(save.students[1]);
        const data::SaveResult out = SaveSemesterResults(year.path(), save);
        EXPECT_FALSE(out.saved());
        EXPECT_NE(told(out).find("2반 7번"), std::string::npos) << told(out);
        EXPECT_NE(told(out).find(c.field), std::string::npos) << told(out);
        // The refusal comes before any of the three files is created.
        EXPECT_TRUE(std::filesystem::is_empty(year.path()));
    }
}

}  // namespace
