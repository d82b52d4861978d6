// The host side of the VST 2.4 callback: one object answers every callback an
// effect makes, keeps a time line of blocks, and records what the effect hands
// back (MIDI and other events with their absolute sample positions, automation
// calls, and on request every callback). It works for an effect made through a
// module's entry (see HostedPlugin) and for one constructed in-process by a
// test, which passes `Host::callback()` to the effect's constructor.
//
//     host::Host h;                                  // the newest host on this thread
//     auto fx = std::make_unique<MyEffect>(host::Host::callback());
//     h.bind(fx->getAeffect());                      // from now on its calls come here
//     h.process(fx->getAeffect(), inputs, outputs, 512);
//     for (const host::CapturedEvent& e : h.capture().events) ... e.sample ...
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "tools/host/capture.h"
#include "tools/host/spin_lock.h"

namespace host {

struct HostSettings {
    double sampleRate = 44100.0;  // told to the plug-in and answered to audioMasterGetSampleRate
    int32_t blockSize = 512;      // the longest block; answered to audioMasterGetBlockSize
    double tempoBpm = 120.0;      // in the time info
    bool record = true;           // keep events and automation (off for probe instances and fuzzing)
    bool recordCalls = false;     // also keep every callback with its arguments
    const char* productString = "tamborix-render";
};

class Host {
public:
    explicit Host(const HostSettings& settings = {});
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The C callback every effect of every Host is given. It finds the host an
    // effect is bound to; calls from an effect that is not bound yet (the
    // entry's version query, a constructor) go to the newest Host made on the
    // calling thread.
    static audioMasterCallback callback();
    // From now on calls from `effect` come to this host; `unbind` ends that.
    void bind(AEffect* effect);
    void unbind(AEffect* effect);

    // The answer to one callback (what `callback()` forwards to).
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Runs one block of `effect` through processReplacing at the time line's
    // position, then moves the position on by `frames` (when positive).
    void process(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    // Marks the block that effProcessEvents hands MIDI in for: events the
    // effect sends back from inside that call belong to the next block.
    void beginEventsCall() { blockStart_.store(position(), std::memory_order_relaxed); }

    // The time line: the absolute sample of the next block, and the start and
    // length of the block being (or last) processed.
    int64_t position() const { return position_.load(std::memory_order_relaxed); }
    int64_t blockStart() const { return blockStart_.load(std::memory_order_relaxed); }
    int32_t blockFrames() const { return blockFrames_.load(std::memory_order_relaxed); }
    bool inProcess() const { return inProcess_.load(std::memory_order_relaxed); }
    void setPosition(int64_t sample);

    const HostSettings& settings() const { return settings_; }
    const Capture& capture() const { return capture_; }
    Capture& capture() { return capture_; }
    const std::vector<HostCall>& callLog() const { return calls_; }
    std::vector<HostCall>& callLog() { return calls_; }
    // audioMasterProcessEvents calls so far.
    int sendCalls() const { return sendCalls_; }
    // Forgets everything recorded (the time line stays).
    void clearRecords();

    // The answers to the plug-in's questions, changeable by tests.
    VstIntPtr versionAnswer = 2400;
    VstIntPtr sampleRateAnswer;
    VstIntPtr blockSizeAnswer;

protected:
    // Called for every event list the plug-in hands over, before it is
    // recorded (the list may be null or malformed), and for every automation
    // call after it is recorded. Both may call into the effect again.
    virtual void eventsHandedOver(const VstEvents* list) { (void)list; }
    virtual void automated(VstInt32 index, float value) {
        (void)index;
        (void)value;
    }

private:
    void recordCall(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);
    VstIntPtr takeEvents(const VstEvents* list);
    VstIntPtr answerOther(VstInt32 opcode, VstInt32 index, void* ptr, float opt);
    void recordEvents(const VstEvents* list);

    HostSettings settings_;
    // The time line is written by the thread that processes and read by
    // callbacks from any thread; relaxed, so that a test's own threads are not
    // ordered by the host (the thread sanitizer still sees their races).
    std::atomic<int64_t> position_{0};    // absolute sample of the next block
    std::atomic<int64_t> blockStart_{0};  // absolute sample of the block being processed
    std::atomic<int32_t> blockFrames_{0};
    std::atomic<bool> inProcess_{false};
    int sendCalls_ = 0;
    Capture capture_;
    std::vector<HostCall> calls_;
    unsigned char timeInfo_[88] = {};
    // The audio thread and a test's other threads may both call back.
    SpinLock recordLock_;
};

}  // namespace host
