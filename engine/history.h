// The newest-first histories of the detector (half-cycle peaks and lengths,
// valleys): one more entry moves everything one place older.
#pragma once

#include <cstddef>
#include <cstring>

// Entry 0 is free afterwards. Copied through a buffer of fixed size, which
// compiles to a few vector moves (an overlapping move would be a library call
// at every zero crossing).
template <class T, size_t N>
inline void shiftOlder(T (&history)[N]) {
    T older[N - 1];
    std::memcpy(older, history, sizeof older);
    std::memcpy(&history[1], older, sizeof older);
}
