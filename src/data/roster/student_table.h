// The owner of student.dbf: the roster of the processing year, one record
// per student place keyed by part, grade, class and number. Field names, the
// record, the code lists with their display names, and every read and write
// of the roster window and its deletion panel live here.
//
// Texts are CP949. The layout is data::studentFields() (table_layouts.h);
// the table is that of the year folder.
#pragma once

#include "data/save_result.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class YearContext;

inline constexpr int kRosterPlaces = 70;   // numbers 1..70 of a class in the roster window

// Enrolment status: 0 marks an empty place, 1..5 are students in school.
enum StudentStatus { kStatusEmpty = 0, kStatusEnrolled = 1, kStatusLeave = 6, kStatusWithdrawn = 7,
                     kStatusTransferredOut = 8, kStatusDeferred = 9 };

// The code lists of the roster window. name(code) gives the display name
// (CP949), empty for 0 and for codes outside the list; code(name) gives the
// code of an exact display name, 0 for any other text.
struct CodeList {
    std::vector<std::string> names;   // names[code - 1]
    std::string name(int code) const;
    int code(std::string_view displayName) const;
    int size() const { return static_cast<int>(names.size()); }
};
const CodeList& statusCodes();   // JAEHAK 1..9: 재학 .. 유예
const CodeList& sexCodes();      // SEX 1 남, 2 여
const CodeList& skillCodes();    // SKILL 1 일반학생, 2..6 특기생A..특기생E
const CodeList& jobCodes();      // JOB 1 일반학생, 2 직업반

struct Student {
    int scode = 0, hak = 0, ban = 0, bun = 0;   // the key: part, grade, class, number
    std::string name;                           // C20
    int jaehak = 0;                             // status; 0 = empty place
    std::string jumin;                          // C14, "######-#######" or empty
    int sex = 0, skill = 0, job = 0, sebu = 0;
    std::string orinum, neisnum, zip, juso, bohoja;
    std::string bigo, gita;                     // kept by the roster window's save
};

// What storing a status implies: 6, 7 and 8 clear SKILL, JOB and SEBU; 9
// clears SKILL and keeps JOB and SEBU.
void applyStatusRules(Student& s);

// The students of one class as the roster window shows them: the records of
// (part, grade, class) whose JAEHAK is above 0 and whose number is 1..70, in
// the table's order. Throws dbf::Error (missing or damaged table).
std::vector<Student> LoadClassStudents(const YearContext& year, int part, int grade, int cls);

// The same students, with the widths in bytes of text fields of
// student.dbf as the year's table has them (one per member asked for),
// from one reading of the table. Throws dbf::Error (missing or damaged
// table).
struct ClassStudents {
    std::vector<Student> students;
    std::vector<int> textWidths;
};
ClassStudents LoadClassStudents(const YearContext& year, int part, int grade, int cls,
                                const std::vector<std::string Student::*>& widthsOf);

// Which students of a class a score-entry window lists, besides the places
// without a student (JAEHAK 0 or empty), which are never listed. A bound
// left unset does not restrict.
struct StudentFilter {
    std::optional<int> statusFrom, statusTo;   // JAEHAK, inclusive
    std::optional<int> skillFrom, skillTo;     // SKILL, inclusive
};

// The students of (part, grade, class) whose JAEHAK is neither 0 nor empty
// and that pass the filter, ordered by number (an empty number first;
// records with equal numbers in the table's order). Numbers are not
// limited to 1..70. Throws dbf::Error (missing or damaged table).
std::vector<Student> LoadListedStudents(const YearContext& year, int part, int grade, int cls,
                                        const StudentFilter& filter);

// Writes the 70 places of one class: places[i] is number i + 1 (its key
// fields are taken from the arguments, not from the struct). A place found
// by its key is edited (the first record with that key), else appended; BIGO
// and GITA of an existing record are kept, a new record gets them empty.
// Every value is checked against its field before the first record is
// written (a value that does not fit throws dbf::Error with nothing written);
// each place is then posted in turn. Records of other classes and numbers
// above 70 stay untouched.
void SaveClassStudents(const YearContext& year, int part, int grade, int cls, std::vector<Student> places);

// The deletion panel: deletes the records of one part, of one grade (1..3)
// or of every grade (grade 0); and empties ZIP and JUSO of those records,
// keeping every other field. Each returns how many records it touched.
std::size_t DeleteRosterRecords(const YearContext& year, int part, int grade);
std::size_t ClearRosterAddresses(const YearContext& year, int part, int grade);

// Writes to student.dbf gathered into one transaction (the register
// import): records are looked up and written in memory, and commit() writes
// them all or nothing. Opening throws dbf::Error (missing or damaged table).
// A batch not committed writes nothing.
class StudentBatch {
public:
    // Room is made for up to expectedAdds new records, so that they go into
    // the table's image in one step.
    explicit StudentBatch(const YearContext& year, std::size_t expectedAdds = 0);
    ~StudentBatch();
    StudentBatch(const StudentBatch&) = delete;
    StudentBatch& operator=(const StudentBatch&) = delete;

    // The first live record with the key, as a locate by the four key fields
    // finds it, the batch's own writes included; nullopt when there is none.
    std::optional<Student> find(int part, int grade, int cls, int number);
    // Writes `now` over the record that find() gave as `before` (located
    // again by before's key): only the fields whose values differ are set,
    // BIGO and GITA included, so every other byte of the record stays.
    void update(const Student& now, const Student& before);
    // Writes every field of s, BIGO and GITA included, over the record with
    // s's key (an empty place taken by a new student).
    void replace(const Student& s);
    // Appends a record holding every field of s.
    void add(const Student& s);
    // Each of the three throws dbf::Error before changing anything when a
    // number does not fit its field, or when update/replace find no record
    // with the key.

    // Writes the batch, all or nothing: on failure throws dbf::Error and the
    // file is byte for byte what it was.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The roster reset: the ini folder's empty student.dbf copied over the year
// folder's (names looked up without regard to case), through a temporary
// file beside the target and a rename, so the roster is either the old file
// or the whole template. Saved when the copy was made; refused when the
// template is missing; failed when it could not be read or copied. The
// notice of a save that stopped (no caption) names the file and the reason.
SaveResult ResetRosterFromTemplate(const YearContext& year);

}  // namespace data
