// An independent Standard MIDI File reader for the tests: written from the file
// format, not from the renderer's writer. Handles formats 0 and 1, running
// status, meta and system-exclusive events and tempo changes; strict where a
// loose reader would hide a broken file (a delta time over four bytes, a data
// byte with its top bit set).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SmfNote {
    bool on = false;  // note-on with velocity > 0
    int channel = 0, note = 0, velocity = 0;
    int64_t tick = 0;
    double seconds = 0.0;  // through the tempo map
};

struct SmfFile {
    int format = -1, tracks = 0, division = 0;
    std::vector<uint32_t> tempos;  // microseconds per quarter, in order of appearance
    std::vector<std::string> trackNames;
    std::vector<SmfNote> events;   // all tracks, in time order
    bool endOfTrackSeen = false;
};

// False with a reason when the bytes are not a well-formed file.
bool readSmf(const std::string& bytes, SmfFile& out, std::string& error);
bool readSmfFile(const std::string& path, SmfFile& out, std::string& error);
