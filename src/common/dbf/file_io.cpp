#include "common/dbf/file_io.h"

#include "common/dbf/field.h"
#include "common/dbf/table.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {
namespace {

std::function<void(std::string_view)>& hook()
{
    static std::function<void(std::string_view)> h;
    return h;
}

}  // namespace

void Table::setFaultHook(std::function<void(std::string_view step)> h) { hook() = std::move(h); }

namespace io {

void fault(std::string_view step)
{
    if (hook()) hook()(step);
}

std::string systemMessage(int err) { return std::strerror(err); }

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

std::string readAll(int fd, const std::string& path)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) throw Error("파일 정보를 읽을 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
    if (!S_ISREG(st.st_mode)) throw Error("일반 파일이 아닙니다: " + path);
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

std::string readFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error("파일을 열 수 없습니다: " + path + " (" + systemMessage(errno) + ")");
    try {
        std::string data = readAll(fd, path);
        ::close(fd);
        return data;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

void preadExact(int fd, char* buf, std::size_t size, std::uint64_t offset, const std::string& path)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw Error("파일을 읽을 수 없습니다: " + path + (n < 0 ? " (" + systemMessage(errno) + ")" : ""));
        done += static_cast<std::size_t>(n);
    }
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

std::string writeTemp(const std::string& target, std::string_view bytes)
{
    fault("write");
    std::string tmp = folderOf(target) + "/." + baseName(target) + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw Error("임시 파일을 만들 수 없습니다: " + tmp + " (" + systemMessage(errno) + ")");
    try {
        struct stat st {};
        mode_t mode;
        if (::stat(target.c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(fd, mode) != 0) throw Error("임시 파일의 권한을 정할 수 없습니다: " + tmp);
        pwriteAll(fd, bytes, 0, tmp);
        if (::fsync(fd) != 0) throw Error("임시 파일을 디스크에 기록할 수 없습니다: " + tmp + " (" + systemMessage(errno) + ")");
        if (::close(fd) != 0) {
            removeQuietly(tmp);
            throw Error("임시 파일을 닫을 수 없습니다: " + tmp + " (" + systemMessage(errno) + ")");
        }
    } catch (...) {
        ::close(fd);
        removeQuietly(tmp);
        throw;
    }
    try {
        fault("written");
    } catch (...) {
        removeQuietly(tmp);
        throw;
    }
    return tmp;
}

void renameOver(const std::string& from, const std::string& to)
{
    fault("rename");
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw Error("파일을 바꿀 수 없습니다: " + to + " (" + systemMessage(errno) + ")");
    fault("renamed");
}

void syncFolderOf(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void writeAtomically(const std::string& path, std::string_view bytes)
{
    const std::string tmp = writeTemp(path, bytes);
    try {
        renameOver(tmp, path);
    } catch (...) {
        removeQuietly(tmp);
        throw;
    }
    syncFolderOf(path);
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace io
}  // namespace dbf
