/*
 * Builds the score of a take as lists of timed strokes and bleed notes, drawn from one random
 * generator. The two planners move a time cursor through the take and let a style function append
 * one section at a time, usually with hi-hat and kick laid under it. Strokes are sorted by time at
 * the end, while the bleed list stays in the order it was added. Adding, removing or reordering a
 * draw changes everything that the same seed gives after it.
 */
#include "tools/corpus/patterns.h"

#include <algorithm>

namespace {

// Humanised timing: a few milliseconds of spread around the grid.
double humanise(CorpusRandom& rng, double t) { return t + 0.003 * rng.gauss(); }

// The floor of 0.01 keeps a random dip from giving a stroke of zero or negative strength.
double clamp01(double v) { return std::clamp(v, 0.01, 1.0); }

void hatsAndKick(CorpusRandom& rng, TakePlan& p, double start, double beat, int beats) {
    for (int b = 0; b < beats; ++b) {
        const double t = start + b * beat;
        p.bleed.push_back({humanise(rng, t), BleedDrum::hiHat, rng.uniform(0.5, 1.0)});
        p.bleed.push_back({humanise(rng, t + beat / 2), BleedDrum::hiHat, rng.uniform(0.3, 0.8)});
        // The kick falls on beats 1 and 3, and on the others one time in four; three in ten of
        // these kicks come three quarters of a beat late.
        if (b % 2 == 0 || rng.chance(0.25))
            p.bleed.push_back({humanise(rng, t + (rng.chance(0.3) ? beat * 0.75 : 0.0)), BleedDrum::kick,
                               rng.uniform(0.6, 1.0)});
    }
}

// Backbeat on 2 and 4, ghost notes on sixteenths between.
void groove(CorpusRandom& rng, TakePlan& p, double start, double beat, int beats) {
    // Drawn once per section, so its backbeats vary around one common level.
    const double accent = rng.uniform(0.6, 1.0);
    for (int b = 0; b < beats; ++b) {
        for (int s = 0; s < 4; ++s) {
            const double t = start + b * beat + s * beat / 4;
            // b counts from 0, so odd values are beats 2 and 4. The first sixteenth of beats 1 and
            // 3 gets no stroke.
            if (s == 0 && b % 2 == 1)
                p.strokes.push_back({humanise(rng, t), StrokeClass::hit, clamp01(accent + 0.08 * rng.gauss())});
            else if (s != 0 && rng.chance(0.3))
                p.strokes.push_back({humanise(rng, t), StrokeClass::hit, rng.uniform(0.04, 0.16)});
        }
    }
    hatsAndKick(rng, p, start, beat, beats);
}

// Cross-stick on 2 and 4 (or a bossa figure), now and then a head accent.
void crossStick(CorpusRandom& rng, TakePlan& p, double start, double beat, int beats) {
    const bool bossa = rng.chance(0.5);
    const double level = rng.uniform(0.4, 1.0);
    for (int b = 0; b < beats; ++b) {
        const double t = start + b * beat;
        if (bossa) {
            static const double figure[] = {0.0, 0.75, 1.5, 2.5, 3.25};  // positions in a 4-beat bar, in beats
            // The whole bar is written at its first beat, so beats should be a multiple of 4 or
            // the figure runs past the section. With a beat of 0.5 s the strokes fall 0, 0.375,
            // 0.75, 1.25 and 1.625 s into the bar.
            if (b % 4 == 0)
                for (double f : figure)
                    p.strokes.push_back({humanise(rng, t + f * beat), StrokeClass::sideStick,
                                         clamp01(level + 0.1 * rng.gauss())});
        } else if (b % 2 == 1) {
            const bool accent = rng.chance(0.15);
            p.strokes.push_back({humanise(rng, t), accent ? StrokeClass::hit : StrokeClass::sideStick,
                                 clamp01((accent ? 0.9 : level) + 0.08 * rng.gauss())});
        }
    }
    hatsAndKick(rng, p, start, beat, beats);
}

// A soft grace note 15 to 40 ms before each main stroke.
void flams(CorpusRandom& rng, TakePlan& p, double start, double beat, int beats) {
    for (int b = 0; b < beats; ++b) {
        const double t = start + b * beat;
        const double main = rng.uniform(0.55, 1.0);
        // A main stroke of 0.8 gets a grace note of 0.12 to 0.32.
        p.strokes.push_back({humanise(rng, t) - rng.uniform(0.015, 0.040), StrokeClass::hit,
                             main * rng.uniform(0.15, 0.4)});
        p.strokes.push_back({humanise(rng, t), StrokeClass::hit, main});
    }
}

// Fast single-stroke rolls with a crescendo or a decrescendo.
void roll(CorpusRandom& rng, TakePlan& p, double start, double seconds) {
    const double gap = rng.uniform(0.045, 0.080);  // 12 to 22 strokes a second
    const double from = rng.uniform(0.1, 0.5), to = rng.uniform(0.4, 1.0);
    const bool up = rng.chance(0.5);
    const int n = static_cast<int>(seconds / gap);
    for (int i = 0; i < n; ++i) {
        // k runs from 0 at the first stroke to 1 at the last; the test avoids dividing by zero for
        // a single stroke.
        const double k = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        // With from 0.2 and to 0.8, a rising roll goes from 0.2 to 0.8 and a falling one from 0.8
        // to 0.2.
        const double level = up ? from + (to - from) * k : to + (from - to) * k;
        const double alternate = (i % 2 ? 0.9 : 1.0);  // the weaker hand
        p.strokes.push_back({start + i * gap + 0.002 * rng.gauss(), StrokeClass::hit,
                             clamp01(level * alternate)});
    }
}

// Single strokes over the whole dynamic range, log-uniform in level.
void dynamics(CorpusRandom& rng, TakePlan& p, double start, double beat, int beats) {
    for (int b = 0; b < beats; ++b) {
        // Equal ratios are equally likely, so soft strokes are well covered: half of them fall
        // below about 0.17, the square root of 0.03.
        const double level = std::exp(rng.uniform(std::log(0.03), 0.0));
        p.strokes.push_back({humanise(rng, start + b * beat),
                             rng.chance(0.3) ? StrokeClass::sideStick : StrokeClass::hit, level});
    }
    hatsAndKick(rng, p, start, beat, beats);
}

// Hits and side-sticks mixed on eighths.
void mixed(CorpusRandom& rng, TakePlan& p, double start, double beat, int beats) {
    for (int e = 0; e < beats * 2; ++e) {
        if (!rng.chance(0.6)) continue;
        p.strokes.push_back({humanise(rng, start + e * beat / 2),
                             rng.chance(0.5) ? StrokeClass::sideStick : StrokeClass::hit,
                             rng.uniform(0.15, 1.0)});
    }
    hatsAndKick(rng, p, start, beat, beats);
}

// Sixteenths at 150 to 180 bpm, accents among ghost notes, some accents
// flammed: the ghost notes land 80 to 100 ms after an accent, under its ring.
void fastPassage(CorpusRandom& rng, TakePlan& p, double start, int bars, double beat) {
    const double sixteenth = beat / 4;
    const double accent = rng.uniform(0.6, 1.0);
    for (int i = 0; i < bars * 16; ++i) {
        // The jitter is drawn once per step, so a grace note shares it with its accent and the
        // flam keeps exactly the gap drawn for it.
        const double t = humanise(rng, start + i * sixteenth);
        const bool isAccent = i % 4 == 0 ? rng.chance(0.6) : rng.chance(0.15);
        if (isAccent) {
            const double main = clamp01(accent + 0.08 * rng.gauss());
            if (rng.chance(0.3))
                p.strokes.push_back({t - rng.uniform(0.015, 0.040), StrokeClass::hit, main * rng.uniform(0.15, 0.4)});
            p.strokes.push_back({t, StrokeClass::hit, main});
        } else if (rng.chance(0.75)) {
            p.strokes.push_back({t, StrokeClass::hit, rng.uniform(0.04, 0.18)});
        }
    }
    hatsAndKick(rng, p, start, beat, bars * 4);
}

}  // namespace

