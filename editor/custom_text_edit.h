// The note-number field: a text field whose mouse wheel steps the number by
// one, within 1..127, and applies it at once.
#pragma once

#include "platform/gui/controls.h"

class CustomTextEdit : public CTextEdit {
public:
    using CTextEdit::CTextEdit;
    bool onWheel(const CPoint& where, const float& distance, const int32_t& buttons) override;
};
