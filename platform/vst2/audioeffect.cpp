/*
 * Connects the C record that a host calls through to the virtual methods of the effect classes.
 * The constructor fills the record with pointers to the static entry functions here and stores the
 * object's own address in it; each entry recovers the object from there and forwards the call.
 * Opcodes reach AudioEffectX::dispatcher first, which passes what it does not handle to
 * AudioEffect::dispatcher. Calls the other way go through callHost, which hands the host the same
 * record. The object owns both record and editor, and effClose destroys all three, so no call may
 * follow it.
 */
#include "audioeffect.h"

#include <cmath>
#include <cstring>

#include "aeffeditor.h"

namespace {

// Null for a missing record or one with no object; the entry functions then do nothing or answer
// zero.
AudioEffect* objectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

// effClose is handled apart from the rest because the object must outlive its own dispatcher call
// and be deleted afterwards.
VstIntPtr VSTCALLBACK dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt) {
    AudioEffect* effect = objectOf(e);
    if (!effect) return 0;
    if (opcode == effClose) {
        // Runs the virtual close() while the derived object is still whole; in the destructor of
        // the base class its overrides would no longer be reached.
        effect->dispatcher(opcode, index, value, ptr, opt);
        delete effect;  // the record lives inside the object: it is gone from here on
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

// The old accumulating call: process into scratch space and add.
void VSTCALLBACK processAccumulating(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    AudioEffect* effect = objectOf(e);
    if (!effect || frames <= 0 || !outputs) return;
    // This plug-in's outputs are silent, so adding them changes nothing; run the
    // processing for its MIDI side effects into two small stack buffers per chunk.
    constexpr VstInt32 kChunk = 256;
    // Fixed-size stack buffers keep the audio call free of allocation, whatever block length the
    // host passes.
    float scratchL[kChunk], scratchR[kChunk];
    float* scratch[2] = {scratchL, scratchR};
    // There are two scratch channels, so at most two outputs are added to, even if the record
    // announces more.
    const int outs = e->numOutputs < 2 ? e->numOutputs : 2;
    for (VstInt32 done = 0; done < frames;) {
        // 600 frames are handled as 256, 256 and 88.
        VstInt32 n = frames - done < kChunk ? frames - done : kChunk;
        float* in[2] = {inputs && inputs[0] ? inputs[0] + done : nullptr,
                        inputs && inputs[1] ? inputs[1] + done : nullptr};
        // The scratch buffers are not cleared, so the override has to write all n samples of both
        // channels before they are added below.
        effect->processReplacing(in, scratch, n);
        for (int c = 0; c < outs; ++c)
            if (outputs[c])
                for (VstInt32 i = 0; i < n; ++i) outputs[c][done + i] += scratch[c][i];
        done += n;
    }
}

void VSTCALLBACK processReplacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffect* effect = objectOf(e)) effect->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK setParameterEntry(AEffect* e, VstInt32 index, float value) {
    if (AudioEffect* effect = objectOf(e)) effect->setParameter(index, value);
}

float VSTCALLBACK getParameterEntry(AEffect* e, VstInt32 index) {
    AudioEffect* effect = objectOf(e);
    return effect ? effect->getParameter(index) : 0.0f;
}

}  // namespace

// The terminator counts towards maxLen: "Huge!" with a maxLen of 5 becomes "Huge". With zero or
// less, dst is left untouched, without a terminator.
void vstStrncpy(char* dst, const char* src, int maxLen) {
    if (maxLen <= 0) return;
    int i = 0;
    for (; i < maxLen - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

// Fields not set here stay zero from the member's own initialiser. The counts, ID and flags are
// defaults that a derived constructor can change through the setters, before the host is given the
// record.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processAccumulating;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    // Matches the flags above, which do not announce double precision.
    cEffect.processDoubleReplacing = nullptr;
}

// The editor goes after the derived effect's part has been destroyed, so an editor's destructor
// must not rely on that part through its effect pointer.
AudioEffect::~AudioEffect() { delete editor; }

// Takes ownership of the new editor and keeps the flag in step with it. An editor set earlier is
// not deleted here.
void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

void AudioEffect::canProcessReplacing(bool state) {
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

// Without a callback the answer is 0, which the callers here take as "no" or "no answer".
VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    // The new value travels in opt; the value argument is an integer and stays 0.
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffect::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }
bool AudioEffect::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

float AudioEffect::updateSampleRate() {
    VstIntPtr rate = callHost(audioMasterGetSampleRate);
    // The host answers with an integer. Zero or less counts as no answer and leaves the rate as it
    // was, 44100 at first.
    if (rate > 0) sampleRate = static_cast<float>(rate);
    return sampleRate;
}

VstInt32 AudioEffect::updateBlockSize() {
    VstIntPtr size = callHost(audioMasterGetBlockSize);
    if (size > 0) blockSize = static_cast<VstInt32>(size);
    return blockSize;
}

// Null pointers are caught here, so the text methods can write to their argument unchecked.
// Opcodes not listed answer 0.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: close(); return 0;
        case effSetProgram:
            // Checked at full pointer width before narrowing: 4294967296 would otherwise turn into
            // program 0.
            if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName:
            if (ptr) setProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetProgramName:
            if (ptr) getProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetParamLabel:
            if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamDisplay:
            if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamName:
            if (ptr) getParameterName(index, static_cast<char*>(ptr));
            return 0;
        // The rate arrives in opt as a float, but the block size in value as an integer.
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
        case effMainsChanged:
            if (value)
                resume();
            else
                suspend();
            return 0;
        case effEditGetRect:
            if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
            return 0;
        case effEditOpen: return editor ? (editor->open(ptr) ? 1 : 0) : 0;
        case effEditClose:
            if (editor) editor->close();
            return 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        default: return 0;
    }
}

