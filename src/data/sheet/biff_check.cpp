/*
 * Validates the bytes of an .xls file in two stages, stopping at the first failure, which a Fail
 * records as a verdict and a Korean reason. Compound reads the compound-document container: its
 * header, its sector allocation table (from the header's list and any chained list sectors) and
 * its directory. It then gathers the workbook stream from ordinary sectors or, below the header's
 * cutoff, from the 64-byte sectors of the mini stream. Records walks that stream: first the
 * workbook globals up to their end record, collecting the sheet list and the shared-string count.
 * It then walks the first worksheet's records, checking each cell record's length and position
 * against the sheet's dimension. CheckBiffFile runs the signature check, then Compound, then
 * Records.
 */
#include "data/sheet/biff_check.h"

#include <algorithm>
#include <vector>

namespace sheet {
namespace {

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// A chain walk stops at this value in the allocation table.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// Record data longer than this is counted as damage in both record walks.
constexpr std::size_t kMaxRecord = 8224;

std::uint16_t u16(std::string_view s, std::size_t at)
{
    // No bounds check here: callers keep at + 1 (at + 3 for u32) inside s, and both read
    // little-endian.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t u32(std::string_view s, std::size_t at) { return u16(s, at) | static_cast<std::uint32_t>(u16(s, at + 2)) << 16; }

struct Fail {
    BiffCheck::Verdict verdict;
    std::string reason;
};

// ---- The compound document ---------------------------------------------------------------

class Compound {
public:
    // Only a view is held, so the caller's bytes must outlive the Compound.
    explicit Compound(std::string_view file) : f_(file) {}

    // The workbook stream's bytes, or a failure.
    bool workbook(std::string& out, Fail& fail)
    {
        // 512 bytes is the header alone; anything shorter cannot be read further.
        if (f_.size() < 512) return damaged(fail, "파일이 너무 짧습니다");
        const std::uint16_t shift = u16(f_, 0x1E);
        // The value at 0x1C must be 0xFFFE, the shift at 0x1E must give 512- or 4096-byte sectors,
        // and the value at 0x20 must be 6, matching the 64-byte small sectors stream() reads.
        if (u16(f_, 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || u16(f_, 0x20) != 6)
            return damaged(fail, "복합 문서의 머리말이 잘못되었습니다");
        sector_ = std::size_t{1} << shift;
        if (f_.size() <= sector_) return damaged(fail, "복합 문서에 섹터가 없습니다");
        // Counts sectors after the header, rounding up so a cut-short last sector counts: a
        // 1800-byte file with 512-byte sectors has (1288 + 511) / 512 = 3.
        sectors_ = (f_.size() - sector_ + sector_ - 1) / sector_;

        // The sector allocation table, from the header's list and the chain of list sectors.
        const std::uint32_t fatCount = u32(f_, 0x2C);
        // Zero table sectors, or more than the file holds, cannot be a valid table.
        if (fatCount == 0 || fatCount > sectors_) return damaged(fail, "할당표의 크기가 잘못되었습니다");
        std::vector<std::uint32_t> fatSectors;
        // The header lists up to 109 table sectors from 0x4C; any further ones come from the chain
        // of list sectors that starts at 0x44.
        for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(f_, 0x4C + 4 * i));
        std::uint32_t difat = u32(f_, 0x44);
        std::size_t hops = 0;
        while (fatSectors.size() < fatCount) {
            // The hop count is capped at the sector count, so a list chain that loops ends as
            // damage instead of running forever.
            if (difat >= sectors_ || ++hops > sectors_) return damaged(fail, "할당표 목록이 끊겼습니다");
            const std::string_view s = sectorBytes(difat);
            if (s.size() < sector_) return damaged(fail, "파일이 할당표 목록 중간에서 끝납니다");
            // The last 4 bytes of each list sector hold the next list sector, so only sector_ / 4
            // - 1 entries per sector are taken.
            for (std::size_t i = 0; i + 1 < sector_ / 4 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(s, 4 * i));
            difat = u32(s, sector_ - 4);
        }
        // Each table sector holds sector_ / 4 entries, 128 for 512-byte sectors.
        fat_.reserve(fatCount * (sector_ / 4));
        for (const std::uint32_t fs : fatSectors) {
            if (fs >= sectors_) return damaged(fail, "할당표 섹터가 파일 밖에 있습니다");
            const std::string_view s = sectorBytes(fs);
            if (s.size() < sector_) return damaged(fail, "파일이 할당표 중간에서 끝납니다");
            for (std::size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(u32(s, 4 * i));
        }

        // The directory, and in it the workbook stream.
        std::string directory;
        // The directory has no declared size, so SIZE_MAX reads its whole chain from the start
        // sector at 0x30.
        if (!chain(u32(f_, 0x30), fat_, sector_, std::string_view(), SIZE_MAX, directory, fail)) return false;
        // The first directory entry must carry type 5; stream() later reads the mini stream's
        // start and size from that same entry.
        if (directory.size() < 128 || static_cast<unsigned char>(directory[0x42]) != 5)
            return damaged(fail, "복합 문서의 디렉터리가 잘못되었습니다");
        // Streams smaller than this cutoff are stored in the mini stream instead of in ordinary
        // sectors.
        const std::uint32_t cutoff = u32(f_, 0x38);
        bool book = false;
        for (std::size_t at = 0; at + 128 <= directory.size(); at += 128) {
            const std::string_view e = std::string_view(directory).substr(at, 128);
            // Only entries of type 2 are looked at; every entry takes 128 bytes.
            if (static_cast<unsigned char>(e[0x42]) != 2) continue;
            // entryName lowercases ASCII letters, so "Workbook" and "WORKBOOK" both match.
            const std::string name = entryName(e);
            if (name == "workbook") {
                // The size's high 32 bits are used only with 4096-byte sectors; with 512-byte
                // sectors the size is 32 bits.
                const std::uint64_t size = u32(e, 0x78) | (sector_ == 4096 ? std::uint64_t{u32(e, 0x7C)} << 32 : 0);
                return stream(e, u32(e, 0x74), size, cutoff, directory, out, fail);
            }
            // A "book" stream without a "workbook" one sets the older-format reason given below.
            if (name == "book") book = true;
        }
        fail = {BiffCheck::Verdict::Unsupported,
                book ? "엑셀 5.0/95 형식의 통합 문서입니다" : "파일 안에 통합 문서가 없습니다"};
        return false;
    }

private:
    static bool damaged(Fail& fail, std::string why)
    {
        fail = {BiffCheck::Verdict::Damaged, std::move(why)};
        return false;
    }

    std::string_view sectorBytes(std::uint32_t n) const
    {
        // Sector n starts after the 512- or 4096-byte header block, so sector 0 lies at offset
        // sector_.
        const std::size_t at = (std::size_t{n} + 1) * sector_;
        // A sector past the file's end comes back empty, which callers turn into damage through
        // their length checks.
        if (at >= f_.size()) return {};
        return f_.substr(at, sector_);   // the last sector may be cut short: the callers check its length
    }

    static std::string entryName(std::string_view e)
    {
        // The name length at 0x40 is in bytes, capped at 64; each UTF-16 unit above 0x7F becomes
        // '?', and a zero unit ends the name.
        const std::size_t bytes = std::min<std::size_t>(u16(e, 0x40), 64);
        std::string out;
        for (std::size_t i = 0; i + 1 < bytes; i += 2) {
            const std::uint16_t c = u16(e, i);
            if (c == 0) break;
            out += c < 0x80 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '?';
        }
        return out;
    }

    // Follows a chain of sectors (of `size` bytes each, in `container`, or in
    // the file when it is empty) and gathers up to `want` bytes; a chain that
    // leaves the table, loops or ends short of `want` is damage.
    bool chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::size_t size, std::string_view container,
               std::size_t want, std::string& out, Fail& fail) const
    {
        out.clear();
        std::uint32_t at = start;
        std::size_t steps = 0;
        while (at != kEndOfChain && out.size() < want) {
            // The step count is capped at the table's size, so a chain that loops back on itself
            // ends as damage.
            if (at >= table.size() || ++steps > table.size()) return damaged(fail, "섹터 사슬이 끊겼거나 되돌아옵니다");
            std::string_view piece;
            if (container.empty()) {
                if (at >= sectors_) return damaged(fail, "섹터가 파일 밖에 있습니다");
                piece = sectorBytes(at);
            } else {
                // A small sector's bytes lie at its index times size inside the container (the
                // mini stream).
                const std::size_t from = std::size_t{at} * size;
                if (from >= container.size()) return damaged(fail, "작은 섹터가 작은 스트림 밖에 있습니다");
                piece = container.substr(from, size);
            }
            // Only bytes up to want are kept: a 700-byte stream in 512-byte sectors takes 512
            // bytes, then 188 from the next sector.
            out.append(piece.substr(0, std::min(piece.size(), want - out.size())));
            // A short piece is damage only while more bytes are still wanted.
            if (piece.size() < size && out.size() < want) return damaged(fail, "파일이 섹터 중간에서 끝납니다");
            at = table[at];
        }
        // With SIZE_MAX (the directory) the chain may end anywhere; with a declared size it must
        // supply all of it.
        if (want != SIZE_MAX && out.size() < want) return damaged(fail, "스트림이 선언된 크기보다 짧습니다");
        return true;
    }

    bool stream(std::string_view entry, std::uint32_t start, std::uint64_t size, std::uint32_t cutoff,
                const std::string& directory, std::string& out, Fail& fail) const
    {
        // A stream declared larger than the file that holds it cannot be whole.
        if (size > f_.size()) return damaged(fail, "통합 문서 스트림이 파일보다 큽니다");
        (void)entry;
        // At or above the cutoff the stream lies in ordinary sectors of the allocation table.
        if (size >= cutoff) return chain(start, fat_, sector_, std::string_view(), static_cast<std::size_t>(size), out, fail);
        // A small stream lives in the mini stream, in 64-byte sectors.
        const std::string_view root = std::string_view(directory).substr(0, 128);
        // The root entry (the directory's first) gives the mini stream's start sector at 0x74 and
        // its size at 0x78.
        const std::uint64_t miniSize = u32(root, 0x78);
        std::string mini;
        // The mini stream's wanted size is capped at the file's size, so a huge declared size
        // cannot ask for more than the file holds.
        if (!chain(u32(root, 0x74), fat_, sector_, std::string_view(), static_cast<std::size_t>(std::min<std::uint64_t>(miniSize, f_.size())), mini, fail))
            return false;
        std::string miniFatBytes;
        const std::uint32_t miniFatSectors = u32(f_, 0x40);
        if (miniFatSectors > sectors_) return damaged(fail, "작은 할당표의 크기가 잘못되었습니다");
        // The small-sector table starts at the sector given at 0x3C and spans the count of sectors
        // at 0x40; its whole sectors are read.
        if (!chain(u32(f_, 0x3C), fat_, sector_, std::string_view(), std::size_t{miniFatSectors} * sector_, miniFatBytes, fail))
            return false;
        std::vector<std::uint32_t> miniFat;
        for (std::size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat.push_back(u32(miniFatBytes, i));
        // The workbook's chain is then followed through the small-sector table, 64 bytes at a time
        // inside the mini stream.
        return chain(start, miniFat, 64, mini, static_cast<std::size_t>(size), out, fail);
    }

    std::string_view f_;
    std::size_t sector_ = 512;
    std::size_t sectors_ = 0;
    std::vector<std::uint32_t> fat_;
};

// ---- The records -----------------------------------------------------------------------------

struct Sheet {
    // Offset of the sheet's start record within the workbook stream.
    std::uint32_t offset = 0;
    // The sheet-type byte; worksheet() accepts only type 0.
    unsigned char type = 0;
    std::string name;
};

// Each byte (or each 16-bit unit when wide) is taken as a code point and written as UTF-8 of one
// to three bytes; the loop stops early where the data ends.
std::string latin1OrUtf16(std::string_view data, std::size_t at, std::size_t count, bool wide)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t p = at + i * (wide ? 2 : 1);
        if (p + (wide ? 2 : 1) > data.size()) break;
        unsigned cp = wide ? u16(data, p) : static_cast<unsigned char>(data[p]);
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

class Records {
public:
    explicit Records(std::string_view stream) : s_(stream) {}

    BiffCheck check()
    {
        BiffCheck out;
        Fail fail{BiffCheck::Verdict::Unsupported, ""};
        // globals runs first because worksheet needs the sheet list and shared-string count it
        // collects.
        if (!globals(fail) || !worksheet(out, fail)) {
            out.verdict = fail.verdict;
            out.reason = fail.reason;
            return out;
        }
        // Sound leaves reason empty; Formulas is still a walk that passed every check.
        out.verdict = formulas_ ? BiffCheck::Verdict::Formulas : BiffCheck::Verdict::Sound;
        if (formulas_) out.reason = "수식이 들어 있는 시트입니다";
        return out;
    }

private:
    // The record at pos: false when it runs past the stream's end.
    bool record(std::size_t pos, std::uint16_t& type, std::string_view& data) const
    {
        // A record is a 2-byte type and a 2-byte length followed by that many data bytes, all of
        // which must lie inside the stream.
        if (pos + 4 > s_.size()) return false;
        type = u16(s_, pos);
        const std::size_t len = u16(s_, pos + 2);
        if (pos + 4 + len > s_.size()) return false;
        data = s_.substr(pos + 4, len);
        return true;
    }

    static bool damaged(Fail& fail, std::string why)
    {
        fail = {BiffCheck::Verdict::Damaged, std::move(why)};
        return false;
    }

    bool globals(Fail& fail)
    {
        std::uint16_t type = 0;
        std::string_view d;
        // The stream must open with a 0x0809 start record of at least 4 bytes; anything else is
        // reported as not this format, not as damage.
        if (!record(0, type, d) || type != 0x0809 || d.size() < 4) {
            fail = {BiffCheck::Verdict::Unsupported, "엑셀 97-2003(.xls) 통합 문서의 시작 레코드가 없습니다"};
            return false;
        }
        // Version 0x0600 at the start record's offset 0 is required; other values are older
        // formats.
        if (u16(d, 0) != 0x0600) {
            fail = {BiffCheck::Verdict::Unsupported, "엑셀 97-2003(BIFF8)보다 오래된 형식의 통합 문서입니다"};
            return false;
        }
        // The substream type at offset 2 must be 0x0005, the workbook globals.
        if (u16(d, 2) != 0x0005) return damaged(fail, "통합 문서의 첫 레코드가 통합 문서 영역이 아닙니다");
        std::size_t pos = 4 + d.size();
        for (;;) {
            if (!record(pos, type, d)) return damaged(fail, "통합 문서 영역의 레코드가 끝 레코드 전에 끊겼습니다");
            if (d.size() > kMaxRecord) return damaged(fail, "레코드가 너무 깁니다");
            pos += 4 + d.size();
            // The globals end at the 0x000A record; worksheets follow at the offsets their sheet
            // records give.
            if (type == 0x000A) break;   // EOF
            // A 0x002F record is refused as a password-protected file.
            if (type == 0x002F) {
                fail = {BiffCheck::Verdict::Unsupported, "암호가 걸린 파일입니다"};
                return false;
            }
            if (type == 0x0085) {   // BOUNDSHEET
                if (d.size() < 8) return damaged(fail, "시트 목록 레코드가 짧습니다");
                Sheet sh;
                sh.offset = u32(d, 0);
                sh.type = static_cast<unsigned char>(d[5]);
                // The sheet record holds the offset at 0, the type at byte 5, the name's character
                // count at byte 6, the wide flag in bit 0 of byte 7 and the name from byte 8.
                sh.name = latin1OrUtf16(d, 8, static_cast<unsigned char>(d[6]), static_cast<unsigned char>(d[7]) & 1);
                sheets_.push_back(sh);
            } else if (type == 0x00FC) {   // SST
                if (d.size() < 8) return damaged(fail, "공유 문자열 레코드가 짧습니다");
                sst_ = true;
                // The string count at offset 4 is the bound that LABELSST indices are checked
                // against.
                strings_ = u32(d, 4);
            }
        }
        return true;
    }

    bool worksheet(BiffCheck& out, Fail& fail)
    {
        const Sheet* first = nullptr;
        // Only the first sheet of type 0 is walked; chart and other sheets before it are passed
        // over.
        for (const Sheet& sh : sheets_)
            if (sh.type == 0) {
                first = &sh;
                break;
            }
        if (!first) {
            fail = {BiffCheck::Verdict::Unsupported, "워크시트가 없습니다"};
            return false;
        }
        out.sheetName = first->name;
        std::uint16_t type = 0;
        std::string_view d;
        std::size_t pos = first->offset;
        // The record at the sheet's offset must be a start record whose substream type is 0x0010,
        // a worksheet.
        if (!record(pos, type, d) || type != 0x0809 || d.size() < 4 || u16(d, 2) != 0x0010)
            return damaged(fail, "첫 워크시트가 있어야 할 자리에 워크시트가 없습니다");
        pos += 4 + d.size();
        // Each nested start record raises depth and each end record lowers it; records inside
        // nested substreams are skipped.
        int depth = 0;   // substreams inside the sheet (an embedded chart)
        bool dimension = false;
        std::uint32_t maxRow = 0;
        std::uint16_t maxColumn = 0;
        const auto cell = [&](std::uint32_t row, std::uint16_t column) {
            // A cell before the dimension record, or outside rows firstRow..rowEnd - 1 and columns
            // firstColumn..columnEnd - 1, is damage; the message gives 1-based row and column.
            if (!dimension || row < out.firstRow || row >= out.rowEnd || column < out.firstColumn || column >= out.columnEnd)
                return damaged(fail, "시트의 범위 밖에 있는 칸이 있습니다 (" + std::to_string(row + 1) + "행 "
                                         + std::to_string(column + 1) + "열)");
            // The largest row and column seen are kept for the closing check that the cells reach
            // the dimension's edge.
            maxRow = std::max(maxRow, row);
            maxColumn = std::max(maxColumn, column);
            ++out.cells;
            return true;
        };
        // Cell kinds of fixed size must match their length exactly.
        const auto exact = [&](std::size_t want, const char* what) {
            if (d.size() == want) return true;
            return damaged(fail, std::string(what) + " 레코드의 길이가 잘못되었습니다 (" + std::to_string(d.size()) + "바이트)");
        };
        for (;;) {
            if (!record(pos, type, d)) return damaged(fail, "워크시트의 레코드가 끝 레코드 전에 끊겼습니다");
            if (d.size() > kMaxRecord) return damaged(fail, "레코드가 너무 깁니다");
            pos += 4 + d.size();
            if (type == 0x0809) {
                ++depth;
                continue;
            }
            if (type == 0x000A) {
                if (depth == 0) break;
                --depth;
                continue;
            }
            if (depth > 0) continue;
            switch (type) {
            case 0x0200:   // DIMENSIONS
                if (!exact(14, "범위")) return false;
                // A second dimension record would redefine the bounds cells were already checked
                // against.
                if (dimension) return damaged(fail, "범위 레코드가 두 번 있습니다");
                dimension = true;
                out.firstRow = u32(d, 0);
                out.rowEnd = u32(d, 4);
                out.firstColumn = u16(d, 8);
                out.columnEnd = u16(d, 10);
                // Rows end at most at 65536 and columns at 256, and neither start may pass its
                // end.
                if (out.firstRow > out.rowEnd || out.rowEnd > 65536 || out.firstColumn > out.columnEnd || out.columnEnd > 256)
                    return damaged(fail, "시트의 범위가 잘못되었습니다");
                break;
            case 0x0203:   // NUMBER
                if (!exact(14, "숫자") || !cell(u16(d, 0), u16(d, 2))) return false;
                break;
            case 0x027E:   // RK
                if (!exact(10, "숫자") || !cell(u16(d, 0), u16(d, 2))) return false;
                break;
            case 0x00FD:   // LABELSST
                if (!exact(10, "문자열") || !cell(u16(d, 0), u16(d, 2))) return false;
                // The shared-string index at offset 6 must be below the count the globals
                // declared; without a shared-string record every index fails.
                if (!sst_ || u32(d, 6) >= strings_) return damaged(fail, "없는 공유 문자열을 가리키는 칸이 있습니다");
                break;
            case 0x0201:   // BLANK
                if (!exact(6, "빈 칸") || !cell(u16(d, 0), u16(d, 2))) return false;
                break;
            case 0x0205:   // BOOLERR
                if (!exact(8, "논리값") || !cell(u16(d, 0), u16(d, 2))) return false;
                break;
            case 0x0204: {   // LABEL
                if (d.size() < 9) return damaged(fail, "문자열 레코드가 짧습니다");
                const std::size_t chars = u16(d, 6);
                // The length must be 9 plus the characters: 5 characters give 14 bytes, or 19 when
                // bit 0 of byte 8 marks 2-byte characters.
                if (!exact(9 + chars * ((static_cast<unsigned char>(d[8]) & 1) ? 2 : 1), "문자열") || !cell(u16(d, 0), u16(d, 2)))
                    return false;
                break;
            }
            case 0x00D6:   // RSTRING
                // Only a minimal length is checked; the cell's position is checked as for the
                // other kinds.
                if (d.size() < 9) return damaged(fail, "서식 문자열 레코드가 짧습니다");
                if (!cell(u16(d, 0), u16(d, 2))) return false;
                break;
            case 0x00BD:     // MULRK
            case 0x00BE: {   // MULBLANK
                // These records hold the row, the first column, n items of 6 or 2 bytes, and the
                // last column in the final 2 bytes.
                const std::size_t each = type == 0x00BD ? 6 : 2;
                if (d.size() < 6 + each || (d.size() - 6) % each != 0)
                    return damaged(fail, "여러 칸 레코드의 길이가 잘못되었습니다 (" + std::to_string(d.size()) + "바이트)");
                const std::size_t n = (d.size() - 6) / each;
                const std::uint16_t from = u16(d, 2), last = u16(d, d.size() - 2);
                // The column span must agree with the item count: a 12-byte blank record has (12 -
                // 6) / 2 = 3 cells, so from column 2 the last must be 4.
                if (std::size_t{last} + 1 != std::size_t{from} + n) return damaged(fail, "여러 칸 레코드의 열 수가 맞지 않습니다");
                for (std::size_t k = 0; k < n; ++k)
                    if (!cell(u16(d, 0), static_cast<std::uint16_t>(from + k))) return false;
                break;
            }
            case 0x0006:   // FORMULA
                // 22 fixed bytes, then the expression whose length is at offset 20.
                if (d.size() < 22 || d.size() < 22 + std::size_t{u16(d, 20)}) return damaged(fail, "수식 레코드의 길이가 잘못되었습니다");
                if (!cell(u16(d, 0), u16(d, 2))) return false;
                formulas_ = true;
                break;
            case 0x0221:   // ARRAY
            case 0x04BC:   // SHRFMLA
            case 0x0236:   // TABLE
                // These records belong to formulas but name no cell of their own, so they only set
                // the flag.
                formulas_ = true;
                break;
            default: break;
            }
        }
        if (!dimension) return damaged(fail, "시트의 범위 레코드가 없습니다");
        // An empty dimension (rowEnd == firstRow or columnEnd == firstColumn) needs no cells;
        // otherwise rowEnd 10 with a largest row index of 8 is damage.
        if (out.rowEnd > out.firstRow && out.columnEnd > out.firstColumn) {
            if (out.cells == 0 || maxRow + 1 != out.rowEnd || std::uint32_t{maxColumn} + 1 != out.columnEnd)
                return damaged(fail, "시트의 범위(" + std::to_string(out.rowEnd) + "행 " + std::to_string(out.columnEnd)
                                         + "열)만큼의 칸이 없습니다");
        }
        // What follows the sheet's end: the stream's end, another sheet, or padding.
        if (pos < s_.size()) {
            bool another = false;
            for (const Sheet& sh : sheets_)
                if (sh.offset == pos) another = true;
            const bool padding = s_.find_first_not_of('\0', pos) == std::string_view::npos;
            if (!another && !padding) return damaged(fail, "워크시트의 끝 레코드 뒤에 레코드가 더 있습니다");
        }
        return true;
    }

    std::string_view s_;
    std::vector<Sheet> sheets_;
    bool sst_ = false;
    // Count of strings the shared-string record declares; meaningful only when sst_ is set.
    std::uint32_t strings_ = 0;
    bool formulas_ = false;
};

}  // namespace

BiffCheck CheckBiffFile(std::string_view fileBytes)
{
    BiffCheck out;
    // The first eight bytes must equal the signature given; otherwise the result keeps its default
    // verdict, Unsupported.
    if (fileBytes.size() < 8 || fileBytes.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        out.reason = "엑셀 97-2003(.xls) 통합 문서가 아닙니다";
        return out;
    }
    Compound doc(fileBytes);
    std::string stream;
    Fail fail{BiffCheck::Verdict::Unsupported, ""};
    if (!doc.workbook(stream, fail)) {
        out.verdict = fail.verdict;
        out.reason = fail.reason;
        return out;
    }
    // Records views stream, which lives through this call.
    return Records(stream).check();
}

}  // namespace sheet
