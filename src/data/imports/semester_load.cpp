#include "data/imports/semester_load.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/subjects/subject_table.h"
#include "data/year_context.h"

#include <algorithm>
#include <map>

namespace imports {
namespace {

// The report's words, in CP949.
struct Words {
    std::string yearMark = txt::fromUtf8("학년도");
    std::string semester1 = txt::fromUtf8("1학기"), semester2 = txt::fromUtf8("2학기");
    std::string gradeWord = txt::fromUtf8("학년");
    std::string classWord = txt::fromUtf8("반");
    std::string header = txt::fromUtf8("교과목");
    std::string averages = txt::fromUtf8("과목평균(표준편차)");
    std::string score = txt::fromUtf8("점수");
    std::string achievement = txt::fromUtf8("성취도");
    std::string rankGrade = txt::fromUtf8("석차등급");
    std::string rank = txt::fromUtf8("석차/");
    std::string school = txt::fromUtf8("학교");
    std::string optional = txt::fromUtf8("[재량]");
    std::string notSet = txt::fromUtf8("0-설정안됨");
    std::string captionLead = txt::fromUtf8("학기말성적 읽어오기 파일명 => ");
};

const Words& words()
{
    static const Words w;
    return w;
}

// A plain search first (most cells hold none of the words); a hit is then
// taken only on character boundaries.
bool has(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos && txt::contains(text, word);
}

bool ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text, its trailing blanks aside, ends with the word (on a character boundary).
bool endsWith(std::string_view text, std::string_view word)
{
    const std::string_view t = txt::trimmedRightView(text);
    if (t.size() < word.size()) return false;
    const std::size_t at = t.size() - word.size();
    return txt::find(t, word, at) == at;
}

// A title token naming a class: digits, then "반" ("3반", "12반").
bool isClassToken(std::string_view token)
{
    std::size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
    return digits > 0 && token.substr(digits) == words().classWord;
}

std::string codeItem(const data::Subject& s)
{
    return std::to_string(s.code.value_or(0)) + "-" + txt::trim(s.name);
}

// A student number as the rows are matched by it: the number of a whole
// decimal text ("01" is "1"), else the trimmed text.
std::string numberKey(std::string_view c1)
{
    const std::string t = txt::trim(c1);
    return txt::isInteger(t) ? std::to_string(txt::readLeadingInteger(t)) : t;
}

// The cells a header line lists as subjects (cells 3 on, "교과목" left
// out), trimmed, without the empty ones at the end.
std::vector<std::string> subjectList(const sheet::Sheet& sheet, int row)
{
    std::vector<std::string> list;
    for (int k = 3; k <= sheet.cellCount(); ++k) {
        const std::string_view ck = sheet.field(row, k);
        if (!has(ck, words().header)) list.push_back(txt::trim(ck));
    }
    while (!list.empty() && list.back().empty()) list.pop_back();
    return list;
}

class Parser {
    struct Label {
        bool header = false, score = false, achievement = false, rankGrade = false, rank = false;
        bool averages = false;   // of cell 1, set per line
    };

public:
    Parser(const sheet::Sheet& sheet, SemesterGrids& grids) : sheet_(sheet), grids_(grids), n_(sheet.cellCount())
    {
        // Room for a student every six lines (two blocks of three lines a
        // student) and for two blocks of subjects; the grids grow past it.
        grids_.resize(sheet.rowCount() / 6 + 3, std::max(2, 2 * n_ - 4));
    }

    // One line of the sheet (row r), by the label cells.
    void line(int r)
    {
        const Words& w = words();
        const std::string_view c1 = sheet_.field(r, 1), c2 = sheet_.field(r, 2), c3 = sheet_.field(r, 3);
        Label label = labelOf(c3);
        label.averages = !ascii(c1) && has(c1, w.averages);
        const bool used = (!c1.empty() && c1.size() <= 5) || !c3.empty() || label.averages;
        if (!used) return;
        if (label.header || (!ascii(c2) && has(c2, w.header))) return header(r);
        if (block_ <= 0) firstBlock(r, c1, label);
        else laterBlock(r, c1, label);
    }

