#include "tools/render/refine/classify.h"

#include <algorithm>
#include <cmath>

double lowBandShare(const std::array<double, kNumBands>& e) {
    const double total = e[kLowBand] + e[kMidBand] + e[kHighBand];
    return total > 0.0 ? e[kLowBand] / total : 0.0;
}

namespace {

// A head still ringing loudly from a stroke moments ago hides the low band; a
// stroke that cannot rise above it there is a head hit in a fast run
// (side-sticks sound a clear rise of the shell's low band).
bool onRingingHead(const StrokeSound& k, const RefineConstants& c) { return k.lowRiseDb < c.ringingHeadLowRiseDb; }

// The shell's knock without the wires: the low band rings on while the mid and
// high bands are gone. A side-stick, however darkly its attack sounds.
bool knockWithoutWires(const StrokeSound& k, const RefineConstants& c) {
    return k.sustain.known && k.sustain.lowDb > -c.knockLowFallDb && k.sustain.midDb < -c.knockMidFallDb &&
           k.sustain.highDb < -c.knockHighFallDb;
}

// The head ringing on without the wires: a kit whose wires are quiet (or
// off) leaves a head hit's mid and high bands as silent as a side-stick's,
// and its stick can click as brightly; but the struck head rings on in the
// low band, where a good share of the attack sounded. A side-stick's shell
// knock dies there too, unless it is a dark, woody one, which without the
// wires nothing tells from a head hit.
bool headRingsOn(const StrokeSound& k, const RefineConstants& c) {
    return k.sustain.known && k.sustain.lowDb > -c.headHoldLowFallDb && k.lowShare >= c.headHoldLowShare;
}

bool wiresBuzz(const StrokeSound& k, const RefineConstants& c) {
    return k.sustain.known && k.sustain.midDb > -c.wiresMidFallDb;
}

// An attack that sounds like a head hit's: dull, or much of it in the low band.
bool darkAttack(const StrokeSound& k, const RefineConstants& c) {
    return k.brightnessHz <= c.hitBelowHz || k.lowShare >= c.hitLowShare;
}

// The attack's sound: a side-stick clicks far brighter than a head hit and
// puts little of its attack in the head's low band. The high band after it
// tells the rest: a side-stick's click is gone from it within some 15 ms,
// while a hit's wires buzz on there, also under a hi-hat that made its attack
// bright. Between the clear cases, the plug-in's answer where it means
// something.
bool sideStickByAttack(const StrokeSound& k, bool trustPlugin, const RefineConstants& c) {
    if (darkAttack(k, c)) return false;
    if (k.sustain.known && k.sustain.highDb < -c.clickHighFallDb) return true;
    if (k.sustain.known && k.sustain.highDb > -c.wiresHighFallDb) return false;
    if (k.brightnessHz >= c.sideStickAboveHz && k.lowShare < c.sideStickLowShare) return true;
    if (k.pluginNote >= 0 && trustPlugin) return k.pluginSaidSideStick;
    return k.brightnessHz >= 0.5 * (c.sideStickAboveHz + c.hitBelowHz) && k.lowShare < c.sideStickLowShare;
}

// The kit's own sounds, from a calibration section at the take's start: its
// strokes are side-sticks, soft to hard, and a few hits. A stroke's sound as
// a few numbers, each scaled by how far one sound's strokes spread from soft
// to hard; a missing one is NaN.
constexpr int kSoundFeatures = 5;
using Sound = std::array<double, kSoundFeatures>;

Sound soundOf(const StrokeSound& k, const RefineConstants& c) {
    const double nan = std::nan("");
    Sound v{nan, nan, nan, nan, nan};
    if (k.brightnessHz > 0.0) v[0] = std::log2(k.brightnessHz) / c.kitBrightnessOctaves;
    v[1] = k.lowShare / c.kitLowShareSpread;
    if (k.sustain.known) {
        v[2] = k.sustain.lowDb / c.kitSustainSpreadDb;
        v[3] = k.sustain.midDb / c.kitSustainSpreadDb;
        v[4] = k.sustain.highDb / c.kitSustainSpreadDb;
    }
    return v;
}

// Mean distance over the numbers both sounds have; NaN when they share none.
double distance(const Sound& a, const Sound& b) {
    double sum = 0.0;
    int n = 0;
    for (int f = 0; f < kSoundFeatures; ++f)
        if (!std::isnan(a[f]) && !std::isnan(b[f])) sum += std::fabs(a[f] - b[f]), ++n;
    return n ? sum / n : std::nan("");
}

// Each number's median over a group of sounds.
Sound median(const std::vector<Sound>& group) {
    Sound m;
    for (int f = 0; f < kSoundFeatures; ++f) {
        std::vector<double> v;
        for (const Sound& s : group)
            if (!std::isnan(s[f])) v.push_back(s[f]);
        if (v.empty()) {
            m[f] = std::nan("");
            continue;
        }
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        m[f] = v[v.size() / 2];
    }
    return m;
}

struct KitSounds {
    bool known = false;
    Sound sideStick{}, hit{};
};

// The side-sticks are most of the section's strokes, so each number's median
// is theirs; the strokes far from it are the section's hits. Known only when
// both are there and clearly apart.
KitSounds kitSounds(const std::vector<StrokeSound>& strokes, long calibrationEnd, const RefineConstants& c) {
    KitSounds kit;
    std::vector<Sound> section;
    for (const StrokeSound& k : strokes)
        if (k.onset < calibrationEnd && !onRingingHead(k, c)) section.push_back(soundOf(k, c));
    if (static_cast<double>(section.size()) < c.kitSectionLeast) return kit;
    kit.sideStick = median(section);
    std::vector<Sound> hits;
    for (const Sound& s : section)
        if (distance(s, kit.sideStick) > c.kitApart) hits.push_back(s);
    if (hits.empty() || 2 * hits.size() >= section.size()) return kit;
    kit.hit = median(hits);
    kit.known = distance(kit.hit, kit.sideStick) > c.kitApart;
    return kit;
}

// Without a calibration section, the take's own strokes: split in two by
// their sound (each stroke to the nearer of two centres, the centres the
// medians of their groups, from the strokes whose wires sounded least and
// most). The group whose wires carry more of its sound is the hits'. The split
// is real only when the groups are apart and differ by that much in what the
// wires carry: loud and soft strokes of one sound differ in level, not there;
// and when the side-sticks' group leaves the wires silent.
KitSounds takeSounds(const std::vector<StrokeSound>& strokes, const RefineConstants& c) {
    KitSounds kit;
    std::vector<Sound> sounds;
    for (const StrokeSound& k : strokes)
        if (!onRingingHead(k, c) && k.sustain.known && k.brightnessHz > 0.0) sounds.push_back(soundOf(k, c));
    if (sounds.size() < 2) return kit;
    auto wires = [](const Sound& v) { return std::max(v[3], v[4]); };
    Sound a = sounds[0], b = sounds[0];
    for (const Sound& v : sounds) {
        if (wires(v) < wires(a)) a = v;
        if (wires(v) > wires(b)) b = v;
    }
    std::vector<Sound> ga, gb;
    for (int round = 0; round < 8; ++round) {
        ga.clear(), gb.clear();
        for (const Sound& v : sounds) (distance(v, a) <= distance(v, b) ? ga : gb).push_back(v);
        if (ga.empty() || gb.empty()) return kit;
        a = median(ga), b = median(gb);
    }
    if (wires(a) > wires(b)) std::swap(a, b), std::swap(ga, gb);
    if (static_cast<double>(std::min(ga.size(), gb.size())) < c.takeGroupLeast) return kit;
    const double wiresApart = std::max(b[3] - a[3], b[4] - a[4]) * c.kitSustainSpreadDb;
    kit.sideStick = a, kit.hit = b;
    // And the side-sticks' group must sound like side-sticks: the wires silent.
    const bool silent = a[3] * c.kitSustainSpreadDb < -c.takeStickMidFallDb && a[4] * c.kitSustainSpreadDb < -c.takeStickHighFallDb;
    kit.known = distance(a, b) > c.kitApart && wiresApart > c.takeWiresApartDb && silent;
    return kit;
}

}  // namespace

