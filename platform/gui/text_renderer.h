// Anti-aliased text with stb_truetype and the embedded Liberation Sans.
#pragma once

#include <string_view>

#include "platform/gui/rgba_image.h"

enum class TextAlign { Left, Center, Right };

// Width of the text in pixels at `size` (em height in pixels).
float textWidth(std::string_view text, int size);
// Draws one line of text inside `box` (vertically centred, aligned as asked),
// touching only pixels inside `clip`. Returns the x just after the last glyph.
float drawText(RgbaImage& target, std::string_view text, int size, CColor color, const CRect& box, TextAlign align,
               const CRect& clip);
