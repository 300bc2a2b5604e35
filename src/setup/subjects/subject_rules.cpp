/*
 * Computes what the subject window and its entry and copy dialogs need, apart from any widget. It
 * prunes the list before an add or a copy, finds the codes and print orders already taken, gives
 * the dialog's starting selections, checks and builds the row an entry writes, and builds the rows
 * a copy appends. Only CopySubjects writes, through data::ApplySubjectChanges; when that fails it
 * restores the list's row count and current row.
 */
#include "setup/subjects/subject_rules.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <algorithm>
#include <cstdio>

namespace setup {
namespace {

std::string twoDigits(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

int prepareNationalAdd(data::SubjectList& list, std::string_view nationalName)
{
    int duplicates = 0;
    // The index advances only when a row is kept, because remove shifts the later rows down; a row
    // without a code is removed before its name is compared, so it is never counted as a
    // duplicate.
    for (int row = 0; row < list.count();) {
        const data::Subject& s = list.at(row);
        if (!s.code) {
            list.remove(row);
            continue;
        }
        if (s.name == nationalName) ++duplicates;
        ++row;
    }
    return duplicates;
}

void dropRowsWithoutCode(data::SubjectList& list)
{
    for (int row = 0; row < list.count();) {
        // An empty code counts as 0 and is removed as well.
        if (list.at(row).code.value_or(0) < 1)
            list.remove(row);
        else
            ++row;
    }
}

std::array<bool, 100> usedSubjectCodes(const std::vector<data::Subject>& rows)
{
    std::array<bool, 100> used{};
    for (const data::Subject& s : rows)
        if (s.code && *s.code >= 1 && *s.code <= 99) used[*s.code] = true;
    return used;
}

std::vector<std::string> printOrderItems(const std::vector<data::Subject>& rows)
{
    std::array<bool, 100> used{};
    for (const data::Subject& s : rows)
        if (s.order && *s.order >= 1 && *s.order <= 99) used[*s.order] = true;
    std::vector<std::string> items;
    // Index n-1 holds order n: with order 5 used and order 6 free, item 4 is "*" and item 5 is
    // "06".
    for (int n = 1; n <= 99; ++n) items.push_back(used[n] ? std::string(kUsedOrderMark) : twoDigits(n));
    return items;
}

std::string removeIdeographicSpaces(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = txt::charSize(s, i);
        const std::string_view ch = s.substr(i, n);
        if (ch != "\xA1\xA1") out += ch;
        i += n;
    }
    return out;
}

std::string storedNationalCode(std::string_view text)
{
    return std::to_string(txt::readLeadingInteger(txt::trim(text)));
}

EntrySelections addSelections()
{
    EntrySelections e;
    e.units = 1;
    e.kind = 0;
    e.total = 1;
    e.semester1 = 0;
    e.semester2 = 0;
    return e;
}

EntrySelections modifySelections(const data::Subject& s)
{
    EntrySelections e;
    // Values are clamped to the item ranges of the lists: units to 0..40, kind and total to 0..1;
    // an empty total starts on item 1.
    e.units = std::clamp(s.units.value_or(0), 0, 40);
    e.kind = std::clamp(s.kind.value_or(0), 0, 1);
    e.total = std::clamp(s.total.value_or(1), 0, 1);
    // Order 7 selects item 6; an empty order or one outside 1..99 selects nothing.
    e.order = s.order && *s.order >= 1 && *s.order <= 99 ? *s.order - 1 : -1;
    // A stored non-zero flag selects item 0 (이수), a stored 0 selects item 1, and an empty flag
    // selects nothing.
    e.semester1 = !s.semester1 ? -1 : *s.semester1 != 0 ? 0 : 1;
    e.semester2 = !s.semester2 ? -1 : *s.semester2 != 0 ? 0 : 1;
    return e;
}

EntryProblem codeProblem(const EntryValues& v) { return v.code == 0 ? EntryProblem::NoCode : EntryProblem::None; }

EntryProblem rowProblem(const EntryValues& v)
{
    // The "*" mark is checked before emptiness. The name is trimmed and stripped of ideographic
    // spaces before its check, exactly as entrySubject stores it, so a name made only of such
    // spaces is refused.
    if (v.orderText == kUsedOrderMark) return EntryProblem::OrderUsed;
    if (v.orderText.empty()) return EntryProblem::OrderEmpty;
    if (removeIdeographicSpaces(txt::trim(v.name)).empty()) return EntryProblem::NameEmpty;
    return EntryProblem::None;
}

data::Subject entrySubject(const EntryValues& v)
{
    data::Subject s;
    s.part = v.part;
    s.grade = v.grade;
    s.name = removeIdeographicSpaces(txt::trim(v.name));
    s.code = v.code;
    s.nationalCode = storedNationalCode(v.nationalCode);
    s.units = txt::readLeadingInt(v.unitsText);
    s.kind = v.kind;
    s.total = v.total;
    s.order = txt::readLeadingInt(v.orderText);
    // Item 0 (이수) is stored as 1 and any other item as 0, the inverse of modifySelections.
    s.semester1 = v.semester1 == 0 ? 1 : 0;
    s.semester2 = v.semester2 == 0 ? 1 : 0;
    return s;
}

std::vector<data::Subject> copiedSubjects(const std::vector<data::Subject>& source, int targetPart, int targetGrade)
{
    std::vector<data::Subject> out;
    for (const data::Subject& src : source) {
        // Placeholder rows are left out; name, code and national code are kept as in the source
        // row.
        if (src.isPlaceholder()) continue;
        data::Subject s = src;
        s.part = targetPart;
        s.grade = targetGrade;
        // Empty number fields become 0, so no copied row carries an empty value in these six
        // fields.
        for (std::optional<int>* v : {&s.units, &s.kind, &s.total, &s.order, &s.semester1, &s.semester2})
            if (!*v) *v = 0;
        out.push_back(std::move(s));
    }
    return out;
}

int CopySubjects(const data::YearContext& year, data::SubjectList& list, const std::vector<data::Subject>& source)
{
    // Part and grade come from the list itself, so the copied rows land in the list's own part and
    // grade.
    const std::vector<data::Subject> rows = copiedSubjects(source, list.part(), list.grade());
    // The count and current row before the append are what the failure path restores.
    const int before = list.count();
    const int current = list.current();
    try {
        for (const data::Subject& s : rows) list.append(s);
        data::ApplySubjectChanges(year, list);
    } catch (...) {
        while (list.count() > before) list.remove(list.count() - 1);
        list.setCurrent(current);
        throw;
    }
    return static_cast<int>(rows.size());
}

}  // namespace setup
