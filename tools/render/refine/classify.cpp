#include "tools/render/refine/classify.h"

#include <algorithm>
#include <cmath>

namespace {

Sound medianOf(const std::vector<Sound>& group) {
    std::vector<double> scratch(group.size());
    return median(group.data(), group.size(), scratch.data());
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
        a = medianOf(ga), b = medianOf(gb);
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
    TakeWires wires;
    for (const StrokeSound& k : strokes) wires.add(k, c);
    ClassContext context;
    context.trustPluginClass = s.trustPluginClass;
    context.wiresOn = wires.wiresOn(c);
    context.darkSideSticks = wires.darkSideSticks(c);
    // With a calibration section, a stroke clearly nearer one of the kit's
    // own sounds than the other is that.
    if (s.calibrationEnd > 0) {
        std::vector<Sound> section(strokes.size()), hits(strokes.size());
        std::vector<double> scratch(strokes.size());
        context.kit = kitSounds(strokes.data(), strokes.size(), s.calibrationEnd, c, section.data(), hits.data(),
                                scratch.data());
    }
    if (!context.kit.known) context.take = takeSounds(strokes, c);
    for (size_t i = 0; i < strokes.size(); ++i) out[i] = classifyStroke(strokes[i], context, c);
    return out;
}
