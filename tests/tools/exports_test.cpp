// The text outputs: valid whatever the take's name holds.
#include <gtest/gtest.h>

#include "tools/render/exports.h"

using namespace render;

namespace {

// Checks the bytes are well-formed UTF-8 (what a JSON text must be).
bool isUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

}  // namespace

// File names are bytes on Linux; the JSON file names the take in valid UTF-8,
// keeping real UTF-8 characters and writing every other byte as \u00XX.
TEST(NotesJson, TakeNamesThatAreNotUtf8StayValidJson) {
    struct Case {
        std::string name, written;
    } cases[] = {
        {"caf\xC3\xA9.wav", "caf\xC3\xA9.wav"},                  // UTF-8 é stays
        {"caf\xE9.wav", "caf\\u00e9.wav"},                        // Latin-1 é
        {"\xFF\xFE.wav", "\\u00ff\\u00fe.wav"},
        {"\xC3", "\\u00c3"},                                      // cut short
        {"\xC0\xAF", "\\u00c0\\u00af"},                           // overlong
        {"\xED\xA0\x80", "\\u00ed\\u00a0\\u0080"},                // a surrogate
        {"\xF0\x9F\xA5\x81.wav", "\xF0\x9F\xA5\x81.wav"},         // a drum, four bytes
        {"tab\there \"q\" back\\slash", "tab\\u0009here \\\"q\\\" back\\\\slash"},
    };
    for (const Case& c : cases) {
        const std::string json = notesJson({}, 44100, c.name);
        EXPECT_TRUE(isUtf8(json)) << json;
        EXPECT_NE(json.find("\"take\": \"" + c.written + "\""), std::string::npos) << json;
    }
}
