#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "tools/render/system.h"

namespace render {

std::string executableDirectory() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

const char* pluginFileName() { return "TamborixFREE.so"; }

bool stderrIsTerminal() { return isatty(fileno(stderr)) != 0; }

int processId() { return static_cast<int>(getpid()); }

std::string makePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error) {
    std::string pattern = parent;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {  // mode 0700, and never a folder that was there
        error = std::string("cannot make a private folder in ") + parent + ": " + std::strerror(errno);
        return {};
    }
    return buf.data();
}

std::FILE* createNewFile(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

bool fileIdentity(const std::string& path, std::string& identity) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    identity = std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
               std::to_string(static_cast<unsigned long long>(st.st_ino));
    return true;
}

void* allocatePages(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void freePages(void* pages, size_t bytes) {
    if (pages) munmap(pages, bytes);
}

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kInterrupts) sigaddset(&set, s);
    return set;
}

}  // namespace

void runOnInterrupt(void (*cleanup)()) {
    // The interrupts are blocked in every thread (threads inherit the mask) and
    // taken by one waiting thread, where the clean-up may lock, allocate and
    // delete files as any code may; a handler could do none of that safely.
    const sigset_t set = interruptSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([cleanup, set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        cleanup();
        // End as the interrupt would have, so the parent sees the signal.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(signal, &dfl, nullptr);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(signal);
        _exit(128 + signal);
    }).detach();
}

}  // namespace render
