/*
 * Turns a take, read from a file or already in memory, into notes and output files by way of a
 * hosted plug-in. Settings are resolved first on a probe instance; each render then creates its
 * own instance and applies them. A file is read on a second thread, the plug-in runs on the
 * caller's, and the refinement's features may be gathered on a third. The threads share the sample
 * chunks and an Arrival, which carries how much has been read one way and how much may be dropped
 * the other. Notes are made only after the stream, its tail and the gathering are done, and the
 * outputs are put in place last.
 */
#include "tools/render/render_job.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <thread>
#include <utility>

#include "tools/render/atomic_file.h"
#include "tools/render/audio_file.h"
#include "tools/render/exports.h"
#include "tools/render/midi_file.h"
#include "tools/render/pipeline.h"
#include "tools/render/plot.h"
#include "tools/render/sample_chunks.h"
#include "tools/host/hosted_plugin.h"

namespace render {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Gives the first parameter whose name matches exactly, or -1. The callers take a negative index
// to mean that the plug-in has no such parameter.
int32_t indexByName(const host::HostedPlugin& plugin, const char* name) {
    for (int32_t i = 0; i < plugin.numParams(); ++i)
        if (plugin.paramName(i) == name) return i;
    return -1;
}

// Scales the plug-in's 0 to 1 value to a MIDI note: 0.3 gives 38.1, rounded to 38. Without the
// parameter the answer is -1, for which the refinement stage falls back to 37 or 38.
int noteNumber(const host::HostedPlugin& plugin, int32_t index) {
    if (index < 0) return -1;
    return static_cast<int>(std::lround(std::clamp(plugin.getParameter(index), 0.0f, 1.0f) * 127.0f));
}

// Counts one class and its velocity range. Two hits at 90 and 100 give "2 hits (velocity 90 to
// 100)"; with no notes the range is left out, so the starting values 128 and 0 are not printed.
std::string classSummary(const NoteList& notes, StrokeClass kind, const char* one, const char* many) {
    int count = 0, lo = 128, hi = 0;
    for (const Note& n : notes) {
        if (n.kind != kind) continue;
        ++count;
        lo = std::min<int>(lo, n.velocity);
        hi = std::max<int>(hi, n.velocity);
    }
    std::string s = std::to_string(count) + " " + (count == 1 ? one : many);
    if (count) s += " (velocity " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) + ")";
    return s;
}

}  // namespace

// Resolves the command line against a probe that is dropped on return. The caller should look at
// `usage` only after a false return, since it is also true on success.
bool preparePluginSetup(const host::PluginModule& module, const Options& options, PluginSetup& setup, std::string& error,
                        bool& usage) {
    usage = false;
    host::HostSettings probeSettings;
    probeSettings.record = false;
    probeSettings.blockSize = options.blockSize;
    auto probe = host::HostedPlugin::create(module, probeSettings, error);
    if (!probe) {
        error = module.path() + ": " + error;
        return false;
    }
    // The plug-in has loaded, so every failure from here on is blamed on the command line.
    usage = true;
    setup.tamborix = probe->uniqueId() == fourCharCode('K', 'B', 'R', 'W');
    setup.autoInput = indexByName(*probe, "Auto Input");
    setup.hitNote = indexByName(*probe, "Hit Note");
    setup.sideStickNote = indexByName(*probe, "SS Note");
    setup.swap = indexByName(*probe, "Swap L & R");
    for (const std::string& request : options.settings) {
        ParameterSetting s;
        std::string why;
        if (!resolveSetting(*probe, request, s, why)) {
            error = "--set " + request + ": " + why;
            return false;
        }
        // Only switching it on is refused; a value of 0.5 or less counts as off and passes.
        if (setup.tamborix && !options.useDefaults && s.name == "Save Default" && s.value > 0.5f) {
            error = "--set " + request + ": Save Default writes the machine-wide defaults file; add --use-defaults to allow it";
            return false;
        }
        // Compared by index, so the guard holds however the request named the parameter.
        if (setup.tamborix && !options.useDefaults && s.index == kDefaultsAppliedIndex) {
            error = "--set " + request + ": parameter 20 guards the user defaults file; use --use-defaults instead";
            return false;
        }
        setup.settings.push_back(s);
    }
    // renderArriving reads and sets Auto Input by this index without testing it again when
    // calibration is asked for, so a missing parameter has to be caught here.
    if (options.calibrateSeconds >= 0.0 && setup.autoInput < 0) {
        error = "--calibrate: the plug-in has no parameter named \"Auto Input\"";
        return false;
    }
    return true;
}

