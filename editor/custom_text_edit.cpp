/*
 * Parses the field's text, moves the number one step, writes it back and then tells the listener.
 */
#include "editor/custom_text_edit.h"

#include <string>

#include "editor/note_text.h"

bool CustomTextEdit::onWheel(const CPoint&, const float& distance, const int32_t&) {
    int n = parseNoteNumber(getText());
    n = distance > 0.0f ? (n < 127 ? n + 1 : n) : (n > 1 ? n - 1 : n);  // a distance of 0 steps down
    // An empty field reads as 0 and ends at 1; a typed 500 ends at 127.
    if (n < 1) n = 1;
    if (n > 127) n = 127;
    setText(std::to_string(n).c_str());
    notifyListener();
    return true;
}
