// The load of a class's semester-end grade report (학기말성적종합일람표)
// into the four grids of the semester-grade import, and the proposal of a
// school subject for every NEIS subject.
//
// The report: a title line (cell A holds "학년도"), then blocks of subjects.
// A block starts with a header line ("교과목" in cell B or C, one subject a
// column after it) and holds three lines a student, told by the label in
// cell C: "점수" (number and name in A and B), "석차등급" / "성취도"
// (achievement or rank grade), "석차/" (rank(ties)/takers); a line with
// "과목평균(표준편차)" in cell A gives each subject's average(deviation).
//
// Blocks are told apart by their subject lists: a header repeating a list
// already seen (the next page of that block) continues that block, a new
// list starts a new block, whose subjects follow the columns of the blocks
// before it. The first block gives the rows (one a student, in report
// order); a later block's lines go to the row of the student with the same
// number, by position only when its number cell is empty (a number no row
// has gets a row of its own). Cells holding "학교" are never copied. There
// is no cap on rows or columns.
#pragma once

#include "data/imports/semester_grids.h"
#include "data/sheet/sheet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class YearContext;
}

namespace imports {

// The selections a title line gives (c1 is cell A of a line holding
// "학년도"): "1학기" / "2학기" the semester (else unchanged); the part whose
// name is the longest non-empty one the line contains (none: part 1); the
// grade of the first of "1학년", "2학년", "3학년" followed by a blank or
// ending the line (none: 1); the class of the last blank-separated token
// shorter than 5 bytes whose leading number is a class of the part and grade
// ("3반"), else the first class of the list (0 when it is empty); a title
// whose last "<digits>반" names a class the part and grade do not have
// chooses none (0).
SemesterSelection titleSelection(const data::YearContext& year, std::string_view c1, const SemesterSelection& current);

// The semester list's item when the window opens, from the exam kind text
// of KvWin.ini ([gosa] gosakind): the exam kind is 1 for an empty text,
// else its leading number; above 2 it is a second-semester exam (item 1,
// "2학기고사"), else item 0 ("1학기고사").
int semesterIndexOfExamKind(std::string_view gosaKindText);

struct SemesterLoad {
    SemesterGrids grids;              // the report, row 1 holding the proposed codes
    SemesterSelection selection;      // after the title line (unchanged without one)
    bool titleFound = false;          // a title line set the part, grade, class and maybe the semester
    int students = 0;                 // student rows
    int subjects = 0;                 // columns with a subject name
    int blocks = 0;                   // subject lists found
    std::string caption;              // the window caption: "학기말성적 읽어오기 파일명 => <name>"
    std::string fileLabel;            // the file's name without its folder (Label4)
    // When subname.dbf could not be read for the subject proposal: the
    // message to show (the grids are loaded, the codes stay "0-설정안됨").
    std::vector<data::Notice> messages;
};

// Turns the sheet's lines into the four grids, takes the title line's
// selections and proposes the subject codes for the selected part and
// grade. path is the file read (for the caption and Label4).
SemesterLoad LoadSemesterSheet(const data::YearContext& year, const sheet::Sheet& sheet,
                               const SemesterSelection& current, std::string_view path);

// After a load: when it found no subject or no student's score line (an
// empty sheet, a sheet of another kind), the message saying so, naming the
// lines looked for; nullopt otherwise.
std::optional<data::Notice> nothingToImport(const SemesterLoad& load);

// Row 1 of every column from 2 on whose row-0 name has 2 bytes or more:
// "0-설정안됨", then "<SGCODE>-<GAMOK>" of the subject of (part, grade) the
// name is found as (the last of several wins): the whole name; when it is
// not found, the name cut at its last "(" at byte 3..30 and at the "[" of
// "[재량]" at byte 4..29; when that is not found either, the same without
// blanks. Sets codesPart and codesGrade. Run by
// the load, and again when the part or grade changes. Throws dbf::Error
// when subname.dbf cannot be read (the columns not reached keep their row 1).
void LookUpSubjectCodes(const data::YearContext& year, int part, int grade, SemesterGrids& grids);

// The name a NEIS subject is looked up as (the two cuts above).
std::string subjectLookupName(std::string_view neisName);

// Every blank (0x20) byte removed; the other bytes keep their order.
std::string RemoveBlanks(std::string_view name);

// The row-1 editor's items for (part, grade): "<SGCODE>-<GAMOK>" of every
// subname.dbf row of the part and grade in the table's order, then
// "0-설정안됨". Throws dbf::Error.
std::vector<std::string> subjectCodeItems(const data::YearContext& year, int part, int grade);

// The subject code a row-1 text stands for: its leading number; 0 (not
// saved) for "0-설정안됨", a text without a leading number, or a number that
// is no school subject code (outside 1..99).
int subjectCodeOf(std::string_view rowOneText);

}  // namespace imports
