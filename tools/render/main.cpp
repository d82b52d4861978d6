// tamborix-render: the command line around the render jobs.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tools/render/audio_file.h"
#include "tools/render/demo_take.h"
#include "tools/render/options.h"
#include "tools/render/output_check.h"
#include "tools/render/refine_stage.h"
#include "tools/render/render_job.h"
#include "tools/render/self_check.h"
#include "tools/render/system.h"
#include "tools/render/temp_paths.h"
#include "tools/host/hosted_plugin.h"

using namespace render;

namespace {

// Exit status for a request that is refused: bad options, rejected output paths or an unusable
// plug-in setup. Work that starts and then fails ends with kFailed.
constexpr int kUsageError = 2;
constexpr int kFailed = 1;
constexpr double kProgressAfterSeconds = 5.0;

// Prints the message and hands the code back, so a caller can write "return fail(...)". The batch
// loop ignores the result and keeps its own status.
int fail(const std::string& message, int code = kFailed) {
    std::fprintf(stderr, "tamborix-render: %s\n", message.c_str());
    return code;
}

// Tries the installed place first, then the build tree. When neither file exists it still returns
// the installed path, so that loadModule can name it in its message.
std::string defaultPluginPath() {
    // Installed side by side, or in the build tree (tools/render/ below the plug-in).
    const std::string dir = executableDirectory();
    // The directory and the name are joined without a separator, so executableDirectory has to
    // return a path that ends in one.
    const std::string beside = dir + pluginFileName();
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside;
    const std::string built = dir + "../../" + pluginFileName();
    if (std::filesystem::exists(built, ec)) return std::filesystem::weakly_canonical(built, ec).string();
    return beside;
}

// Returns a module that has an entry point, or null with the reason in error. The three checks run
// from the plainest cause to the most specific, so that a missing file is not reported as a loader
// failure.
std::unique_ptr<host::PluginModule> loadModule(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = path + ": no such plug-in file";
        return nullptr;
    }
    std::string why;
    auto module = host::PluginModule::load(path, why);
    if (!module) {
        error = path + ": the plug-in file does not load: " + why;
        return nullptr;
    }
    if (!module->entry()) {
        error = path + ": not a VST 2.4 plug-in (no VSTPluginMain entry)";
        return nullptr;
    }
    return module;
}

// Instances in one process share the plug-in's process-wide state (its
// crosstalk gate couples every instance of one module). Parallel takes must
// not hear each other, so each extra worker loads its own copy of the file,
// made in a private folder of its own that is removed on every way out.
class ModuleCopies {
public:
    // Removes the folder with all copies in it, then drops their records. In this order the paths
    // stay recorded until the files are gone. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    ~ModuleCopies() {
        std::error_code ec;
        if (folder_.empty()) return;
        std::filesystem::remove_all(folder_, ec);
        for (const std::string& c : copies_) forgetRecorded(c);
        forgetRecorded(folder_);
    }
    // Null with a reason when the copy cannot be made or loaded.
    std::unique_ptr<host::PluginModule> copy(const std::string& path, int worker, std::string& error) {
        std::error_code ec;
        // The folder is made on the first call, so a run with a single worker creates none. Later
        // calls reuse it.
        if (folder_.empty()) {
            const std::string parent = std::filesystem::temp_directory_path(ec).string();
            if (ec) {
                error = "no temporary folder for the parallel jobs' plug-in copies: " + ec.message();
                return nullptr;
            }
            folder_ = createRecorded([&] { return makePrivateFolder(parent, "tamborix-render-", error); });
            if (folder_.empty()) return nullptr;
        }
        // The worker number in front keeps the names apart within the folder: worker 2 with
        // "name.so" gets "2-name.so".
        const std::string target =
            (std::filesystem::path(folder_) / (std::to_string(worker) + "-" + std::filesystem::path(path).filename().string()))
                .string();
        // An empty string tells createRecorded's caller that nothing was made, so a failed copy is
        // turned into one here.
        if (createRecorded([&] { return copyFile(path, target, error) ? target : std::string(); }).empty()) {
            error = "cannot copy the plug-in to " + folder_ + " for a parallel job: " + error;
            return nullptr;
        }
        // Noted before loading, so that a copy which is made but does not load is still forgotten
        // by the destructor.
        copies_.push_back(target);
        return loadModule(target, error);
    }

