// A MIDI message as a host hands it to a plug-in, for the tests.
#pragma once

#include "platform/vst2/aeffect.h"

// One short MIDI message as a host hands it in (deltaFrames 0 unless set).
inline VstMidiEvent midiEvent(unsigned char status, int data1, int data2, VstInt32 deltaFrames = 0) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = deltaFrames;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}
