// processReplacing on arbitrary audio, with parameter changes, MIDI input,
// sample-rate changes, suspends and resumes interleaved in any order: the host
// (fuzz_host.cpp) checks every event and automation it receives.
#include <algorithm>
#include <memory>
#include <vector>

#include "fuzz_host.h"

namespace {

constexpr int32_t kLargestBlock = 8192;
// 65536 frames, or eight of the largest blocks.
constexpr int64_t kSampleBudget = 1 << 16;  // keeps one input quick

VstInt32 parameterIndex(FuzzedDataProvider& in) {
    // One draw in ten is any integer at all; the rest stay near the valid indices, with -1 and
    // kNumParams just outside them.
    if (in.ConsumeIntegralInRange<int>(0, 9) == 0) return in.ConsumeIntegral<VstInt32>();
    return in.ConsumeIntegralInRange<VstInt32>(-1, kNumParams);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    (void)fuzz::privateDataFolder();  // Save Default and the startup check use it
    // Set before the effect exists, so that a question asked during construction gets this input's
    // answer and not one left by the previous input.
    fuzz::host().sampleRateAnswer = fuzz::sampleRateAnswer(in);
    const bool noCallback = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const bool markerSet = in.ConsumeIntegralInRange<int>(0, 3) != 0;
    // One input in sixteen runs without any host callback, so the plug-in also has to work when it
    // can ask nothing.
    auto fx = std::make_unique<AGain>(noCallback ? nullptr : fuzz::hostCallback());
    AEffect* e = fx->getAeffect();
    // Mostly as a host restoring a project: the startup check leaves the settings alone.
    if (markerSet) fx->setParameter(kDefaultsApplied, 1.0f);
    if (in.ConsumeBool()) fx->setParameter(kDebug, 1.0f);
    if (in.ConsumeBool()) fx->setParameter(kCalInput, 0.0f);
    if (in.ConsumeBool()) e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<float> in0(kLargestBlock), in1(kLargestBlock), out0(kLargestBlock), out1(kLargestBlock);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    fuzz::EventList events;
    char text[256];
    int64_t budget = kSampleBudget;
    int editorOpens = 0;

    while (in.remaining_bytes() > 0 && budget > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 12)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                VstInt32 frames = in.ConsumeIntegralInRange<VstInt32>(0, kLargestBlock);
                if (in.ConsumeIntegralInRange<int>(0, 31) == 0) frames = -frames;
                // The block is cut to what is left of the budget: with 100 frames left, a draw of
                // 8192 becomes 100. Negative lengths pass through unchanged.
                frames = static_cast<VstInt32>(std::min<int64_t>(frames, budget));
                const bool swap = in.ConsumeIntegralInRange<int>(0, 7) == 0;
                // A negative length is passed on to the plug-in but must not reach the generator
                // as a size, so it fills nothing.
                fuzz::fillBlock(in, (swap ? in1 : in0).data(), frames > 0 ? frames : 0);
                if (swap) fx->setParameter(kSwap, 1.0f);
                // Goes through the host instead of calling the effect directly, so that the host
                // knows the block length that event offsets are checked against.
                fuzz::host().process(e, inputs, outputs, frames);
                if (swap) fx->setParameter(kSwap, 0.0f);
                // The output must be exactly zero; NaN fails as well, since it differs from
                // everything.
                for (VstInt32 i = 0; i < frames; ++i)
                    if (out0[i] != 0.0f || out1[i] != 0.0f) fuzz::fail("audio output not silent", i);
                // Empty and negative blocks cost one frame, so a long run of them still uses up
                // the budget.
                budget -= frames > 0 ? frames : 1;
                break;
            }
            case 4:
            case 5: e->setParameter(e, parameterIndex(in), fuzz::parameterValue(in)); break;
            case 6:
                events.build(in);
                // The list belongs to events, declared outside the loop, so its memory outlasts
                // this call and stays valid until the next build().
                e->dispatcher(e, effProcessEvents, 0, 0, events.list(), 0.0f);
                break;
            case 7:
                // The rate announced here and the one the host answers when asked are drawn
                // separately and need not agree.
                e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, fuzz::parameterValue(in));
                fuzz::host().sampleRateAnswer = fuzz::sampleRateAnswer(in);
                if (in.ConsumeBool()) e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
                break;
            case 8: e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f); break;
            case 9: {
                const VstInt32 index = parameterIndex(in);
                (void)e->getParameter(e, index);
                for (VstInt32 op : {effGetParamDisplay, effGetParamName, effGetParamLabel}) {
                    std::fill(std::begin(text), std::end(text), 'x');
                    e->dispatcher(e, op, index, 0, text, 0.0f);
                }
                break;
            }
            case 10:
                // The remainder keeps the sign, so program numbers run from -19 to 19.
                e->dispatcher(e, effSetProgram, 0, in.ConsumeIntegral<VstIntPtr>() % 20, nullptr, 0.0f);
                e->dispatcher(e, effGetProgramName, 0, 0, text, 0.0f);
                break;
            case 11: fx->setParameter(kReset, 1.0f); break;
            default:  // the editor, off screen: opened, given idle time, closed
                switch (in.ConsumeIntegralInRange<int>(0, 2)) {
                    case 0:  // opening decodes every picture: slow under the sanitizers
                        // Only the first open of an input goes through. Idle and close are not
                        // tied to it, so they also arrive with no editor open.
                        if (editorOpens++ < 1) e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f);
                        break;
                    case 1: e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f); break;
                    default: e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f); break;
                }
                break;
        }
        // Checked after every action, so a failure points at the step that caused it.
        fuzz::checkEffectState(*fx);
    }
    // The unique_ptr has to let go afterwards without deleting, or the effect would be destroyed
    // twice. Neither e nor fx may be used past this call.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);  // deletes the effect
    (void)fx.release();
    return 0;
}
