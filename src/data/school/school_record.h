// The owner of school.dbf: the one record of the school's identity, its
// processing settings, rules, award bases and exam names (layout:
// data::schoolFields()), in the year folder of a year context. Every reader
// and writer of the table goes through here; nobody else spells its field
// names.
//
// Texts are CP949, read with trailing blanks removed; numbers are read by the
// leading-digit conversion of the trimmed text (no digits gives 0).
#pragma once

#include "data/school/school.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class YearContext;

// Whether the year folder holds school.dbf (the name's case aside).
bool schoolTableExists(const YearContext& year);

// The first record of school.dbf; std::nullopt when the table has no
// record. A missing or damaged file throws dbf::Error.
std::optional<School> readSchool(const YearContext& year);

// The school record into the year context (YearContext::takeSchool): its
// maxPartCount (clamped to 0..20), schoolName, readerType, cardType and
// schoolAddress. Returns false when the file is not there; a table without a
// record leaves the values as they are. A damaged table throws dbf::Error.
bool loadSchool(YearContext& year);

// The school name alone, trimmed (the caption's re-read on every
// active-window change); std::nullopt when the table has no record. A missing
// file throws dbf::Error.
std::optional<std::string> readSchoolName(const YearContext& year);

// CTYPE of the first record whose SNAME is not empty (the card-reader
// choosers), 0 when there is none. A missing file throws dbf::Error.
int readNamedSchoolCardType(const YearContext& year);

// The record of school.dbf open for editing while a window shows it: the
// window changes `values`, post() writes what differs from the stored record
// (only those fields, so bytes nobody changed stay as they were). A table
// without a record gets its record on the first post that changes something.
class SchoolRecord {
public:
    SchoolRecord();
    ~SchoolRecord();
    SchoolRecord(SchoolRecord&&) noexcept;
    SchoolRecord& operator=(SchoolRecord&&) noexcept;

    // Opens school.dbf of the year folder and reads its first record (an
    // empty table reads as a School of empty values). Throws dbf::Error.
    void open(const YearContext& year);
    void close();
    bool isOpen() const;
    bool hasRecord() const;   // false for an empty table before the first post

    School values;
    const School& stored() const;   // as the file holds it since open or the last post
    bool changed() const { return values != stored(); }

    // The width in bytes of the field a text of `values` is stored in
    // (widthOf(values.name) == 40 for SNAME C40), as the open table has it;
    // 0 while the table is not open.
    int widthOf(const std::string& valuesText) const;

    // Writes the changed fields (appending the record to an empty table).
    // Throws dbf::Error; then nothing is written and `values` stays.
    void post();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// CHOIDAE of every record set to count (the parts window's count change, a
// single update of the table). Returns the number of records changed.
// Throws dbf::Error.
std::size_t updateSchoolPartCount(const YearContext& year, int count);

// ---- BIGO -------------------------------------------------------------------
// value = 10000 x F + 100 x B + C, stored as plain decimal text.
struct Bigo {
    bool academic = false;   // F: 인문계고
    int ruleB = 0;           // talent rule B (특기생B), list C index
    int ruleC = 0;           // talent rule C (특기생C), list C index
};
Bigo unpackBigo(std::string_view text);   // leading-digit reading; a negative value reads as 0
std::string packBigo(const Bigo& bigo);

// ---- Region and postal code -------------------------------------------------
inline constexpr int kRegionCount = 18;

// The region list of ZIP (CP949): 0 "선택해주세요", 1..18 the regions.
const std::vector<std::string>& regionItems();

// The region item of ZIP: 1..18 for a region code, 0 otherwise.
int regionOfZip(std::string_view zip);
// True when ZIP holds an older postal code that the school window moves to
// [screen] zipcode on opening: neither empty, nor "0" (no region), nor a
// region code 1..18.
bool zipHoldsPostalCode(std::string_view zip);

// ---- Reading a code back into a list ----------------------------------------
// CHOIDAE, BANGSIK: item = code - 1 (-1: no choice).
int itemOfCode(int code);
// CTYPE, RTYPE, RPORT, GITA: 0 reads as 1.
int itemOfCodeZeroAsOne(int code);
// SCODE (line speed): 0 and values above 3 read as 1.
int itemOfSpeedCode(std::string_view code);
// GITA held as text: item of its code, 0 or empty reading as 1.
int itemOfRoundingCode(std::string_view code);

// Names typed into 학교장 and 교감: every blank removed, cut to the field's
// width (10 and 20 bytes).
std::string principalForStore(std::string_view typed);
std::string vicePrincipalForStore(std::string_view typed);

}  // namespace data
