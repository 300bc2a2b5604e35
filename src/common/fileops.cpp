/*
 * Provides whole-file operations over POSIX calls and std::filesystem: lookup of a name without
 * regard to case, reading a regular file whole, replacing a file through a temporary file in the
 * same folder, and open-file-description locks. writeFileAtomic writes the temporary under an
 * exclusive lock, fsyncs it, renames it over the target and fsyncs the folder.
 * removeStaleTemporaries deletes only those temporaries whose lock it can take, and both functions
 * build the temporary's name with temporaryPrefix. Failures come back as false or a ReadResult,
 * with an optional Korean message in why; a throw from a step hook is passed on after the
 * temporary is removed.
 */
#include "common/fileops.h"

#include "common/text/cp949.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fileops {
namespace {

// A null why means the caller wants no message, so the text is dropped.
void say(std::string* why, std::string text)
{
    if (why) *why = std::move(text);
}

// pwrite at offsets counted from 0 always puts the bytes at the start of the file, whatever the
// descriptor's position. A short write resumes where it stopped and EINTR retries. A zero-byte
// write becomes EIO so the caller's errno still names a failure.
bool writeAll(int fd, std::string_view bytes)
{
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

// For "data/B.DBF" this gives ".B.DBF.tmp-". writeFileAtomic adds six X's for mkostemp, and
// removeStaleTemporaries matches exactly this prefix plus six characters.
std::string temporaryPrefix(const std::string& target)
{
    std::string prefix(1, '.');
    return prefix.append(baseName(target)).append(".tmp-");
}

}  // namespace

// The exact name is tried first. Otherwise, among the names that match without regard to case, the
// byte-wise smallest wins, so the result does not depend on directory order. An empty folder means
// the current one, and a scan error ends the scan with what was found so far.
std::string findCaseInsensitive(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    const fs::path exact = dir / name;
    if (fs::exists(exact, ec)) return exact.string();
    std::string best;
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

// "a/b/c" gives "a/b", "/x" gives "/" and "x" gives ".".
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string systemMessage(int err) { return std::strerror(err); }

// True when any of the owner, group or other write bits is set.
bool hasWritePermission(unsigned mode) { return (mode & 0222) != 0; }

// errno is saved before the message is built and restored after, because building the strings may
// change it.
int openRegular(const std::string& path, int flags, std::string* why)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int err = errno;
        say(why, "파일을 열 수 없습니다: " + path + " (" + systemMessage(err) + ")");
        errno = err;
        return -1;
    }
    // fstat checks the descriptor that was actually opened, so the file checked is the file used.
    // O_NONBLOCK is cleared afterwards so that later reads and writes block normally.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        say(why, "일반 파일이 아니어서 열지 않았습니다: " + path);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A missing file is detected by stat before the open, so why stays untouched for that case. A file
// removed between the stat and the open is also reported as Missing. bytes is replaced only on
// success, so after a failure the caller's buffer still holds its old contents.
ReadResult readWholeFile(const std::string& path, std::string& bytes, std::string* why)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return ReadResult::Missing;
    const int fd = openRegular(path, O_RDONLY, why);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            say(why, "파일을 읽을 수 없습니다: " + path + " (" + systemMessage(err) + ")");
            return ReadResult::Failed;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    bytes = std::move(data);
    return ReadResult::Ok;
}

