/*
 * Scores a note list against strokes whose time, class and level are known. A first pass pairs
 * strokes with notes; later passes read that pairing to count misses, extras and right classes, to
 * collect timing offsets, and to compare velocities pair by pair. The offsets are then reduced to
 * a median and a 95th percentile, and describe turns the whole result into text.
 */
#include "tools/render/self_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace render {

OffsetStats offsetStats(std::vector<double> offsetsMs) {
    OffsetStats s;
    s.count = static_cast<int>(offsetsMs.size());
    // With no offsets the statistics stay at zero, and the indexing below needs at least one
    // element.
    if (offsetsMs.empty()) return s;
    std::sort(offsetsMs.begin(), offsetsMs.end());
    const size_t n = offsetsMs.size();
    s.medianMs = n % 2 ? offsetsMs[n / 2] : 0.5 * (offsetsMs[n / 2 - 1] + offsetsMs[n / 2]);
    // Nearest-rank 95th percentile.
    const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n)));
    // The rank counts from 1, hence the subtraction: 30 offsets give 28.5, rounded up to rank 29,
    // which is index 28.
    s.p95Ms = offsetsMs[std::clamp<size_t>(rank, 1, n) - 1];
    return s;
}

SelfCheck checkAgainstStrokes(const NoteList& notes, const std::vector<KnownStroke>& strokes, double sampleRate,
                              double windowMs) {
    SelfCheck c;
    c.strokes = static_cast<int>(strokes.size());
    std::vector<int> noteOf(strokes.size(), -1);
    std::vector<bool> used(notes.size(), false);
    // Both limits are in samples: at 44100 Hz a 60 ms window is 2646 and the 10 ms allowed before
    // the onset is 441.
    const auto window = static_cast<int64_t>(windowMs * sampleRate / 1000.0);
    const auto early = static_cast<int64_t>(10.0 * sampleRate / 1000.0);
    // Strokes choose in list order and a note once taken is not offered again, so an earlier
    // stroke has first pick where two windows overlap.
    for (size_t s = 0; s < strokes.size(); ++s) {
        int best = -1;
        int64_t bestDistance = 0;
        for (size_t n = 0; n < notes.size(); ++n) {
            // The note's class is not compared with the stroke's here, so a hit heard as a
            // side-stick still matches and shows up as a class error instead of a miss plus an
            // extra.
            if (used[n] || notes[n].kind == StrokeClass::Other) continue;
            const int64_t d = notes[n].on - strokes[s].onset;
            if (d < -early || d > window) continue;
            // The strict comparison leaves a tie with the note that comes first in the list.
            if (best < 0 || std::llabs(d) < bestDistance) {
                best = static_cast<int>(n);
                bestDistance = std::llabs(d);
            }
        }
        if (best >= 0) {
            used[static_cast<size_t>(best)] = true;
            noteOf[s] = best;
        }
    }

    std::vector<double> pluginMs, alignedMs;
    for (size_t s = 0; s < strokes.size(); ++s) {
        if (noteOf[s] < 0) {
            ++c.missed;
            continue;
        }
        ++c.matched;
        const Note& n = notes[static_cast<size_t>(noteOf[s])];
        const bool right = n.kind == strokes[s].kind;
        c.classRight += right;
        if (strokes[s].kind == StrokeClass::Hit) {
            ++c.hits;
            c.hitsRight += right;
        } else {
            ++c.sideSticks;
            c.sideSticksRight += right;
        }
        // A negative pluginOn marks a note without a plug-in time, so pluginMs can hold fewer
        // entries than alignedMs.
        if (n.pluginOn >= 0)
            pluginMs.push_back(std::fabs(static_cast<double>(n.pluginOn - strokes[s].onset)) * 1000.0 / sampleRate);
        alignedMs.push_back(std::fabs(static_cast<double>(n.on - strokes[s].onset)) * 1000.0 / sampleRate);
    }
    for (size_t n = 0; n < notes.size(); ++n)
        if (!used[n] && notes[n].kind != StrokeClass::Other) ++c.extra;

    // Velocity order: among matched, rightly classed strokes of one class, a
    // louder stroke must not get a lower velocity. Side-sticks of the
    // calibration and of the groove are scaled differently, so they are
    // compared only among themselves.
    for (size_t a = 0; a < strokes.size(); ++a) {
        // Starting b after a visits each pair of strokes once.
        for (size_t b = a + 1; b < strokes.size(); ++b) {
            if (noteOf[a] < 0 || noteOf[b] < 0) continue;
            const KnownStroke &sa = strokes[a], &sb = strokes[b];
            // Equal levels set no order to test, so such pairs are left out of the total as well.
            if (sa.kind != sb.kind || sa.calibration != sb.calibration || sa.level == sb.level) continue;
            const Note &na = notes[static_cast<size_t>(noteOf[a])], &nb = notes[static_cast<size_t>(noteOf[b])];
            if (na.kind != sa.kind || nb.kind != sb.kind) continue;
            ++c.pairs;
            const bool aLouder = sa.level > sb.level;
            // Equal velocities count as ordered: levels 0.8 and 0.5 that both got velocity 90
            // pass.
            if (aLouder ? na.velocity >= nb.velocity : nb.velocity >= na.velocity) ++c.orderedPairs;
        }
    }
    c.plugin = offsetStats(pluginMs);
    c.aligned = offsetStats(alignedMs);
    return c;
}

std::string describe(const SelfCheck& c, bool aligned) {
    char buf[1024];
    // A zero total gives 0%, which avoids dividing by zero when nothing matched or no pair was
    // comparable.
    auto pct = [](int a, int b) { return b ? 100.0 * a / b : 0.0; };
    std::snprintf(buf, sizeof buf,
                  "Self-check against the %d known strokes:\n"
                  "  notes           %d matched, %d missed, %d extra\n"
                  "  class           %d of %d right (%.1f%%): hits %d/%d, side-sticks %d/%d\n"
                  "  velocity order  %d of %d same-class pairs follow the stroke levels (%.1f%%)\n"
                  "  timing          |note-on - onset|: plug-in median %.2f ms, p95 %.2f ms; "
                  "%s median %.2f ms, p95 %.2f ms\n",
                  c.strokes, c.matched, c.missed, c.extra, c.classRight, c.matched, pct(c.classRight, c.matched),
                  c.hitsRight, c.hits, c.sideSticksRight, c.sideSticks, c.orderedPairs, c.pairs,
                  pct(c.orderedPairs, c.pairs), c.plugin.medianMs, c.plugin.p95Ms,
                  aligned ? "aligned to onsets" : "written (--align none)", c.aligned.medianMs, c.aligned.p95Ms);
    return buf;
}

}  // namespace render
