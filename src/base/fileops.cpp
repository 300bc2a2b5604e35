/*
 * Writes whole files by way of a locked, fsynced temporary file beside the target. That temporary
 * is then renamed over the target, or for createFileExclusive put in place only where no file
 * exists. The code also reads whole regular files without blocking on FIFOs, and takes whole-file
 * open-file-description locks with a bounded wait. writeTemporary holds an exclusive lock on each
 * temporary until its descriptor is closed after the rename. removeUnlessHeld deletes a leftover
 * only when it can take that lock itself, so cleanup leaves a file alone while its writer holds
 * it. renameOver fsyncs the file, renames it, then syncFolder fsyncs the folder, so both contents
 * and name reach disk before success is reported.
 */
#include "base/fileops.h"

#include "base/text/cp949.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fileops {
namespace {

// A null why drops the text, so every caller can build its message without checking whether a
// reason was asked for.
void say(std::string* why, std::string text)
{
    if (why) *why = std::move(text);
}

bool writeAll(int fd, std::string_view bytes)
{
    // Writes at explicit offsets counted from 0 with pwrite, so a partial write resumes at done
    // whatever the file position; EINTR retries, a zero-byte write becomes EIO so errno names a
    // failure, and empty bytes return true at once.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// For target "dir/a.txt" this gives ".a.txt.tmp-", which writeTemporary extends with six X's for
// mkostemp and removeStaleTemporaries matches.
std::string temporaryPrefix(const std::string& target)
{
    std::string prefix(1, '.');
    return prefix.append(baseName(target)).append(".tmp-");
}

std::string shown(const std::string& path) { return txt::nameForMessage(path); }

// Process-wide limit in milliseconds, 5000 until setLockWaitLimit changes it; atomic so it can be
// changed while other threads are locking.
std::atomic<long long>& waitLimitMs()
{
    static std::atomic<long long> ms{5000};
    return ms;
}

// Removes the temporary file at path unless its writer still holds it.
void removeUnlessHeld(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO and O_NOFOLLOW keeps it from following a
    // symbolic link; a name that cannot be opened is left alone.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat st {};
    // Only a regular file whose exclusive lock can be taken here is unlinked; the writer's lock
    // makes tryLockFile fail meanwhile, and closing fd drops the lock taken here.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && tryLockFile(fd, true)) ::unlink(path.c_str());
    ::close(fd);
}

// A new temporary file beside path, locked, with the given bytes on disk.
// Returns its descriptor (name in temp), or -1 with *why.
int writeTemporary(const std::string& path, std::string_view bytes, mode_t mode, std::string& temp, std::string* why)
{
    // mkostemp replaces the trailing XXXXXX in place, so temp ends up holding the real name of the
    // file it created.
    temp = folderOf(path) + "/" + temporaryPrefix(path) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        say(why, "임시 파일을 만들 수 없습니다: " + shown(temp) + " (" + systemMessage(errno) + ")");
        return -1;
    }
    // Held until the rename is done: a cleaner never removes a file being written.
    lockFile(fd, true);
    // fail closes fd, which also drops the lock, before unlinking, and names the target path
    // rather than the temporary in the message.
    const auto fail = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        say(why, what + ": " + shown(path) + " (" + systemMessage(err) + ")");
        return -1;
    };
    // Needed because mkostemp creates the file with mode 0600; the mode is set before any bytes
    // are written.
    if (::fchmod(fd, mode) != 0) return fail("임시 파일의 권한을 정할 수 없습니다", errno);
    if (!writeAll(fd, bytes)) return fail("파일을 쓸 수 없습니다", errno);
    // A failed flush removes the temporary, so no caller renames a file whose contents were not
    // stored.
    if (::fsync(fd) != 0) return fail("파일을 디스크에 기록할 수 없습니다", errno);
    return fd;
}

mode_t newFileMode()
{
    // umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
    // the result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string findCaseInsensitive(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    // An empty folder means the current directory.
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    const fs::path exact = dir / name;
    if (fs::exists(exact, ec)) return exact.string();
    std::string best;
    // Without an exact hit every entry is compared and the byte-wise smallest match wins, so
    // "README" beats "Readme" ('E' sorts before 'e') whatever the directory order; an unreadable
    // folder gives an empty result.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (txt::equalsIgnoreCase(n, name) && (best.empty() || n < best)) best = n;
    }
    return best.empty() ? std::string() : (dir / best).string();
}