private:
    // The copy is a new file (O_EXCL, no link followed), inside the folder.
    static bool copyFile(const std::string& from, const std::string& to, std::string& error) {
        std::ifstream in(std::filesystem::path(from), std::ios::binary);
        if (!in) {
            error = "cannot read " + from;
            return false;
        }
        std::FILE* out = createNewFile(to, error);
        if (!out) return false;
        std::vector<char> buf(1 << 16);
        bool good = true;
        // The last read usually comes up short and ends the stream, but gcount still gives the
        // bytes it got. They are written before the loop condition is tested again.
        while (good && in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            const auto n = static_cast<size_t>(in.gcount());
            // Cleared before each write, so that a reason found after the loop does not stem from
            // an earlier, unrelated call.
            errno = 0;
            if (n && std::fwrite(buf.data(), 1, n, out) != n) good = false;
        }
        if (std::fflush(out) != 0) good = false;
        // Taken before fclose, which may change errno. If no reason is left, the message falls
        // back to EIO.
        const int why = errno;
        if (std::fclose(out) != 0) good = false;
        // Reaching the end of the file also puts the stream in a failed state, so bad() is what
        // tells a real read error apart. On failure the partial file is deleted.
        if (!good || in.bad()) {
            error = std::strerror(why ? why : EIO);
            std::error_code ec;
            std::filesystem::remove(to, ec);
            return false;
        }
        return true;
    }
    std::string folder_;
    std::vector<std::string> copies_;
};

// Draws the progress line on stderr from counters that the render threads advance. It belongs to
// the thread that waits for them; the object itself has no locking.
class ProgressBar {
public:
    ProgressBar(const Progress& progress, bool enabled, size_t takes)
        : progress_(progress), enabled_(enabled), takes_(takes) {}
    void draw(double sampleRate) {
        if (!enabled_) return;
        const int64_t total = progress_.framesTotal.load();
        // Short jobs show no bar: at 44100 Hz the total must reach 220500 frames. Once drawn, the
        // bar stays on even if a later call would miss the threshold.
        if (!shown_ && total < static_cast<int64_t>(kProgressAfterSeconds * sampleRate)) return;
        shown_ = true;
        const double part = total ? static_cast<double>(progress_.framesDone.load()) / total : 0.0;
        // Adding 0.5 rounds to the nearest cell: a part of 0.33 gives 13.7 and so 13 filled cells
        // of 40.
        const int width = 40, filled = static_cast<int>(part * width + 0.5);
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(width - filled), ' ').c_str(), static_cast<int>(part * 100 + 0.5));
        if (takes_ > 1) std::fprintf(stderr, "  %d of %zu takes", progress_.takesDone.load(), takes_);
        std::fflush(stderr);
    }
    void finish() {
        // Overwrites the line with 70 blanks and returns to its start, so that the next output
        // begins on a clean line. Nothing is erased if no bar was drawn.
        if (shown_) std::fprintf(stderr, "\r%*s\r", 70, "");
        std::fflush(stderr);
    }

private:
    const Progress& progress_;
    bool enabled_, shown_ = false;
    size_t takes_;
};

// Everything outside the plug-in counts as host time, file reading included. With 2.0 s in total
// and 1.6 s in the plug-in, the host took 0.4 s, printed as 25% of the plug-in's time. Zero
// durations print 0 instead of dividing.
void printTiming(const TakeResult& r) {
    const double host = r.totalSeconds - r.pluginSeconds;
    std::fprintf(stderr,
                 "timing: take %.1f s; total %.3f s (real-time factor %.1fx); plug-in %.3f s; host %.3f s "
                 "(%.1f%% of the plug-in's time; reading the file %.3f s)\n",
                 r.takeSeconds, r.totalSeconds, r.totalSeconds > 0 ? r.takeSeconds / r.totalSeconds : 0.0,
                 r.pluginSeconds, host, r.pluginSeconds > 0 ? 100.0 * host / r.pluginSeconds : 0.0, r.readSeconds);
}

