#include "base/dbf/journal.h"

#include "base/fileops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf::io {
namespace {

constexpr std::string_view kPending("KVJRNL\x03\n", 8);
// A journal of the version before, whose appended records were kept whole.
constexpr std::string_view kPendingWhole("KVJRNL\x02\n", 8);
constexpr std::string_view kTransaction("KVTXJR\x02\n", 8);
constexpr std::string_view kEnd("KVJEND\x02\n", 8);
constexpr std::string_view kJournalSuffix("-journal");
constexpr std::string_view kTransactionMark("-transaction-");
constexpr std::string_view kAsideMark("-journal.aside-");
constexpr std::uint64_t kSector = 512;

// ---- encoding ------------------------------------------------------------------------

void put64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t get64(std::string_view s, std::size_t at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// FNV-1a, a byte at a time: the layout hash, and the seal of journals
// written by earlier versions.
std::uint64_t checksum(std::string_view s)
{
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The seal of a journal's body, eight bytes at a step: each step is a
// bijection of the sum so far and the word, so a changed word always
// changes the sum. A journal holds whole record images (a register import
// writes about a megabyte), which the byte-wise sum took a millisecond over.
std::uint64_t sealSum(std::string_view s)
{
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0x243F6A8885A308D3ull ^ s.size();
    const auto mix = [&](std::uint64_t w) {
        h = (h ^ w) * k;
        h ^= h >> 32;
    };
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        mix(w);
    }
    for (; i < s.size(); ++i) mix(static_cast<unsigned char>(s[i]));
    return h;
}

// The sum of a sector's bytes in a journal (at most 512 bytes): four
// independent lanes of eight-byte words, each step a bijection of the lane
// and the word, mixed together at the end with the length.
std::uint64_t sectorSum(std::string_view s)
{
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    const auto mix = [&](std::uint64_t& h, std::uint64_t w) {
        h = (h ^ w) * k;
        h ^= h >> 32;
    };
    std::size_t i = 0;
    for (; i + 32 <= s.size(); i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, s.data() + i, 32);
        mix(lane[0], w[0]);
        mix(lane[1], w[1]);
        mix(lane[2], w[2]);
        mix(lane[3], w[3]);
    }
    std::uint64_t h = s.size();
    for (std::uint64_t l : lane) mix(h, l);
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        mix(h, w);
    }
    for (; i < s.size(); ++i) mix(h, static_cast<unsigned char>(s[i]));
    return h;
}

void putBytes(std::string& out, std::string_view bytes)
{
    put64(out, bytes.size());
    out += bytes;
}

// magic, body length, body, checksum of the body, end mark
std::string seal(std::string_view magic, const std::string& body)
{
    std::string out(magic);
    out.reserve(body.size() + 32);
    put64(out, body.size());
    out += body;
    put64(out, sealSum(body));
    out += kEnd;
    return out;
}

enum class Parsed { Complete, Torn, Foreign };

// What a journal file holds.
Parsed unseal(std::string_view file, std::string_view magic, std::string_view& body)
{
    const std::string_view head = file.substr(0, std::min<std::size_t>(8, file.size()));
    // An empty file or one whose first bytes never reached the disk: made,
    // but its writer died before the journal was complete.
    if (std::all_of(head.begin(), head.end(), [](char c) { return c == '\0'; })) return Parsed::Torn;
    if (head != magic.substr(0, head.size())) return Parsed::Foreign;
    if (file.size() < 16) return Parsed::Torn;
    const std::uint64_t n = get64(file, 8);
    if (n > file.size() - 16 || file.size() - 16 - n < 16) return Parsed::Torn;
    body = file.substr(16, n);
    const std::uint64_t sum = get64(file, 16 + n);
    if ((sum != sealSum(body) && sum != checksum(body)) || file.substr(24 + n) != kEnd) return Parsed::Torn;
    return Parsed::Complete;
}

// A table journal: this version's, or the version before (whose appended
// records are kept whole, as ranges).
Parsed unsealJournal(std::string_view file, std::string_view& body, bool& withAppended)
{
    withAppended = true;
    const Parsed p = unseal(file, kPending, body);
    if (p != Parsed::Foreign) return p;
    withAppended = false;
    return unseal(file, kPendingWhole, body);
}

