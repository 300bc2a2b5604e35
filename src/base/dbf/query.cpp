/*
 * Runs typed queries over a table: every physical record is tested by a Matcher, and the matching
 * indices are kept in physical order. select then keeps only the first record of each distinct
 * group, stable-sorts by the requested keys and copies the bytes into Rows. updateWhere and
 * deleteWhere post any open edit, collect the hits once and then visit each hit through the
 * table's cursor. KeyPart and compareParts give the ordering shared by distinct and sort.
 */
#include "base/dbf/query.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <set>

namespace dbf {

std::string_view Row::field(FieldRef f) const
{
    // An index that lies outside this layout's fields throws instead of reading past the record.
    if (f.index < 0 || static_cast<std::size_t>(f.index) >= layout_->fields.size())
        throw Error("테이블에 없는 필드입니다.");
    return layout_->field(bytes_, f.index);
}

std::string Row::asString(FieldRef f) const
{
    const std::string_view bytes = field(f);
    return fieldString(layout_->fields[f.index], bytes);
}
std::string Row::asTrimmed(FieldRef f) const { return txt::trim(field(f)); }
int Row::asInteger(FieldRef f) const { return txt::readLeadingInt(field(f)); }
double Row::asNumber(FieldRef f) const { return txt::readLeadingDecimal(field(f)); }
bool Row::isEmpty(FieldRef f) const { return isBlank(field(f)); }
std::string Row::raw(FieldRef f) const { return std::string(field(f)); }

namespace {

// Hits are collected in one pass before any change, so records changed while an update runs are
// not matched a second time.
std::vector<std::uint32_t> matchingRecords(const Table& table, const Conditions& where)
{
    const Matcher m(table.layout(), where);
    std::vector<std::uint32_t> out;
    // The physical count includes deleted records; matches() leaves them out.
    const std::uint32_t n = table.physicalCount();
    for (std::uint32_t i = 0; i < n; ++i)
        if (m.matches(table.record(i))) out.push_back(i);
    return out;
}

// Sort/distinct key part of one field: numeric fields by number (empty
// first), character fields by trimmed bytes.
struct KeyPart {
    bool numeric = false;
    bool empty = false;
    double number = 0;
    std::string_view text;
};

KeyPart keyPart(const FieldDef& f, std::string_view raw)
{
    KeyPart k;
    k.numeric = f.isNumeric();
    k.text = txt::trimmedView(raw);
    k.empty = k.text.empty();
    if (k.numeric && !k.empty) k.number = txt::readLeadingDecimal(k.text);
    return k;
}

int compareParts(const KeyPart& a, const KeyPart& b)
{
    if (a.numeric) {
        // Empty numeric fields sort before any number: an empty field against "5" gives -1, and
        // two empty fields are equal.
        if (a.empty || b.empty) return a.empty == b.empty ? 0 : a.empty ? -1 : 1;
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    }
    // Character fields compare their trimmed bytes as std::string_view::compare does, so a shorter
    // prefix sorts first.
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

std::vector<Row> select(const Table& table, const Conditions& where, const SelectOptions& options)
{
    const auto layout = table.layout();
    std::vector<int> orderIdx, distinctIdx;
    for (const SortKey& k : options.orderBy) orderIdx.push_back(layout->require(k.field));
    for (const std::string& f : options.distinct) distinctIdx.push_back(layout->require(f));

    std::vector<std::uint32_t> hits = matchingRecords(table, where);

    // The hits are in ascending physical order, so the first of each equal group is the one kept:
    // if records 2 and 7 are equal, 7 fails to insert.
    if (!distinctIdx.empty()) {
        std::vector<std::uint32_t> kept;
        const auto less = [&](std::uint32_t a, std::uint32_t b) {
            for (int i : distinctIdx) {
                const FieldDef& f = layout->fields[i];
                const int c = compareParts(keyPart(f, layout->field(table.record(a), i)),
                                           keyPart(f, layout->field(table.record(b), i)));
                if (c) return c < 0;
            }
            return false;
        };
        // The set holds indices and reads each record's bytes again on every comparison.
        std::set<std::uint32_t, decltype(less)> seen(less);
        for (std::uint32_t i : hits)
            if (seen.insert(i).second) kept.push_back(i);
        hits.swap(kept);
    }

    if (!orderIdx.empty()) {
        // A stable sort leaves ties in physical order; descending reverses each key, which puts
        // empty numeric fields last.
        std::stable_sort(hits.begin(), hits.end(), [&](std::uint32_t a, std::uint32_t b) {
            for (std::size_t k = 0; k < orderIdx.size(); ++k) {
                const int i = orderIdx[k];
                const FieldDef& f = layout->fields[i];
                int c = compareParts(keyPart(f, layout->field(table.record(a), i)),
                                     keyPart(f, layout->field(table.record(b), i)));
                if (options.orderBy[k].descending) c = -c;
                if (c) return c < 0;
            }
            return false;
        });
    }

    std::vector<Row> rows;
    rows.reserve(hits.size());
    // Each Row owns a copy of the bytes, so it stays valid after the table changes.
    for (std::uint32_t i : hits) rows.emplace_back(layout, std::string(table.record(i)), i);
    return rows;
}

std::size_t updateWhere(Table& table, const Conditions& where, const std::vector<Assignment>& assignments)
{
    const auto layout = table.layout();
    // Encode every value first: a value that does not fit changes nothing.
    std::vector<std::pair<std::string, std::string>> encoded;
    // An unknown field name or a value that does not fit throws here, before any record is
    // touched.
    for (const Assignment& a : assignments) {
        const FieldDef& f = layout->fields[layout->require(a.field)];
        std::string bytes = a.value.kind == Value::Kind::Number ? encodeNumber(f, a.value.number)
                                                                : encodeText(f, a.value.text);
        encoded.emplace_back(a.field, std::move(bytes));
    }
    // An open edit is posted first so the matching pass sees its values.
    if (table.isEditing()) table.post();
    const std::vector<std::uint32_t> hits = matchingRecords(table, where);
    for (std::uint32_t i : hits) {
        table.go(i);
        table.edit();
        for (const auto& [field, bytes] : encoded) table.setRaw(field, bytes);
        table.post();
    }
    return hits.size();
}

std::size_t deleteWhere(Table& table, const Conditions& where)
{
    if (table.isEditing()) table.post();
    // The hits are collected before the first remove, so removing records cannot change which
    // records are visited.
    const std::vector<std::uint32_t> hits = matchingRecords(table, where);
    for (std::uint32_t i : hits) {
        table.go(i);
        table.remove();
    }
    return hits.size();
}

}  // namespace dbf
