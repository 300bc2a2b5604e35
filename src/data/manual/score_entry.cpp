/*
 * Holds what the three manual score windows share: message boxes, the student and subject lists,
 * score-cell text handling, the save-check decision, and access to exam score files. Every record
 * read or write builds its file name through examKey and opens a SlotFile with the first class of
 * the part's class range for the grade. It then addresses the record by the ShownStudent's class
 * and number. A save plans FilePatches elsewhere; WritePatches applies them file by file,
 * prependFailures adds rows that could not be read, and afterWriteNotice turns the SaveResult into
 * the closing message.
 */
#include "data/manual/score_entry.h"

#include "base/dbf/field.h"
#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/roster/special_kinds.h"
#include "data/roster/student_table.h"
#include "data/scorefiles/slot_checks.h"
#include "data/subjects/subject_table.h"
#include "data/year_context.h"

#include <algorithm>
#include <tuple>

namespace manual {
namespace {

// Takes UTF-8 literals and converts both the text and the caption to CP949 before making the
// notice.
data::Notice box(const char* text, const char* caption, int flags)
{
    return data::boxNotice(txt::fromUtf8(text), txt::fromUtf8(caption), flags);
}

const std::string kFourBlanks = "    ";

// Gives "code name [what] (file name)", the start of each line that names a failed file.
std::string fileLabel(const ShownStudent& shown, const FilePatches& f)
{
    std::string label = f.subject.codeText + " " + f.subject.name;
    if (!f.what.empty()) label += " " + f.what;
    return label + " (" + scorefiles::examScoreFileName(examKey(shown, f.exam, f.subject.code)) + ")";
}

}  // namespace

// ---- Messages ------------------------------------------------------------------

data::Notice saveQuestion()
{
    return box("변경된 내용을 저장하시겠습니까?", "사용자 알림", data::MB_OKCANCEL | data::MB_ICONQUESTION);
}
data::Notice savedNotice()
{
    return box("저장을 완료하였습니다", "사용자알림", data::MB_OK | data::MB_ICONEXCLAMATION);
}
data::Notice noChangeNotice()
{
    return box("바뀐내용이 없습니다", "사용자알림", data::MB_OK | data::MB_ICONEXCLAMATION);
}

// ---- The windows -----------------------------------------------------------------

std::string scoreHint() { return txt::fromUtf8("소수점 이하는 두자리까지 입력이 가능합니다"); }

std::vector<std::string> examItems(Window window)
{
    switch (window) {
    case Window::TransferIn: return {};
    case Window::Absence:
        return {txt::fromUtf8("1학기 중간고사"), txt::fromUtf8("1학기 기말고사"), txt::fromUtf8("2학기 중간고사"),
                txt::fromUtf8("2학기 기말고사")};
    case Window::SpecialTalent:
        return {txt::fromUtf8("1학기중간고사"), txt::fromUtf8("1학기기말고사"), txt::fromUtf8("2학기중간고사"),
                txt::fromUtf8("2학기기말고사")};
    }
    return {};
}

// ---- The student shown --------------------------------------------------------------

ShownStudent shownFromTexts(int exam, std::string_view part, std::string_view grade, std::string_view cls,
                            std::string_view number)
{
    // Each text gives only its leading number, so "03" is 3, and an empty or non-numeric text is
    // 0, which leaves listed() false.
    return {exam, txt::readLeadingInt(part), txt::readLeadingInt(grade), txt::readLeadingInt(cls),
            txt::readLeadingInt(number)};
}

// ---- Students --------------------------------------------------------------------

std::vector<ListedStudent> LoadStudentList(const data::YearContext& year, Window window, int part, int grade,
                                           int cls)
{
    // Returns before student.dbf is opened, so with no class chosen nobody is listed and nothing
    // is thrown.
    if (cls < 1) return {};
    data::StudentFilter filter;
    // The absence window keeps the default filter.
    if (window == Window::TransferIn) {
        filter.statusFrom = 2;
        filter.statusTo = 5;
    } else if (window == Window::SpecialTalent) {
        filter.statusTo = 5;
        filter.skillFrom = 2;
        filter.skillTo = 6;
    }
    std::vector<data::SpecialKind> kinds;
    // spctype.dbf is opened for the special-talent window only.
    if (window == Window::SpecialTalent) kinds = data::LoadSpecialKinds(year);
    std::vector<ListedStudent> out;
    for (const data::Student& s : data::LoadListedStudents(year, part, grade, cls, filter)) {
        ListedStudent l{s.bun, s.name, s.jaehak, s.skill, {}};
        if (window == Window::SpecialTalent) l.kindName = data::specialKindName(kinds, s.skill);
        out.push_back(std::move(l));
    }
    return out;
}

std::string infoBarText(Window window, const ListedStudent& student, const InfoTexts& texts)
{
    std::string head;
    switch (window) {
    case Window::TransferIn: {
        static const char* const words[] = {"전입생", "편입학", "재입학", "복학생"};
        // Status 2..5 picks words[status - 2], so status 3 gives "편입학". Any other status leaves
        // the head empty, and the bar then starts with the four blanks.
        if (student.status >= 2 && student.status <= 5) head = txt::fromUtf8(words[student.status - 2]);
        break;
    }
    case Window::Absence: head = texts.exam; break;
    case Window::SpecialTalent:
        // Kinds outside 2..6 also leave the head empty.
        if (student.skill >= 2 && student.skill <= 6) head = data::skillCodes().name(student.skill);
        break;
    }
    return head + kFourBlanks + texts.part + kFourBlanks + texts.grade + txt::fromUtf8("학년    ") + texts.cls
           + txt::fromUtf8("반    ") + txt::fromUtf8("번호: ") + std::to_string(student.number) + kFourBlanks
           + txt::fromUtf8("성명: ") + student.name;
}

std::string noStudentText(Window window)
{
    switch (window) {
    case Window::TransferIn: return txt::fromUtf8("해당자료(전입,편입학,재입학,복학생)가 없습니다!");
    case Window::SpecialTalent: return txt::fromUtf8("특기생의 자료가 없습니다!");
    // The absence window has no such text.
    case Window::Absence: break;
    }
    return {};
}

// ---- Subjects ----------------------------------------------------------------------

std::vector<EntrySubject> LoadEntrySubjects(const data::YearContext& year, Window window, int part, int grade)
{
    // One group per subject row. key() puts print order first, so the sort orders by it, and the
    // same key lets unique drop repeated rows.
    struct Group {
        std::optional<int> code;
        std::string name;
        std::optional<int> order, units;
        auto key() const { return std::tie(order, code, name, units); }
    };
    std::vector<Group> groups;
    for (const data::Subject& s : data::LoadSubjectsInTableOrder(year, part, grade)) {
        // Only the absence window drops subjects whose name is blank.
        if (window == Window::Absence && txt::trim(s.name).empty()) continue;
        groups.push_back({s.code, s.name, s.order, s.units});
    }
    // An empty value sorts before any number (nullopt < value).
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.key() < b.key(); });
    // unique removes only adjacent equal keys, which the sort by the same key makes sufficient.
    groups.erase(std::unique(groups.begin(), groups.end(),
                             [](const Group& a, const Group& b) { return a.key() == b.key(); }),
                 groups.end());
    std::vector<EntrySubject> out;
    for (const Group& g : groups) {
        std::string code = g.code ? std::to_string(*g.code) : std::string();
        // Pads to two characters: code 7 gives " 7", and a subject without a code gives two blanks
        // and code 0.
        if (code.size() < 2) code.insert(0, 2 - code.size(), ' ');
        out.push_back({code, g.name, g.code.value_or(0)});
    }
    return out;
}

