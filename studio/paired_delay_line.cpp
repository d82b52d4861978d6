/*
 * Takes an event into the ordered store only while the events held plus the slots reserved for
 * note-offs stay within the capacity. In hold() a note-on uses one slot and reserves a second. Its
 * note-off later turns the reserved slot into a used one, so the sum does not grow and the
 * note-off needs no check for room.
 */
#include "studio/paired_delay_line.h"

namespace {

unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

// A note-on with velocity 0 ends a note, as a note-off does.
bool isNoteOn(const VstMidiEvent& e) { return (byteOf(e.midiData[0]) & 0xF0) == 0x90 && byteOf(e.midiData[2]) > 0; }
bool isNoteOff(const VstMidiEvent& e) {
    const unsigned char kind = byteOf(e.midiData[0]) & 0xF0;
    return kind == 0x80 || (kind == 0x90 && byteOf(e.midiData[2]) == 0);
}

}  // namespace

bool PairedDelayLine::holdPair(const VstMidiEvent& on, int64_t onTime, const VstMidiEvent& off, int64_t offTime) {
    if (!roomFor(2)) return false;
    line.hold(on, onTime);
    line.hold(off, offTime);
    return true;
}

bool PairedDelayLine::hold(const VstMidiEvent& e, int64_t time) {
    const int channel = byteOf(e.midiData[0]) & 0x0F, note = byteOf(e.midiData[1]) & 0x7F;
    if (isNoteOn(e)) {
        uint16_t& owed = owedOffs[channel][note];
        if (!roomFor(2) || owedTotal >= kMostOwed || owed == UINT16_MAX) {
            uint16_t& dropped = droppedOns[channel][note];
            if (dropped < UINT16_MAX) ++dropped;
            return false;
        }
        line.hold(e, time);
        ++owed;
        ++owedTotal;
        return true;
    }
    if (isNoteOff(e)) {
        uint16_t& owed = owedOffs[channel][note];
        // Kept note-ons are ended first: with one kept and one dropped on the same key, the first
        // note-off goes out and the second is swallowed.
        if (owed > 0) {  // its room was kept
            --owed;
            --owedTotal;
            line.hold(e, time);
            return true;
        }
        uint16_t& dropped = droppedOns[channel][note];
        if (dropped > 0) {
            --dropped;
            return false;
        }
    }
    return roomFor(1) && line.hold(e, time);
}