// Only the MIDI file has a default, the take's path with .mid in place of its extension. An
// explicit MIDI path is used as it stands, while the other paths go through expandPattern. An
// empty path later means that the output is not written.
TakeOutputs outputsFor(const Options& options, const std::string& takePath) {
    TakeOutputs out;
    out.midi = !options.output.empty() ? options.output : replaceExtension(takePath, ".mid");
    out.notesCsv = expandPattern(options.notesCsv, takePath);
    out.notesJson = expandPattern(options.notesJson, takePath);
    out.eventsCsv = expandPattern(options.eventsCsv, takePath);
    out.automationCsv = expandPattern(options.automationCsv, takePath);
    out.plot = expandPattern(options.plot, takePath);
    return out;
}

namespace {

// How much of the take is in memory. The reader raises it; a negative value
// -(n + 1) says that reading is over with n frames.
class Arrival {
public:
    // Takes the running total, not the size of the last read. The release store pairs with the
    // acquire load in await, so whoever sees the count also sees the samples written before it.
    void publish(int64_t frames) {
        state_.store(frames, std::memory_order_release);
        state_.notify_all();
    }
    // The extra 1 keeps an empty take apart from one that has not started: finish(0) stores -1,
    // while 0 means nothing is in yet. finish(1000) stores -1001, which await turns back into
    // 1000.
    void finish(int64_t frames) {
        state_.store(-frames - 1, std::memory_order_release);
        state_.notify_all();
    }
    // Waits until `wanted` frames are in or reading is over: (frames in, over).
    std::pair<int64_t, bool> await(int64_t wanted) {
        for (;;) {
            // A change of the count wakes the wait, but it may still be below `wanted`, hence the
            // loop. A caller gets fewer frames than it asked for only when reading is over.
            const int64_t v = state_.load(std::memory_order_acquire);
            if (v < 0) return {-v - 1, true};
            if (v >= wanted) return {v, false};
            state_.wait(v, std::memory_order_acquire);
        }
    }

    // The renderer has processed `frames` (INT64_MAX: it wants no more).
    // Only ever raised: two threads report their progress.
    void processed(int64_t frames) {
        // A failed exchange reloads `was`, so the loop ends as soon as the other thread has
        // reported as much or more, and the count does not fall.
        int64_t was = processed_.load(std::memory_order_relaxed);
        while (was < frames && !processed_.compare_exchange_weak(was, frames, std::memory_order_release)) {
        }
        processed_.notify_all();
    }
    // The reader's side: waits until frame `at` is at most `ahead` frames past
    // what the renderer has processed, so that a fast reader does not hold the
    // whole take in memory.
    void awaitRoom(int64_t at, int64_t ahead) {
        // With `ahead` at 32 chunks, a reader about to fill from chunk 40 sleeps until 8 chunks
        // are processed. INT64_MAX lets it through at once.
        for (;;) {
            const int64_t v = processed_.load(std::memory_order_acquire);
            if (at - ahead <= v) return;
            processed_.wait(v, std::memory_order_acquire);
        }
    }

private:
    // state_ is written by the reading side and processed_ by the consuming side, so each side
    // waits on the other's counter.
    std::atomic<int64_t> state_{0};
    std::atomic<int64_t> processed_{0};
};

// How far the reader may run ahead of the plug-in: enough to keep both busy.
constexpr int64_t kReadAhead = 32 * SampleChunks::kChunkFrames;

// The take's samples as the plug-in reads them, block by block: from a take
// already in memory, or from the chunks the reader fills while it renders.
struct TakeSamples {
    bool stereo = false;
    // When set, this pointer is used in place of the chunks and blocks are read without copying.
    const float* whole[2] = {nullptr, nullptr};
    SampleChunks* chunks[2] = {nullptr, nullptr};
    // One buffer per channel, because the blocks of both channels are handed to the plug-in in the
    // same call.
    std::vector<float> scratch[2];

