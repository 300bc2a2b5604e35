// Whole files read in one go: every byte whatever the size, nothing for a
// missing file, a refusal (never a wait) for what is not a regular file, and
// files whose size the system does not tell (those of /proc) read to their end.
#include "base/fileops.h"

#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ReadWholeFile, ReadsEveryByteOfAFileOfAnySize)
{
    testsupport::TempDir dir;
    for (const std::size_t size : {0u, 1u, 4095u, 4096u, 65536u, 65537u, 3u * 1024 * 1024 + 7}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
        testsupport::writeBytes(dir.file("f.bin"), bytes);
        std::string read = "left from before";
        ASSERT_EQ(fileops::readWholeFile(dir.file("f.bin"), read), fileops::ReadResult::Ok);
        EXPECT_EQ(read.size(), size);
        EXPECT_TRUE(read == bytes);
    }
}

TEST(ReadWholeFile, AMissingFileIsMissingAndWhatIsNoRegularFileFails)
{
    testsupport::TempDir dir;
    std::string read, why;
    EXPECT_EQ(fileops::readWholeFile(dir.file("none.bin"), read, &why), fileops::ReadResult::Missing);
    EXPECT_EQ(fileops::readWholeFile(dir.path(), read, &why), fileops::ReadResult::Failed);
    EXPECT_FALSE(why.empty());
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    why.clear();
    EXPECT_EQ(fileops::readWholeFile(dir.file("pipe"), read, &why), fileops::ReadResult::Failed) << "and no wait for a writer";
    EXPECT_FALSE(why.empty());
}

TEST(ReadWholeFile, AFileWhoseSizeTheSystemDoesNotTellIsReadToItsEnd)
{
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0) << "a file of /proc tells no size";
    std::string read;
    ASSERT_EQ(fileops::readWholeFile("/proc/self/status", read), fileops::ReadResult::Ok);
    EXPECT_GT(read.size(), 200u);
    EXPECT_EQ(read.compare(0, 5, "Name:"), 0);
    EXPECT_NE(read.find("VmRSS"), std::string::npos) << "read on past the first piece";
}

}  // namespace
