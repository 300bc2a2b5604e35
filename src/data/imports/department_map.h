// Which part a row of the student register belongs to, by its department
// (학과) text, and the department mapping dialog (학과지정하기) as data.
//
// Departments are compared as whole names: the text, trimmed, byte for byte
// (CP949). A part matches its own name and every NEIS department name
// assigned to it in the dialog; an empty text matches no part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {
class YearContext;
}

namespace imports {

class DepartmentMap {
public:
    DepartmentMap() = default;
    // Parts 1..maxPartCount, each matching its own name.
    explicit DepartmentMap(const data::YearContext& year);

    // One more name for a part in 1..partCount() (others change nothing).
    void assign(int part, std::string name);
    // The first part 1..partCount() whose names hold the trimmed text; 0
    // when none does.
    int partOf(std::string_view department) const;
    // The names a part matches (empty outside 1..partCount()).
    std::vector<std::string> namesOf(int part) const;
    int partCount() const { return names_.empty() ? 0 : static_cast<int>(names_.size()) - 1; }

private:
    std::vector<std::vector<std::string>> names_;   // [part]: entry 0 unused
};

// The dialog that assigns the department names a loaded sheet carries but no
// part is named (the unknown departments) to parts. Rows are 1-based, as the
// dialog's grids number them below their title rows.
class DepartmentMapping {
public:
    DepartmentMapping(const data::YearContext& year, std::vector<std::string> unknownNames);

    // The first grid: each unknown name (column 0) and what "적용" put
    // beside it (column 1: a part choice, empty until assigned).
    const std::vector<std::string>& unknownNames() const { return unknown_; }
    const std::vector<std::string>& assigned() const { return assigned_; }
    // The second grid: "1=>name" for every part 1..maxPartCount.
    const std::vector<std::string>& partChoices() const { return choices_; }

    // "적용" with the current rows of both grids: the part choice of partRow
    // goes beside the unknown name of unknownRow. Each grid then moves one
    // row down while its row is below its count; the new rows are returned.
    // A row outside its grid assigns nothing and moves nothing.
    struct Rows {
        int unknownRow = 1;
        int partRow = 1;
        bool operator==(const Rows&) const = default;
    };
    Rows apply(int unknownRow, int partRow);

    // "처리하기": every part with its own name, and each assigned unknown
    // name added to the part its choice names (the number before "=>").
    DepartmentMap process() const;

private:
    DepartmentMap parts_;
    std::vector<std::string> unknown_, assigned_, choices_;
};

}  // namespace imports
