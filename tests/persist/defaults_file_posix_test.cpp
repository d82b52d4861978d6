// What the Linux file access guards against: folders shared by every user, and
// pipes, links or folders put in the file's place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "defaults_fixture.h"

TEST_F(DefaultsFile, FoldersAreSharedAndTheFileStaysWritableForAll) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->saveDefaults();
    struct stat st {};
    // Nobody removes another user's product folder; anybody may replace the file.
    ASSERT_EQ(stat(file.parent_path().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(DefaultsFile, SpecialFilesInItsPlaceNeitherBlockNorGetWritten) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
    FakeHost host;
    auto fx = host.makeEffect();
    fx->loadDefaults();  // a pipe without writer: returns at once
    fx->saveDefaults();  // and is not written either
    EXPECT_TRUE(fs::is_fifo(file));
    fs::remove(file);

    // A link in the file's place is not followed.
    const fs::path target = folder / "victim.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, file);
    fx->saveDefaults();
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
    fs::remove(file);

    fs::create_directory(file);
    fx->loadDefaults();
    fx->saveDefaults();
    EXPECT_TRUE(fs::is_directory(file));
}