    int blocks() const { return static_cast<int>(lists_.size()); }
    // Rows up to the largest row counter; columns up to the last written.
    int rows() const { return std::max({2, scoreRow_, lastRow_ + 1}); }
    int columns() const { return std::max(2, lastColumn_ + 1); }
    int studentRows() const
    {
        int count = 0;
        for (int row = 2; row < rows(); ++row)
            if (!txt::trim(grids_.scores.cell(row, 0)).empty() || !txt::trim(grids_.scores.cell(row, 1)).empty())
                ++count;
        return count;
    }

private:
    struct Later {
        int seen = 0;        // score lines of the block so far
        int current = -1;    // the row of the student whose lines are being read
    };

    // Grid column of cell k (k >= 3) in the current block; cells 1 and 2
    // are columns 0 and 1.
    int column(int k) const
    {
        if (k <= 2) return k - 1;
        return k - 2 + std::max(block_, 0) * (n_ - 3);
    }

    void put(CellGrid& grid, int row, int col, std::string_view text)
    {
        grid.setCell(row, col, text);
        lastRow_ = std::max(lastRow_, row);
        lastColumn_ = std::max(lastColumn_, col);
    }

    // Copies cells first..n of line r not holding any of the skip words (nor
    // "학교") into the grids at row.
    template <class... Grids>
    void copy(int r, int first, int row, std::initializer_list<std::string_view> skip, Grids&... grids)
    {
        copyRange(r, first, n_, row, skip, grids...);
    }
    // The same for cells first..last.
    template <class... Grids>
    void copyRange(int r, int first, int last, int row, std::initializer_list<std::string_view> skip, Grids&... grids)
    {
        for (int k = first; k <= last; ++k) {
            const std::string_view ck = sheet_.field(r, k);
            // The words are Korean: a cell of ASCII bytes alone (a score, a
            // rank) holds none of them.
            if (!ascii(ck)) {
                if (has(ck, words().school)) continue;
                if (std::any_of(skip.begin(), skip.end(), [&](std::string_view s) { return has(ck, s); })) continue;
            }
            (put(grids, row, column(k), ck), ...);
        }
    }

    void averages(int r, int first)
    {
        for (int k = first; k <= n_; ++k) {
            const std::string_view ck = sheet_.field(r, k);
            if (has(ck, words().averages) || ck.size() < 2 || has(ck, words().school)) continue;
            put(grids_.averages, 2, column(k), ck);
        }
    }

    void header(int r)
    {
        std::vector<std::string> list = subjectList(sheet_, r);
        const auto known = std::find(lists_.begin(), lists_.end(), list);
        if (known != lists_.end()) {
            block_ = static_cast<int>(known - lists_.begin());   // the next page of that block
            return;
        }
        block_ = static_cast<int>(lists_.size());
        lists_.push_back(std::move(list));
        later_.emplace_back();
        if (column(n_) >= grids_.columnCount()) grids_.resize(std::max(grids_.rowCount(), rows()), column(n_) + 1);
        for (int k = 3; k <= n_; ++k) {
            const std::string_view ck = sheet_.field(r, k);
            if (has(ck, words().header)) continue;
            for (CellGrid* g : {&grids_.scores, &grids_.grades, &grids_.ranks, &grids_.averages}) put(*g, 0, column(k), ck);
        }
    }

    // The grade and rank lines of a student belong to the score line above
    // them: a line the report leaves out (a subject without ranks) moves
    // nobody else's values. Before any score line there is no student to
    // give them to.
    void firstBlock(int r, std::string_view c1, const Label& label)
    {
        const Words& w = words();
        if (label.averages) averages(r, 1);
        if (label.score) {
            // Number and name head the row in the three grids; the scores
            // go to the scores only, so that a grade or rank line the report
            // leaves out leaves its cells empty rather than holding scores.
            firstCurrent_ = scoreRow_++;
            copyRange(r, 1, std::min(2, n_), firstCurrent_, {w.score}, grids_.scores, grids_.grades, grids_.ranks);
            copy(r, 3, firstCurrent_, {w.score}, grids_.scores);
            const std::string key = numberKey(c1);
            if (!key.empty()) rowOfNumber_.emplace(key, firstCurrent_);
        }
        if (firstCurrent_ < 0) return;
        if (label.rankGrade) copy(r, 3, firstCurrent_, {w.achievement, w.rankGrade}, grids_.grades);
        if (label.rank) copy(r, 3, firstCurrent_, {w.rank}, grids_.ranks);
    }

