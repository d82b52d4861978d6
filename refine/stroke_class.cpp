#include "refine/stroke_class.h"

#include <algorithm>
#include <cmath>

double lowBandShare(const std::array<double, kNumBands>& e) {
    const double total = e[kLowBand] + e[kMidBand] + e[kHighBand];
    return total > 0.0 ? e[kLowBand] / total : 0.0;
}

// A head still ringing loudly from a stroke moments ago hides the low band; a
// stroke that cannot rise above it there is a head hit in a fast run
// (side-sticks sound a clear rise of the shell's low band).
bool onRingingHead(const StrokeSound& k, const RefineConstants& c) { return k.lowRiseDb < c.ringingHeadLowRiseDb; }

namespace {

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

// How far apart (dB) two sounds' wires carry, 20 to 50 ms on.
double wiresApartDb(const KitSounds& two, const RefineConstants& c) {
    const auto wires = [](const Sound& v) { return std::max(v[3], v[4]); };
    return std::fabs(wires(two.hit) - wires(two.sideStick)) * c.kitSustainSpreadDb;
}

}  // namespace

void AttackVotes::add(const StrokeSound& k, bool trustPlugin, const RefineConstants& c) {
    if (onRingingHead(k, c)) return;
    (sideStickByAttack(k, trustPlugin, c) ? sideSticks_ : hits_) += 1;
}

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

double distance(const Sound& a, const Sound& b) {
    double sum = 0.0;
    int n = 0;
    for (int f = 0; f < kSoundFeatures; ++f)
        if (!std::isnan(a[f]) && !std::isnan(b[f])) sum += std::fabs(a[f] - b[f]), ++n;
    return n ? sum / n : std::nan("");
}

Sound median(const Sound* group, size_t n, double* v) {
    Sound m;
    for (int f = 0; f < kSoundFeatures; ++f) {
        size_t count = 0;
        for (size_t i = 0; i < n; ++i)
            if (!std::isnan(group[i][f])) v[count++] = group[i][f];
        if (count == 0) {
            m[f] = std::nan("");
            continue;
        }
        std::nth_element(v, v + count / 2, v + count);
        m[f] = v[count / 2];
    }
    return m;
}

// The side-sticks are most of the section's strokes, so each number's median
// is theirs; the strokes far from it are the section's hits. Known only when
// both are there and clearly apart.
KitSounds kitSounds(const StrokeSound* strokes, size_t n, int64_t calibrationEnd, const RefineConstants& c, Sound* section,
                    Sound* hits, double* scratch) {
    KitSounds kit;
    size_t inSection = 0;
    for (size_t i = 0; i < n; ++i)
        if (strokes[i].onset < calibrationEnd && !onRingingHead(strokes[i], c)) section[inSection++] = soundOf(strokes[i], c);
    if (static_cast<double>(inSection) < c.kitSectionLeast) return kit;
    kit.sideStick = median(section, inSection, scratch);
    size_t hitCount = 0;
    for (size_t i = 0; i < inSection; ++i)
        if (distance(section[i], kit.sideStick) > c.kitApart) hits[hitCount++] = section[i];
    if (hitCount == 0 || 2 * hitCount >= inSection) return kit;
    kit.hit = median(hits, hitCount, scratch);
    kit.known = distance(kit.hit, kit.sideStick) > c.kitApart;
    return kit;
}

bool sideStickInSection(const StrokeSound& k, const StrokeSound* section, size_t n, const RefineConstants& c,
                        Sound* sounds, double* scratch) {
    if (onRingingHead(k, c)) return false;
    size_t heard = 0;
    for (size_t i = 0; i < n; ++i)
        if (!onRingingHead(section[i], c)) sounds[heard++] = soundOf(section[i], c);
    if (static_cast<double>(heard) < c.kitSectionLeast) return true;
    const Sound sideSticks = median(sounds, heard, scratch);
    return !(distance(soundOf(k, c), sideSticks) > c.kitApart);
}

// The strokes of a take come from one drum, so the take tells what its
// strokes sound like. Its wires are on when some strokes leave them buzzing;
// then a dark stroke that leaves them silent is no head hit but the shell's
// knock. When its side-sticks are such dark knocks, a bright attack is no
// side-stick of it but a hit under something bright (a hi-hat, the rim),
// which the wires' buzz confirms.
void TakeWires::add(const StrokeSound& k, const RefineConstants& c) {
    if (onRingingHead(k, c)) return;
    addFromSection(k, c);
    heard_ += k.sustain.known;
}

void TakeWires::addFromSection(const StrokeSound& k, const RefineConstants& c) {
    if (onRingingHead(k, c)) return;
    buzzing_ += wiresBuzz(k, c);
    knocks_ += knockWithoutWires(k, c) && darkAttack(k, c);
}

bool TakeWires::wiresOn(const RefineConstants& c) const { return static_cast<double>(buzzing_) >= c.wiresOnLeast; }

bool TakeWires::wiresOff(const RefineConstants& c) const {
    return !wiresOn(c) && static_cast<double>(heard_) >= c.wiresOffLeast;
}

bool TakeWires::darkSideSticks(const RefineConstants& c) const {
    return wiresOn(c) && static_cast<double>(knocks_) >= c.darkSideSticksLeast;
}

bool classifyStroke(const StrokeSound& k, const ClassContext& x, const RefineConstants& c) {
    if (!x.sideStickOn) return false;
    const Sound sound = soundOf(k, c);
    const KitSounds& kit = x.kit;
    const double toStick = kit.known ? distance(sound, kit.sideStick) : 0.0;
    const double toHit = kit.known ? distance(sound, kit.hit) : 0.0;
    if (onRingingHead(k, c)) return false;
    if (kit.known && toStick * c.kitNearer < toHit) return true;
    if (kit.known && toHit * c.kitNearer < toStick) return false;
    // Neither the wires nor the kit's own sounds tell: the take's majority
    // decides, and a stroke is a side-stick only where it sounds clearly
    // like the take's other group. Where two sounds split into groups of a
    // like size, the size says nothing, and the attack's sound decides.
    if (x.wiresOff && !kit.known && !x.majorityLikeSized)
        return x.majority.known &&
               distance(sound, x.majority.sideStick) * c.splitNearer < distance(sound, x.majority.hit);
    // The wires on: the take's two groups are the kit's two sounds where
    // what the wires carry differs between them as between a hit and a
    // side-stick (loud and soft strokes of one sound, the accents and ghost
    // notes of a fast passage, differ in level, not there); which is the
    // head, the majority tells, whatever the wires do after a side-stick.
    if (x.wiresOn && x.majority.known && wiresApartDb(x.majority, c) > c.takeWiresApartDb)
        return distance(sound, x.majority.sideStick) * c.splitNearer < distance(sound, x.majority.hit);
    if (x.wiresOn && knockWithoutWires(k, c)) return true;
    if (x.darkSideSticks && wiresBuzz(k, c)) return false;
    if (x.take.known && distance(sound, x.take.sideStick) * c.kitNearer < distance(sound, x.take.hit)) return true;
    if (x.take.known && distance(sound, x.take.hit) * c.kitNearer < distance(sound, x.take.sideStick)) return false;
    if (!x.wiresOn && headRingsOn(k, c)) return false;
    // One sound throughout the take: a stroke that sounds like it takes the
    // class most of its attacks say (a stroke unlike it, a rare other sound,
    // is told by its own attack).
    if (x.oneSound && !(distance(sound, x.takeMiddle) > c.splitApart)) return x.oneSoundSideStick;
    return sideStickByAttack(k, x.trustPluginClass, c);
}
