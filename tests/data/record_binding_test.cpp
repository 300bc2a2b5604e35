// The binding of a record struct to a table's fields: how it reads and
// writes each kind of member, which fields a write leaves alone (a write of
// some fields keeping the others' NUL bytes), the check before a write, a
// general real's exact bytes, and a layout that lacks a bound field. Bytes
// are read back with the tests' own dBASE reader.
#include "data/record_binding.h"

#include "base/dbf/table.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Item {
    int key = 0;
    std::string name;
    std::string code;
    std::optional<int> amount;
    std::array<int, 2> marks{};
    std::string note;
    bool operator==(const Item&) const = default;
};

const data::RecordBinding<Item>& binding()
{
    static const auto b = [] {
        data::RecordBinding<Item> r;
        r.number("KEY", &Item::key)
            .text("NAME", &Item::name)
            .text("CODE", &Item::code, data::Trim::Both)
            .optionalNumber("AMOUNT", &Item::amount);
        for (int i = 0; i < 2; ++i)
            r.numberAt("MARK" + std::to_string(i + 1), [i](auto& item) -> auto& { return item.marks[i]; });
        r.text("NOTE", &Item::note, data::Trim::Right, data::Access::ReadOnly);
        return r;
    }();
    return b;
}

const dbf::FieldList kFields = {dbf::N("KEY", 3),   dbf::C("NAME", 6),  dbf::C("CODE", 5), dbf::N("AMOUNT", 4),
                                dbf::N("MARK1", 2), dbf::N("MARK2", 2), dbf::C("NOTE", 4)};

class Binding : public ::testing::Test {
protected:
    void SetUp() override { dbf::createTable(path(), kFields, {{"7", "  ab  ", "  x1 ", "", "3", "4", "keep"}}); }
    std::string path() const { return dir.file("item.dbf"); }
    std::string stored(const char* field) const { return dbfcheck::File(path()).field(0, field); }

    testsupport::TempDir dir;
};

TEST_F(Binding, ReadsEachKindOfMember)
{
    dbf::Table t;
    t.open(dir.path(), "item.dbf", dbf::Table::Mode::ReadOnly);
    const Item item = binding().bind(t).read(t);
    EXPECT_EQ(item.key, 7);
    EXPECT_EQ(item.name, "  ab");   // trailing blanks cut, leading kept
    EXPECT_EQ(item.code, "x1");     // trimmed at both ends
    EXPECT_EQ(item.amount, std::nullopt);
    EXPECT_EQ(item.marks, (std::array<int, 2>{3, 4}));
    EXPECT_EQ(item.note, "keep");
    EXPECT_EQ(binding().name(&Item::amount), "AMOUNT");
}

TEST_F(Binding, AWriteSetsEveryWritableFieldAndNeverAReadOnlyOne)
{
    dbf::Table t;
    t.open(dir.path(), "item.dbf");
    const auto fields = binding().bind(t);
    Item item = fields.read(t);
    item.amount = 12;
    item.marks = {5, 6};
    item.note = "lost";
    t.edit();
    fields.write(t, item);
    t.post();
    EXPECT_EQ(stored("AMOUNT"), "  12");
    EXPECT_EQ(stored("MARK1"), " 5");
    EXPECT_EQ(stored("NOTE"), "keep");

    item.amount.reset();   // an empty optional number empties its field
    t.edit();
    fields.write(t, item);
    t.post();
    EXPECT_EQ(stored("AMOUNT"), "    ");
}

TEST_F(Binding, AChangedWriteLeavesTheBytesOfUnchangedFields)
{
    dbf::Table t;
    t.open(dir.path(), "item.dbf");
    const auto fields = binding().bind(t);
    const Item before = fields.read(t);
    Item now = before;
    now.marks[1] = 9;
    t.edit();
    fields.writeChanged(t, now, before);
    t.post();
    EXPECT_EQ(stored("MARK2"), " 9");
    EXPECT_EQ(stored("CODE"), "  x1 ");   // written whole, it would have lost its leading blanks
}

