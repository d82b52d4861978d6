#include "tools/render/refine/refine.h"

#include "tools/render/refine/classify.h"
#include "tools/render/refine/envelope.h"
#include "tools/render/refine/features.h"
#include "tools/render/refine/onset_function.h"
#include "tools/render/refine/sample_access.h"
#include "refine/ghost_rule.h"
#include "refine/ring_model.h"

#include <algorithm>
#include <cmath>

namespace {

struct Candidate {
    int64_t onset = 0;
    AttackRise rise;
    AttackSound attack;
    double brightness = 0.0;
    float steepDb = 0.0f;  // the onset function at the onset: the rise over the last few milliseconds alone
    int pluginNote = -1;  // the plug-in's note that belongs to this onset
    int64_t frameEnd = 0;  // the end of the frame it was picked at
    size_t frame = 0;      // the frame it was picked at
};

// What a stroke's samples tell once the strokes are known: where its body
// begins (with the body's brightness when that is not the onset) and its level.
struct StrokeSamples {
    int64_t body = 0;
    double bodyBrightness = 0.0;
    float level = 0.0f;
};

int64_t ms(double v, double rate) { return std::llround(v * rate / 1000.0); }

// The level the take's loud strokes add in the core bands: a high share of
// its clear onsets.
float loudStrokeDb(const std::vector<Candidate>& cands, const RefineConstants& c) {
    std::vector<float> strong;
    for (const Candidate& k : cands)
        if (k.rise.riseDb >= c.addStrength) strong.push_back(k.rise.addedCoreDb);
    if (strong.empty()) return 0.0f;
    const size_t q = static_cast<size_t>(std::lround(c.loudPercentile * static_cast<double>(strong.size() - 1)));
    std::nth_element(strong.begin(), strong.begin() + static_cast<int64_t>(q), strong.end());
    return strong[q];
}

CandidateAttack attackOf(const Candidate& k) { return {k.onset, k.rise, k.brightness, k.pluginNote >= 0}; }

using Verdict = CandidateVerdict::Verdict;

}  // namespace

std::vector<RefinedNote> refineNotes(const float* audio, size_t count, double rate,
                                     const std::vector<PluginNote>& notes, const RefineSettings& s,
                                     RefineReport* report, const RefineConstants& c) {
    if (count == 0 || rate <= 0) return refineNotes(RefineTake{}, rate, notes, s, report, c);
    return refineNotes(wholeRefineTake(audio, count, rate, c), rate, notes, s, report, c);
}

std::vector<RefinedNote> refineNotes(const RefineTake& take, double rate, const std::vector<PluginNote>& notes,
                                     const RefineSettings& s, RefineReport* report, const RefineConstants& c) {
    WindowAccess samples(take.audio);
    return refineNotes(take, samples, rate, notes, s, report, c);
}