    const float* block(int channel, int64_t at, int64_t count) { return block(channel, at, count, scratch[channel]); }
    // For a second thread: it brings its own buffer, since the scratch above belongs to the
    // plug-in's loop.
    const float* block(int channel, int64_t at, int64_t count, std::vector<float>& into) const {
        if (whole[channel]) return whole[channel] + at;
        return chunks[channel]->frames(at, count, into);
    }
};

TakeResult renderArriving(const host::PluginModule& module, const PluginSetup& setup, const Options& options, Take& take,
                          TakeSamples& samples, int64_t expectedFrames, Arrival& arrival,
                          const std::string& readError, const TakeOutputs& outputs, Progress* progress);

}  // namespace

// The reading thread works on this function's locals, so once it has started every path must pass
// the join below.
TakeResult renderTake(const host::PluginModule& module, const PluginSetup& setup, const Options& options,
                      const std::string& path, Progress* progress) {
    const auto t0 = Clock::now();
    std::string error;
    std::unique_ptr<AudioFileReader> reader = openAudioFile(path, error);
    if (!reader) {
        TakeResult r;
        r.error = path + ": " + error;
        return r;
    }
    Take take;
    reader->prepare(take, path);
    SampleChunks channel1, channel2;
    TakeSamples samples;
    samples.stereo = reader->channels() > 1;
    samples.chunks[0] = &channel1;
    samples.chunks[1] = &channel2;
    Arrival arrival;
    std::atomic<bool> stop{false};
    // Written only by the reading thread, before arrival.finish. The renderer gets it by reference
    // and looks at it only after await has said that reading is over, which makes the plain string
    // sound to share.
    std::string readError;
    double readSeconds = 0.0;
    std::thread reading([&] {
        const auto start = Clock::now();
        int64_t at = 0;
        try {
            while (!stop.load(std::memory_order_relaxed)) {
                arrival.awaitRoom(at, kReadAhead);
                // Tested again because the wait may have been ended by the shutdown below, which
                // sets `stop` before it raises the processed count.
                if (stop.load(std::memory_order_relaxed)) break;
                float* c1 = channel1.room(at);
                if (!c1) {
                    readError = "longer than " + std::to_string(SampleChunks::kMaxFrames) +
                                " frames, more than the renderer takes";
                    break;
                }
                float* c2 = samples.stereo ? channel2.room(at) : nullptr;
                // Reads no further than the room left at this position, then publishes. Zero ends
                // the take and a negative result ends it too, with whatever the reader put in
                // readError.
                const int64_t got = reader->read(c1, c2, SampleChunks::roomAt(at), readError);
                if (got <= 0) break;
                at += got;
                arrival.publish(at);
            }
        } catch (const std::bad_alloc&) {
            // An exception leaving a thread would end the program. Caught here, it becomes the
            // take's error and the thread still reaches finish.
            readError = "not enough memory to hold the take";
        }
        // This includes the time spent waiting for room, not only the file access.
        readSeconds = since(start);
        // Needed on every way out of the loop: without it the plug-in's loop and the gathering
        // would wait forever for more frames.
        arrival.finish(at);
    });
    TakeResult r = renderArriving(module, setup, options, take, samples, reader->frames(), arrival, readError,
                                  outputsFor(options, path), progress);
    // renderArriving can return early, for instance when the plug-in cannot be created, while the
    // reader sleeps in awaitRoom. So set the flag first, then wake the reader, then join.
    stop = true;
    arrival.processed(INT64_MAX);
    reading.join();
    r.readSeconds = readSeconds;
    // Replaces the figure from renderArriving, so that opening the file and joining the reader
    // count too.
    r.totalSeconds = since(t0);
    return r;
}

