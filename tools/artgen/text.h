// Text for the artwork: the Liberation Sans files from resources/fonts.
#pragma once

#include <string>

#include "canvas.h"

enum class Weight { Regular, Bold };
enum class Anchor { Left, Center, Right };

// Loads both fonts from the folder; false when a file is missing.
bool loadFonts(const std::string& fontFolder);
// Draws the text with its baseline at y, anchored at x. `tracking` adds pixels
// between letters (small capitals read better spaced out).
void drawText(Canvas& canvas, const std::string& text, float x, float y, float size, Weight weight, Rgba color,
              Anchor anchor = Anchor::Left, float tracking = 0.0f);
float measureText(const std::string& text, float size, Weight weight, float tracking = 0.0f);
