#include "refine/streaming_refiner.h"

#include "refine/biquad.h"
#include "refine/envelope_reading.h"
#include "refine/ghost_rule.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t ms(double v, double rate) { return std::llround(v * rate / 1000.0); }

size_t powerOfTwoAtLeast(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Room for the detector's notes that may still find their stroke, and for
// the decided strokes the host has not taken yet: far more than a drummer
// plays in the look-ahead and a block.
constexpr size_t kNoteCapacity = 256;
constexpr size_t kStrokeCapacity = 256;
// The calibration section's strokes that are kept to learn the kit's sounds.
constexpr size_t kSectionCapacity = 512;
// The latest strokes whose sounds tell the take's majority: a minute or two.
constexpr size_t kSplitCapacity = 256;

}  // namespace

void StreamingRefiner::prepare(double rate, double lookAheadMs, const RefineConstants& c) {
    c_ = c;
    rate_ = rate > 0.0 ? rate : 44100.0;
    lookAheadMs = std::clamp(lookAheadMs, 0.0, kMaxLookAheadMs);
    latency_ = ms(lookAheadMs, rate_);
    frames_.hopSamples = std::max(1, static_cast<int>(std::lround(c_.hopMs * rate_ / 1000.0)));
    window_ = std::max(1, static_cast<int>(std::lround(c_.windowMs / c_.hopMs)));
    // A stroke's onset lies at most the onset search before the end of the
    // frame where its rise peaked: deciding that frame this long after its
    // end leaves the note in time to be sent at its onset plus the latency.
    ahead_ = std::max(int64_t{0}, latency_ - ms(c_.onsetSearchMs, rate_));
    aheadFrames_ = static_cast<size_t>(ahead_ / frames_.hopSamples);
    radius_ = envelope_reading::framesOf(c_.pickRadiusMs, frames_.hopSamples, rate_);

    // What a decision reads lies within some 40 ms before its candidate's
    // frame, or back to the last stroke's peak for the ring it leaves.
    const double reachMs = std::max({60.0, c_.ringModelMs + 20.0, c_.ghostToMs + c_.attackMs + 20.0});
    const size_t frames = powerOfTwoAtLeast(aheadFrames_ + envelope_reading::framesOf(reachMs, frames_.hopSamples, rate_));
    frames_.levels.assign(frames * kNumBands, 0.0f);
    frames_.mask = frames - 1;
    strength_.assign(frames, 0.0f);
    const size_t samples = powerOfTwoAtLeast(static_cast<size_t>(ahead_ + ms(80.0, rate_)));
    audio_.assign(samples, 0.0f);
    audioMask_ = samples - 1;
    hopRing_.assign(static_cast<size_t>(window_) * kNumBands, 0.0);
    scratch_.assign(attackScratchSamples(rate_, c_), 0.0);
    for (LevelPercentile& n : noise_) n.prepare(c_.noisePercentile, LevelPercentile::Rank::floor);
    loud_.prepare(c_.loudPercentile, LevelPercentile::Rank::nearest);
    notes_.assign(kNoteCapacity, {});
    out_.assign(kStrokeCapacity, {});
    section_.assign(kSectionCapacity, {});
    sectionSounds_.assign(kSectionCapacity, {});
    sectionHits_.assign(kSectionCapacity, {});
    sectionScratch_.assign(kSectionCapacity, 0.0);
    split_.prepare(kSplitCapacity);
    reset();
}

void StreamingRefiner::reset() {
    bank_ = BandFilterBank(rate_, c_);
    now_ = 0;
    inHop_ = 0;
    hopEnergy_ = {};
    windowSum_ = {};
    std::fill(hopRing_.begin(), hopRing_.end(), 0.0);
    std::fill(audio_.begin(), audio_.end(), 0.0f);
    std::fill(frames_.levels.begin(), frames_.levels.end(), 0.0f);
    std::fill(strength_.begin(), strength_.end(), 0.0f);
    frames_.count = 0;
    frames_.noiseDb = {};
    for (LevelPercentile& n : noise_) n.clear();
    loud_.clear();
    notesHead_ = notesCount_ = 0;
    hasLast_ = false;
    last_ = {};
    lastPeak_ = {};
    lastRingHeard_ = true;
    ring_.clear();
    wires_ = {};
    wiresBeforeSection_ = {};
    split_.clear();
    votes_ = {};
    sectionCount_ = 0;
    sectionBySound_ = sectionSideSticksBySound_ = 0;
    sectionRising_ = true;
    sectionLastLevel_ = 0.0f;
    kitDone_ = false;
    kit_ = {};
    outHead_ = outCount_ = 0;
}

