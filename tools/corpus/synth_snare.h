// A procedural snare, so that the corpus holds sounds no recorded kit has:
// a struck membrane's modes with the wires' buzz driven by the head's motion,
// and a side-stick's rim knock with the shell's own resonances. Every kit
// drawn from a seed has its own tuning, damping, wire tension and microphone
// colour.
#pragma once

#include "tools/corpus/random.h"
#include "tools/corpus/take_builder.h"

#include <cstdint>

struct SynthSnareVoicing {
    double headHz = 200.0;        // the membrane's fundamental
    double headDecay = 0.15;      // seconds for the fundamental to fall 60 dB
    double modeDamping = 1.5;     // how much faster the higher modes die (power of the mode ratio)
    double wireLevel = 0.5;       // the wires' buzz against the head at a full stroke (0 = wires off)
    double wireHz = 4000.0;       // centre of the buzz
    double wireDecay = 0.2;       // seconds to fall 60 dB
    double wireTension = 0.5;     // 0 loose (the buzz lags and swells) .. 1 tight (short, crisp)
    double stickBrightness = 0.5; // 0 dull thud .. 1 sharp click
    double knockHz[4] = {500, 900, 1500, 2400};  // the shell and rim's resonances under a cross-stick
    double knockDecay = 0.04;
    double knockClick = 0.5;      // the stick's click on the rim against the knock
    double knockHead = 0.1;       // how much of the head a cross-stick sets going
    double micTilt = 0.0;         // -1 dark .. +1 bright
    double micPeakHz = 2000.0;    // a resonance of the microphone or the room
    double micPeakGain = 0.0;     // its gain, linear, added to the signal's own
};

SynthSnareVoicing randomSynthVoicing(uint64_t seed);

// `layers` head-hit and side-stick one-shots at `rate`, softest first (a harder
// stroke is brighter and drives the wires harder), each normalised like a
// recorded one-shot.
KitSounds synthSnareKit(const SynthSnareVoicing& v, int rate, int layers, uint64_t seed);
