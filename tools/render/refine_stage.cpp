// The refinement stage: hands the take's audio and the plug-in's notes to the
// refinement (tools/render/refine/) and turns its strokes back into notes.
#include "tools/render/refine_stage.h"

#include <algorithm>
#include <cmath>

#include "params/mappings.h"
#include "params/parameters.h"
#include "tools/render/refine/refine.h"

namespace render {

namespace {

RefineSettings settingsFrom(const NoteContext& context) {
    RefineSettings s = settingsFromParameters(context.parameters.data(), static_cast<int>(context.parameters.size()));
    s.calibrationEnd = static_cast<int64_t>(context.calibrationEnd);
    return s;
}

}  // namespace

void refineNotes(const NoteContext& context, NoteList& notes) {
    std::vector<PluginNote> strokes;
    std::vector<const Note*> source;  // the note each stroke came from
    NoteList others;
    for (const Note& n : notes) {
        if (n.kind == StrokeClass::Other) {
            others.push_back(n);
            continue;
        }
        strokes.push_back({n.decisionSample(), n.kind == StrokeClass::SideStick, n.velocity});
        source.push_back(&n);
    }
    const RefineSettings settings = settingsFrom(context);
    const RefineTake& take = *context.features.refine;
    const std::vector<RefinedNote> refined =
        context.samples ? ::refineNotes(take, *context.samples, context.take.sampleRate, strokes, settings)
                        : ::refineNotes(take, context.take.sampleRate, strokes, settings);

    // Notes keep the plug-in's length (note-off 50 ms after the note-on).
    const int64_t length = std::llround(0.050 * context.take.sampleRate);
    NoteList out;
    for (const RefinedNote& r : refined) {
        Note n;
        n.on = r.sample;
        n.off = r.sample + length;
        // A kept note remembers where the plug-in sent it; an added one has no
        // plug-in time (-1).
        const Note* from = r.pluginNote >= 0 ? source[static_cast<size_t>(r.pluginNote)] : nullptr;
        n.pluginOn = from ? from->pluginOn : -1;
        n.pluginOff = from ? from->pluginOff : -1;
        n.channel = from ? from->channel : 0;
        n.kind = r.sideStick ? StrokeClass::SideStick : StrokeClass::Hit;
        const int number = r.sideStick ? context.sideStickNote : context.hitNote;
        n.note = static_cast<uint8_t>(number >= 0 ? number : (r.sideStick ? 37 : 38));
        n.velocity = static_cast<uint8_t>(std::clamp(r.velocity, 1, 127));
        n.aligned = true;
        out.push_back(n);
    }
    out.insert(out.end(), others.begin(), others.end());
    std::stable_sort(out.begin(), out.end(), [](const Note& a, const Note& b) { return a.on < b.on; });
    notes = std::move(out);
}

}  // namespace render
