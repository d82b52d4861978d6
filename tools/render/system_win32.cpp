#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/render/system.h"

namespace render {

namespace {

std::string narrow(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
    if (!s.empty()) s.pop_back();
    return s;
}

// File names as the rest of the renderer's file code reads them (through
// std::filesystem, in the code page the command line came in), so that a file
// made here is the one renamed, removed or compared there.
std::wstring nativePath(const std::string& path) { return std::filesystem::path(path).wstring(); }

}  // namespace

std::string executableDirectory() {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return ".\\";
    std::string path = narrow(std::wstring(buf, n));
    return path.substr(0, path.find_last_of("\\/") + 1);
}

const char* pluginFileName() { return "TamborixFREE.dll"; }

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

int processId() { return _getpid(); }

std::string makePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error) {
    // The user's temporary folder is private to the user on Windows; the new
    // folder inherits that. CreateDirectory fails on anything already there.
    static std::atomic<unsigned> counter{0};
    std::string base = parent;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = base + prefix + std::to_string(_getpid()) + "-" +
                                 std::to_string(GetTickCount() ^ (counter++ * 2654435761u));
        if (CreateDirectoryW(nativePath(path).c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    error = "cannot make a private folder in " + parent + " (Windows error " + std::to_string(GetLastError()) + ")";
    return {};
}

std::FILE* createNewFile(const std::string& path, std::string& error) {
    const int fd = _wopen(nativePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) {
        error = std::strerror(errno);
        _close(fd);
        _wunlink(nativePath(path).c_str());
    }
    return file;
}

bool fileIdentity(const std::string& path, std::string& identity) {
    // FILE_FLAG_BACKUP_SEMANTICS opens folders too; no access is asked for.
    HANDLE h = CreateFileW(nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return false;
    identity = std::to_string(info.dwVolumeSerialNumber) + ":" +
               std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    return true;
}

void* allocatePages(size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }

void freePages(void* pages, size_t) {
    if (pages) VirtualFree(pages, 0, MEM_RELEASE);
}

namespace {

void (*interruptCleanup)() = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
    // Runs on a thread of its own; FALSE lets the default handler end the process.
    if (interruptCleanup) interruptCleanup();
    return FALSE;
}

}  // namespace

void runOnInterrupt(void (*cleanup)()) {
    interruptCleanup = cleanup;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace render
