/*
 * Keeps the table layer's process-wide settings (the test fault hook, the notice handler and the
 * locking switch) and the POSIX calls the layer builds on. These cover bounded and exact
 * positioned reads, full writes, syncs, locks and file identity. Each setting is a function-local
 * static, built on first use and shared by every table. Each failure becomes a dbf::Error with a
 * Korean message that names the path through shown(). Locks and atomic whole-file writes go to
 * fileops. With locking switched off, the lock calls do nothing and tryLockExclusive reports
 * success.
 */
#include "base/dbf/file_io.h"

#include "base/dbf/field.h"
#include "base/fileops.h"
#include "base/text/cp949.h"

#include <cerrno>
#include <chrono>
#include <iterator>
#include <thread>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {
namespace {

std::function<void(std::string_view)>& hook()
{
    static std::function<void(std::string_view)> h;
    return h;
}

std::function<void(const std::string&)>& noticeHandler()
{
    static std::function<void(const std::string&)> h;
    return h;
}

bool& locking()
{
    static bool on = true;
    return on;
}

// Must be called right after the failed lock call, while errno still holds its value: EWOULDBLOCK
// is read as a lock held by another program and gets the busy message.
[[noreturn]] void throwLockFailure(const std::string& why, const std::string& path)
{
    if (errno == EWOULDBLOCK) throw Error(fileops::busyMessage(path));
    throw Error(why + ": " + io::shown(path));
}

}  // namespace

