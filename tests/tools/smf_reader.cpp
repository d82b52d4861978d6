/*
 * Parses the bytes of a Standard MIDI File into note events with times in seconds. A
 * bounds-checked cursor walks the header and then each track, gathering notes in ticks and tempo
 * changes from every track. Only after the last track are the notes sorted and their ticks turned
 * into seconds, because a tempo change in one track also governs notes in the others. The
 * file-path entry point loads the whole file and hands it to the same parser.
 */
#include "smf_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Failure is sticky: a read at `end` returns 0, leaves `at` where it is and clears ok. Callers can
// thus read several values and test ok once afterwards.
struct Cursor {
    const std::string& b;
    size_t at = 0;
    size_t end = 0;
    bool ok = true;
    int byte() {
        if (at >= end) {
            ok = false;
            return 0;
        }
        return static_cast<unsigned char>(b[at++]);
    }
    uint32_t be(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<uint32_t>(byte());
        return v;
    }
    // At most four bytes (28 bits), as the format allows.
    uint64_t varLen() {
        // Seven bits per byte, high group first, with the top bit meaning more follow: 0x81 0x48
        // gives (1 << 7) | 0x48 = 200. At the end of the data byte() returns 0, which ends the
        // loop with ok already false.
        uint64_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = byte();
            v = (v << 7) | static_cast<uint64_t>(c & 0x7F);
            if (!(c & 0x80)) return v;
        }
        ok = false;
        return v;
    }
};

}  // namespace

// Tempos and track names are appended to `out`, so pass a fresh SmfFile. After a failure it may be
// partly filled, but events is assigned only on success.
bool readSmf(const std::string& bytes, SmfFile& out, std::string& error) {
    Cursor c{bytes, 0, bytes.size()};
    if (bytes.compare(0, 4, "MThd") != 0) {
        error = "no MThd";
        return false;
    }
    c.at = 4;
    if (c.be(4) != 6) {
        error = "header length is not 6";
        return false;
    }
    out.format = static_cast<int>(c.be(2));
    out.tracks = static_cast<int>(c.be(2));
    out.division = static_cast<int>(c.be(2));
    if (out.division & 0x8000) {
        error = "SMPTE division not expected";
        return false;
    }
    // A multimap keeps tempo events of equal tick in the order they were read; the last one then
    // governs what follows, since the span between them is zero ticks long.
    std::multimap<int64_t, uint32_t> tempoMap;  // tick -> us per quarter
    std::vector<SmfNote> raw;
    for (int t = 0; t < out.tracks; ++t) {
        if (c.at + 8 > bytes.size() || bytes.compare(c.at, 4, "MTrk") != 0) {
            error = "missing MTrk";
            return false;
        }
        c.at += 4;
        const uint32_t length = c.be(4);
        const size_t trackEnd = c.at + length;
        if (trackEnd > bytes.size()) {
            error = "track runs past the end of the file";
            return false;
        }
        // Narrowing the cursor to this track makes an event that runs over its end fail instead of
        // reading into the next chunk. The limit is widened again after the track.
        c.end = trackEnd;
        int64_t tick = 0;
        int status = 0;
        bool ended = false;
        while (c.at < trackEnd && c.ok && !ended) {
            tick += static_cast<int64_t>(c.varLen());
            int first = c.byte();
            if (first & 0x80) {
                status = first;
                // For a channel message `first` must end up as the first data byte, whether or not
                // a status byte came before it. From 0xF0 up the next byte is a meta type or a
                // length, which the branches below read themselves.
                if (status < 0xF0) first = c.byte();
            } else if (!status) {
                error = "data byte without status";
                return false;
            }
            if (status == 0xFF) {
                const int type = c.byte();
                const uint64_t len = c.varLen();
                const size_t start = c.at;
                if (type == 0x51 && len == 3) {
                    const uint32_t us = c.be(3);
                    tempoMap.emplace(tick, us);
                    out.tempos.push_back(us);
                } else if (type == 0x03) {
                    out.trackNames.push_back(bytes.substr(start, len));
                } else if (type == 0x2F) {
                    ended = true;
                    out.endOfTrackSeen = true;
                }
                c.at = start + len;
                status = 0;  // meta events cancel running status
            } else if (status == 0xF0 || status == 0xF7) {
                // varLen moves c.at itself. C++17 evaluates the right side first, so the length is
                // added to the position after the length bytes.
                c.at += c.varLen();
                status = 0;
            } else {
                const int kind = status & 0xF0;
                const int data1 = first;
                // Program change and channel pressure carry one data byte; reading a second would
                // swallow the next delta time.
                const int data2 = (kind == 0xC0 || kind == 0xD0) ? 0 : c.byte();
                if (data1 > 0x7F || data2 > 0x7F) {
                    error = "data byte with its top bit set";
                    return false;
                }
                if (kind == 0x80 || kind == 0x90) {
                    SmfNote n;
                    n.on = kind == 0x90 && data2 > 0;
                    n.channel = status & 0x0F;
                    n.note = data1;
                    n.velocity = data2;
                    n.tick = tick;
                    raw.push_back(n);
                }
            }
        }
        if (!c.ok) {
            error = "track data ends inside an event, or a delta time longer than four bytes";
            return false;
        }
        // Steps over whatever follows the end-of-track event, so the next header is looked for
        // where the chunk length says.
        c.at = trackEnd;
        c.end = bytes.size();
    }
    // Stable, so events on the same tick keep file order, such as a note-off written before a new
    // note-on.
    std::stable_sort(raw.begin(), raw.end(), [](const SmfNote& a, const SmfNote& b) { return a.tick < b.tick; });
    // Seconds through the tempo map (120 bpm until the first tempo event).
    for (SmfNote& n : raw) {
        double seconds = 0.0;
        int64_t at = 0;
        uint32_t us = 500000;
        // Adds up the stretches between tempo changes. With division 480, 500000 us from the start
        // and 250000 us from tick 480, a note at tick 960 gets 0.5 + 0.25 = 0.75 s.
        for (const auto& [tick, tempo] : tempoMap) {
            if (tick > n.tick) break;
            seconds += static_cast<double>(tick - at) * us / 1e6 / out.division;
            at = tick;
            us = tempo;
        }
        seconds += static_cast<double>(n.tick - at) * us / 1e6 / out.division;
        n.seconds = seconds;
    }
    out.events = std::move(raw);
    return true;
}

bool readSmfFile(const std::string& path, SmfFile& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readSmf(bytes, out, error);
}
