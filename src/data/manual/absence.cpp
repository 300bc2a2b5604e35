/*
 * Turns one student's exam score records into the absence grid and back again. LoadAbsenceRows
 * reads, per subject, the bytes from EABS to the first byte of DAB, and shows kinds as names and
 * scores as " %6.2f " text. While the window edits the rows, CheckAbsenceKindCells,
 * NormalizeAbsenceScores and AbsenceChanged keep the cells valid and detect edits. SaveAbsence
 * compares the rows with the loaded ones before EncodeAbsenceKinds turns names into digits. It
 * then plans byte patches for each changed row, refuses before any write when a value does not
 * fit, and hands the plans to WritePatches.
 */
#include "data/manual/absence.h"

#include "base/dbf/slot_file.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <array>

namespace manual {
namespace {

using namespace scorefiles::exam;

const std::array<std::string, 7>& kindNames()
{
    // The index is the kind code, so slot 0 stays empty and both code 0 and a stored NUL byte show
    // an empty cell.
    static const std::array<std::string, 7> names = {
        "",                      txt::fromUtf8("  공결"),  txt::fromUtf8("  병결"), txt::fromUtf8(" 사고결"),
        txt::fromUtf8("  상고"), txt::fromUtf8(" 미인정"), txt::fromUtf8(" 기타결")};
    return names;
}

const std::string& truancyName()
{
    // Accepted as input for kind 5, but kindNames() never produces it, so a loaded cell never
    // shows it.
    static const std::string name = txt::fromUtf8(" 무단결");
    return name;
}

// Only a single character counts, so "12" or " 1" is not a kind digit.
bool isKindDigit(std::string_view cell) { return cell.size() == 1 && cell[0] >= '1' && cell[0] <= '6'; }

bool isKindName(std::string_view cell)
{
    if (cell == truancyName()) return true;
    for (int code = 1; code <= 6; ++code)
        if (cell == kindNames()[code]) return true;
    return false;
}

// A recognised score counts as entered when its trimmed text begins with a
// character above the blank other than the decimal point.
bool entered(std::string_view cell)
{
    const std::string t = txt::trim(cell);
    // " 85.50 " counts as entered; an empty cell, blanks or a lone "." do not, and SaveAbsence
    // writes a score that is not entered as NUL bytes.
    return !t.empty() && static_cast<unsigned char>(t[0]) > 0x20 && t[0] != '.';
}

// What the kind column shows for a stored EABS or SILABS byte.
std::string storedKindText(char byte) { return absenceKindName(txt::readLeadingInt(std::string(1, byte))); }

// EIN or SILIN as shown: present and not negative, " %6.2f " of v + 0.00001.
std::string storedScoreText(std::string_view bytes)
{
    // A field judged absent, or one holding a negative value, gives an empty cell; a stored 85.5
    // shows as " 85.50 ".
    const double v = dbf::isFieldPresent(bytes) ? txt::readLeadingDecimal(bytes) : -1.0;
    return v >= 0 ? scoreCellText(v + 0.00001) : std::string();
}

// The bytes from EABS to the first byte of DAB.
constexpr int kReadFrom = kEABS;
// The read covers EABS up to and including the first byte of DAB, the byte LoadAbsenceRows tests
// for card-reading data.
constexpr int kReadWidth = kDAB + 1 - kEABS;
std::string_view at(const std::string& bytes, int offset, int width)
{
    // Takes record offsets and turns them into positions in the bytes read by subtracting
    // kReadFrom, so at(bytes, kEABS, 1) is bytes[0].
    return std::string_view(bytes).substr(static_cast<std::size_t>(offset - kReadFrom), static_cast<std::size_t>(width));
}

}  // namespace

// Codes outside 1..6 (0, 7..9, negatives) all give an empty name.
std::string absenceKindName(int code) { return code >= 1 && code <= 6 ? kindNames()[code] : std::string(); }

int absenceKindCode(std::string_view cell)
{
    // Tried in order: digit, truancy name, display names. "3" gives 3, " 무단결" gives 5, and "x"
    // gives 0.
    if (isKindDigit(cell)) return cell[0] - '0';
    if (cell == truancyName()) return 5;
    for (int code = 1; code <= 6; ++code)
        if (cell == kindNames()[code]) return code;
    return 0;
}

std::string absenceLegend() { return txt::fromUtf8("1=공결/2=병결/3=사고결/4=상고/5=미인정/6=기타결"); }

data::Notice kindEntryNotice()
{
    return data::boxNotice(txt::fromUtf8("1에서 6사이의 숫자를 입력하세요"), txt::fromUtf8("사용자확인"),
                           data::MB_OK | data::MB_ICONEXCLAMATION);
}

std::string readingTaken() { return txt::fromUtf8("응시"); }
std::string readingNone() { return txt::fromUtf8("내용없음"); }
std::string subjectFileMissing() { return txt::fromUtf8("과목자료無"); }

std::vector<AbsenceRow> LoadAbsenceRows(const data::YearContext& year, const ShownStudent& shown)
{
    std::vector<AbsenceRow> rows;
    // Returns before subname.dbf is read, so a student who is not listed yields no rows and no
    // dbf::Error.
    if (!shown.listed()) return rows;
    for (const EntrySubject& subject : LoadEntrySubjects(year, Window::Absence, shown.part, shown.grade)) {
        AbsenceRow row;
        row.subject = subject;
        const RecordRead r = readExamRecord(year, shown, shown.exam, subject.code, kReadFrom, kReadWidth);
        row.state = r.state;
        // Missing, unreadable and no-record files all show the same word with empty kind and score
        // cells. row.state keeps which case it was, and editable() rejects the row.
        if (r.state != FileState::Read) {
            row.reading = subjectFileMissing();
        } else {
            row.theoryKind = storedKindText(at(r.bytes, kEABS, 1)[0]);
            row.performanceKind = storedKindText(at(r.bytes, kSILABS, 1)[0]);
            const auto first = static_cast<unsigned char>(at(r.bytes, kDAB, 1)[0]);
            row.reading = first >= '0' && first <= 0x7F ? readingTaken() : readingNone();
            row.theoryScore = storedScoreText(at(r.bytes, kEIN, kScoreWidth));
            row.performanceScore = storedScoreText(at(r.bytes, kSILIN, kScoreWidth));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<KindCellFault> CheckAbsenceKindCells(std::vector<AbsenceRow>& rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // These are the grid's column numbers, returned in KindCellFault so the window can point
        // at the cell.
        for (int column : {3, 5}) {
            std::string& cell = column == 3 ? rows[r].theoryKind : rows[r].performanceKind;
            // A typed digit is replaced in place by its display name, so checked cells hold only
            // names, " 무단결" or empty text.
            if (isKindDigit(cell)) cell = kindNames()[cell[0] - '0'];
            if (!cell.empty() && !isKindName(cell)) {
                cell.clear();
                // Stops at the first bad cell; later rows keep any invalid text until the next
                // check.
                return KindCellFault{static_cast<int>(r), column};
            }
        }
    }
    return std::nullopt;
}

void NormalizeAbsenceScores(std::vector<AbsenceRow>& rows)
{
    for (AbsenceRow& row : rows) {
        // Uses LoneDot::Zero, unlike AbsenceChanged, so a lone point left at Enter becomes " 0.00
        // " rather than empty.
        row.theoryScore = NormalizeScoreCell(row.theoryScore, LoneDot::Zero);
        row.performanceScore = NormalizeScoreCell(row.performanceScore, LoneDot::Zero);
    }
}

namespace {

// Row r differs from its loaded row in columns 3 to 6 (the score cells
// normalised, a lone point empty); a row without a loaded one differs.
bool rowChanged(const std::vector<AbsenceRow>& rows, const std::vector<AbsenceRow>& loaded, std::size_t r)
{
    // When the row counts differ, every row counts as changed; this also keeps loaded[r] in range.
    if (rows.size() != loaded.size()) return true;
    const AbsenceRow &a = rows[r], &b = loaded[r];
    // Only the edited side is normalised here; the loaded rows hold the texts LoadAbsenceRows
    // produced.
    return a.theoryKind != b.theoryKind || NormalizeScoreCell(a.theoryScore) != b.theoryScore
           || a.performanceKind != b.performanceKind || NormalizeScoreCell(a.performanceScore) != b.performanceScore;
}

}  // namespace

bool AbsenceChanged(std::vector<AbsenceRow>& rows, const std::vector<AbsenceRow>& loaded)
{
    for (AbsenceRow& row : rows) {
        // Normalises in place with LoneDot::Empty before comparing, so a lone point compares as an
        // empty cell.
        row.theoryScore = NormalizeScoreCell(row.theoryScore);
        row.performanceScore = NormalizeScoreCell(row.performanceScore);
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rowChanged(rows, loaded, r)) return true;
    // Covers no rows against a non-empty loaded set, where the loop never runs.
    return rows.size() != loaded.size();
}

void EncodeAbsenceKinds(std::vector<AbsenceRow>& rows)
{
    for (AbsenceRow& row : rows) {
        for (std::string* cell : {&row.theoryKind, &row.performanceKind}) {
            // " 공결" gives "1", "5" stays "5", " 무단결" gives "5", and unrecognised text becomes
            // empty.
            const int code = absenceKindCode(*cell);
            *cell = code ? std::string(1, static_cast<char>('0' + code)) : std::string();
        }
    }
}

// Examples: theory kind 2 only, e 80 and stored SIL 15 give 95, and with SIL 0 they give 80 + s.
// Both kinds set with e 70 and s 20 give 90.
double combinedScore(int theoryKind, int performanceKind, double e, double s, double gek, double ju, double sil)
{
    const bool theory = theoryKind >= 1 && theoryKind <= 6;
    const bool performance = performanceKind >= 1 && performanceKind <= 6;
    if (theory && performance) return e + s;
    if (performance) return gek + ju + s;
    if (theory) return sil == 0 ? e + s : e + sil;
    return 0;
}

data::SaveResult SaveAbsence(const data::YearContext& year, const ShownStudent& shown, std::vector<AbsenceRow>& rows,
                       const std::vector<AbsenceRow>& loaded)
{
    // Changes are taken before EncodeAbsenceKinds, while both sides still hold display names;
    // after encoding, "1" would never equal the loaded " 공결".
    std::vector<bool> changed(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) changed[r] = rowChanged(rows, loaded, r);
    EncodeAbsenceKinds(rows);
    // Kinds are encoded even for a student who is not listed, but nothing is read or written.
    if (!shown.listed()) return {};
    std::vector<FilePatches> files;
    std::vector<std::string> unread;   // rows whose own scores could not be read now
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const AbsenceRow& row = rows[r];
        // Rows the window cannot edit, or that the user left unchanged, get no patches, so bytes
        // other programs wrote there stay.
        if (!row.editable() || !changed[r]) continue;
        FilePatches f{shown.exam, row.subject, {}, {}};
        // Reads from GEK up to TSUM so that the stored GEK, JU and SIL can feed combinedScore.
        const RecordRead own = readExamRecord(year, shown, shown.exam, row.subject.code, kGEK, kTSUM - kGEK);
        // A row whose record cannot be read now is named in unread and skipped; the other rows
        // still save.
        if (own.state != FileState::Read) {
            unread.push_back(row.subject.codeText + " " + row.subject.name + " ("
                                      + scorefiles::examScoreFileName(examKey(shown, shown.exam, row.subject.code))
                                      + "): "
                                      + txt::messageFromUtf8(own.problem.empty() ? "성적 파일이 없습니다." : own.problem));
            continue;
        }
        const auto stored = [&](int offset) {
            return txt::readLeadingDecimal(
                std::string_view(own.bytes).substr(static_cast<std::size_t>(offset - kGEK), kScoreWidth));
        };
        const int kT = absenceKindCode(row.theoryKind), kP = absenceKindCode(row.performanceKind);
        const bool eEntered = entered(row.theoryScore), sEntered = entered(row.performanceScore);
        const double e = cellValue(row.theoryScore), s = cellValue(row.performanceScore);

        // Kind 0 becomes one NUL byte, which storedKindText reads back as an empty cell.
        const auto kindByte = [](int code) { return code ? std::string(1, static_cast<char>('0' + code)) : std::string(1, '\0'); };
        f.patches.push_back({kEABS, kindByte(kT)});
        f.patches.push_back({kSILABS, kindByte(kP)});
        for (const auto& [offset, isEntered, value, field] :
             {std::tuple{kEIN, eEntered, e, "EIN"}, std::tuple{kSILIN, sEntered, s, "SILIN"}}) {
            if (!isEntered) {
                f.patches.push_back({offset, std::string(kScoreWidth, '\0')});
                continue;
            }
            // Adds 0.00001 before formatting to four places, as the load side does before
            // formatting to two.
            const auto text = scoreField(value + 0.00001);
            if (!text) {
                // Returning here, before WritePatches, leaves every file untouched even when
                // earlier rows were already planned.
                return data::SaveResult::refusal(refusedNotice(misfitLine(shown, shown.exam, row.subject, field, value + 0.00001)));
            }
            f.patches.push_back({offset, *text});
        }
        // With no score entered and no kind set, HAPSAN gets no patch and keeps its stored value.
        if (eEntered || sEntered || kT != 0 || kP != 0) {
            const double h = combinedScore(kT, kP, e, s, stored(kGEK), stored(kJU), stored(kSIL)) + 0.00001;
            const auto text = scoreField(h);
            if (!text) {
                return data::SaveResult::refusal(refusedNotice(misfitLine(shown, shown.exam, row.subject, "HAPSAN", h)));
            }
            f.patches.push_back({kHAPSAN, *text});
        }
        files.push_back(std::move(f));
    }
    data::SaveResult result = WritePatches(year, shown, files);
    // Unread rows are listed ahead of the write failures, and any of them makes the result a
    // failed one.
    prependFailures(result, unread);
    result.notice = afterWriteNotice(result);
    return result;
}

}  // namespace manual
