#include "data/sheet/xml_stream.h"

#include "data/sheet/xml_guard.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>

namespace sheet {

std::string_view XmlAttributes::value(std::string_view localName) const
{
    for (int i = 0; i < n_; ++i) {
        const unsigned char* const* at = a_ + 5 * i;
        if (localName == reinterpret_cast<const char*>(at[0]))
            return std::string_view(reinterpret_cast<const char*>(at[3]), static_cast<std::size_t>(at[4] - at[3]));
    }
    return {};
}

bool XmlAttributes::has(std::string_view localName) const
{
    for (int i = 0; i < n_; ++i)
        if (localName == reinterpret_cast<const char*>(a_[5 * i])) return true;
    return false;
}

struct XmlStreamCallbacks {
    static XmlStream& self(void* ctx)
    {
        auto* c = static_cast<xmlParserCtxtPtr>(ctx);
        return *static_cast<XmlStream*>(c->_private);
    }
    static void halt(void* ctx, const char* why)
    {
        XmlStream& s = self(ctx);
        if (!s.failed_) s.error_ = why;
        s.failed_ = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    }
    static void start(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**, int count,
                      int, const xmlChar** attributes)
    {
        XmlStream& s = self(ctx);
        if (s.failed_) return;
        s.handler_.start(reinterpret_cast<const char*>(local), XmlAttributes(attributes, count));
        if (s.handler_.stop) halt(ctx, "");
    }
    static void end(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*)
    {
        XmlStream& s = self(ctx);
        if (s.failed_) return;
        s.handler_.end(reinterpret_cast<const char*>(local));
        if (s.handler_.stop) halt(ctx, "");
    }
    static void text(void* ctx, const xmlChar* bytes, int n)
    {
        XmlStream& s = self(ctx);
        if (s.failed_) return;
        s.handler_.text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }
    static void doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        halt(ctx, "문서 형식 선언(DOCTYPE)이 들어 있는 XML이라 읽지 않았습니다");
    }
    static void entity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
    {
        halt(ctx, "엔터티 선언이 들어 있는 XML이라 읽지 않았습니다");
    }
    static void quiet(void*, xmlErrorPtr) {}
};

XmlStream::XmlStream(XmlHandler& handler) : handler_(handler)
{
    prepareXmlParser();
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = XmlStreamCallbacks::start;
    sax.endElementNs = XmlStreamCallbacks::end;
    sax.characters = XmlStreamCallbacks::text;
    sax.cdataBlock = XmlStreamCallbacks::text;
    sax.internalSubset = XmlStreamCallbacks::doctype;
    sax.externalSubset = XmlStreamCallbacks::doctype;
    sax.entityDecl = XmlStreamCallbacks::entity;
    sax.serror = XmlStreamCallbacks::quiet;
    xmlParserCtxtPtr c = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (!c) {
        failed_ = true;
        error_ = "XML을 읽을 준비를 하지 못했습니다";
        return;
    }
    // No network, no entity substitution, no DTD; the callbacks find this
    // stream through the context.
    xmlCtxtUseOptions(c, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    c->_private = this;
    c->userData = c;   // the callbacks get the context
    ctxt_ = c;
}

XmlStream::~XmlStream()
{
    if (ctxt_) xmlFreeParserCtxt(static_cast<xmlParserCtxtPtr>(ctxt_));
}

bool XmlStream::feed(const char* bytes, std::size_t n, bool last)
{
    if (failed_) return false;
    auto* c = static_cast<xmlParserCtxtPtr>(ctxt_);
    while (!failed_ && (n > 0 || last)) {
        const int piece = static_cast<int>(std::min<std::size_t>(n, 1 << 20));
        const bool end = last && static_cast<std::size_t>(piece) == n;
        const int rc = xmlParseChunk(c, bytes, piece, end ? 1 : 0);
        bytes += piece;
        n -= static_cast<std::size_t>(piece);
        if (!failed_ && (rc != 0 || !c->wellFormed)) {
            failed_ = true;
            error_ = "XML의 형식이 바르지 않습니다";
        }
        if (end) break;
    }
    return !failed_;
}

}  // namespace sheet