bool existsCaseInsensitive(const std::string& folder, const std::string& name)
{
    return !findCaseInsensitive(folder, name).empty();
}

std::string folderOf(const std::string& path)
{
    // "a.txt" gives ".", "/a.txt" gives "/", "d/e/a.txt" gives "d/e".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "d/e/a.txt" gives "a.txt"; a path ending in '/' gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string systemMessage(int err) { return std::strerror(err); }

// A write bit for owner, group or others counts: 0444 gives false, 0644 true.
bool hasWritePermission(unsigned mode) { return (mode & 0222) != 0; }

int openRegular(const std::string& path, int flags, std::string* why, struct stat* status)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        // errno is saved before the message is built and restored after, so callers such as
        // readWholeFile can still test it for ENOENT.
        const int err = errno;
        say(why, "파일을 열 수 없습니다: " + shown(path) + " (" + systemMessage(err) + ")");
        errno = err;
        return -1;
    }
    struct stat st {};
    // The type is checked on the opened descriptor, so it describes exactly the file that was
    // opened; anything else is closed and reported as EINVAL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        say(why, "일반 파일이 아니어서 열지 않았습니다: " + shown(path));
        errno = EINVAL;
        return -1;
    }
    // The status flags as asked, without O_NONBLOCK (the access mode is kept
    // by the kernel whatever this names).
    ::fcntl(fd, F_SETFL, flags & (O_APPEND | O_DIRECT | O_NOATIME));
    if (status) *status = st;
    return fd;
}

ReadResult readWholeFile(const std::string& path, std::string& bytes, std::string* why)
{
    const int fd = openRegular(path, O_RDONLY, why);
    // ENOENT survives from openRegular, so only a missing file is Missing; a FIFO (EINVAL) or a
    // permission error is Failed.
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    const auto failed = [&](int err) {
        ::close(fd);
        say(why, "파일을 읽을 수 없습니다: " + shown(path) + " (" + systemMessage(err) + ")");
        return ReadResult::Failed;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed(errno);
    // One read into a buffer of the file's size, and one byte more: a read
    // that comes back short has met the end. A file that grew meanwhile is
    // read on to its end.
    std::string data;
    std::size_t done = 0;
    try {
        // For a 10-byte file the buffer is 11 bytes; a read returning 10 leaves done below 11 but
        // at st_size, so one read ends the loop. A size too large to allocate becomes ENOMEM.
        data.resize(static_cast<std::size_t>(st.st_size) + 1);
    } catch (const std::exception&) {
        return failed(ENOMEM);
    }
    for (;;) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        done += static_cast<std::size_t>(n);
        if (done < data.size()) {
            // Short of what was asked: the end, once the size fstat gave is
            // there (a file system that hands out less goes on being read).
            if (n == 0 || done >= static_cast<std::size_t>(st.st_size)) break;
            continue;
        }
        // The buffer filled, so the file grew: it is enlarged by half plus 4096 bytes (11 becomes
        // 11 + 5 + 4096 = 4112) and reading goes on.
        data.resize(data.size() + data.size() / 2 + 4096);
    }
    ::close(fd);
    // Drops the unused tail so bytes holds exactly what was read.
    data.resize(done);
    bytes = std::move(data);
    return ReadResult::Ok;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* why, const StepHook& step)
{
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    // An existing target must be a regular file, have some write bit set and be writable by this
    // process.
    if (existed && (!S_ISREG(st.st_mode) || !hasWritePermission(st.st_mode) || ::access(path.c_str(), W_OK) != 0)) {
        say(why, (S_ISREG(st.st_mode) ? "쓰기 권한이 없는 파일이어서 바꾸지 않았습니다: "
                                      : "일반 파일이 아니어서 바꾸지 않았습니다: ")
                     + shown(path));
        return false;
    }
    if (step) step("write");
    std::string temp;
    // A replacement keeps the existing file's permission bits, including setuid, setgid and sticky
    // (07777); a new file gets 0666 less the umask.
    const int fd = writeTemporary(path, bytes, existed ? st.st_mode & 07777 : newFileMode(), temp, why);
    if (fd < 0) return false;
    const auto drop = [&] {
        ::close(fd);
        ::unlink(temp.c_str());
    };
    // A hook may throw; the temporary is closed and unlinked before the exception goes on, so the
    // target is untouched and nothing is left.
    try {
        if (step) step("written");
        if (step) step("rename");
    } catch (...) {
        drop();
        throw;
    }
    if (!renameOver(temp, path, why)) {
        // A temporary still present means the rename did not happen, so it is discarded; if it is
        // gone the rename went through and only the folder flush failed, so the new name must not
        // be unlinked.
        if (::access(temp.c_str(), F_OK) == 0) {
            drop();
            return false;
        }
        ::close(fd);   // renamed, but the folder is not known to be on disk
        return false;
    }
    ::close(fd);
    if (step) step("renamed");
    return true;
}

