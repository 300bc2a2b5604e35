// The binding of a record struct to a table's fields: how it reads and
// writes each kind of member, which fields a write leaves alone, the check
// before a write, and a layout that lacks a bound field. Bytes are read back
// with the tests' own dBASE reader.
#include "data/record_binding.h"

#include "base/dbf/table.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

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
