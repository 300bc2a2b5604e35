// What the .xls reader process tells the program on its standard output,
// and the program's reading of it. The process is ours but reads files
// anyone may have made with a library that may misbehave on them, so its
// answer is read as untrusted bytes: every length and cell is checked.
//
// The answer: "KVX1", then records, each a tag byte and its fields
// (numbers little-endian):
//   'P' u32 done, u32 total        how many rows of the sheet are read
//   'C' u32 row, u16 column, u8 kind, value:
//        kind 1: i32              a whole number
//        kind 2: f64              a number
//        kind 3: u32 n, n bytes   a text, UTF-8 (a date comes as its text)
//   'E' u8 verdict, u32 n, n bytes UTF-8: the file is not read (last record)
//        verdict 1 damaged, 2 formulas, 3 unsupported
//   'Z'                           every cell is told (last record)
// Cells come row by row, each once.
#pragma once

#include "data/sheet/reader_result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sheet {

class ReadControl;

// The writing side, in the reader process: records into a buffer the
// process writes out.
class XlsAnswerWriter {
public:
    enum Verdict : std::uint8_t { Damaged = 1, Formulas = 2, Unsupported = 3 };
    XlsAnswerWriter();
    void progress(std::uint32_t done, std::uint32_t total);
    void wholeNumber(std::uint32_t row, std::uint16_t column, std::int32_t value);
    void number(std::uint32_t row, std::uint16_t column, double value);
    void text(std::uint32_t row, std::uint16_t column, std::string_view utf8);
    void refuse(Verdict verdict, std::string_view utf8);
    void end();
    // The bytes written since the last take.
    std::string take();
    std::size_t pending() const { return out_.size(); }

private:
    void cellHead(std::uint32_t row, std::uint16_t column, std::uint8_t kind);
    std::string out_;
};

// The reading side, in the program: fed the answer as it comes.
class XlsAnswerReader {
public:
    explicit XlsAnswerReader(ReadControl* control = nullptr) : control_(control) {}
    // False once the answer is complete, refused or broken (nothing more is wanted).
    bool feed(const char* bytes, std::size_t n);
    // After the process ended: the sheet, the file's refusal or decline, or
    // Refused with a message when the answer is broken or incomplete.
    ReaderResult finish();

private:
    bool record();
    bool take(void* into, std::size_t n);
    std::string buf_;
    std::size_t at_ = 0;
    bool magic_ = false, done_ = false;
    std::string broken_;
    ReaderResult verdict_;
    bool haveVerdict_ = false;
    CellCollector cells_;
    std::uint64_t lastCell_ = 0;   // row << 16 | column of the last cell, plus one
    ReadControl* control_;
};

}  // namespace sheet
