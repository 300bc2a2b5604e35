#include "data/scorefiles/performance_file.h"

#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/scorefiles/slot_checks.h"

#include <map>
#include <utility>

namespace scorefiles {
namespace {

using namespace performance;

struct Patch {
    int cls, number, offset;
    std::string bytes;
    bool endsEntry = false;
};

}  // namespace

ItemTotals itemTotals(std::string_view items)
{
    ItemTotals t;
    int present = 0;
    for (int k = 0; k < kItems && static_cast<std::size_t>((k + 1) * kItemWidth) <= items.size(); ++k) {
        const std::string_view field = items.substr(static_cast<std::size_t>(k * kItemWidth), kItemWidth);
        if (!dbf::isFieldPresent(field)) continue;
        t.total += txt::readLeadingDecimal(field);
        ++present;
    }
    t.present = present;
    t.average = t.total / (present ? present : 1);
    return t;
}

data::SaveResult SavePerformanceItem(const std::string& dataDir, const ExamSubjectKey& key, const data::ClassRange& range,
                                int item, const std::string& itemName, const std::vector<PerformanceEntry>& entries)
{
    data::SaveResult out;
    const std::string name = performanceFileName(key);
    out.fileName = name;
    const auto stop = [&](data::SaveResult::Outcome outcome, const std::string& message) {
        out.outcome = outcome;
        out.written = 0;   // a refused or failed save names what it wrote in its message
        out.notice = stopNotice(message);
        return out;
    };
    const auto refuse = [&](const std::string& message) { return stop(data::SaveResult::Outcome::Refused, message); };
    if (item < 1 || item > kItems)
        return refuse("수행평가 항목 위치는 1에서 20 사이여야 합니다 (" + std::to_string(item) + ").");
    if (auto problem = classRangeProblem(range, name)) return refuse(*problem);

    // Item values first: they do not depend on the file.
    std::vector<const PerformanceEntry*> inRange;
    for (const PerformanceEntry& e : entries) {
        if (!hasSlot(range, e.cls, e.number)) {
            out.skip(name);
            continue;
        }
        if (e.score && !fixedFitting(*e.score + 0.0001, kItemWidth, 2))
            return refuse(misfitMessage(e.cls, e.number, "ITEM" + std::to_string(item),
                                        txt::formatFixed(*e.score + 0.0001, 0, 2), kItemWidth));
        inRange.push_back(&e);
    }
    std::string nameField = txt::trim(txt::cutBytes(txt::trim(itemName), kItemNameBytes));
    nameField.resize(kItemNameWidth, ' ');

    dbf::SlotFile file;
    if (auto problem = openScoreFile(dataDir, name, range, performanceFields(), file, out.created)) return refuse(*problem);
    // The items are read and the records written under one lock: no other
    // writer's item falls between the totals made here and their write.
    dbf::SlotBatch batch(file);
    if (!batch.started()) return refuse(name + " 파일에 쓸 수 없습니다. " + file.lastError());
    // Every record the save patches (the students' and the one holding the
    // item's name) is read with one read and checked before anything is
    // written: one that holds another student refuses the whole save.
    std::vector<dbf::SlotStudent> students{{file.firstClass(), item}};
    for (const PerformanceEntry* e : inRange) students.push_back({e->cls, e->number});
    if (!file.readRecords(students))
        return refuse(name + " 파일에 항목을 쓰지 않았습니다. " + file.lastError() + " 아무것도 저장하지 않았습니다.");

    // The records as they will be, entry after entry, so that the totals
    // are known (and checked) before the first write.
    std::map<std::pair<int, int>, std::string> items;   // (class, number) -> 160 bytes of items
    std::vector<Patch> patches;
    const std::size_t itemAt = static_cast<std::size_t>((item - 1) * kItemWidth);
    for (const PerformanceEntry* e : inRange) {
        const auto at = std::make_pair(e->cls, e->number);
        auto it = items.find(at);
        if (it == items.end()) {
            std::string bytes;
            if (!file.readField(e->cls, e->number, kITEM1, kItems * kItemWidth, bytes))
                return refuse(name + " 파일에서 " + studentName(e->cls, e->number) + " 학생의 항목을 읽지 못했습니다. "
                              + file.lastError());
            it = items.emplace(at, std::move(bytes)).first;
        }
        const std::string value =
            e->score ? *fixedFitting(*e->score + 0.0001, kItemWidth, 2) : std::string(kItemWidth, ' ');
        it->second.replace(itemAt, kItemWidth, value);
        const ItemTotals t = itemTotals(it->second);
        // No item left: no total and no average, as in a record never given one.
        std::string totals(2 * kItemWidth, ' ');
        if (t.present > 0) {
            const auto total = fixedFitting(t.total + 0.0001, kItemWidth, 2);
            const auto average = fixedFitting(t.average + 0.0001, kItemWidth, 2);
            if (!total)
                return refuse(misfitMessage(e->cls, e->number, "CHONG", txt::formatFixed(t.total + 0.0001, 0, 2), kItemWidth));
            if (!average)
                return refuse(misfitMessage(e->cls, e->number, "AVER", txt::formatFixed(t.average + 0.0001, 0, 2), kItemWidth));
            totals = *total + *average;
        }
        patches.push_back({e->cls, e->number, itemOffset(item), value});
        patches.push_back({e->cls, e->number, kCHONG, totals, true});
    }

    for (const Patch& p : patches) {
        if (!file.patchField(p.cls, p.number, p.offset, p.bytes))
            return refuse(name + " 파일에 " + studentName(p.cls, p.number) + " 학생의 항목을 쓰지 못했습니다. "
                          + file.lastError());
        if (p.endsEntry) ++out.written;
    }
    // The name lives in the record of slot item - 1: the file's first class, number item.
    if (!file.patchField(file.firstClass(), item, kITEMNAME, nameField))
        return refuse(name + " 파일에 항목 이름을 쓰지 못했습니다. " + file.lastError());
    // Each record is written whole, once, with all its fields.
    if (!batch.finish()) return refuse(name + " 파일에 저장하지 못했습니다. " + file.lastError());
    return out;
}

}  // namespace scorefiles
