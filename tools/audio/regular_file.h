// The check before a sound file is opened: a FIFO would block the open until
// someone writes to it, and a folder or a device is no sound file.
#pragma once

#include <string>

namespace audio {

// False, with a reason, for a missing file and for anything but a regular file.
bool isRegularFile(const std::string& path, std::string& error);

}  // namespace audio
