/*
 * Turns the four semester grids into score-file writes, one subject column at a time, and builds
 * the message that reports the result. SaveSemesterSheet checks the selection and that the row-1
 * codes were looked up for the chosen part and grade. It then reads every column with a code into
 * a Column, using semesterValues for each score cell. Duplicate codes, a class-range problem or a
 * value too wide for its field refuse the save before any file is written. Only then does it call
 * scorefiles::SaveSemesterResults for each coded column, collecting the skipped subjects, students
 * and cells into result and its final notice.
 */
#include "data/imports/semester_save.h"

#include "base/dbf/field.h"
#include "base/dbf/slot_file.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/imports/semester_load.h"
#include "data/scorefiles/slot_checks.h"
#include "data/year_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace imports {
namespace {

// n(x): the leading number, read as far as it forms a number.
double n(std::string_view text) { return txt::readLeadingDecimal(text); }

// int(x), truncated toward zero; far beyond any field it saturates (the
// field check then refuses it).
long long whole(double x)
{
    // A NaN would pass through clamp unchanged, because its comparisons are all false, and casting
    // it to long long is undefined, so it maps to 0 first.
    if (std::isnan(x)) return 0;
    // 1e15 is well inside both the exact-integer range of a double and the range of long long, so
    // the cast below is defined; for example, 1e20 becomes 1000000000000000.
    constexpr double limit = 1e15;
    return static_cast<long long>(std::clamp(x, -limit, limit));
}

// Narrows to int by saturating at ±1e9, so whole(1e15) gives 1000000000 rather than a wrapped
// value.
int clampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, -1000000000LL, 1000000000LL)); }

// What follows the first `mark` standing within the first `within` bytes;
// nullopt when there is none.
std::optional<std::string_view> after(std::string_view text, char mark, std::size_t within)
{
    // Only the first `within` bytes are searched, but the rest of the whole text is returned:
    // after("85(86)", '(', 15) gives "86)", and n then stops at the ")".
    const std::size_t at = text.substr(0, within).find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + 1);
}

// Score band in steps of ten from 60: 95 gives 5, 65 gives 2, anything from 0 to 59 gives 1, and a
// negative score gives 0.
int band(double score)
{
    if (score >= 90) return 5;
    if (score >= 80) return 4;
    if (score >= 70) return 3;
    if (score >= 60) return 2;
    if (score >= 0) return 1;
    return 0;
}

