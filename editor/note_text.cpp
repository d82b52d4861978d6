/*
 * Converts between the editor's text and its numbers: parsing limits oversized input to the int
 * range, and both formatters scale a parameter value, add 0.5 and truncate.
 */
#include "editor/note_text.h"

#include <climits>
#include <cstdio>

#include "params/numeric.h"

int parseNoteNumber(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // One past INT_MAX is enough: negated, it is exactly INT_MIN, and the next digit still
        // fits a long long.
        if (n > INT_MAX) n = static_cast<long long>(INT_MAX) + 1;  // saturate, keep reading digits
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

namespace {
std::string decimal(int n) {
    // The longest int, -2147483648, takes 12 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}
}  // namespace

std::string noteText(float value) {
    const float scaled = value * 127.0f;
    // A host may send any value: the conversion saturates rather than overflow.
    return decimal(truncSaturated(static_cast<double>(scaled) + 0.5));
}

std::string velocityText(float value) {
    constexpr float bottom = 1.0f, top = 127.0f;
    // 0 gives 1, 0.5 gives 64 and 1 gives 127.
    const float velocity = (top - bottom) * value + bottom;
    return decimal(truncSaturated(static_cast<double>(velocity) + 0.5));
}
