/*
 * Turns the stored values into the text of the defaults file, and one line of that text back into
 * a field and a value. Both directions take their keys from the parameter table through
 * kDefaultsLineOrder and keyOf, so every key written is also recognised. Reading cuts two tokens
 * from a line and hands the second to leadingDecimal; nothing is kept between calls.
 */
#include "persist/defaults_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isSeparator(char c) { return c == ' ' || c == ';'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next token of `rest` at or after `pos`; empty at the end.
std::string_view nextToken(std::string_view text, size_t& pos) {
    while (pos < text.size() && isSeparator(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !isSeparator(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

// Needs a stored field: pfNone would find a table row whose key is null.
const char* keyOf(ProgramField f) { return kParameters[parameterOfField(f)].key; }

}  // namespace

size_t formatDefaults(const float (&values)[kNumProgramFields], char* out) {
    char* p = out;
    char* const end = out + kDefaultsTextCapacity;
    for (ProgramField f : kDefaultsLineOrder) {
        // The longest key, cyclesToScan, has 12 characters; with the semicolon and the line end
        // that leaves 50 of the 64 per line for the number.
        const char* key = keyOf(f);
        const size_t keyLength = std::strlen(key);
        std::memcpy(p, key, keyLength);
        p += keyLength;
        *p++ = ';';
        // Six fixed decimals, the same digits as "%f", and a point whatever the locale.
        p = std::to_chars(p, end, static_cast<double>(values[f]), std::chars_format::fixed, 6).ptr;
        *p++ = '\n';
    }
    // The text gets no terminator, so the caller depends on this length.
    return static_cast<size_t>(p - out);
}

double leadingDecimal(std::string_view token) {
    size_t i = 0;
    while (i < token.size() && isWhiteSpace(token[i])) ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    // The number starts after the sign because std::from_chars accepts no leading plus.
    const size_t mantissaStart = i;
    size_t digits = 0;
    for (; i < token.size() && isDigit(token[i]); ++i) ++digits;
    if (i < token.size() && token[i] == '.')
        for (++i; i < token.size() && isDigit(token[i]); ++i) ++digits;
    // This also stops words such as "inf" and "nan", which std::from_chars would take as numbers.
    if (digits == 0) return 0.0;
    size_t numberEnd = i;
    bool negativeExponent = false;
    bool hasExponent = false;
    // An exponent counts only with a digit behind it: "1e+" reads as 1, "1e+2" as 100.
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        size_t j = i + 1;
        if (j < token.size() && (token[j] == '+' || token[j] == '-')) negativeExponent = token[j++] == '-';
        if (j < token.size() && isDigit(token[j])) {
            while (j < token.size() && isDigit(token[j])) ++j;
            numberEnd = j;
            hasExponent = true;
        }
    }
    double value = 0.0;
    const char* first = token.data() + mantissaStart;
    const char* last = token.data() + numberEnd;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // std::from_chars leaves value unchanged here, so the result is chosen by hand: "1e999" gives
    // infinity, "1e-999" gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        // A line of at most 39 characters leaves the range only through its exponent.
        value = hasExponent && !negativeExponent ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

bool parseDefaultsLine(std::string_view line, DefaultsEntry& entry) {
    size_t pos = 0;
    const std::string_view key = nextToken(line, pos);
    const std::string_view value = nextToken(line, pos);
    // On every false return the caller's entry stays as it was.
    if (key.empty() || value.empty()) return false;
    for (ProgramField f : kDefaultsLineOrder) {
        if (key == keyOf(f)) {
            entry.field = f;
            entry.value = static_cast<float>(leadingDecimal(value));
            return true;
        }
    }
    return false;
}
