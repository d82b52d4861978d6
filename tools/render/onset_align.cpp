#include "tools/render/onset_align.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

int64_t samplesFor(double ms, double sampleRate) { return static_cast<int64_t>(std::llround(ms * sampleRate / 1000.0)); }

int signOf(float v) { return (v > 0.0f) - (v < 0.0f); }

// The last sample a search for a stroke decided at `decision` reads.
int64_t searchEnd(int64_t decision, int64_t size) { return std::min(decision, size - 1); }

// `audio` holds the samples before the decision (those of the search range).
int64_t findOnsetWithin(const SampleSpan& audio, int64_t size, double sampleRate, int64_t decision,
                        int64_t earliest, double searchMs, float contrast, const OnsetAlignSettings& settings) {
    if (size == 0 || decision < 0) return -1;
    const int64_t d = searchEnd(decision, size);
    const int64_t lo = std::max<int64_t>({0, earliest, d - samplesFor(searchMs, sampleRate)});
    const int64_t h = std::max<int64_t>(1, samplesFor(settings.envelopeMs, sampleRate));
    const int64_t first = lo + h - 1;  // first n whose window [n-h+1, n] lies inside the range
    if (first >= d) return -1;
    if (!audio.holds(lo, d + 1)) return -1;  // samples no longer kept: the plug-in's time stands

    // Sliding maximum of |x| over the last h samples, for n = first .. d: a
    // queue of indices with falling |x| (each index enters and leaves once).
    const size_t count = static_cast<size_t>(d - lo + 1);
    std::vector<float> env(static_cast<size_t>(d - first + 1));
    std::vector<int64_t> at(count);  // the queue: positions and their |x|
    std::vector<float> queued(count);
    size_t head = 0, tail = 0;
    for (int64_t i = lo; i <= d; ++i) {
        const float a = std::fabs(audio[i]);
        while (tail > head && queued[tail - 1] <= a) --tail;
        at[tail] = i;
        queued[tail++] = a;
        if (at[head] <= i - h) ++head;  // one position leaves per step at most
        if (i >= first) env[static_cast<size_t>(i - first)] = queued[head];
    }

    const auto floorAt = std::min_element(env.begin(), env.end());
    const float floorLevel = *floorAt;
    // The background's own sample-to-sample movement, in the quietest window.
    const int64_t floorEnd = first + (floorAt - env.begin());
    float backgroundStep = 0.0f;
    for (int64_t i = std::max<int64_t>(lo + 1, floorEnd - h + 1); i <= floorEnd; ++i)
        backgroundStep = std::max(backgroundStep, std::fabs(audio[i] - audio[i - 1]));
    const float top = env.back();
    if (contrast > 0.0f && !(*std::max_element(env.begin(), env.end()) >= contrast * floorLevel)) return -1;
    const float rise = top - floorLevel;
    // A stroke has to rise clearly out of the floor to have an onset.
    if (!(top > settings.floorFactor * floorLevel) || !(rise > 0.0f)) return -1;
    const float margin = std::max(settings.riseFraction * rise,
                                  std::min((settings.floorFactor - 1.0f) * floorLevel, 0.5f * rise));
    const float level = floorLevel + margin;

    int64_t quiet = -1;
    for (int64_t n = d; n >= first; --n) {
        if (env[static_cast<size_t>(n - first)] <= level) {
            quiet = n;
            break;
        }
    }
    if (quiet < 0 || quiet >= d) return -1;
    const int64_t s0 = quiet + 1;

    const float direction = static_cast<float>(signOf(audio[s0]));
    const float minStep = settings.slopeFactor * backgroundStep;
    const int64_t limit = std::max(lo + 1, s0 - samplesFor(settings.backMs, sampleRate));
    int64_t onset = s0;
    while (onset > limit &&
           (audio[onset] - audio[onset - 1]) * direction > minStep)
        --onset;
    return onset;
}

int64_t findOnsetIn(const SampleSpan& audio, int64_t size, double sampleRate, int64_t decision, int64_t earliest,
                    const OnsetAlignSettings& settings) {
    if (settings.quickMs < settings.searchMs) {
        const int64_t quick = findOnsetWithin(audio, size, sampleRate, decision, earliest, settings.quickMs,
                                              settings.quickContrast, settings);
        if (quick >= 0) return quick;
    }
    return findOnsetWithin(audio, size, sampleRate, decision, earliest, settings.searchMs, 0.0f, settings);
}

}  // namespace

int64_t findOnset(const std::vector<float>& audio, double sampleRate, int64_t decision, int64_t earliest,
                  const OnsetAlignSettings& settings) {
    const auto size = static_cast<int64_t>(audio.size());
    return findOnsetIn(SampleSpan{audio.data(), 0, size}, size, sampleRate, decision, earliest, settings);
}

void alignWindow(double sampleRate, int64_t decision, int64_t size, int64_t& first, int64_t& end,
                 const OnsetAlignSettings& settings) {
    const int64_t d = searchEnd(decision, size);
    first = d - samplesFor(std::max(settings.searchMs, settings.quickMs), sampleRate) - 1;
    end = d + 1;
}

void alignOnsets(const std::vector<float>& audio, double sampleRate, NoteList& notes,
                 const OnsetAlignSettings& settings) {
    alignOnsets(SampleWindows::whole(audio.data(), audio.size()), static_cast<int64_t>(audio.size()), sampleRate, notes,
                settings);
}

void alignOnsets(const SampleWindows& audio, int64_t size, double sampleRate, NoteList& notes,
                 const OnsetAlignSettings& settings) {
    WindowAccess access(audio);
    alignOnsets(access, size, sampleRate, notes, settings);
}

void alignOnsets(SampleAccess& audio, int64_t size, double sampleRate, NoteList& notes,
                 const OnsetAlignSettings& settings) {
    // Each search is bounded by the previous note's decision, not by where
    // that note's onset was found, so all of them can be made in one read.
    struct Search {
        Note* note;
        int64_t earliest;
        int64_t onset = -1;
    };
    std::vector<Search> searches;
    std::vector<int64_t> moments;
    int64_t earliest = 0;
    for (Note& n : notes) {
        if (n.kind == StrokeClass::Other) continue;
        if (n.aligned) {  // already placed at its onset by the refinement
            earliest = std::max(n.decisionSample(), n.on) + 1;
            continue;
        }
        searches.push_back({&n, earliest});
        moments.push_back(std::max<int64_t>(0, searchEnd(n.decisionSample(), size)));
        earliest = n.decisionSample() + 1;
    }
    if (!audio.visit(moments, [&](size_t i, const SampleSpan& span) {
            searches[i].onset = findOnsetIn(span, size, sampleRate, searches[i].note->decisionSample(),
                                            searches[i].earliest, settings);
        }))
        return;
    for (const Search& s : searches) {
        Note& n = *s.note;
        if (s.onset < 0) continue;
        const int64_t shift = n.on - s.onset;
        if (shift <= 0) continue;
        n.on -= shift;
        n.off -= shift;
        n.aligned = true;
    }
}

}  // namespace render
