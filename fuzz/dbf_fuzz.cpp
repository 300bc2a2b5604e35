// Fuzz target of the table layer: the input is a table file. It is opened,
// every field of every record is read, a locate and a select run, a record
// is changed, appended and deleted, and the file must then open again with
// the record count that the writes imply. Any dbf::Error is a fine answer;
// a crash, a sanitizer report or a broken invariant is a finding.
#include "base/dbf/query.h"
#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& folder()
{
    static const std::string dir = [] {
        std::string tmpl = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/dbf_fuzz-XXXXXX");
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl + "/";
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

void fail(const char* what, int line)
{
    std::fprintf(stderr, "dbf_fuzz: invariant broken at line %d: %s\n", line, what);
    std::abort();
}
#define check(ok) ((ok) ? void() : fail(#ok, __LINE__))

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = folder() + "f.dbf";
    writeFile(path, data, size);

    dbf::Table t;
    try {
        t.open(folder(), "F.DBF");
    } catch (const dbf::Error&) {
        return 0;
    }

    const auto& fields = t.fields();
    std::uint32_t live = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++live;
        for (const auto& f : fields) {
            (void)t.asString(f.name);
            (void)t.asTrimmed(f.name);
            (void)t.asInteger(f.name);
            (void)t.asNumber(f.name);
            (void)t.isEmpty(f.name);
            // Names may repeat in a damaged file: a name finds its first field.
            check(t.raw(f.name).size() == fields[t.fieldIndex(f.name)].width);
        }
    }
    check(live == t.recordCount());

    try {
        t.first();
        const std::string key = t.asTrimmed(fields[0].name);
        const bool found = t.locate(fields[0].name, {dbf::Value(key)}, size % 2 == 0);
        const std::string& n0 = fields[0].name;
        const bool plainName = t.fieldIndex(n0) == 0 && n0.find(';') == std::string::npos && n0.front() != ' '
                               && n0.back() != ' ';
        // A blank numeric has no text to begin with: LIKE '%' does not match it.
        const bool blankNumericPrefix = size % 2 == 0 && key.empty() && fields[0].isNumeric();
        check(found || !plainName || blankNumericPrefix || t.recordCount() == 0);

        dbf::Conditions where = {{fields[0].name, dbf::Op::LessEqual, dbf::Value(key)},
                                 {fields.back().name, dbf::Op::Contains, dbf::Value(std::string("1"))}};
        dbf::SelectOptions options;
        for (const auto& f : fields) options.orderBy.emplace_back(f.name, f.width % 2 == 1);
        options.distinct = {fields[0].name};
        for (const auto& row : dbf::select(t, where, options)) {
            check(row.recordIndex() < t.physicalCount());
            (void)row.text(fields.back().name);
        }
    } catch (const dbf::Error&) {
    }

    // Writes: edit the first record, append one, delete the first; the file
    // must then open again, with one record more. One input in three goes
    // through cached updates and a whole-file commit.
    const bool cached = size % 3 == 0;
    if (cached) t.setCachedUpdates(true);
    const std::uint32_t physical = t.physicalCount();
    std::uint32_t expected = physical;
    try {
        if (t.recordCount() > 0) {
            t.first();
            t.edit();
            t.setString(fields[0].name, std::string(reinterpret_cast<const char*>(data), size < 4 ? size : 4));
            t.post();
        }
    } catch (const dbf::Error&) {
        t.cancel();
    }
    try {
        t.append();
        for (const auto& f : fields) {
            try {
                t.setInteger(f.name, static_cast<long long>(size));
            } catch (const dbf::Error&) {
            }
        }
        t.post();
        ++expected;
        t.first();
        if (!t.eof()) t.remove();
    } catch (const dbf::Error&) {
        t.cancel();
    }
    if (cached) {
        try {
            t.applyUpdates();
        } catch (const dbf::Error&) {
            expected = physical;   // nothing written
        }
    }
    t.close();
    dbf::Table again;
    again.open(folder(), "f.dbf");   // must not throw
    check(again.physicalCount() == expected);

    // The same file as a slot file of its own lengths.
    dbf::SlotFile slots;
    if (slots.open(path, 1, again.header().headerLength, again.header().recordLength, dbf::SlotFile::Mode::Read)) {
        std::string out;
        (void)slots.readField(1, 1, 1, 2, out);
    }
    return 0;
}