TakeResult renderLoadedTake(const host::PluginModule& module, const PluginSetup& setup, const Options& options,
                            Take& take, const TakeOutputs& outputs, Progress* progress) {
    Arrival arrival;
    // All frames are in before rendering starts, so no wait for them blocks and no reading thread
    // is needed.
    arrival.finish(take.frames());
    TakeSamples samples;
    samples.stereo = !take.channel2.empty();
    samples.whole[0] = take.channel1.data();
    samples.whole[1] = samples.stereo ? take.channel2.data() : nullptr;
    return renderArriving(module, setup, options, take, samples, take.frames(), arrival, "", outputs, progress);
}

namespace {

// Shared by both entry points; they differ only in where `samples` points and whether `arrival` is
// still growing. A failure returns with `error` set and `ok` false, and `ok` turns true only at
// the very end.
TakeResult renderArriving(const host::PluginModule& module, const PluginSetup& setup, const Options& options, Take& take,
                          TakeSamples& samples, int64_t expectedFrames, Arrival& arrival,
                          const std::string& readError, const TakeOutputs& outputs, Progress* progress) {
    const auto t0 = Clock::now();
    TakeResult r;
    if (progress) progress->framesTotal += expectedFrames;

    host::HostSettings hostSettings;
    hostSettings.sampleRate = take.sampleRate;
    hostSettings.blockSize = options.blockSize;
    hostSettings.tempoBpm = options.tempoBpm;
    std::string error;
    auto plugin = host::HostedPlugin::create(module, hostSettings, error);
    if (!plugin) {
        r.error = module.path() + ": " + error;
        return r;
    }

    // Set before the first block is processed, so that the startup check finds the defaults marked
    // as loaded and leaves the parameters alone.
    if (setup.tamborix && !options.useDefaults) plugin->setParameter(kDefaultsAppliedIndex, 1.0f);
    plugin->resume();
    if (setup.tamborix && options.useDefaults) {
        // Let the plug-in's startup check load the user defaults now, so that
        // --set applies on top of them rather than being replaced later.
        const std::vector<float> preroll(static_cast<size_t>(options.blockSize), 0.0f);
        // The last call is cut to fit: with blocks of 512 the pre-roll runs as 512, 512 and 76
        // samples.
        for (int32_t done = 0; done < kDefaultsPreroll; done += options.blockSize)
            plugin->process(preroll.data(), preroll.data(), std::min(options.blockSize, kDefaultsPreroll - done));
        plugin->restartTimeline();
    }
    for (const ParameterSetting& s : setup.settings) plugin->setParameter(s.index, s.value);

    // Stays -1 without calibration, a value the stream position cannot match. 2.5 seconds at 44100
    // Hz give 110250, limited to the take's expected length.
    int64_t calibrateEnd = -1;
    if (options.calibrateSeconds >= 0.0) {
        if (plugin->getParameter(setup.autoInput) <= 0.5f) plugin->setParameter(setup.autoInput, 1.0f);
        calibrateEnd = std::min<int64_t>(std::llround(options.calibrateSeconds * take.sampleRate), expectedFrames);
        // Zero has to be handled here: the loop below compares the position only after advancing
        // it, so it would never see 0.
        if (calibrateEnd == 0) plugin->setParameter(setup.autoInput, 0.0f);
        if (calibrateEnd > 0 && calibrateEnd >= expectedFrames)
            r.remarks += take.name + ": --calibrate is as long as the take, so Auto Input stays on throughout\n";
    } else if (setup.autoInput >= 0 && plugin->getParameter(setup.autoInput) > 0.5f) {
        r.remarks += take.name +
                     ": Auto Input stays on for the whole take, so the plug-in keeps calibrating and sends every "
                     "stroke as a side-stick" +
                     std::string(options.stages.refine ? " (the refinement then tells them apart by their sound)" : "") +
                     "; teach it with --calibrate SECONDS or switch it off with --set \"Auto Input=Off\"\n";
    }

    // The channel the plug-in listens to (input 2 when it swaps its inputs)
    // is the one the note stages read; of the other only what the plug-in has
    // yet to process is kept. Nothing the renderer does later moves the switch.
    const bool swapped = setup.swap >= 0 && plugin->getParameter(setup.swap) > 0.5f;
    // The plug-in and the gathering move at their own pace, each with its own position. Samples
    // may go only up to the smaller of the two, and both threads report that minimum to the
    // reader.
    std::atomic<int64_t> processedByPlugin{0};
    // What the note stages and the plot read of that channel is gathered as
    // the plug-in goes, so neither channel is kept once processed. The
    // refinement's features, the costliest, are gathered on a thread of their
    // own, which follows the take as it arrives.
    TakeFeatureStream features(take.sampleRate, featureNeeds(options.stages, !outputs.plot.empty()));
    const std::vector<float> heardSilence(static_cast<size_t>(options.blockSize), 0.0f);
    std::atomic<int64_t> gatheredUpTo{0};
    // A plain bool is enough, because it is read only after the gathering thread has been joined.
    bool gatherFailed = false;
    std::thread gathering;
    if (features.gathersRefinement()) {
        gathering = std::thread([&] {
            std::vector<float> scratch;
            const std::vector<float> silence(static_cast<size_t>(SampleChunks::kChunkFrames), 0.0f);
            int64_t at = 0;
            try {
                for (;;) {
                    // Sleeps until a whole chunk is in, rather than waking for every small read;
                    // at the end of the take it gets whatever is left.
                    const auto [in, over] = arrival.await(at + SampleChunks::kChunkFrames);
                    while (at < in) {
                        const int64_t n = std::min(in - at, SampleChunks::roomAt(at));
                        // On a mono take with swapped inputs the plug-in hears nothing, so the
                        // refinement is given silence as well, and the two stay in step.
                        const float* x = swapped && !samples.stereo ? silence.data()
                                                                    : samples.block(swapped ? 1 : 0, at, n, scratch);
                        features.feedRefinement(x, static_cast<size_t>(n));
                        at += n;
                        gatheredUpTo.store(at, std::memory_order_release);
                        // Reports progress from here too, for when the gathering is the slower
                        // one: with the plug-in at chunk 5 and this thread at 3, the reader learns
                        // of 3 at once.
                        arrival.processed(std::min(at, processedByPlugin.load(std::memory_order_acquire)));
                    }
                    if (over) break;
                }
            } catch (const std::bad_alloc&) {
                gatherFailed = true;
            }
            // After the end or a failure this thread holds nothing back any more. Had it stopped
            // short without this, the reader could wait for room while the plug-in waited for
            // frames.
            gatheredUpTo.store(INT64_MAX, std::memory_order_release);
            arrival.processed(processedByPlugin.load(std::memory_order_acquire));
        });
    } else {
        // With no gathering thread, the plug-in's position alone decides what can be released.
        gatheredUpTo.store(INT64_MAX);
    }
    // Stream the take as it arrives, in whole blocks; a block is cut where
    // calibration ends so that Auto Input goes off at exactly that sample.
    int64_t reported = 0;
    int64_t pos = 0;
    for (;;) {
        const int64_t in = arrival.await(pos + options.blockSize).first;
        // Reached only when reading is over, since await otherwise returns at least a whole block
        // past pos.
        if (pos >= in) break;
        int64_t n = std::min<int64_t>(options.blockSize, in - pos);
        // With blocks of 512 and calibration ending at 1000, the second block shrinks to 488
        // samples, Auto Input goes off at 1000 and the next block starts there.
        if (calibrateEnd > pos && calibrateEnd < pos + n) n = calibrateEnd - pos;
        const float* input1 = samples.block(0, pos, n);
        const float* input2 = samples.stereo ? samples.block(1, pos, n) : nullptr;
        plugin->process(input1, input2, static_cast<int32_t>(n));
        // Passes on the channel the plug-in listens to: input 1, or input 2 when swapped, or
        // silence when swapped on a mono take.
        features.feedOthers(!swapped ? input1 : input2 ? input2 : heardSilence.data(), static_cast<size_t>(n));
        features.eventsSeen(plugin->capture());
        pos += n;
        // True when this block reached or crossed a chunk border, so releasing is not tried on
        // every block.
        if ((pos - n) / SampleChunks::kChunkFrames != pos / SampleChunks::kChunkFrames) {
            // A chunk is done with (by the plug-in and the gathering): both
            // channels' can go, the reader may go on.
            processedByPlugin.store(pos, std::memory_order_release);
            // Chunks are released on this thread only. If the gathering lags behind, its chunks
            // stay until a later border.
            const int64_t done = std::min(pos, gatheredUpTo.load(std::memory_order_acquire));
            for (SampleChunks* chunks : samples.chunks)
                if (chunks) chunks->release(done);
            arrival.processed(done);
        }
        // The cut above makes the position land exactly here, so the change takes effect from the
        // next block on.
        if (pos == calibrateEnd) plugin->setParameter(setup.autoInput, 0.0f);
        // Reported in steps of at least 65536 frames, to keep updates of the shared counter few.
        if (progress && pos - reported >= 65536) {
            progress->framesDone += pos - reported;
            reported = pos;
        }
    }
    const int64_t frames = pos;
    // Reading is over by now, so the thread is sure to finish. It must be joined before its
    // failure flag is read and before the features are finished.
    if (gathering.joinable()) gathering.join();
    if (gatherFailed && readError.empty()) r.error = take.name + ": not enough memory for the refinement's features";
    // Brings this take's share up to exactly the expectedFrames added to the total, even if the
    // file held more or fewer frames.
    if (progress) progress->framesDone += expectedFrames - reported;
    // The plug-in hands an event over in the block that holds its time, so a
    // note-off 50 ms after a note-on near the end needs blocks past the take.
    const std::vector<float> quiet(static_cast<size_t>(options.blockSize), 0.0f);
    // At 48000 Hz this is 9600 samples: with blocks of 512, 18 whole blocks and one of 384.
    const auto tail = static_cast<int64_t>(kTailSeconds * take.sampleRate);
    for (int64_t done = 0; done < tail; done += options.blockSize)
        plugin->process(quiet.data(), quiet.data(), static_cast<int32_t>(std::min<int64_t>(options.blockSize, tail - done)));
    plugin->suspend();
    r.pluginSeconds = plugin->pluginSeconds();
    // A read error outranks the others, and a take that was only partly read produces no notes or
    // files.
    if (!readError.empty() || frames == 0) {
        r.error = take.name + ": " + (readError.empty() ? std::string("empty take (no samples)") : readError);
        return r;
    }
    if (!r.error.empty()) return r;
    r.takeSeconds = frames / take.sampleRate;

    // The notes come from what was gathered of the channel while the plug-in read it.
    if (swapped != (setup.swap >= 0 && plugin->getParameter(setup.swap) > 0.5f)) {
        // The features were gathered from the channel chosen at the start; after a switch they
        // would no longer match what the plug-in heard.
        r.error = take.name + ": the plug-in switched Swap L & R during the take";
        return r;
    }
    // The reader has finished and the gathering is joined, so nobody else uses the chunks, and
    // their memory is free before the note stages run.
    for (SampleChunks* chunks : samples.chunks)
        if (chunks) chunks->clear();
    if (swapped && !samples.stereo)
        r.remarks += take.name + ": Swap L & R is on but the take is mono: the plug-in heard silence\n";
    // Comes after the tail, so that events the plug-in sent during the closing silence are
    // included.
    const TakeFeatures gathered = features.finish(plugin->capture());
    NoteContext context{take, plugin->capture(), gathered, noteNumber(*plugin, setup.hitNote),
                        noteNumber(*plugin, setup.sideStickNote)};
    context.calibrationEnd = calibrateEnd;
    // Read after the take, so these are the final values: Auto Input, for example, is already off
    // if calibration ended within it. For other plug-ins the list stays empty.
    if (setup.tamborix)
        for (int32_t i = 0; i < plugin->numParams(); ++i) context.parameters.push_back(plugin->getParameter(i));
    r.notes = runNoteStages(context, options.stages);

    // Every output of the take is written in full before any is put in place,
    // so that one that cannot be written leaves all the old files as they were.
    std::vector<std::unique_ptr<AtomicFile>> files;
    // Collects finished but not yet committed files. After the first failure every later call does
    // nothing, so `error` keeps naming the first file that failed.
    auto write = [&](const std::string& path, const std::string& bytes) {
        if (path.empty() || !r.error.empty()) return;
        auto file = std::make_unique<AtomicFile>(path);
        std::string why;
        if (file->open(why)) {
            file->write(bytes);
            if (file->finish(why)) {
                files.push_back(std::move(file));
                return;
            }
        }
        r.error = path + ": " + why;
    };
    MidiFileSettings midi;
    midi.tempoBpm = options.tempoBpm;
    midi.ticksPerQuarter = options.ticksPerQuarter;
    std::string trackName = take.name;
    // Looks for either kind of slash, so a name like "songs/take1.wav" becomes the track name
    // "take1.wav".
    const size_t slash = trackName.find_last_of("/\\");
    if (slash != std::string::npos) trackName = trackName.substr(slash + 1);
    write(outputs.midi, midiFileBytes(r.notes, take.sampleRate, midi, trackName));
    // `write` skips empty paths itself; the tests here save building contents that nobody asked
    // for.
    if (!outputs.notesCsv.empty()) write(outputs.notesCsv, notesCsv(r.notes, take.sampleRate));
    if (!outputs.notesJson.empty()) write(outputs.notesJson, notesJson(r.notes, take.sampleRate, take.name));
    if (!outputs.eventsCsv.empty()) write(outputs.eventsCsv, eventsCsv(plugin->capture()));
    if (!outputs.automationCsv.empty()) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < plugin->numParams(); ++i) names.push_back(plugin->paramName(i));
        write(outputs.automationCsv, automationCsv(plugin->capture(), names));
    }
    if (!outputs.plot.empty() && r.error.empty()) {
        std::string png;
        // The wave can be dereferenced here because the same test of the plot path asked for it
        // when the feature stream was set up.
        if (encodePlot(drawPlot(*gathered.wave, take.sampleRate, r.notes), png)) write(outputs.plot, png);
        else r.error = outputs.plot + ": cannot encode the picture";
    }
    std::string written;
    // Commits one by one and stops at the first failure. Files already in place stay there, so the
    // message lists them.
    for (size_t i = 0; i < files.size() && r.error.empty(); ++i) {
        std::string why;
        if (!files[i]->commit(why)) {
            r.error = files[i]->path() + ": " + why + (written.empty() ? "" : " (already written: " + written + ")");
            break;
        }
        written += (written.empty() ? "" : ", ") + files[i]->path();
    }
    if (!r.error.empty()) return r;

    int aligned = 0, other = 0;
    for (const Note& n : r.notes) {
        // A flag adding 0 or 1. The refinement sets it too, on every stroke it returns.
        aligned += n.aligned;
        other += n.kind == StrokeClass::Other;
    }
    char head[512];
    std::snprintf(head, sizeof head, "%s: %.1f s, %g Hz, %s -> %s\n", take.name.c_str(), r.takeSeconds,
                  take.sampleRate, take.fileChannels == 1 ? "mono" : take.fileChannels == 2 ? "stereo" : "multichannel",
                  outputs.midi.c_str());
    r.summary = head;
    r.summary += "  " + std::to_string(r.notes.size()) + " notes: " +
                 classSummary(r.notes, StrokeClass::Hit, "hit", "hits") + ", " +
                 classSummary(r.notes, StrokeClass::SideStick, "side-stick", "side-sticks");
    if (other) r.summary += ", " + std::to_string(other) + " other";
    if (options.stages.align == AlignMode::Onset)
        r.summary += "; " + std::to_string(aligned) + " moved to their onsets";
    r.summary += "\n";
    // Every output is in place by now; each failure has returned before this line.
    r.ok = true;
    r.totalSeconds = since(t0);
    return r;
}

}  // namespace

}  // namespace render