std::vector<RefinedNote> refineNotes(const RefineTake& take, SampleAccess& samples, double rate,
                                     const std::vector<PluginNote>& notes, const RefineSettings& s,
                                     RefineReport* report, const RefineConstants& c) {
    const size_t count = take.count;
    RefineReport r;
    r.wantCandidates = report && report->wantCandidates;
    std::vector<RefinedNote> out;
    if (count == 0 || rate <= 0) {
        r.dropped = static_cast<int64_t>(notes.size());
        if (report) *report = r;
        return out;
    }
    const BandEnvelopes& env = take.env;
    std::vector<Candidate> cands;
    // The sample-level features cost far more than the frame-level rise, so
    // they are measured only for candidates whose rise can make a stroke.
    const double leastRise = leastCandidateRise(c);
    std::vector<int64_t> frameEnds;  // where each candidate's samples are read
    for (const OnsetPick& pick : pickOnsets(env, rate, c.pickStrength, c)) {
        Candidate cand;
        cand.rise = measureAttack(env, pick.frame, rate, c);
        cand.steepDb = pick.strength;
        if (cand.rise.riseDb < leastRise && !(report && report->wantCandidates)) continue;
        cand.frameEnd = env.frameEndSample(pick.frame);
        cand.frame = pick.frame;
        cands.push_back(cand);
        // Every sample the candidate's rules read lies within reach of its frame's end.
        frameEnds.push_back(cand.frameEnd - 1);
    }
    if (!samples.visit(frameEnds, [&](size_t i, const SampleSpan& audio) {
            Candidate& cand = cands[i];
            cand.onset = strokeOnset(audio, count, rate, cand.frameEnd, c);
            cand.attack = attackSound(audio, count, rate, cand.onset, c);
            cand.brightness = cand.attack.brightnessHz;
        }))
        return out;
    std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.onset < b.onset; });
    const float loudDb = loudStrokeDb(cands, c);

    // Each plug-in note belongs to the latest onset shortly before it (the
    // plug-in decides a stroke after its first half-cycles). A second note on
    // the same onset is a double trigger; a note without an onset is ring.
    const int64_t before = ms(c.noteBeforeOnsetMs, rate), after = ms(c.noteAfterOnsetMs, rate);
    std::vector<int> order(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return notes[a].sample < notes[b].sample; });
    // Only onsets that can make a stroke take notes (when every candidate is
    // kept for the report, the others must not change the outcome).
    std::vector<size_t> able;
    for (size_t j = 0; j < cands.size(); ++j)
        if (cands[j].rise.riseDb >= std::min(c.keepStrength, c.addStrength)) able.push_back(j);
    size_t next = 0;  // the first able onset after the current note's reach
    for (int i : order) {
        const int64_t t = notes[static_cast<size_t>(i)].sample;
        while (next < able.size() && cands[able[next]].onset <= t + before) ++next;
        if (next == 0) continue;
        Candidate& k = cands[able[next - 1]];
        if (k.onset >= t - after && k.pluginNote < 0) k.pluginNote = i;
    }

    auto reportCandidate = [&](const Candidate& k, Verdict v, const RingExcess& ring) {
        CandidateVerdict cv{k.onset, k.rise.riseDb, loudDb - k.rise.addedCoreDb,
                            k.rise.bandRiseDb[kKickBand] - k.rise.bandRiseDb[kLowBand], k.rise.bandRiseDb[kLowBand],
                            k.rise.bandRiseDb[kMidBand], k.rise.bandRiseDb[kHighBand], k.rise.bandRiseDb[kHatBand],
                            k.brightness, k.pluginNote >= 0, k.steepDb, {}, {}, v};
        {
            const StrokeSustain sus = strokeSustain(env, k.onset, k.onset + ms(60.0, rate), rate, c);
            cv.sustainDb = {sus.known ? sus.lowDb : 99.0f, sus.known ? sus.midDb : 99.0f, sus.known ? sus.highDb : 99.0f};
        }
        for (int b = 0; b < kNumBands; ++b)
            cv.addedDb[static_cast<size_t>(b)] =
                loudDb - (k.rise.bandAdded[b] > 0.0 ? static_cast<float>(10.0 * std::log10(k.rise.bandAdded[b])) : -200.0f);
        cv.ringDb = ring.known ? ring.sumDb : -1.0f;
        cv.ringStrayDb = ring.known ? ring.strayDb : -1.0f;
        r.candidates.push_back(cv);
    };
    // The strokes by the rules, then again with the ring the take's clear
    // strokes predict (a ghost note under the ring of the stroke before it).
    std::vector<Candidate> strokes;
    auto decideStrokes = [&](const RingModel& model, bool fillReport) {
        strokes.clear();
        RingPeak lastPeak;
        for (const Candidate& k : cands) {
            const CandidateAttack last = strokes.empty() ? CandidateAttack{} : attackOf(strokes.back());
            const CandidateAttack* lastOne = strokes.empty() ? nullptr : &last;
            Verdict v = againstLastStroke(judgeCandidate(attackOf(k), loudDb, c), attackOf(k), lastOne, rate, c);
            const RingExcess ring = ringExcess(env, model, lastPeak, k.frame, rate, c);
            v = ghostUnderRing(v, attackOf(k), lastOne, ring, rate, c);
            if (v == Verdict::stroke) {
                strokes.push_back(k);
                lastPeak = ringPeak(env, k.onset, rate, c);
            }
            if (fillReport) reportCandidate(k, v, ring);
        }
    };
    const bool fillReport = report && report->wantCandidates;
    RingModel model;
    decideStrokes(model, false);
    // The take's clear strokes: loud, and nothing after them while they ring.
    const int64_t clearFor = ms(c.ringModelMs + 1.0, rate);
    const size_t ringFrames = envelope_reading::framesOf(c.ringModelMs, env.hopSamples, rate);
    for (size_t i = 0; i < strokes.size(); ++i) {
        const Candidate& k = strokes[i];
        const int64_t next = i + 1 < strokes.size() ? strokes[i + 1].onset : static_cast<int64_t>(count);
        if (next - k.onset < clearFor || k.rise.addedCoreDb < loudDb - c.ringModelBelowLoudDb) continue;
        model.learn(env, ringPeak(env, k.onset, rate, c), env.frameOf(k.onset) + ringFrames);
    }
    if (model.known(c) || fillReport) decideStrokes(model, fillReport);

    // The samples of each stroke, read now that the next stroke is known:
    // a stroke's body and level end where the next one begins.
    const int64_t levelWindow = ms(c.levelWindowMs, rate), guard = ms(1.0, rate);
    std::vector<StrokeSamples> strokeSamples(strokes.size());
    std::vector<int64_t> strokeFrameEnds;
    for (const Candidate& k : strokes) strokeFrameEnds.push_back(k.frameEnd - 1);
    if (!samples.visit(strokeFrameEnds, [&](size_t i, const SampleSpan& audio) {
            const Candidate& k = strokes[i];
            StrokeSamples& m = strokeSamples[i];
            const int64_t next = i + 1 < strokes.size() ? strokes[i + 1].onset : static_cast<int64_t>(count) + ms(1.0, rate);
            // A hi-hat moments before the stroke can take the onset: the
            // stroke's body, where the head's band swells far above the
            // onset's first frames, comes some milliseconds later. Its sound
            // is heard there.
            m.body = strokeBody(env, audio, count, rate, k.onset, next, c);
            if (m.body != k.onset) m.bodyBrightness = attackSound(audio, count, rate, m.body, c).brightnessHz;
            int64_t limit = k.onset + levelWindow;
            if (i + 1 < strokes.size()) limit = std::min(limit, std::max(k.onset + guard, strokes[i + 1].onset - guard));
            m.level = strokeLevel(audio, count, k.onset, limit);
        }))
        return {};

    // Class: hit or side-stick from each stroke's attack (classify.cpp).
    std::vector<StrokeSound> sounds;
    for (size_t i = 0; i < strokes.size(); ++i) {
        const Candidate& k = strokes[i];
        StrokeSound snd;
        snd.onset = k.onset;
        snd.brightnessHz = k.brightness;
        snd.lowShare = lowBandShare(k.rise.bandAdded);
        snd.lowRiseDb = k.rise.bandRiseDb[kLowBand];
        snd.pluginNote = k.pluginNote;
        snd.pluginSaidSideStick = k.pluginNote >= 0 && notes[static_cast<size_t>(k.pluginNote)].sideStick;
        const int64_t next = i + 1 < strokes.size() ? strokes[i + 1].onset : static_cast<int64_t>(count) + ms(1.0, rate);
        const int64_t body = strokeSamples[i].body;
        if (body != k.onset) {
            snd.onset = body;
            snd.brightnessHz = strokeSamples[i].bodyBrightness;
            const AttackRise rise = measureAttack(env, env.frameOf(body) + 1, rate, c);
            snd.lowShare = lowBandShare(rise.bandAdded);
            snd.lowRiseDb = rise.bandRiseDb[kLowBand];
        }
        snd.sustain = strokeSustain(env, snd.onset, next, rate, c);
        sounds.push_back(snd);
    }
    const std::vector<bool> sideSticks = classifyStrokes(sounds, {s.sideStickOn, s.trustPluginClass, s.calibrationEnd}, c);

    std::vector<bool> noteUsed(notes.size(), false);
    for (size_t i = 0; i < strokes.size(); ++i) {
        const Candidate& k = strokes[i];
        RefinedNote n;
        n.sample = k.onset;
        n.level = strokeSamples[i].level;
        const bool seen = k.pluginNote >= 0;
        const bool pluginSaid = seen && notes[static_cast<size_t>(k.pluginNote)].sideStick;
        const bool ss = sideSticks[i];
        n.sideStick = ss;
        n.brightness = sounds[i].brightnessHz;
        n.lowShare = sounds[i].lowShare;
        n.lowRiseDb = sounds[i].lowRiseDb;
        n.sustain = sounds[i].sustain;
        n.origin = seen ? RefinedNote::Origin::kept : RefinedNote::Origin::added;
        n.pluginNote = k.pluginNote;
        if (seen) {
            ++r.kept;
            noteUsed[static_cast<size_t>(k.pluginNote)] = true;
            if (ss != pluginSaid) ++r.reclassified;
        } else {
            ++r.added;
        }
        n.velocity = strokeVelocity(n.level, ss, s);
        out.push_back(n);
    }
    r.dropped = static_cast<int64_t>(std::count(noteUsed.begin(), noteUsed.end(), false));
    if (report) *report = r;
    return out;
}
