/*
 * Decodes a named picture resource into an owned four-channel pixmap through stb_image, and paints
 * it by handing that pixmap to a drawing context with blending on.
 */
#include "platform/gui/cbitmap.h"

#include <climits>
#include <cstring>

#include <stb/stb_image.h>

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/resources.h"

CBitmap::CBitmap(const char* name) {
    ResourceData file = findResource(name);
    // The decoder takes its length as an int, so a larger resource is refused here.
    if (!file || file.size > static_cast<size_t>(INT_MAX)) return;
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_memory(file.bytes, static_cast<int>(file.size), &w, &h, &channels, 4);
    if (!rgba) return;
    pixels = RgbaImage(w, h);
    std::memcpy(pixels.data(), rgba, static_cast<size_t>(w) * h * 4);
    stbi_image_free(rgba);
}

CBitmap::CBitmap(int width, int height, CColor fill) : pixels(width, height, fill) {}

void CBitmap::draw(CDrawContext* context, const CRect& dest, CPoint offset) {
    if (context) context->drawImage(pixels, dest, offset, true);
}
