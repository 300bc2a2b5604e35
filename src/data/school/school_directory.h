// The school directory SCHDIR.DBF of the ini folder (read only; layout:
// data::schdirFields()): the school window lists the schools whose name
// contains the typed text and takes a picked school's name, postal code,
// address, telephone and region.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class YearContext;

struct DirectorySchool {
    std::string area;      // AREANAME: a region name
    std::string name;      // SCHNAME
    std::string zipCode;   // ZIPCODE
    std::string address;   // ADDRESS
    std::string tel;       // TEL
};

class SchoolDirectory {
public:
    SchoolDirectory();
    ~SchoolDirectory();
    // Opens SCHDIR.DBF of the ini folder once (name matched without regard
    // to case). Throws dbf::Error.
    void open(const YearContext& year);
    bool isOpen() const;
    // The schools whose trimmed name contains text (CP949), in file order; an
    // empty text lists every school with a name.
    std::vector<DirectorySchool> search(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The region item 1..18 of a directory region name (compared exactly), 0
// when it is none of them.
int regionOfAreaName(std::string_view areaName);

}  // namespace data
