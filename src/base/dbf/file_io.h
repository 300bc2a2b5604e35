// Binary file access of the table layer (internal): whole-file reads,
// positioned reads and writes, locks, and the notices of the layer. Every
// failure is a dbf::Error with a Korean message; names in messages go
// through shown().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf::io {

// The hooks behind Table::setFaultHook, Table::setLocking and
// dbf::setNoticeHandler (table.h), kept here with the calls that use them.
void setFaultHook(std::function<void(std::string_view step)> hook);
void setLocking(bool on);
std::function<void(const std::string&)> setNoticeHandler(std::function<void(const std::string&)> handler);

// Calls the fault hook of the tests, when one is set, with the step name.
void fault(std::string_view step);

// Passes a notice (Korean, UTF-8) to the handler the program installed.
void notify(const std::string& text);

// A path or file name fit for a message.
std::string shown(const std::string& path);

// The message of a run of writes whose file another program replaced (put a
// new file at its path) meanwhile: the writes went to the old file.
std::string replacedWhileWriting(const std::string& path);

// Reads the whole file that fd refers to.
std::string readAll(int fd, const std::string& path);
// Reads at most size bytes at offset (fewer at the end of the file); the
// second form into out, reusing its memory.
std::string readUpTo(int fd, std::size_t size, std::uint64_t offset, const std::string& path);
void readUpTo(int fd, std::string& out, std::size_t size, std::uint64_t offset, const std::string& path);
void preadExact(int fd, char* buf, std::size_t size, std::uint64_t offset, const std::string& path);
std::string preadString(int fd, std::size_t size, std::uint64_t offset, const std::string& path);
void pwriteAll(int fd, std::string_view bytes, std::uint64_t offset, const std::string& path);
void syncFile(int fd, const std::string& path);
// Flushes the folder holding path (a new or removed name); throws when it cannot.
void syncFolderOf(const std::string& path);
std::uint64_t fileLength(int fd, const std::string& path);

// Whether the dBASE file at fd holds every record its header counts
// (count, as read by the caller). A count one ahead of the records is what
// another program leaves for a moment when it writes the count before the
// record it appends: the count and the length are read again after short
// waits (a tenth of a second in all) before the file is called short. count
// and length are the last ones read.
bool holdsCountedRecords(int fd, const std::string& path, std::uint64_t headerLength, std::uint64_t recordLength,
                         std::uint32_t& count, std::uint64_t& length);

// Whole file through the careful writer of fileops (fault steps "write",
// "written", "rename", "renamed").
void writeAtomically(const std::string& path, std::string_view bytes);
// Removes a file, ignoring errors.
void removeQuietly(const std::string& path);

// dbf::resolvePath (table.h): fileName inside folder without regard to case.
std::string resolvePath(const std::string& folder, const std::string& fileName);
std::string folderOf(const std::string& path);
std::string baseName(const std::string& path);
std::string systemMessage(int err);

// The little-endian 32-bit numbers of a dBASE header (the record count).
std::string le32(std::uint32_t v);
std::uint32_t getLE32(std::string_view s, std::size_t at);

// The file a path names: the target of a symbolic link (so that locks,
// journals and identity checks are those of the real file, whoever opens it
// by which name), else the path itself.
std::string realFile(const std::string& path);

// Identity of a file that survives the folder being moved or mounted
// elsewhere: its inode number and, where the file system keeps it, its
// birth time (an inode number may be used again by a new file).
struct Identity {
    std::uint64_t inode = 0, birthSec = 0, birthNsec = 0;
    bool operator==(const Identity&) const = default;
};
Identity identityOf(int fd, const std::string& path);

// Locks of the table layer: off only for measurements. A lock that another
// holder keeps beyond the wait limit of fileops throws Error naming the file
// ("다른 프로그램이 사용 중입니다").
bool lockingEnabled();
void lockExclusive(int fd, const std::string& path);
void lockShared(int fd, const std::string& path);
bool tryLockExclusive(int fd);
void unlock(int fd);

// Unlocks on leaving a scope.
class Locked {
public:
    Locked(int fd, const std::string& path, bool exclusive) : fd_(fd)
    {
        exclusive ? lockExclusive(fd, path) : lockShared(fd, path);
    }
    ~Locked() { unlock(fd_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    int fd_;
};

}  // namespace dbf::io
