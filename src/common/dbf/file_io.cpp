/*
 * Keeps a table's bytes recoverable across a crash, and wraps the positioned file calls of the
 * table layer so that every failure becomes an Error. A commit first calls writeJournal for each
 * table, and writeTransactionJournal when several tables commit together; it then overwrites the
 * tables, and removing a journal ends the commit. Later, recoverJournal rolls back a surviving
 * journal or only removes it. Both journal kinds share one sealed format, built by sealed, checked
 * by opened and parsed through Reader. The fault hook and the locking switch are process-wide
 * statics shared by every table.
 */
#include "common/dbf/file_io.h"

#include "common/dbf/field.h"
#include "common/dbf/table.h"
#include "common/fileops.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {
namespace {

// A function-local static, so it exists before any caller needs it. It stays empty until
// Table::setFaultHook stores a hook, and until then fault() does nothing.
std::function<void(std::string_view)>& hook()
{
    static std::function<void(std::string_view)> h;
    return h;
}

// Starts on. When Table::setLocking turns it off, lockExclusive, lockShared and unlock return
// without touching the file.
bool& locking()
{
    static bool on = true;
    return on;
}

// Eight bytes each. The first two open a table journal and a transaction journal; the last closes
// both kinds, so a torn file lacks it.
constexpr std::string_view kJournalMagic("KVJRNL\x01\n", 8);
constexpr std::string_view kTransactionMagic("KVTXJR\x01\n", 8);
constexpr std::string_view kEndMagic("KVJEND\x01\n", 8);

// Little-endian: put64(out, 0x0102) appends 02 01 and six zero bytes, and get64 reads them back in
// the same order.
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

// A 64-bit FNV-1a hash over every byte, enough to tell a torn or mixed file from a complete one.
std::uint64_t checksum(std::string_view s)
{
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// A journal file: magic, fields, checksum and end mark. What lies between is
// read by a cursor that refuses to run past the end.
std::string sealed(std::string body)
{
    // The checksum covers the magic and every field, and the end mark follows it: 16 bytes after
    // the body in all.
    put64(body, checksum(body));
    body += kEndMagic;
    return body;
}

// The body of a complete journal of the given kind; empty when it is torn.
std::string_view opened(std::string_view file, std::string_view magic)
{
    // A file shorter than its magic plus those 16 bytes, of the other kind, or without the end
    // mark reads as torn.
    if (file.size() < magic.size() + 16 || file.substr(0, magic.size()) != magic
        || file.substr(file.size() - kEndMagic.size()) != kEndMagic)
        return {};
    // The hash is taken over everything before the trailing checksum, magic included, matching
    // what sealed hashed.
    const std::string_view body = file.substr(0, file.size() - 16);
    if (get64(file, file.size() - 16) != checksum(body)) return {};
    return body.substr(magic.size());
}

// A cursor over the fields. After one failed read ok stays false, so callers test it once at the
// end.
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
        // A length prefix larger than what is left marks the file as torn instead of reading past
        // the view.
        if (!ok || n > s.size()) return ok = false, std::string();
        std::string v(s.substr(0, n));
        s.remove_prefix(n);
        return v;
    }
};

void putBytes(std::string& out, std::string_view bytes)
{
    put64(out, bytes.size());
    out += bytes;
}

// Writes a journal file at its own name, synced with its folder entry.
void writeSynced(const std::string& path, const std::string& bytes)
{
    // O_TRUNC replaces any leftover of an earlier write at this name. A failed write or sync
    // removes the partial file, so no half journal survives under the name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw Error("저장 기록 파일을 만들 수 없습니다: " + path + " (" + io::systemMessage(errno) + ")");
    try {
        io::pwriteAll(fd, bytes, 0, path);
        io::syncFile(fd, path);
    } catch (...) {
        ::close(fd);
        io::removeQuietly(path);
        throw;
    }
    ::close(fd);
    // Syncing the folder makes the new name itself durable, so the journal exists after a crash
    // before the table changes.
    fileops::syncFolder(path);
}

// The parsed table journal: the original table length, the path of its transaction journal (empty
// for a single table), and the original bytes of each range.
struct TableJournal {
    std::uint64_t length = 0;
    std::string transaction;
    std::vector<io::Range> ranges;
};

bool parseTableJournal(std::string_view file, TableJournal& j)
{
    Reader r{opened(file, kJournalMagic)};
    if (r.s.empty()) return false;
    j.length = r.u64();
    j.transaction = r.bytes();
    const std::uint64_t n = r.u64();
    for (std::uint64_t i = 0; r.ok && i < n; ++i) {
        io::Range range;
        range.offset = r.u64();
        range.bytes = r.bytes();
        j.ranges.push_back(std::move(range));
    }
    // Bytes left over after the last range also count as torn.
    return r.ok && r.s.empty();
}

