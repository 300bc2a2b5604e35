/*
 * Turns the register import's grid rows into roster writes. Each non-blank row gets a part from
 * the department map, with a class-range fallback for the "7차일반" word. It is placed by grade,
 * class and number and, for a "재학아님" row, filtered by its change date. It then updates the student
 * found at that place or adds one in a data::StudentBatch, whose commit is called once after the
 * last row. Any dbf::Error returns a stop result carrying only a notice. After the commit, the
 * counts, skip reasons and students written from several rows become the end message and the
 * report heading.
 */
#include "data/imports/register_save.h"

#include "base/dbf/field.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/roster/student_table.h"
#include "data/year_context.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace imports {
namespace {

// A change word, already converted by txt::fromUtf8, paired with the status code it gives.
struct StatusWord {
    std::string word;
    int status;
};

// Converts each UTF-8 word once and keeps the list order, which is the order firstMatch tests the
// words in.
std::vector<StatusWord> statusWords(std::initializer_list<std::pair<const char*, int>> list)
{
    std::vector<StatusWord> out;
    for (const auto& [utf8, status] : list) out.push_back({txt::fromUtf8(utf8), status});
    return out;
}

// The compared and shown texts, built once through words() so that no conversion is repeated for
// each row.
struct Words {
    std::string notEnrolled = txt::fromUtf8("재학아님");
    std::string enrolled = txt::fromUtf8("재학");
    std::string expelled = txt::fromUtf8("제적");
    std::string generalCourse = txt::fromUtf8("7차일반");
    // Rule of a found student: "편입" and "전입" are tested before "입학",
    // which "편입학" and "전입학" hold.
    std::vector<StatusWord> found = statusWords({{"재입", 4}, {"편입", 3}, {"전입", 2}, {"재학", 1}, {"입학", 1},
                                                 {"복학", 5}, {"휴학", 6}, {"퇴학", 7}, {"전학", 8}, {"유예", 9},
                                                 {"전출", 8}, {"자퇴", 7}});
    // This list has neither "재학" nor "입학", so a new student's "입학" row matches nothing and gets
    // StatusOfNewStudent's fallback by kind.
    std::vector<StatusWord> added = statusWords({{"재입", 4}, {"전입", 2}, {"편입", 3}, {"복학", 5}, {"휴학", 6},
                                                 {"퇴학", 7}, {"전학", 8}, {"유예", 9}, {"전출", 8}, {"자퇴", 7}});
    // Change words that bring a student in.
    std::vector<std::string> entry = {txt::fromUtf8("입학"), txt::fromUtf8("전입"), txt::fromUtf8("편입학"),
                                      txt::fromUtf8("재입학"), txt::fromUtf8("복학")};

