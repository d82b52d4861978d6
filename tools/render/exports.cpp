/*
 * Turns notes, captured events and automation into CSV or JSON text, returned as strings for the
 * caller to store. Rows keep the order of the input. Times in seconds are sample positions divided
 * by the sample rate, so the rate must not be zero. Text from outside is made to fit the format
 * first: jsonString escapes the take's name, and automationCsv blanks separators in parameter
 * names.
 */
#include "tools/render/exports.h"

#include <cstdio>

namespace render {

namespace {

std::string seconds(int64_t sample, double sampleRate) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(sample) / sampleRate);
    return buf;
}

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t utf8Length(const std::string& s, size_t i) {
    // Past the end this gives 0, which lies in no continuation range, so a sequence cut off by the
    // end of the string counts as malformed.
    auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = at(i);
    auto inRange = [&](size_t k, unsigned lo, unsigned hi) { return at(k) >= lo && at(k) <= hi; };
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms. C3 A9 gives 2, while C3
    // followed by a letter gives 0.
    if (c >= 0xC2 && c <= 0xDF) return inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;  // no overlongs, no surrogates
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // F0 needs a second byte from 90 up to rule out overlongs, and F4 one up to 8F to stay
        // within U+10FFFF.
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// A JSON string is UTF-8; a file name need not be. A byte that is not part of
// a UTF-8 character is written as the character of that number (\u00XX, as
// if the name were Latin-1), so the file stays valid JSON.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        // Without the unsigned copy, a byte such as E9 could be negative as a char and print as
        // ffffffe9 instead of 00e9.
        const auto u = static_cast<unsigned char>(c);
        const size_t n = utf8Length(s, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || n == 0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            // A well-formed character is copied whole and skipped by its length; the escaped cases
            // above move on by one byte.
            out.append(s, i, n);
            i += n;
            continue;
        }
        ++i;
    }
    return out + "\"";
}

}  // namespace

// These names go into the CSV and JSON unescaped, so a new one must hold no comma, quote or
// backslash.
const char* className(StrokeClass kind) {
    switch (kind) {
    case StrokeClass::Hit: return "hit";
    case StrokeClass::SideStick: return "side-stick";
    default: return "other";
    }
}

std::string notesCsv(const NoteList& notes, double sampleRate) {
    std::string out = "time_s,sample,note,velocity,class,plugin_sample\n";
    for (const Note& n : notes) {
        // The time comes from `on`, not from `pluginOn`, which has a column of its own.
        out += seconds(n.on, sampleRate) + "," + std::to_string(n.on) + "," + std::to_string(n.note) + "," +
               std::to_string(n.velocity) + "," + className(n.kind) + "," + std::to_string(n.pluginOn) + "\n";
    }
    return out;
}

std::string notesJson(const NoteList& notes, double sampleRate, const std::string& takeName) {
    std::string out = "{\n  \"take\": " + jsonString(takeName) + ",\n  \"sample_rate\": " +
                      std::to_string(static_cast<long long>(sampleRate)) + ",\n  \"notes\": [";
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        // The comma goes before every note but the first, so none trails after the last; an empty
        // list closes as [].
        out += i ? ",\n    " : "\n    ";
        out += "{\"time\": " + seconds(n.on, sampleRate) + ", \"sample\": " + std::to_string(n.on) +
               ", \"note\": " + std::to_string(n.note) + ", \"velocity\": " + std::to_string(n.velocity) +
               ", \"class\": \"" + className(n.kind) + "\", \"off_sample\": " + std::to_string(n.off) +
               ", \"plugin_sample\": " + std::to_string(n.pluginOn) + "}";
    }
    out += notes.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string eventsCsv(const host::Capture& capture) {
    std::string out = "sample,status,data1,data2,offvel,reserved1\n";
    // 24 bytes a row is an estimate: "123456,144,38,100,0,0" with its line end takes 22. Longer
    // rows only make the string grow.
    out.reserve(out.size() + capture.events.size() * 24);
    for (const host::CapturedEvent& e : capture.events) {
        if (e.type != 1) continue;
        out += std::to_string(e.sample) + "," + std::to_string(e.status) + "," + std::to_string(e.data1) + "," +
               std::to_string(e.data2) + "," + std::to_string(e.noteOffVelocity) + "," +
               std::to_string(e.reserved1) + "\n";
    }
    return out;
}

std::string automationCsv(const host::Capture& capture, const std::vector<std::string>& names) {
    std::string out = "sample,index,name,value\n";
    for (const host::AutomationRecord& a : capture.automation) {
        char value[32];
        // Nine significant digits are enough to read the same 32-bit float back: 0.1f becomes
        // 0.100000001.
        std::snprintf(value, sizeof value, "%.9g", a.value);
        // An index that is negative or past the list gets an empty name, and the row is still
        // written.
        std::string name = a.index >= 0 && static_cast<size_t>(a.index) < names.size() ? names[static_cast<size_t>(a.index)] : "";
        // Separators become spaces in this copy, so the field needs no quoting: "Gain,dB" is
        // written as "Gain dB".
        for (char& c : name)
            if (c == ',' || c == '"') c = ' ';
        out += std::to_string(a.sample) + "," + std::to_string(a.index) + "," + name + "," + value + "\n";
    }
    return out;
}

}  // namespace render