struct Reader {
    std::string_view s;
    bool ok = true;
    std::uint64_t u64()
    {
        if (s.size() < 8) return ok = false, 0;
        const std::uint64_t v = get64(s, 0);
        s.remove_prefix(8);
        return v;
    }
    std::string bytes()
    {
        const std::uint64_t n = u64();
        if (!ok || n > s.size()) return ok = false, std::string();
        std::string v(s.substr(0, n));
        s.remove_prefix(n);
        return v;
    }
};

std::string encode(const Journal& j)
{
    std::string body;
    std::size_t size = 256 + j.table.size() + j.transaction.size();
    for (const Range& r : j.ranges) size += 24 + r.before.size() + r.after.size();
    body.reserve(size);
    putBytes(body, j.table);
    put64(body, j.identity.inode);
    put64(body, j.identity.birthSec);
    put64(body, j.identity.birthNsec);
    put64(body, j.headerLength);
    put64(body, j.recordLength);
    put64(body, j.layoutHash);
    put64(body, j.oldLength);
    put64(body, j.newLength);
    put64(body, j.oldCount);
    put64(body, j.newCount);
    putBytes(body, j.transaction);
    put64(body, j.ranges.size());
    for (const Range& r : j.ranges) {
        put64(body, r.offset);
        putBytes(body, r.before);
        putBytes(body, r.after);
    }
    put64(body, j.appended ? 1 : 0);
    if (j.appended) {
        put64(body, j.appended->offset);
        put64(body, j.appended->length);
        putBytes(body, j.appended->before);
        put64(body, j.appended->sums.size());
        for (std::uint64_t sum : j.appended->sums) put64(body, sum);
    }
    return body;
}

bool decode(std::string_view body, Journal& j, bool withAppended = true)
{
    Reader r{body};
    j.table = r.bytes();
    j.identity.inode = r.u64();
    j.identity.birthSec = r.u64();
    j.identity.birthNsec = r.u64();
    j.headerLength = r.u64();
    j.recordLength = r.u64();
    j.layoutHash = r.u64();
    j.oldLength = r.u64();
    j.newLength = r.u64();
    j.oldCount = r.u64();
    j.newCount = r.u64();
    j.transaction = r.bytes();
    const std::uint64_t n = r.u64();
    for (std::uint64_t i = 0; r.ok && i < n; ++i) {
        Range range;
        range.offset = r.u64();
        range.before = r.bytes();
        range.after = r.bytes();
        if (range.offset > (1ull << 48) || range.before.size() > range.after.size()) r.ok = false;
        j.ranges.push_back(std::move(range));
    }
    if (withAppended && r.ok && r.u64() == 1) {
        Appended a;
        a.offset = r.u64();
        a.length = r.u64();
        a.before = r.bytes();
        const std::uint64_t sums = r.u64();
        const std::uint64_t sectors = a.length == 0 ? 0 : (a.offset + a.length - 1) / kSector - a.offset / kSector + 1;
        if (!r.ok || a.offset > (1ull << 48) || a.length > (1ull << 40) || sums != sectors || a.before.size() > a.length
            || sums > r.s.size() / 8)
            r.ok = false;
        for (std::uint64_t i = 0; r.ok && i < sums; ++i) a.sums.push_back(r.u64());
        j.appended = std::move(a);
    }
    return r.ok && r.s.empty() && j.recordLength > 0 && j.headerLength >= 32 && j.headerLength <= 0xFFFF
           && j.recordLength <= 0xFFFF;
}

std::string randomTag()
{
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random()));
    return tag;
}

// ---- files ---------------------------------------------------------------------------

enum class Look { Absent, File, Other };

