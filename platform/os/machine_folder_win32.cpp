// Windows: the shell's common application-data folder, in the ANSI code page.
#include <windows.h>
#include <shlobj.h>
#include <share.h>

#include "platform/os/machine_folder.h"

namespace os {

std::string machineDataFolder() {
    wchar_t wide[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, wide))) return {};
    char ansi[MAX_PATH] = {};  // at most 260 bytes
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, MAX_PATH, nullptr, nullptr) <= 0) return {};
    return ansi;
}

void createSharedFolder(const std::filesystem::path& folder) { CreateDirectoryW(folder.c_str(), nullptr); }

namespace {
// A plain file, or nothing there yet; never a folder, a device or a link.
bool plainOrMissing(const std::filesystem::path& file, bool mustExist) {
    const DWORD a = GetFileAttributesW(file.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return !mustExist && GetLastError() == ERROR_FILE_NOT_FOUND;
    return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}
}  // namespace

std::FILE* openRegularFileForReading(const std::filesystem::path& file) {
    if (!plainOrMissing(file, true)) return nullptr;
    // Binary: text mode would end the file at the first Ctrl-Z byte. The reader
    // takes carriage returns before line ends itself.
    return _wfsopen(file.c_str(), L"rb", _SH_DENYNO);
}

std::FILE* createSharedFileForWriting(const std::filesystem::path& file) {
    if (!plainOrMissing(file, false)) return nullptr;
    return _wfsopen(file.c_str(), L"w", _SH_DENYNO);
}

}  // namespace os
