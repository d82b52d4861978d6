/*
 * Reduces a take to one low/high pair per pixel column, draws those columns in rows with the notes
 * on top, and encodes the picture as PNG in memory before anything is written. Audio may come in
 * pieces through the envelope or as one vector, which is fed through the same envelope. The
 * envelope and the drawing derive samples per pixel from the sample rate separately, so both must
 * be given the same rate or the columns and notes drift apart.
 */
#include "tools/render/plot.h"

#include <algorithm>
#include <cmath>

#include "tools/render/atomic_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace render {

namespace {

constexpr double kRowSeconds = 10.0;
constexpr int kPixelsPerSecond = 120;
constexpr int kRowHeight = 150;
constexpr int kMargin = 10;
constexpr int kMaxRows = 200;  // 33 minutes; longer takes are drawn to there

struct Colour {
    unsigned char r, g, b;
};
constexpr Colour kBackground{255, 255, 255}, kWave{90, 90, 100}, kAxis{215, 215, 220}, kTick{160, 160, 170},
    kHit{235, 120, 20}, kSideStick{25, 120, 215}, kOther{150, 150, 150};

// Holds a reference to the image, whose width, height and pixel buffer must be set before the
// first drawing call.
struct Canvas {
    PlotImage& image;
    void set(int x, int y, Colour c) {
        // Clipping here lets callers draw shapes that hang over the edge, such as a note's cap,
        // without checks of their own.
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
        unsigned char* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void vline(int x, int y0, int y1, Colour c) {
        if (y0 > y1) std::swap(y0, y1);
        for (int y = y0; y <= y1; ++y) set(x, y, c);
    }
    void hline(int x0, int x1, int y, Colour c) {
        for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
};

}  // namespace

// Column c of the picture (row * its columns + x) covers the samples
// [c * samplesPerPixel, (c + 1) * samplesPerPixel), whatever a row's length.
WaveEnvelope::WaveEnvelope(double sampleRate) : samplesPerPixel_(sampleRate / kPixelsPerSecond) {}

// Computed from the column number instead of by adding up steps, so rounding does not build up: at
// 44100 Hz a column is 367.5 samples, and columns 1 and 2 begin at 367 and 735.
int64_t WaveEnvelope::columnBegin(size_t column) const {
    return static_cast<int64_t>(static_cast<double>(column) * samplesPerPixel_);
}

void WaveEnvelope::feed(const float* audio, size_t count) {
    // Never more columns than the longest picture draws.
    constexpr size_t kMaxColumns = static_cast<size_t>(kMaxRows * kRowSeconds * kPixelsPerSecond);
    for (size_t i = 0; i < count; ++i, ++frames_) {
        const float v = audio[i];
        peak_ = std::max(peak_, std::fabs(v));
        // A loop, not an if, because at rates below 120 Hz one sample spans several columns.
        // Columns start at 0, so lowest is never above 0 nor highest below it.
        while (frames_ >= nextColumnAt_ && lo_.size() < kMaxColumns) {
            lo_.push_back(0.0f);
            hi_.push_back(0.0f);
            nextColumnAt_ = columnBegin(lo_.size());
        }
        // True only once the column limit has stopped the loop above; the peak and the frame count
        // still cover these samples.
        if (frames_ >= nextColumnAt_) continue;  // past the picture's last column
        lo_.back() = std::min(lo_.back(), v);
        hi_.back() = std::max(hi_.back(), v);
    }
}

PlotImage drawPlot(const std::vector<float>& audio, double sampleRate, const NoteList& notes) {
    WaveEnvelope wave(sampleRate);
    wave.feed(audio.data(), audio.size());
    return drawPlot(wave, sampleRate, notes);
}

PlotImage drawPlot(const WaveEnvelope& wave, double sampleRate, const NoteList& notes) {
    const double seconds = wave.frames() / sampleRate;
    // Short takes get a narrower picture of whole seconds: 3.2 s gives one row of 4 s, 480 pixels
    // wide, while 25 s gives three rows of 10 s. An empty take still gets one row of 1 s.
    const double rowSeconds = std::min(kRowSeconds, std::max(1.0, std::ceil(seconds)));
    const int rows = std::clamp(static_cast<int>(std::ceil(seconds / rowSeconds)), 1, kMaxRows);
    const int plotWidth = static_cast<int>(rowSeconds * kPixelsPerSecond);

    PlotImage image;
    image.width = plotWidth + 2 * kMargin;
    image.height = rows * kRowHeight + 2 * kMargin;
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    Canvas canvas{image};
    for (int y = 0; y < image.height; ++y) canvas.hline(0, image.width - 1, y, kBackground);

    float peak = wave.peak();
    // Silence would otherwise divide by zero below.
    if (!(peak > 0.0f)) peak = 1.0f;
    const double samplesPerPixel = sampleRate / kPixelsPerSecond;
    // 63 pixels each way from the middle, which leaves 12 below the waveform for the second ticks
    // at 67 to 72.
    const int half = kRowHeight / 2 - 12;

    for (int row = 0; row < rows; ++row) {
        const int mid = kMargin + row * kRowHeight + kRowHeight / 2;
        canvas.hline(kMargin, kMargin + plotWidth - 1, mid, kAxis);
        for (int s = 0; s <= static_cast<int>(rowSeconds); ++s)
            canvas.vline(kMargin + s * kPixelsPerSecond, mid + half + 4, mid + half + 9, kTick);
        for (int x = 0; x < plotWidth; ++x) {
            const double column = row * rowSeconds * kPixelsPerSecond + x;
            const auto begin = static_cast<int64_t>(column * samplesPerPixel);
            // Ends the row at the end of the take or of the stored columns, which keeps the
            // unchecked lookups below in range.
            if (begin >= wave.frames() || column >= static_cast<double>(wave.columns())) break;
            const float lo = wave.lowest(static_cast<size_t>(column)), hi = wave.highest(static_cast<size_t>(column));
            canvas.vline(kMargin + x, mid - static_cast<int>(std::lround(hi / peak * half)),
                         mid - static_cast<int>(std::lround(lo / peak * half)), kWave);
        }
    }

    // Notes over the waveform: a bar up from the row's base line, its height the
    // velocity, with a cap so that soft notes still show.
    for (const Note& n : notes) {
        const double t = n.on / sampleRate;
        // Time picks the row and the remainder the column: with 10 s rows, a note at 12.5 s lands
        // in row 1, 300 pixels in.
        const int row = static_cast<int>(t / rowSeconds);
        if (row >= rows) continue;
        const int x = kMargin + static_cast<int>((t - row * rowSeconds) * kPixelsPerSecond);
        const int base = kMargin + row * kRowHeight + kRowHeight / 2 + half;
        // Velocity 127 spans the full 126 pixels of the waveform's height; 64 gives 63 and so ends
        // on the middle line.
        const int top = base - static_cast<int>(std::lround(n.velocity / 127.0 * 2 * half));
        const Colour c = n.kind == StrokeClass::Hit ? kHit : n.kind == StrokeClass::SideStick ? kSideStick : kOther;
        canvas.vline(x, top, base, c);
        canvas.vline(x + 1, top, base, c);
        for (int dx = -2; dx <= 3; ++dx) canvas.vline(x + dx, top - 2, top + 2, c);
    }
    return image;
}

bool encodePlot(const PlotImage& image, std::string& bytes) {
    bytes.clear();
    // Captures nothing, so it converts to the plain function pointer stb needs; the string travels
    // as the context and grows with each piece.
    auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    return stbi_write_png_to_func(sink, &bytes, image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

bool writePlot(const std::string& path, const PlotImage& image, std::string& error) {
    std::string bytes;
    if (!encodePlot(image, bytes)) {
        error = "cannot encode the picture";
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

}  // namespace render