// ---- Score cells ---------------------------------------------------------------------

std::string scoreCellText(double value) { return " " + txt::formatFixed(value, 6, 2) + " "; }

namespace {

// The first ten characters of the trimmed text without their blanks.
std::string scoreText(std::string_view cell)
{
    const std::string trimmed = txt::trim(cell);
    std::string kept;
    std::size_t chars = 0;
    // chars counts characters, not bytes; charSize keeps a two-byte CP949 character whole. The
    // blanks dropped still count toward the ten.
    for (std::size_t i = 0; i < trimmed.size() && chars < 10; ++chars) {
        const std::size_t n = txt::charSize(trimmed, i);
        if (!(n == 1 && trimmed[i] == ' ')) kept.append(trimmed, i, n);
        i += n;
    }
    return kept;
}

}  // namespace

std::string NormalizeScoreCell(std::string_view cell, LoneDot loneDot)
{
    const std::string kept = scoreText(cell);
    if (kept.empty()) return {};
    // Only a text with no digit that starts with a point is treated as a lone point; an empty text
    // has already returned.
    if (kept.find_first_of("0123456789") == std::string::npos && kept[0] == '.')
        return loneDot == LoneDot::Zero ? scoreCellText(0.0) : std::string();
    // "99.5" becomes " 99.50 ", and ".5" becomes " 0.50 ".
    return scoreCellText(txt::readLeadingDecimal(kept));
}