TakePlan planFastTake(CorpusRandom& rng, double seconds) {
    TakePlan p;
    double t = 0.5;
    while (t < seconds) {
        // Each passage has its own tempo, unlike planTake, which keeps one for the whole take.
        const double beat = 60.0 / rng.uniform(150.0, 180.0);
        const int bars = 2;
        fastPassage(rng, p, t, bars, beat);
        // Two bars and a beat of rest: 3.6 s at 150 bpm. A passage that starts before `seconds` is
        // played in full, so the take can run longer than asked.
        t += bars * 4 * beat + beat;
    }
    p.length = t + 1.0;
    // Sorting is needed because jitter and grace notes can put a stroke ahead of one added
    // earlier.
    std::sort(p.strokes.begin(), p.strokes.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return p;
}

TakePlan planTake(CorpusRandom& rng, double seconds, bool calibration) {
    TakePlan p;
    double t = 0.5;
    if (calibration) {
        // Side-sticks from soft to hard, then a few hits, then a pause.
        for (int i = 0; i < 8; ++i, t += 0.45)
            p.strokes.push_back({t, StrokeClass::sideStick, 0.3 + 0.1 * i});
        for (int i = 0; i < 3; ++i, t += 0.5) p.strokes.push_back({t, StrokeClass::hit, 0.5 + 0.2 * i});
        t += 0.5;
        // The side-sticks run from 0.5 s at strengths 0.3 to 1.0, the hits fall at 4.1, 4.6 and
        // 5.1 s, and the section ends at 6.1 s. The music starts at 6.6 s.
        p.calibrationEnd = t;
        t += 0.5;
    }
    // Calibration draws nothing from rng, so a seed gives the same tempo with or without it.
    const double beat = 60.0 / rng.uniform(80.0, 140.0);
    while (t < seconds) {
        const int style = rng.below(6);
        const int beats = 8;
        switch (style) {
        case 0: groove(rng, p, t, beat, beats); break;
        case 1: crossStick(rng, p, t, beat, beats); break;
        case 2: flams(rng, p, t, beat, beats); break;
        case 3: roll(rng, p, t, beat * 4); break;
        case 4: dynamics(rng, p, t, beat, beats); break;
        default: mixed(rng, p, t, beat, beats); break;
        }
        // The roll's 4 beats must match the length passed to roll above. At 120 bpm a roll takes
        // 2.5 s with its rest, other styles 4.5 s.
        t += (style == 3 ? 4 : beats) * beat + beat;
    }
    p.length = t + 1.0;
    std::sort(p.strokes.begin(), p.strokes.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return p;
}
