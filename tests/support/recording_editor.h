// An AGain whose editor records every feedback call the engine makes to it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/again.h"
#include "editor/again_editor.h"

class RecordingEditor : public AGainEditor {
public:
    explicit RecordingEditor(AudioEffect* effect) : AGainEditor(effect) {}
    void setParameter(VstInt32 index, float value) override {
        calls.emplace_back(index, value);
        if (index == kGuiVU && value > 0.0f && onMeterRise) onMeterRise(value);
        if (onCall) onCall(index, value);
    }

    std::vector<std::pair<VstInt32, float>> of(VstInt32 index) const {
        std::vector<std::pair<VstInt32, float>> out;
        for (const auto& c : calls)
            if (c.first == index) out.push_back(c);
        return out;
    }
    std::vector<std::pair<VstInt32, float>> calls;
    // Runs inside processReplacing whenever the meter rises: lets a test act at a
    // chosen sample (queue a note, raise a request) without a drum stroke.
    std::function<void(float)> onMeterRise;
    std::function<void(VstInt32, float)> onCall;  // every feedback call
};

class EditedGain : public AGain {
public:
    explicit EditedGain(audioMasterCallback cb) : AGain(cb) {
        delete guiEditor;
        recorder = new RecordingEditor(this);  // the base deletes it with the effect
        guiEditor = recorder;
    }
    void dropEditor() {
        delete guiEditor;
        guiEditor = nullptr;
        detector.editorAttached = false;
        recorder = nullptr;
        setEditor(nullptr);
    }
    RecordingEditor* recorder = nullptr;
};

#include <memory>

#include "support/fake_host.h"

// An EditedGain answered by `host` and switched on like makeEffect does.
inline std::unique_ptr<EditedGain> makeEditedEffect(FakeHost& host, bool resume = true) {
    auto fx = std::make_unique<EditedGain>(host.callback());  // the newest host answers the construction
    host.bind(fx->getAeffect());
    if (resume) fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    return fx;
}
