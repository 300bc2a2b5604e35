// Binary file access of the table layer (internal): whole-file reads,
// positioned reads and writes, and the temporary-file-and-rename writing of
// whole files. Every failure is a dbf::Error with a Korean message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbf::io {

// Calls the fault hook of the tests, when one is set, with the step name.
void fault(std::string_view step);

// Reads the whole file that fd refers to.
std::string readAll(int fd, const std::string& path);
// Reads the whole file at path.
std::string readFile(const std::string& path);
void preadExact(int fd, char* buf, std::size_t size, std::uint64_t offset, const std::string& path);
void pwriteAll(int fd, std::string_view bytes, std::uint64_t offset, const std::string& path);

// Writes bytes to a new temporary file in the folder of target (mode of the
// existing target, or the default mode of new files), flushed to disk.
// Returns the temporary file's path. Steps "write" and "written".
std::string writeTemp(const std::string& target, std::string_view bytes);
// Renames from over to (steps "rename" and "renamed" around it).
void renameOver(const std::string& from, const std::string& to);
// Flushes the folder entry of path to disk (best effort).
void syncFolderOf(const std::string& path);
// Whole file through a temporary file beside it and a rename.
void writeAtomically(const std::string& path, std::string_view bytes);
// Removes a file, ignoring errors.
void removeQuietly(const std::string& path);

std::string folderOf(const std::string& path);
std::string baseName(const std::string& path);
std::string systemMessage(int err);

}  // namespace dbf::io
