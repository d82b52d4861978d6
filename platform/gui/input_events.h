// Mouse buttons, modifier keys and key codes as the views receive them.
#pragma once

#include <cstdint>

// Bits of the `buttons` argument of the mouse and wheel calls.
enum MouseButtons : int32_t {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
};

enum CMouseEventResult {
    kMouseEventNotHandled = 0,
    kMouseEventHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// The host's virtual key numbers (effEditKeyDown passes them as `value`).
enum VirtualKey : int32_t {
    VKEY_NONE = 0,
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_RETURN = 4,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_ENTER = 19,
    VKEY_DELETE = 22,
};

// One key press: the character it types (0 for none) and its virtual key.
struct KeyEvent {
    int32_t character = 0;
    int32_t virtualKey = VKEY_NONE;
    int32_t modifiers = 0;  // MouseButtons modifier bits
};
