// The per-subject score files of the year folder: their names, their field
// lists and the byte offsets the writers patch.
//
// Each is a slot file (common/dbf/slot_file.h): one pre-filled record per
// student place of a part and grade, 80 per class, BAN and BUN first.
//   exam score file       "<exam>-<part>-<grade>-<subject %02d>.dbf"   481/129, 14 fields, blank filler
//   performance item file "c<exam><part>-<grade><subject %02d>.dbf"   833/201, 25 fields, blank filler
//   g-, q-, h-file        "g-<part>-<grade>-<subject %02d>.dbf" ...   1025/128, 1249/233, 545/57, NUL filler
// The suite's other programs read these files, so every byte is fixed here.
#pragma once

#include "base/dbf/field.h"
#include "data/class_range.h"

#include <string>

namespace scorefiles {

// One exam (1..4) of one part, grade and subject (SGCODE): what names an
// exam score file and a performance item file, and keys a row of dab.dbf.
// Filled by name ({.exam = 2, .part = 1, .grade = 3, .subject = 12}): the
// files and tables that carry these four numbers each keep their own order.
struct ExamSubjectKey {
    int exam = 1;
    int part = 1;
    int grade = 1;
    int subject = 0;
    bool operator==(const ExamSubjectKey&) const = default;
};

// File names inside the year folder (lower case).
std::string examScoreFileName(const ExamSubjectKey& key);     // 2-1-3-12.dbf
std::string performanceFileName(const ExamSubjectKey& key);   // c21-307.dbf
std::string gFileName(int part, int grade, int subject);  // g-1-3-07.dbf
std::string qFileName(int part, int grade, int subject);
std::string hFileName(int part, int grade, int subject);

// Field lists, in file order.
const dbf::FieldList& examScoreFields();     // BAN BUN GEK JU SIL SPC TSUM EABS SILABS EIN SILIN HAPSAN JERNIP DAB
const dbf::FieldList& performanceFields();   // BAN BUN CHONG AVER ITEM1..ITEM20 ITEMNAME (BAN byte 12 = 0x01)
const dbf::FieldList& gFileFields();         // 31 fields
const dbf::FieldList& qFileFields();         // 38 fields
const dbf::FieldList& hFileFields();         // 16 fields

// Record offsets of the fields the writers patch (the deletion flag is 0).
namespace exam {
inline constexpr int kGEK = 5, kJU = 13, kSIL = 21, kSPC = 29, kTSUM = 37, kEABS = 45, kSILABS = 46, kEIN = 47,
                     kSILIN = 55, kHAPSAN = 63, kJERNIP = 71, kDAB = 79;
inline constexpr int kScoreWidth = 8;   // N 8.4, written "%8.4f"
}  // namespace exam

namespace performance {
inline constexpr int kCHONG = 5, kAVER = 13, kITEM1 = 21, kITEMNAME = 181;
inline constexpr int kItems = 20;
inline constexpr int kItemWidth = 8;         // N 8.4, written "%8.2f"
inline constexpr int kItemNameWidth = 20;    // C 20, "%-20s"
inline constexpr int kItemNameBytes = 16;    // what a name keeps
constexpr int itemOffset(int item) { return kITEM1 + kItemWidth * (item - 1); }
}  // namespace performance

inline constexpr char kBlankFiller = ' ';
inline constexpr char kNulFiller = '\0';

}  // namespace scorefiles
