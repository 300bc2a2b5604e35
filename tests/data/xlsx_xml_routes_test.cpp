// A workbook read through the quick scan and read through libxml2 alone
// gives the same sheet, cell for cell, on the cells that are easy to read
// wrongly: entities and character references, CDATA, inline strings, shared
// strings in rich runs with phonetic guides, formula cells with their stored
// results, dates and times by the cell's number format, spaces kept by
// xml:space, comments and processing instructions between cells. Where one
// route refuses or declines a workbook, the other does the same.
#include "data/sheet/xlsx_reader.h"

#include "base/text/cp949.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <map>
#include <string>

namespace {

using Parts = std::map<std::string, std::string>;

// The parts as a zip package in memory (deflated, as spreadsheet programs
// write them).
std::string package(const Parts& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, body] : parts) {
        zip_source_t* s = zip_source_buffer(zip, body.data(), body.size(), 0);
        const zip_int64_t i = zip_file_add(zip, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(i, 0);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 6);
    }
    EXPECT_EQ(zip_close(zip), 0);
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

Parts workbook(const std::string& sheetData, const std::string& sharedStrings, const std::string& styles)
{
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts p;
    p["[Content_Types].xml"] = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
    p["_rels/.rels"] = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                       R"(<Relationship Id="rId1" Type=")" + rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    p["xl/workbook.xml"] = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")") + kMain + R"(" xmlns:r=")" + rel
                           + R"("><sheets><sheet name="1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    p["xl/_rels/workbook.xml.rels"] = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                      R"(<Relationship Id="rId1" Type=")" + rel + R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
                                      R"(<Relationship Id="rId2" Type=")" + rel + R"(/sharedStrings" Target="sharedStrings.xml"/>)"
                                      R"(<Relationship Id="rId3" Type=")" + rel + R"(/styles" Target="styles.xml"/></Relationships>)";
    p["xl/worksheets/sheet1.xml"] = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "\r\n<worksheet xmlns=\"" + kMain
                                    + "\"><sheetData>" + sheetData + "</sheetData></worksheet>";
    p["xl/sharedStrings.xml"] = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")") + kMain + "\">" + sharedStrings + "</sst>";
    p["xl/styles.xml"] = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns=")") + kMain + "\">" + styles + "</styleSheet>";
    return p;
}

// Number formats: 0 general, 1 a built-in date, 2 a date of the file's own
// (a locale and quoted Korean words), 3 a time of its own, 4 two decimals,
// 5 a date and time.
const char* kStyles = R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="[$-412]yyyy&quot;년&quot; m&quot;월&quot; d&quot;일&quot;"/>)"
                      R"(<numFmt numFmtId="165" formatCode="h:mm:ss"/><numFmt numFmtId="166" formatCode="yyyy\-mm\-dd\ hh:mm"/></numFmts>)"
                      R"(<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="2"/><xf numFmtId="166"/></cellXfs>)";

const char* kSharedStrings =
    R"(<si><t>번호</t></si>)"
    // rich runs, the second with spaces kept; a phonetic guide left out
    R"(<si><r><rPr><b/><sz val="11"/></rPr><t>병</t></r><r><t xml:space="preserve">결 </t></r><rPh sb="0" eb="1"><t>ビョウ</t></rPh></si>)"
    R"(<si><t><![CDATA[<3/15> & (90)]]></t></si>)"
    R"(<si><t>&#54617;&#xC0DD;&amp;&lt;&gt;&quot;&apos;_x0041_</t></si>)"
    "<si><t>줄\r\n바꿈&#13;끝</t></si>"
    R"(<si><t/></si>)";

const char* kCells =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c><c r="F1" t="s"><v>5</v></c></row>)"
    // inline strings: plain, in runs, CDATA, escapes, spaces kept
    R"(<row r="2"><c r="A2" t="inlineStr"><is><t>085</t></is></c><c r="B2" t="inlineStr"><is><r><t>1,</t></r><r><rPr><i/></rPr><t>234</t></r></is></c>)"
    R"(<c r="C2" t="inlineStr"><is><t><![CDATA[3/15]]></t></is></c><c r="D2" t="inlineStr"><is><t>&lt;b&gt; &quot;(90)&quot;</t></is></c>)"
    R"(<c r="E2" t="inlineStr"><is><t xml:space="preserve">  두 칸  </t></is></c></row>)"
    // formula cells with their stored results: a number, a text, a shared formula, a truth value, an error
    R"(<row r="3"><c r="A3"><f>80+5</f><v>85</v></c><c r="B3" t="str"><f>"병"&amp;"결"</f><v>병결</v></c>)"
    R"(<c r="C3"><f t="shared" ref="C3:C4" si="0">A3*2</f><v>170</v></c><c r="D3" t="b"><f>A3&gt;80</f><v>1</v></c><c r="E3" t="e"><f>1/0</f><v>#DIV/0!</v></c></row>)"
    // numbers and dates by the cell's number format
    R"(<row r="4"><c r="A4" s="1"><v>45353</v></c><c r="B4" s="2"><v>45353</v></c><c r="C4" s="3"><v>0.5</v></c><c r="D4" s="4"><v>85.50</v></c>)"
    R"(<c r="E4" s="5"><v>45353.75</v></c><c r="F4"><v>1.5E+2</v></c><c r="G4"><v> -0.125 </v></c></row>)"
    // comments, a processing instruction and cells without addresses between
    R"(<!-- 주석 --><row r="6"><?pi 자료?><c t="inlineStr"><is><t>첫</t></is></c><c><v>2</v></c><!-- c --><c r="E6" t="s"><v>1</v></c></row>)";

