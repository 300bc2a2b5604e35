// The launcher exchange on a temporary program folder: reading the
// launcher's version, replacing it in one rename with a backup while it
// runs, the swap of vurizidu.tmp, the check's decision table, the restart
// and 업데이트다시하기.
#include "shell/launcher_update.h"

#include "base/text/cp949.h"
#include "common/system/scripted_platform.h"
#include "tools/pe_test_image.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <sys/stat.h>

using testsupport::exists;
using testsupport::readBytes;
using testsupport::writeBytes;
using txt::fromUtf8;

namespace {

// Each test gets its own TempDir and ScriptedPlatform, and the helpers resolve plain names inside
// that folder; ScopedPlatform makes sys the platform that shell calls reach until the test ends.
class LauncherFolder : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    void write(const std::string& name, const std::string& bytes) const { writeBytes(path(name), bytes); }
    bool has(const std::string& name) const { return exists(path(name)); }
    std::string read(const std::string& name) const { return readBytes(path(name)); }
    // A launcher with this FileVersion (empty: a file without version information).
    void writeLauncher(const std::string& name, std::u16string_view version) const
    {
        // With an empty version the file holds plain bytes rather than a PE image, so the reader
        // finds no version resource at all.
        write(name, version.empty() ? std::string("no version resource here") : petest::peImageWithVersion(version));
    }

    testsupport::TempDir dir;
    // Initialized after dir because members are built in declaration order; the path ends with a
    // separator, which is why checks can append a file name directly, as in folder +
    // "vurizidu.exe".
    const std::string folder = dir.path();
    os::ScriptedPlatform sys;
    // Declared after sys, so it is built after sys and torn down before it.
    os::ScopedPlatform use{sys};
};

}  // namespace

// ReadVersionInfoString returns the text stored under the named key, and an empty string both for
// a missing file and for a file without version information.
TEST_F(LauncherFolder, ReadVersionInfoStringGivesTheTextAsCp949)
{
    writeLauncher("vurizidu.exe", u"11.0.0.1");
    EXPECT_EQ(shell::ReadVersionInfoString("FileVersion", path("vurizidu.exe")), "11.0.0.1");
    EXPECT_EQ(shell::ReadVersionInfoString("FileVersion", path("missing.exe")), "");
    writeLauncher("plain.exe", u"");
    EXPECT_EQ(shell::ReadVersionInfoString("FileVersion", path("plain.exe")), "");

    petest::VersionLayout layout;
    // One string that code page 949 can hold and one, an emoji, that it cannot; both go into the
    // first string table of the version resource.
    layout.tables[0].strings = {{u"FileDescription", u"성적 처리"}, {u"Comments", u"\U0001F600"}};
    petest::ImageLayout image;
    image.version = petest::versionInfo(layout);
    write("desc.exe", petest::peImage(image));
    // The expected value goes through fromUtf8, so the reader's result is compared as CP949 bytes,
    // not as UTF-8.
    EXPECT_EQ(shell::ReadVersionInfoString("FileDescription", path("desc.exe")), fromUtf8("성적 처리"));
    // A character code page 949 cannot hold: no partial text.
    EXPECT_EQ(shell::ReadVersionInfoString("Comments", path("desc.exe")), "");
}

TEST_F(LauncherFolder, ReplaceLauncherRenamesTheNewOneOverTheOldAndDropsTheBackup)
{
    write("vurizidu.exe", "old launcher");
    write("vurizidu_new.exe", "new launcher");
    // A backup left by an earlier exchange must not block this one; afterwards it is gone, and so
    // is the new file's own name.
    write("vurizidu.exe.bak", "left over from an interrupted exchange");
    EXPECT_TRUE(shell::replaceLauncher(folder, "vurizidu_new.exe"));
    EXPECT_EQ(read("vurizidu.exe"), "new launcher");
    EXPECT_FALSE(has("vurizidu_new.exe"));
    EXPECT_FALSE(has("vurizidu.exe.bak"));
}

TEST_F(LauncherFolder, ReplaceLauncherChangesNothingWhenTheBackupCannotBeMade)
{
    write("vurizidu.exe", "old launcher");
    write("vurizidu_new.exe", "new launcher");
    // A folder in the backup's place: neither a link nor a copy can be made there.
    std::filesystem::create_directories(path("vurizidu.exe.bak/inside"));
    // The call reports failure and leaves both files with their old contents, so a backup that
    // cannot be made never costs the working launcher.
    EXPECT_FALSE(shell::replaceLauncher(folder, "vurizidu_new.exe"));
    EXPECT_EQ(read("vurizidu.exe"), "old launcher");
    EXPECT_EQ(read("vurizidu_new.exe"), "new launcher");
}