// A score text reads as a number: an optional sign, then a digit (or a
// point and a digit). "P", "결시", "-" and "F" are words, not scores.
bool isScoreText(std::string_view text)
{
    // At most one sign and then at most one point may come before the digit: "-5", ".5" and "+.5"
    // pass, while "-" alone and "P" do not.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// A text that starts with a digit reads as its leading number ("3" is 3); the three achievement
// words map to 1, 5 and 9; any other text gives 0.
int rankGrade(std::string_view text)
{
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') return txt::readLeadingInt(text);
    // Static, so each word is converted only once and then compared byte for byte with the trimmed
    // cell.
    static const std::string good = txt::fromUtf8("우수"), fair = txt::fromUtf8("보통"), poor = txt::fromUtf8("미흡");
    if (text == good) return 1;
    if (text == fair) return 5;
    if (text == poor) return 9;
    return 0;
}

// The meaning of a result file's field, for a message a teacher reads.
std::string fieldMeaning(const std::string& fileName, const std::string& field)
{
    // Matched by the file name's first letter plus a field-name prefix (rfind at 0 is a
    // starts-with test); the first matching entry wins, and no match gives an empty text, which
    // the caller then leaves out of its message.
    struct Meaning {
        char file;
        const char* prefix;
        const char* words;
    };
    static const Meaning meanings[] = {
        {'g', "ONEHAB", "점수"},   {'g', "ONEJIB", "점수"},   {'g', "TWOHAB", "점수"},     {'g', "TWOJIB", "점수"},
        {'g', "ONEPY", "점수 구간"}, {'g', "TWOPY", "점수 구간"}, {'g', "GRD", "석차"},       {'g', "DONG", "동석차 수"},
        {'g', "MEM", "수강자 수"},  {'q', "TJUM", "표준점수"},  {'q', "JUM", "원점수"},       {'q', "AVE", "과목평균"},
        {'q', "STD", "표준편차"},   {'q', "GRD", "석차등급"},   {'q', "MEM", "수강자 수"},    {'h', "WHAN", "반올림 점수"},
        {'h', "OGRD", "석차"},      {'h', "EGRD", "석차"},      {'h', "ODONG", "동석차 수"},  {'h', "EDONG", "동석차 수"},
        {'h', "OGIJUN", "석차등급"}, {'h', "EGIJUN", "석차등급"},
    };
    // An empty file name becomes a blank, which matches no entry.
    const char file = fileName.empty() ? ' ' : fileName[0];
    for (const Meaning& m : meanings)
        if (m.file == file && field.rfind(m.prefix, 0) == 0) return txt::fromUtf8(m.words);
    return {};
}

// row is the grid row (2 and on); number is the leading integer of column 0, so 0 when that cell
// has no number.
struct StudentRow {
    int row = 0;
    int number = 0;
    std::string name;   // CP949, trimmed
};

// "81번 김민준", "(번호 없음) 김민준"
std::string studentText(const StudentRow& s)
{
    // A number of 0 or less means the cell gave none, so the row is named by its name alone under
    // "(번호 없음)".
    std::string text = s.number > 0 ? std::to_string(s.number) + txt::fromUtf8("번") : txt::fromUtf8("(번호 없음)");
    if (!s.name.empty()) text += " " + s.name;
    return text;
}

// rows and save.students are filled together, one push each, so an index into one finds the same
// student in the other.
struct Column {
    int column = 0;
    std::string name;   // NEIS name, trimmed
    int code = 0;
    scorefiles::SemesterSave save;
    std::vector<StudentRow> rows;   // parallel to save.students
};

// Items are separated by ", " with no separator before the first.
std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

}  // namespace

// Worked through: rank "3(2)/30" gives rank 3, ties 2 and takers 30; score "85.4(86)" gives band
// 4, rounded 85 and raw 86; average "70.5(12.3)" with raw 86 gives (86-70.5)*10/12.3+50 = 62.6,
// which rounds to a standard score of 63.
scorefiles::SemesterStudent semesterValues(std::string_view scoreText, std::string_view gradeText,
                                           std::string_view rankText, std::string_view averageText)
{
    const std::string_view score = txt::trimmedView(scoreText), grade = txt::trimmedView(gradeText),
                           rank = txt::trimmedView(rankText), average = txt::trimmedView(averageText);
    scorefiles::SemesterStudent s;
    s.rank = clampInt(whole(n(rank)));
    // A rank with no "(" has no tie count, so it counts as a single holder of that rank.
    if (rank.find('(') == std::string_view::npos) {
        s.ties = 1;
    } else {
        // The "(" must lie within the first 12 bytes; one further on leaves ties at 0.
        const std::string_view head = rank.substr(0, 12);
        const auto inner = after(head, '(', 12);
        s.ties = inner ? clampInt(whole(n(inner->substr(0, inner->find(')'))))) : 0;
    }
    // The "/" must lie within the first 15 bytes, or takers is 0.
    const auto takers = after(rank, '/', 15);
    s.takers = takers ? clampInt(whole(n(*takers))) : 0;

    const double value = n(score);
    // The band and the rounded score use the number before any "/", so "82/91" is band 4 but
    // stores a score of 91.
    s.band = band(value);
    if (const std::size_t slash = score.find('/'); slash != std::string_view::npos) {
        // The bytes up to the "/" read as zeros: "82/91" is 91, "82/ 91" 0.
        s.score = n(std::string(slash + 1, '0') + std::string(score.substr(slash + 1)));
    } else {
        s.score = value;
    }
    // Adding 0.50001 and truncating rounds halves up: 85.5 gives 86, while 85.4 gives 85.
    s.roundedScore = clampInt(whole(value + 0.50001));
    const auto raw = after(score, '(', 15);
    s.rawScore = raw ? clampInt(whole(n(*raw))) : 0;
    // With no "(" raw score, or a raw score of 0, the rounded score stands in as the raw score.
    if (s.rawScore == 0) s.rawScore = s.roundedScore;

    s.average = n(average);
    const auto deviation = after(average, '(', 15);
    s.deviation = deviation ? n(*deviation) : 0;
    // A deviation of 0 divides by 1 instead, so the score is (raw - average) * 10 + 50 before it
    // is rounded and clamped to 0..100.
    const double x = (s.rawScore - s.average) * 10 / (s.deviation + (s.deviation == 0 ? 1 : 0)) + 50;
    s.standardScore = static_cast<int>(std::clamp<long long>(whole(x + 0.50001), 0, 100));
    s.rankGrade = rankGrade(grade);
    return s;
}