// Another program leaves NUL bytes where it never wrote. A write of some
// fields sets those (a part may be a whole array) and leaves every byte of
// the others as it stands, NULs included; a read-only field inside a part
// is still not written.
TEST_F(Binding, AWriteOfSomeFieldsKeepsEveryByteOfTheOthers)
{
    const std::string nuls4(4, '\0'), nuls6(6, '\0');
    {
        std::string bytes = testsupport::readBytes(path());
        const dbfcheck::File f(path());
        const auto fieldAt = [&](const char* name) {
            return static_cast<std::size_t>(f.headerLength() + f.fieldDef(f.index(name)).offset);
        };
        bytes.replace(fieldAt("NAME"), 6, nuls6);
        bytes.replace(fieldAt("AMOUNT"), 4, nuls4);
        bytes.replace(fieldAt("NOTE"), 4, nuls4);
        testsupport::writeBytes(path(), bytes);
    }
    dbf::Table t;
    t.open(dir.path(), "item.dbf");
    const auto fields = binding().bind(t);
    Item item = fields.read(t);
    item.name = "new";
    item.code = "c9";
    item.marks = {7, 8};
    item.note = "lost";
    t.edit();
    fields.writeOnly(t, item, item.marks, item.code, item.note);
    t.post();
    t.close();

    EXPECT_EQ(stored("MARK1"), " 7");
    EXPECT_EQ(stored("MARK2"), " 8");
    EXPECT_EQ(stored("CODE"), "c9   ");
    EXPECT_EQ(stored("NAME"), nuls6);     // set in the record, but not among the parts written
    EXPECT_EQ(stored("AMOUNT"), nuls4);   // empty, and not written as blanks
    EXPECT_EQ(stored("NOTE"), nuls4);     // read-only
    EXPECT_EQ(stored("KEY"), "  7");
}

TEST_F(Binding, AWriteOfAPartOutsideTheRecordIsAFaultOfTheOwner)
{
    dbf::Table t;
    t.open(dir.path(), "item.dbf");
    const auto fields = binding().bind(t);
    const Item item = fields.read(t);
    const Item other;
    t.edit();
    EXPECT_THROW(fields.writeOnly(t, item, other.marks), std::logic_error);
    t.cancel();
}

TEST_F(Binding, ANumberThatDoesNotFitIsRefusedBeforeAnyWrite)
{
    dbf::Table t;
    t.open(dir.path(), "item.dbf");
    const auto fields = binding().bind(t);
    Item item = fields.read(t);
    item.marks[0] = 100;   // MARK1 holds two digits
    EXPECT_THROW(fields.checkNumbers(item), dbf::Error);
    item.marks[0] = 99;
    item.amount = 12345;
    EXPECT_THROW(fields.checkNumbers(item), dbf::Error);
    item.amount = 1234;
    EXPECT_NO_THROW(fields.checkNumbers(item));
}

TEST_F(Binding, ALayoutWithoutABoundFieldIsRefusedNamingIt)
{
    dbf::FieldList fewer = kFields;
    fewer.erase(fewer.begin() + 4);   // MARK1
    dbf::createTable(path(), fewer);
    dbf::Table t;
    t.open(dir.path(), "item.dbf");
    try {
        binding().bind(t);
        FAIL() << "bound to a layout without MARK1";
    } catch (const dbf::Error& e) {
        EXPECT_NE(std::string(e.what()).find("MARK1"), std::string::npos) << e.what();
    }
}

// A real kept as its general decimal text: right-aligned in its numeric
// field whatever decimals the field declares, never rounded to them, and
// read back as the same value.
struct Points {
    int key = 0;
    double top = 0;
    std::array<double, 2> more{};
};