TEST_F(LauncherFolder, ReplaceLauncherWithoutTheNewFileDoesNothing)
{
    write("vurizidu.exe", "old launcher");
    // Without the new file the call fails before any backup exists.
    EXPECT_FALSE(shell::replaceLauncher(folder, "vurizidu_new.exe"));
    EXPECT_EQ(read("vurizidu.exe"), "old launcher");
    EXPECT_FALSE(has("vurizidu.exe.bak"));
}

TEST_F(LauncherFolder, TheFolderIsNeverWithoutALauncher)
{
    // A second thread looks for the launcher all the time while exchanges run;
    // a delete followed by a rename would leave a moment without one.
    write("vurizidu.exe", "launcher 0");
    const std::string launcher = path("vurizidu.exe");
    std::atomic<bool> done{false};
    std::atomic<long> looks{0};
    std::atomic<long> missing{0};
    // Stats the launcher path in a tight loop and counts every failed look until the main thread
    // sets done.
    std::thread watcher([&] {
        struct stat st;
        while (!done) {
            if (::stat(launcher.c_str(), &st) != 0) ++missing;
            ++looks;
        }
    });
    // Three hundred exchanges give the watcher many chances to land between two steps; each round
    // writes a distinct content, so the final read shows the last exchange won.
    for (int i = 1; i <= 300; ++i) {
        write("vurizidu_new.exe", "launcher " + std::to_string(i));
        ASSERT_TRUE(shell::replaceLauncher(folder, "vurizidu_new.exe"));
    }
    done = true;
    watcher.join();
    EXPECT_EQ(missing.load(), 0);
    // At least one look must have happened, otherwise a zero missing count would prove nothing.
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(read("vurizidu.exe"), "launcher 300");
    EXPECT_FALSE(has("vurizidu.exe.bak"));
}