// Reads the trimmed text as it is, without scoreText's blank removal or its ten-character cut.
double cellValue(std::string_view cell) { return txt::readLeadingDecimal(txt::trim(cell)); }

double scoreValue(std::string_view cell) { return txt::readLeadingDecimal(scoreText(cell)); }

// ---- The save check ------------------------------------------------------------------

SaveStep saveCheckStep(bool changed, bool explicitSave, SaveCheck& check)
{
    // The first call while opening also switches the window to Open, so nothing shown during
    // set-up can cause a write or a question.
    if (check == SaveCheck::Opening) {
        check = SaveCheck::Open;
        changed = false;
    }
    // Changed with "저장" writes, and changed otherwise asks. Unchanged with "저장" shows
    // noChangeNotice; otherwise nothing happens.
    if (changed) return explicitSave ? SaveStep::Write : SaveStep::Ask;
    return explicitSave ? SaveStep::ShowNoChange : SaveStep::Nothing;
}

// ---- Reading and writing exam score files -------------------------------------------

scorefiles::ExamSubjectKey examKey(const ShownStudent& shown, int exam, int subjectCode)
{
    return {.exam = exam, .part = shown.part, .grade = shown.grade, .subject = subjectCode};
}

RecordRead readExamRecord(const data::YearContext& year, const ShownStudent& shown, int exam, int subjectCode,
                          int offset, int width)
{
    RecordRead out;
    const std::string name = scorefiles::examScoreFileName(examKey(shown, exam, subjectCode));
    // A missing file returns the default state Missing with no problem text.
    if (!fileops::existsCaseInsensitive(year.dataDir(), name)) return out;
    dbf::SlotFile file;
    // Records are located from the first class of the current range, so a file made for another
    // range fails readField below and reports NoRecord.
    if (!file.open(dbf::resolvePath(year.dataDir(), name), year.classRange(shown.part, shown.grade).first,
                   scorefiles::examScoreFields(), dbf::SlotFile::Mode::Read)) {
        out.state = FileState::Unreadable;
        out.problem = file.lastError();
        return out;
    }
    if (!file.readField(shown.cls, shown.number, offset, width, out.bytes)) {
        out.state = FileState::NoRecord;
        out.problem = file.lastError();
        // Clears any bytes read so far, so a caller never sees part of a failed record.
        out.bytes.clear();
        return out;
    }
    out.state = FileState::Read;
    return out;
}

std::optional<std::string> scoreField(double value)
{
    // Uses kScoreWidth places with four decimals; a value too wide gives nullopt, which the
    // absence save turns into a refusal.
    return scorefiles::fixedFitting(value, scorefiles::exam::kScoreWidth, 4);
}

std::string misfitLine(const ShownStudent& shown, int exam, const EntrySubject& subject, std::string_view field,
                       double value)
{
    const std::string file = scorefiles::examScoreFileName(examKey(shown, exam, subject.code));
    // Shows the value with four decimals, matching how scoreField would have written it.
    return txt::messageFromUtf8(file + ": "
                                + scorefiles::misfitMessage(shown.cls, shown.number, field,
                                                            txt::formatFixed(value, 0, 4),
                                                            scorefiles::exam::kScoreWidth));
}

