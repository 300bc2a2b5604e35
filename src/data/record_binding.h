// The binding of a table's fields to the members of its record struct,
// declared once per owner: every read and write of the owner goes through
// it, so a field name is written in one place. bind() resolves the field
// handles against the layout of an opened table (an unknown field throws
// dbf::Error naming it); reads then go through the handles.
//
//   const RecordBinding<Teacher>& binding()
//   {
//       static const auto b = RecordBinding<Teacher>()
//           .number("SCODE", &Teacher::part)
//           .text("DANIM", &Teacher::name);
//       return b;
//   }
//   const auto fields = binding().bind(table);
//   Teacher t = fields.read(table);
//
// Texts are read as the cursor gives them (Trim::Right: trailing blanks and
// NULs cut, a numeric field trimmed at both ends) or trimmed at both ends
// (Trim::Both); numbers by the leading-digit conversion, empty giving 0; an
// optional number is nullopt when the field is empty. Writes set texts cut
// to their fields, numbers that must fit (else dbf::Error), and an empty
// optional number as an empty field. A field bound Access::ReadOnly is read
// and never written.
#pragma once

#include "base/dbf/field.h"
#include "base/dbf/query.h"
#include "base/dbf/table.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace data {

enum class Trim { Right, Both };
enum class Access { ReadWrite, ReadOnly };

// A binding must outlive the handles bound from it (owners keep theirs in a
// function-local static).
template <class Record>
class RecordBinding {
public:
    RecordBinding& text(std::string field, std::string Record::*member, Trim trim = Trim::Right,
                        Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::Text, access);
        f.trim = trim;
        f.textPtr = member;
        f.text = [member](Record& r) -> std::string& { return r.*member; };
        f.textOf = [member](const Record& r) -> const std::string& { return r.*member; };
        return *this;
    }
    // A text inside a member (an element of an array): `at` is a lambda
    // taking the record by `auto&` and returning the text by reference.
    template <class At>
    RecordBinding& textAt(std::string field, At at, Trim trim = Trim::Right, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::Text, access);
        f.trim = trim;
        f.text = [at](Record& r) -> std::string& { return at(r); };
        f.textOf = [at](const Record& r) -> const std::string& { return at(r); };
        return *this;
    }
    RecordBinding& number(std::string field, int Record::*member, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::Number, access);
        f.numberPtr = member;
        f.number = [member](Record& r) -> int& { return r.*member; };
        f.numberOf = [member](const Record& r) -> int { return r.*member; };
        return *this;
    }
    // A number inside a member, as textAt.
    template <class At>
    RecordBinding& numberAt(std::string field, At at, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::Number, access);
        f.number = [at](Record& r) -> int& { return at(r); };
        f.numberOf = [at](const Record& r) -> int { return at(r); };
        return *this;
    }
    RecordBinding& optionalNumber(std::string field, std::optional<int> Record::*member,
                                  Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::OptionalNumber, access);
        f.optionalPtr = member;
        return *this;
    }

    // The field name bound to a member (for conditions, orders and keys).
    // A member that is not bound is a fault of the owner: std::logic_error.
    const std::string& name(std::string Record::*member) const
    {
        return find([&](const Field& f) { return f.textPtr == member; });
    }
    const std::string& name(int Record::*member) const
    {
        return find([&](const Field& f) { return f.numberPtr == member; });
    }
    const std::string& name(std::optional<int> Record::*member) const
    {
        return find([&](const Field& f) { return f.optionalPtr == member; });
    }

private:
    enum class Kind { Text, Number, OptionalNumber };
    struct Field {
        std::string name;
        Kind kind = Kind::Text;
        Access access = Access::ReadWrite;
        Trim trim = Trim::Right;
        std::string Record::*textPtr = nullptr;
        int Record::*numberPtr = nullptr;
        std::optional<int> Record::*optionalPtr = nullptr;
        std::function<std::string&(Record&)> text;
        std::function<const std::string&(const Record&)> textOf;
        std::function<int&(Record&)> number;
        std::function<int(const Record&)> numberOf;
    };

