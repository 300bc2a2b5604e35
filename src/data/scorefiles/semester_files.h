// The semester result files (g-, q- and h-file) of one part, grade and
// subject, as the semester-grade import fills the results of one class and
// one semester.
//
// Each file is created when missing (NUL filler). The record whose BAN and
// BUN equal the class and the number (as whole numbers: class 1 never finds
// class 10) gets the fields of the semester, assigned as text and stored as
// the table layer stores them; every other field and record keeps its
// bytes. Each file is written in one batch (one lock, one check of the file,
// one sync at its end, so what the save counts is on disk): where every
// student's record stands at its place, the records are read with one read,
// each written once with all its fields (a crash leaves it old or new); a
// file whose records stand elsewhere goes through the table layer, which
// finds each record wherever it stands. A student without a record (number
// not 1..80, class outside the range the file was made with) is skipped
// without a message.
//   g-file  semester 1: ONEHAB ONEJIB (score) ONEPY (band) GRD13 DONG13 MEM13 (rank, ties, takers)
//           semester 2: TWOHAB TWOJIB TWOPY GRD23 DONG23 MEM23
//   q-file  JUMs3 (raw score) TJUMs3 (standard score) AVEs3 STDs3 GRDs3 (rank grade) MEMs3 (takers)
//   h-file  WHANs (rounded score) OGRDs EGRDs (rank) ODONGs EDONGs (ties) OGIJUNs EGIJUNs (rank grade)
// Scores, averages and deviations are written in general form with up to 15
// significant digits (85.5, 72.3), whole numbers in decimal; the table layer
// stores them in the field's width and decimals.
#pragma once

#include "data/save_result.h"
#include "data/scorefiles/score_layouts.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scorefiles {

struct SemesterStudent {
    int number = 0;
    double score = 0;          // stored score
    int band = 0;              // score band 0..5
    int rank = 0, ties = 0, takers = 0;
    int rawScore = 0;          // whole raw score
    int standardScore = 0;     // 0..100
    double average = 0, deviation = 0;
    int rankGrade = 0;         // 1..9, 0 for other text
    int roundedScore = 0;
};

struct SemesterSave {
    int part = 1, grade = 1, subject = 0;
    int semester = 1;          // 1 or 2
    int cls = 0;               // the class of every student
    data::ClassRange range;    // the part's classes for the grade (file creation)
    std::vector<SemesterStudent> students;
};

// A value of a save that its field cannot hold.
struct SemesterMisfit {
    int number = 0;          // the student
    std::string fileName;    // g-, q- or h-file of the save
    std::string field;       // ONEHAB, MEM13, OGIJUN1, ...
    std::string valueText;   // the value as it would be written
    int width = 0;           // the field's width
};

// The values of one save put into their fields, once: a caller that checks
// every save before it writes any hands each save's values on to its save.
class SemesterValues {
public:
    explicit SemesterValues(const SemesterSave& save);
    ~SemesterValues();
    SemesterValues(SemesterValues&&) noexcept;
    SemesterValues& operator=(SemesterValues&&) noexcept;
    // The first value of the save (students in order, then g-, q-, h-file,
    // then fields in file order) that does not fit its field; nullopt when all fit.
    const std::optional<SemesterMisfit>& misfit() const;

    struct Impl;
    const Impl& impl() const { return *d; }

private:
    std::unique_ptr<Impl> d;
};

// Creates the three files when missing and writes the students' results, g-
// then q- then h-file, each synced once after its records. `written` counts
// the records written over the three files; `skipped` holds, file by file in
// the order written (the file's name as the reason), the numbers of the
// students it has no record for (a q- or h-file made for fewer classes than
// the g-file may lack a record the g-file has). Refused before any file is made: a grade
// without classes, a semester other than 1 or 2, a value wider than its
// field (naming the student and the field). A file that cannot be written
// ends the save there (failed, the notice naming the file, what of it was
// written and the files of the save written before it, which stay written).
// The notice of a save that stopped has no caption.
data::SaveResult SaveSemesterResults(const std::string& dataDir, const SemesterSave& save);
// The same with the save's values put into their fields already (made from
// this save).
data::SaveResult SaveSemesterResults(const std::string& dataDir, const SemesterSave& save, const SemesterValues& values);

}  // namespace scorefiles
