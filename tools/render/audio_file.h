// Reading takes and writing them back. readAudioFile uses libsndfile where the
// build has it (WAV, FLAC, AIFF, OGG and more) and the built-in WAV reader
// otherwise; the WAV reader and writer are always there.
#pragma once

#include <string>

#include "tools/render/take.h"

namespace render {

// Fills the take with the file's first two channels (the second stays empty for
// a mono file). Fails with a reason for a missing, unreadable, unsupported or
// empty file.
bool readAudioFile(const std::string& path, Take& take, std::string& error);

// The built-in RIFF/WAVE reader: 8/16/24/32-bit PCM and 32/64-bit float.
bool readWavFile(const std::string& path, Take& take, std::string& error);

// Writes 32-bit float WAV (mono, or stereo when channel2 is filled), replacing
// an existing file only once the new one is complete.
bool writeWavFile(const std::string& path, const Take& take, std::string& error);

// Which formats readAudioFile understands, for --help.
const char* audioFormatsSupported();

}  // namespace render
