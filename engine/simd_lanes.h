// Which vector width the quiet run's look-ahead uses on this machine. The
// plug-in is built for plain x86-64 (four float lanes of SSE2); where the
// processor and the operating system both support AVX2 (the system saves the
// wide registers), the look-ahead takes eight samples at a time. Decided once,
// when the library is loaded: the audio path only reads the answer.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define TAMBORIX_EIGHT_LANES 1
#endif

namespace simd_lanes {

// True where the eight-lane forms may run.
bool eightLanes();

}  // namespace simd_lanes