std::optional<data::Notice> semesterSelectionProblem(const SemesterSelection& selection)
{
    const auto problem = [](const char* text) {
        return data::boxNotice(txt::fromUtf8(text), txt::fromUtf8("사용자 확인"), data::MB_OK | data::MB_ICONSTOP);
    };
    // Part and grade are checked first, so a bad part or grade reports that message even when the
    // class is also missing.
    if (selection.part < 1 || selection.part > data::kMaxParts || selection.grade < 1 || selection.grade > 3)
        return problem("저장할 계열과 학년을 고르세요.");
    if (selection.cls < 1) return problem("저장할 학급을 고르세요.");
    return std::nullopt;
}

data::Notice semesterSaveQuestion(const data::YearContext& year, const SemesterSelection& selection)
{
    // The part is clamped into the partNames table's range only for indexing; semesterIndex 0
    // reads "1학기고사" and 1 reads "2학기고사".
    const std::size_t part = static_cast<std::size_t>(std::clamp(selection.part, 0, data::kMaxPartRows - 1));
    const std::string text = std::to_string(selection.semesterIndex + 1) + txt::fromUtf8("학기고사 ")
                             + year.partNames()[part] + " " + std::to_string(selection.grade) + txt::fromUtf8("학년 ")
                             + std::to_string(selection.cls) + txt::fromUtf8("반이 맞습니까?");
    return data::boxNotice(txt::fromUtf8("자료변환이 이상이 없고 저장할 대상이 ") + text, txt::fromUtf8("사용자 확인"),
                           data::MB_YESNO);
}

// The reason text also serves as the key that result.skip files names under, so the summary later
// gets them back with skippedNames(SemesterSkipReason(...)).
const std::string& SemesterSkipReason(SemesterSkip why)
{
    static const std::array<std::string, 3> reasons = {
        txt::fromUtf8("저장과목이 설정되지 않아 저장하지 않은 과목"),
        txt::fromUtf8("성적 파일에 그 반과 번호의 자리가 없어 저장하지 않은 학생"),
        txt::fromUtf8("점수가 아니어서 저장하지 않은 칸"),
    };
    return reasons[static_cast<std::size_t>(why)];
}

