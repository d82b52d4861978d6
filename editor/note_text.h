// Reading and writing the numbers the editor shows: note numbers in the note
// fields, velocities in the velocity labels.
#pragma once

#include <string>

// The text read as a decimal integer: leading blanks and one sign allowed,
// reading stops at the first non-digit, no leading digits reads as 0. Values
// beyond the int range saturate.
int parseNoteNumber(const char* text);

// "%d" of trunc((double)(v * 127) + 0.5): the note a note parameter value stands for.
std::string noteText(float value);

// "%d" of the velocity a slider value gives, 1 at the bottom and 127 at the top:
// trunc((double)((127 - 1) * v + 1) + 0.5), the engine's own rounding.
std::string velocityText(float value);