CreateResult createFileExclusive(const std::string& path, std::string_view bytes, std::string* why)
{
    struct stat st {};
    // lstat, so even a dangling symbolic link counts as existing and is never replaced.
    if (::lstat(path.c_str(), &st) == 0) return CreateResult::Exists;
    std::string temp;
    const int fd = writeTemporary(path, bytes, newFileMode(), temp, why);
    if (fd < 0) return CreateResult::Failed;
    // Put in place only where nothing is: two creators cannot both make it.
    int r = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    // Where renameat2 is not supported, link serves instead: it also fails with EEXIST when the
    // name is taken, and on success the temporary name is removed, leaving only the new one.
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
        r = ::link(temp.c_str(), path.c_str());
        if (r == 0) ::unlink(temp.c_str());
    }
    // Read after any fallback, so err describes whichever call set r.
    const int err = errno;
    if (r != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        // Losing to another creator is Exists, not a failure.
        if (err == EEXIST) return CreateResult::Exists;
        say(why, "파일을 만들 수 없습니다: " + shown(path) + " (" + systemMessage(err) + ")");
        return CreateResult::Failed;
    }
    ::close(fd);
    if (!syncFolder(path)) {
        say(why, "파일을 만들었지만 폴더를 디스크에 기록하지 못했습니다: " + shown(path) + " (" + systemMessage(errno) + ")");
        return CreateResult::Failed;
    }
    return CreateResult::Created;
}

bool renameOver(const std::string& from, const std::string& target, std::string* why)
{
    // The file is reopened read-only only to fsync it; if open fails, err keeps open's error.
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) {
        say(why, "파일을 디스크에 기록할 수 없습니다: " + shown(from) + " (" + systemMessage(err) + ")");
        errno = err;
        return false;
    }
    // rename replaces target in one step within a file system; on failure target is unchanged.
    if (::rename(from.c_str(), target.c_str()) != 0) {
        const int e = errno;
        say(why, "파일을 바꿀 수 없습니다: " + shown(target) + " (" + systemMessage(e) + ")");
        errno = e;
        return false;
    }
    // From here target already holds the new contents; false now means only its folder entry may
    // not be on disk.
    if (!syncFolder(target)) {
        const int e = errno;
        say(why, "파일을 바꾸었지만 폴더를 디스크에 기록하지 못했습니다: " + shown(target) + " (" + systemMessage(e) + ")");
        errno = e;
        return false;
    }
    return true;
}

bool syncFolder(const std::string& path)
{
    // A rename changes the directory, so the directory itself is opened and fsynced; errno is kept
    // across close for callers' messages.
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool makeBackup(const std::string& path, const std::string& backup)
{
    ::unlink(backup.c_str());
    if (::link(path.c_str(), backup.c_str()) == 0) return true;
    return copyFile(path, backup);
}

void removeStaleTemporaries(const std::string& target)
{
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names of the prefix plus exactly six characters are candidates: for a.txt,
        // ".a.txt.tmp-" is 11 characters, so 17 in all.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        removeUnlessHeld(it->path().string());
    }
}

bool isTemporaryName(std::string_view name)
{
    // ".<name>.tmp-XXXXXX", XXXXXX as mkstemp makes it
    constexpr std::string_view mark = ".tmp-";
    // The shortest accepted name is a dot, a one-character name, ".tmp-" and six characters: 1 + 1
    // + 5 + 6 = 13.
    if (name.size() < 1 + 1 + mark.size() + 6 || name.front() != '.') return false;
    if (name.substr(name.size() - 6 - mark.size(), mark.size()) != mark) return false;
    // The suffix is made of letters and digits; any other character rejects the name.
    for (char c : name.substr(name.size() - 6))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

void removeStaleTemporariesIn(const std::string& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec))
        if (isTemporaryName(it->path().filename().string())) removeUnlessHeld(it->path().string());
}

