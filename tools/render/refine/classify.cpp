#include "tools/render/refine/classify.h"

#include "refine/sound_split.h"


std::vector<bool> classifyStrokes(const std::vector<StrokeSound>& strokes, const ClassSettings& s,
                                  const RefineConstants& c) {
    std::vector<bool> out(strokes.size(), false);
    if (!s.sideStickOn) return out;
    TakeWires wires;
    for (const StrokeSound& k : strokes) {
        if (s.calibrationEnd > 0 && k.onset < s.calibrationEnd) wires.addFromSection(k, c);
        else wires.add(k, c);
    }
    ClassContext context;
    context.trustPluginClass = s.trustPluginClass;
    context.wiresOn = wires.wiresOn(c);
    context.darkSideSticks = wires.darkSideSticks(c);
    context.wiresOff = wires.wiresOff(c);
    // With a calibration section, a stroke clearly nearer one of the kit's
    // own sounds than the other is that.
    if (s.calibrationEnd > 0) {
        std::vector<Sound> section(strokes.size()), hits(strokes.size());
        std::vector<double> scratch(strokes.size());
        context.kit = kitSounds(strokes.data(), strokes.size(), s.calibrationEnd, c, section.data(), hits.data(),
                                scratch.data());
    }
    // Without them, the take's own: split by what the wires carry, and by
    // which sound most of its strokes have.
    if (!context.kit.known) {
        SoundSplit split(strokes.size());
        for (const StrokeSound& k : strokes) split.add(k, c);
        context.take = split.wireSplit(c);
        useTakeSounds(split.split(c), context);
        AttackVotes votes;
        for (const StrokeSound& k : strokes) votes.add(k, s.trustPluginClass, c);
        context.oneSoundSideStick = votes.mostSideSticks();
    }
    for (size_t i = 0; i < strokes.size(); ++i) out[i] = classifyStroke(strokes[i], context, c);
    return out;
}