public:
    // The handles of one table layout.
    class Bound {
    public:
        // The current record of a table, or a selected row.
        Record read(const dbf::Table& t) const { return readFrom(t); }
        Record read(const dbf::Row& r) const { return readFrom(r); }

        // Sets every writable field on the record being edited or appended.
        void write(dbf::Table& t, const Record& record) const
        {
            for (const Slot& s : slots_)
                if (s.field->access == Access::ReadWrite) set(t, s, record);
        }
        // The same on a record just appended, whose fields are all blank:
        // an empty text leaves its field blank, as setting it would.
        void writeNew(dbf::Table& t, const Record& record) const
        {
            for (const Slot& s : slots_) {
                if (s.field->access != Access::ReadWrite) continue;
                if (s.field->kind == Kind::Text && textOf(*s.field, record).empty()) continue;
                set(t, s, record);
            }
        }
        // Sets the writable fields whose value differs from before.
        void writeChanged(dbf::Table& t, const Record& now, const Record& before) const
        {
            for (const Slot& s : slots_)
                if (s.field->access == Access::ReadWrite && !same(*s.field, now, before)) set(t, s, now);
        }
        // Checks that every writable number fits its field; throws
        // dbf::Error naming the field, so a caller checks before it writes.
        void checkNumbers(const Record& r) const
        {
            for (const Slot& s : slots_) {
                const Field& f = *s.field;
                if (f.access != Access::ReadWrite) continue;
                const dbf::FieldDef& def = layout_->fields[s.ref.index];
                if (f.kind == Kind::Number)
                    dbf::encodeInteger(def, f.numberOf(r));
                else if (f.kind == Kind::OptionalNumber && r.*f.optionalPtr)
                    dbf::encodeInteger(def, *(r.*f.optionalPtr));
            }
        }

        // The width in bytes of the text field that holds `text`, a text
        // member of r itself (r.name, r.examNames[2]); 0 when no text field
        // of the layout holds it.
        int textWidth(const Record& r, const std::string& text) const
        {
            for (const Slot& s : slots_)
                if (s.field->kind == Kind::Text && &s.field->textOf(r) == &text)
                    return static_cast<int>(layout_->fields[s.ref.index].width);
            return 0;
        }

    private:
        friend class RecordBinding;
        struct Slot {
            const Field* field;
            dbf::FieldRef ref;
        };

        template <class Source>
        Record readFrom(const Source& src) const
        {
            Record r{};
            for (const Slot& s : slots_) {
                const Field& f = *s.field;
                switch (f.kind) {
                case Kind::Text:
                    f.text(r) = f.trim == Trim::Both ? src.asTrimmed(s.ref) : src.asString(s.ref);
                    break;
                case Kind::Number:
                    f.number(r) = src.asInteger(s.ref);
                    break;
                case Kind::OptionalNumber:
                    if (src.isEmpty(s.ref))
                        r.*f.optionalPtr = std::nullopt;
                    else
                        r.*f.optionalPtr = src.asInteger(s.ref);
                    break;
                }
            }
            return r;
        }
        // A member bound by pointer straight, one inside a member through its lambda.
        static const std::string& textOf(const Field& f, const Record& r)
        {
            return f.textPtr ? r.*f.textPtr : f.textOf(r);
        }
        static int numberOf(const Field& f, const Record& r) { return f.numberPtr ? r.*f.numberPtr : f.numberOf(r); }
        static void set(dbf::Table& t, const Slot& s, const Record& r)
        {
            const Field& f = *s.field;
            switch (f.kind) {
            case Kind::Text:
                t.setString(s.ref, textOf(f, r));
                break;
            case Kind::Number:
                t.setInteger(s.ref, numberOf(f, r));
                break;
            case Kind::OptionalNumber:
                if (const auto& v = r.*f.optionalPtr)
                    t.setInteger(s.ref, *v);
                else
                    t.clearField(s.ref);
                break;
            }
        }
        static bool same(const Field& f, const Record& a, const Record& b)
        {
            switch (f.kind) {
            case Kind::Text:
                return textOf(f, a) == textOf(f, b);
            case Kind::Number:
                return numberOf(f, a) == numberOf(f, b);
            case Kind::OptionalNumber:
                return a.*f.optionalPtr == b.*f.optionalPtr;
            }
            return false;
        }

        std::shared_ptr<const dbf::RecordLayout> layout_;
        std::vector<Slot> slots_;
    };

    Bound bind(std::shared_ptr<const dbf::RecordLayout> layout) const
    {
        Bound b;
        b.slots_.reserve(fields_.size());
        for (const Field& f : fields_) b.slots_.push_back({&f, layout->ref(f.name)});
        b.layout_ = std::move(layout);
        return b;
    }
    Bound bind(const dbf::Table& table) const { return bind(table.layout()); }

private:
    Field& add(std::string name, Kind kind, Access access)
    {
        Field f;
        f.name = std::move(name);
        f.kind = kind;
        f.access = access;
        fields_.push_back(std::move(f));
        return fields_.back();
    }
    template <class Pred>
    const std::string& find(Pred pred) const
    {
        for (const Field& f : fields_)
            if (pred(f)) return f.name;
        throw std::logic_error("a member without a field");
    }

    std::vector<Field> fields_;
};

}  // namespace data