std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit)
{
    // exchange returns the old value in the same step, so a test can restore it afterwards.
    return std::chrono::milliseconds(waitLimitMs().exchange(limit.count()));
}

std::chrono::milliseconds lockWaitLimit() { return std::chrono::milliseconds(waitLimitMs().load()); }

std::string busyMessage(const std::string& path)
{
    return "다른 프로그램이 사용 중입니다. 잠시 뒤에 다시 하세요: " + shown(path);
}

namespace {

// The signal that ends a wait for a lock at its limit: a handler that does
// nothing, installed without SA_RESTART, so that the waiting fcntl returns
// EINTR.
int wakeSignal()
{
    static const int sig = [] {
        const int s = SIGRTMIN + 7;
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ::sigaction(s, &sa, nullptr);
        return s;
    }();
    return sig;
}

}  // namespace

bool lockFile(int fd, bool exclusive, std::string* why)
{
    // The non-blocking try comes first, so an uncontended lock never creates a timer; EAGAIN,
    // EACCES and EINTR mean wait, any other error fails at once.
    if (tryLockFile(fd, exclusive)) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
        const int err = errno;
        say(why, "파일을 잠글 수 없습니다 (" + systemMessage(err) + ")");
        errno = err;
        return false;
    }
    // Waited for in the kernel (a waiter gets the lock when it is let go,
    // however busy its holder), but only so long: a holder that never lets
    // go (another program keeping a record locked) ends in a message.
    const auto deadline = std::chrono::steady_clock::now() + lockWaitLimit();
    struct sigevent sev {};
    // SIGEV_THREAD_ID aims the timer's signal at this thread, the one blocked in fcntl, not at any
    // thread of the process.
    sev.sigev_notify = SIGEV_THREAD_ID;
    sev.sigev_signo = wakeSignal();
    sev._sigev_un._tid = static_cast<pid_t>(::gettid());
    timer_t timer {};
    // If no timer can be made the loop polls instead.
    const bool timed = ::timer_create(CLOCK_MONOTONIC, &sev, &timer) == 0;
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    bool locked = false;
    int err = 0;
    for (;;) {
        // The remaining time is recomputed each pass, so after an early EINTR the timer is
        // re-armed only for what is left.
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            // At the deadline one last try is made; if it fails the error is EWOULDBLOCK.
            locked = tryLockFile(fd, exclusive);
            err = EWOULDBLOCK;
            break;
        }
        if (timed) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            struct itimerspec when {};
            when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
            when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
            ::timer_settime(timer, 0, &when, nullptr);
            // The one-shot timer fires at the deadline, fcntl returns EINTR and the loop comes
            // back to the deadline check.
            if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
                locked = true;
                break;
            }
        } else {
            // No timer: poll.
            if (tryLockFile(fd, exclusive)) {
                locked = true;
                break;
            }
            // Busy is turned into EINTR so the shared check below keeps looping, with 2 ms between
            // polls.
            if (errno == EAGAIN || errno == EACCES) errno = EINTR;
            if (errno == EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Any other error, such as EDEADLK or EBADF, ends the wait with that error.
        if (errno != EINTR) {
            err = errno;
            break;
        }
    }
    if (timed) ::timer_delete(timer);
    if (locked) return true;
    if (err == EWOULDBLOCK) {
        say(why, "다른 프로그램이 사용 중입니다");
    } else {
        say(why, "파일을 잠글 수 없습니다 (" + systemMessage(err) + ")");
    }
    errno = err;
    return false;
}

bool tryLockFile(int fd, bool exclusive)
{
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    // OFD locks belong to the open file description, so two separate opens in one process exclude
    // each other; zero l_start and l_len cover the whole file however it grows.
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlockFile(int fd)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool copyFile(const std::string& src, const std::string& dst)
{
    std::string bytes;
    // The whole of src is read into memory; a missing or unreadable src returns false with dst
    // untouched.
    if (readWholeFile(src, bytes) != ReadResult::Ok) return false;
    return writeFileAtomic(dst, bytes);
}

std::vector<std::string> listFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // Entries whose type cannot be read are skipped, and an unreadable folder gives an empty list.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

bool createDirectory(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories makes missing parents; the is_directory check counts an existing folder
    // as success.
    return !ec && fs::is_directory(path, ec);
}

bool removeFile(const std::string& path)
{
    std::error_code ec;
    // False both when nothing was there and on error.
    return fs::remove(path, ec);
}

}  // namespace fileops
