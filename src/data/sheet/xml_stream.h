// An XML part of a workbook package, read into a handler: element starts
// and ends by local name (namespaces are not looked at) and the text
// between them.
//
// Two readers give the same calls for a well-formed document. A quick scan
// reads what spreadsheet writers write (UTF-8; the predefined entities and
// character references; comments, processing instructions and CDATA); on
// anything else it stands back, and libxml2's SAX parser reads the part
// from the start into a fresh handler, and decides whether it is well
// formed. A document type declaration is refused on both ways: a
// spreadsheet part never has one, and without it no entity can be declared,
// so nothing is expanded or loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// The attributes of an element start: local names (namespace declarations
// left out) and values with entities and line ends already resolved.
class XmlAttributes {
public:
    struct Attribute {
        std::string_view name, value;
    };
    XmlAttributes(const Attribute* list, std::size_t count) : list_(list), count_(count) {}
    // The value of the attribute of that local name (the first, whatever its
    // namespace); empty when there is none.
    std::string_view value(std::string_view localName) const;
    bool has(std::string_view localName) const;
    const Attribute* begin() const { return list_; }
    const Attribute* end() const { return list_ + count_; }

private:
    const Attribute* list_;
    std::size_t count_;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view localName, const XmlAttributes& attributes) = 0;
    virtual void end(std::string_view localName) = 0;
    virtual void text(const char* bytes, std::size_t n) = 0;
    // Set by a handler that needs no more of the document.
    bool stop = false;
};

enum class XmlRead {
    Done,      // the whole document went through the handler
    Stopped,   // the handler stopped it
    Refused,   // a document type declaration: error says so
    Failed,    // not well formed (or, for the quick scan, not its to read): error says why
};

// The quick scan, fed the document piece by piece.
class XmlScanner {
public:
    enum class Step {
        More,        // the document goes on: the next piece
        Done,        // read whole
        Stopped,     // the handler stopped it
        Refused,     // a document type declaration
        StandBack,   // not the quick scan's to read: libxml2 reads it from the start
    };
    explicit XmlScanner(XmlHandler& handler) : handler_(handler) {}
    // Reads what it can of doc, the document's next bytes (last: it ends
    // with them); consumed says how many it read: the rest, an unfinished
    // construct, comes first in the next call's doc.
    Step feed(std::string_view doc, bool last, std::size_t& consumed);
    const std::string& error() const { return error_; }

private:
    Step scan(std::string_view doc, bool last, std::size_t& consumed);
    Step text(std::string_view raw, bool marked);
    Step finish(Step step);

    XmlHandler& handler_;
    std::uint64_t offset_ = 0;          // where the next doc starts in the document
    bool bomChecked_ = false, sawAnything_ = false, rootSeen_ = false, finished_ = false;
    Step result_ = Step::More;
    // The open elements: their names as written, one after the other in
    // openNames_ (where each starts, its length, where its local name starts).
    struct Open {
        std::uint32_t at, size, local;
    };
    std::vector<Open> open_;
    std::string openNames_;
    std::vector<std::pair<std::size_t, std::string>> prefixes_;   // declared prefixes, by depth
    std::vector<std::string_view> qualified_;
    std::vector<XmlAttributes::Attribute> attributes_;
    std::deque<std::string> values_;    // resolved attribute values (they stay put as it grows)
    std::string scratch_;
    std::string error_;
};

struct Sax;

// libxml2's SAX parser, fed the document piece by piece.
class XmlPushParser {
public:
    explicit XmlPushParser(XmlHandler& handler);
    ~XmlPushParser();
    XmlPushParser(const XmlPushParser&) = delete;
    XmlPushParser& operator=(const XmlPushParser&) = delete;
    // False once the read is over (result() says how).
    bool feed(const char* bytes, std::size_t n, bool last);
    XmlRead result() const { return result_; }
    const std::string& error() const { return error_; }

private:
    bool done(XmlRead result);
    XmlHandler& handler_;
    std::unique_ptr<Sax> state_;
    void* ctxt_ = nullptr;
    bool finished_ = false;
    XmlRead result_ = XmlRead::Failed;
    std::string error_;
};

// A whole document into fresh(): the handler the read fills, asked again
// for a new one when the quick scan stands back and libxml2 reads it.
XmlRead readXml(std::string_view doc, const std::function<XmlHandler&()>& fresh, std::string& error);

// The two ways on their own, for the tests that hold them to each other:
// the quick scan (Failed when it stands back) and libxml2.
XmlRead scanXml(std::string_view doc, XmlHandler& handler, std::string& error);
XmlRead parseXmlWithLibxml2(std::string_view doc, XmlHandler& handler, std::string& error);

}  // namespace sheet