void StreamingRefiner::restartCalibration() {
    wiresBeforeSection_ = wires_;
    sectionCount_ = 0;
    sectionBySound_ = sectionSideSticksBySound_ = 0;
    sectionRising_ = true;
    sectionLastLevel_ = 0.0f;
    kitDone_ = false;
    kit_ = {};
}

void StreamingRefiner::addDetectorNote(int64_t sample, bool sideStick) {
    if (notes_.empty()) return;
    if (notesCount_ == notes_.size()) {  // full: the oldest can no longer find a stroke
        notesHead_ = (notesHead_ + 1) % notes_.size();
        --notesCount_;
    }
    notes_[(notesHead_ + notesCount_) % notes_.size()] = {sample, sideStick, false};
    ++notesCount_;
}

bool StreamingRefiner::popStroke(StreamStroke& out) {
    if (outCount_ == 0) return false;
    out = out_[outHead_];
    outHead_ = (outHead_ + 1) % out_.size();
    --outCount_;
    return true;
}

void StreamingRefiner::process(const float* in, size_t count) {
    if (audio_.empty()) return;
    for (size_t i = 0; i < count; ++i) {
        const float x = in[i];
        audio_[static_cast<size_t>(now_) & audioMask_] = x;
        ++now_;
        bank_.add(cleanSample(x), hopEnergy_[0], hopEnergy_[1], hopEnergy_[2], hopEnergy_[3], hopEnergy_[4]);
        if (++inHop_ == frames_.hopSamples) endOfHop();
    }
}

// A frame is complete: its level in each band (the mean energy of the last
// window of hops, as the offline envelope has it), the noise floors, the onset
// function; then the candidate whose look-ahead this frame completes.
void StreamingRefiner::endOfHop() {
    inHop_ = 0;
    const size_t k = frames_.count;
    const size_t slot = k % static_cast<size_t>(window_);
    for (int b = 0; b < kNumBands; ++b) {
        double& ring = hopRing_[slot * kNumBands + static_cast<size_t>(b)];
        windowSum_[b] += hopEnergy_[b];
        if (k >= static_cast<size_t>(window_)) windowSum_[b] -= ring;
        ring = hopEnergy_[b];
        const double mean = std::max(windowSum_[b], 0.0) / (static_cast<double>(window_) * frames_.hopSamples);
        const float level = static_cast<float>(10.0 * std::log10(mean + 1e-20));
        frames_.levels[(k & frames_.mask) * kNumBands + static_cast<size_t>(b)] = level;
        noise_[b].add(level);
        frames_.noiseDb[b] = noise_[b].value(level);
    }
    hopEnergy_ = {};
    frames_.count = k + 1;
    strength_[k & frames_.mask] = onsetStrength(frames_, k, rate_, c_);
    if (k >= aheadFrames_) decide(k - aheadFrames_);
}

// The strongest rise within the pick radius, as far as the look-ahead shows.
bool StreamingRefiner::isPeak(size_t j, size_t radius) const {
    const float s = strength_[j & frames_.mask];
    const size_t lo = j > radius ? j - radius : 0, hi = std::min(frames_.count - 1, j + radius);
    for (size_t i = lo; i <= hi; ++i) {
        const float o = strength_[i & frames_.mask];
        if (o > s || (o == s && i < j)) return false;
    }
    return true;
}

// The detector's note for an onset: the earliest one not yet taken from a
// little before the onset to the longest the detector takes to decide. Only
// notes already given count, so that the answer does not depend on the blocks.
int StreamingRefiner::claimNote(int64_t onset) {
    const int64_t from = onset - ms(c_.noteBeforeOnsetMs, rate_), to = onset + ms(c_.noteAfterOnsetMs, rate_);
    int best = -1;
    for (size_t i = 0; i < notesCount_; ++i) {
        const size_t at = (notesHead_ + i) % notes_.size();
        const DetectorNote& n = notes_[at];
        if (n.claimed || n.sample < from || n.sample > to || n.sample >= now_) continue;
        if (best < 0 || n.sample < notes_[static_cast<size_t>(best)].sample) best = static_cast<int>(at);
    }
    if (best >= 0) notes_[static_cast<size_t>(best)].claimed = true;
    // Notes too old for any onset still to come are let go.
    const int64_t oldest = now_ - ahead_ - ms(c_.onsetSearchMs + c_.noteBeforeOnsetMs + 10.0, rate_);
    while (notesCount_ > 0 && notes_[notesHead_].sample < oldest) {
        notesHead_ = (notesHead_ + 1) % notes_.size();
        --notesCount_;
    }
    return best;
}