    std::string caption = txt::fromUtf8("사용자 확인");
    std::string done = txt::fromUtf8("저장이 완료되었습니다.");
    // Indexed by RegisterSkip's value, so these four texts must stay in the enum's order.
    std::array<std::string, kRegisterSkipReasons> reasons = {
        txt::fromUtf8("학과가 어느 계열에도 맞지 않음"),
        txt::fromUtf8("학년·반·번호가 없음"),
        txt::fromUtf8("저장된 변동일자가 더 나중임"),
        txt::fromUtf8("같은 날짜의 입학·복학 변동이 이미 저장됨"),
    };
};

// A function-local static, built on the first call and shared by every later call.
const Words& words()
{
    static const Words w;
    return w;
}

constexpr int kNotInSchool = 6;   // statuses 6..9 have left or paused
constexpr int kDeferred = 9;
constexpr std::size_t kZipAfter = 2;       // a postal code longer than 2 bytes is kept
constexpr std::size_t kAddressAfter = 5;   // an address longer than 5 bytes is kept

// The first entry in list order whose word the change contains wins, so the list order decides
// between overlapping words; nullopt when none is contained.
std::optional<int> firstMatch(const std::vector<StatusWord>& list, std::string_view change)
{
    for (const StatusWord& w : list)
        if (txt::contains(change, w.word)) return w.status;
    return std::nullopt;
}

// Callers treat any result below 1 as no place, whatever txt::readLeadingInt gives for a cell
// without digits.
int number(const std::string& cell) { return txt::readLeadingInt(cell); }

// A row of the grid, its cells trimmed.
struct Line {
    std::string kind, change, date, grade, department, cls, number, name, zip, address;
    // True only when all ten trimmed cells are empty; such rows are passed over without being
    // counted anywhere.
    bool blank() const
    {
        return kind.empty() && change.empty() && date.empty() && grade.empty() && department.empty() && cls.empty()
               && number.empty() && name.empty() && zip.empty() && address.empty();
    }
};

Line lineOf(const RegisterRow& row)
{
    // A column index beyond a short row reads as an empty cell, so ragged rows need no padding.
    const auto cell = [&](int c) { return c < static_cast<int>(row.size()) ? txt::trim(row[c]) : std::string(); };
    return {cell(kRegKind), cell(kRegChange),     cell(kRegDate),  cell(kRegGrade), cell(kRegDepartment),
            cell(kRegClass), cell(kRegNumber), cell(kRegName), cell(kRegZip),   cell(kRegAddress)};
}

void putAddress(data::Student& s, const Line& line)
{
    // Short texts are stored as empty: a 2-byte zip such as "12" becomes "", while a 3-byte one is
    // kept; likewise an address must exceed 5 bytes.
    s.zip = line.zip.size() > kZipAfter ? line.zip : std::string();
    s.juso = line.address.size() > kAddressAfter ? line.address : std::string();
}

data::Notice failure(const std::string& textUtf8, const std::string& detailUtf8)
{
    // The UTF-8 text and the dbf error detail are joined by a newline and shown with OK and the
    // stop icon.
    return data::boxNotice(txt::messageFromUtf8(textUtf8 + "\n" + detailUtf8), words().caption,
                           data::MB_OK | data::MB_ICONSTOP);
}

std::string counts(const data::SaveResult& r, bool withSkipped)
{
    // For example, 3 updated and 2 added give "수정 3명, 추가 2명", with ", 제외 n명" appended only when
    // withSkipped is set.
    std::string text =
        "수정 " + std::to_string(r.figures.updated) + "명, 추가 " + std::to_string(r.figures.added) + "명";
    if (withSkipped) text += ", 제외 " + std::to_string(r.skippedTotal()) + "명";
    return txt::fromUtf8(text.c_str());
}

// The students written from several lines, for the end message: the first
// few, each with its first few lines.
std::string repeatedLine(const std::vector<std::string>& repeated)
{
    if (repeated.empty()) return {};
    // With 12 students, the first 10 are named and the text ends with " 외 2명".
    constexpr std::size_t kNamed = 10;
    std::string text = txt::fromUtf8("여러 줄에 있어 마지막 줄로 저장한 학생 ") + std::to_string(repeated.size())
                       + txt::fromUtf8("명: ");
    for (std::size_t i = 0; i < repeated.size() && i < kNamed; ++i) text += (i ? ", " : "") + repeated[i];
    if (repeated.size() > kNamed)
        text += txt::fromUtf8(" 외 ") + std::to_string(repeated.size() - kNamed) + txt::fromUtf8("명");
    return text;
}

data::Notice completion(const data::SaveResult& r)
{
    // Each entry of r.skipped then adds its own line, " - reason count명", after the counts.
    std::string text = words().done + "\n\n" + counts(r, true);
    for (const data::SaveResult::Skip& s : r.skipped)
        text += "\n - " + s.reason + " " + std::to_string(s.count) + txt::fromUtf8("명");
    if (!r.figures.repeated.empty()) text += "\n" + repeatedLine(r.figures.repeated);
    return data::boxNotice(std::move(text), words().caption, data::MB_OK);
}

// "2학년 3반 5번 김민준(12, 40번째 줄)": a student and the lines of the grid
// that wrote it.
std::string repeatedStudent(int grade, int cls, int number, const std::string& name, const std::vector<std::size_t>& lines)
{
    // At most 5 line numbers are listed; with 7 lines the text ends in "번째 줄 외 2줄)".
    constexpr std::size_t kLines = 5;
    std::string text = std::to_string(grade) + txt::fromUtf8("학년 ") + std::to_string(cls) + txt::fromUtf8("반 ")
                       + std::to_string(number) + txt::fromUtf8("번");
    if (!name.empty()) text += " " + name;
    text += "(";
    for (std::size_t i = 0; i < lines.size() && i < kLines; ++i) text += (i ? ", " : "") + std::to_string(lines[i]);
    text += txt::fromUtf8("번째 줄");
    if (lines.size() > kLines)
        text += txt::fromUtf8(" 외 ") + std::to_string(lines.size() - kLines) + txt::fromUtf8("줄");
    return text + ")";
}

}  // namespace

