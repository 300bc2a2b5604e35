// The owner of subname.dbf (the subjects of every part and grade), of the
// national subject list subcode.dbf and of the total-score names c_totb.dbf.
// The subject window and its two dialogs read and write subjects only here.
//
// A subject list is one part and grade's view of subname.dbf: the named rows
// in print order. Rows are inserted, edited and deleted in memory; those
// pending changes reach the file only through ApplySubjectChanges, all or
// nothing. Each change is keyed by the values the row was read with (part,
// grade, school subject code), so a changed code moves the subject.
//
// A placeholder row (no name, or a school code below 1) is never written:
// the list's empty row and a new row the user has not filled stay in memory.
#pragma once

#include "base/dbf/query.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class YearContext;

// One row of subname.dbf. Texts are CP949; an empty numeric field is nullopt.
struct Subject {
    int part = 0;                  // SCODE
    int grade = 0;                 // HAK
    std::string name;              // GAMOK, up to 30 bytes (a longer name is cut when written)
    std::optional<int> code;       // SGCODE, the school subject code 1..99
    std::string nationalCode;      // KGCODE, decimal text
    std::optional<int> units;      // UNIT1
    std::optional<int> kind;       // SELECTG: 0 일반과목, 1 예체능과목
    std::optional<int> total;      // CALU: 0 미포함, 1 포함
    std::optional<int> order;      // ORDER1, print order
    std::optional<int> semester1;  // ONESUM: 1 이수, 0 미이수
    std::optional<int> semester2;  // TWOSUM

    // No name or no school code: a row that must not reach the file.
    bool isPlaceholder() const;
    // The flag of semester 1 or 2 (ONESUM, TWOSUM); 0 when blank.
    int semesterFlag(int semester) const { return (semester == 2 ? semester2 : semester1).value_or(0); }
    bool operator==(const Subject&) const = default;
};

// A new row of a part and grade: only part and grade set.
Subject newSubjectRow(int part, int grade);

class SubjectList {
public:
    // Reads the rows of (part, grade) with a name, ordered by print order,
    // from subname.dbf of the year folder. Pending changes are dropped; the
    // first row becomes current. Throws dbf::Error (the list is then left
    // empty).
    void load(const YearContext& year, int part, int grade);
    // Forgets every row and change (no part and grade).
    void clear();

    int part() const { return part_; }
    int grade() const { return grade_; }

    // The rows as shown: unchanged, edited and inserted ones, not deleted ones.
    int count() const;
    bool empty() const { return count() == 0; }
    const Subject& at(int row) const;
    std::vector<Subject> rows() const;

    // Whether a row of the list is a subject: one with a name (the list's
    // empty row and a new row not yet filled are none). A named row without
    // a school code, from another program, is a subject.
    bool hasSubjects() const;
    // The subjects among the rows, in list order (for the printed list).
    std::vector<Subject> subjects() const;

    // The current row, -1 when the list is empty.
    int current() const { return current_; }
    void setCurrent(int row);

    // A pending new row at the end; it becomes current. Returns its row.
    int append(const Subject& subject);
    // A pending edit of a row (the key it was read with stays its old key).
    void set(int row, const Subject& subject);
    // A pending delete; the next row (else the previous one) becomes current.
    void remove(int row);
    void removeAll();

    bool hasPendingChanges() const;

    // What ApplySubjectChanges writes.
    struct Change {
        enum class Kind { Insert, Update, Delete } kind;
        std::optional<Subject> old;   // the row as read (Update, Delete)
        Subject now;                  // the row to write (Insert, Update)
    };
    std::vector<Change> pendingChanges() const;
    // After a successful write: the written rows become the list's base;
    // placeholder rows, which were not written, are dropped.
    void acceptChanges();

private:
    struct Entry {
        Subject now;
        std::optional<Subject> base;   // as read; nullopt for an inserted row
        bool deleted = false;
    };
    int entryIndex(int row) const;

    std::vector<Entry> entries_;
    int part_ = 0, grade_ = 0;
    int current_ = -1;
};

// Writes the pending changes of the list to subname.dbf in one
// transaction with cached updates: deletes, then edits, then inserts, the
// rows to change found by their old key before anything is changed (a row
// read without a school code by its whole record). On
// success the changes are accepted (the caller re-reads the list). On any
// failure nothing is written (the file stays byte for byte as it was), the
// error is passed on and the pending changes stay in the list. An edit that
// would leave a row without name or code is refused the same way.
void ApplySubjectChanges(const YearContext& year, SubjectList& list);

