/*
 * Saves a picture, or a frame after a full repaint, as a four-channel PNG from rows packed without
 * padding.
 */
#include "platform/gui/snapshot.h"

#include <stb/stb_image_write.h>

#include "platform/gui/cframe.h"

bool writePng(const RgbaImage& picture, const char* path) {
    if (picture.isEmpty() || !path) return false;
    return stbi_write_png(path, picture.width(), picture.height(), 4, picture.data(), picture.width() * 4) != 0;
}

bool writeSnapshot(CFrame& frame, const char* path) {
    frame.drawAll();
    return writePng(frame.getPicture(), path);
}