// Casts the enum to an index into the reasons array; only the four enumerators are in range.
const std::string& RegisterSkipReason(RegisterSkip why) { return words().reasons[static_cast<std::size_t>(why)]; }

int StatusOfFoundStudent(std::string_view kind, std::string_view change, int before)
{
    // A matching change word decides alone, whatever the kind and the earlier status.
    if (const auto s = firstMatch(words().found, change)) return *s;
    // With no matching word, a "재학아님" row whose change holds "제적" moves a student still in school
    // (below 6) to 9; a student already at 6 to 9 keeps the status it had.
    if (txt::contains(kind, words().notEnrolled) && before < kNotInSchool && txt::contains(change, words().expelled))
        return kDeferred;
    return before;
}

int StatusOfNewStudent(std::string_view kind, std::string_view change)
{
    if (const auto s = firstMatch(words().added, change)) return *s;
    if (txt::contains(kind, words().notEnrolled)) return kDeferred;
    // The fallback goes by the kind's byte length: an empty kind gives 0, while a two-syllable
    // CP949 kind such as "재학" (4 bytes) gives 1.
    return kind.size() > 2 ? 1 : 0;
}

std::optional<int> ChangeDate(std::string_view text)
{
    text = txt::trimmedView(text);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    int y = 0, m = 0, d = 0;
    // Eight digits are read as fixed fields: "20240302" gives year 2024, month 3 and day 2.
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), digit)) {
        const auto n = [&](std::size_t at, std::size_t len) {
            int v = 0;
            for (std::size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
            return v;
        };
        y = n(0, 4);
        m = n(4, 2);
        d = n(6, 2);
    } else {
        // year, separator, month, the same separator, day, optionally the separator again
        std::size_t i = 0;
        // Reads at most maxLen digits from i into out. It succeeds only with at least minLen
        // digits and no digit right after them, so a five-digit year or a three-digit month fails.
        const auto run = [&](std::size_t minLen, std::size_t maxLen, int& out) {
            const std::size_t start = i;
            out = 0;
            while (i < text.size() && digit(text[i]) && i - start < maxLen) out = out * 10 + (text[i++] - '0');
            return i - start >= minLen && (i == text.size() || !digit(text[i]));
        };
        // The year must be exactly four digits followed by a separator.
        if (!run(4, 4, y) || i >= text.size()) return std::nullopt;
        const char sep = text[i++];
        if (sep != '.' && sep != '-' && sep != '/') return std::nullopt;
        // Month and day must use the first separator again: "2024.03-02" gives nullopt.
        if (!run(1, 2, m) || i >= text.size() || text[i++] != sep || !run(1, 2, d)) return std::nullopt;
        // A single trailing separator is accepted, so "2024.03.02." reads like "2024.03.02".
        if (i < text.size() && text[i] == sep) ++i;
        if (i != text.size()) return std::nullopt;
    }
    // Month must be 1 to 12 and day 1 to 31; then 2024, 3 and 2 give 2024*10000 + 3*100 + 2 =
    // 20240302.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return y * 10000 + m * 100 + d;
}