std::string dump(const sheet::ReaderResult& r)
{
    std::string out = std::to_string(static_cast<int>(r.outcome)) + " " + r.message + "\n";
    for (const auto& line : r.sheet.rows()) {
        for (const std::string& c : line) out += "[" + txt::toUtf8(c) + "]";
        out += "\n";
    }
    return out;
}

struct Both {
    sheet::ReaderResult quick, full;
};

Both readBoth(const std::string& bytes)
{
    return {sheet::ReadXlsxBytes(bytes, nullptr, sheet::kUnpackBudget, sheet::XlsxXml::QuickScan),
            sheet::ReadXlsxBytes(bytes, nullptr, sheet::kUnpackBudget, sheet::XlsxXml::Libxml2)};
}

TEST(XlsxXmlRoutes, TrickyCellsReadTheSameThroughTheQuickScanAndLibxml2)
{
    const Both r = readBoth(package(workbook(kCells, kSharedStrings, kStyles)));
    ASSERT_TRUE(r.quick.loaded()) << r.quick.message;
    ASSERT_TRUE(r.full.loaded()) << r.full.message;
    EXPECT_EQ(dump(r.quick), dump(r.full));
    EXPECT_TRUE(r.quick.sheet == r.full.sheet);

    // And what both read is what the cells say.
    const auto cell = [&](int row, int column) { return txt::toUtf8(r.quick.sheet.cell(row, column)); };
    const std::map<std::string, std::string> expected = {
        {"A1", "번호"}, {"B1", "병결 "}, {"C1", "<3/15> & (90)"}, {"D1", "학생&<>\"'A"}, {"E1", "줄\n바꿈\r끝"}, {"F1", ""},
        {"A2", "085"}, {"B2", "1,234"}, {"C2", "3/15"}, {"D2", "<b> \"(90)\""}, {"E2", "  두 칸  "},
        {"A3", "85"}, {"B3", "병결"}, {"C3", "170"}, {"D3", "TRUE"}, {"E3", "#DIV/0!"},
        {"A4", "2024-03-02"}, {"B4", "2024-03-02"}, {"C4", "12:00:00"}, {"D4", "85.5"}, {"E4", "2024-03-02 18:00:00"},
        {"F4", "150"}, {"G4", "-0.125"},
        {"A6", "첫"}, {"B6", "2"}, {"E6", "병결 "},
    };
    for (const auto& [at, text] : expected) {
        const int column = at[0] - 'A', row = std::stoi(at.substr(1)) - 1;
        EXPECT_EQ(cell(row, column), text) << at;
    }
    EXPECT_EQ(cell(4, 0), "");   // row 5 stands empty
}

TEST(XlsxXmlRoutes, AWorkbookOneRouteCannotReadTheOtherCannotEither)
{
    const struct {
        const char* what;
        std::string cells, strings;
    } cases[] = {
        {"an entity nobody declared", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&nbsp;</t></is></c></row>)", ""},
        {"tags crossed", R"(<row r="1"><c r="A1"><v>1</c></v></row>)", ""},
        {"a shared string past the list", R"(<row r="1"><c r="A1" t="s"><v>3</v></c></row>)", "<si><t>a</t></si>"},
        {"a cell address no sheet has", R"(<row r="1"><c r="A0"><v>1</v></c></row>)", ""},
        {"a formula without its result", R"(<row r="1"><c r="A1"><f>1+1</f></c></row>)", ""},
        {"a character code page 949 lacks", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xF0\x9F\x98\x80</t></is></c></row>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Both r = readBoth(package(workbook(c.cells, c.strings, kStyles)));
        EXPECT_FALSE(r.quick.loaded());
        EXPECT_EQ(r.quick.outcome, r.full.outcome) << r.quick.message << " / " << r.full.message;
        EXPECT_EQ(r.quick.forContent, r.full.forContent);
    }
}

}  // namespace