// Looks a name up without following a link; throws when it cannot tell.
Look lookUp(const std::string& path, struct stat& st, const char* doing)
{
    if (::lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? Look::File : Look::Other;
    if (errno == ENOENT) return Look::Absent;
    throw Error(std::string("저장 기록 파일을 확인할 수 없어 ") + doing + ": " + shown(path) + " ("
                + systemMessage(errno) + ")");
}

// Reads a journal file without following a link. Absent: gone meanwhile.
bool readJournalFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        throw Error("저장 기록 파일을 읽을 수 없어 그대로 두었습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
    }
    try {
        bytes = readAll(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

// The journal can be removed once it is applied: the folder lets this
// process remove names.
void requireRemovable(const std::string& journal, const std::string& table)
{
    const std::string folder = folderOf(journal);
    struct stat dir {}, file {};
    bool ok = ::access(folder.c_str(), W_OK | X_OK) == 0;
    int err = errno;
    if (ok && ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && ::lstat(journal.c_str(), &file) == 0
        && file.st_uid != ::geteuid() && dir.st_uid != ::geteuid()) {
        ok = false;
        err = EPERM;
    }
    if (!ok)
        throw JournalStuck("중단된 저장의 기록 파일(" + shown(baseName(journal)) + ")을 지울 수 없어 되돌리지 않았습니다 (폴더 "
                           + shown(folder) + "에 쓰기 권한이 없습니다: " + systemMessage(err) + "). " + shown(table)
                           + " 파일을 읽기 전용으로, 저장 전의 내용으로 엽니다.");
}

// Moves a journal that does not belong to its table out of the way (never
// applied, never used to remove anything) and says so.
void setAside(const std::string& journal, const std::string& table, const std::string& why)
{
    const std::string folder = folderOf(journal);
    const std::string prefix = folder + "/." + baseName(table) + std::string(kAsideMark);
    std::string aside;
    for (int attempt = 0;; ++attempt) {
        aside = prefix + randomTag();
        if (::renameat2(AT_FDCWD, journal.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) break;
        if (errno == EEXIST && attempt < 8) continue;
        if (errno == ENOENT) return;
        throw Error("맞지 않는 저장 기록 파일을 옮길 수 없어 " + shown(table) + " 파일을 그대로 두었습니다: " + shown(journal)
                    + " (" + systemMessage(errno) + ")");
    }
    notify("저장 기록 파일 " + shown(baseName(journal)) + "이(가) " + shown(table) + " 파일의 것이 아니어서 (" + why
           + ") 적용하지 않고 " + shown(baseName(aside)) + "(으)로 옮겨 두었습니다.");
}

// The field boundaries of a record (the deletion flag first) from the
// field descriptors of a header; one unit of the whole record when they do
// not describe it.
std::vector<std::pair<std::size_t, std::size_t>> recordUnits(std::string_view header, std::size_t headerLength,
                                                             std::size_t recordLength)
{
    std::vector<std::pair<std::size_t, std::size_t>> units{{0, 1}};
    std::size_t at = 1;
    for (std::size_t pos = 32; pos + 32 <= std::min(header.size(), headerLength) && header[pos] != '\x0D'; pos += 32) {
        const std::size_t width = static_cast<unsigned char>(header[pos + 16]);
        if (width == 0) break;
        units.push_back({at, width});
        at += width;
    }
    if (at != recordLength) return {{0, recordLength}};
    return units;
}

// ---- the rollback plan ---------------------------------------------------------------

struct Current {
    std::function<std::string(std::uint64_t, std::size_t)> read;   // up to n bytes at an offset
    std::uint64_t length = 0;
};

struct Plan {
    std::vector<std::pair<std::uint64_t, std::string>> writes;
    std::optional<std::uint64_t> cutTo;
    std::vector<std::uint64_t> kept;   // records left as another program wrote them
};

// True when now is what a write of after over before, torn at a sector
// boundary of the file, can leave (either side first).
bool tornBetween(std::string_view now, std::string_view before, std::string_view after, std::uint64_t fileOffset)
{
    if (now.size() != before.size() || now.size() != after.size()) return false;
    for (std::uint64_t b = (fileOffset / kSector + 1) * kSector; b < fileOffset + now.size(); b += kSector) {
        const std::size_t p = static_cast<std::size_t>(b - fileOffset);
        if ((now.substr(0, p) == after.substr(0, p) && now.substr(p) == before.substr(p))
            || (now.substr(0, p) == before.substr(0, p) && now.substr(p) == after.substr(p)))
            return true;
    }
    return false;
}

Plan planRollback(const Journal& j, const std::vector<std::pair<std::size_t, std::size_t>>& units, const Current& cur)
{
    Plan plan;
    const std::uint64_t hl = j.headerLength, rl = j.recordLength;
    const std::uint64_t oldRecordsEnd = hl + j.oldCount * rl;
    const std::string countNow = cur.read(4, 4);
    const bool countOurs = countNow == le32(j.oldCount) || countNow == le32(j.newCount);
    bool appended = false, tailOurs = true, appendedOurs = true;
    std::vector<std::uint64_t> ourAppended;
    std::vector<std::pair<std::uint64_t, std::string>> oldTail;   // bytes of the old file after its records

    // A unit is the commit's when it holds the before- or the after-image,
    // or a write of one over the other torn at a sector boundary.
    const auto ours = [](std::string_view now, std::string_view before, std::string_view after, std::uint64_t at) {
        return now == before || now == after || tornBetween(now, before, after, at);
    };

    for (const Range& r : j.ranges) {
        if (r.offset < hl) {
            if (r.offset == 4 && r.after.size() == 4) appended = true;   // the count, settled below
            continue;
        }
        if (r.offset >= oldRecordsEnd) {
            appended = true;
            if (!r.before.empty()) oldTail.push_back({r.offset, r.before});   // what the appended records covered
        }
        for (std::size_t idx = 0; idx < r.after.size();) {
            const std::uint64_t off = r.offset + idx;
            const std::string_view after = std::string_view(r.after).substr(idx);
            const std::string_view before =
                idx < r.before.size() ? std::string_view(r.before).substr(idx) : std::string_view();
            if ((off - hl) % rl != 0 || after.size() < rl) {
                // Bytes after the records (the end-of-file byte): the commit's
                // when they are what it found or wrote, or gone.
                const std::string now = cur.read(off, after.size());
                if (!now.empty() && now != before.substr(0, now.size()) && now != after.substr(0, now.size()))
                    tailOurs = false;
                break;
            }
            const std::uint64_t rec = (off - hl) / rl;
            const std::string_view a = after.substr(0, rl);
            const std::string now = cur.read(off, rl);
            if (rec < j.oldCount && before.size() >= rl) {
                const std::string_view b = before.substr(0, rl);
                if (now == b) {
                    // untouched
                } else if (now.size() < rl) {
                    plan.kept.push_back(rec);   // gone: the file was cut (a pack, a zap)
                } else {
                    bool all = true;
                    for (const auto& [at, n] : units)
                        all = all && ours(std::string_view(now).substr(at, n), b.substr(at, n), a.substr(at, n), off + at);
                    if (all) plan.writes.push_back({off, std::string(b)});
                    else plan.kept.push_back(rec);
                }
            } else {
                appended = true;
                // Appended by the commit: nothing stood there before.
                if (!now.empty()) {
                    bool all = true;
                    for (const auto& [at, n] : units) {
                        if (at >= now.size()) break;
                        const std::string_view piece = std::string_view(now).substr(at, std::min(n, now.size() - at));
                        all = all && (piece == a.substr(at, piece.size())
                                      || std::all_of(piece.begin(), piece.end(), [](char c) { return c == '\0'; }));
                    }
                    if (!all) {
                        appendedOurs = false;
                        plan.kept.push_back(rec);
                    } else if (now.size() == rl) {
                        ourAppended.push_back(off);
                    }
                }
            }
            idx += static_cast<std::size_t>(rl);
        }
    }
    if (j.appended) {
        // The records the commit appended, told apart from another program's
        // sector by sector: a sector is the commit's when it holds what the
        // commit wrote there (its sum), or what was there before, or nothing
        // yet (all zero; a write torn at a sector boundary is so).
        const Appended& a = *j.appended;
        appended = true;
        if (!a.before.empty()) oldTail.push_back({a.offset, a.before});
        const std::string now = cur.read(a.offset, static_cast<std::size_t>(a.length));
        // The piece of now at from holds nothing yet, or what was there before.
        const auto emptyOrBefore = [&](std::size_t from, std::string_view piece) {
            return std::all_of(piece.begin(), piece.end(), [](char c) { return c == '\0'; })
                   || (from < a.before.size() && piece == std::string_view(a.before).substr(from, piece.size()));
        };
        const auto sectorIsOurs = [&](std::size_t k, std::size_t from, std::size_t to) {
            if (from >= now.size()) return true;
            const std::string_view piece = std::string_view(now).substr(from, std::min(to, now.size()) - from);
            if (emptyOrBefore(from, piece)) return true;
            return piece.size() == to - from && k < a.sums.size() && sectorSum(piece) == a.sums[k];
        };
        // With the bytes the commit wrote at hand, a record is the commit's
        // when each of its fields holds what the commit wrote there, what was
        // there before, or nothing yet.
        const bool withImage = a.image.size() == a.length;
        const auto matches = [&](std::size_t from, std::size_t to) {
            const std::string_view piece = std::string_view(now).substr(from, to - from);
            return piece == a.image.substr(from, piece.size()) || emptyOrBefore(from, piece);
        };
        const auto recordOurs = [&](std::size_t idx, std::size_t present) {
            for (const auto& [at, n] : units) {
                if (at >= present) break;
                if (!matches(idx + at, idx + std::min(at + n, present))) return false;
            }
            return true;
        };
        // Which sectors (pieces of the appended bytes) are the commit's.
        std::vector<char> oursAt;
        for (std::size_t from = 0; from < a.length;) {
            const std::size_t to = static_cast<std::size_t>(
                std::min<std::uint64_t>((a.offset + from) / kSector * kSector + kSector - a.offset, a.length));
            oursAt.push_back(sectorIsOurs(oursAt.size(), from, to));
            from = to;
        }
        const auto piecesOurs = [&](std::size_t from, std::size_t to) {
            const std::size_t first = static_cast<std::size_t>((a.offset + from) / kSector - a.offset / kSector);
            const std::size_t last = static_cast<std::size_t>((a.offset + to - 1) / kSector - a.offset / kSector);
            for (std::size_t k = first; k <= last && k < oursAt.size(); ++k)
                if (!oursAt[k]) return false;
            return true;
        };
        std::size_t idx = 0;
        for (; idx + rl <= a.length; idx += static_cast<std::size_t>(rl)) {
            const std::uint64_t off = a.offset + idx;
            if (idx >= now.size()) break;
            const std::size_t present = std::min<std::size_t>(static_cast<std::size_t>(rl), now.size() - idx);
            const std::uint64_t rec = (off - hl) / rl;
            if (withImage ? !recordOurs(idx, present) : !piecesOurs(idx, idx + present)) {
                appendedOurs = false;
                plan.kept.push_back(rec);
            } else if (present == rl) {
                ourAppended.push_back(off);
            }
        }
        // The bytes after the records (the end-of-file byte).
        if (idx < a.length && idx < now.size()) {
            const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(a.length), now.size());
            if (withImage ? !matches(idx, end) : !piecesOurs(idx, end)) tailOurs = false;
        }
    }
    if (!appended) return plan;

    if (appendedOurs && tailOurs && countOurs && cur.length <= j.newLength && cur.length >= oldRecordsEnd) {
        // Nothing but the commit's records after the old ones: cut them off.
        if (cur.length > j.oldLength) plan.cutTo = j.oldLength;
        if (countNow != le32(j.oldCount)) plan.writes.push_back({4, le32(j.oldCount)});
        for (const auto& [off, bytes] : oldTail) {
            if (off >= j.oldLength) continue;
            const std::string old = bytes.substr(0, static_cast<std::size_t>(j.oldLength - off));
            if (cur.read(off, old.size()) != old) plan.writes.push_back({off, old});
        }
        return plan;
    }
    // Another program's bytes follow or replaced them: the commit's records
    // are marked deleted, and the count made to agree with the records there.
    for (std::uint64_t off : ourAppended) plan.writes.push_back({off, "*"});
    if (countNow.size() == 4 && cur.length >= hl) {
        const std::uint64_t present = (cur.length - hl) / rl;
        const std::uint64_t count = getLE32(countNow, 0);
        if (count > present) plan.writes.push_back({4, le32(present)});
    }
    return plan;
}

std::string recordList(const std::vector<std::uint64_t>& records)
{
    std::vector<std::uint64_t> sorted = records;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string out;
    const std::size_t shownCount = std::min<std::size_t>(sorted.size(), 20);
    for (std::size_t i = 0; i < shownCount; ++i) out += (i ? ", " : "") + std::to_string(sorted[i] + 1);
    if (sorted.size() > shownCount) out += " 외 " + std::to_string(sorted.size() - shownCount) + "개";
    return out;
}

void reportKept(const std::string& table, const Plan& plan)
{
    if (plan.kept.empty()) return;
    notify("다른 프로그램이 " + shown(table) + " 파일의 레코드 " + recordList(plan.kept)
           + "을(를) 바꾸었습니다. 중단된 저장을 이 레코드에서는 되돌리지 않고 그대로 두었습니다.");
}

// The rollback of j in the table open at fd (exclusively locked).
void applyRollback(const std::string& table, int fd, const Journal& j)
{
    const std::string header = readUpTo(fd, static_cast<std::size_t>(j.headerLength), 0, table);
    Current cur;
    cur.length = fileLength(fd, table);
    cur.read = [&](std::uint64_t off, std::size_t n) { return readUpTo(fd, n, off, table); };
    const Plan plan = planRollback(j, recordUnits(header, j.headerLength, j.recordLength), cur);
    fault("rollback");
    for (const auto& [off, bytes] : plan.writes) pwriteAll(fd, bytes, off, table);
    if (plan.cutTo && ::ftruncate(fd, static_cast<off_t>(*plan.cutTo)) != 0)
        throw Error("테이블 파일의 길이를 되돌릴 수 없습니다: " + shown(table) + " (" + systemMessage(errno) + ")");
    syncFile(fd, table);
    fault("rolledback");
    reportKept(table, plan);
}

// Why j does not belong to the table at fd; empty when it does.
std::string mismatch(const Journal& j, const std::string& table, const Identity& id, std::string_view header)
{
    if (j.table != baseName(table)) return "다른 파일 " + shown(j.table) + "의 기록입니다";
    if (!(j.identity == id)) return "그 뒤 다른 프로그램이 파일을 새로 썼거나 다른 곳에서 옮겨 온 파일입니다";
    if (header.size() < j.headerLength || getLE32(header, 8) != (j.headerLength | j.recordLength << 16)
        || layoutHash(header, static_cast<std::size_t>(j.headerLength)) != j.layoutHash)
        return "그 뒤 파일의 형식이 바뀌었습니다";
    if (!j.transaction.empty() && !isTransactionJournalName(j.transaction)) return "함께 저장한 기록의 이름이 잘못되었습니다";
    return {};
}

enum class Transaction { None, Open, Committed };

Transaction transactionState(const Journal& j, const std::string& folder)
{
    if (j.transaction.empty()) return Transaction::None;
    struct stat st {};
    return lookUp(folder + "/" + j.transaction, st, "그대로 두었습니다") == Look::Absent ? Transaction::Committed
                                                                                      : Transaction::Open;
}

// Removes a transaction journal that no pending table journal beside it
// names any more. A journal that cannot be read keeps it.
void dropTransactionWhenDone(const std::string& path)
{
    const std::string folder = folderOf(path), name = baseName(path);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (tableOfJournal(entry).empty()) continue;
        std::string bytes;
        try {
            if (!readJournalFile(folder + "/" + entry, bytes)) continue;
        } catch (const Error&) {
            return;
        }
        std::string_view body;
        Journal j;
        bool withAppended = true;
        if (unsealJournal(bytes, body, withAppended) == Parsed::Complete && decode(body, j, withAppended)
            && j.transaction == name)
            return;
    }
    if (ec) return;
    ::unlink(path.c_str());
}

}  // namespace

// ---- names ---------------------------------------------------------------------------

std::string journalPath(const std::string& table)
{
    return folderOf(table) + "/." + baseName(table) + std::string(kJournalSuffix);
}

std::string tableOfJournal(std::string_view name)
{
    if (name.size() <= 1 + kJournalSuffix.size() || name.front() != '.'
        || name.substr(name.size() - kJournalSuffix.size()) != kJournalSuffix)
        return {};
    return std::string(name.substr(1, name.size() - 1 - kJournalSuffix.size()));
}

bool isTransactionJournalName(std::string_view name)
{
    if (name.size() < 1 + 1 + kTransactionMark.size() + 16 || name.front() != '.' || name.find('/') != std::string_view::npos)
        return false;
    const std::string_view tag = name.substr(name.size() - 16);
    if (name.substr(name.size() - 16 - kTransactionMark.size(), kTransactionMark.size()) != kTransactionMark) return false;
    return std::all_of(tag.begin(), tag.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string newTransactionJournalPath(const std::string& firstTable)
{
    return folderOf(firstTable) + "/." + baseName(firstTable) + std::string(kTransactionMark) + randomTag();
}

bool isLayerFileName(std::string_view name)
{
    return !tableOfJournal(name).empty() || isTransactionJournalName(name)
           || (name.size() > 1 && name.front() == '.' && name.find(kAsideMark) != std::string_view::npos);
}

std::vector<std::uint64_t> sectorSums(std::uint64_t offset, std::string_view bytes)
{
    std::vector<std::uint64_t> sums;
    sums.reserve(bytes.size() / kSector + 2);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>((offset + at) / kSector * kSector + kSector - (offset + at), bytes.size() - at));
        sums.push_back(sectorSum(bytes.substr(at, n)));
        at += n;
    }
    return sums;
}

std::uint64_t layoutHash(std::string_view header, std::size_t headerLength)
{
    if (header.size() < headerLength || headerLength < 32) return 0;
    std::string bytes(header.substr(8, 4));
    bytes += header.substr(32, headerLength - 32);
    return checksum(bytes);
}

// ---- writing ------------------------------------------------------------------------

namespace {

// Makes the file at path (where none is) holding bytes, then puts it and its
// name on disk. Throws Error, leaving no file behind.
void writeNewFile(const std::string& path, std::string_view bytes, mode_t createMode, std::optional<mode_t> chmodTo = {})
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
    if (fd < 0) throw Error("저장 기록 파일을 만들 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
    try {
        if (chmodTo && ::fchmod(fd, *chmodTo) != 0) { /* keeps createMode */ }
        pwriteAll(fd, bytes, 0, path);
        syncFile(fd, path);
        syncFolderOf(path);   // its name too
    } catch (...) {
        ::close(fd);
        removeQuietly(path);
        throw;
    }
    ::close(fd);
}

}  // namespace

void writeJournal(const std::string& table, unsigned mode, const Journal& j)
{
    fault("journal");
    // Whoever may write the table may read its journal after a crash. The
    // journal and its name are on disk before the table changes.
    writeNewFile(journalPath(table), seal(kPending, encode(j)), 0600, static_cast<mode_t>(mode & 0666));
    fault("journaled");
}

void writeTransactionJournal(const std::string& path, const std::vector<std::string>& tableJournals)
{
    fault("transaction");
    std::string body;
    put64(body, tableJournals.size());
    for (const std::string& name : tableJournals) putBytes(body, name);
    writeNewFile(path, seal(kTransaction, body), 0644);
}

// ---- recovery ------------------------------------------------------------------------

JournalState peekJournal(const std::string& table)
{
    struct stat st {};
    return lookUp(journalPath(table), st, "테이블을 열지 않았습니다") == Look::Absent ? JournalState::None
                                                                                   : JournalState::Pending;
}

namespace {

void resolve(const std::string& table, int fd)
{
    const std::string path = journalPath(table);
    struct stat st {};
    const Look look = lookUp(path, st, "테이블을 그대로 두었습니다");
    if (look == Look::Absent) return;
    if (look == Look::Other) return setAside(path, table, "일반 파일이 아닙니다");
    std::string bytes;
    if (!readJournalFile(path, bytes)) return;
    std::string_view body;
    bool withAppended = true;
    switch (unsealJournal(bytes, body, withAppended)) {
    case Parsed::Torn:
        // Its writer died before the table changed.
        requireRemovable(path, table);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw Error("저장 기록 파일을 지울 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
        return;
    case Parsed::Foreign:
        return setAside(path, table, "이 프로그램의 기록 형식이 아닙니다");
    case Parsed::Complete:
        break;
    }
    Journal j;
    if (!decode(body, j, withAppended)) return setAside(path, table, "기록 내용이 맞지 않습니다");
    const std::string header = readUpTo(fd, static_cast<std::size_t>(j.headerLength), 0, table);
    const std::string why = mismatch(j, table, identityOf(fd, table), header);
    if (!why.empty()) return setAside(path, table, why);
    const Transaction tx = transactionState(j, folderOf(table));
    requireRemovable(path, table);
    if (tx != Transaction::Committed) applyRollback(table, fd, j);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error("저장 기록 파일을 지울 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
    if (tx == Transaction::Open) dropTransactionWhenDone(folderOf(table) + "/" + j.transaction);
}

}  // namespace

void recoverLocked(const std::string& table, int fd) { resolve(table, fd); }

void rollBack(const std::string& table, int fd, const Journal& j) { applyRollback(table, fd, j); }

bool recoverJournal(const std::string& table)
{
    if (peekJournal(table) == JournalState::None) return true;
    std::string why;
    const int fd = fileops::openRegular(table, O_RDWR, &why);
    if (fd < 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) return false;
        throw Error("중단된 저장을 되돌리지 못했습니다. " + why);
    }
    try {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && !fileops::hasWritePermission(st.st_mode)) {
            ::close(fd);
            return false;
        }
        Locked lock(fd, table, true);
        resolve(table, fd);
    } catch (const JournalStuck&) {
        ::close(fd);
        return false;
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

void viewBefore(const std::string& table, int fd, std::string& image)
{
    const std::string path = journalPath(table);
    std::string bytes;
    struct stat st {};
    if (lookUp(path, st, "테이블을 열지 않았습니다") != Look::File || !readJournalFile(path, bytes)) return;
    std::string_view body;
    Journal j;
    bool withAppended = true;
    if (unsealJournal(bytes, body, withAppended) != Parsed::Complete || !decode(body, j, withAppended)) return;
    if (!mismatch(j, table, identityOf(fd, table), image).empty()) return;
    if (transactionState(j, folderOf(table)) == Transaction::Committed) return;
    Current cur;
    cur.length = image.size();
    cur.read = [&](std::uint64_t off, std::size_t n) {
        return off >= image.size() ? std::string() : image.substr(static_cast<std::size_t>(off), n);
    };
    const Plan plan = planRollback(j, recordUnits(image, j.headerLength, j.recordLength), cur);
    for (const auto& [off, b] : plan.writes) {
        if (image.size() < off + b.size()) image.resize(static_cast<std::size_t>(off + b.size()));
        image.replace(static_cast<std::size_t>(off), b.size(), b);
    }
    if (plan.cutTo && *plan.cutTo < image.size()) image.resize(static_cast<std::size_t>(*plan.cutTo));
}

void resolveLeftoversIn(const std::string& folderPath)
{
    const std::string folder = folderPath.empty() ? std::string(".")
                               : folderPath.size() > 1 && folderPath.back() == '/'
                                   ? folderPath.substr(0, folderPath.size() - 1)
                                   : folderPath;
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        notify("폴더를 읽을 수 없어 중단된 저장을 확인하지 못했습니다: " + shown(folder) + " (" + ec.message() + ")");
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string tableName = tableOfJournal(name);
        if (tableName.empty()) continue;
        const std::string table = folder + "/" + tableName, journal = folder + "/" + name;
        try {
            struct stat st {};
            if (::lstat(table.c_str(), &st) != 0 && errno == ENOENT) {
                setAside(journal, table, "테이블 파일이 없습니다");
                continue;
            }
            if (!recoverJournal(table)) {
                try {
                    requireRemovable(journal, table);
                    notify("중단된 저장을 되돌리지 못했습니다: 테이블 파일에 쓸 권한이 없습니다: " + shown(table));
                } catch (const JournalStuck& e) {
                    notify(e.what());
                }
            }
        } catch (const Error& e) {
            notify(e.what());
        }
    }
    for (const std::string& name : names)
        if (isTransactionJournalName(name)) dropTransactionWhenDone(folder + "/" + name);
    fileops::removeStaleTemporariesIn(folder);
}

}  // namespace dbf::io
