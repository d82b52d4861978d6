#include "tools/render/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/render/system.h"

namespace render {

namespace {
std::atomic<int> tempCounter{0};
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    temp_ = path_ + ".part-" + std::to_string(processId()) + "-" + std::to_string(tempCounter++);
}

AtomicFile::~AtomicFile() {
    if (committed_) return;
    if (stream_.is_open()) stream_.close();
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

bool AtomicFile::open(std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path_, ec)) {
        error = "is a folder";
        return false;
    }
    errno = 0;
    stream_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!stream_) {
        error = std::string("cannot write: ") + (errno ? std::strerror(errno) : "cannot create the file");
        return false;
    }
    return true;
}

bool AtomicFile::commit(std::string& error) {
    stream_.flush();
    const bool good = static_cast<bool>(stream_);
    stream_.close();
    if (!good) {
        error = "cannot write: the disk refused the data";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp_, path_, ec);
    if (ec) {
        error = "cannot replace the file: " + ec.message();
        return false;
    }
    committed_ = true;
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    AtomicFile file(path);
    if (!file.open(error)) return false;
    file.out().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.commit(error);
}

}  // namespace render
