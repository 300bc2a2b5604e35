// What the manual score tests, of the logic and of the windows alike, write
// into a year folder and compare it with: student.dbf and subname.dbf from
// rows given here, every file's bytes, and the bytes expected after a save.
#pragma once

#include "data/score_file_fixture.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "dbfcheck.h"
#include "tools/test_support.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace manualtest {

// One student.dbf record; status and kind as text so that an empty field can be written.
struct StudentRec {
    int part, grade, cls, number;
    const char* name;      // UTF-8
    const char* status;    // JAEHAK
    const char* skill = "1";
};

// One subname.dbf record (UTF-8 name); empty texts are empty fields.
struct SubjectRec {
    int part, grade;
    const char* name;
    const char* code;
    const char* order;
    const char* units = "4";
};

// Bytes expected at a record offset of a student.
struct Change {
    int cls, number, offset;
    std::string bytes;
};

// File name -> bytes.
using Files = std::map<std::string, std::string>;

inline void writeStudents(const std::string& dataDir, const std::vector<StudentRec>& recs)
{
    std::vector<std::vector<std::string>> rows;
    for (const StudentRec& s : recs)
        rows.push_back({std::to_string(s.part), std::to_string(s.grade), std::to_string(s.cls),
                        std::to_string(s.number), txt::fromUtf8(s.name), s.status, "", "1", s.skill, "1", "0"});
    dbf::createTable(dataDir + "student.dbf", data::studentFields(), rows);
}

inline void writeSubjects(const std::string& dataDir, const std::vector<SubjectRec>& recs)
{
    std::vector<std::vector<std::string>> rows;
    for (const SubjectRec& s : recs)
        rows.push_back({std::to_string(s.part), std::to_string(s.grade), txt::fromUtf8(s.name), s.code, "", s.units,
                        "0", "1", s.order, "1", "1"});
    dbf::createTable(dataDir + "subname.dbf", data::subnameFields(), rows);
}

// Every file of the folder with its bytes.
inline Files snapshot(const std::string& dataDir)
{
    Files files;
    for (const auto& e : std::filesystem::directory_iterator(dataDir))
        if (e.is_regular_file()) files[e.path().filename().string()] = testsupport::readBytes(e.path().string());
    return files;
}

// Where a student's field lies in the slot file at path (records of classes
// from firstClass).
inline std::size_t fieldOffset(const std::string& path, int firstClass, int cls, int number, int offset)
{
    return scoretest::recordOffset(dbfcheck::File(path), firstClass, cls, number) + static_cast<std::size_t>(offset);
}

// bytes, the copy from before of the slot file at path, with the changes
// applied.
inline std::string withChanges(std::string bytes, const std::string& path, int firstClass,
                               const std::vector<Change>& changes)
{
    const dbfcheck::File f(path);
    for (const Change& c : changes)
        bytes.replace(scoretest::recordOffset(f, firstClass, c.cls, c.number) + static_cast<std::size_t>(c.offset),
                      c.bytes.size(), c.bytes);
    return bytes;
}

}  // namespace manualtest
