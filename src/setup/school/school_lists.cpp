/*
 * Builds the fixed item lists of the school and rules windows and the table of the rules window's
 * boxes. Each list is built once, on its first call, as a function-local static, so the reference
 * it returns stays valid for the whole run. Every UTF-8 literal goes through txt::fromUtf8 before
 * it is stored. Most lists are plain literals; the talent rules and card types are generated by
 * helpers. ruleBoxes ties each box to its list function and to a reference into data::School, so
 * one table can both fill a box and read or write its value.
 */
#include "setup/school/school_lists.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <algorithm>
#include <initializer_list>
#include <map>

namespace setup {
namespace {

// The items of a list, from their UTF-8 literals.
std::vector<std::string> itemsOf(std::initializer_list<const char*> utf8)
{
    // Keeps the literals' order, so item 0 is the first literal given.
    std::vector<std::string> out;
    for (const char* s : utf8) out.push_back(txt::fromUtf8(s));
    return out;
}

std::vector<std::string> makeTalentRules()
{
    // Gives 17 percentage items (n = 10, 15, …, 90) followed by the 4 fraction items, 21 in all,
    // as the header states.
    std::vector<std::string> items;
    for (int n = 10; n <= 90; n += 5) {
        // The share is always between 10 and 90 here, so the factor never comes out as "0." alone.
        const int rest = 100 - n;   // the written score's share in hundredths
        // Trailing zeros are stripped from the factor. For n = 10, rest is 90, so "0.90" becomes
        // "0.9". For n = 15 it stays "0.85". For n = 90, "0.10" becomes "0.1".
        std::string factor = "0." + std::to_string(rest);
        while (factor.back() == '0') factor.pop_back();
        items.push_back(txt::fromUtf8("지필만점의 " + std::to_string(n) + "% + (본인지필점수 X " + factor + ")"));
    }
    // The four fraction items follow the percentage items, so they sit at items 17..20.
    for (const char* part : {"1/3", "1/4", "1/5", "1/2"})
        items.push_back(txt::fromUtf8(std::string("본인지필점수+(계열최고지필득점-본인지필득점)X") + part));
    return items;
}

// Descriptions of the card types that carry one; the others show their number.
const std::map<int, const char*>& cardDescriptions()
{
    // Types missing from the map (for example 5, 8, 9) get no description.
    static const std::map<int, const char*> m = {
        {1, "공용 OMR카드 겸용형"},   {2, "공용 OMR카드 20문항"},     {3, "공용 OMR카드 40문항"},
        {4, "울산지역-40문항반쉬트지"}, {6, "OMR카드 45문항"},        {7, "OMR카드 50문항"},
        {10, "OMR카드 60문항"},       {11, "OMR카드 30문항"},         {16, "OMR카드 25문항"},
        {19, "OMR카드 40문항 B형"},   {21, "OMR카드 35문항"},         {22, "OMR카드 서술형 겸용"},
        {31, "OMR카드 45문항 B형"},   {32, "OMR카드 40문항 C형"},     {37, "OMR카드 20문항 B형"},
        {41, "OMR카드 40문항 D형"},   {42, "OMR카드 50문항 B형"},     {43, "OMR카드 30문항 B형"},
        {44, "OMR카드 35문항 B형"},   {45, "광주공용40문항"},         {46, "OMR카드 25문항 B형"},
        {52, "OMR카드 A4 1면"},       {53, "스캔용 OMR카드 A4 가로"}, {54, "스캔용 OMR카드 1/2장"},
        {55, "OMR카드 40문항 E형"},   {59, "스캔공용용지1-sheet[구분O]"}, {60, "대구지역40문항카드"},
        {61, "사용자지정OMR카드"},    {62, "학교자체OMR/스캔용지"},   {63, "스캔공용용지2-sheet[구분X]"},
        {64, "스캔공용용지3-sheet1/2"}, {65, "쉬트공용용지-스캐너"},  {66, "스캐너용OMR카드(1/3Size)-스캐너전용"},
    };
    return m;
}

// Item i describes type i + 1, for all kCardTypeCount types. Type 1 reads "1(" plus its
// description plus ")", and type 5 reads just "5".
std::vector<std::string> makeCardTypes()
{
    std::vector<std::string> items;
    for (int type = 1; type <= kCardTypeCount; ++type) {
        std::string item = std::to_string(type);
        auto it = cardDescriptions().find(type);
        if (it != cardDescriptions().end()) item += std::string("(") + it->second + ")";
        items.push_back(txt::fromUtf8(item));
    }
    return items;
}

}  // namespace

const std::vector<std::string>& absenceRuleItems()
{
    // Eleven items, which the six absence boxes in ruleBoxes share.
    static const auto v = itemsOf({"0점처리", "해당고사계열최저점", "계열최저점의차하점", "직전,후성적의30%",
                                   "직전,후성적의40%", "직전,후성적의50%", "직전,후성적의60%", "직전,후성적의70%",
                                   "직전,후성적의80%", "직전,후성적의90%", "직전,후성적의100%"});
    return v;
}

const std::vector<std::string>& allAbsentRuleItems()
{
    // Two bases times eight percentages (30 to 100 in steps of 10) give 16 items. The two
    // lowest-score items follow, 18 in all.
    static const std::vector<std::string> v = [] {
        std::vector<std::string> items;
        for (const char* base : {"계열평균의 ", "학급평균의 "})
            for (int pct = 30; pct <= 100; pct += 10)
                items.push_back(txt::fromUtf8(std::string(base) + std::to_string(pct) + "%"));
        items.push_back(txt::fromUtf8("계열최저점의차하점"));
        items.push_back(txt::fromUtf8("계열최저점"));
        return items;
    }();
    return v;
}

const std::vector<std::string>& talentRuleItems()
{
    static const auto v = makeTalentRules();
    return v;
}

const std::vector<std::string>& subjectAwardBases()
{
    static const auto v = itemsOf({"과목석차백분률", "과목별점수"});
    return v;
}

const std::vector<std::string>& gradeAwardBases()
{
    static const auto v = itemsOf({"과목석차백분률 평균", "학년석차백분률", "총점에대한 평균점수"});
    return v;
}

const std::vector<std::string>& examLabels()
{
    static const auto v = itemsOf({"1학기 중간고사", "1학기 기말고사", "2학기 중간고사", "2학기 기말고사", "1학기고사",
                                   "2학기고사", "학년말고사", "1학기 평어고사", "2학기 평어고사"});
    return v;
}

const std::vector<std::string>& readerModelItems()
{
    static const auto v = itemsOf({"MR180", "SR430,SR500,SR305s,NICE2000,Super1000", "SR505", "ScanMark", "MR230",
                                   "SR3500/SR2300/SR700K", "Super1000Plus(usb용)", "Scanner", "OpScan", "Avision AW260",
                                   "Canon 흑백 스캐너", "고속컬러스캐너(Canon,Panasonic)", "SR3500 (USB용)"});
    return v;
}

const std::vector<std::string>& portItems()
{
    static const auto v = itemsOf({"COM1", "COM2", "COM3", "COM4"});
    return v;
}

const std::vector<std::string>& speedItems()
{
    static const auto v = itemsOf({"9600", "19200", "38400"});
    return v;
}

const std::vector<std::string>& parityItems()
{
    static const auto v = itemsOf({"NONE", "EVEN", "ODD"});
    return v;
}

const std::vector<std::string>& dataBitItems()
{
    static const auto v = itemsOf({"7", "8"});
    return v;
}

const std::vector<std::string>& stopBitItems()
{
    static const auto v = itemsOf({"1", "2"});
    return v;
}

const std::vector<std::string>& screenItems()
{
    static const auto v =
        itemsOf({"반쪽화면(메시지가 리딩화면에 가려지는 학교)", "전체화면(메시자가 정상적으로 보이는 학교)"});
    return v;
}

const std::vector<std::string>& totalMethodItems()
{
    static const auto v = itemsOf({"과목별 100점 만점방식", "(과목만점x단위수)방식"});
    return v;
}

const std::vector<std::string>& roundingItems()
{
    static const auto v =
        itemsOf({"둘째자리(셋째반올림)", "둘째자리(셋째버림)", "네째자리(다섯째반올림)", "네째자리(다섯째버림)"});
    return v;
}

const std::vector<std::string>& cardTypeItems()
{
    static const auto v = makeCardTypes();
    return v;
}

const std::vector<kit::BoxEntry<data::School>>& ruleBoxes()
{
    using S = data::School;
    // The order here is the window's order. Each accessor returns a reference into the record, so
    // a box's choice is written straight into that field. Awards 1 and 3 use the subject bases;
    // awards 2 and 4 use the grade bases.
    static const std::vector<kit::BoxEntry<S>> v = {
        {"ComboBox3", "공 결  처리기준", absenceRuleItems, [](S& s) -> int& { return s.kong; }},
        {"ComboBox2", "병 결  처리기준", absenceRuleItems, [](S& s) -> int& { return s.ill; }},
        {"ComboBox1", "사고결 처리기준", absenceRuleItems, [](S& s) -> int& { return s.sago; }},
        {"ComboBox15", "상고 처리기준", absenceRuleItems, [](S& s) -> int& { return s.sanggo; }},
        {"ComboBox4", "미인정 처리기준", absenceRuleItems, [](S& s) -> int& { return s.mudan; }},
        {"ComboBox13", "기타결 처리기준", absenceRuleItems, [](S& s) -> int& { return s.etc; }},
        {"ComboBox5", "특기생A", talentRuleItems, [](S& s) -> int& { return s.spc; }},
        {"ComboBox8", "전부결시(공결)", allAbsentRuleItems, [](S& s) -> int& { return s.allKong; }},
        {"ComboBox9", "전부결시(병결)", allAbsentRuleItems, [](S& s) -> int& { return s.allIll; }},
        {"ComboBox6", "전부결시(기타결)", allAbsentRuleItems, [](S& s) -> int& { return s.allEtc; }},
        {"ComboBox10", "교과우수상", subjectAwardBases, [](S& s) -> int& { return s.awardBasis[0]; }},
        {"ComboBox11", "성적우수상", gradeAwardBases, [](S& s) -> int& { return s.awardBasis[1]; }},
        {"ComboBox12", "교과진보상", subjectAwardBases, [](S& s) -> int& { return s.awardBasis[2]; }},
        {"ComboBox14", "성적진보상", gradeAwardBases, [](S& s) -> int& { return s.awardBasis[3]; }},
    };
    return v;
}

int awardThresholdFromText(int award, std::string_view text)
{
    // Award indexes 0 and 3 (awards 1 and 4) keep three characters; the others keep two. For award
    // 0, "150" reads as 150 and is capped to 100. For award 1, "150" keeps "15" and reads as 15.
    const std::size_t keep = award == 0 || award == 3 ? 3 : 2;
    // The std::min stops substr from reaching past a text shorter than the kept length.
    const int value = txt::readLeadingInt(text.substr(0, std::min(keep, text.size())));
    return std::min(value, 100);
}

}  // namespace setup
