/*
 * Builds the roster grid's column descriptions from a fixed table of titles, widths, masks and
 * hints, binding column c to cell c of a RosterRow. The number column gets no setter. Columns that
 * have code names accept text only through data::codedCellFits. limitRosterColumns caps each
 * column's length in bytes, and rosterHintLine pads a hint for the hint line.
 */
#include "setup/roster/roster_columns.h"

#include "base/text/cp949.h"
#include "common/qt_text.h"

namespace setup {
namespace {

constexpr std::size_t kHintBytes = 100;

struct ColumnLook {
    const char* title;
    int width;
    const char* mask;   // old notation: '0' is a required digit
    const char* hint;
};

// Entry c describes cell c of a roster row, so the order must follow the row's column indices.
const ColumnLook kColumns[data::kRosterColumns] = {
    {"번호", 35, "", ""},
    {" 이  름", 65, "", "[입력방식]  가급적 네글자 이내의 한글로 입력합니다."},
    {"재학상태", 70, "0;0;",
     "[입력방식]  재학(1)  전입(2)  편입학(3)  재입학(4)  복학(5)  휴학(6)  자퇴(7)  전출(8)  유예(9)"},
    {" 주민등록번호", 110, "000000-0000000;1;",
     "[입력방식]  주민등록번호를 입력합니다. 앞부분은 6자리, 뒷부분은 7자리 숫자로 입력합니다."},
    {"성별", 35, "0;0;", "[입력방식]  학생성별은 남(1), 여(2)로 입력합니다."},
    {"C/S고유번호", 90, "00000000;0;",
     "[입력방식]  C/S고유번호는 C/S 방식으로 데이터를 변환하기 위한것으로 8자리 숫자로 입력합니다."},
    {" 특기생", 65, "0;0;",
     "[입력방식]  일반학생(1), 특기생A(2), 특기생B(3), 특기생C(4), 특기생D(5), 특기생E(6) 로 입력합니다."},
    {" 직업반", 65, "0;0;", "[입력방식]  일반학생(1), 직업반(2) 로 입력합니다."},
    {" 세부전공", 65, "00;0;", "[입력방식]  각 계열별 지정된 세부전공번호를 입력합니다."},
    {"NEIS고유번호", 95, "0000000000;0;",
     "[입력방식]  NEIS고유번호는  NEIS 방식으로 데이터를 변환하기 위한것으로 10자리 숫자로 입력합니다."},
    {"우편번호", 65, "000-000;1;",
     "[입력방식]  우편번호를 입력합니다. 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
    {"                주소", 500, "",
     "[입력방식]  학생주소를 입력합니다. 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
    {" 보호자", 65, "", "[입력방식]  보호자의 이름은 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
};

}  // namespace

std::vector<kit::GridColumn<data::RosterRow>> rosterColumns()
{
    std::vector<kit::GridColumn<data::RosterRow>> cols;
    for (int c = 0; c < data::kRosterColumns; ++c) {
        const ColumnLook& look = kColumns[c];
        kit::GridColumn<data::RosterRow> col;
        col.titleUtf8 = look.title;
        col.width = look.width;
        col.mask = look.mask;
        col.hintUtf8 = look.hint;
        // c is captured by value, so each lambda keeps its own column.
        col.get = [c](const data::RosterRow& r) { return r[c]; };
        // Without a setter, the number column cannot be written back through the binding.
        if (c != data::kColNumber) col.set = [c](data::RosterRow& r, const std::string& t) { r[c] = t; };
        // The coded columns show names; a name pasted from the grid itself is taken as it is.
        col.rule.shownNames = data::codeNamesOf(c);
        // Columns with no code names get no accepts rule.
        if (!col.rule.shownNames.empty()) col.rule.accepts = [c](const std::string& t) { return data::codedCellFits(c, t); };
        cols.push_back(std::move(col));
    }
    return cols;
}

void limitRosterColumns(kit::StringGrid* grid, const std::array<int, data::kRosterColumns>& widths)
{
    // widths[c] is the byte limit for column c.
    for (int c = 0; c < data::kRosterColumns; ++c) grid->setColMaxBytes(c, widths[static_cast<std::size_t>(c)]);
}

QString rosterHintLine(const char* hintUtf8)
{
    // The hint is converted with txt::fromUtf8 first, so the padding counts bytes of the converted
    // text.
    std::string cp = txt::fromUtf8(hintUtf8);
    // A 60-byte hint gets 40 blanks. A hint of 100 bytes or more is left as it is, not cut.
    if (cp.size() < kHintBytes) cp.append(kHintBytes - cp.size(), ' ');
    return txt::toQString(cp);
}

}  // namespace setup
