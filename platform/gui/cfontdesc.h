// A font as the views ask for it: a family name and a size in pixels (the em
// height). Every family is drawn with the embedded Liberation Sans, which has
// the metrics of Arial. Reference counted, like the pictures.
#pragma once

#include <string>

#include "platform/gui/reference_counter.h"

class CFontDesc : public CReferenceCounter {
public:
    CFontDesc(const char* name, int size) : fontName(name ? name : ""), fontSize(size) {}
    const std::string& getName() const { return fontName; }
    int getSize() const { return fontSize; }

private:
    std::string fontName;
    int fontSize;
};

// The kit's standard fonts: "Arial" 12 (normal) and "Arial" 10 (smaller).
extern CFontDesc* const kNormalFont;
extern CFontDesc* const kNormalFontSmaller;
