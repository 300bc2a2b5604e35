#include "data/scorefiles/semester_files.h"

#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/scorefiles/slot_checks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace scorefiles {
namespace {

using Assignments = std::vector<std::pair<std::string, std::string>>;   // field, text

struct FilePass {
    std::string name;
    const dbf::FieldList* fields = nullptr;
    std::vector<Assignments> perStudent;   // parallel to the students
    // The same values as the table layer stores them: per student, each
    // field's offset in the record and bytes.
    std::vector<std::vector<std::pair<int, std::string>>> encoded;
    std::vector<std::pair<const dbf::FieldDef*, int>> where;   // the fields assigned: definition, offset
};

std::string whole(long long n) { return std::to_string(n); }

Assignments gFields(int s, const SemesterStudent& st)
{
    const std::string one = s == 1 ? "ONE" : "TWO", xy = std::to_string(s) + "3";
    const std::string score = txt::formatGeneral15OrFixed(st.score);
    return {{one + "HAB", score}, {one + "JIB", score},
            {one + "PY", whole(st.band)},                            {"GRD" + xy, whole(st.rank)},
            {"DONG" + xy, whole(st.ties)},                           {"MEM" + xy, whole(st.takers)}};
}

Assignments qFields(int s, const SemesterStudent& st)
{
    const std::string xy = std::to_string(s) + "3";
    return {{"JUM" + xy, whole(st.rawScore)},
            {"TJUM" + xy, whole(st.standardScore)},
            {"AVE" + xy, txt::formatGeneral15OrFixed(st.average)},
            {"STD" + xy, txt::formatGeneral15OrFixed(st.deviation)},
            {"GRD" + xy, whole(st.rankGrade)},
            {"MEM" + xy, whole(st.takers)}};
}

Assignments hFields(int s, const SemesterStudent& st)
{
    const std::string n = std::to_string(s);
    return {{"WHAN" + n, whole(st.roundedScore)}, {"OGRD" + n, whole(st.rank)},        {"ODONG" + n, whole(st.ties)},
            {"OGIJUN" + n, whole(st.rankGrade)},  {"EGRD" + n, whole(st.rank)},        {"EDONG" + n, whole(st.ties)},
            {"EGIJUN" + n, whole(st.rankGrade)}};
}

// The first class of a slot file: the class of its first record (nullopt
// when that record is deleted or has no class).
std::optional<int> firstClassOf(dbf::Table& table)
{
    if (table.physicalCount() == 0) return std::nullopt;
    table.go(0);
    if (table.isDeleted() || table.isEmpty("BAN")) return std::nullopt;
    return table.asInteger("BAN");
}

// Puts the cursor on the live record whose BAN and BUN are the class and
// the number (as whole numbers). The record at the student's slot is taken
// when it is that record; otherwise the records are searched (a file whose
// records are not in slot order).
bool goToRecord(dbf::Table& table, const std::optional<int>& fileFirst, int cls, int number)
{
    if (number < 1 || number > dbf::kSlotsPerClass) return false;
    if (fileFirst && cls >= *fileFirst) {
        const long long slot = dbf::slotIndex(*fileFirst, cls, number);
        if (slot < table.physicalCount()) {
            table.go(static_cast<std::uint32_t>(slot));
            if (!table.isDeleted() && !table.isEmpty("BAN") && !table.isEmpty("BUN")
                && table.asInteger("BAN") == cls && table.asInteger("BUN") == number)
                return true;
        }
    }
    table.first();
    return table.locate("BAN;BUN", {dbf::Value(cls), dbf::Value(number)}, false);
}

const dbf::FieldDef* fieldNamed(const dbf::FieldList& fields, const std::string& name)
{
    for (const dbf::FieldDef& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

std::array<FilePass, 3> passesOf(const SemesterSave& save)
{
    std::array<FilePass, 3> passes;
    passes[0].name = gFileName(save.part, save.grade, save.subject);
    passes[0].fields = &gFileFields();
    passes[1].name = qFileName(save.part, save.grade, save.subject);
    passes[1].fields = &qFileFields();
    passes[2].name = hFileName(save.part, save.grade, save.subject);
    passes[2].fields = &hFileFields();
    return passes;
}

// The values of every student for the three files, as text and as the table
// layer stores them; the first value that does not fit its field (students
// in order, then g-, q-, h-file, then fields in file order) stops it.
std::optional<SemesterMisfit> encodeValues(const SemesterSave& save, std::array<FilePass, 3>& passes)
{
    for (FilePass& pass : passes) {
        pass.perStudent.reserve(save.students.size());
        pass.encoded.reserve(save.students.size());
    }
    for (const SemesterStudent& st : save.students) {
        passes[0].perStudent.push_back(gFields(save.semester, st));
        passes[1].perStudent.push_back(qFields(save.semester, st));
        passes[2].perStudent.push_back(hFields(save.semester, st));
        for (FilePass& pass : passes) {
            const Assignments& values = pass.perStudent.back();
            if (pass.where.empty())   // every student's values name the same fields
                for (const auto& value : values) {
                    const dbf::FieldDef* def = fieldNamed(*pass.fields, value.first);
                    pass.where.push_back({def, def ? dbf::fieldOffsetOf(*pass.fields, value.first) : 0});
                }
            auto& fields = pass.encoded.emplace_back();
            fields.reserve(values.size());
            for (std::size_t f = 0; f < values.size(); ++f) {
                const auto& [def, offset] = pass.where[f];
                if (!def) continue;
                try {
                    std::string bytes(def->width, ' ');
                    dbf::encodeTextInto(*def, values[f].second, bytes.data());
                    fields.emplace_back(offset, std::move(bytes));
                } catch (const dbf::Error&) {
                    return SemesterMisfit{st.number, pass.name, values[f].first, values[f].second, def->width};
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

struct SemesterValues::Impl {
    std::array<FilePass, 3> passes;
    std::optional<SemesterMisfit> misfit;
};

SemesterValues::SemesterValues(const SemesterSave& save) : d(std::make_unique<Impl>())
{
    d->passes = passesOf(save);
    d->misfit = encodeValues(save, d->passes);
}
SemesterValues::~SemesterValues() = default;
SemesterValues::SemesterValues(SemesterValues&&) noexcept = default;
SemesterValues& SemesterValues::operator=(SemesterValues&&) noexcept = default;
const std::optional<SemesterMisfit>& SemesterValues::misfit() const { return d->misfit; }

namespace {

// The pass through the table layer, for a file whose records do not all
// stand at their students' places: each record found by its class and
// number wherever it stands. The records written (the students without
// one are added to withoutRecord); throws
// dbf::Error.
int writeThroughTable(const std::string& dataDir, const FilePass& pass, const SemesterSave& save,
                      std::vector<int>& withoutRecord)
{
    int found = 0;
    dbf::Table table;
    table.open(dataDir, pass.name, dbf::Table::Mode::ReadWrite);
    const std::optional<int> fileFirst = firstClassOf(table);
    // One lock and one check of the file for the pass, and one sync at its
    // end: what the save counts is on disk.
    dbf::WriteBatch batch(table);
    for (std::size_t i = 0; i < save.students.size(); ++i) {
        const int number = save.students[i].number;
        if (!goToRecord(table, fileFirst, save.cls, number)) {
            withoutRecord.push_back(number);
            continue;
        }
        table.edit();
        for (const auto& [field, text] : pass.perStudent[i]) table.setString(field, text);
        table.post();
        ++found;
    }
    batch.finish();
    return found;
}

}  // namespace

data::SaveResult SaveSemesterResults(const std::string& dataDir, const SemesterSave& save)
{
    return SaveSemesterResults(dataDir, save, SemesterValues(save));
}

data::SaveResult SaveSemesterResults(const std::string& dataDir, const SemesterSave& save, const SemesterValues& values)
{
    data::SaveResult out;
    const auto stop = [&](data::SaveResult::Outcome outcome, const std::string& message) {
        out.outcome = outcome;
        out.notice = stopNotice(message);
        return out;
    };
    const auto refuse = [&](const std::string& message) { return stop(data::SaveResult::Outcome::Refused, message); };
    const std::array<FilePass, 3>& passes = values.impl().passes;
    if (auto problem = classRangeProblem(save.range, passes[0].name)) return refuse(*problem);
    if (save.semester != 1 && save.semester != 2)
        return refuse("학기는 1 또는 2여야 합니다 (" + std::to_string(save.semester) + ").");

    // Every value is put into its field before any file is made.
    if (const auto& misfit = values.misfit())
        return refuse(misfitMessage(save.cls, misfit->number, misfit->field, misfit->valueText, misfit->width));
    std::vector<dbf::SlotStudent> students;
    for (const SemesterStudent& st : save.students) students.push_back({save.cls, st.number});

    std::string filesWritten;   // of this save, for a failure's message
    const auto failed = [&](const FilePass& pass, const std::string& why) {
        return stop(data::SaveResult::Outcome::Failed, pass.name + " 파일에 저장하지 못했습니다. " + why
                      + (filesWritten.empty() ? std::string() : " (" + filesWritten + " 파일에는 저장되어 있습니다.)"));
    };
    for (const FilePass& pass : passes) {
        std::vector<int> withoutRecord;   // of this file
        int found = 0;
        std::string path = fileops::findCaseInsensitive(dataDir, pass.name);
        if (path.empty()) {
            path = dbf::resolvePath(dataDir, pass.name);
            try {
                out.created |= dbf::CreateSlotFile(path, save.range.first, save.range.last, *pass.fields, kNulFiller);
            } catch (const dbf::Error& e) {
                return failed(pass, e.what());
            }
        }
        // The records at their students' places, read once and written once
        // each, in one batch of the slot file; a file whose records stand
        // elsewhere goes through the table layer.
        dbf::SlotFile file;
        std::vector<bool> atPlace;
        bool allAtPlace = file.open(path, dbf::SlotFile::kFirstClassOfFile, *pass.fields, dbf::SlotFile::Mode::Update);
        std::optional<dbf::SlotBatch> batch;
        if (allAtPlace) {
            batch.emplace(file);
            if (!batch->started()) return failed(pass, file.lastError());
            if (!file.findRecords(students, atPlace)) return failed(pass, file.lastError());
            for (std::size_t i = 0; i < students.size(); ++i) {
                const int number = students[i].number;
                allAtPlace = allAtPlace && (atPlace[i] || number < 1 || number > dbf::kSlotsPerClass);
            }
        }
        if (allAtPlace) {
            for (std::size_t i = 0; i < students.size(); ++i) {
                if (!atPlace[i]) {
                    withoutRecord.push_back(students[i].number);
                    continue;
                }
                for (const auto& [offset, bytes] : pass.encoded[i])
                    if (!file.patchField(save.cls, students[i].number, offset, bytes)) return failed(pass, file.lastError());
                ++found;
            }
            if (!batch->finish()) return failed(pass, file.lastError());
        } else {
            batch.reset();
            file.close();
            try {
                found = writeThroughTable(dataDir, pass, save, withoutRecord);
            } catch (const dbf::Error& e) {
                return failed(pass, e.what());
            }
        }
        out.written += found;
        if (!withoutRecord.empty()) {
            out.skip(pass.name, static_cast<int>(withoutRecord.size()));
            out.skipped.back().numbers = std::move(withoutRecord);
        }
        if (found > 0) filesWritten += (filesWritten.empty() ? "" : ", ") + pass.name;
    }
    return out;
}

}  // namespace scorefiles
