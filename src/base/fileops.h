// Whole-file operations of the program: the one careful writer of whole
// files, reading a file without ever blocking on something that is not one,
// advisory locks, case-insensitive lookups, listing in a stable order.
//
// Texts returned through `why` are Korean (UTF-8) and name the file and the
// reason, fit to show the user.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace fileops {

// Path of an entry of folder whose name equals name without regard to ASCII
// case (double-byte characters compared as they are); empty when there is
// none. An exact match wins, then the smallest name.
std::string findCaseInsensitive(const std::string& folder, const std::string& name);
bool existsCaseInsensitive(const std::string& folder, const std::string& name);

// Copies src over dst through a temporary file beside dst and a rename.
// Returns false (and leaves dst as it was) when anything fails.
bool copyFile(const std::string& src, const std::string& dst);

// Regular files of a folder, names only, sorted by name (bytes).
std::vector<std::string> listFiles(const std::string& folder);

bool isDirectory(const std::string& path);
bool exists(const std::string& path);
bool createDirectory(const std::string& path);
bool removeFile(const std::string& path);

std::string folderOf(const std::string& path);   // "." for a bare name
std::string baseName(const std::string& path);
std::string systemMessage(int err);              // strerror text

// Opens path with flags (O_CLOEXEC added; a file O_CREAT makes gets 0666
// less the umask), refusing at once anything that is
// not a regular file (a FIFO, a device, a folder) without blocking on it.
// Returns the descriptor, or -1 with errno set and *why filled; *st (when
// given) gets the file's status as it was opened.
int openRegular(const std::string& path, int flags, std::string* why = nullptr, struct stat* st = nullptr);

// False when the file's permission bits give nobody the right to write it
// (a read-only file): such a file is never written or replaced, whoever runs
// the program.
bool hasWritePermission(unsigned mode);

enum class ReadResult { Ok, Missing, Failed };
// Reads the whole regular file at path. Missing: there is no such file.
// Failed: it exists but cannot be read (permissions, I/O error, not a regular
// file); *why says why.
ReadResult readWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr);

// Step callback of the careful writer (tests hook failures in): "write"
// before the temporary file is written, "written" after it is complete and on
// disk, "rename" before it replaces the target, "renamed" after that. A throw
// leaves the target as it was and no temporary file behind.
using StepHook = std::function<void(std::string_view step)>;

// The careful writer of whole files: bytes go to a new temporary file beside
// path (".<name>.tmp-XXXXXX", with the permissions of the file it replaces,
// flushed to disk), which is renamed over path; then the folder is flushed.
// A target without write permission is refused. False, with path as it was
// and *why filled, when anything fails.
[[nodiscard]] bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* why = nullptr,
                     const StepHook& step = {});

// The last half of the careful writer, for a whole new file that is already
// beside its target (a launcher that was downloaded): flushes it to disk,
// renames it over target and flushes the folder. False, with *why, when it
// cannot; target is then as it was.
[[nodiscard]] bool renameOver(const std::string& from, const std::string& target, std::string* why = nullptr);

// Flushes the folder entries of the folder holding path to disk (renames,
// new and removed files). False (errno set) when the folder could not be
// opened or flushed.
bool syncFolder(const std::string& path);

// Makes a whole new file at path holding bytes, unless a file of that name
// exists: written to a temporary file beside it, flushed, and put in place
// only where no file is (never replacing one, even one made meanwhile by
// another process); then the folder is flushed. Exists: a file was there,
// nothing changed. Failed: *why says why; nothing is left behind.
enum class CreateResult { Created, Exists, Failed };
CreateResult createFileExclusive(const std::string& path, std::string_view bytes, std::string* why = nullptr);

// Makes backup a second name of the file at path (a hard link), or else a
// complete copy of it; replaces an older backup. False when neither works.
[[nodiscard]] bool makeBackup(const std::string& path, const std::string& backup);

// Removes the temporary files the careful writer left beside target when a
// process died while writing them (one still being written is kept: its
// writer holds a lock on it).
void removeStaleTemporaries(const std::string& target);
// The same for every temporary file of the careful writer in a folder.
void removeStaleTemporariesIn(const std::string& folder);
// True for a name the careful writer gives its temporary files.
bool isTemporaryName(std::string_view name);

// Open-file-description locks over a whole file: they exclude every other
// open of the file, in this process or another, and every program that
// honours POSIX advisory locks (a lock another program holds on a single
// record excludes it too). Waits for the lock at most lockWaitLimit(). False,
// with *why, when the lock cannot be taken: errno EWOULDBLOCK and *why
// "다른 프로그램이 사용 중입니다" when another holder kept it all that time
// (exclusive needs a descriptor open for writing).
bool lockFile(int fd, bool exclusive, std::string* why = nullptr);
// How long lockFile waits (a few seconds); tests shorten it. Returns the
// previous limit.
std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds lockWaitLimit();
// The message of a lock another program kept, naming the file.
std::string busyMessage(const std::string& path);
bool tryLockFile(int fd, bool exclusive);   // without waiting
void unlockFile(int fd);

}  // namespace fileops
