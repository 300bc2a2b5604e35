// The check an .xls file passes before its cells are read: the compound
// document is walked to its workbook stream, and the records of the
// workbook and of its first worksheet are walked one by one. The file is
//   Damaged      when a sector chain or the stream breaks off or loops, a
//                record runs past the stream's end, the worksheet's records
//                end before its end-of-file record or go on after it, a cell
//                record's length is not the length of its kind, a cell lies
//                outside the sheet's dimension, or the cells do not reach
//                the dimension's last row and last column (the file claims
//                cells it does not hold);
//   Formulas     when the worksheet holds formula cells (their values are
//                the converters' to compute);
//   Unsupported  when it is no BIFF8 workbook (an older version, a file
//                protected by a password, no worksheet);
//   Sound        otherwise, with the worksheet's dimension.
// The walk reads the bytes given and nothing else; it is safe on any input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sheet {

struct BiffCheck {
    enum class Verdict { Sound, Damaged, Formulas, Unsupported };
    Verdict verdict = Verdict::Unsupported;
    std::string reason;   // Korean, UTF-8; empty when sound
    // The first worksheet: its name (UTF-8) and the dimension its records claim.
    std::string sheetName;
    std::uint32_t firstRow = 0, rowEnd = 0;       // rows firstRow .. rowEnd - 1
    std::uint16_t firstColumn = 0, columnEnd = 0;
    std::uint64_t cells = 0;                      // cell records (a multiple-cell record counts each cell)
};

BiffCheck CheckBiffFile(std::string_view fileBytes);

}  // namespace sheet
