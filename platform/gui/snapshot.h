// Writes what a frame shows to a PNG file (tests, documentation pictures).
#pragma once

#include "platform/gui/rgba_image.h"

class CFrame;

bool writePng(const RgbaImage& picture, const char* path);
// Repaints the frame's whole window first, then writes it.
bool writeSnapshot(CFrame& frame, const char* path);
