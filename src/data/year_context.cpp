/*
 * Carries out the writers of YearContext and keeps the derived folders in step with the program
 * folder and the year. setProgramFolder and setYear each rebuild dataDir, so either may come first
 * and the result is the same. takeSchool, setPart and the clear functions set or reset the school
 * and part values. yearContext() returns one function-local instance for the running program.
 */
#include "data/year_context.h"

#include "base/text/cp949.h"

#include <algorithm>

namespace data {
namespace {

// Byte limits that txt::cutBytes applies to part names and part codes.
constexpr std::size_t kNameBytes = 29;   // the old entries held 30 and 10 bytes with their terminator
constexpr std::size_t kCodeBytes = 9;

}  // namespace

ClassRange YearContext::classRange(int part, int grade) const
{
    // Only parts 1..30 and grades 1..3 index the table; any other pair returns a default range
    // instead of reading outside the arrays.
    if (part < 1 || part >= kMaxPartRows || grade < 1 || grade > 3) return {};
    return partClassRanges_[static_cast<std::size_t>(part)][static_cast<std::size_t>(grade)];
}

void YearContext::setProgramFolder(const std::string& folder)
{
    appDir_ = folder;
    // A folder "/opt/app" becomes "/opt/app/", and iniDir "/opt/app/ini/".
    if (appDir_.empty() || appDir_.back() != '/') appDir_ += '/';
    iniDir_ = appDir_ + "ini/";
    // Rebuilt only once setYear has run, since processYearText_ stays empty until then.
    if (!processYearText_.empty()) dataDir_ = appDir_ + yearFolderName(processYear_) + "/";
}

void YearContext::setYear(int year)
{
    processYear_ = year;
    processYearText_ = std::to_string(year);
    dataDir_ = appDir_ + yearFolderName(year) + "/";
}

void YearContext::takeSchool(const School& school)
{
    // A partCount of 25 becomes 20, and -1 becomes 0.
    maxPartCount_ = std::clamp(school.partCount, 0, kMaxParts);
    schoolName_ = txt::trim(school.name);
    readerType_ = school.readerType;
    cardType_ = school.cardType;
    schoolAddress_ = school.address;
}

void YearContext::setSchoolName(const std::string& name) { schoolName_ = name; }

void YearContext::setMaxPartCount(int count) { maxPartCount_ = std::clamp(count, 0, kMaxParts); }

void YearContext::setPart(const PartRow& r)
{
    // Only parts 1..20 are written; grade g of the row goes to index g+1, so entry 0 stays unused.
    if (r.part < 1 || r.part > kMaxParts) return;
    for (int g = 0; g < 3; ++g) partClassRanges_[r.part][g + 1] = r.grades[g];
    partNames_[r.part] = txt::cutBytes(r.name, kNameBytes);
    partCodes_[r.part] = txt::cutBytes(r.code, kCodeBytes);
}

void YearContext::clearPartTexts()
{
    for (auto& s : partNames_) s.clear();
    for (auto& s : partCodes_) s.clear();
}

void YearContext::clearSchoolAndParts()
{
    // A fresh default context supplies the program-load values, so those defaults live only in the
    // member initialisers; the folders and the year are kept.
    const YearContext atLoad;
    maxPartCount_ = atLoad.maxPartCount_;
    schoolName_ = atLoad.schoolName_;
    schoolAddress_ = atLoad.schoolAddress_;
    readerType_ = atLoad.readerType_;
    cardType_ = atLoad.cardType_;
    partClassRanges_ = atLoad.partClassRanges_;
    clearPartTexts();
}

void YearContext::reset() { *this = YearContext(); }

std::string yearFolderName(int year) { return std::to_string(year) + "data"; }

YearContext& yearContext()
{
    // Function-local static: created on first use and shared by every caller.
    static YearContext running;
    return running;
}

}  // namespace data
