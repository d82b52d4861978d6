/*
 * Measures and draws single lines of text with one TrueType face, parsed on first use and shared
 * by all calls. Each byte of the text is taken as one code point. drawText aligns the line by
 * textWidth, then blends it glyph by glyph; both move the pen through advanceAfter, so measured
 * and drawn widths agree.
 */
#include "platform/gui/text_renderer.h"

#include <cmath>
#include <vector>

#include <stb/stb_truetype.h>

#include "platform/gui/cfontdesc.h"
#include "platform/gui/resources.h"

namespace {

struct Face {
    stbtt_fontinfo info{};
    bool ok = false;
    int ascent = 0, descent = 0, lineGap = 0;
    Face() {
        ResourceData file = findResource("LiberationSans-Regular.ttf");
        if (!file) return;
        // The font info keeps pointing into these bytes instead of copying them, so the resource
        // must stay in memory as long as the face is used.
        ok = stbtt_InitFont(&info, file.bytes, stbtt_GetFontOffsetForIndex(file.bytes, 0)) != 0;
        if (ok) stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    }
};

const Face& face() {
    static const Face f;  // parsed once, on first use
    return f;
}

// How far the pen moves after character i: its advance plus the kerning with the next.
float advanceAfter(const Face& f, float scale, std::string_view text, size_t i) {
    const int c = static_cast<unsigned char>(text[i]);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&f.info, c, &advance, &bearing);
    float a = advance * scale;
    if (i + 1 < text.size())
        a += scale * stbtt_GetCodepointKernAdvance(&f.info, c, static_cast<unsigned char>(text[i + 1]));
    return a;
}

// Never released: their first reference belongs to the kit.
CFontDesc normalFont("Arial", 12);
CFontDesc normalFontSmaller("Arial", 10);
}  // namespace
CFontDesc* const kNormalFont = &normalFont;
CFontDesc* const kNormalFontSmaller = &normalFontSmaller;

float textWidth(std::string_view text, int size) {
    const Face& f = face();
    if (!f.ok || size <= 0) return 0.0f;
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(size));
    float width = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) width += advanceAfter(f, scale, text, i);
    return width;
}

float drawText(RgbaImage& target, std::string_view text, int size, CColor color, const CRect& box, TextAlign align,
               const CRect& clip) {
    const Face& f = face();
    // Every pixel is tested against this area, which lies inside the target, so target.at never
    // gets a position outside the picture.
    const CRect area = box.intersect(clip).intersect(target.bounds());
    if (!f.ok || size <= 0) return static_cast<float>(box.left);
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(size));
    const float width = textWidth(text, size);
    float x = static_cast<float>(box.left);
    if (align == TextAlign::Center) x += (box.width() - width) * 0.5f;
    // Keeps one pixel free at the right edge: a text 30 wide in a box 50 wide starts 19 pixels in,
    // against 10 when centred.
    if (align == TextAlign::Right) x += box.width() - width - 1.0f;
    // Centre the cap height rather than the full ascent-descent box: digits and
    // capitals then sit in the middle of small fields, as they do on Windows.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(&f.info, 'H', &x0, &y0, &x1, &y1);
    const float capHeight = y1 * scale;
    // The baseline is rounded to a whole row. With top 10, height 20 and cap height 8 it is
    // floor(24.5) = 24, so capitals fill rows 16 to 23 with six rows free on either side.
    const float baseline = std::floor(box.top + (box.height() + capHeight) * 0.5f + 0.5f);

    std::vector<unsigned char> glyph;
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        // The fraction of the pen position goes into the rasterised shape and the whole part into
        // left, so spacing is not rounded per glyph.
        const float shiftX = x - std::floor(x);
        int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&f.info, c, scale, scale, shiftX, 0.0f, &gx0, &gy0, &gx1, &gy1);
        const int gw = gx1 - gx0, gh = gy1 - gy0;
        // A space has an empty bitmap box and draws nothing, but the pen still advances below.
        if (gw > 0 && gh > 0 && !area.isEmpty()) {
            glyph.assign(static_cast<size_t>(gw) * gh, 0);
            stbtt_MakeCodepointBitmapSubpixel(&f.info, glyph.data(), gw, gh, gw, scale, scale, shiftX, 0.0f, c);
            const int left = static_cast<int>(std::floor(x)) + gx0;
            const int top = static_cast<int>(baseline) + gy0;
            for (int row = 0; row < gh; ++row)
                for (int col = 0; col < gw; ++col) {
                    const int px = left + col, py = top + row;
                    if (!area.pointInside({px, py})) continue;
                    const int coverage = glyph[static_cast<size_t>(row) * gw + col];
                    if (coverage) blendPixel(target.at(px, py), color, coverage);
                }
        }
        x += advanceAfter(f, scale, text, i);
    }
    // The pen position after the last character, even where the text ran past the box or was
    // clipped.
    return x;
}