int CompareChangeDates(std::string_view a, std::string_view b)
{
    const auto da = ChangeDate(a), db = ChangeDate(b);
    if (da && db) return *da < *db ? -1 : *da > *db ? 1 : 0;
    // If either side is not a date, the raw texts are compared byte by byte; an empty text then
    // compares below any non-empty one.
    return a.compare(b);
}

data::SaveResult SaveRegisterRows(const data::YearContext& year, const std::vector<RegisterRow>& rows,
                                  const DepartmentMap& departments)
{
    data::SaveResult result;
    result.fileName = "student.dbf";
    // Builds a fresh result with only the outcome, the file name and the notice, so no counts
    // gathered so far are reported.
    const auto stop = [&](data::SaveResult::Outcome outcome, data::Notice why) {
        data::SaveResult stopped;
        stopped.outcome = outcome;
        stopped.fileName = result.fileName;
        stopped.notice = std::move(why);
        return stopped;
    };
    const Words& w = words();
    std::optional<data::StudentBatch> batch;
    try {
        // The batch is opened before any row is read, so a dbf error here refuses the save with no
        // row looked at.
        batch.emplace(year, rows.size());
    } catch (const dbf::Error& e) {
        return stop(data::SaveResult::Outcome::Refused,
                    failure("학생명렬표(student.dbf)를 열 수 없어 저장하지 못했습니다.", e.what()));
    }
    std::array<int, kRegisterSkipReasons> skipped{};   // by RegisterSkip
    const auto skip = [&](RegisterSkip why) { ++skipped[static_cast<int>(why)]; };
    // The lines (1-based) that wrote each student, by part, grade, class
    // and number: a student is counted once, however many lines write it.
    struct Written {
        std::vector<std::size_t> lines;
        std::string name;
    };
    // One entry per place written. Being keyed by part, grade, class and number, it lets a place
    // be counted once however many rows write it.
    std::map<std::tuple<int, int, int, int>, Written> written;

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Line line = lineOf(rows[i]);
        if (line.blank()) continue;

        // A department the map does not know gives part 0 and the NoPart skip.
        int part = departments.partOf(line.department);
        if (part == 0) {
            skip(RegisterSkip::NoPart);
            continue;
        }
        // These are read before the fallback below because it needs the class to choose a part.
        const int grade = number(line.grade), cls = number(line.cls), num = number(line.number);
        // A "7차일반" row from grade 2 on whose part has no classes in that
        // grade belongs to the first part whose range of the grade holds the class.
        if (line.department == w.generalCourse && grade >= 2 && year.classRange(part, grade).first <= 0) {
            part = 0;
            for (int k = 1; k <= year.maxPartCount() && part == 0; ++k) {
                const data::ClassRange range = year.classRange(k, grade);
                if (range.first <= cls && cls <= range.last) part = k;
            }
            if (part == 0) {
                skip(RegisterSkip::NoPart);
                continue;
            }
        }
        // This check comes after the part is resolved, so a row lacking both a part and a place is
        // counted under NoPart only.
        if (grade < 1 || cls < 1 || num < 1) {
            skip(RegisterSkip::NoPlace);
            continue;
        }

        try {
            const std::optional<data::Student> place = batch->find(part, grade, cls, num);
            // A place without a student (status 0) is taken as a new student.
            const bool found = place && place->jaehak != data::kStatusEmpty;

            // Only "재학아님" rows are filtered by date; every other row is written.
            if (txt::contains(line.kind, w.notEnrolled)) {
                // For a new student the stored text is empty, so a non-empty row date compares
                // later and the row goes on, while an empty row date ties and reaches the
                // entry-word test.
                const std::string stored = found ? txt::trim(place->gita) : std::string();
                const int order = CompareChangeDates(stored, line.date);
                // On the same date, a row whose change holds an entry word is skipped; any other
                // change word is written.
                if (order == 0) {
                    bool entry = false;
                    for (const std::string& e : w.entry) entry = entry || txt::contains(line.change, e);
                    if (entry) {
                        skip(RegisterSkip::EntryKept);
                        continue;
                    }
                } else if (order > 0) {
                    skip(RegisterSkip::LaterChangeKept);
                    continue;
                }
            }

            // The place is recorded only after the filters, so skipped rows never count as writes
            // of a student.
            Written& wrote = written[{part, grade, cls, num}];
            // True when an earlier row already wrote this place; the updated and added figures
            // then stay as they are.
            const bool again = !wrote.lines.empty();
            wrote.lines.push_back(i + 1);
            // Overwritten on each write, so the end message shows the last row's name.
            wrote.name = line.name;
            if (found) {
                // Starts from the stored record so that fields the row does not carry keep their
                // values; update receives both the new and the old record.
                data::Student now = *place;
                now.name = line.name;
                now.jaehak = StatusOfFoundStudent(line.kind, line.change, place->jaehak);
                putAddress(now, line);
                // gita keeps the row's change date, which is what the "재학아님" date filter compares
                // against.
                now.gita = line.date;
                batch->update(now, *place);
                if (!again) ++result.figures.updated;
            } else {
                // A new record gets the row's place, name, status and address, with fixed values
                // for the remaining fields.
                data::Student s;
                s.scode = part;
                s.hak = grade;
                s.ban = cls;
                s.bun = num;
                s.name = line.name;
                s.jaehak = StatusOfNewStudent(line.kind, line.change);
                s.sex = 0;
                s.skill = 1;
                s.job = 1;
                s.sebu = 0;
                putAddress(s, line);
                s.gita = line.date;
                // A place holding a record with status 0 is replaced; a place with no record gets
                // a new one.
                if (place)
                    batch->replace(s);
                else
                    batch->add(s);
                if (!again) ++result.figures.added;
            }
        } catch (const dbf::Error& e) {
            // A failing row stops the save before the commit, naming its 1-based line and the
            // row's name.
            return stop(data::SaveResult::Outcome::Refused,
                        failure(std::to_string(i + 1) + "번째 줄(" + txt::toUtf8(line.name)
                                    + ")을 저장할 수 없어 아무것도 저장하지 않았습니다. 학생명렬표는 그대로입니다.",
                                e.what()));
        }
    }

    try {
        batch->commit();
    } catch (const dbf::Error& e) {
        // Failed, rather than Refused, marks an error raised by the commit itself.
        return stop(data::SaveResult::Outcome::Failed,
                    failure("학생명렬표(student.dbf)를 저장하지 못했습니다. 학생명렬표는 저장하기 전 그대로입니다.",
                            e.what()));
    }
    // Each place is counted once, so written is the number of distinct students, not of rows.
    result.written = result.figures.updated + result.figures.added;
    for (int i = 0; i < kRegisterSkipReasons; ++i) result.skip(w.reasons[static_cast<std::size_t>(i)], skipped[i]);
    // Each line writes one place, so first lines are distinct and the sort below orders the
    // students by grid line alone.
    std::vector<std::pair<std::size_t, std::string>> repeated;   // first line, the student
    for (const auto& [key, wrote] : written)
        if (wrote.lines.size() > 1)
            repeated.emplace_back(wrote.lines.front(), repeatedStudent(std::get<1>(key), std::get<2>(key),
                                                                       std::get<3>(key), wrote.name, wrote.lines));
    std::sort(repeated.begin(), repeated.end());
    for (auto& r : repeated) result.figures.repeated.push_back(std::move(r.second));
    result.notice = completion(result);
    // Unlike the notice, the heading leaves out the skipped count and the per-reason lines.
    result.reportHeading = w.done + "\n" + counts(result, false);
    if (!result.figures.repeated.empty()) result.reportHeading += "\n" + repeatedLine(result.figures.repeated);
    return result;
}

}  // namespace imports
