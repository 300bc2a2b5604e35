// What the three manual score windows (transfer-in, absence, special-talent)
// share beneath their widgets: the student being shown, the class's student
// list and the part's subjects as the windows list them, the reading of one
// student's record of an exam score file, the score-cell normalisation, the
// save-check decision, the writing of the patches a save planned, and the
// messages the windows show.
//
// Every record is addressed with the first class of the part's current
// class range for the grade. Texts are CP949 unless a comment says
// otherwise. Nothing here touches a widget.
#pragma once

#include "data/notice.h"
#include "data/save_result.h"
#include "data/scorefiles/score_layouts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class YearContext;
}

namespace manual {

// ---- Messages ------------------------------------------------------------------

// "변경된 내용을 저장하시겠습니까?", "사용자 알림", OK/Cancel, question icon.
data::Notice saveQuestion();
// "저장을 완료하였습니다", "사용자알림", exclamation icon.
data::Notice savedNotice();
// "바뀐내용이 없습니다", "사용자알림", exclamation icon.
data::Notice noChangeNotice();

// ---- The windows -----------------------------------------------------------------

enum class Window { TransferIn, Absence, SpecialTalent };

// "소수점 이하는 두자리까지 입력이 가능합니다": the hint line of the
// transfer-in and absence windows while a score column is selected.
std::string scoreHint();

// The exam list: absence "1학기 중간고사" .. "2학기 기말고사", special-talent
// "1학기중간고사" .. "2학기기말고사" (exam = position + 1); the transfer-in
// window has none (empty).
std::vector<std::string> examItems(Window window);

// ---- The student shown --------------------------------------------------------------

// The selection the grid shows: what every read and write addresses.
struct ShownStudent {
    int exam = 1;     // absence and special-talent windows (the transfer-in window uses exams 1 and 3)
    int part = 0;
    int grade = 0;
    int cls = 0;      // 0: no class chosen
    int number = 0;   // the student's number (BUN); 0: no student listed
    // A student to read and write: part, grade, class and number all set.
    bool listed() const { return part >= 1 && grade >= 1 && cls >= 1 && number >= 1; }
    bool operator==(const ShownStudent&) const = default;
};

// The selection texts read by their leading digits ("03" is class 3; an
// empty class text is 0).
ShownStudent shownFromTexts(int exam, std::string_view part, std::string_view grade, std::string_view cls,
                            std::string_view number);

// ---- Students --------------------------------------------------------------------

struct ListedStudent {
    int number = 0;         // BUN
    std::string name;       // NAME
    int status = 0;         // JAEHAK
    int skill = 0;          // SKILL
    std::string kindName;   // special-talent window: the spctype.dbf name of the kind; else empty
    bool operator==(const ListedStudent&) const = default;
};

// The students a window lists for (part, grade, class), ordered by number:
// every student whose status is neither 0 nor empty; the transfer-in window
// only statuses 2..5, the special-talent window only statuses below 6 with
// a special kind 2..6 (with the kind's name from spctype.dbf). Class 0 (no
// class chosen) lists nobody. Throws dbf::Error (student.dbf, and for the
// special-talent window spctype.dbf, missing or damaged).
std::vector<ListedStudent> LoadStudentList(const data::YearContext& year, Window window, int part, int grade,
                                           int cls);

// What the information bar joins after its first word.
struct InfoTexts {
    std::string exam;    // the exam list's text (absence window)
    std::string part;    // the part list's text
    std::string grade;   // "1".."3"
    std::string cls;     // the class list's text, "03"
};
// The information bar for a student: the first word (transfer-in: "전입생",
// "편입학", "재입학", "복학생" by status; absence: the exam text; special-
// talent: "특기생A".."특기생E" by kind), four blanks, the part text, four
// blanks, the grade, "학년    ", the class text, "반    ", "번호: ", the
// number, four blanks, "성명: ", the name.
std::string infoBarText(Window window, const ListedStudent& student, const InfoTexts& texts);
// The information bar of a class without listed students: transfer-in
// "해당자료(전입,편입학,재입학,복학생)가 없습니다!", special-talent "특기생의 자료가
// 없습니다!", absence empty.
std::string noStudentText(Window window);

// ---- Subjects ----------------------------------------------------------------------

struct EntrySubject {
    std::string codeText;   // SGCODE as "%2s" (column 0)
    std::string name;       // GAMOK (column 1)
    int code = 0;           // the code the file name takes (the code text's leading number)
    bool operator==(const EntrySubject&) const = default;
};

// The subjects of (part, grade) with one row per distinct (code, name,
// print order, units), ordered by print order (an empty order first), then
// code, name and units. The absence window lists only subjects with a name.
// Throws dbf::Error (subname.dbf missing or damaged).
std::vector<EntrySubject> LoadEntrySubjects(const data::YearContext& year, Window window, int part, int grade);

// ---- Score cells ---------------------------------------------------------------------

// " %6.2f " of a value: "85.5" is " 85.50 ".
std::string scoreCellText(double value);

// What a lone decimal point (a score mask left unfilled) becomes.
enum class LoneDot { Empty, Zero };

// A score cell after Enter or before a save check: the text without leading
// and trailing blanks, its first ten characters without any blank; nothing
// left gives an empty cell, a text without a digit (a lone decimal point)
// an empty cell or " 0.00 " as asked, anything else " %6.2f " of its value
// (".5" is " 0.50 ").
std::string NormalizeScoreCell(std::string_view cell, LoneDot loneDot = LoneDot::Empty);

// The numeric value of a cell: the leading number of its trimmed text
// (empty or no digits: 0).
double cellValue(std::string_view cell);
// The value of a score cell as NormalizeScoreCell reads it: blanks among
// its first ten characters dropped (" 99 .5 " is 99.5, ".5" is 0.5).
double scoreValue(std::string_view cell);

// ---- The save check ------------------------------------------------------------------

enum class SaveStep {
    Nothing,        // write nothing, say nothing
    Ask,            // ask saveQuestion(); write only on OK
    Write,          // write, then report
    ShowNoChange,   // show noChangeNotice()
};
// Where a window stands for its save check: opening (its grid is still
// being set up, so nothing it shows is a change yet) or open.
enum class SaveCheck { Opening, Open };
// The transfer-in and absence windows' save check: `changed` from the
// comparison with the texts shown when the grid was loaded, `explicitSave`
// for the "저장" button. The first check while the window is opening reports
// no change, and the window is open from then on.
SaveStep saveCheckStep(bool changed, bool explicitSave, SaveCheck& check);

// ---- Reading and writing exam score files -------------------------------------------

// How a student's record of a subject's exam score file was read.
enum class FileState {
    Read,         // read from the file
    Missing,      // no such file in the year folder
    Unreadable,   // the file is there but does not open as an exam score file
    NoRecord,     // the file has no record for this student (made for another class range)
};

struct RecordRead {
    FileState state = FileState::Missing;
    std::string bytes;     // state Read: `width` bytes from the record offset
    std::string problem;   // why it could not be read (UTF-8); empty when read or missing
};

// The key of the exam score file of the shown part and grade, an exam and a subject code.
scorefiles::ExamSubjectKey examKey(const ShownStudent& shown, int exam, int subjectCode);

// Reads `width` bytes at `offset` of the shown student's record in the exam
// score file of (exam, part, grade, subject code).
RecordRead readExamRecord(const data::YearContext& year, const ShownStudent& shown, int exam, int subjectCode,
                          int offset, int width);

// One patch of a record: bytes written at a record offset.
struct Patch {
    int offset = 0;
    std::string bytes;
};
// The patches of one file, in the order they are written.
struct FilePatches {
    int exam = 0;
    EntrySubject subject;
    std::string what;   // what the file holds for the message ("1학기중간고사"); may be empty
    std::vector<Patch> patches;
};

// A save of these windows tells its result as every save does: `written`
// counts the files written; refused when a value does not fit (nothing
// written); failed when a file was not (wholly) written, each such file named
// by one line (CP949) under notWrittenReason() among the skipped; the notice
// is what the window shows afterwards (empty: nothing).
const std::string& notWrittenReason();
// The lines naming the files not written, in order.
std::vector<std::string> failuresOf(const data::SaveResult& result);
// Names files not written (lines, CP949) ahead of those the result names;
// any line makes the save a failed one.
void prependFailures(data::SaveResult& result, const std::vector<std::string>& lines);

// The value written into a score field: "%8.4f" of value, or nullopt when it
// does not fit 8 places.
std::optional<std::string> scoreField(double value);
// The line naming a value that does not fit (CP949) and the refusing notice
// made of it ("... 아무것도 저장하지 않았습니다.").
std::string misfitLine(const ShownStudent& shown, int exam, const EntrySubject& subject, std::string_view field,
                       double value);
data::Notice refusedNotice(const std::string& line);

// Writes each file's patches into the shown student's record, in order, each
// file opened for update, patched and flushed to disk before the next. A
// file that does not open, a record that is not the student's and a write
// that fails are named in `failures` and the save goes on with the next
// file. The result has no notice (the caller sets it).
data::SaveResult WritePatches(const data::YearContext& year, const ShownStudent& shown,
                        const std::vector<FilePatches>& files);

// The message after a save that wrote: savedNotice() when everything was
// written, else the failures named ("저장하지 못한 ..."), stop icon.
data::Notice afterWriteNotice(const data::SaveResult& result);

}  // namespace manual
