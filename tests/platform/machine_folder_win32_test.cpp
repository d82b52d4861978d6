// The Windows side of the machine-wide data folder: the shell's common
// application-data folder in the ANSI code page, text-mode files with CRLF
// line ends, and only plain files opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/os/machine_folder.h"

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
    char value[MAX_PATH + 1] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? value : "";
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tamborix-os-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
};

}  // namespace

TEST(MachineFolder, IsTheSharedProgramDataFolder) {
    const std::string folder = os::machineDataFolder();
    ASSERT_FALSE(folder.empty());
    // Windows names the same folder in the environment of every process.
    EXPECT_EQ(folder, environment("ProgramData"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_LE(folder.size() + 1, size_t{MAX_PATH});
}

TEST_F(ScratchFolder, FoldersAreCreatedOneLevelAtATimeAndCreatingTwiceIsHarmless) {
    const fs::path vendor = folder / "Corvinthal", product = vendor / "Tamborix";
    os::createSharedFolder(product);  // its parent is missing: nothing happens
    EXPECT_FALSE(fs::exists(product));
    os::createSharedFolder(vendor);
    os::createSharedFolder(product);
    os::createSharedFolder(product);
    EXPECT_TRUE(fs::is_directory(product));
}

TEST_F(ScratchFolder, WrittenFilesHaveCrLfLineEndsAndReadBackAsWritten) {
    const fs::path file = folder / "TamborixFree.dat";
    ASSERT_TRUE(os::replaceSharedFile(file, "gain1;1.000000\nhitMin;0.500000\n"));
    EXPECT_EQ(bytesOf(file), "gain1;1.000000\r\nhitMin;0.500000\r\n");

    std::FILE* in = os::openRegularFileForReading(file);
    ASSERT_NE(in, nullptr);
    char text[64] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, in);
    std::fclose(in);
    // Read as bytes (the reader drops the carriage returns), so that a Ctrl-Z
    // byte, which ends a file in text mode, is read like any other.
    EXPECT_EQ(std::string(text, n), "gain1;1.000000\r\nhitMin;0.500000\r\n");

    // Writing again replaces the whole file, and leaves nothing else behind.
    ASSERT_TRUE(os::replaceSharedFile(file, "x\n"));
    EXPECT_EQ(bytesOf(file), "x\r\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(ScratchFolder, OnlyPlainFilesAreOpenedOrReplaced) {
    EXPECT_EQ(os::openRegularFileForReading(folder / "missing.dat"), nullptr);
    EXPECT_FALSE(os::replaceSharedFile(folder / "no-such-folder" / "x.dat", "x\n"));
    fs::create_directories(folder / "a-folder");
    EXPECT_EQ(os::openRegularFileForReading(folder / "a-folder"), nullptr);
    EXPECT_FALSE(os::replaceSharedFile(folder / "a-folder", "x\n"));
    EXPECT_TRUE(fs::is_directory(folder / "a-folder"));
}

TEST_F(ScratchFolder, AStagedFileStaysAsideUntilCommitted) {
    const fs::path file = folder / "TamborixFree.dat";
    ASSERT_TRUE(os::replaceSharedFile(file, "old\n"));
    const fs::path staged = os::stageSharedFile(file, "new\n");
    ASSERT_FALSE(staged.empty());
    EXPECT_EQ(staged.parent_path(), folder);
    EXPECT_EQ(bytesOf(file), "old\r\n");  // a crash here keeps the old file
    EXPECT_EQ(os::commitSharedFile(staged, file), os::Commit::done);
    EXPECT_EQ(bytesOf(file), "new\r\n");
    EXPECT_FALSE(fs::exists(staged));
}

// Another instance reads the file meanwhile: the save still takes its place,
// at once where Windows renames over open files (10, 1809 and later), else as
// soon as the reader lets go (within a second).
TEST_F(ScratchFolder, AFileBeingReadIsReplacedOnceTheReaderLetsGo) {
    const fs::path file = folder / "TamborixFree.dat";
    ASSERT_TRUE(os::replaceSharedFile(file, "old\n"));
    std::FILE* in = os::openRegularFileForReading(file);
    ASSERT_NE(in, nullptr);
    std::atomic<bool> replaced{false};
    std::thread saving([&] { replaced = os::replaceSharedFile(file, "new\n"); });
    Sleep(100);
    char text[16] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, in);
    std::fclose(in);
    saving.join();
    EXPECT_EQ(std::string(text, n), "old\r\n");  // the reader keeps what it opened
    EXPECT_TRUE(replaced);
    EXPECT_EQ(bytesOf(file), "new\r\n");
}
