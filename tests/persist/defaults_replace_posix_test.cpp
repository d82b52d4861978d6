// Save Default replaces the file whole: a writer killed at any moment leaves
// the old file or the new one, never a part, and every user may save over
// another user's file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "defaults_fixture.h"
#include "persist/defaults_io.h"
#include "platform/os/machine_folder.h"
#include "value_sets.h"

namespace {

size_t filesIn(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

TEST_F(DefaultsFile, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    const auto where = defaultsLocation();
    ASSERT_TRUE(where);
    const ValueSets sets;
    ASSERT_TRUE(writeDefaultsFile(*where, sets.first));
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    for (int round = 0; round < 60; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) writeDefaultsFile(*where, sets.alternate(i));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const float set = whichSet(where->file);
        ASSERT_TRUE(set == kFirstSet || set == kSecondSet) << "round " << round;
    }
}

TEST_F(DefaultsFile, AStagedSaveThatIsNeverCommittedLeavesTheOldFile) {
    writeFile("hitMin;0.5\n");
    const fs::path staged = os::stageSharedFile(file, "hitMin;0.250000\n");
    ASSERT_FALSE(staged.empty());
    EXPECT_EQ(staged.parent_path(), file.parent_path());  // a rename within one folder
    // Here the writer stops (a crash): the old file is untouched.
    EXPECT_EQ(readFile(), "hitMin;0.5\n");
    FakeHost host;
    auto fx = host.makeEffect();
    startUp(host, *fx);
    EXPECT_EQ(fx->detector.hitMin, 64);
    // Committed, the new text is there whole, and only the file remains.
    EXPECT_EQ(os::commitSharedFile(staged, file), os::Commit::done);
    EXPECT_EQ(readFile(), "hitMin;0.250000\n");
    EXPECT_EQ(filesIn(file.parent_path()), 1u);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(DefaultsFile, NothingButARegularFileIsReplaced) {
    fs::create_directories(file.parent_path());
    const fs::path target = folder / "victim.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, file);
    EXPECT_FALSE(os::replaceSharedFile(file, "hitMin;0.5\n"));
    EXPECT_TRUE(fs::is_symlink(file));  // neither followed nor replaced
    EXPECT_EQ(filesIn(file.parent_path()), 1u);  // and no staged file left behind
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
    EXPECT_FALSE(os::replaceSharedFile(file, "hitMin;0.5\n"));
    EXPECT_TRUE(fs::is_fifo(file));
    EXPECT_EQ(filesIn(file.parent_path()), 1u);
}

// Another user saves over the file: in the folder made today by replacing it,
// in a sticky folder made by an older version by writing it in place.
TEST_F(DefaultsFile, AnotherUserSavesOverTheFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const auto where = defaultsLocation();
    ASSERT_TRUE(where);
    fs::permissions(folder, fs::perms::all);  // the test's own folder stands for /var/tmp
    for (const bool stickyFolder : {false, true}) {
        const ValueSets sets;
        ASSERT_TRUE(writeDefaultsFile(*where, sets.first));  // root's file
        if (stickyFolder) {
            ASSERT_EQ(chmod(where->productFolder.c_str(), 01777), 0);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && writeDefaultsFile(*where, sets.second);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "sticky " << stickyFolder;
        EXPECT_EQ(whichSet(where->file), kSecondSet) << "sticky " << stickyFolder;
        fs::remove(where->file);
    }
}
