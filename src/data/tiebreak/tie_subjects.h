// The subjects of the year folder's subject table (subname.dbf) as the
// tie-break rules see them: the offered subjects of a part, grade and
// semester for choosing one, and every subject row for the operations that
// give rows to many subjects at once.
#pragma once

#include <string>
#include <vector>

namespace tiebreak {

inline constexpr int kMaxSubjectCode = 99;

// One subject of the choice: its school subject code (1..99) and name (CP949,
// trimmed, as stored; names are not cut).
struct TieSubject {
    int code = 0;
    std::string name;
    bool operator==(const TieSubject&) const = default;
};

// The subjects of a part and grade offered in the semester (ONESUM or TWOSUM
// equal to 1), in ascending subject code, not in print order. The rows are
// read in print order (ORDER1); of rows with the same code the last one gives
// the name, and a code whose name is empty is left out, as are codes outside
// 1..99. Throws dbf::Error when subname.dbf cannot be read.
std::vector<TieSubject> LoadTieSubjects(const std::string& folder, int part, int grade, int semester);

// The name of a code in a list from LoadTieSubjects; empty when it is not there.
std::string subjectNameOf(const std::vector<TieSubject>& subjects, int code);

// One row of subname.dbf, its numbers read by their leading digits (blank 0).
struct SubjectOffer {
    int part = 0;       // SCODE
    int grade = 0;      // HAK
    int code = 0;       // SGCODE
    int semester1 = 0;  // ONESUM
    int semester2 = 0;  // TWOSUM
    int flagOf(int semester) const { return semester == 2 ? semester2 : semester1; }
};

// Every live row of subname.dbf in the table's own order. Throws dbf::Error.
std::vector<SubjectOffer> ReadSubjectOffers(const std::string& folder);

}  // namespace tiebreak
