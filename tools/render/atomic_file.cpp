/*
 * Carries an output through open, write and commit, in that order. open chooses between a
 * temporary file and writing straight into a special target; write only remembers a failure, which
 * finish then reports. commit finishes the file and renames it, and the destructor removes a
 * temporary file that was never committed, so a caller may give up at any step.
 */
#include "tools/render/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/render/system.h"
#include "tools/render/temp_paths.h"

namespace render {

namespace {
std::atomic<int> tempCounter{0};
}

std::string temporaryNameBeside(const std::string& path) {
    // The name stays in the target's folder so that the rename does not cross file systems:
    // "out/a.wav" in process 42 gives "out/.part-42-0", and a bare "a.wav" gives ".part-42-0".
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + ".part-" + std::to_string(processId()) + "-" + std::to_string(tempCounter++);
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() {
    if (file_) std::fclose(file_);
    if (committed_ || inPlace_ || temp_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    forgetRecorded(temp_);
}

bool AtomicFile::open(std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (std::filesystem::is_directory(status)) {
        error = "is a folder";
        return false;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A device or a FIFO: renaming over it would replace it (as root,
        // -o /dev/null would replace the system's /dev/null). Write into it.
        errno = 0;
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) {
            error = std::string("cannot write: ") + (errno ? std::strerror(errno) : "cannot open it");
            return false;
        }
        inPlace_ = true;
        return true;
    }
    std::string why;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        const std::string temp = temporaryNameBeside(path_);
        // The lambda returns the name only if the file was created, and an empty string otherwise.
        createRecorded([&] { return (file_ = createNewFile(temp, why)) ? temp : std::string(); });
        // Another round, with the next counter value, is worth it only when the name is taken.
        // symlink_status does not follow links, so a dangling link counts as taken too.
        if (file_) temp_ = temp;
        else if (!std::filesystem::exists(std::filesystem::symlink_status(temp, ec))) break;  // not a name clash
    }
    if (!file_) {
        error = "cannot write: " + (why.empty() ? std::string("cannot create the file") : why);
        return false;
    }
    return true;
}

void AtomicFile::write(const void* bytes, size_t size) {
    if (!file_ || failed_ || size == 0) return;
    if (std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
}

bool AtomicFile::finish(std::string& error) {
    if (finished_) return !failed_;
    finished_ = true;
    if (!file_) {
        error = "cannot write: the file is not open";
        return false;
    }
    // fwrite may leave bytes in the buffer, so a full disk can show up only here or in fclose.
    if (std::fflush(file_) != 0) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    // The stream is gone even when fclose fails; clearing the pointer keeps the destructor from
    // closing it twice.
    file_ = nullptr;
    if (failed_) {
        error = "cannot write: the disk refused the data";
        return false;
    }
    return true;
}

bool AtomicFile::commit(std::string& error) {
    if (!finish(error)) return false;
    if (inPlace_) {
        committed_ = true;
        return true;
    }
    std::error_code ec;
    // If this fails, committed_ stays false and the destructor still removes the temporary file.
    std::filesystem::rename(temp_, path_, ec);
    if (ec) {
        error = "cannot replace the file: " + ec.message();
        return false;
    }
    forgetRecorded(temp_);
    committed_ = true;
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    AtomicFile file(path);
    if (!file.open(error)) return false;
    file.write(bytes);
    return file.commit(error);
}

}  // namespace render
