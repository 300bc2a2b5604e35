/*
 * Test file helpers: TempDir makes a unique folder under the system temp directory and removes it
 * with its contents when destroyed; whole-file byte reads and writes throw on failure; a static
 * initializer points the .xls reader at the build's program before any test runs.
 */
#include "tools/test_support.h"

#include "data/sheet/xls_reader.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp fills in the six X's in place, so the string's own buffer is passed.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path)
{
    std::error_code ec;
    // A path that cannot be checked counts as missing rather than throwing.
    return std::filesystem::exists(path, ec);
}

std::string testsSourceDir() { return KV_TESTS_SOURCE_DIR; }

namespace {

// The tests run apart from the program folder: the .xls reader process is
// the one the build put there.
[[maybe_unused]] const bool xlsReaderFound = [] {
    sheet::setXlsReaderProgram(KV_XLS_READER);
    return true;
}();

}  // namespace

}  // namespace testsupport