data::SaveResult SaveSemesterSheet(const data::YearContext& year, const SemesterSelection& selection,
                                   const SemesterGrids& grids, const SemesterSaveHooks& hooks)
{
    data::SaveResult result;
    const std::string caption = txt::fromUtf8("사용자 확인");
    const auto refuse = [&](std::string text) {
        result.outcome = data::SaveResult::Outcome::Refused;
        result.notice = data::boxNotice(std::move(text), caption, data::MB_OK | data::MB_ICONSTOP);
        return result;
    };
    const int part = selection.part, grade = selection.grade, cls = selection.cls;
    // Index 0 is the first semester; any other index is treated as the second.
    const int semester = selection.semesterIndex == 0 ? 1 : 2;
    if (const auto problem = semesterSelectionProblem(selection)) {
        result.outcome = data::SaveResult::Outcome::Refused;
        result.notice = *problem;
        return result;
    }
    // A part outside 1..kMaxParts gets an empty name rather than an out-of-range read.
    const auto partName = [&](int p) { return p >= 1 && p <= data::kMaxParts ? year.partNames()[static_cast<std::size_t>(p)] : std::string(); };
    // codesPart 0 means the codes were never looked up, so there is nothing to compare. Codes
    // found for part 2, grade 1 but a selection of part 2, grade 2 refuses the save, because the
    // codes belong to another grade's subject list.
    if (grids.codesPart != 0 && (grids.codesPart != part || grids.codesGrade != grade))
        return refuse(txt::fromUtf8("저장과목 코드는 ") + partName(grids.codesPart) + " "
                      + std::to_string(grids.codesGrade) + txt::fromUtf8("학년의 과목입니다. ") + partName(part) + " "
                      + std::to_string(grade)
                      + txt::fromUtf8("학년의 과목 코드를 다시 찾은 뒤 저장하세요. 아무것도 저장하지 않았습니다."));
    const data::ClassRange range = year.classRange(part, grade);

    // Every column and every student value first; nothing is written yet.
    std::vector<Column> columns;
    std::vector<StudentRow> withoutRecord;
    std::set<int> withoutRecordRows;
    std::vector<std::string> notScores;   // "3번 김민준 체육(P)"
    // Columns 0 and 1 hold the number and the name; rows 0 and 1 hold the subject name and the
    // code, so student data starts at (2, 2).
    for (int c = 2; c < grids.columnCount(); ++c) {
        Column col;
        col.column = c;
        col.name = txt::trim(grids.scores.cell(0, c));
        // A column whose name is shorter than 2 bytes is dropped entirely, so it is not even
        // reported as uncoded.
        if (col.name.size() < 2) continue;
        col.code = subjectCodeOf(txt::trim(grids.scores.cell(1, c)));
        col.save.part = part, col.save.grade = grade, col.save.subject = col.code;
        col.save.semester = semester, col.save.cls = cls, col.save.range = range;
        if (col.code != 0) {
            for (int r = 2; r < grids.rowCount(); ++r) {
                const std::string score = txt::trim(grids.scores.cell(r, c));
                // An empty cell means the student does not take the subject; it is skipped without
                // any report.
                if (score.empty()) continue;
                StudentRow who{r, txt::readLeadingInt(grids.scores.cell(r, 0)), txt::trim(grids.scores.cell(r, 1))};
                if (!isScoreText(score)) {   // a word ("P", "결시"): no score to store, nor a band of 0
                    notScores.push_back(studentText(who) + " " + col.name + "(" + score + ")");
                    continue;
                }
                // Each row is listed only once however many columns it fails in, because the set
                // insert succeeds only the first time.
                if (who.number < 1 || who.number > dbf::kSlotsPerClass) {   // no file has a record for it
                    if (withoutRecordRows.insert(r).second) withoutRecord.push_back(who);
                    continue;
                }
                // Every student's average and deviation come from row 2 of the averages grid, the
                // column's single average line.
                scorefiles::SemesterStudent values = semesterValues(score, grids.grades.cell(r, c),
                                                                    grids.ranks.cell(r, c), grids.averages.cell(2, c));
                values.number = who.number;
                col.save.students.push_back(values);
                col.rows.push_back(std::move(who));
            }
        }
        // Uncoded columns are kept too, so the walk can report them as NoCode skips.
        columns.push_back(std::move(col));
    }
    // Two columns saved as one subject would write the second over the first.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].code == 0) continue;
        for (std::size_t j = i + 1; j < columns.size(); ++j) {
            if (columns[j].code != columns[i].code) continue;
            const auto named = [&](std::size_t at) {
                return columns[at].name + "(" + std::to_string(at + 1) + txt::fromUtf8("번째 과목)");
            };
            return refuse(
                named(i) + txt::fromUtf8("과 ") + named(j) + txt::fromUtf8("의 저장과목이 모두 ")
                + txt::trim(grids.scores.cell(1, columns[i].column))
                + txt::fromUtf8("입니다. 한 저장과목에 두 과목을 저장할 수 없어 아무것도 저장하지 않았습니다. "
                                "저장과목을 고친 뒤 다시 저장하세요."));
        }
    }
    const bool anyCode = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.code != 0; });
    // The class range is checked once, before any write, and only when at least one column will be
    // written.
    if (anyCode) {
        if (const auto problem = scorefiles::classRangeProblem(range, scorefiles::gFileName(part, grade, 1)))
            return refuse(txt::messageFromUtf8(*problem));
    }
    // Every value of every subject put into its field before the first file
    // is written (and kept for the writes).
    std::vector<std::optional<scorefiles::SemesterValues>> values(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& col = columns[c];
        if (col.code == 0) continue;
        // Building the values fits every student's numbers into their fields; the first value that
        // does not fit refuses the whole save, naming the student, field, value and width.
        const auto& misfit = values[c].emplace(col.save).misfit();
        if (!misfit) continue;
        const auto who = std::find_if(col.rows.begin(), col.rows.end(),
                                      [&](const StudentRow& s) { return s.number == misfit->number; });
        // A misfit's number that is not among the column's rows is named by its number alone.
        const std::string student =
            who != col.rows.end() ? studentText(*who) : std::to_string(misfit->number) + txt::fromUtf8("번");
        const std::string meaning = fieldMeaning(misfit->fileName, misfit->field);
        return refuse(std::to_string(cls) + txt::fromUtf8("반 ") + student + txt::fromUtf8(" 학생의 ") + col.name
                      + txt::fromUtf8(" 과목 ") + (meaning.empty() ? "" : meaning + " ") + "(" + misfit->field + ") "
                      + txt::fromUtf8("값 ") + misfit->valueText + txt::fromUtf8("이(가) ")
                      + std::to_string(misfit->width)
                      + txt::fromUtf8("자리 칸에 들어가지 않습니다. 아무것도 저장하지 않았습니다."));
    }

    // The walk: column after column, the three files of each.
    std::set<int> savedRows;
    std::vector<std::pair<std::string, std::vector<std::string>>> partlyMissing;   // file, its students
    const int total = static_cast<int>(columns.size());
    for (int i = 0; i < total; ++i) {
        const Column& col = columns[static_cast<std::size_t>(i)];
        if (col.code == 0) {
            // An uncoded column is recorded once as a skip, and the notice hook, if set, is told
            // at once; progress still counts it.
            result.skip(SemesterSkipReason(SemesterSkip::NoCode), 1, col.name);
            if (hooks.notice)
                hooks.notice(data::plainNotice(col.name + txt::fromUtf8("는 과목이 설정되지 않아 저장되지 않습니다.")));
        } else {
            const data::SaveResult out =
                scorefiles::SaveSemesterResults(year.dataDir(), col.save, *values[static_cast<std::size_t>(i)]);
            // A failed column stops the walk, but earlier columns stay written; figures.subjects
            // says how many, counting only columns where at least one student was saved.
            if (!out.saved()) {
                result.outcome = data::SaveResult::Outcome::Failed;
                std::string text = col.name + txt::fromUtf8(" 과목을 저장하지 못했습니다. ") + out.notice.text;
                if (result.figures.subjects > 0)
                    text += "\r\n" + txt::fromUtf8("이 과목 앞의 ") + std::to_string(result.figures.subjects)
                            + txt::fromUtf8("과목은 저장되었습니다.");
                result.notice = data::boxNotice(std::move(text), caption, data::MB_OK | data::MB_ICONSTOP);
                return result;
            }
            result.written += out.written;
            // The students the g-file has no record for are not written at
            // all; another file's missing record leaves the rest written.
            const std::string gFile = scorefiles::gFileName(part, grade, col.code);
            const data::SaveResult::Skip* inG = out.skippedFor(gFile);
            const std::vector<int> withoutG = inG ? inG->numbers : std::vector<int>{};
            int saved = 0;
            for (const StudentRow& who : col.rows) {
                // A student missing from the g-file joins withoutRecord (once per row); every
                // other student counts as saved and is added to savedRows.
                const bool missing = std::find(withoutG.begin(), withoutG.end(), who.number) != withoutG.end();
                if (missing) {
                    if (withoutRecordRows.insert(who.row).second) withoutRecord.push_back(who);
                } else {
                    savedRows.insert(who.row);
                    ++saved;
                }
            }
            // A q- or h-file made for fewer classes than the g-file: the
            // student's g-file record is written, this file's is not.
            for (const data::SaveResult::Skip& inFile : out.skipped) {
                if (inFile.reason == gFile) continue;
                for (const int number : inFile.numbers) {
                    if (std::find(withoutG.begin(), withoutG.end(), number) != withoutG.end()) continue;
                    const auto who = std::find_if(col.rows.begin(), col.rows.end(),
                                                  [&](const StudentRow& s) { return s.number == number; });
                    const std::string student =
                        who != col.rows.end() ? studentText(*who) : std::to_string(number) + txt::fromUtf8("번");
                    auto file = std::find_if(partlyMissing.begin(), partlyMissing.end(),
                                             [&](const auto& f) { return f.first == inFile.reason; });
                    if (file == partlyMissing.end())
                        file = partlyMissing.emplace(partlyMissing.end(), inFile.reason, std::vector<std::string>{});
                    file->second.push_back(student);
                }
            }
            // A column whose students all lacked g-file records does not count as a saved subject.
            if (saved > 0) ++result.figures.subjects;
        }
        // Progress is reported after each column, coded or not, as i + 1 of total.
        if (hooks.progress) hooks.progress(i + 1, total);
    }
    // Distinct grid rows saved in at least one column, so a student saved in five subjects counts
    // once.
    result.figures.students = static_cast<int>(savedRows.size());
    // Sorted by grid row, so the report follows the sheet's order whichever column found the
    // student first; rows are unique, so an unstable sort is enough.
    std::sort(withoutRecord.begin(), withoutRecord.end(),
              [](const StudentRow& a, const StudentRow& b) { return a.row < b.row; });
    for (const StudentRow& who : withoutRecord)
        result.skip(SemesterSkipReason(SemesterSkip::NoRecord), 1, studentText(who));
    for (std::string& cell : notScores) result.skip(SemesterSkipReason(SemesterSkip::NotAScore), 1, std::move(cell));

    // Nothing written, for example when every column is uncoded, gives the "nothing saved" text
    // instead of the completion text.
    std::string text =
        result.written == 0
            ? txt::fromUtf8("저장된 내용이 없습니다.")
            : txt::fromUtf8(
                "저장이 모두 끝났습니다. 모든 학급을 불러온뒤 \r\n고사별종합처리에서 3번,4번만 체크하고 처리하세요");
    std::string details;
    if (result.written > 0)
        details += "\r\n" + txt::fromUtf8("저장한 과목 ") + std::to_string(result.figures.subjects)
                   + txt::fromUtf8("개, 학생 ") + std::to_string(result.figures.students) + txt::fromUtf8("명");
    // Uncoded subjects and students without records are listed in full; cells that are not scores
    // are capped below.
    for (const SemesterSkip why : {SemesterSkip::NoCode, SemesterSkip::NoRecord}) {
        const std::vector<std::string> names = result.skippedNames(SemesterSkipReason(why));
        if (!names.empty()) details += "\r\n" + SemesterSkipReason(why) + ": " + joined(names);
    }
    for (const auto& [file, students] : partlyMissing)
        details += "\r\n" + file + txt::fromUtf8(" 파일에 그 반과 번호의 자리가 없어 그 파일에 저장하지 않은 학생: ")
                   + joined(students);
    const std::vector<std::string> cells = result.skippedNames(SemesterSkipReason(SemesterSkip::NotAScore));
    if (!cells.empty()) {
        // A subject marked pass or fail for the whole class is named by its
        // first cells.
        constexpr std::size_t kNamed = 10;
        // At most kNamed cells are named: with 25 cells, the first 10 are listed, followed by " 외
        // 15칸".
        details +=
            "\r\n" + txt::fromUtf8("점수가 아니어서 저장하지 않은 칸: ")
            + joined({cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::min(cells.size(), kNamed))});
        if (cells.size() > kNamed)
            details += txt::fromUtf8(" 외 ") + std::to_string(cells.size() - kNamed) + txt::fromUtf8("칸");
    }
    // details already starts with a line break, so adding another leaves a blank line between the
    // main text and the details.
    if (!details.empty()) text += "\r\n" + details;
    result.notice = data::boxNotice(std::move(text), caption, data::MB_OK);
    return result;
}

}  // namespace imports
