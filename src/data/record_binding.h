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
// optional number is nullopt when the field is empty; a general real by the
// leading decimal number, empty giving 0. Writes set texts cut to their
// fields, numbers that must fit (else dbf::Error), an empty optional number
// as an empty field, and a general real as its general decimal text
// (dbf::encodeGeneral: 2.75 as "2.75", 4 as "4", right-aligned in a numeric
// field whatever decimals it declares, never rounded to them). A field bound
// Access::ReadOnly is read and never written.
//
// A write may set only some fields of a record (writeOnly): the bytes of the
// others stay exactly as they stand, NUL padding included.
//
// An owner that makes its table itself declares each field with its type and
// width (dbf::N("PART", 2) in place of "PART"); fieldList() then gives the
// table's fields, and encode() a record's field bytes for a new file.
#pragma once

#include "base/dbf/field.h"
#include "base/dbf/query.h"
#include "base/dbf/table.h"

#include <array>
#include <cstdint>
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

// A field as an owner declares it: by its name, or with its type and width
// when the owner makes the table (dbf::N("MALP1", 8, 1)).
struct FieldDecl {
    FieldDecl(std::string fieldName) : name(std::move(fieldName)) {}
    FieldDecl(const char* fieldName) : name(fieldName) {}
    FieldDecl(dbf::FieldDef fieldDef) : name(fieldDef.name), def(std::move(fieldDef)) {}
    std::string name;
    std::optional<dbf::FieldDef> def;
};

