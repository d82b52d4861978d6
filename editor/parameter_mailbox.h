// How values reach the editor's controls from any thread.
//
// The audio thread (meter level every sample during an attack, note and reset
// feedback, the engine's automated changes) and the host's threads (parameter
// changes) call the editor's setParameter at any time. They must never block,
// paint, format text or touch a control: the GUI thread may be painting, or
// closing the window and releasing the controls. So setParameter only posts
// the value here, with plain atomic stores, and the GUI thread drains the box
// at the editor's idle, where it sets the controls and the frame repaints them.
//
// - One slot per editor index (0..22): the newest value and a pending flag. A
//   poster stores the value, then raises the flag (release); the drain lowers
//   the flag, then reads the value (acquire). A value posted during the drain
//   raises the flag again and is applied at the next idle: the newest value is
//   never lost, and applying a value twice shows the same thing.
// - The stroke pictures take the hit, side-stick and reset events in one
//   sequence, since only their order decides what the pictures show: the newest
//   lit event (which picture, how bright) and the newest reset, each stamped
//   from one counter. A reset stamped after a lit event that the same drain
//   shows for the first time waits for the next idle, so every stroke is seen
//   lit for at least one repaint however slowly the host idles.
// - Nothing is allocated; the box lives as long as the editor object (that is,
//   as long as the effect), so a late poster never writes into freed memory.
#pragma once

#include <atomic>
#include <cstdint>

class ParameterMailbox {
public:
    static constexpr int kSlots = 23;  // editor indices 0..22

    void post(int index, float value) {
        if (index < 0 || index >= kSlots) return;
        values[index].store(value, std::memory_order_relaxed);
        pending[index].store(true, std::memory_order_release);
    }

    // A stroke picture event: a lit picture (hit or side-stick) or a reset.
    enum class Picture : uint32_t { Hit = 0, SideStick = 1 };
    void postLit(Picture which, float value);
    void postReset();

    // Applies every pending slot, in index order, as apply(index, value).
    template <class Apply>
    void drainValues(Apply&& apply) {
        for (int i = 0; i < kSlots; ++i)
            if (pending[i].exchange(false, std::memory_order_acquire))
                apply(i, values[i].load(std::memory_order_relaxed));
    }

    // What the pictures must do at this idle: at most one of light and reset.
    struct PictureUpdate {
        bool light = false;  // show `which` with `value` (darkening the other)
        Picture which = Picture::Hit;
        float value = 0.0f;
        bool reset = false;  // darken both
    };
    PictureUpdate takePictureUpdate();

    // Forgets everything pending (the window is being opened afresh).
    void clear();

private:
    std::atomic<float> values[kSlots] = {};
    std::atomic<bool> pending[kSlots] = {};

    // Lit events: stamp in the upper 32 bits, which picture in bit 31, the
    // value's float bits (sign cleared) in bits 0..30.
    std::atomic<uint64_t> lastLit{0};
    std::atomic<uint32_t> lastReset{0};
    std::atomic<uint32_t> stamps{0};
    uint32_t appliedStamp = 0;  // GUI thread only
};
