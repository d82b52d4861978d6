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

struct Canvas {
    PlotImage& image;
    void set(int x, int y, Colour c) {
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

PlotImage drawPlot(const std::vector<float>& audio, double sampleRate, const NoteList& notes) {
    const double seconds = audio.size() / sampleRate;
    const double rowSeconds = std::min(kRowSeconds, std::max(1.0, std::ceil(seconds)));
    const int rows = std::clamp(static_cast<int>(std::ceil(seconds / rowSeconds)), 1, kMaxRows);
    const int plotWidth = static_cast<int>(rowSeconds * kPixelsPerSecond);

    PlotImage image;
    image.width = plotWidth + 2 * kMargin;
    image.height = rows * kRowHeight + 2 * kMargin;
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    Canvas canvas{image};
    for (int y = 0; y < image.height; ++y) canvas.hline(0, image.width - 1, y, kBackground);

    float peak = 0.0f;
    for (const float v : audio) peak = std::max(peak, std::fabs(v));
    if (!(peak > 0.0f)) peak = 1.0f;
    const double samplesPerPixel = sampleRate / kPixelsPerSecond;
    const int half = kRowHeight / 2 - 12;

    for (int row = 0; row < rows; ++row) {
        const int mid = kMargin + row * kRowHeight + kRowHeight / 2;
        canvas.hline(kMargin, kMargin + plotWidth - 1, mid, kAxis);
        for (int s = 0; s <= static_cast<int>(rowSeconds); ++s)
            canvas.vline(kMargin + s * kPixelsPerSecond, mid + half + 4, mid + half + 9, kTick);
        for (int x = 0; x < plotWidth; ++x) {
            const auto begin = static_cast<int64_t>((row * rowSeconds * kPixelsPerSecond + x) * samplesPerPixel);
            const auto end = static_cast<int64_t>((row * rowSeconds * kPixelsPerSecond + x + 1) * samplesPerPixel);
            if (begin >= static_cast<int64_t>(audio.size())) break;
            float lo = 0.0f, hi = 0.0f;
            for (int64_t i = begin; i < std::min<int64_t>(end, static_cast<int64_t>(audio.size())); ++i) {
                lo = std::min(lo, audio[static_cast<size_t>(i)]);
                hi = std::max(hi, audio[static_cast<size_t>(i)]);
            }
            canvas.vline(kMargin + x, mid - static_cast<int>(std::lround(hi / peak * half)),
                         mid - static_cast<int>(std::lround(lo / peak * half)), kWave);
        }
    }

    // Notes over the waveform: a bar up from the row's base line, its height the
    // velocity, with a cap so that soft notes still show.
    for (const Note& n : notes) {
        const double t = n.on / sampleRate;
        const int row = static_cast<int>(t / rowSeconds);
        if (row >= rows) continue;
        const int x = kMargin + static_cast<int>((t - row * rowSeconds) * kPixelsPerSecond);
        const int base = kMargin + row * kRowHeight + kRowHeight / 2 + half;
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