// An override in a plug-in class should pass on what it does not handle, or the opcodes here and
// in the base class are lost.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
        case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
        case effGetProgramNameIndexed:
            // value holds the category and index the program, the reverse of the order in which
            // the opcode passes them.
            return ptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
        case effGetPlugCategory: return getPlugCategory();
        case effGetEffectName: return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetVendorString: return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetProductString: return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effCanDo: return ptr ? canDo(static_cast<char*>(ptr)) : 0;
        case effGetVstVersion: return getVstVersion();
        case effEditKeyDown:
            // The character comes in index, the virtual key in value and the modifiers in opt.
            return editor && editor->onKeyDown(index, static_cast<VstInt32>(value), opt) ? 1 : 0;
        case effEditKeyUp:
            return editor && editor->onKeyUp(index, static_cast<VstInt32>(value), opt) ? 1 : 0;
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
    return callHost(audioMasterProcessEvents, 0, 0, events, 0.0f) == 1;
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

// Eight characters: sign, integer digits, point, then the decimals that fit,
// cut off rather than rounded. The float widened to double has at most 24
// significant bits, so each "times ten" step below is exact.
void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
    constexpr int kWidth = 8;
    char out[32];
    double v = static_cast<double>(value);
    int n = 0;
    // NaN must be caught first: it fails both range tests below, and turning it into a digit would
    // be undefined.
    if (std::isnan(v)) {
        vstStrncpy(text, "NaN", maxLen);
        return;
    }
    if (v < 0) {
        // The sign takes one of the eight places, so a negative number has room for seven digits
        // and a positive one for eight. Infinities end as "Huge!" too.
        if (v < -9999999.0) {
            vstStrncpy(text, "Huge!", maxLen);
            return;
        }
        out[n++] = '-';
        v = -v;
    } else if (v > 99999999.0) {
        vstStrncpy(text, "Huge!", maxLen);
        return;
    }
    double integer = std::floor(v);
    double fraction = v - integer;
    char digits[16];
    int nd = 0;
    // Collects digits from the lowest up, to be copied out in reverse. The body runs at least
    // once, so 0.5 still gets its leading 0.
    do {
        digits[nd++] = static_cast<char>('0' + static_cast<int>(std::fmod(integer, 10.0)));
        integer = std::floor(integer / 10.0);
    } while (integer >= 1.0 && nd < 15);
    while (nd > 0 && n < kWidth) out[n++] = digits[--nd];
    // Eight integer digits leave no room for the point; seven leave room for the point alone, so
    // 1234567.5 gives "1234567.".
    if (n < kWidth) out[n++] = '.';
    // Fills the remaining places, zeros included: -2.75 becomes "-2.75000".
    while (n < kWidth) {
        fraction *= 10.0;
        double d = std::floor(fraction);
        out[n++] = static_cast<char>('0' + static_cast<int>(d));
        fraction -= d;
    }
    out[n] = 0;
    // The extra one is for the terminator, so a maxLen of 8 keeps all eight characters and text
    // needs nine bytes.
    vstStrncpy(text, out, maxLen + 1);
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen) {
    // Leaves at most eight characters, from -9999999 to 99999999, which also bounds the two
    // buffers below.
    if (value >= 100000000 || value <= -10000000) {
        vstStrncpy(text, "Huge!", maxLen);
        return;
    }
    char out[16];
    int n = 0;
    long long v = value;
    if (v < 0) {
        out[n++] = '-';
        v = -v;
    }
    char digits[12];
    int nd = 0;
    // Runs at least once, so 0 gives "0" and not an empty text.
    do {
        digits[nd++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (nd > 0) out[n++] = digits[--nd];
    out[n] = 0;
    vstStrncpy(text, out, maxLen + 1);
}