// Makes a synthetic take, renders it on a worker thread while this one draws progress, and
// compares the notes with the strokes known to be in it. The options come by value because the
// calibration length may be filled in below.
int runDemo(const host::PluginModule& module, const PluginSetup& baseSetup, Options options) {
    DemoSettings settings;
    settings.playSeconds = options.demoSeconds;
    settings.stereo = options.demoStereo;
    const auto t0 = std::chrono::steady_clock::now();
    DemoTake demo = makeDemoTake(settings);
    if (!options.writeTake.empty()) {
        std::string why;
        if (!writeWavFile(options.writeTake, demo.take, why)) return fail(options.writeTake + ": " + why);
    }
    // A negative length means that none was chosen; the demo's own is used then. This must come
    // before the worker starts, since the worker reads options.
    if (options.calibrateSeconds < 0.0) options.calibrateSeconds = demo.calibrateSeconds;
    Progress progress;
    ProgressBar bar(progress, !options.quiet && stderrIsTerminal(), 1);
    TakeResult r;
    std::thread worker([&] {
        r = renderLoadedTake(module, baseSetup, options, demo.take, outputsFor(options, "demo"), &progress);
        // Set after r is complete, this ends the drawing loop below. r itself is read only after
        // the join.
        progress.takesDone = 1;
    });
    while (progress.takesDone.load() == 0) {
        bar.draw(demo.take.sampleRate);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    worker.join();
    bar.finish();
    if (!r.ok) return fail(r.error);
    // Replaces the render's own total with one that also covers making the take and writing it
    // out, so the host share in the timing line includes both.
    r.totalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!options.quiet && !r.remarks.empty()) std::fputs(r.remarks.c_str(), stderr);

    int hits = 0, sideSticks = 0, calibration = 0;
    for (const KnownStroke& k : demo.strokes) {
        calibration += k.calibration;
        // Calibration strokes are counted on their own and left out of the groove's hits and
        // side-sticks.
        if (!k.calibration) (k.kind == StrokeClass::Hit ? hits : sideSticks)++;
    }
    std::printf("Demo take: a synthetic snare, %.1f s at %g Hz. Auto Input learns from %d side-sticks in the\n"
                "first %.1f s, then the groove plays %d hits and %d side-sticks.\n",
                r.takeSeconds, demo.take.sampleRate, calibration, options.calibrateSeconds, hits, sideSticks);
    std::fputs(r.summary.c_str(), stdout);
    std::fputs(describe(checkAgainstStrokes(r.notes, demo.strokes, demo.take.sampleRate),
                        options.stages.align == AlignMode::Onset).c_str(), stdout);
    if (options.timing) printTiming(r);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // One malloc arena for all threads: the thread that gathers the
    // refinement's features grows its buffers while the take streams past,
    // and in an arena of its own the memory they leave behind as they grow
    // is not reused (a 2-hour take peaks some 350 MB higher).
    mallopt(M_ARENA_MAX, 1);
#endif
    // Before any thread starts: an interrupt removes the run's temporary files.
    removeRecordedOnInterrupt();
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) return fail(error, kUsageError);
    if (options.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }

    // A --plugin name is a file: made absolute, so that a bare "name.so" is
    // the file in this folder and not a search of the library path.
    std::string pluginPath = defaultPluginPath();
    if (!options.pluginPath.empty()) {
        std::error_code ec;
        // If the path cannot be made absolute, it is used as it was typed.
        pluginPath = std::filesystem::absolute(options.pluginPath, ec).string();
        if (ec) pluginPath = options.pluginPath;
    }

    // Every take's outputs are checked together before the plug-in is loaded, so a refusal costs
    // no rendering. The names and outputs run in the same order. Listing parameters writes no take
    // and skips this.
    if (!options.help && !options.listParams) {
        std::vector<TakeOutputs> outputs;
        for (const std::string& take : options.demo ? std::vector<std::string>{"demo"} : options.inputs)
            outputs.push_back(outputsFor(options, take));
        const std::vector<std::string> names = options.demo ? std::vector<std::string>{"the demo take"} : options.inputs;
        if (!checkOutputs(names, !options.demo, outputs, pluginPath, error)) return fail(error, kUsageError);
    }

    auto module = loadModule(pluginPath, error);
    if (!module) return fail(error);

    if (options.listParams) {
        auto plugin = host::HostedPlugin::create(*module, host::HostSettings{}, error);
        if (!plugin) return fail(pluginPath + ": " + error);
        std::fputs(listParameters(*plugin).c_str(), stdout);
        return 0;
    }

    PluginSetup setup;
    bool usage = false;
    // The setup is prepared once and shared by all workers. The usage flag tells a wrong request
    // from a plug-in failure and so picks the exit status.
    if (!preparePluginSetup(*module, options, setup, error, usage)) return fail(error, usage ? kUsageError : kFailed);
    if (options.demo) return runDemo(*module, setup, options);

    // Batch: workers take the next file in turn; results are printed in input order.
    const size_t takes = options.inputs.size();
    // hardware_concurrency may return 0 when the count is unknown; at least one worker is needed.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // More workers than takes would sit idle: 3 files on 8 cores get 3 workers, and a job count of
    // 2 lowers that to 2.
    const size_t workers = std::min<size_t>(takes, options.jobs > 0 ? static_cast<size_t>(options.jobs) : cores);
    ModuleCopies copies;  // outlives the modules loaded from it
    std::vector<std::unique_ptr<host::PluginModule>> modules;
    // Starts at 1 because the first worker uses the module already loaded. A single worker
    // therefore needs no copy.
    for (size_t w = 1; w < workers; ++w) {
        auto copy = copies.copy(pluginPath, static_cast<int>(w), error);
        if (!copy) {
            // No room for another copy (a small temporary folder, say): fewer
            // jobs still render every take.
            if (!options.quiet)
                std::fprintf(stderr, "tamborix-render: %s; rendering with %zu parallel job%s instead of %zu\n",
                             error.c_str(), w, w == 1 ? "" : "s", workers);
            // Copies loaded so far stay in use: if the copy for w = 2 fails, the first module and
            // one copy render with 2 jobs.
            break;
        }
        modules.push_back(std::move(copy));
    }

    // Sized before the threads start and not resized, so each worker can write its own element
    // without a lock.
    std::vector<TakeResult> results(takes);
    std::atomic<size_t> next{0};
    Progress progress;
    auto work = [&](const host::PluginModule& m) {
        // The atomic increment gives each index to one worker. A worker stops when it draws an
        // index past the last take.
        for (size_t i; (i = next++) < takes;) {
            try {
                results[i] = renderTake(m, setup, options, options.inputs[i], &progress);
            } catch (const std::exception& e) {
                // One take that cannot be rendered fails alone.
                results[i] = TakeResult{};
                results[i].error = options.inputs[i] + ": cannot render it: " + e.what();
            }
            // Counted for a failed take as well; otherwise the waiting loop below would not end.
            ++progress.takesDone;
        }
    };
    std::vector<std::thread> threads;
    // The first module gets a thread too, which leaves the main thread free to draw.
    threads.emplace_back(work, std::cref(*module));
    for (const auto& m : modules) threads.emplace_back(work, std::cref(*m));

    ProgressBar bar(progress, !options.quiet && stderrIsTerminal(), takes);
    while (progress.takesDone.load() < static_cast<int>(takes)) {
        // The takes may differ in rate, so a fixed one is used; it affects only when the bar first
        // appears.
        bar.draw(44100.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // All threads must end before the results are read and before the modules they use are
    // destroyed.
    for (auto& t : threads) t.join();
    bar.finish();

    int status = 0;
    for (const TakeResult& r : results) {
        if (!r.ok) {
            // A failed take sets the exit status, but the results of the others are still printed.
            fail(r.error);
            status = kFailed;
            continue;
        }
        if (!options.quiet && !r.remarks.empty()) std::fputs(r.remarks.c_str(), stderr);
        std::fputs(r.summary.c_str(), stdout);
        if (options.timing) printTiming(r);
    }
    return status;
}