    // The row of a later block's score line: the student with the same
    // number; by position when the number cell is empty; a row of its own
    // for a number no row has.
    int studentRow(int r, std::string_view c1, Later& block)
    {
        const int position = 2 + block.seen++;
        const std::string key = numberKey(c1);
        if (key.empty()) return position;
        if (const auto it = rowOfNumber_.find(key); it != rowOfNumber_.end()) return it->second;
        const int row = rows();
        for (CellGrid* g : {&grids_.scores, &grids_.grades, &grids_.ranks}) {
            put(*g, row, 0, c1);
            if (!has(sheet_.field(r, 2), words().school)) put(*g, row, 1, sheet_.field(r, 2));
        }
        rowOfNumber_.emplace(key, row);
        return row;
    }

    void laterBlock(int r, std::string_view c1, const Label& label)
    {
        const Words& w = words();
        Later& block = later_[static_cast<std::size_t>(block_)];
        if (label.averages) averages(r, 3);
        if (label.score) {
            block.current = studentRow(r, c1, block);
            copy(r, 3, block.current, {w.score}, grids_.scores);
        }
        const int row = block.current >= 0 ? block.current : 2 + block.seen;
        if (label.achievement || label.rankGrade) copy(r, 3, row, {w.achievement, w.rankGrade}, grids_.grades);
        if (label.rank) copy(r, 3, row, {w.rank}, grids_.ranks);
    }

    // What a label cell (cell 3) says; the few labels of a report are
    // classified once each.
    Label labelOf(std::string_view c3)
    {
        if (ascii(c3)) return {};   // every label word is Korean
        for (const auto& [text, label] : labels_)
            if (text == c3) return label;
        const Words& w = words();
        Label label;
        label.header = has(c3, w.header);
        label.score = has(c3, w.score);
        label.achievement = has(c3, w.achievement);
        label.rankGrade = has(c3, w.rankGrade);
        label.rank = has(c3, w.rank);
        if (labels_.size() < 64) labels_.emplace_back(std::string(c3), label);
        return label;
    }
    std::vector<std::pair<std::string, Label>> labels_;

