// The host the fuzz targets play: the host library's Host, answering the
// plug-in's callbacks, that checks everything the plug-in hands back. A broken
// promise stops the run at once (libFuzzer keeps the input that did it).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/again.h"
#include "tools/host/host.h"

namespace fuzz {

// Records nothing (a run makes millions of effects); every event lies in the
// block being processed (Host::process: the targets stream blocks through it).
class Host : public ::host::Host {
public:
    Host();
    long eventsSeen = 0;

protected:
    void eventsHandedOver(const VstEvents* list) override;
    void automated(VstInt32 index, float value) override;
};

// The one host of the process; effects made with hostCallback() are answered
// by it (it is the newest host on the fuzzing thread).
Host& host();

// A data folder of this process's own, in place of the machine's, so that the
// defaults file can be read and written freely. Made on first use under the
// temporary folder (run_fuzzer.sh points TMPDIR into the build tree).
const std::filesystem::path& privateDataFolder();
audioMasterCallback hostCallback();

// Stops the run with a message: the plug-in broke one of its promises.
[[noreturn]] void fail(const char* what, long a = 0, long b = 0);

// Checks the promises that do not depend on the history: parameter-derived
// fields inside their ranges.
void checkEffectState(AGain& fx);

// Awkward values hosts send: NaN, infinities, denormals, the float limits.
float specialValue(FuzzedDataProvider& in);
// A parameter value: in range, a special value or any bit pattern.
float parameterValue(FuzzedDataProvider& in);
// A sample rate answer: the common ones, the edges, or anything at all.
VstIntPtr sampleRateAnswer(FuzzedDataProvider& in);

// One block of input: a decaying drum-like burst, DC, silence or raw bit
// patterns, with some samples replaced by special values.
void fillBlock(FuzzedDataProvider& in, float* samples, int32_t frames);

// An event list as a careless host builds it: MIDI events with any bytes,
// other event types, wrong sizes, null entries, counts of 0, negative counts
// and more events than the plug-in can queue. The count never exceeds the
// pointers the list really has (no plug-in can defend against that).
class EventList {
public:
    void build(FuzzedDataProvider& in);
    VstEvents* list() { return reinterpret_cast<VstEvents*>(storage.data()); }

private:
    struct alignas(8) Slot {
        unsigned char bytes[48];  // room for the largest standard event record
    };
    std::vector<Slot> slots;
    std::vector<uint64_t> storage;  // header and pointer array, 8-byte aligned
};

}  // namespace fuzz