namespace io {

void setFaultHook(std::function<void(std::string_view step)> h) { hook() = std::move(h); }
void setLocking(bool on) { locking() = on; }

std::function<void(const std::string&)> setNoticeHandler(std::function<void(const std::string&)> handler)
{
    // The previous handler is handed back, so a caller can put it back when done.
    auto previous = std::move(noticeHandler());
    noticeHandler() = std::move(handler);
    return previous;
}

void fault(std::string_view step)
{
    if (hook()) hook()(step);
}

void notify(const std::string& text)
{
    if (noticeHandler()) noticeHandler()(text);
}

std::string shown(const std::string& path) { return txt::nameForMessage(path); }

std::string replacedWhileWriting(const std::string& path)
{
    return "저장하는 동안 다른 프로그램이 " + shown(path)
           + " 파일을 새 파일로 바꾸어 놓아, 저장한 내용이 그 파일에 들어가지 않았습니다. 다시 불러온 뒤 저장하세요.";
}

std::string systemMessage(int err) { return fileops::systemMessage(err); }

std::string le32(std::uint32_t v)
{
    std::string out(4, '\0');
    // Least significant byte first: 0x01020304 gives the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::uint32_t getLE32(std::string_view s, std::size_t at)
{
    // Reads four bytes from at without a bounds check, so the caller must supply at least at + 4
    // bytes.
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}
std::string resolvePath(const std::string& folder, const std::string& fileName)
{
    // An existing name matching in any case wins. Otherwise the name is joined with exactly one
    // slash ("data" and "X.DBF" give "data/X.DBF"), or returned alone when there is no folder.
    const std::string found = fileops::findCaseInsensitive(folder, fileName);
    if (!found.empty()) return found;
    if (folder.empty()) return fileName;
    return folder.back() == '/' ? folder + fileName : folder + "/" + fileName;
}

std::string folderOf(const std::string& path) { return fileops::folderOf(path); }
std::string baseName(const std::string& path) { return fileops::baseName(path); }

std::string realFile(const std::string& path)
{
    struct stat st {};
    // Only a symbolic link is resolved. When lstat or realpath fails, the path comes back
    // unchanged.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out(real);
    std::free(real);
    return out;
}

Identity identityOf(int fd, const std::string& path)
{
    struct statx sx {};
    // statx with AT_EMPTY_PATH asks about the open descriptor itself, not a name that may since
    // point elsewhere.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0)
        throw Error("파일 정보를 읽을 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
    Identity id;
    id.inode = sx.stx_ino;
    // Without a reported birth time both birth fields stay 0, so two identities then compare by
    // inode alone.
    if (sx.stx_mask & STATX_BTIME) {
        id.birthSec = static_cast<std::uint64_t>(sx.stx_btime.tv_sec);
        id.birthNsec = sx.stx_btime.tv_nsec;
    }
    return id;
}

std::uint64_t fileLength(int fd, const std::string& path)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) throw Error("파일 정보를 읽을 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
    return static_cast<std::uint64_t>(st.st_size);
}

bool holdsCountedRecords(int fd, const std::string& path, std::uint64_t headerLength, std::uint64_t recordLength,
                         std::uint32_t& count, std::uint64_t& length)
{
    // Three waits adding up to 100 ms, tried in order before the file is called short.
    constexpr std::chrono::milliseconds waits[] = {std::chrono::milliseconds(5), std::chrono::milliseconds(20),
                                                   std::chrono::milliseconds(75)};
    for (std::size_t attempt = 0;; ++attempt) {
        length = fileLength(fd, path);
        // Computed in 64 bits so that a large count times the record length cannot overflow.
        const std::uint64_t needed = headerLength + std::uint64_t(count) * recordLength;
        if (length >= needed) return true;
        // Only a count one record ahead is a writer caught half way.
        if (attempt == std::size(waits) || count == 0 || length + recordLength < needed) return false;
        std::this_thread::sleep_for(waits[attempt]);
        // The record count sits at offset 4 of the header; the length is read again at the top of
        // the loop.
        const std::string now = readUpTo(fd, 4, 4, path);
        if (now.size() < 4) return false;
        count = getLE32(now, 0);
    }
}

// No dBASE III program reads a file past 2 GB; a header that claims more is
// refused before any memory is asked for (a failed allocation of some
// terabytes is not something to count on).
constexpr std::uint64_t kLargestReadable = std::uint64_t(2) << 30;

void readUpTo(int fd, std::string& out, std::size_t size, std::uint64_t offset, const std::string& path)
{
    const auto tooLarge = [&] {
        return Error("파일이 너무 커서 읽을 수 없습니다 (" + std::to_string(size) + "바이트): " + shown(path));
    };
    // Checked before any memory is asked for; a failed allocation is reported with the same
    // message.
    if (size > kLargestReadable) throw tooLarge();
    try {
        out.resize(size);
    } catch (const std::bad_alloc&) {
        throw tooLarge();
    } catch (const std::length_error&) {
        throw tooLarge();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error("파일을 읽을 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
        // A short read keeps what was read: out is cut to done bytes.
        if (n == 0) break;   // the end of the file (it may have shrunk meanwhile)
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
}

std::string readUpTo(int fd, std::size_t size, std::uint64_t offset, const std::string& path)
{
    std::string out;
    readUpTo(fd, out, size, offset, path);
    return out;
}

std::string readAll(int fd, const std::string& path)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) throw Error("파일 정보를 읽을 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
    if (!S_ISREG(st.st_mode)) throw Error("일반 파일이 아닙니다: " + shown(path));
    return readUpTo(fd, static_cast<std::size_t>(st.st_size), 0, path);
}

void preadExact(int fd, char* buf, std::size_t size, std::uint64_t offset, const std::string& path)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Unlike readUpTo, an end of file before size bytes is an error here, and such a message
        // carries no system reason.
        if (n <= 0)
            throw Error("파일을 읽을 수 없습니다: " + shown(path) + (n < 0 ? " (" + systemMessage(errno) + ")" : ""));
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
        // A write of zero bytes is a failure too, so the loop cannot spin without progress.
        if (n <= 0) throw Error("파일에 쓸 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
        done += static_cast<std::size_t>(n);
    }
}

void syncFile(int fd, const std::string& path)
{
    // The fault step comes before the sync, so a test can fail the save at exactly this point.
    fault("sync");
    // The data and what is needed to read it back (the length), not the times.
    if (::fdatasync(fd) != 0)
        throw Error("파일을 디스크에 기록할 수 없습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
}

void syncFolderOf(const std::string& path)
{
    if (!fileops::syncFolder(path))
        throw Error("폴더를 디스크에 기록할 수 없습니다: " + shown(folderOf(path)) + " (" + systemMessage(errno) + ")");
}

void writeAtomically(const std::string& path, std::string_view bytes)
{
    std::string why;
    // fileops reports its steps through the lambda, which passes them on to the test hook.
    if (!fileops::writeFileAtomic(path, bytes, &why, [](std::string_view step) { fault(step); })) throw Error(why);
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

bool lockingEnabled() { return locking(); }

void lockExclusive(int fd, const std::string& path)
{
    std::string why;
    if (locking() && !fileops::lockFile(fd, true, &why)) throwLockFailure(why, path);
}

void lockShared(int fd, const std::string& path)
{
    std::string why;
    if (locking() && !fileops::lockFile(fd, false, &why)) throwLockFailure(why, path);
}

// Returns at once without waiting; with locking off it reports success.
bool tryLockExclusive(int fd) { return !locking() || fileops::tryLockFile(fd, true); }

void unlock(int fd)
{
    if (locking()) fileops::unlockFile(fd);
}

}  // namespace io
}  // namespace dbf
