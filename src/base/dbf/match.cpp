/*
 * Compiles each condition once against its field so that matching a record only tests raw field
 * bytes. Matcher resolves every field name through the layout and keeps one Compiled per
 * condition. matches() rejects a deleted record, then requires every condition to hold, stopping
 * at the first that fails. Compiled::test chooses its rule first by operator, then by whether the
 * value is blank, then by whether the field or the value is numeric. fieldMatches builds a single
 * Compiled for one field and tests it at once.
 */
#include "base/dbf/match.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

namespace dbf {
namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

template <class T>
bool compareOp(Op op, const T& a, const T& b)
{
    switch (op) {
    case Op::Equal: return a == b;
    case Op::NotEqual: return a != b;
    case Op::Less: return a < b;
    case Op::LessEqual: return a <= b;
    case Op::Greater: return a > b;
    case Op::GreaterEqual: return a >= b;
    // Prefix, Contains and IsEmpty are handled in test() before any comparison, so they never
    // reach this.
    default: return false;
    }
}

}  // namespace

// A condition with its value prepared once.
struct Matcher::Compiled {
    int index = -1;
    Op op = Op::Equal;
    bool numericField = false;
    bool valueEmpty = false;        // a blank Text value
    bool valueIsNumber = false;
    double number = 0;              // the value as a number (Number, or leading number of Text)
    std::string trimmedText;        // Text value trimmed (comparisons)
    std::string likeText;           // Prefix/Contains pattern: Text as given, Number as decimal text

    // A Number value keeps its number and its decimal text for Prefix/Contains; a Text value keeps
    // its trimmed text, whether that is blank, its leading number and the text as given for
    // patterns.
    Compiled(const FieldDef& field, int idx, Op o, const Value& v) : index(idx), op(o), numericField(field.isNumeric())
    {
        valueIsNumber = v.kind == Value::Kind::Number;
        if (valueIsNumber) {
            number = v.number;
            likeText = txt::formatGeneral15(v.number);
        } else {
            trimmedText = std::string(txt::trimmedView(v.text));
            valueEmpty = trimmedText.empty();
            number = txt::readLeadingDecimal(v.text);
            likeText = v.text;
        }
    }

    bool test(std::string_view raw) const
    {
        const std::string_view ft = txt::trimmedView(raw);
        const bool fieldEmpty = ft.empty();
        if (op == Op::IsEmpty) return fieldEmpty;
        if (op == Op::Prefix || op == Op::Contains) {
            // An empty field holds no text to search, so it matches only an empty pattern, and
            // only on a character field.
            if (fieldEmpty) return !numericField && likeText.empty();
            return op == Op::Prefix ? startsWith(ft, likeText) : txt::contains(ft, likeText);
        }
        if (valueEmpty) {
            // A blank text: "empty" against a numeric field, "" against a character field.
            if (numericField) return op == Op::Equal ? fieldEmpty : op == Op::NotEqual ? !fieldEmpty : false;
            // Compared with "", Equal holds only for an empty field and Greater for every
            // non-empty one.
            return compareOp(op, ft, std::string_view());
        }
        // Value "3반" against a numeric field "  3.00" reads 3 on both sides, so Equal holds.
        if (numericField || valueIsNumber) {
            if (fieldEmpty) return false;   // an empty field has no number
            return compareOp(op, txt::readLeadingDecimal(ft), number);
        }
        return compareOp(op, ft, std::string_view(trimmedText));
    }
};

Matcher::Matcher(std::shared_ptr<const RecordLayout> layout, const Conditions& conditions) : layout_(std::move(layout))
{
    for (const Condition& c : conditions) {
        const int idx = layout_->require(c.field);
        conds_.push_back(std::make_shared<const Compiled>(layout_->fields[idx], idx, c.op, c.value));
    }
}

bool Matcher::matches(std::string_view record) const
{
    // A leading '*' flag byte marks a deleted record.
    if (record.empty() || record[0] == '*') return false;
    for (const auto& c : conds_)
        if (!c->test(layout_->field(record, c->index))) return false;
    return true;
}

bool fieldMatches(const FieldDef& field, std::string_view raw, Op op, const Value& value)
{
    // The index is given as 0 because test() reads only the raw bytes passed in.
    return Matcher::Compiled(field, 0, op, value).test(raw);
}

}  // namespace dbf
