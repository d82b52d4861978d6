// Linux has no machine-wide application-data folder that a normal user may
// write. /var/tmp is the one folder every user can write whose contents survive
// a reboot. The vendor's folder we create in it is sticky, like /var/tmp itself,
// so users cannot remove each other's folders; the product folder is not, so
// that any user's save may replace the shared file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/os/machine_folder.h"

namespace os {

namespace {

constexpr mode_t kSharedFolderMode = S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;  // 1777
constexpr mode_t kSharedFileFolderMode = S_IRWXU | S_IRWXG | S_IRWXO;       // 0777
constexpr mode_t kSharedFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;  // 666

bool isRegular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void makeFolder(const std::filesystem::path& folder, mode_t mode) {
    countFileSystemCall();
    // mkdir applies the umask; only a folder we just made gets its mode set.
    if (::mkdir(folder.c_str(), mode) == 0) ::chmod(folder.c_str(), mode);
}

// The old way, for a file this user may write but not replace: truncated and
// written in place, never through a link, never anything but a regular file.
bool rewriteInPlace(const std::filesystem::path& file, std::string_view text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = isRegular(fd) && ::fcntl(fd, F_SETFL, 0) == 0 && ::ftruncate(fd, 0) == 0 && writeAll(fd, text);
    return ::close(fd) == 0 && ok;
}

}  // namespace

std::string machineDataFolder() {
    countFileSystemCall();
    return "/var/tmp";
}

void createSharedFolder(const std::filesystem::path& folder) { makeFolder(folder, kSharedFolderMode); }
void createSharedFileFolder(const std::filesystem::path& folder) { makeFolder(folder, kSharedFileFolderMode); }

std::FILE* openRegularFileForReading(const std::filesystem::path& file) {
    countFileSystemCall();
    // Non-blocking, so that a pipe put in the file's place cannot stall the reader.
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

std::filesystem::path stageSharedFile(const std::filesystem::path& file, std::string_view text) {
    countFileSystemCall();
    // mkostemp creates the file new (O_EXCL), so nothing put there beforehand,
    // a link included, is ever opened.
    std::string name = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {};
    const bool ok = ::fchmod(fd, kSharedFileMode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

Commit commitSharedFile(const std::filesystem::path& staged, const std::filesystem::path& file) {
    countFileSystemCall();
    struct stat st {};
    Commit result = Commit::done;
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        result = Commit::refused;
    } else if (::rename(staged.c_str(), file.c_str()) != 0) {
        result = errno == EPERM || errno == EACCES ? Commit::notPermitted : Commit::refused;
    }
    if (result != Commit::done) ::unlink(staged.c_str());
    return result;
}

bool replaceSharedFile(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path staged = stageSharedFile(file, text);
    if (staged.empty()) return false;
    switch (commitSharedFile(staged, file)) {
        case Commit::done: return true;
        case Commit::notPermitted: return rewriteInPlace(file, text);
        case Commit::refused: break;
    }
    return false;
}

FileStamp fileStamp(const std::filesystem::path& file) {
    countFileSystemCall();
    struct stat st {};
    FileStamp stamp;
    if (::stat(file.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.identity = static_cast<uint64_t>(st.st_ino) ^ (static_cast<uint64_t>(st.st_dev) << 40);
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modified = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
    stamp.changed = static_cast<uint64_t>(st.st_ctim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_ctim.tv_nsec);
    return stamp;
}

}  // namespace os
