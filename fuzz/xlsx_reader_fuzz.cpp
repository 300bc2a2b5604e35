// Fuzz target of the .xlsx reader. An input that starts as a zip is a
// package (the seeds are small workbooks), read under a small unpacked
// budget: a sheet, a decline or a refusal is a fine answer. Any other input
// is one XML part, read by the quick scan and by libxml2 (a package, too,
// is read both ways and must give the same sheet): where the scan
// reads it whole, libxml2 must read it to the same calls; where the scan
// refuses it (a document type), libxml2 must not read it either. A crash, a sanitizer
// report or the two readers parting is a finding.
#include "data/sheet/xlsx_reader.h"
#include "data/sheet/xml_stream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Recorder : sheet::XmlHandler {
    std::string log, pending;
    void flush()
    {
        if (!pending.empty()) log += "T" + pending + "\n";
        pending.clear();
    }
    void start(std::string_view name, const sheet::XmlAttributes& attributes) override
    {
        flush();
        log += "S" + std::string(name);
        for (const auto& a : attributes) log += " " + std::string(a.name) + "=" + std::string(a.value);
        log += "\n";
    }
    void end(std::string_view name) override
    {
        flush();
        log += "E" + std::string(name) + "\n";
    }
    void text(const char* bytes, std::size_t n) override { pending.append(bytes, n); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.substr(0, 2) == "PK") {
        const sheet::ReaderResult r = sheet::ReadXlsxBytes(bytes, nullptr, std::uint64_t{16} << 20);
        if (r.loaded()) {
            for (const auto& line : r.sheet.rows())
                if (static_cast<int>(line.size()) != r.sheet.cellCount()) std::abort();
        }
        // libxml2 alone reads the package to the same sheet, or to the same end.
        const sheet::ReaderResult full = sheet::ReadXlsxBytes(bytes, nullptr, std::uint64_t{16} << 20, sheet::XlsxXml::Libxml2);
        if (full.outcome != r.outcome || full.forContent != r.forContent || !(full.sheet == r.sheet)) std::abort();
        return 0;
    }
    Recorder quick, full;
    std::string error;
    const sheet::XmlRead a = sheet::scanXml(bytes, quick, error);
    const sheet::XmlRead b = sheet::parseXmlWithLibxml2(bytes, full, error);
    quick.flush();
    full.flush();
    if (a == sheet::XmlRead::Done && (b != sheet::XmlRead::Done || quick.log != full.log)) std::abort();
    if (a == sheet::XmlRead::Refused && b == sheet::XmlRead::Done) std::abort();
    // Read in two pieces, the quick scan gives the same calls.
    if (a == sheet::XmlRead::Done) {
        Recorder pieces;
        sheet::XmlScanner scanner(pieces);
        std::size_t consumed = 0;
        const std::size_t half = size / 2;
        sheet::XmlScanner::Step step = scanner.feed(bytes.substr(0, half), half == size, consumed);
        if (step == sheet::XmlScanner::Step::More) step = scanner.feed(bytes.substr(consumed), true, consumed);
        pieces.flush();
        if (step != sheet::XmlScanner::Step::Done || pieces.log != quick.log) std::abort();
    }
    return 0;
}
