// An XML part of a workbook package read piece by piece with libxml2's SAX
// parser: element starts and ends by local name (namespaces are not
// looked at) and the text between them. A document type declaration stops
// the read: a spreadsheet part never has one, and without it no entity can
// be declared, so nothing is expanded or loaded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sheet {

// The attributes of an element start.
class XmlAttributes {
public:
    XmlAttributes(const unsigned char** attributes, int count) : a_(attributes), n_(count) {}
    // The value of the attribute of that local name (the first, whatever its
    // namespace); empty when there is none.
    std::string_view value(std::string_view localName) const;
    // Whether there is one of that local name.
    bool has(std::string_view localName) const;

private:
    const unsigned char** a_;
    int n_;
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

class XmlStream {
public:
    explicit XmlStream(XmlHandler& handler);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // The next piece (last: the document ends with it); false once the
    // document is refused, not well formed, or the handler stopped.
    bool feed(const char* bytes, std::size_t n, bool last);
    // Why feed answered false (empty when the handler stopped it).
    const std::string& error() const { return error_; }

private:
    friend struct XmlStreamCallbacks;
    XmlHandler& handler_;
    void* ctxt_ = nullptr;
    std::string error_;
    bool failed_ = false;
};

}  // namespace sheet