std::vector<std::string> parseTransactionJournal(std::string_view file)
{
    Reader r{opened(file, kTransactionMagic)};
    std::vector<std::string> names;
    if (r.s.empty()) return names;
    const std::uint64_t n = r.u64();
    for (std::uint64_t i = 0; r.ok && i < n; ++i) names.push_back(r.bytes());
    // Any failure gives an empty list; the caller then finds no child waiting and removes the
    // transaction journal.
    return r.ok ? names : std::vector<std::string>{};
}

bool readIfThere(const std::string& path, std::string& bytes)
{
    return fileops::readWholeFile(path, bytes) == fileops::ReadResult::Ok;
}

// Removes a transaction journal none of whose table journals still waits for it.
void dropTransactionJournalWhenDone(const std::string& path)
{
    std::string bytes;
    if (!readIfThere(path, bytes)) return;
    for (const std::string& name : parseTransactionJournal(bytes)) {
        std::string child;
        TableJournal j;
        // A child keeps the transaction journal only when it still exists, is complete and names
        // this exact path.
        if (readIfThere(name, child) && parseTableJournal(child, j) && j.transaction == path) return;
    }
    io::removeQuietly(path);
    fileops::syncFolder(path);
}

}  // namespace

// Both settings are process-wide and reach every table, not only the one they are called on.
void Table::setFaultHook(std::function<void(std::string_view step)> h) { hook() = std::move(h); }
void Table::setLocking(bool on) { locking() = on; }

namespace io {

void fault(std::string_view step)
{
    if (hook()) hook()(step);
}

std::string systemMessage(int err) { return fileops::systemMessage(err); }
std::string folderOf(const std::string& path) { return fileops::folderOf(path); }
std::string baseName(const std::string& path) { return fileops::baseName(path); }

std::uint64_t fileLength(int fd, const std::string& path)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) throw Error("파일 정보를 읽을 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
    return static_cast<std::uint64_t>(st.st_size);
}

std::string readAll(int fd, const std::string& path)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) throw Error("파일 정보를 읽을 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
    if (!S_ISREG(st.st_mode)) throw Error("일반 파일이 아닙니다: " + path);
    // Sized from fstat. A file that grows after that is read only up to this size; one that
    // shrinks ends the loop early at its break.
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("파일을 읽을 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
        }
        if (n == 0) break;   // the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

void preadExact(int fd, char* buf, std::size_t size, std::uint64_t offset, const std::string& path)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end of the file before size bytes is an error too, reported without a
        // system message.
        if (n <= 0)
            throw Error("파일을 읽을 수 없습니다: " + path + (n < 0 ? " (" + systemMessage(errno) + ")" : ""));
        done += static_cast<std::size_t>(n);
    }
}

std::string preadString(int fd, std::size_t size, std::uint64_t offset, const std::string& path)
{
    std::string out(size, '\0');
    preadExact(fd, out.data(), size, offset, path);
    return out;
}

void pwriteAll(int fd, std::string_view bytes, std::uint64_t offset, const std::string& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Error("파일에 쓸 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
        done += static_cast<std::size_t>(n);
    }
}

