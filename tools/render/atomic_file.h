// An output file that replaces an existing one only when it is complete: the
// bytes go to a temporary file beside the target, which is renamed over the
// target on commit. Abandoned (not committed) files leave the target untouched.
#pragma once

#include <fstream>
#include <string>

namespace render {

class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open(std::string& error);
    std::ostream& out() { return stream_; }
    bool commit(std::string& error);

private:
    std::string path_, temp_;
    std::ofstream stream_;
    bool committed_ = false;
};

// Whole contents at once.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace render
