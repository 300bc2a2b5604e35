// The student register import (학적인적사항 읽어오기): a NEIS register export
// (학적현황조회) read into the rows of the import window's grid, the
// department question asked when the sheet has no department column, and
// the department names the rows carry that no part is named.
//
// Texts are CP949. Rows are the grid's rows 1, 2, ... below its title row,
// each a list of cells by logical column (RegisterColumn; the save reads
// these positions, whatever the order the columns are shown in).
#pragma once

#include "data/imports/department_map.h"
#include "data/notice.h"

#include <optional>
#include <string>
#include <vector>

namespace data {
class YearContext;
}
namespace sheet {
class Sheet;
}

namespace imports {

enum RegisterColumn {
    kRegRowNumber = 0,   // "%4d"
    kRegKind,            // 재학구분: "재학" or "재학아님"
    kRegChange,          // 학적변동: the change word
    kRegDate,            // 변동일자
    kRegGrade,           // 학년
    kRegDepartment,      // 학과
    kRegClass,           // 반
    kRegNumber,          // 번호
    kRegName,            // 성명
    kRegZip,             // 우편번호
    kRegAddress,         // 주소
    kRegisterColumns
};

// The grid's columns: title and width in pixels, in logical order.
struct RegisterColumnSpec {
    std::string title;
    int width = 0;
};
const std::vector<RegisterColumnSpec>& registerColumns();

using RegisterRow = std::vector<std::string>;   // cells by column; a missing cell is empty

// The row number of column 0: "%4d".
std::string registerRowLabel(int row);

// The question asked when the sheet has no department column and the school
// has more than one part (through the input box: caption, prompt, default).
struct DepartmentQuestion {
    std::string caption, prompt, defaultText;
    bool operator==(const DepartmentQuestion&) const = default;
};

struct RegisterLoad {
    enum class Outcome {
        Loaded,          // rows, columnCount, unknownDepartments, departments
        AskDepartment,   // ask `question`, then load again with the answer
        Stopped,         // show `notice`; the load ends with nothing loaded
    };
    Outcome outcome = Outcome::Loaded;
    DepartmentQuestion question;
    data::Notice notice;

    std::vector<RegisterRow> rows;   // one per student line, columnCount cells each
    int columnCount = kRegisterColumns;   // at least kRegisterColumns
    // Department names of numbered rows that no part is named, in the order
    // first met; the save asks the mapping dialog when there are any.
    std::vector<std::string> unknownDepartments;
    DepartmentMap departments;   // each part with its own name
};

// Reads the register sheet into grid rows.
//
// A line is a student line when its first cell is exactly "재학" or
// "재학아님"; other lines are dropped. A line whose fifth cell is exactly
// "학과", "학 과", "학  과" or "계열" says that the sheet has a department
// column (for that line and every later one).
//
// Cells 1 to 4 of a student line go to columns 1 to 4; the cells after them
// go to the next columns in turn, leaving out the spacer columns: those
// empty on every student line and in the header line (the last line before
// the first student line with text in five or more cells). An empty cell of a
// data column keeps its place, so an empty postal code leaves the address in
// its own column.
//
// Without a department column the fifth column placed gets a department and
// the cells from there on move one column right: with one part, its name;
// with more, the answer to the department question (Outcome::AskDepartment
// when departmentAnswer is nullopt; the answer is what the input box gave,
// trimmed; an empty one stops the load with its message); with no part,
// nothing is put there. A sheet without any student line stops the load
// with a message saying what was looked for.
RegisterLoad LoadRegisterSheet(const sheet::Sheet& sheet, const data::YearContext& year,
                               const std::optional<std::string>& departmentAnswer = std::nullopt);

// The department texts (trimmed, not empty) of rows whose number reads as 1
// or more that match no part's own name, each once, in the order first met.
std::vector<std::string> FindUnknownDepartments(const std::vector<RegisterRow>& rows, const data::YearContext& year);

}  // namespace imports
