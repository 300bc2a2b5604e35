/*
 * Holds the steps shared by the matrix imports around a save. It provides the exam names, turns
 * the KvWin.ini exam value into an exam number, and checks that an exam and subject are chosen. It
 * also builds the text of the save question, maps the selection to its class range and score-file
 * key, and writes the end result. endSave, endEmptySave and failSave each set the result's notice;
 * all boxes use the "사용자 확인" caption.
 */
#include "data/imports/matrix_import.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/year_context.h"

#include <utility>

namespace imports {

const std::vector<std::string>& examNames()
{
    // Built on first use, so the CP949 conversion runs once. Index i holds exam i + 1.
    static const std::vector<std::string> names = {txt::fromUtf8("1학기중간고사"), txt::fromUtf8("1학기기말고사"),
                                                   txt::fromUtf8("2학기중간고사"), txt::fromUtf8("2학기기말고사")};
    return names;
}

std::string examName(int exam)
{
    if (exam < 1 || exam > 4) return {};
    return examNames()[static_cast<std::size_t>(exam - 1)];
}

int examOfGosakind(std::string_view value, int current)
{
    const std::string_view v = txt::trimmedView(value);
    if (v.empty()) return current;
    // " 3 " gives 3, "" gives current, "3a" fails isInteger and gives 0, and "5" is a whole number
    // outside 1..4 and gives 0.
    if (!txt::isInteger(v)) return 0;
    const int exam = txt::readLeadingInt(v);
    return exam >= 1 && exam <= 4 ? exam : 0;
}

const std::string& userCheckCaption()
{
    static const std::string caption = txt::fromUtf8("사용자 확인");
    return caption;
}

std::optional<data::Notice> nothingToImport(const MatrixReport& report, std::string_view reportName)
{
    // Any student line means there is something to import, so no notice is returned.
    if (report.studentLines > 0) return std::nullopt;
    return data::boxNotice(txt::fromUtf8("불러온 파일에 가져올 성적이 없습니다.\n") + std::string(reportName)
                               + txt::fromUtf8("의 학생 줄(첫 칸이 번호인 줄)을 찾지 못했습니다."),
                           userCheckCaption(), data::MB_OK | data::MB_ICONEXCLAMATION);
}

std::optional<data::Notice> selectionProblem(const MatrixSelection& selection)
{
    if (selection.exam < 1 || selection.exam > 4)
        return data::boxNotice(txt::fromUtf8("저장할 고사를 먼저 선택하세요."), userCheckCaption(),
                               data::MB_OK | data::MB_ICONEXCLAMATION);
    // subjectCode() returns 0 when no subject is chosen, which lands here.
    if (selection.subjectCode() <= 0)
        return data::boxNotice(txt::fromUtf8("저장할 과목을 먼저 선택하세요."), userCheckCaption(),
                               data::MB_OK | data::MB_ICONEXCLAMATION);
    return std::nullopt;
}

std::string saveQuestionTarget(const data::YearContext& year, const MatrixSelection& selection)
{
    // A part outside 1..kMaxPartRows-1 gives an empty name, which leaves two spaces between the
    // exam and the grade.
    const std::string part =
        selection.part >= 1 && selection.part < data::kMaxPartRows ? year.partNames()[static_cast<std::size_t>(selection.part)] : "";
    return txt::fromUtf8("자료변환이 이상이 없고 저장할 대상이 ") + examName(selection.exam) + " " + part + " "
           + std::to_string(selection.grade) + txt::fromUtf8("학년 ") + selection.subjectName();
}

data::ClassRange classRangeOf(const data::YearContext& year, const MatrixSelection& selection)
{
    return year.classRange(selection.part, selection.grade);
}

std::vector<data::SaveResult::Skip> skippedCounts(const SkippedCells& skipped, int vocational,
                                                  const data::ClassRange& range)
{
    std::vector<data::SaveResult::Skip> counts;
    const auto add = [&](int count, std::string reason) {
        // A reason with a count of 0 is dropped. The two trailing members start empty.
        if (count > 0) counts.push_back({std::move(reason), count, {}, {}});
    };
    // For range 1..8 the reason reads "반 범위(1~8반) 밖".
    add(skipped.outsideRange, txt::fromUtf8("반 범위(") + std::to_string(range.first) + "~" + std::to_string(range.last)
                                  + txt::fromUtf8("반) 밖"));
    add(skipped.noClass, txt::fromUtf8("머리줄에 반이 없음"));
    add(skipped.badNumber, txt::fromUtf8("번호가 0이거나 80을 넘음"));
    add(vocational, txt::fromUtf8("직업과정위탁교육"));
    return counts;
}

std::string skippedLine(const std::vector<data::SaveResult::Skip>& skippedReasons)
{
    std::string parts;
    for (const data::SaveResult::Skip& s : skippedReasons) {
        if (!parts.empty()) parts += ", ";
        // Two reasons give "건너뛴 칸: 반 범위(1~8반) 밖 2칸, 직업과정위탁교육 1칸".
        parts += s.reason + " " + std::to_string(s.count) + txt::fromUtf8("칸");
    }
    if (parts.empty()) return {};
    return txt::fromUtf8("건너뛴 칸: ") + parts;
}

scorefiles::ExamSubjectKey subjectKeyOf(const MatrixSelection& selection)
{
    return {.exam = selection.exam,
            .part = selection.part,
            .grade = selection.grade,
            .subject = selection.subjectCode()};
}

void endSave(data::SaveResult& result, std::string text, int flags)
{
    const data::SaveResult::Figures& f = result.figures;
    // Scores 20, absences 2, blanked 0 give written 22.
    result.written = f.scores + f.absences + f.blanked;
    const std::string skipped = skippedLine(result.skipped);
    // The notice is built before text is moved into reportHeading; moving first would leave the
    // notice without its first line.
    result.notice = data::boxNotice(skipped.empty() ? text : text + "\n" + skipped, userCheckCaption(), flags);
    result.reportHeading = std::move(text);
}

void endEmptySave(data::SaveResult& result)
{
    endSave(result, txt::fromUtf8("저장할 학생 자료가 없어 아무것도 저장하지 않았습니다."),
            data::MB_OK | data::MB_ICONEXCLAMATION);
}

void failSave(data::SaveResult& result, const data::SaveResult& file)
{
    result.outcome = file.outcome;
    // result.skipped is kept, but no student counts as written.
    result.figures.scores = result.figures.absences = result.figures.blanked = 0;
    result.written = 0;
    // Keeps only the text of the file's notice; the caption and flags are replaced by this
    // import's caption and a stop box.
    result.notice = data::boxNotice(file.notice.text, userCheckCaption(), data::MB_OK | data::MB_ICONSTOP);
}

}  // namespace imports