// Where the next stroke may begin, as far as the look-ahead shows: the next
// rise past this one's pick radius that could make a stroke (the strongest
// within its radius, rising as far as the weakest stroke must), or the end of
// what has been heard. A ringing snare swells and its wires tick back within
// the look-ahead; those are no stroke, and the sound after the attack is
// heard through them, as the offline refinement hears it up to the next stroke.
int64_t StreamingRefiner::nextOnsetAfter(size_t j) const {
    const double leastRise = std::min({c_.keepStrength, c_.addStrength, c_.runStrength});
    for (size_t i = j + radius_ + 1; i < frames_.count; ++i)
        if (strength_[i & frames_.mask] >= c_.pickStrength && isPeak(i, radius_) &&
            measureAttack(frames_, i, rate_, c_).riseDb >= leastRise)
            return std::max(frames_.frameEndSample(j), frames_.frameEndSample(i) - ms(c_.onsetSearchMs, rate_));
    return now_ + ms(1.0, rate_);
}

// The last stroke has rung as long as the model follows a tail with no
// stroke after it: a clear stroke, if it was loud, whose ring the model learns.
void StreamingRefiner::learnRing(size_t j) {
    if (lastRingHeard_ || frames_.frameEndSample(j) < last_.onset + ms(c_.ringModelMs + 1.0 + c_.onsetSearchMs, rate_)) return;
    lastRingHeard_ = true;
    if (last_.rise.addedCoreDb < loud_.value(0.0f) - c_.ringModelBelowLoudDb) return;
    ring_.learn(frames_, lastPeak_, frames_.frameOf(last_.onset) + envelope_reading::framesOf(c_.ringModelMs, frames_.hopSamples, rate_));
}

void StreamingRefiner::decide(size_t j) {
    learnRing(j);
    if (strength_[j & frames_.mask] < c_.pickStrength || !isPeak(j, radius_)) return;
    const AttackRise rise = measureAttack(frames_, j, rate_, c_);
    if (rise.riseDb < leastCandidateRise(c_)) return;
    const SampleWindow audio{audio_.data(), 0, now_, audioMask_};
    CandidateAttack k;
    k.onset = strokeOnset(audio, rate_, frames_.frameEndSample(j), c_, scratch_.data());
    k.rise = rise;
    k.brightness = attackSound(audio, rate_, k.onset, c_, scratch_.data()).brightnessHz;
    if (rise.riseDb >= c_.addStrength) loud_.add(rise.addedCoreDb);
    const float loudDb = loud_.value(0.0f);
    const int note = rise.riseDb >= std::min(c_.keepStrength, c_.addStrength) ? claimNote(k.onset) : -1;
    k.seen = note >= 0;
    StrokeVerdict v = againstLastStroke(judgeCandidate(k, loudDb, c_), k, hasLast_ ? &last_ : nullptr, rate_, c_);
    v = ghostUnderRing(v, k, hasLast_ ? &last_ : nullptr, ringExcess(frames_, ring_, lastPeak_, j, rate_, c_), rate_, c_);
    if (v != StrokeVerdict::stroke) return;
    last_ = k;
    hasLast_ = true;
    lastPeak_ = ringPeak(frames_, k.onset, rate_, c_);
    lastRingHeard_ = false;
    classifyAndSend(k, j, note);
}

