// The year context: what the running program knows of its processing year,
// its folders, the school and the parts in use. One value; the table owners
// take it (const) to find their folders, the windows read the running
// program's through yearContext(). It changes only through the writers
// below, each named for the step of the program that makes the change
// (start-up, login, the year window, the school and parts windows).
//
// Texts are CP949. Part numbers 1..30 index the part tables directly (entry
// 0 is never used); the parts in use are 1..maxPartCount, at most 20.
#pragma once

#include "data/class_range.h"
#include "data/parts/part_row.h"
#include "data/school/school.h"

#include <array>
#include <string>

namespace data {

inline constexpr int kMaxPartRows = 31;
inline constexpr int kMaxParts = 20;
inline constexpr int kProgramLoadYear = 2008;

using PartTexts = std::array<std::string, kMaxPartRows>;
// [part][grade]: grades 1..3 at 1..3, entry 0 unused.
using PartClassRanges = std::array<std::array<ClassRange, 4>, kMaxPartRows>;

class YearContext {
public:
    int processYear() const { return processYear_; }                    // 2008 at program load
    const std::string& processYearText() const { return processYearText_; }   // processYear as decimal text
    const std::string& appDir() const { return appDir_; }               // program folder, with trailing '/'
    const std::string& iniDir() const { return iniDir_; }               // appDir + "ini/"
    const std::string& dataDir() const { return dataDir_; }             // appDir + processYearText + "data/"
    int maxPartCount() const { return maxPartCount_; }                  // CHOIDAE of school.dbf, 0..20
    const PartClassRanges& partClassRanges() const { return partClassRanges_; }
    // partClassRanges()[part][grade]; no classes (0..0) outside parts 1..30
    // and grades 1..3.
    ClassRange classRange(int part, int grade) const;
    const PartTexts& partNames() const { return partNames_; }           // trimmed PARTNAME, up to 29 bytes
    const PartTexts& partCodes() const { return partCodes_; }           // trimmed KCODE, up to 9 bytes
    const std::string& schoolName() const { return schoolName_; }       // trimmed SNAME
    const std::string& schoolAddress() const { return schoolAddress_; } // JUSO as stored
    int readerType() const { return readerType_; }                      // RTYPE, 1 at program load
    int cardType() const { return cardType_; }                          // CTYPE, 1 at program load

    // The program folder: appDir and iniDir (a trailing '/' is added). The
    // year folder follows the new program folder.
    void setProgramFolder(const std::string& folder);

    // The processing year: processYear, processYearText and the year folder
    // dataDir (appDir + yearFolderName(year) + "/"; not created here).
    void setYear(int year);

    // The values of a school record (first record of school.dbf in the year
    // folder; read by data::loadSchool of school_record.h): maxPartCount
    // (clamped to 0..20), schoolName, readerType, cardType and schoolAddress.
    void takeSchool(const School& school);
    // The school name as the school window stored it, or as re-read.
    void setSchoolName(const std::string& name);
    // The number of parts in use, clamped to 0..20.
    void setMaxPartCount(int count);

    // One part's name and code (cut to 29 and 9 bytes) and class ranges; a
    // part number outside 1..20 changes nothing. (The rows of partname.dbf
    // come in through data::loadParts of part_table.h.)
    void setPart(const PartRow& row);
    // The names and codes of every part (the class ranges stay).
    void clearPartTexts();

    // Before a processing year is loaded: the school's values and every
    // part as at program load, so nothing of the year left behind stays in
    // use when the new year's tables hold less.
    void clearSchoolAndParts();

    // Everything as at program load.
    void reset();

private:
    int processYear_ = kProgramLoadYear;
    std::string processYearText_;
    std::string appDir_, iniDir_, dataDir_;
    int maxPartCount_ = 0;
    PartClassRanges partClassRanges_{};
    PartTexts partNames_, partCodes_;
    std::string schoolName_, schoolAddress_;
    int readerType_ = 1;
    int cardType_ = 1;
};

// The name of a year's folder inside the program folder: "2026data" for
// 2026. Every year folder, the processing year's and the others (the
// previous year's carry-over), is named so.
std::string yearFolderName(int year);

// The running program's year context.
YearContext& yearContext();

}  // namespace data