data::Notice refusedNotice(const std::string& line)
{
    return data::boxNotice(line, txt::fromUtf8("사용자알림"), data::MB_OK | data::MB_ICONSTOP);
}

const std::string& notWrittenReason()
{
    static const std::string reason = txt::fromUtf8("저장하지 못한 성적 파일");
    return reason;
}

std::vector<std::string> failuresOf(const data::SaveResult& result) { return result.skippedNames(notWrittenReason()); }

void prependFailures(data::SaveResult& result, const std::vector<std::string>& lines)
{
    // Without new lines the result stays as it is, outcome included.
    if (lines.empty()) return;
    // New lines come first, then the existing ones. They are folded into a single Skip at the
    // front with their count, so failuresOf returns them in this order.
    std::vector<std::string> all = lines;
    for (std::string& line : failuresOf(result)) all.push_back(std::move(line));
    std::erase_if(result.skipped, [](const data::SaveResult::Skip& s) { return s.reason == notWrittenReason(); });
    result.skipped.insert(result.skipped.begin(),
                          data::SaveResult::Skip{notWrittenReason(), static_cast<int>(all.size()), all, {}});
    // A refused result keeps its refused outcome.
    if (!result.refused()) result.outcome = data::SaveResult::Outcome::Failed;
}

data::SaveResult WritePatches(const data::YearContext& year, const ShownStudent& shown,
                              const std::vector<FilePatches>& files)
{
    data::SaveResult result;
    // Computed once, since every file of one save belongs to the shown part and grade.
    const int firstClass = year.classRange(shown.part, shown.grade).first;
    for (const FilePatches& f : files) {
        const std::string name = scorefiles::examScoreFileName(examKey(shown, f.exam, f.subject.code));
        // Each failure names the file through fileLabel with the error converted from UTF-8 and
        // marks the whole result failed. The loop then goes on with the next file.
        const auto fail = [&](const std::string& whyUtf8) {
            result.skip(notWrittenReason(), 1, fileLabel(shown, f) + ": " + txt::messageFromUtf8(whyUtf8));
            result.outcome = data::SaveResult::Outcome::Failed;
        };
        if (!fileops::existsCaseInsensitive(year.dataDir(), name)) {
            fail("성적 파일이 없습니다.");
            continue;
        }
        const std::string path = dbf::resolvePath(year.dataDir(), name);
        dbf::SlotFile file;
        if (!file.open(path, firstClass, scorefiles::examScoreFields(), dbf::SlotFile::Mode::Update)) {
            fail(file.lastError());
            continue;
        }
        dbf::SlotBatch batch(file);
        // A batch that does not start skips every patch of this file.
        bool ok = batch.started();
        if (!ok) fail(file.lastError());
        for (const Patch& p : f.patches) {
            if (!ok) break;
            // Patches go in their planned order and stop at the first one that fails.
            if (!file.patchField(shown.cls, shown.number, p.offset, p.bytes)) {
                fail(file.lastError());
                ok = false;
            }
        }
        // finish is tried only when every patch succeeded, and written counts a file only after it
        // succeeds.
        if (ok && !batch.finish()) {
            fail(file.lastError());
            ok = false;
        }
        if (ok) ++result.written;
    }
    return result;
}

data::Notice afterWriteNotice(const data::SaveResult& result)
{
    // saved() decides between the plain confirmation and the list of failed files.
    if (result.saved()) return savedNotice();
    std::string text = txt::fromUtf8("다음 성적 파일에 저장하지 못했습니다.");
    for (const std::string& line : failuresOf(result)) text += "\n" + line;
    // Added only when at least one file was written, so the user learns that the others were
    // saved.
    if (result.written > 0) text += "\n" + txt::fromUtf8("나머지 성적 파일에는 저장하였습니다.");
    return data::boxNotice(std::move(text), txt::fromUtf8("사용자알림"), data::MB_OK | data::MB_ICONSTOP);
}

}  // namespace manual
