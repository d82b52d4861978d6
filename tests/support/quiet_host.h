// A host for the allocation tests: it answers without keeping anything (a
// recording host allocates) and only counts the trigger notes (37 and 38)
// it is handed.
#pragma once

#include "platform/vst2/aeffect.h"

inline long notesHandedOver = 0;

inline VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 44100;
        case audioMasterProcessEvents: {
            const auto* list = static_cast<const VstEvents*>(ptr);
            for (VstInt32 i = 0; i < list->numEvents; ++i) {
                const auto* e = reinterpret_cast<const VstMidiEvent*>(list->events[i]);
                const int note = static_cast<unsigned char>(e->midiData[1]);
                if ((e->midiData[0] & 0xF0) == 0x90 && (note == 37 || note == 38)) ++notesHandedOver;
            }
            return 1;
        }
        default: return 0;
    }
}