// Hit or side-stick from the stroke's sound, as the offline refinement
// hears it; what rings on after the attack counts where the look-ahead
// reaches that far.
void StreamingRefiner::classifyAndSend(const CandidateAttack& k, size_t j, int note) {
    const SampleWindow audio{audio_.data(), 0, now_, audioMask_};
    StrokeSound snd;
    snd.onset = k.onset;
    snd.brightnessHz = k.brightness;
    snd.lowShare = lowBandShare(k.rise.bandAdded);
    snd.lowRiseDb = k.rise.bandRiseDb[kLowBand];
    snd.pluginNote = note;
    snd.pluginSaidSideStick = note >= 0 && notes_[static_cast<size_t>(note)].sideStick;
    const int64_t next = nextOnsetAfter(j);
    const int64_t body = strokeBody(frames_, audio, rate_, k.onset, next, c_, scratch_.data());
    if (body != k.onset) {
        snd.onset = body;
        snd.brightnessHz = attackSound(audio, rate_, body, c_, scratch_.data()).brightnessHz;
        const AttackRise rise = measureAttack(frames_, frames_.frameOf(body) + 1, rate_, c_);
        snd.lowShare = lowBandShare(rise.bandAdded);
        snd.lowRiseDb = rise.bandRiseDb[kLowBand];
    }
    snd.sustain = strokeSustain(frames_, snd.onset, next, rate_, c_);

    const int64_t calibrationEnd = settings_.calibrationEnd;
    // The section is over: learn the kit's two sounds from it, once. It opens
    // with side-sticks soft to hard, which leave the wires silent because
    // they are side-sticks: its strokes tell whether the wires are on (its
    // hits' buzz) and what its knocks sound like, but their silence does not
    // tell that the wires are off.
    if (calibrationEnd > 0 && !kitDone_ && snd.onset >= calibrationEnd) {
        kit_ = kitSounds(section_.data(), sectionCount_, calibrationEnd, c_, sectionSounds_.data(), sectionHits_.data(),
                         sectionScratch_.data());
        kitDone_ = true;
        if (sectionCount_ < section_.size()) {  // every stroke of it kept: else it was no calibration
            wires_ = wiresBeforeSection_;
            for (size_t i = 0; i < sectionCount_; ++i) wires_.addFromSection(section_[i], c_);
        }
    }
    wires_.add(snd, c_);
    if (calibrationEnd > 0 && snd.onset < calibrationEnd && sectionCount_ < section_.size()) section_[sectionCount_++] = snd;
    ClassContext context;
    context.sideStickOn = settings_.sideStickOn;
    context.trustPluginClass = settings_.trustPluginClass;
    context.wiresOn = wires_.wiresOn(c_);
    context.darkSideSticks = wires_.darkSideSticks(c_);
    context.wiresOff = wires_.wiresOff(c_);
    context.kit = kit_;
    split_.add(snd, c_);
    if (!kit_.known) context.take = split_.wireSplit(c_);
    votes_.add(snd, settings_.trustPluginClass, c_);
    if (!kit_.known) {
        useTakeSounds(split_.split(c_), context);
        context.oneSoundSideStick = votes_.mostSideSticks();
    }
    // Within the section, before its end has told the kit's sounds, its own
    // strokes so far tell: it opens with its side-sticks. Where nobody knows
    // yet whether a section is going on at all (the factory program keeps
    // Auto Input on throughout), they tell only while most of its strokes
    // sound like side-sticks as a take without a section hears them; a
    // groove played with Auto Input on is decided as such a take.
    const bool bySound = classifyStroke(snd, context, c_);
    bool sideStick = bySound;
    const float level = strokeLevel(audio, k.onset, k.onset + ms(c_.levelWindowMs, rate_));
    if (calibrationEnd > 0 && !kitDone_ && snd.onset < calibrationEnd && sectionCount_ > 0) {
        sectionBySound_ += 1;
        sectionSideSticksBySound_ += bySound;
        // The calibration routine opens with side-sticks from soft to hard:
        // while every stroke of a section nobody has ended yet is louder
        // than the one before, it is that run, whatever the sound says.
        if (sectionBySound_ > 1 && !(level > sectionLastLevel_)) sectionRising_ = false;
        sectionLastLevel_ = level;
        const bool softToHard = sectionRising_ && sectionBySound_ > 1;
        const bool calibrating = calibrationEnd != RefineSettings::kSectionOpen || softToHard ||
                                 2 * sectionSideSticksBySound_ > sectionBySound_;
        if (calibrating)
            sideStick = settings_.sideStickOn && sideStickInSection(snd, section_.data(), sectionCount_, c_,
                                                                    sectionSounds_.data(), sectionScratch_.data());
    }

    StreamStroke s;
    s.onset = k.onset;
    s.sideStick = sideStick;
    s.level = level;
    s.velocity = strokeVelocity(s.level, sideStick, settings_);
    s.detectorSample = note >= 0 ? notes_[static_cast<size_t>(note)].sample : -1;
    if (outCount_ == out_.size()) return;  // the host has not taken the strokes for a long while
    out_[(outHead_ + outCount_) % out_.size()] = s;
    ++outCount_;
}