void syncFile(int fd, const std::string& path)
{
    // The data and what is needed to read it back (the length), not the times.
    if (::fdatasync(fd) != 0) throw Error("파일을 디스크에 기록할 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
}

void writeAtomically(const std::string& path, std::string_view bytes)
{
    std::string why;
    if (!fileops::writeFileAtomic(path, bytes, &why, [](std::string_view step) { fault(step); })) throw Error(why);
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

bool lockingEnabled() { return locking(); }

// With locking off, no lock is taken and nothing can fail here.
void lockExclusive(int fd, const std::string& path)
{
    std::string why;
    if (locking() && !fileops::lockFile(fd, true, &why)) throw Error(why + ": " + path);
}

void lockShared(int fd, const std::string& path)
{
    std::string why;
    if (locking() && !fileops::lockFile(fd, false, &why)) throw Error(why + ": " + path);
}

void unlock(int fd)
{
    if (locking()) fileops::unlockFile(fd);
}

// A hidden name beside the table: x.dbf gets .x.dbf-journal in the same folder.
std::string journalPath(const std::string& table) { return folderOf(table) + "/." + baseName(table) + "-journal"; }

std::string transactionJournalPath(const std::string& firstTable)
{
    return folderOf(firstTable) + "/." + baseName(firstTable) + "-transaction";
}

// lstat, so any entry at the name counts, a symlink included, even one that points nowhere.
bool journalExists(const std::string& table)
{
    struct stat st {};
    return ::lstat(journalPath(table).c_str(), &st) == 0;
}

void writeJournal(const std::string& table, int fd, const std::vector<Range>& writes,
                  const std::string& transactionJournal)
{
    fault("journal");
    // The length now, before any write, is what recovery cuts the file back to.
    const std::uint64_t length = fileLength(fd, table);
    std::string body(kJournalMagic);
    put64(body, length);
    putBytes(body, transactionJournal);
    std::vector<Range> originals;
    for (const Range& w : writes) {
        if (w.offset >= length) continue;   // past the end: cutting the file back undoes it
        // A write that straddles the end saves only the part inside the file: with length 1000, a
        // 32-byte write at 990 saves 10 bytes, and cutting back to 1000 undoes the other 22.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(w.bytes.size(), length - w.offset));
        originals.push_back({w.offset, preadString(fd, n, w.offset, table)});
    }
    // The count is written after the loop, so the ranges skipped above are not counted.
    put64(body, originals.size());
    for (const Range& r : originals) {
        put64(body, r.offset);
        putBytes(body, r.bytes);
    }
    // The journal and its folder entry are synced before this returns, so the journal is on disk
    // before the caller changes the table.
    writeSynced(journalPath(table), sealed(std::move(body)));
    fault("journaled");
}

void writeTransactionJournal(const std::string& path, const std::vector<std::string>& tableJournals)
{
    fault("transaction");
    std::string body(kTransactionMagic);
    put64(body, tableJournals.size());
    for (const std::string& name : tableJournals) putBytes(body, name);
    writeSynced(path, sealed(std::move(body)));
}

bool recoverJournal(const std::string& table, int fd)
{
    const std::string path = journalPath(table);
    // The caller holds the exclusive lock; no journal means there is nothing to do.
    if (!journalExists(table)) return false;
    std::string bytes;
    if (!readIfThere(path, bytes)) throw Error("저장 기록 파일을 읽을 수 없어 테이블을 되돌리지 못했습니다: " + path);
    TableJournal j;
    const bool complete = parseTableJournal(bytes, j);
    struct stat st {};
    // A complete journal whose named transaction journal cannot be stat'ed belongs to a
    // transaction that committed, so the table is left as it is.
    const bool committed = complete && !j.transaction.empty() && ::stat(j.transaction.c_str(), &st) != 0;
    if (complete && !committed) {
        fault("rollback");
        // Putting the ranges back and cutting the length can be repeated: a crash midway leaves
        // the journal, and the next recovery writes the same bytes again.
        for (const Range& r : j.ranges) pwriteAll(fd, r.bytes, r.offset, table);
        if (::ftruncate(fd, static_cast<off_t>(j.length)) != 0)
            throw Error("테이블 파일의 길이를 되돌릴 수 없습니다: " + table + " (" + systemMessage(errno) + ")");
        syncFile(fd, table);
        fault("rolledback");
    }
    // The table is synced before the journal goes, so removing it never hides an unfinished
    // rollback. A journal already gone counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error("저장 기록 파일을 지울 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
    fileops::syncFolder(path);
    // The last table journal of a transaction to go takes the transaction journal with it.
    if (complete && !j.transaction.empty()) dropTransactionJournalWhenDone(j.transaction);
    return true;
}

void recoverJournal(const std::string& table)
{
    if (!journalExists(table)) return;
    std::string why;
    // why keeps the reason the writable open failed, which the message below reports.
    const int fd = fileops::openRegular(table, O_RDWR, &why);
    if (fd < 0) {
        // Without the right to write, wait for a writer that is still at
        // work: its journal goes when it is done. One left by a writer that
        // died needs someone who may write.
        const int reader = fileops::openRegular(table, O_RDONLY);
        if (reader >= 0) {
            try {
                // A lock failure only ends the wait; the journal check that follows decides the
                // outcome.
                Locked lock(reader, table, false);
            } catch (...) {
            }
            ::close(reader);
            if (!journalExists(table)) return;
        }
        throw Error("중단된 저장을 되돌리지 못했습니다. " + why);
    }
    // Locked releases the exclusive lock before the fd is closed, both on success and on a throw.
    try {
        Locked lock(fd, table, true);
        recoverJournal(table, fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

}  // namespace io
}  // namespace dbf
