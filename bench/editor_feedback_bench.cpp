// The cost of the editor's feedback entry on the audio thread. The meter level
// can arrive once per sample during an attack: it must stay a test and two
// stores, with the window open or closed.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/again.h"
#include "editor/again_editor.h"

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

void meterFeedback(benchmark::State& state, bool open) {
    auto effect = std::make_unique<AGain>(quietHost);
    AGainEditor* editor = effect->agEditor();
    if (open) editor->open(nullptr);
    AEffGUIEditor* entry = editor;  // called the way the engine calls it: through the base
    float level = 0.0f;
    for (auto _ : state) {
        entry->setParameter(kGuiVU, level);
        level += 1e-7f;
        benchmark::ClobberMemory();
    }
    if (open) editor->close();
}

void BM_GuiVuWindowOpen(benchmark::State& state) { meterFeedback(state, true); }
void BM_GuiVuWindowClosed(benchmark::State& state) { meterFeedback(state, false); }

// A note's picture event (once per note): a counter step and a store.
void BM_GuiHitWindowOpen(benchmark::State& state) {
    auto effect = std::make_unique<AGain>(quietHost);
    AGainEditor* editor = effect->agEditor();
    editor->open(nullptr);
    AEffGUIEditor* entry = editor;
    for (auto _ : state) {
        entry->setParameter(kGuiHit, 0.5f);
        benchmark::ClobberMemory();
    }
    editor->close();
}

// The GUI side: draining a full mailbox and repainting what changed.
void BM_IdleAfterMeterChange(benchmark::State& state) {
    auto effect = std::make_unique<AGain>(quietHost);
    AGainEditor* editor = effect->agEditor();
    editor->open(nullptr);
    editor->idle();
    float level = 0.0f;
    for (auto _ : state) {
        editor->setParameter(kGuiVU, level);
        level = level > 0.9f ? 0.0f : level + 0.1f;
        editor->idle();
    }
    editor->close();
}

}  // namespace

BENCHMARK(BM_GuiVuWindowOpen);
BENCHMARK(BM_GuiVuWindowClosed);
BENCHMARK(BM_GuiHitWindowOpen);
BENCHMARK(BM_IdleAfterMeterChange);
BENCHMARK_MAIN();
