// The fields of a table with their byte offsets inside a record, and the
// look-up of a field by name: what a table, the rows selected from it and
// the matching rules share.
#pragma once

#include "base/dbf/field.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

// A field resolved once by name (RecordLayout::ref, Table::fieldRef): reads
// through it skip the name look-up. Valid for tables of the same layout.
struct FieldRef {
    int index = -1;
};

// The fields of a table with their byte offsets inside a record (the
// deletion flag is byte 0, so the first field starts at 1). Shared by a
// table and the rows selected from it.
struct RecordLayout {
    FieldList fields;
    std::vector<std::uint32_t> offsets;      // per field
    std::vector<std::string> upperNames;     // names with ASCII letters in upper case
    std::uint32_t recordLength = 0;
    std::vector<std::int32_t> nameTable;     // hash table of the ASCII names: field indexes, -1 free
    std::vector<std::uint64_t> nameKeys;     // per field: its name in upper case as two words
    std::uint32_t nameMask = 0;

    explicit RecordLayout(FieldList list = {});
    // Case-insensitive (ASCII letters only), by a hash look-up; -1 when absent.
    int indexOf(std::string_view name) const;
    // Like indexOf, but an unknown name throws Error naming the field.
    int require(std::string_view name) const;
    FieldRef ref(std::string_view name) const { return {require(name)}; }
    std::string_view field(std::string_view record, int index) const
    {
        return record.substr(offsets[index], fields[index].width);
    }
};

}  // namespace dbf