// A binding must outlive the handles bound from it (owners keep theirs in a
// function-local static).
template <class Record>
class RecordBinding {
public:
    RecordBinding& text(FieldDecl field, std::string Record::*member, Trim trim = Trim::Right,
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
    RecordBinding& textAt(FieldDecl field, At at, Trim trim = Trim::Right, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::Text, access);
        f.trim = trim;
        f.text = [at](Record& r) -> std::string& { return at(r); };
        f.textOf = [at](const Record& r) -> const std::string& { return at(r); };
        return *this;
    }
    RecordBinding& number(FieldDecl field, int Record::*member, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::Number, access);
        f.numberPtr = member;
        f.number = [member](Record& r) -> int& { return r.*member; };
        f.numberOf = [member](const Record& r) -> const int& { return r.*member; };
        return *this;
    }
    // A number inside a member, as textAt.
    template <class At>
    RecordBinding& numberAt(FieldDecl field, At at, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::Number, access);
        f.number = [at](Record& r) -> int& { return at(r); };
        f.numberOf = [at](const Record& r) -> const int& { return at(r); };
        return *this;
    }
    RecordBinding& optionalNumber(FieldDecl field, std::optional<int> Record::*member,
                                  Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::OptionalNumber, access);
        f.optionalPtr = member;
        return *this;
    }
    // A real number kept as its general decimal text (a point value of 2.75
    // in an N 8.1 field is "    2.75", and reads back as 2.75).
    RecordBinding& general(FieldDecl field, double Record::*member, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::General, access);
        f.realPtr = member;
        f.real = [member](Record& r) -> double& { return r.*member; };
        f.realOf = [member](const Record& r) -> const double& { return r.*member; };
        return *this;
    }
    // A general real inside a member, as textAt.
    template <class At>
    RecordBinding& generalAt(FieldDecl field, At at, Access access = Access::ReadWrite)
    {
        Field& f = add(std::move(field), Kind::General, access);
        f.real = [at](Record& r) -> double& { return at(r); };
        f.realOf = [at](const Record& r) -> const double& { return at(r); };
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
    const std::string& name(double Record::*member) const
    {
        return find([&](const Field& f) { return f.realPtr == member; });
    }
    // The names of the fields bound to members, joined as Table::locate
    // takes a key ("SCODE;HAK;BAN").
    template <class... Members>
    std::string keyNames(Members... members) const
    {
        std::string key;
        ((key += (key.empty() ? "" : ";") + name(members)), ...);
        return key;
    }

    // The fields in the order they were bound, for the owner that makes its
    // table. A field declared by its name only is a fault of the owner:
    // std::logic_error.
    dbf::FieldList fieldList() const
    {
        dbf::FieldList list;
        list.reserve(fields_.size());
        for (const Field& f : fields_) {
            if (!f.def) throw std::logic_error("a field declared without its type and width: " + f.name);
            list.push_back(*f.def);
        }
        return list;
    }

private:
    enum class Kind { Text, Number, OptionalNumber, General };
    struct Field {
        std::string name;
        std::optional<dbf::FieldDef> def;   // as declared, when the owner makes its table
        Kind kind = Kind::Text;
        Access access = Access::ReadWrite;
        Trim trim = Trim::Right;
        std::string Record::*textPtr = nullptr;
        int Record::*numberPtr = nullptr;
        std::optional<int> Record::*optionalPtr = nullptr;
        double Record::*realPtr = nullptr;
        std::function<std::string&(Record&)> text;
        std::function<const std::string&(const Record&)> textOf;
        std::function<int&(Record&)> number;
        std::function<const int&(const Record&)> numberOf;
        std::function<double&(Record&)> real;
        std::function<const double&(const Record&)> realOf;

        // Where the member lies in a record.
        const void* address(const Record& r) const
        {
            switch (kind) {
            case Kind::Text: return &textOf(r);
            case Kind::Number: return &numberOf(r);
            case Kind::OptionalNumber: return &(r.*optionalPtr);
            case Kind::General: return &realOf(r);
            }
            return nullptr;
        }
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
        // Sets the writable fields whose members lie within the given parts
        // of record: members of record itself or anything inside them
        // (row.total, row.points, rule.malPoints[0]). Every other field keeps
        // its bytes as they stand, NUL padding included. A part that is not
        // inside record is a fault of the owner: std::logic_error.
        template <class... Parts>
        void writeOnly(dbf::Table& t, const Record& record, const Parts&... parts) const
        {
            static_assert(sizeof...(Parts) > 0, "writeOnly names the parts it writes");
            const std::array<Span, sizeof...(Parts)> spans = {partOf(record, parts)...};
            for (const Slot& s : slots_) {
                if (s.field->access != Access::ReadWrite) continue;
                const void* at = s.field->address(record);
                for (const Span& sp : spans)
                    if (inside(at, sp)) {
                        set(t, s, record);
                        break;
                    }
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
                else if (f.kind == Kind::General)
                    dbf::encodeGeneral(def, f.realOf(r));
            }
        }

        // The bytes of every bound field for r, in the order the fields were
        // bound, each exactly as a write sets it (for a table made whole from
        // its field bytes). Throws dbf::Error as a write would.
        std::vector<std::string> encode(const Record& r) const
        {
            std::vector<std::string> bytes;
            bytes.reserve(slots_.size());
            for (const Slot& s : slots_) {
                const Field& f = *s.field;
                const dbf::FieldDef& def = layout_->fields[s.ref.index];
                switch (f.kind) {
                case Kind::Text: bytes.push_back(dbf::encodeText(def, f.textOf(r))); break;
                case Kind::Number: bytes.push_back(dbf::encodeInteger(def, f.numberOf(r))); break;
                case Kind::OptionalNumber: {
                    const auto& v = r.*f.optionalPtr;
                    bytes.push_back(v ? dbf::encodeInteger(def, *v) : std::string(def.width, ' '));
                    break;
                }
                case Kind::General: bytes.push_back(dbf::encodeGeneral(def, f.realOf(r))); break;
                }
            }
            return bytes;
        }

        // The handle of the field that holds `member`, a member of r itself
        // (to read that field another way, as its stored text). A member no
        // field holds is a fault of the owner: std::logic_error.
        template <class Member>
        dbf::FieldRef ref(const Record& r, const Member& member) const
        {
            for (const Slot& s : slots_)
                if (s.field->address(r) == static_cast<const void*>(&member)) return s.ref;
            throw std::logic_error("a member without a field");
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
        // Where an object lies in memory, as addresses [begin, end).
        struct Span {
            std::uintptr_t begin = 0, end = 0;
        };
        template <class Object>
        static Span spanOf(const Object& object)
        {
            const auto begin = reinterpret_cast<std::uintptr_t>(std::addressof(object));
            return {begin, begin + sizeof(Object)};
        }
        template <class Part>
        static Span partOf(const Record& record, const Part& part)
        {
            const Span whole = spanOf(record), span = spanOf(part);
            if (span.begin < whole.begin || span.end > whole.end) throw std::logic_error("a part outside the record");
            return span;
        }
        static bool inside(const void* member, const Span& span)
        {
            const auto at = reinterpret_cast<std::uintptr_t>(member);
            return span.begin <= at && at < span.end;
        }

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
                case Kind::General:
                    f.real(r) = src.asNumber(s.ref);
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
        void set(dbf::Table& t, const Slot& s, const Record& r) const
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
            case Kind::General:
                t.setRaw(f.name, dbf::encodeGeneral(layout_->fields[s.ref.index], f.realOf(r)));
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
            case Kind::General:
                return f.realOf(a) == f.realOf(b);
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
    Field& add(FieldDecl decl, Kind kind, Access access)
    {
        Field f;
        f.name = std::move(decl.name);
        f.def = std::move(decl.def);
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