    const sheet::Sheet& sheet_;
    SemesterGrids& grids_;
    const int n_;                                   // cells a line
    std::vector<std::vector<std::string>> lists_;   // subject list of each block
    std::vector<Later> later_;                      // per block (the first one's unused)
    int block_ = -1;                                // the block being read; -1 before any header
    int scoreRow_ = 2;        // the first block's next student row
    int firstCurrent_ = -1;   // the row of the first block's last score line; -1 before any
    std::map<std::string, int> rowOfNumber_;
    int lastRow_ = 1, lastColumn_ = 1;
};

std::string fileNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return txt::messageFromUtf8(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

SemesterSelection titleSelection(const data::YearContext& year, std::string_view c1, const SemesterSelection& current)
{
    const Words& w = words();
    SemesterSelection s = current;
    if (has(c1, w.semester1)) s.semesterIndex = 0;
    else if (has(c1, w.semester2)) s.semesterIndex = 1;

    s.part = 1;
    std::size_t longest = 0;
    for (int p = 1; p <= year.maxPartCount(); ++p) {
        const std::string& name = year.partNames()[static_cast<std::size_t>(p)];
        if (!name.empty() && name.size() >= longest && has(c1, name)) {
            s.part = p;
            longest = name.size();
        }
    }

    s.grade = 1;
    for (int g = 1; g <= 3; ++g) {
        const std::string word = std::to_string(g) + w.gradeWord;
        if (has(c1, word + " ") || endsWith(c1, word)) {
            s.grade = g;
            break;
        }
    }

    const data::ClassRange range = year.classRange(s.part, s.grade);
    s.cls = 0;
    for (int c = range.first; c <= range.last; ++c)
        if (c != 0) {
            s.cls = c;
            break;
        }
    int namedClass = 0;   // the last token "<digits>반"
    std::size_t i = 0;
    while (i < c1.size()) {
        while (i < c1.size() && c1[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < c1.size() && c1[i] != ' ') ++i;
        const std::string_view token = c1.substr(start, i - start);
        if (token.empty() || token.size() >= 5) continue;
        const int number = txt::readLeadingInt(token);
        if (number != 0 && number >= range.first && number <= range.last) s.cls = number;
        if (isClassToken(token)) namedClass = number;
    }
    // A class the part and grade do not have is no class of theirs: none is
    // chosen, rather than another class's files being written.
    if (namedClass != 0 && (namedClass < range.first || namedClass > range.last)) s.cls = 0;
    return s;
}

int semesterIndexOfExamKind(std::string_view gosaKindText)
{
    const int kind = txt::trim(gosaKindText).empty() ? 1 : txt::readLeadingInt(gosaKindText);
    return kind > 2 ? 1 : 0;
}

std::string RemoveBlanks(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != ' ') out += c;
    return out;
}

std::string subjectLookupName(std::string_view neisName)
{
    std::string name(neisName);
    // "(" and "[" are never part of a double-byte character, so they are
    // looked for byte by byte. The last "(" at byte 3..30: "국어(공통)" is
    // looked up as "국어".
    std::size_t cut = std::string::npos;
    for (std::size_t i = 3; i <= 30 && i < name.size(); ++i)
        if (name[i] == '(') cut = i;
    if (cut != std::string::npos) name.resize(cut);
    // "창의적 체험[재량]" as "창의적 체험": the first "[" at byte 4..29.
    if (has(name, words().optional)) {
        for (std::size_t i = 4; i <= 29 && i < name.size(); ++i)
            if (name[i] == '[') {
                name.resize(i);
                break;
            }
    }
    return name;
}

void LookUpSubjectCodes(const data::YearContext& year, int part, int grade, SemesterGrids& grids)
{
    grids.codesPart = part;
    grids.codesGrade = grade;
    std::vector<int> named;
    for (int c = 2; c < grids.scores.columnCount(); ++c) {
        if (grids.scores.cell(0, c).size() < 2) continue;
        grids.scores.setCell(1, c, words().notSet);
        named.push_back(c);
    }
    if (named.empty()) return;
    const data::SubjectNameLookup lookup(year, part, grade);
    for (int c : named) {
        // The whole NEIS name first: "국어(심화)" is a subject of its own
        // where the school has one.
        std::vector<data::Subject> found = lookup.named(txt::trim(grids.scores.cell(0, c)));
        const std::string name = subjectLookupName(grids.scores.cell(0, c));
        if (found.empty()) found = lookup.named(name);
        if (found.empty()) found = lookup.named(RemoveBlanks(name));
        if (!found.empty()) grids.scores.setCell(1, c, codeItem(found.back()));
    }
}

SemesterLoad LoadSemesterSheet(const data::YearContext& year, const sheet::Sheet& sheet,
                               const SemesterSelection& current, std::string_view path)
{
    SemesterLoad out;
    out.selection = current;
    out.fileLabel = fileNameOf(path);
    out.caption = words().captionLead + out.fileLabel;

    Parser parser(sheet, out.grids);
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const std::string_view c1 = sheet.field(r, 1);
        if (!ascii(c1) && has(c1, words().yearMark)) {
            out.selection = titleSelection(year, c1, out.selection);
            out.titleFound = true;
        }
        parser.line(r);
    }
    out.grids.resize(parser.rows(), parser.columns());
    out.blocks = parser.blocks();
    out.students = parser.studentRows();
    for (int c = 2; c < out.grids.columnCount(); ++c)
        if (out.grids.scores.cell(0, c).size() >= 2) ++out.subjects;

    try {
        LookUpSubjectCodes(year, out.selection.part, out.selection.grade, out.grids);
    } catch (const dbf::Error& e) {
        out.messages.push_back(
            data::boxNotice(txt::messageFromUtf8(std::string("과목 코드를 찾지 못했습니다. ") + e.what()),
                            txt::fromUtf8("사용자 확인"), data::MB_OK | data::MB_ICONSTOP));
    }
    return out;
}

std::optional<data::Notice> nothingToImport(const SemesterLoad& load)
{
    if (load.students > 0 && load.subjects > 0) return std::nullopt;
    return data::boxNotice(txt::fromUtf8("불러온 파일에 가져올 성적이 없습니다.\n학기말성적종합일람표의 교과목 줄과 "
                                         "학생의 점수 줄(셋째 칸이 점수인 줄)을 찾지 못했습니다."),
                           txt::fromUtf8("사용자 확인"), data::MB_OK | data::MB_ICONEXCLAMATION);
}

std::vector<std::string> subjectCodeItems(const data::YearContext& year, int part, int grade)
{
    std::vector<std::string> items;
    for (const data::Subject& s : data::LoadSubjectsInTableOrder(year, part, grade)) items.push_back(codeItem(s));
    items.push_back(words().notSet);
    return items;
}

int subjectCodeOf(std::string_view rowOneText)
{
    const int code = txt::readLeadingInt(rowOneText);
    return code >= 1 && code <= 99 ? code : 0;
}

}  // namespace imports
