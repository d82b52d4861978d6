// Windows: the shell's common application-data folder, in the ANSI code page.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <string>

#include "platform/os/machine_folder.h"

namespace os {

std::string machineDataFolder() {
    countFileSystemCall();
    wchar_t wide[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, wide))) return {};
    char ansi[MAX_PATH] = {};  // at most 260 bytes
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, MAX_PATH, nullptr, nullptr) <= 0) return {};
    return ansi;
}

void createSharedFolder(const std::filesystem::path& folder) {
    countFileSystemCall();
    CreateDirectoryW(folder.c_str(), nullptr);
}

void createSharedFileFolder(const std::filesystem::path& folder) { createSharedFolder(folder); }

namespace {

// A plain file, or nothing there yet; never a folder, a device or a link.
bool plainOrMissing(const std::filesystem::path& file, bool mustExist) {
    const DWORD a = GetFileAttributesW(file.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return !mustExist && GetLastError() == ERROR_FILE_NOT_FOUND;
    return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The text with every line end stored as carriage return and line feed, as a
// text-mode stream would write it.
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// Without the POSIX rename, a file that another process holds open for a
// moment (a reader, a virus scanner) cannot be replaced: the replacement is
// tried again for up to a second.
constexpr int kReplaceAttempts = 100;
constexpr DWORD kReplaceRetryMs = 10;

// The rename of Windows 10 (1809) and later that replaces a file even while
// others have it open, as rename does on Linux: the file-rename record of
// SetFileInformationByHandle with flags, laid out here since older SDK headers
// lack it.
constexpr int kFileRenameInfoEx = 22;  // FILE_INFO_BY_HANDLE_CLASS
constexpr DWORD kRenameReplaceIfExists = 0x1, kRenamePosixSemantics = 0x2;
struct RenameRecord {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;  // bytes, without the terminator
    WCHAR fileName[MAX_PATH + 1];
};

bool renameReplacingOpenFile(const std::filesystem::path& staged, const std::filesystem::path& file) {
    const std::wstring target = std::filesystem::absolute(file).wstring();
    if (target.size() > MAX_PATH) return false;
    HANDLE h = CreateFileW(staged.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    RenameRecord record{};
    record.flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    record.fileNameLength = static_cast<DWORD>(target.size() * sizeof(WCHAR));
    target.copy(record.fileName, target.size());
    const BOOL ok = SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(kFileRenameInfoEx), &record,
                                               sizeof record);
    CloseHandle(h);
    return ok;
}

}  // namespace

std::FILE* openRegularFileForReading(const std::filesystem::path& file) {
    countFileSystemCall();
    if (!plainOrMissing(file, true)) return nullptr;
    // Shared for deleting too, so that a save may replace the file while it is read.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    // Binary: text mode would end the file at the first Ctrl-Z byte. The reader
    // takes carriage returns before line ends itself.
    std::FILE* f = _fdopen(fd, "rb");
    if (!f) _close(fd);
    return f;
}

std::filesystem::path stageSharedFile(const std::filesystem::path& file, std::string_view text) {
    countFileSystemCall();
    wchar_t name[MAX_PATH + 1] = {};
    // Creates a new, empty file with a unique name in the folder.
    if (GetTempFileNameW(file.parent_path().c_str(), L"tfd", 0, name) == 0) return {};
    const std::filesystem::path staged(name);
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return {};
    }
    const std::string bytes = withCrLf(text);
    DWORD written = 0;
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(h);
    if (!CloseHandle(h) || !ok) {
        DeleteFileW(name);
        return {};
    }
    return staged;
}

Commit commitSharedFile(const std::filesystem::path& staged, const std::filesystem::path& file) {
    countFileSystemCall();
    if (!plainOrMissing(file, false)) {
        DeleteFileW(staged.c_str());
        return Commit::refused;
    }
    if (renameReplacingOpenFile(staged, file)) return Commit::done;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (MoveFileExW(staged.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return Commit::done;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
        Sleep(kReplaceRetryMs);
    }
    DeleteFileW(staged.c_str());
    return Commit::refused;
}

bool replaceSharedFile(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path staged = stageSharedFile(file, text);
    return !staged.empty() && commitSharedFile(staged, file) == Commit::done;
}

FileStamp fileStamp(const std::filesystem::path& file) {
    countFileSystemCall();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp stamp;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return stamp;
    auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
    stamp.exists = true;
    stamp.size = join(data.nFileSizeHigh, data.nFileSizeLow);
    stamp.modified = join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    stamp.changed = join(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime);
    return stamp;
}

}  // namespace os
