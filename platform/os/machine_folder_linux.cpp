// Linux has no machine-wide application-data folder that a normal user may
// write. /var/tmp is the one folder every user can write whose contents survive
// a reboot; the folders we create in it are sticky, like /var/tmp itself, so
// users share the file but cannot remove each other's folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/machine_folder.h"

namespace os {

namespace {

constexpr mode_t kSharedFolderMode = S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;  // 1777
constexpr mode_t kSharedFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;  // 666

bool isRegular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string machineDataFolder() { return "/var/tmp"; }

void createSharedFolder(const std::filesystem::path& folder) {
    // mkdir applies the umask; only a folder we just made gets its mode set.
    if (::mkdir(folder.c_str(), kSharedFolderMode) == 0) ::chmod(folder.c_str(), kSharedFolderMode);
}

std::FILE* openRegularFileForReading(const std::filesystem::path& file) {
    // Non-blocking, so that a pipe put in the file's place cannot stall the audio thread.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (!isRegular(fd) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "r");
    if (!f) ::close(fd);
    return f;
}

std::FILE* createSharedFileForWriting(const std::filesystem::path& file) {
    // An existing file is opened without O_CREAT: in a sticky folder the kernel may
    // refuse O_CREAT on a file another user made, while a plain open is allowed.
    int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSharedFileMode);
        if (fd >= 0) ::fchmod(fd, kSharedFileMode);
    }
    if (fd < 0) return nullptr;
    if (!isRegular(fd) || ::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) ::close(fd);
    return f;
}

}  // namespace os