std::vector<bool> classifyStrokes(const std::vector<StrokeSound>& strokes, const ClassSettings& s,
                                  const RefineConstants& c) {
    std::vector<bool> out(strokes.size(), false);
    if (!s.sideStickOn) return out;
    // The strokes of a take come from one drum, so the take tells what its
    // strokes sound like. Its wires are on when some strokes leave them
    // buzzing; then a dark stroke that leaves them silent is no head hit but
    // the shell's knock. When its side-sticks are such dark knocks, a bright
    // attack is no side-stick of it but a hit under something bright (a
    // hi-hat, the rim), which the wires' buzz confirms.
    long buzzing = 0, knocks = 0;
    for (const StrokeSound& k : strokes) {
        if (onRingingHead(k, c)) continue;
        buzzing += wiresBuzz(k, c);
        knocks += knockWithoutWires(k, c) && darkAttack(k, c);
    }
    const bool wiresOn = static_cast<double>(buzzing) >= c.wiresOnLeast;
    const bool darkSideSticks = wiresOn && static_cast<double>(knocks) >= c.darkSideSticksLeast;
    // With a calibration section, a stroke clearly nearer one of the kit's
    // own sounds than the other is that.
    const KitSounds kit = s.calibrationEnd > 0 ? kitSounds(strokes, s.calibrationEnd, c) : KitSounds{};
    const KitSounds take = kit.known ? KitSounds{} : takeSounds(strokes, c);
    for (size_t i = 0; i < strokes.size(); ++i) {
        const StrokeSound& k = strokes[i];
        const Sound sound = soundOf(k, c);
        const double toStick = kit.known ? distance(sound, kit.sideStick) : 0.0;
        const double toHit = kit.known ? distance(sound, kit.hit) : 0.0;
        if (onRingingHead(k, c)) out[i] = false;
        else if (kit.known && toStick * c.kitNearer < toHit) out[i] = true;
        else if (kit.known && toHit * c.kitNearer < toStick) out[i] = false;
        else if (wiresOn && knockWithoutWires(k, c)) out[i] = true;
        else if (darkSideSticks && wiresBuzz(k, c)) out[i] = false;
        else if (take.known && distance(sound, take.sideStick) * c.kitNearer < distance(sound, take.hit)) out[i] = true;
        else if (take.known && distance(sound, take.hit) * c.kitNearer < distance(sound, take.sideStick)) out[i] = false;
        else if (!wiresOn && headRingsOn(k, c)) out[i] = false;
        else out[i] = sideStickByAttack(k, s.trustPluginClass, c);
    }
    return out;
}
