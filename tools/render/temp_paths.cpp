/*
 * Keeps a list of paths behind one mutex, so creating, forgetting and the final removal cannot
 * interleave.
 */
#include "tools/render/temp_paths.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "tools/render/system.h"

namespace render {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& recorded() {
    static std::vector<std::string> paths;
    return paths;
}
bool closing = false;

}  // namespace

std::string createRecorded(const std::function<std::string()>& create) {
    std::lock_guard<std::mutex> hold(lock());
    if (closing) return {};
    // Runs with the mutex held, so `create` must not call createRecorded or forgetRecorded: the
    // mutex is not recursive and the thread would wait for itself.
    std::string path = create();
    if (!path.empty()) recorded().push_back(path);
    return path;
}

void forgetRecorded(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock());
    auto& paths = recorded();
    const auto at = std::find(paths.begin(), paths.end(), path);
    if (at != paths.end()) paths.erase(at);
}

void removeAllRecorded() {
    lock().lock();  // never released: the process is about to end
    closing = true;
    // Newest first: a folder's files before the folder.
    for (auto p = recorded().rbegin(); p != recorded().rend(); ++p) {
        std::error_code ec;
        // The error_code form reports failure without throwing, so one path that cannot be removed
        // does not stop the rest.
        std::filesystem::remove_all(*p, ec);
    }
    recorded().clear();
}

void removeRecordedOnInterrupt() { runOnInterrupt(removeAllRecorded); }

}  // namespace render