TEST_F(LauncherFolder, SwapOfTheTemporaryLauncher)
{
    // Each case runs in its own TempDir, so files never leak from one case into the next.
    struct Case {
        const char* what;
        bool oldLauncher;
        bool temporary;
        const char* expected;   // content of vurizidu.exe afterwards; null: none
    } cases[] = {
        {"both", true, true, "from tmp"},
        {"only the temporary one", false, true, "from tmp"},
        {"no temporary one", true, false, "old"},
        {"none", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir d;
        if (c.oldLauncher) writeBytes(d.file("vurizidu.exe"), "old");
        if (c.temporary) writeBytes(d.file("vurizidu.tmp"), "from tmp");
        shell::swapTemporaryLauncher(d.path());
        // Whatever the start, the swap leaves neither vurizidu.tmp nor a backup behind; a
        // temporary file alone becomes the launcher, and with neither file no launcher is made.
        EXPECT_FALSE(exists(d.file("vurizidu.tmp")));
        EXPECT_FALSE(exists(d.file("vurizidu.exe.bak")));
        if (c.expected) EXPECT_EQ(readBytes(d.file("vurizidu.exe")), c.expected);
        else EXPECT_FALSE(exists(d.file("vurizidu.exe")));
    }
}

TEST_F(LauncherFolder, CheckDecisionTable)
{
    const std::string newLauncher = petest::peImageWithVersion(u"11.0.0.1");
    struct Case {
        const char* what;
        const char16_t* version;   // null: no vurizidu.exe; u"": no version information
        const char* newName;       // null: no new launcher
        bool restart;
        bool swapped;
    } cases[] = {
        {"current version, new one present", u"11.0.0.1", "vurizidu_new.exe", false, false},
        {"older version, new one present", u"10.0.0.9", "vurizidu_new.exe", true, true},
        {"newer version, new one present", u"12.0.0.0", "vurizidu_new.exe", true, true},
        {"no version information counts as another version", u"", "vurizidu_new.exe", true, true},
        {"name of the new one in other case", u"10.0.0.9", "Vurizidu_New.EXE", true, true},
        {"older version, no new one", u"10.0.0.9", nullptr, false, false},
        {"no launcher at all", nullptr, "vurizidu_new.exe", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir d;
        std::string old;
        if (c.version) {
            const std::u16string_view v(c.version);
            // An empty version writes plain bytes with no version resource.
            old = v.empty() ? std::string("no version") : petest::peImageWithVersion(v);
            writeBytes(d.file("vurizidu.exe"), old);
        }
        if (c.newName) writeBytes(d.file(c.newName), newLauncher);

        EXPECT_EQ(shell::checkLauncher(d.path()), c.restart);
        if (c.swapped) {
            EXPECT_EQ(readBytes(d.file("vurizidu.exe")), newLauncher);
            // The check uses the name the case wrote, so a swap from Vurizidu_New.EXE must remove
            // that spelling too.
            EXPECT_FALSE(exists(d.file(c.newName)));
        } else {
            if (c.version) {
                EXPECT_EQ(readBytes(d.file("vurizidu.exe")), old);
            }
            if (c.newName) {
                EXPECT_TRUE(exists(d.file(c.newName)));
            }
        }
        EXPECT_FALSE(exists(d.file("vurizidu.exe.bak")));
        // sys is the fixture's platform and is not cleared between cases, so this holds for all
        // seven calls together.
        EXPECT_TRUE(sys.programs.empty());   // the restart comes with the end of the program
    }
}

// When the backup cannot be made the replacement fails, yet the check still asks for a restart,
// which then starts the old launcher.
TEST_F(LauncherFolder, CheckStillRestartsWhenTheReplacementFails)
{
    writeLauncher("vurizidu.exe", u"10.0.0.9");
    const std::string old = read("vurizidu.exe");
    write("vurizidu_new.exe", "new");
    std::filesystem::create_directories(path("vurizidu.exe.bak/inside"));
    EXPECT_TRUE(shell::checkLauncher(folder));
    EXPECT_EQ(read("vurizidu.exe"), old);   // the old launcher is started again
}

TEST_F(LauncherFolder, StartLauncherStartsItFromTheProgramFolder)
{
    writeLauncher("vurizidu.exe", u"11.0.0.1");
    // Starting records one program: the launcher's full path, no arguments, and the program folder
    // as the working directory.
    EXPECT_TRUE(shell::startLauncher(folder));
    ASSERT_EQ(sys.programs.size(), 1u);
    EXPECT_EQ(sys.programs[0].path, folder + "vurizidu.exe");
    EXPECT_TRUE(sys.programs[0].args.empty());
    EXPECT_EQ(sys.programs[0].workingDir, folder);
}

TEST_F(LauncherFolder, UpdateAgain)
{
    // Each case builds its own ScriptedPlatform inside the loop, so boxes and programs start empty
    // and the scripted answer is the only one queued.
    struct Case {
        const char* what;
        int answer;
        bool markers;
        bool ends;
    } cases[] = {
        {"yes with both markers", os::IDYES, true, true},
        {"yes with no marker", os::IDYES, false, true},
        {"no", os::IDNO, true, false},
        {"another answer", os::IDCANCEL, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir d;
        os::ScriptedPlatform s;
        os::ScopedPlatform use(s);
        writeBytes(d.file("vurizidu.exe"), "launcher");
        if (c.markers) {
            writeBytes(d.file("gradixupdate.txt"), "1");
            writeBytes(d.file("gradix_update.txt"), "1");
        }
        // Queued before the call; the question box takes it as the user's answer.
        s.pushAnswer(c.answer);

        EXPECT_EQ(shell::updateAgain(d.path()), c.ends);

        ASSERT_EQ(s.boxes.size(), 1u);
        EXPECT_EQ(s.boxes[0].text, fromUtf8("업데이트를 다시 하시겠습니까?"));
        EXPECT_EQ(s.boxes[0].caption, "riduvaz");
        EXPECT_EQ(s.boxes[0].flags, 4);
        // The markers survive only when the user declines; a yes removes them, and the case
        // without markers shows that a yes goes on without them.
        const bool markersLeft = c.markers && !c.ends;
        EXPECT_EQ(exists(d.file("gradixupdate.txt")), markersLeft);
        EXPECT_EQ(exists(d.file("gradix_update.txt")), markersLeft);
        // A yes returns true, meaning the program ends, and starts the launcher from the program
        // folder.
        if (c.ends) {
            ASSERT_EQ(s.programs.size(), 1u);
            EXPECT_EQ(s.programs[0].path, d.path() + "vurizidu.exe");
            EXPECT_EQ(s.programs[0].workingDir, d.path());
        } else {
            EXPECT_TRUE(s.programs.empty());
        }
        // Neither answer touches the launcher file itself.
        EXPECT_EQ(readBytes(d.file("vurizidu.exe")), "launcher");
    }
}
