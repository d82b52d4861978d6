// The text of the user-defaults file: 21 lines "key;value", one per stored
// parameter, values printed with six decimals. Pure functions on text; the file
// itself is opened elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "params/parameters.h"

// The program fields in the order the writer puts their lines (the table's
// defaults-file column).
inline constexpr std::array<ProgramField, kNumProgramFields> kDefaultsLineOrder = defaultsLineOrder();

// The reader's line buffer holds 39 characters and the terminator.
constexpr size_t kDefaultsMaxLineLength = 39;
// Room for the whole text, whatever the values (a float printed "%f" has at most
// 46 characters).
constexpr size_t kDefaultsTextCapacity = kNumProgramFields * 64;

// Writes the 21 lines for `values` (indexed by ProgramField) into `out`, which has
// room for kDefaultsTextCapacity characters. Returns the length of the text.
size_t formatDefaults(const float (&values)[kNumProgramFields], char* out);

struct DefaultsEntry {
    ProgramField field;
    float value;
};

// One line without its line end. True for a key line: the first token (tokens
// are cut at spaces and semicolons) is one of the 21 keys, case-sensitive and
// whole, and a second token exists; `entry` then holds the field and the value
// read from the second token's leading decimal number (0 when there is none).
bool parseDefaultsLine(std::string_view line, DefaultsEntry& entry);

// The leading decimal number of `token` (white space skipped; sign, digits,
// point, exponent), read in double precision; 0 when the token starts otherwise.
double leadingDecimal(std::string_view token);

// Cuts a byte stream into lines. A line longer than kDefaultsMaxLineLength
// characters, or one holding a NUL byte, can be no key line: it is skipped to its
// line end and reading goes on with the next line. Memory stays fixed whatever
// the stream's size.
class DefaultsLineSplitter {
public:
    template <class OnLine>
    void feed(const char* data, size_t size, OnLine&& onLine) {
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n') {
                endLine(onLine);
                continue;
            }
            if (c == '\0' || length == sizeof(line)) {
                spoiled = true;
                continue;
            }
            if (!spoiled) line[length++] = c;
        }
    }
    // The last line may lack its line end.
    template <class OnLine>
    void finish(OnLine&& onLine) {
        if (length > 0 || spoiled) endLine(onLine);
    }

private:
    template <class OnLine>
    void endLine(OnLine& onLine) {
        size_t n = length;
        if (n > 0 && line[n - 1] == '\r') --n;  // a line end written on Windows
        if (!spoiled && n <= kDefaultsMaxLineLength) onLine(std::string_view(line, n));
        length = 0;
        spoiled = false;
    }

    char line[kDefaultsMaxLineLength + 1] = {};  // one more, for a trailing carriage return
    size_t length = 0;
    bool spoiled = false;
};
