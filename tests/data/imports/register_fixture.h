// A year folder for the register import: a school of three parts with their
// class ranges, student.dbf of the year folder holding given records, the
// ini folder's empty template, and the roster read back with the tests' own
// dBASE reader.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/year_context.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace registertest {

using testsupport::k;

// A stored student, the fields a test sets (UTF-8 texts); the rest get
// values of their own so that a test sees whether the save kept them.
struct Rec {
    int scode, hak, ban, bun;
    const char* name;
    int jaehak;
    const char* gita = "";
    const char* zip = "";
    const char* juso = "";
};

using Key = std::tuple<int, int, int, int>;
// A record as another program reads it: field name -> stored bytes, trimmed.
using Fields = std::map<std::string, std::string>;

class RegisterYear : public ::testing::Test {
protected:
    void SetUp() override
    {
        year.setProgramFolder(dir.path());
        year.setYear(2024);
        std::filesystem::create_directories(year.dataDir());
        std::filesystem::create_directories(year.iniDir());
        // 인문계열: grades 1..3, classes 1-4, 1-3, 1-3; 자연계열: grades 2
        // and 3, classes 4-6; 7차일반: grade 1 only, classes 5-6.
        setParts({{1, "인문계열", {{{1, 4}, {1, 3}, {1, 3}}}},
                  {2, "자연계열", {{{0, 0}, {4, 6}, {4, 6}}}},
                  {3, "7차일반", {{{5, 6}, {0, 0}, {0, 0}}}}});
        dbf::createTable(year.iniDir() + "student.dbf", data::studentFields());
        writeRoster({});
    }

    struct Part {
        int number;
        const char* name;
        std::array<data::ClassRange, 3> grades;
    };
    void setParts(const std::vector<Part>& parts)
    {
        year.setMaxPartCount(static_cast<int>(parts.size()));
        for (const Part& p : parts) year.setPart({p.number, k(p.name), "", p.grades});
    }

    std::string roster() const { return year.dataDir() + "student.dbf"; }

    void writeRoster(const std::vector<Rec>& recs)
    {
        std::vector<std::vector<std::string>> rows;
        for (const Rec& r : recs) {
            const auto n = [](int v) { return std::to_string(v); };
            rows.push_back({n(r.scode), n(r.hak), n(r.ban), n(r.bun), k(r.name), n(r.jaehak), "070101-3123456", "2",
                            "3", "2", "5", "12345678", "1234567890", r.zip, k(r.juso), k("보호자"), k("비고"),
                            r.gita});
        }
        dbf::createTable(roster(), data::studentFields(), rows);
    }

    // Puts bytes into a field of a stored record as another program may
    // have written them (NUL-filled or left-aligned numbers).
    void patchRaw(unsigned long record, const std::string& field, const std::string& bytes) const
    {
        std::string file = testsupport::readBytes(roster());
        const dbfcheck::File f(roster());
        const dbfcheck_field& def = f.fieldDef(f.index(field));
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(def.width));
        file.replace(f.headerLength() + record * f.recordLength() + def.offset, bytes.size(), bytes);
        testsupport::writeBytes(roster(), file);
    }

    // Live records by key. Fails the test when a key is stored twice.
    std::map<Key, Fields> readRoster() const
    {
        const dbfcheck::File f(roster());
        std::map<Key, Fields> out;
        for (unsigned long r = 0; r < f.count(); ++r) {
            if (f.deleted(r)) continue;
            Fields rec;
            for (int i = 0; i < f.fieldCount(); ++i) rec[f.fieldDef(i).name] = txt::trim(f.field(r, i));
            const auto num = [&](const char* n) { return std::stoi(rec[n]); };
            const Key key{num("SCODE"), num("HAK"), num("BAN"), num("BUN")};
            EXPECT_EQ(out.count(key), 0u) << "a key stored twice";
            out[key] = rec;
        }
        return out;
    }

    testsupport::TempDir dir;
    data::YearContext year;
};

// Fails every write step named `failing` while it lives.
class FaultAt {
public:
    explicit FaultAt(std::string failing)
    {
        dbf::Table::setFaultHook([failing](std::string_view step) {
            if (step == failing) throw dbf::Error("injected failure at " + std::string(step));
        });
    }
    ~FaultAt() { dbf::Table::setFaultHook({}); }
    FaultAt(const FaultAt&) = delete;
    FaultAt& operator=(const FaultAt&) = delete;
};

}  // namespace registertest
