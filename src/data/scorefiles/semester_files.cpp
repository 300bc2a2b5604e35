#include "data/scorefiles/semester_files.h"

#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/scorefiles/slot_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace scorefiles {
namespace {

using Assignments = std::vector<std::pair<std::string, std::string>>;   // field, text

struct FilePass {
    std::string name;
    const dbf::FieldList* fields;
    std::vector<Assignments> perStudent;   // parallel to the students
};

std::string whole(long long n) { return std::to_string(n); }

Assignments gFields(int s, const SemesterStudent& st)
{
    const std::string one = s == 1 ? "ONE" : "TWO", xy = std::to_string(s) + "3";
    return {{one + "HAB", generalNumber(st.score)}, {one + "JIB", generalNumber(st.score)},
            {one + "PY", whole(st.band)},           {"GRD" + xy, whole(st.rank)},
            {"DONG" + xy, whole(st.ties)},          {"MEM" + xy, whole(st.takers)}};
}

Assignments qFields(int s, const SemesterStudent& st)
{
    const std::string xy = std::to_string(s) + "3";
    return {{"JUM" + xy, whole(st.rawScore)},          {"TJUM" + xy, whole(st.standardScore)},
            {"AVE" + xy, generalNumber(st.average)},   {"STD" + xy, generalNumber(st.deviation)},
            {"GRD" + xy, whole(st.rankGrade)},         {"MEM" + xy, whole(st.takers)}};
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

}  // namespace

std::string generalNumber(double value)
{
    if (!std::isfinite(value)) return "nan";
    std::array<char, 64> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 15);
    std::string s(buf.data(), r.ptr);
    if (s.find('e') == std::string::npos) return s;
    // Very small or very large: fixed, 15 significant digits at most.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - exponent, 0, 300);
    std::array<char, 512> wide{};
    r = std::to_chars(wide.data(), wide.data() + wide.size(), value, std::chars_format::fixed, decimals);
    s.assign(wide.data(), r.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::optional<SemesterMisfit> FindSemesterMisfit(const SemesterSave& save)
{
    const std::array<std::pair<std::string, const dbf::FieldList*>, 3> files{
        {{gFileName(save.part, save.grade, save.subject), &gFileFields()},
         {qFileName(save.part, save.grade, save.subject), &qFileFields()},
         {hFileName(save.part, save.grade, save.subject), &hFileFields()}}};
    for (const SemesterStudent& st : save.students) {
        const std::array<Assignments, 3> all{gFields(save.semester, st), qFields(save.semester, st),
                                             hFields(save.semester, st)};
        for (std::size_t p = 0; p < files.size(); ++p) {
            for (const auto& [field, text] : all[p]) {
                const dbf::FieldDef* def = fieldNamed(*files[p].second, field);
                if (!def) continue;
                try {
                    (void)dbf::encodeText(*def, text);
                } catch (const dbf::Error&) {
                    return SemesterMisfit{st.number, files[p].first, field, text, def->width};
                }
            }
        }
    }
    return std::nullopt;
}

SaveOutcome SaveSemesterResults(const std::string& dataDir, const SemesterSave& save)
{
    SaveOutcome out;
    const auto refuse = [&](std::string message) {
        out.ok = false;
        out.message = std::move(message);
        return out;
    };
    std::array<FilePass, 3> passes{{{gFileName(save.part, save.grade, save.subject), &gFileFields(), {}},
                                    {qFileName(save.part, save.grade, save.subject), &qFileFields(), {}},
                                    {hFileName(save.part, save.grade, save.subject), &hFileFields(), {}}}};
    if (auto problem = classRangeProblem(save.range, passes[0].name)) return refuse(*problem);
    if (save.semester != 1 && save.semester != 2)
        return refuse("학기는 1 또는 2여야 합니다 (" + std::to_string(save.semester) + ").");

    // Every value is put into its field before any file is made.
    if (const auto misfit = FindSemesterMisfit(save))
        return refuse(misfitMessage(save.cls, misfit->number, misfit->field, misfit->valueText, misfit->width));
    for (const SemesterStudent& st : save.students) {
        passes[0].perStudent.push_back(gFields(save.semester, st));
        passes[1].perStudent.push_back(qFields(save.semester, st));
        passes[2].perStudent.push_back(hFields(save.semester, st));
    }

    for (FilePass& pass : passes) {
        const std::string path = dbf::resolvePath(dataDir, pass.name);
        const bool first = &pass == &passes[0];
        int found = 0;
        try {
            out.created |= dbf::CreateSlotFile(path, save.range.first, save.range.last, *pass.fields, kNulFiller);
            dbf::Table table;
            table.open(dataDir, pass.name, dbf::Table::Mode::ReadWrite);
            const std::optional<int> fileFirst = firstClassOf(table);
            // One lock and one check of the file for the pass, and one sync
            // at its end: what the save counts is on disk.
            dbf::WriteBatch batch(table);
            for (std::size_t i = 0; i < save.students.size(); ++i) {
                const int number = save.students[i].number;
                if (!goToRecord(table, fileFirst, save.cls, number)) {
                    if (first) out.withoutRecord.push_back(number);
                    out.missingRecords.push_back({pass.name, number});
                    continue;
                }
                table.edit();
                for (const auto& [field, text] : pass.perStudent[i]) table.setString(field, text);
                table.post();
                ++found;
            }
            batch.finish();
            out.written += found;
            if (first) out.skippedOutsideRange = static_cast<int>(save.students.size()) - found;
        } catch (const dbf::Error& e) {
            const bool before = out.written > 0 || found > 0;
            return refuse(pass.name + " 파일에 저장하지 못했습니다. " + e.what()
                          + (before ? " (앞에 쓴 기록은 저장되어 있습니다.)" : ""));
        }
    }
    return out;
}

}  // namespace scorefiles
