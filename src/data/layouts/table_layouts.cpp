/*
 * Holds the field layouts of the program folder's tables and their template rows as arrays written
 * in UTF-8, converting names and texts to CP949 when the public functions build them. toFields and
 * toRows take the counts from the array sizes, so adding a field or a row needs no count changed
 * anywhere. School.dbf keeps each field beside its template value in one array, so the two cannot
 * fall out of order. The dab.dbf layout and the partname and sebupart rows are generated by loops
 * rather than listed.
 */
#include "data/layouts/table_layouts.h"

#include "base/text/cp949.h"

#include <cstdint>
#include <string>

namespace data {
namespace {

// One field of a layout as written here: name in UTF-8 (ASCII or Hangul),
// type, width, decimals.
struct Col {
    // Converted to CP949 by toFields.
    const char* name;
    char type;
    // A uint8_t, so widths stop at 255.
    std::uint8_t width;
    // Defaults to 0, which lets character fields leave it out.
    std::uint8_t decimals = 0;
};

// Four characters, so values from -999 to 9999 fit.
constexpr std::uint8_t kNum = 4;   // width of the small whole numbers

template <std::size_t Count>
dbf::FieldList toFields(const Col (&cols)[Count])
{
    dbf::FieldList fields;
    fields.reserve(Count);
    for (const Col& c : cols)
        fields.push_back({txt::fromUtf8(c.name), c.type, c.width, c.decimals, 0});
    return fields;
}

// Rows written here in UTF-8, converted to the stored CP949 text.
template <std::size_t Count, std::size_t Width>
Rows toRows(const char* const (&rows)[Count][Width])
{
    Rows out;
    out.reserve(Count);
    for (const auto& row : rows) {
        std::vector<std::string> rec;
        rec.reserve(Width);
        for (const char* value : row) rec.push_back(txt::fromUtf8(value));
        out.push_back(std::move(rec));
    }
    return out;
}

// school.dbf: the layout and the value of each field in the template record.
struct SchoolCol {
    Col col;
    const char* value;
};

// Its order is both the field order and the order of the template record's values. It has 44
// entries, and each value must fit the width of its own field.
const SchoolCol kSchool[] = {
    {{"SNAME", 'C', 40}, ""},
    {{"SCODE", 'C', 8}, "1"},          // line speed 9600
    {{"ZIP", 'C', 7}, "0"},            // no region chosen
    {{"JUSO", 'C', 80}, ""},
    {{"TEL", 'C', 16}, ""},
    {{"JANG", 'C', 10}, ""},
    {{"GAM", 'C', 20}, ""},
    {{"CHOIDAE", 'N', kNum}, "1"},     // one part, so the subject window can be used at once
    {{"BANGSIK", 'N', kNum}, "1"},     // 과목별 100점 만점방식
    {{"BG", 'N', kNum}, "0"},
    {{"SM", 'N', kNum}, "0"},
    {{"KONG", 'N', kNum}, "0"},
    {{"ILL", 'N', kNum}, "0"},
    {{"SAGO", 'N', kNum}, "0"},
    {{"SANGGO", 'N', kNum}, "0"},
    {{"MUDAN", 'N', kNum}, "0"},
    {{"ETC", 'N', kNum}, "0"},
    {{"SPC", 'N', kNum}, "0"},
    {{"ALLKONG", 'N', kNum}, "0"},
    {{"ALLILL", 'N', kNum}, "0"},
    {{"ALLETC", 'N', kNum}, "0"},
    {{"CTYPE", 'N', kNum}, "1"},
    {{"RTYPE", 'N', kNum}, "1"},
    {{"RPORT", 'N', kNum}, "1"},       // COM1
    {{"GOSA1", 'C', 40}, "1학기 중간고사"},
    {{"GOSA2", 'C', 40}, "1학기 기말고사"},
    {{"GOSA3", 'C', 40}, "2학기 중간고사"},
    {{"GOSA4", 'C', 40}, "2학기 기말고사"},
    {{"GOSA5", 'C', 40}, "1학기고사"},
    {{"GOSA6", 'C', 40}, "2학기고사"},
    {{"GOSA7", 'C', 40}, "학년말고사"},
    {{"GOSA8", 'C', 40}, "1학기 평어고사"},
    {{"GOSA9", 'C', 40}, "2학기 평어고사"},
    {{"GOSA10", 'C', 40}, ""},
    {{"SANG1", 'N', kNum}, "0"},
    {{"SANG2", 'N', kNum}, "0"},
    {{"SANG3", 'N', kNum}, "0"},
    {{"SANG4", 'N', kNum}, "0"},
    {{"SANG1J", 'N', kNum}, "10"},     // award thresholds: inside every range (1..99)
    {{"SANG2J", 'N', kNum}, "10"},
    {{"SANG3J", 'N', kNum}, "10"},
    {{"SANG4J", 'N', kNum}, "10"},
    {{"BIGO", 'C', 10}, "0"},          // not an academic school, special-talent rules B and C 0
    {{"GITA", 'C', 20}, "1"},          // 둘째자리(셋째반올림)
};

// partnameTemplateRows fills these nine fields with PARTNAME "", SCODE set to the part number,
// KCODE "" and the six class bounds "0".
const Col kPartname[] = {
    {"PARTNAME", 'C', 20}, {"SCODE", 'N', kNum}, {"KCODE", 'C', 3},
    {"ONESTD", 'N', kNum}, {"ONEEND", 'N', kNum},
    {"TWOSTD", 'N', kNum}, {"TWOEND", 'N', kNum},
    {"THREESTD", 'N', kNum}, {"THREEEND", 'N', kNum},
};

const Col kSubname[] = {
    {"SCODE", 'N', kNum}, {"HAK", 'N', kNum}, {"GAMOK", 'C', 30}, {"SGCODE", 'N', kNum},
    {"KGCODE", 'C', 5}, {"UNIT1", 'N', kNum}, {"SELECTG", 'N', kNum}, {"CALU", 'N', kNum},
    {"ORDER1", 'N', kNum}, {"ONESUM", 'N', kNum}, {"TWOSUM", 'N', kNum},
};

// These widths are the ones the header promises: 과목코드 C9, 과목명 C46.
const Col kSubcode[] = {{"과목코드", 'C', 9}, {"과목명", 'C', 46}};
const Col kPartcode[] = {{"학과명", 'C', 29}, {"학과코드", 'C', 11}};
const Col kCTotb[] = {{"TOTCODE", 'C', 1}, {"TOTNAME", 'C', 10}};
const Col kCSuntaek[] = {{"SUNTAKCODE", 'C', 1}, {"SUNTAKNAME", 'C', 20}};
// sebupartTemplateRows fills SCODE with the part, NO with the number, and leaves NAME empty.
const Col kSebupart[] = {{"SCODE", 'N', kNum}, {"NO", 'N', kNum}, {"NAME", 'C', 20}};

const Col kTcname[] = {
    {"SCODE", 'N', kNum}, {"HAK", 'N', kNum}, {"BAN", 'N', kNum},
    {"DANIM", 'C', 10}, {"DANIM2", 'C', 10},
};

const Col kStudent[] = {
    {"SCODE", 'N', kNum}, {"HAK", 'N', kNum}, {"BAN", 'N', kNum}, {"BUN", 'N', kNum},
    {"NAME", 'C', 20}, {"JAEHAK", 'N', kNum}, {"JUMIN", 'C', 14}, {"SEX", 'N', kNum},
    {"SKILL", 'N', kNum}, {"JOB", 'N', kNum}, {"SEBU", 'N', kNum}, {"ORINUM", 'C', 8},
    {"NEISNUM", 'C', 10}, {"ZIP", 'C', 7}, {"JUSO", 'C', 80}, {"BOHOJA", 'C', 10},
    {"BIGO", 'C', 10}, {"GITA", 'C', 20},
};

const Col kSchdir[] = {
    {"AREANAME", 'C', 9}, {"SCHNAME", 'C', 37}, {"ZIPCODE", 'C', 8},
    {"ADDRESS", 'C', 50}, {"TEL", 'C', 14},
};

const Col kSpctype[] = {{"CODE", 'N', kNum}, {"NAME", 'C', 10}};

// One character field NAME of width 10, shared by every table shipped empty.
const Col kOpaque[] = {{"NAME", 'C', 10}};

// Question point values carry decimals (4.5 points); totals up to 100.
constexpr std::uint8_t kPointWidth = 6;
// N 6.2 gives "100.00" exactly six characters, so a total of 100 fits, and 4.5 is stored as "
// 4.50".
constexpr std::uint8_t kPointDecimals = 2;

// Each row holds a code and a name, in the field order of kCTotb. kCSuntaekRows follows the same
// pattern.
const char* const kCTotbRows[][2] = {{"0", "미포함"}, {"1", "포함"}};
const char* const kCSuntaekRows[][2] = {{"0", "일반과목"}, {"1", "예체능과목"}};

const char* const kSpctypeRows[][2] = {
    {"2", "특기생A"}, {"3", "특기생B"}, {"4", "특기생C"}, {"5", "특기생D"}, {"6", "특기생E"},
};

// A sample of the national subject list; the codes are invented, five digits
// so that their integer value fits the subject table's KGCODE.
const char* const kSubcodeRows[][2] = {
    {"01001", "국어"},       {"01002", "문학"},         {"01003", "화법과 작문"},
    {"02001", "수학"},       {"02002", "미적분"},       {"02003", "확률과 통계"},
    {"03001", "영어"},       {"03002", "영어 회화"},    {"04001", "한국사"},
    {"04002", "통합사회"},   {"05001", "통합과학"},     {"05002", "과학탐구실험"},
    {"06001", "체육"},       {"07001", "음악"},         {"07002", "미술"},
    {"08001", "기술가정"},   {"08002", "정보"},         {"09001", "한문"},
    {"09002", "중국어"},     {"09003", "일본어"},       {"10001", "진로와 직업"},
};

// A sample of the national department list; the codes are invented (eleven
// characters, the first three name the department).
const char* const kPartcodeRows[][2] = {
    {"보통과", "10100000001"},     {"인문사회과", "10200000001"}, {"자연과학과", "10300000001"},
    {"외국어과", "10400000001"},   {"기계과", "20100000001"},     {"전기과", "20200000001"},
    {"전자과", "20300000001"},     {"건축과", "20400000001"},     {"컴퓨터과", "20500000001"},
    {"디자인과", "30100000001"},   {"조리과", "30200000001"},     {"간호과", "30300000001"},
    {"농업과", "40100000001"},     {"상업과", "50100000001"},
};

// A fictional school directory: invented schools, addresses and numbers.
const char* const kSchdirRows[][5] = {
    {"서울", "가온고등학교", "04501", "서울특별시 가온구 가온로 12", "02-700-1201"},
    {"서울", "가온여자고등학교", "04505", "서울특별시 가온구 가온로 40", "02-700-1213"},
    {"경기", "새가온고등학교", "14505", "경기도 라온시 새가온길 5", "031-700-1214"},
    {"서울", "누리고등학교", "04502", "서울특별시 누리구 누리길 34", "02-700-1202"},
    {"서울", "다솜여자고등학교", "04503", "서울특별시 다솜구 다솜로 56", "02-700-1203"},
    {"경기", "라온고등학교", "14501", "경기도 라온시 라온대로 78", "031-700-1204"},
    {"경기", "마루고등학교", "14502", "경기도 마루시 마루로 90", "031-700-1205"},
    {"경기", "바름공업고등학교", "14503", "경기도 바름시 공단로 21", "031-700-1206"},
    {"부산", "새봄고등학교", "44501", "부산광역시 새봄구 새봄로 43", "051-700-1207"},
    {"부산", "아라고등학교", "44502", "부산광역시 아라구 바다로 65", "051-700-1208"},
    {"대구", "자람고등학교", "64501", "대구광역시 자람구 자람로 87", "053-700-1209"},
    {"강원", "찬솔고등학교", "84501", "강원도 찬솔군 솔숲길 9", "033-700-1210"},
    {"전남", "하늬고등학교", "94501", "전라남도 하늬군 하늬로 10", "061-700-1211"},
    {"제주", "한빛고등학교", "99501", "제주특별자치도 한빛시 한빛로 11", "064-700-1212"},
};

}  // namespace

// Names are passed as written, without the conversion toFields does. Every name in kSchool is
// ASCII, for which both give the same bytes.
dbf::FieldList schoolFields()
{
    dbf::FieldList fields;
    for (const SchoolCol& s : kSchool)
        fields.push_back({s.col.name, s.col.type, s.col.width, s.col.decimals, 0});
    return fields;
}

dbf::FieldList partnameFields() { return toFields(kPartname); }
dbf::FieldList subnameFields() { return toFields(kSubname); }
dbf::FieldList cTotbFields() { return toFields(kCTotb); }
dbf::FieldList cSuntaekFields() { return toFields(kCSuntaek); }
dbf::FieldList sebupartFields() { return toFields(kSebupart); }
dbf::FieldList tcnameFields() { return toFields(kTcname); }
dbf::FieldList studentFields() { return toFields(kStudent); }
dbf::FieldList spctypeFields() { return toFields(kSpctype); }
dbf::FieldList subcodeFields() { return toFields(kSubcode); }
dbf::FieldList partcodeFields() { return toFields(kPartcode); }
dbf::FieldList schdirFields() { return toFields(kSchdir); }
dbf::FieldList opaqueFields() { return toFields(kOpaque); }

// 5 key fields, 50 point fields POINT1..POINT50, ORAND and 4 totals make 60 fields.
dbf::FieldList dabFields()
{
    dbf::FieldList fields = {dbf::N("SCODE", kNum), dbf::N("HAK", kNum), dbf::N("GOSA", kNum),
                             dbf::N("SGCODE", kNum), dbf::C("DAB", 50)};
    for (int q = 1; q <= 50; ++q)
        fields.push_back(dbf::N("POINT" + std::to_string(q), kPointWidth, kPointDecimals));
    fields.push_back(dbf::C("ORAND", 50));
    for (const char* total : {"GEK", "SIL", "JU", "TSUM"})
        fields.push_back(dbf::N(total, kPointWidth, kPointDecimals));
    return fields;
}

// One record whose values are converted, since the exam names in GOSA1..GOSA9 are Hangul.
Rows schoolTemplateRows()
{
    std::vector<std::string> record;
    for (const SchoolCol& s : kSchool) record.push_back(txt::fromUtf8(s.value));
    return {record};
}

// Twenty records, parts 1..20. std::to_string gives plain ASCII digits, which need no conversion.
Rows partnameTemplateRows()
{
    Rows rows;
    for (int part = 1; part <= kTemplatePartCount; ++part)
        rows.push_back({"", std::to_string(part), "", "0", "0", "0", "0", "0", "0"});
    return rows;
}

// 20 x 60 = 1200 records, which the reserve matches exactly. The part is the outer loop, so part
// 1's numbers 1..60 come first.
Rows sebupartTemplateRows()
{
    Rows rows;
    rows.reserve(kTemplatePartCount * kMajorsPerPart);
    for (int part = 1; part <= kTemplatePartCount; ++part)
        for (int no = 1; no <= kMajorsPerPart; ++no)
            rows.push_back({std::to_string(part), std::to_string(no), ""});
    return rows;
}

// Each of these converts its fixed array whole, with the row count and width taken from the
// array's type.
Rows cTotbTemplateRows() { return toRows(kCTotbRows); }
Rows cSuntaekTemplateRows() { return toRows(kCSuntaekRows); }
Rows spctypeTemplateRows() { return toRows(kSpctypeRows); }
Rows subcodeSampleRows() { return toRows(kSubcodeRows); }
Rows partcodeSampleRows() { return toRows(kPartcodeRows); }
Rows schdirSampleRows() { return toRows(kSchdirRows); }

}  // namespace data