// An existing target must be a regular file with a write bit set and must pass access(W_OK);
// otherwise it is refused before any temporary exists. The hook sees "write", "written", "rename"
// and "renamed" in that order. A throw at "written" or "rename" removes the temporary and
// rethrows. A throw at "renamed" leaves the new file in place.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* why, const StepHook& step)
{
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && (!S_ISREG(st.st_mode) || !hasWritePermission(st.st_mode) || ::access(path.c_str(), W_OK) != 0)) {
        say(why, (S_ISREG(st.st_mode) ? "쓰기 권한이 없는 파일이어서 바꾸지 않았습니다: "
                                      : "일반 파일이 아니어서 바꾸지 않았습니다: ")
                     + path);
        return false;
    }
    if (step) step("write");
    // The temporary sits in the target's own folder, so the rename never crosses file systems.
    std::string temp = folderOf(path) + "/" + temporaryPrefix(path) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        say(why, "임시 파일을 만들 수 없습니다: " + temp + " (" + systemMessage(errno) + ")");
        return false;
    }
    // Held until the rename is done: a cleaner never removes a file being written.
    lockFile(fd, true);
    // The replacement keeps the old file's permission bits, including the setuid, setgid and
    // sticky bits. A new file gets 0666 less the umask, and the umask is read by setting it and
    // then restoring it.
    mode_t mode;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Closing the descriptor also drops the lock, so after a failure the temporary is neither held
    // nor left behind.
    const auto fail = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        say(why, what + ": " + path + (err ? " (" + systemMessage(err) + ")" : ""));
        return false;
    };
    if (::fchmod(fd, mode) != 0) return fail("임시 파일의 권한을 정할 수 없습니다", errno);
    if (!writeAll(fd, bytes)) return fail("파일을 쓸 수 없습니다", errno);
    if (::fsync(fd) != 0) return fail("파일을 디스크에 기록할 수 없습니다", errno);
    try {
        if (step) step("written");
        if (step) step("rename");
    } catch (...) {
        fail("", 0);
        throw;
    }
    if (!renameOver(temp, path, why)) return fail("파일을 바꿀 수 없습니다", errno);
    ::close(fd);
    if (step) step("renamed");
    return true;
}

// The source is fsynced through its own descriptor before the rename, and the folder is fsynced
// after it, so both the contents and the new name reach the disk. If the open fails, err holds the
// open's errno.
bool renameOver(const std::string& from, const std::string& target, std::string* why)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) {
        say(why, "파일을 디스크에 기록할 수 없습니다: " + from + " (" + systemMessage(err) + ")");
        errno = err;
        return false;
    }
    if (::rename(from.c_str(), target.c_str()) != 0) {
        const int e = errno;
        say(why, "파일을 바꿀 수 없습니다: " + target + " (" + systemMessage(e) + ")");
        errno = e;
        return false;
    }
    syncFolder(target);
    return true;
}

// Best effort: a folder that cannot be opened, or an fsync that fails, is ignored.
void syncFolder(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Any old backup is removed first because link fails on an existing name. A hard link keeps the
// old contents, since writeFileAtomic later gives path a new file by rename. When linking fails, a
// full copy is made instead.
bool makeBackup(const std::string& path, const std::string& backup)
{
    ::unlink(backup.c_str());
    if (::link(path.c_str(), backup.c_str()) == 0) return true;
    return copyFile(path, backup);
}

// O_NOFOLLOW leaves symbolic links alone, and O_NONBLOCK keeps a FIFO from blocking the open.
// Locks of this kind conflict between separate opens even within one process, so a temporary still
// locked by a running writeFileAtomic is never unlinked.
void removeStaleTemporaries(const std::string& target)
{
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && tryLockFile(fd, true)) ::unlink(path.c_str());
        ::close(fd);
    }
}

bool lockFile(int fd, bool exclusive, std::string* why)
{
    // A zero start and a zero length cover the whole file, including bytes appended later. The
    // call waits for the lock and retries after EINTR.
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno == EINTR) continue;
        say(why, "파일을 잠글 수 없습니다 (" + systemMessage(errno) + ")");
        return false;
    }
    return true;
}

// Returns false at once when another open file description holds a lock that conflicts.
bool tryLockFile(int fd, bool exclusive)
{
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlockFile(int fd)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

// Any read result other than Ok, including Missing, gives false before dst is touched.
bool copyFile(const std::string& src, const std::string& dst)
{
    std::string bytes;
    if (readWholeFile(src, bytes) != ReadResult::Ok) return false;
    return writeFileAtomic(dst, bytes);
}

// is_regular_file follows symbolic links, so a link to a regular file is listed. A folder that
// cannot be read gives an empty list.
std::vector<std::string> listFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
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

// Also true when the folder already existed, because success is judged by is_directory afterwards.
bool createDirectory(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    return !ec && fs::is_directory(path, ec);
}

// False when nothing was removed, which includes a missing file.
bool removeFile(const std::string& path)
{
    std::error_code ec;
    return fs::remove(path, ec);
}

}  // namespace fileops
