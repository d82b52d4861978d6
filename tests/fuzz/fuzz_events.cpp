// processEvents on arbitrary event lists, each followed by a short block that
// hands the queue to the host (which checks what it gets).
#include <memory>
#include <vector>

#include "fuzz_host.h"

// Drives one plug-in instance through at most 64 rounds of generated event lists, stopping early
// once the input bytes run out. The queue count is checked straight after each list, before a
// block can change it, and the effect state at the end of the round.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::host().sampleRateAnswer = 44100;
    auto fx = std::make_unique<AGain>(fuzz::hostCallback());
    AEffect* e = fx->getAeffect();
    fx->setParameter(kDefaultsApplied, 1.0f);
    if (in.ConsumeBool()) fx->setParameter(kDebug, 1.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<float> in0(256), in1(256), out0(256), out1(256);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    fuzz::EventList events;
    for (int round = 0; round < 64 && in.remaining_bytes() > 0; ++round) {
        events.build(in);
        const VstIntPtr answer = e->dispatcher(e, effProcessEvents, 0, 0, events.list(), 0.0f);
        if (answer != 1) fuzz::fail("processEvents answer", static_cast<long>(answer));
        if (fx->detector.eventCount < 0 || fx->detector.eventCount > kMaxQueuedEvents) fuzz::fail("queue count", fx->detector.eventCount);
        // Without a block, the next list arrives before the queue has been handed over, so events
        // from several lists can meet the kMaxQueuedEvents bound.
        if (in.ConsumeBool()) {
            const VstInt32 frames = in.ConsumeIntegralInRange<VstInt32>(0, 256);
            fuzz::fillBlock(in, in0.data(), frames);
            fuzz::host().process(e, inputs, outputs, frames);
        }
        fuzz::checkEffectState(*fx);
    }
    // effClose deletes the effect object, so the unique_ptr must let go of it afterwards or it
    // would be deleted twice.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    (void)fx.release();
    return 0;
}
