// An output file that replaces an existing one only when it is complete: the
// bytes go to a new temporary file beside the target, which is renamed over
// the target on commit. Abandoned (not committed) files leave the target
// untouched. A target that exists and is not a regular file (a device, a
// FIFO) is written into as it is, never replaced.
#pragma once

#include <cstdio>
#include <string>

namespace render {

class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open(std::string& error);
    void write(const void* bytes, size_t size);
    void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
    // Writes out and closes the temporary file, without putting it in place.
    bool finish(std::string& error);
    // Puts the finished file in place (finishing it first if need be).
    bool commit(std::string& error);
    const std::string& path() const { return path_; }

private:
    std::string path_, temp_;
    std::FILE* file_ = nullptr;
    bool inPlace_ = false;  // writing straight into a device or FIFO
    bool failed_ = false;
    bool finished_ = false;
    bool committed_ = false;
};

// The temporary name beside `path`: short (".part-<pid>-<n>"), so that it
// fits wherever the target's own name fits.
std::string temporaryNameBeside(const std::string& path);

// Whole contents at once.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace render
