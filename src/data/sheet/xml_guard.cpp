/*
 * Readies libxml2 once per process, thread-safely, and installs an external entity loader that
 * returns null for every request, so no file or address is fetched.
 */
#include "data/sheet/xml_guard.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <mutex>

namespace sheet {
namespace {

xmlParserInputPtr loadNothing(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

}  // namespace

void prepareXmlParser()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(loadNothing);
    });
}

}  // namespace sheet