const data::RecordBinding<Points>& pointsBinding()
{
    static const auto b = [] {
        data::RecordBinding<Points> r;
        r.number(dbf::N("KEY", 2), &Points::key).general(dbf::N("TOP", 8, 1), &Points::top);
        for (int i = 0; i < 2; ++i)
            r.generalAt(dbf::N("MORE" + std::to_string(i + 1), 8, 1), [i](auto& p) -> auto& { return p.more[i]; });
        return r;
    }();
    return b;
}

TEST(GeneralReal, WritesTheGeneralDecimalTextAndReadsItBack)
{
    const struct {
        double value;
        const char* bytes;
    } cases[] = {
        {2.75, "    2.75"},   // two decimals in a field declaring one
        {4, "       4"},
        {4.5, "     4.5"},
        {0, "       0"},
        {-1.25, "   -1.25"},
        {0.00001, " 0.00001"},   // no exponent: a reader would stop at it
        {1234567.5, "1234567.5"},   // too wide: refused
    };
    testsupport::TempDir dir;
    dbf::createTable(dir.file("points.dbf"), pointsBinding().fieldList(), {{"1"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        dbf::Table t;
        t.open(dir.path(), "points.dbf");
        const auto fields = pointsBinding().bind(t);
        Points p = fields.read(t);
        p.top = c.value;
        p.more = {c.value, 3};
        if (std::string_view(c.bytes).size() > 8) {
            EXPECT_THROW(fields.checkNumbers(p), dbf::Error);
            EXPECT_THROW(fields.encode(p), dbf::Error);
            t.edit();
            EXPECT_THROW(fields.write(t, p), dbf::Error);
            t.cancel();
            continue;
        }
        EXPECT_NO_THROW(fields.checkNumbers(p));
        EXPECT_EQ(fields.encode(p), (std::vector<std::string>{" 1", c.bytes, c.bytes, "       3"}));
        t.edit();
        fields.write(t, p);
        t.post();
        EXPECT_EQ(fields.read(t).top, c.value);
        t.close();

        const dbfcheck::File f(dir.file("points.dbf"));
        EXPECT_EQ(f.field(0, "TOP"), c.bytes);
        EXPECT_EQ(f.field(0, "MORE1"), c.bytes);
        EXPECT_EQ(f.field(0, "MORE2"), "       3");
        dbf::Table back;
        back.open(dir.path(), "points.dbf", dbf::Table::Mode::ReadOnly);
        const Points read = pointsBinding().bind(back).read(back);
        EXPECT_EQ(read.top, c.value);
        EXPECT_EQ(read.more[0], c.value);
    }
}

TEST(GeneralReal, TheDeclaredFieldsAreTheTablesFields)
{
    const dbf::FieldList f = pointsBinding().fieldList();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1].name, "TOP");
    EXPECT_EQ(f[1].width, 8);
    EXPECT_EQ(f[1].decimals, 1);
    EXPECT_EQ(pointsBinding().name(&Points::top), "TOP");
    // Fields bound by their names only declare no table.
    EXPECT_THROW(binding().fieldList(), std::logic_error);
}

}  // namespace

// A field on screen takes no more bytes than the table field it is stored
// in: the width comes from the opened table's layout, by the member itself.
TEST(BindingWidths, TextWidthsComeFromTheOpenedLayout)
{
    testsupport::TempDir dir;
    dbf::createTable(dir.file("item.dbf"),
                     {dbf::N("KEY", 3), dbf::C("NAME", 9), dbf::C("CODE", 2), dbf::N("AMOUNT", 4), dbf::N("MARK1", 2),
                      dbf::N("MARK2", 2), dbf::C("NOTE", 4)},
                     {});
    dbf::Table t;
    t.open(dir.path(), "item.dbf", dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    const Item item;
    const std::string elsewhere;
    EXPECT_EQ(fields.textWidth(item, item.name), 9);
    EXPECT_EQ(fields.textWidth(item, item.code), 2);
    EXPECT_EQ(fields.textWidth(item, item.note), 4);
    EXPECT_EQ(fields.textWidth(item, elsewhere), 0);
}
