#include "engine/simd_lanes.h"

namespace {

bool detect() {
#if defined(TAMBORIX_EIGHT_LANES)
    // The compiler's own check reads the processor's feature bits and the
    // register state the system saves (XGETBV), and must be set up first when
    // it runs before main.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

const bool kEightLanes = detect();

}  // namespace

bool simd_lanes::eightLanes() { return kEightLanes; }
