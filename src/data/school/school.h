// The values of the one record of school.dbf (the school's identity, its
// processing settings, rules, award bases and exam names), as its owner
// (school_record.h) reads and writes them and the year context takes them.
// Texts are CP949.
#pragma once

#include <array>
#include <string>

namespace data {

inline constexpr int kExamNameCount = 9;   // GOSA1..GOSA9 (GOSA10 is kept, never used)
inline constexpr int kAwardCount = 4;      // SANG1..SANG4 with their thresholds

struct School {
    std::string name;            // SNAME
    std::string speedCode;       // SCODE: line speed code as text, "1".."3"
    std::string zip;             // ZIP: region code 1..18 as text, "0" none, or an older postal code
    std::string address;         // JUSO
    std::string tel;             // TEL
    std::string principal;       // JANG, without blanks
    std::string vicePrincipal;   // GAM, without blanks
    int partCount = 0;           // CHOIDAE
    int totalMethod = 0;         // BANGSIK: 1 or 2
    int bg = 0;                  // BG: 1 on, 0 off
    int sm = 0;                  // SM: 1 on, 0 off
    int kong = 0, ill = 0, sago = 0, sanggo = 0, mudan = 0, etc = 0;   // absence rules, list A
    int spc = 0;                 // talent rule A (특기생A), list C
    int allKong = 0, allIll = 0, allEtc = 0;   // absent from all exams, list B
    int cardType = 0;            // CTYPE 1..66
    int readerType = 0;          // RTYPE 1..9
    int port = 0;                // RPORT 1..4
    std::array<std::string, kExamNameCount> examNames;   // GOSA1..GOSA9
    std::array<int, kAwardCount> awardBasis{};           // SANG1..SANG4
    std::array<int, kAwardCount> awardThreshold{};       // SANG1J..SANG4J
    std::string bigo;            // BIGO: packed number as text (see Bigo)
    std::string gita;            // GITA: rounding method code as text

    bool operator==(const School&) const = default;
};

}  // namespace data
