// The two readers of a workbook part's XML held to each other: where the
// quick scan reads a document, libxml2 reads it to the same starts, ends,
// attributes and texts; where the document is not well formed, or not what
// the scan takes, the scan stands back; a document type is refused by both.
#include "data/sheet/xml_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every call as a line; texts between two tags joined (libxml2 hands a text
// over in pieces where it likes).
struct Recorder : sheet::XmlHandler {
    std::string log, pending;
    void flush()
    {
        if (!pending.empty()) log += "text[" + pending + "]\n";
        pending.clear();
    }
    void start(std::string_view name, const sheet::XmlAttributes& attributes) override
    {
        flush();
        log += "start " + std::string(name);
        for (const auto& a : attributes) log += " " + std::string(a.name) + "=[" + std::string(a.value) + "]";
        log += "\n";
    }
    void end(std::string_view name) override
    {
        flush();
        log += "end " + std::string(name) + "\n";
    }
    void text(const char* bytes, std::size_t n) override { pending.append(bytes, n); }
};

struct Both {
    sheet::XmlRead quick, full;
    std::string quickLog, fullLog;
};

Both readBoth(std::string_view doc)
{
    Recorder a, b;
    std::string error;
    Both out;
    out.quick = sheet::scanXml(doc, a, error);
    out.full = sheet::parseXmlWithLibxml2(doc, b, error);
    a.flush();
    b.flush();
    out.quickLog = a.log;
    out.fullLog = b.log;
    return out;
}

TEST(XmlReaders, TheQuickScanReadsWhatLibxml2Reads)
{
    const char* docs[] = {
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="urn:r"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>&#54617;&#xC0DD; &amp;&lt;&gt;&quot;&apos;</t></is></c><c r='B1' s="3"><v>85.5</v></c></row>
</sheetData></worksheet>)",
        "\xEF\xBB\xBF<a><b x=\"1\"/></a>",
        "<a>line\r\nend\rlast</a>",
        "<a v=\"x\r\ny\tz\nw\">t</a>",
        "<a><![CDATA[<not a tag> & so]]></a>",
        "<!-- before --><a><!-- in --><?pi data?>text</a><!-- after -->",
        "<x:a xmlns:x=\"urn:x\" x:b=\"1\"><x:c/></x:a>",
        "<a>\xED\x95\x99\xEC\x83\x9D</a>",
        "<a  b = \"1\"  c='2' ></a >",
        "  <a/>  ",
        "<a>]]</a>",
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        const Both r = readBoth(doc);
        EXPECT_EQ(r.quick, sheet::XmlRead::Done);
        EXPECT_EQ(r.full, sheet::XmlRead::Done);
        EXPECT_EQ(r.quickLog, r.fullLog);
    }
}

TEST(XmlReaders, TheQuickScanStandsBackWhereItCannotBeSure)
{
    const char* docs[] = {
        "<a><b></a></b>",                                  // crossed
        "<a>",                                             // cut short
        "<a></a><b></b>",                                  // two roots
        "text<a/>",                                        // text outside the root
        "<a>&nbsp;</a>",                                   // an entity nobody declared
        "<a>&#0;</a>",                                     // a character XML forbids
        "<a>\x01</a>",                                     // a control
        "<a>\xFF</a>",                                     // no UTF-8
        "<a b=\"1\" b=\"2\"/>",                            // an attribute twice
        "<a b=\"<\"/>",                                    // '<' in a value
        "<x:a/>",                                          // a prefix nobody declared
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",   // another encoding
        " <?xml version=\"1.0\"?><a/>",                    // the declaration not first
        "<a><!-- a -- b --></a>",                          // "--" in a comment
        "<a>]]></a>",
        "<a b=\"1\"c=\"2\"/>",                             // attributes not apart
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        const Both r = readBoth(doc);
        EXPECT_EQ(r.quick, sheet::XmlRead::Failed);
    }
}

TEST(XmlReaders, ADocumentTypeIsRefusedByBoth)
{
    for (const char* doc : {"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
                            "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"http://127.0.0.1:1/a.dtd\"><a/>"}) {
        SCOPED_TRACE(doc);
        const Both r = readBoth(doc);
        EXPECT_EQ(r.quick, sheet::XmlRead::Refused);
        EXPECT_EQ(r.full, sheet::XmlRead::Refused);
        EXPECT_EQ(r.quickLog.find("passwd"), std::string::npos);
    }
}

TEST(XmlReaders, ADocumentReadInPiecesGivesTheSameCalls)
{
    const std::string doc = R"(<?xml version="1.0"?><w xmlns:r="urn:r"><!-- c --><d><row r="1"><c r="A1" t="s" r:id="x"><v>12</v></c>)"
                            R"(<c r="B1"><is><t>&#54617; &amp; more text here</t></is></c></row><![CDATA[raw < text]]></d></w>)";
    Recorder whole;
    std::string error;
    ASSERT_EQ(sheet::scanXml(doc, whole, error), sheet::XmlRead::Done);
    whole.flush();
    // Every cut into two pieces, the unread rest of the first before the second.
    for (std::size_t cut = 0; cut <= doc.size(); ++cut) {
        Recorder pieces;
        sheet::XmlScanner scanner(pieces);
        std::size_t consumed = 0;
        sheet::XmlScanner::Step step = scanner.feed(std::string_view(doc).substr(0, cut), cut == doc.size(), consumed);
        if (step == sheet::XmlScanner::Step::More) step = scanner.feed(std::string_view(doc).substr(consumed), true, consumed);
        pieces.flush();
        EXPECT_EQ(step, sheet::XmlScanner::Step::Done) << "cut at " << cut;
        EXPECT_EQ(pieces.log, whole.log) << "cut at " << cut;
    }
}

}  // namespace
