// tamborix-refine-probe: a development tool. Runs the refinement on the takes
// of a corpus part without the plug-in (every stroke must come from the
// audio) and scores it; with --dump, prints every onset candidate with its
// features and whether a stroke of the truth is there.
#include "tools/corpus/audio_file.h"
#include "tools/corpus/csv.h"
#include "tools/corpus/score.h"
#include "tools/render/refine/envelope.h"
#include "tools/render/refine/features.h"
#include "tools/render/refine/onset_function.h"
#include "tools/render/refine/refine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tamborix-refine-probe MANIFEST.csv tune|test [--dump] [--per-take]\n");
        return 2;
    }
    const std::string part = argv[2];
    bool dump = false, perTake = false;
    std::string pluginDir;  // the plug-in's own notes: a renderer CSV per take (--refine off)
    RefineConstants c;
    struct Named {
        const char* name;
        double RefineConstants::*field;
    };
    static const Named named[] = {
        {"riseLagMs", &RefineConstants::riseLagMs}, {"riseSpanMs", &RefineConstants::riseSpanMs},
        {"noiseMarginDb", &RefineConstants::noiseMarginDb}, {"pickRadiusMs", &RefineConstants::pickRadiusMs},
        {"addStrength", &RefineConstants::addStrength}, {"keepStrength", &RefineConstants::keepStrength},
        {"loudPercentile", &RefineConstants::loudPercentile}, {"addBelowLoudDb", &RefineConstants::addBelowLoudDb},
        {"keepBelowLoudDb", &RefineConstants::keepBelowLoudDb}, {"onsetFraction", &RefineConstants::onsetFraction},
        {"onsetSearchMs", &RefineConstants::onsetSearchMs}, {"levelWindowMs", &RefineConstants::levelWindowMs},
        {"sideStickAboveHz", &RefineConstants::sideStickAboveHz}, {"sideStickLowShare", &RefineConstants::sideStickLowShare},
        {"hitLowShare", &RefineConstants::hitLowShare}, {"ringingHeadLowRiseDb", &RefineConstants::ringingHeadLowRiseDb}, {"onsetHighPassHz", &RefineConstants::onsetHighPassHz}, {"silentAttackRiseDb", &RefineConstants::silentAttackRiseDb}, {"hitBelowHz", &RefineConstants::hitBelowHz},
        {"brightnessWindowMs", &RefineConstants::brightnessWindowMs}, {"hopMs", &RefineConstants::hopMs},
        {"attackMs", &RefineConstants::attackMs}, {"attackSoundMs", &RefineConstants::attackSoundMs}, {"kickOverLowDb", &RefineConstants::kickOverLowDb}, {"kickBelowLoudDb", &RefineConstants::kickBelowLoudDb},
        {"hatBrightHz", &RefineConstants::hatBrightHz}, {"hatBelowLoudDb", &RefineConstants::hatBelowLoudDb}, {"hatLowRiseDb", &RefineConstants::hatLowRiseDb},
        {"maskMs", &RefineConstants::maskMs}, {"kickBandHz", &RefineConstants::kickBandHz},
        {"lowBandHz", &RefineConstants::lowBandHz}, {"midBandHz", &RefineConstants::midBandHz},
        {"highBandHz", &RefineConstants::highBandHz}, {"hatBandHz", &RefineConstants::hatBandHz},
        {"loudPercentile", &RefineConstants::loudPercentile}, {"noiseMarginDb", &RefineConstants::noiseMarginDb}, {"maskShare", &RefineConstants::maskShare}, {"pickStrength", &RefineConstants::pickStrength},
    };
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dump") dump = true;
        else if (a.rfind("--plugin-notes=", 0) == 0) pluginDir = a.substr(15);
        else if (a == "--per-take") perTake = true;
        else if (a.find('=') != std::string::npos) {
            const std::string key = a.substr(0, a.find('='));
            bool found = false;
            for (const Named& n : named)
                if (key == n.name) c.*(n.field) = std::atof(a.c_str() + key.size() + 1), found = true;
            if (!found) {
                std::fprintf(stderr, "unknown constant %s\n", key.c_str());
                return 2;
            }
        }
    }
    CsvTable m;
    std::string error;
    if (!readCsv(argv[1], m, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int cp = m.column("part"), ct = m.column("take"), cw = m.column("wav"), cu = m.column("truth");
    ScoreCounts pooled;
    for (const auto& row : m.rows) {
        if (row[cp] != part) continue;
        MonoSound take;
        std::vector<TruthStroke> truth;
        if (!readFirstChannel(row[cw], take) || !readTruthCsv(row[cu], truth, error)) {
            std::fprintf(stderr, "%s: cannot be read\n", row[cw].c_str());
            return 1;
        }
        RefineSettings s;
        std::vector<PluginNote> plugin;
        if (!pluginDir.empty()) {
            CsvTable pn;
            if (!readCsv(pluginDir + "/" + row[ct] + ".csv", pn, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const int ps = pn.column("plugin_sample"), pc = pn.column("class"), pv = pn.column("velocity");
            for (const auto& r2 : pn.rows)
                plugin.push_back({std::atol(r2[ps].c_str()) - 1, r2[pc] == "side-stick", std::atoi(r2[pv].c_str())});
            s.trustPluginClass = std::getenv("PROBE_TRUST_CLASS") != nullptr;
        }
        RefineReport rep;
        rep.wantCandidates = std::getenv("PROBE_VERDICTS") != nullptr;
        std::vector<RefinedNote> refined = refineNotes(take.samples.data(), take.samples.size(), take.sampleRate, plugin, s, &rep, c);
        if (rep.wantCandidates) {
            static const char* names[] = {"stroke", "weak", "small", "kick", "hi-hat", "same-attack"};
            for (const CandidateVerdict& v : rep.candidates) {
                long bestD = 1L << 40;
                const TruthStroke* t = nullptr;
                for (const TruthStroke& s2 : truth)
                    if (std::labs(s2.sample - v.onset) < std::labs(bestD)) bestD = s2.sample - v.onset, t = &s2;
                const bool isTrue = t && std::labs(bestD) < take.sampleRate * 0.005;
                std::printf("VERDICT %s %s t=%.4f %s rise=%.1f below=%.1f kick=%.1f low=%.1f mid=%.1f high=%.1f br=%.0f truth=%s\n", row[ct].c_str(),
                            isTrue ? "TRUE " : "FALSE", v.onset / double(take.sampleRate), names[static_cast<int>(v.verdict)],
                            v.riseDb, v.belowLoudDb, v.kickExcessDb, v.lowRiseDb, v.midRiseDb, v.highRiseDb, v.brightness, isTrue ? strokeClassName(t->cls) : "-");
            }
        }
        std::vector<ScoredNote> notes;
        for (const RefinedNote& n : refined)
            notes.push_back({n.sample, n.sideStick ? StrokeClass::sideStick : StrokeClass::hit, n.velocity});
        const ScoreCounts sc = scoreTake(truth, notes, take.sampleRate);
        if (std::getenv("PROBE_CLASS")) {
            for (const RefinedNote& n : refined) {
                const TruthStroke* best = nullptr;
                for (const TruthStroke& t : truth)
                    if (n.sample >= t.sample - take.sampleRate / 100 && n.sample <= t.sample + take.sampleRate * 6 / 100 &&
                        (!best || std::labs(n.sample - t.sample) < std::labs(n.sample - best->sample)))
                        best = &t;
                if (best && std::getenv("PROBE_CLASS_ALL"))
                    std::printf("CLASSALL %s truth=%s br=%.0f low=%.3f\n", row[ct].c_str(), strokeClassName(best->cls), n.brightness, n.lowShare);
                if (best && (best->cls == StrokeClass::sideStick) != n.sideStick)
                    std::printf("CLASSERR %s t=%.4f truth=%s br=%.0f low=%.2f plugin=%s origin=%s lev=%.3f\n", row[ct].c_str(),
                                n.sample / double(take.sampleRate), strokeClassName(best->cls), n.brightness, n.lowShare,
                                n.pluginNote >= 0 ? (plugin[static_cast<size_t>(n.pluginNote)].sideStick ? "ss" : "hit") : "-",
                                n.origin == RefinedNote::Origin::kept ? "kept" : "added", best->level);
            }
        }
        if (std::getenv("PROBE_MISSES")) {
            const double rate = take.sampleRate;
            const BandEnvelopes env = computeEnvelopes(take.samples.data(), take.samples.size(), rate, c);
            const OnsetFunction f = computeOnsetFunction(env, rate, c);
            const std::vector<size_t> ks = pickCandidates(f, env, rate, 1.0, c);
            double maxLevel = 0;
            for (auto& t : truth) maxLevel = std::max(maxLevel, t.level);
            for (size_t i = 0; i < truth.size(); ++i) {
                bool got = false;
                for (auto& n : notes) if (n.sample >= truth[i].sample - rate * 0.01 && n.sample <= truth[i].sample + rate * 0.06) got = true;
                if (got) continue;
                const double gap = i ? (truth[i].sample - truth[i - 1].sample) * 1000.0 / rate : 9999;
                const double prevRel = i ? truth[i - 1].level / truth[i].level : 0;
                float bs = 0, ba = -200;
                for (size_t k : ks) {
                    const long on = strokeOnset(take.samples.data(), take.samples.size(), rate, env.frameEndSample(k), c);
                    if (std::labs(on - truth[i].sample) < rate * 0.005 && f.strength[k] > bs) {
                        const AttackRise a = measureAttack(env, k, rate, c);
                        bs = a.riseDb, ba = a.addedCoreDb;
                    }
                }
                std::printf("MISSED %s t=%.3f %s rel=%.1fdB gap=%.0fms prev/this=%.1f cand str=%.1f core=%.1f\n", row[ct].c_str(),
                            truth[i].sample / rate, strokeClassName(truth[i].cls), 20 * std::log10(truth[i].level / maxLevel), gap, prevRel, bs, ba);
            }
        }
        if (perTake) std::printf("%-24s %s\n", row[ct].c_str(), formatScore(sc).c_str());
        pooled.add(sc);
        if (dump) {
            const double rate = take.sampleRate;
            const BandEnvelopes env = computeEnvelopes(take.samples.data(), take.samples.size(), rate, c);
            const OnsetFunction f = computeOnsetFunction(env, rate, c);
            for (size_t k : pickCandidates(f, env, rate, 3.0, c)) {
                const long on = strokeOnset(take.samples.data(), take.samples.size(), rate, env.frameEndSample(k), c);
                long bestD = 1 << 30;
                const TruthStroke* t = nullptr;
                for (const TruthStroke& s2 : truth)
                    if (std::labs(s2.sample - on) < std::labs(bestD)) bestD = s2.sample - on, t = &s2;
                const bool hit = t && std::labs(bestD) < rate * 0.005;
                const double br = attackSound(take.samples.data(), take.samples.size(), rate, on, c).brightnessHz;
                const AttackRise a = measureAttack(env, k, rate, c);
                std::printf("CAND %s %s t=%.4f str=%.1f rise=%.1f k=%.1f l=%.1f m=%.1f h=%.1f H=%.1f core=%.1f br=%.0f truth=%s d=%.2f lev=%.3f\n",
                            row[ct].c_str(), hit ? "TRUE " : "FALSE", on / rate, f.strength[k], a.riseDb,
                            a.bandRiseDb[0], a.bandRiseDb[1], a.bandRiseDb[2], a.bandRiseDb[3], a.bandRiseDb[4],
                            a.addedCoreDb, br, hit ? strokeClassName(t->cls) : "-", bestD * 1000.0 / rate,
                            hit ? t->level : 0.0);
            }
            for (const TruthStroke& s2 : truth) {
                bool found = false;
                for (size_t k : pickCandidates(f, env, rate, 3.0, c)) {
                    const long on = strokeOnset(take.samples.data(), take.samples.size(), rate, env.frameEndSample(k), c);
                    if (std::labs(s2.sample - on) < rate * 0.005) found = true;
                }
                if (!found) std::printf("MISS %s t=%.4f %s lev=%.3f\n", row[ct].c_str(), s2.sample / rate, strokeClassName(s2.cls), s2.level);
            }
        }
    }
    std::printf("pooled %s: %s\n", part.c_str(), formatScore(pooled).c_str());
    return 0;
}