// The width in bytes of GAMOK as the year's subname.dbf has it (what a
// typed subject name may take). Throws dbf::Error.
int SubjectNameWidth(const YearContext& year);

// Every row of (part, grade) in the table's order, placeholder rows included.
std::vector<Subject> LoadSubjectsInTableOrder(const YearContext& year, int part, int grade);

// Every row of subname.dbf, all parts and grades, in the table's order.
std::vector<Subject> LoadAllSubjects(const YearContext& year);

// ---- Subjects offered in a semester ---------------------------------------------

inline constexpr int kMaxSubjectCode = 99;

// One subject to choose among those a part and grade offer in a semester:
// its school code (1..99) and its name (trimmed, as stored, not cut).
struct OfferedSubject {
    int code = 0;
    std::string name;
    bool operator==(const OfferedSubject&) const = default;
};

// The subjects of a part and grade offered in the semester (ONESUM or
// TWOSUM equal to 1), in ascending school code, not in print order. The rows
// are read in print order (ORDER1); of rows with the same code the last one
// gives the name, and a code whose name is empty is left out, as are codes
// outside 1..99. Throws dbf::Error when subname.dbf cannot be read.
std::vector<OfferedSubject> LoadOfferedSubjects(const YearContext& year, int part, int grade, int semester);

// The name of a code in a list from LoadOfferedSubjects; empty when it is not there.
std::string offeredSubjectName(const std::vector<OfferedSubject>& subjects, int code);

// The subjects of one part and grade looked up by name, as an import
// proposes the school subject for a name read from a sheet: subname.dbf is
// read once, when the lookup is made (throws dbf::Error), and every name is
// then matched as the typed queries match a text (GAMOK trimmed, byte for
// byte; a quote is a character like any other).
class SubjectNameLookup {
public:
    SubjectNameLookup(const YearContext& year, int part, int grade);
    // The rows named `name`, in the table's order; none for a blank name.
    std::vector<Subject> named(std::string_view name) const;

private:
    std::vector<dbf::Row> rows_;      // the part and grade's rows
    std::vector<Subject> subjects_;   // the same, read
};

// Deletes the rows without a name (the start-up clean-up); returns how many.
std::size_t DeleteNamelessSubjects(const YearContext& year);

// Makes equal names of (part, grade) distinct, editing subname.dbf in place:
// of a pair of equal names (codes 1..99, names of 2 bytes or more, the pair
// found first) both get "(units)" when their units differ, else
// "(units)[code]". A name that would pass 30 bytes is shortened before its
// suffix, on a character boundary. Returns the number of rows renamed.
int DisambiguateSubjectNames(const YearContext& year, int part, int grade);

// The new names DisambiguateSubjectNames gives, by school code, for names
// and units indexed by code 0..99 (names of up to 30 bytes).
std::map<int, std::string> DisambiguatedNames(std::vector<std::string> names, const std::vector<int>& units);

// ---- National subject list ----------------------------------------------------

struct NationalSubject {
    std::string code;   // 과목코드, trimmed
    std::string name;   // 과목명, trimmed, up to 46 bytes
};

// Copies the program folder's subcode.dat over the year folder's
// subcode.dbf, unless that already holds the same bytes (then nothing is
// written). False, with the old file left, when the copy fails.
bool RefreshNationalSubjectList(const YearContext& year);

// The national subjects whose name begins with prefix (CP949), in the
// table's order. Throws dbf::Error when subcode.dbf cannot be read.
std::vector<NationalSubject> SearchNationalSubjects(const YearContext& year, std::string_view prefix);

// ---- Total-score names ----------------------------------------------------------

// TOTCODE -> TOTNAME of c_totb.dbf (trimmed).
using TotalNames = std::map<std::string, std::string>;
TotalNames LoadTotalNames(const YearContext& year);
// The name shown for a subject's CALU; empty when there is none.
std::string totalName(const TotalNames& names, const std::optional<int>& total);

// The nine cells of a subject in the subject window's list: 코드, 과목명,
// 단위, SEMS코드, 1학기이수, 2학기이수, 총점계산, 출력순서, 우수보통미흡.
std::vector<std::string> subjectListCells(const Subject& subject, const TotalNames& totals);

}  // namespace data
