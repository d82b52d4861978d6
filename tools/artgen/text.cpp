/*
 * Turns strings into anti-aliased glyphs on the canvas with stb_truetype. loadFonts fills the two
 * fonts that measureText and drawText share, so it must succeed before either is called. Both take
 * each byte as one code point and apply no kerning; drawText measures first so that it can shift
 * the start for its anchor.
 */
#include "text.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <stb/stb_truetype.h>

namespace {
// stb_truetype keeps a pointer into data inside info, so the bytes must stay in place for as long
// as the font is used.
struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};
Font fonts[2];

bool load(Font& f, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    f.data.assign(std::istreambuf_iterator<char>(in), {});
    return stbtt_InitFont(&f.info, f.data.data(), 0) != 0;
}
}  // namespace

bool loadFonts(const std::string& folder) {
    return load(fonts[0], folder + "/LiberationSans-Regular.ttf") && load(fonts[1], folder + "/LiberationSans-Bold.ttf");
}

float measureText(const std::string& text, float size, Weight weight, float tracking) {
    const Font& f = fonts[weight == Weight::Bold ? 1 : 0];
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, size);
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&f.info, static_cast<unsigned char>(text[i]), &adv, &lsb);
        // Tracking goes between letters, not after the last: three letters at 2 pixels gain 4.
        w += adv * scale + (i + 1 < text.size() ? tracking : 0.0f);
    }
    return w;
}

void drawText(Canvas& canvas, const std::string& text, float x, float y, float size, Weight weight, Rgba color,
              Anchor anchor, float tracking) {
    const Font& f = fonts[weight == Weight::Bold ? 1 : 0];
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, size);
    const float width = measureText(text, size, weight, tracking);
    if (anchor == Anchor::Center) x -= width * 0.5f;
    if (anchor == Anchor::Right) x -= width;
    for (char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        // The fraction of x goes into the rasteriser and the whole part into the blend position,
        // so letters keep their subpixel spacing.
        const float sx = x - std::floor(x);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBoxSubpixel(&f.info, c, scale, scale, sx, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // A space has an empty box: nothing is drawn, but x still advances below.
        if (gw > 0 && gh > 0) {
            std::vector<unsigned char> g(static_cast<size_t>(gw) * gh);
            stbtt_MakeCodepointBitmapSubpixel(&f.info, g.data(), gw, gh, gw, scale, scale, sx, 0, c);
            for (int r = 0; r < gh; ++r)
                for (int q = 0; q < gw; ++q)
                    canvas.blend(static_cast<int>(std::floor(x)) + x0 + q, static_cast<int>(std::floor(y)) + y0 + r,
                                 color, g[static_cast<size_t>(r) * gw + q] / 255.0f);
        }
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&f.info, c, &adv, &lsb);
        x += adv * scale + tracking;
    }
}
