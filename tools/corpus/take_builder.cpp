/*
 * Renders a planned take into one mono buffer and notes what was put where. Strokes and bleed are
 * mixed in first, each placed so that its sound's onset lands on the planned time. Noise and hum
 * then go over the whole buffer, and the hard limit comes last, so the levels in the truth are the
 * gains used in the mix, before noise and limiting.
 */
#include "tools/corpus/take_builder.h"

#include <algorithm>
#include <cmath>

namespace {

void addSound(std::vector<float>& audio, const OneShot& s, long at, double gain) {
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const long k = at + static_cast<long>(i);
        if (k < 0) continue;
        if (k >= static_cast<long>(audio.size())) break;
        audio[static_cast<size_t>(k)] += static_cast<float>(gain * s.samples[i]);
    }
}

// The layer a stroke of this strength plays, as a sampler picks it.
const OneShot& layerFor(const std::vector<OneShot>& layers, double strength) {
    // With four layers, strength 0.5 picks index 2, while 1.0 gives 4 and is clamped to 3. The
    // list must hold at least one layer.
    const int n = static_cast<int>(layers.size());
    return layers[static_cast<size_t>(std::clamp(static_cast<int>(strength * n), 0, n - 1))];
}

}  // namespace

BuiltTake buildTake(const TakePlan& plan, const KitSounds& kit, const GmBleedSounds& bleed,
                    const TakeSettings& st, CorpusRandom& rng) {
    BuiltTake out;
    const double rate = st.sampleRate;
    out.audio.assign(static_cast<size_t>(plan.length * rate), 0.0f);

    for (const PlannedStroke& p : plan.strokes) {
        const bool ss = p.cls == StrokeClass::sideStick;
        const OneShot& s = layerFor(ss ? kit.sideStick : kit.snare, p.strength);
        const double peak = st.gain * p.strength * (ss ? st.sideStickGain : 1.0);
        // Negative when a stroke lies closer to the start than its sound's onset; addSound then
        // skips the samples before the take.
        const long at = std::lround(p.time * rate) - s.onset;
        addSound(out.audio, s, at, peak);
        out.truth.push_back({at + s.onset, p.cls, peak});
    }
    for (const PlannedBleed& b : plan.bleed) {
        const OneShot& s = b.drum == BleedDrum::kick ? bleed.kick : bleed.hiHat;
        const double peak = (b.drum == BleedDrum::kick ? st.kickBleed : st.hatBleed) * b.strength;
        const long at = std::lround(b.time * rate) - s.onset;
        addSound(out.audio, s, at, peak);
        out.bleed.push_back({at + s.onset, b.drum, peak});
    }

    // Noise floor: white noise through a gentle low-pass (room and preamp
    // hiss), plus a little mains hum.
    double lp = 0.0;
    const double hum = 0.2 * st.noiseRms, twoPi = 6.283185307179586;
    // The low-pass cuts the RMS of white noise to sqrt(0.35 / 1.65), about 0.46; 2.2 brings
    // unit-variance input back to about noiseRms.
    const double noiseScale = st.noiseRms * 2.2;
    for (size_t i = 0; i < out.audio.size(); ++i) {
        lp += 0.35 * (rng.gauss() - lp);
        out.audio[i] += static_cast<float>(noiseScale * lp + hum * std::sin(twoPi * 50.0 * i / rate));
    }
    if (st.clip)
        for (float& v : out.audio) v = std::clamp(v, -1.0f, 1.0f);

    std::sort(out.truth.begin(), out.truth.end(), [](auto& a, auto& b) { return a.sample < b.sample; });
    return out;
}
