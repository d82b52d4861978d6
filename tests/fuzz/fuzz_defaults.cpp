// The defaults-file reader on arbitrary bytes: the line splitter and the line
// parser as pure functions (numbers checked against strtod on the part that
// the number rule accepts), and the whole load through the plug-in from a file
// in a private data folder, followed by processing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_host.h"
#include "persist/defaults_format.h"
#include "persist/defaults_location.h"

namespace fs = std::filesystem;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading decimal number of a token, by the reader's rule (white
// space, sign, digits, point, exponent; no "inf", "nan" or hex), read by strtod.
double referenceDecimal(std::string_view token) {
    size_t i = 0;
    while (i < token.size() && std::strchr(" \t\n\v\f\r", token[i]) && token[i]) ++i;
    const size_t start = i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    size_t digits = 0;
    while (i < token.size() && isDigit(token[i])) ++i, ++digits;
    if (i < token.size() && token[i] == '.')
        for (++i; i < token.size() && isDigit(token[i]); ++i) ++digits;
    if (digits == 0) return 0.0;
    size_t end = i;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        size_t j = i + 1;
        if (j < token.size() && (token[j] == '+' || token[j] == '-')) ++j;
        if (j < token.size() && isDigit(token[j])) {
            while (j < token.size() && isDigit(token[j])) ++j;
            end = j;
        }
    }
    const std::string number(token.substr(start, end - start));
    return std::strtod(number.c_str(), nullptr);
}

// The second token of a line (tokens are cut at spaces and semicolons).
std::string_view secondToken(std::string_view line) {
    size_t pos = 0;
    for (int t = 0; t < 2; ++t) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == ';')) ++pos;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != ';') ++pos;
        if (t == 1) return line.substr(start, pos - start);
    }
    return {};
}

void parseAsText(const uint8_t* data, size_t size) {
    DefaultsLineSplitter lines;
    auto check = [](std::string_view line) {
        if (line.size() > kDefaultsMaxLineLength) fuzz::fail("line longer than the reader takes", line.size());
        if (line.find('\n') != std::string_view::npos) fuzz::fail("line end inside a line");
        DefaultsEntry entry{};
        if (!parseDefaultsLine(line, entry)) return;
        if (entry.field < 0 || entry.field >= kNumProgramFields) fuzz::fail("field", entry.field);
        if (std::isnan(entry.value)) fuzz::fail("a line read as NaN");
        const float expected = static_cast<float>(referenceDecimal(secondToken(line)));
        if (!(entry.value == expected)) fuzz::fail("value differs from strtod", static_cast<long>(entry.value));
    };
    // Fed in two pieces: a line may be cut anywhere between two reads.
    const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    lines.feed(reinterpret_cast<const char*>(data), cut, check);
    lines.feed(reinterpret_cast<const char*>(data) + cut, size - cut, check);
    lines.finish(check);
}

void loadThroughThePlugin(const uint8_t* data, size_t size) {
    const fs::path file = fuzz::privateDataFolder() / "Corvinthal" / "Tamborix" / "TamborixFree.dat";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    fuzz::host().sampleRateAnswer = 44100;
    auto fx = std::make_unique<AGain>(fuzz::hostCallback());
    AEffect* e = fx->getAeffect();
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    // The startup check reads the file and selects program 0, as in a host.
    std::vector<float> in0(2048), in1(2048), out0(2048), out1(2048);
    for (size_t i = 0; i < in0.size(); ++i) in0[i] = i >= 1200 && i < 1300 ? 0.8f * std::sin(0.2f * i) : 0.0f;
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    fuzz::host().process(e, inputs, outputs, 2048);
    if (fx->getParameter(kDefaultsApplied) != 1.0f) fuzz::fail("startup check did not run");
    fx->loadDefaults();  // once more, on the current program
    fuzz::checkEffectState(*fx);
    // What was loaded saves and loads again without harm.
    fx->saveDefaults();
    fx->loadDefaults();
    fuzz::host().process(e, inputs, outputs, 2048);
    fuzz::checkEffectState(*fx);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    (void)fx.release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::privateDataFolder();
    parseAsText(data, size);
    if (size > 0 && data[size - 1] % 4 == 0) loadThroughThePlugin(data, size);
    return 0;
}
