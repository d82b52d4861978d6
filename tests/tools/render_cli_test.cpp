// End to end: the tamborix-render program on generated takes, its MIDI files
// read back with the independent reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<sndfile.h>)
#include <sndfile.h>
#define HAVE_SNDFILE 1
#endif

#include "smf_reader.h"
#include "tools/render/take_file.h"
#include "tools/render/demo_take.h"

using namespace render;
namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Workspace : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Unique per process: several builds may run these tests at once.
        dir = fs::temp_directory_path() / ("render-cli-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // `shell` goes before the program in the same shell command (limits,
    // variables, a timeout).
    Result run(const std::vector<std::string>& args, const std::string& shell = "") const {
        // The program's temporary files go to the workspace too.
        std::string cmd = "cd " + quote(dir.string()) + " && " + shell + " env TMPDIR=" + quote(dir.string()) + " " +
                          quote(TAMBORIX_RENDER_PATH);
        for (const auto& a : args) cmd += " " + quote(a);
        cmd += " >" + quote(path("stdout.txt")) + " 2>" + quote(path("stderr.txt"));
        Result r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / "stdout.txt");
        r.err = slurp(dir / "stderr.txt");
        return r;
    }

    DemoTake writeTake(const std::string& name, double playSeconds, uint32_t seed = 1, double rate = 44100,
                       bool onSecondChannelOnly = false) const {
        DemoSettings s;
        s.playSeconds = playSeconds;
        s.seed = seed;
        s.sampleRate = rate;
        DemoTake demo = makeDemoTake(s);
        if (onSecondChannelOnly) {
            demo.take.channel2 = demo.take.channel1;
            std::fill(demo.take.channel1.begin(), demo.take.channel1.end(), 0.0f);
        }
        std::string error;
        EXPECT_TRUE(writeWavFile(path(name), demo.take, error)) << error;
        return demo;
    }
};

std::string seconds(double s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

SmfFile readMidi(const std::string& path) {
    SmfFile f;
    std::string error;
    EXPECT_TRUE(readSmfFile(path, f, error)) << path << ": " << error;
    return f;
}

struct RawEvent {
    int64_t sample;
    int status, data1, data2, offvel, reserved1;
};

std::vector<RawEvent> readEventsCsv(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "sample,status,data1,data2,offvel,reserved1");
    std::vector<RawEvent> events;
    while (std::getline(in, line)) {
        RawEvent e{};
        EXPECT_EQ(std::sscanf(line.c_str(), "%lld,%d,%d,%d,%d,%d", reinterpret_cast<long long*>(&e.sample), &e.status,
                              &e.data1, &e.data2, &e.offvel, &e.reserved1),
                  6)
            << line;
        events.push_back(e);
    }
    return events;
}

struct MidiNote {
    int64_t on, off;
    int note, velocity;
};

// Pairs note-ons with their note-offs, times in samples.
std::vector<MidiNote> notesOf(const SmfFile& f, double rate) {
    std::vector<MidiNote> notes;
    std::map<int, std::vector<size_t>> open;
    for (const SmfNote& e : f.events) {
        const int64_t sample = std::llround(e.seconds * rate);
        if (e.on) {
            open[e.note].push_back(notes.size());
            notes.push_back({sample, -1, e.note, e.velocity});
        } else if (!open[e.note].empty()) {
            notes[open[e.note].front()].off = sample;
            open[e.note].erase(open[e.note].begin());
        }
    }
    return notes;
}

}  // namespace

// With the note stages off the file holds the plug-in's own times: each note-on
// and note-off lands on exactly the sample of the event the plug-in handed over.
TEST_F(Workspace, MidiFileHoldsThePluginsEventTimesToTheSample) {
    const DemoTake demo = writeTake("take.wav", 6.0);
    const Result r = run({"--calibrate", seconds(demo.calibrateSeconds), "--align", "none", "--refine", "off", "--events", "raw.csv",
                       "--block", "300", "take.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto notes = notesOf(readMidi(path("take.mid")), 44100);
    std::vector<int64_t> rawOn, rawOff;
    for (const RawEvent& e : readEventsCsv(path("raw.csv"))) {
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0) rawOn.push_back(e.sample);
        if ((e.status & 0xF0) == 0x80) rawOff.push_back(e.sample);
    }
    ASSERT_EQ(notes.size(), demo.strokes.size());
    ASSERT_EQ(rawOn.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].on, rawOn[i]) << i;
        EXPECT_EQ(notes[i].off, rawOff[i]) << i;
        EXPECT_EQ(notes[i].off - notes[i].on, 2205);  // 50 ms at 44.1 kHz
        // The plug-in decides after the stroke began, within its scan time.
        EXPECT_GT(notes[i].on, demo.strokes[i].onset);
        EXPECT_LT(notes[i].on, demo.strokes[i].onset + 44100 / 20);
        EXPECT_EQ(notes[i].note, demo.strokes[i].kind == StrokeClass::Hit ? 38 : 37) << i;
    }
}

// Tamborix Studio sends every event its 30 ms look-ahead late and says so in
// initialDelay: the renderer moves the events back by it, so that with the
// note stages off its notes sit on the strokes' onsets, and the MIDI file
// holds the events' times as moved.
TEST_F(Workspace, StudiosLatencyIsCompensated) {
    const DemoTake demo = writeTake("take.wav", 6.0, 4);
    for (const char* block : {"512", "37"}) {
        SCOPED_TRACE(block);
        const Result r = run({"--plugin", TAMBORIX_STUDIO_PATH, "--calibrate", seconds(demo.calibrateSeconds), "--align",
                              "none", "--refine", "off", "--events", "raw.csv", "--block", block, "take.wav"});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto notes = notesOf(readMidi(path("take.mid")), 44100);
        std::vector<int64_t> rawOn;
        for (const RawEvent& e : readEventsCsv(path("raw.csv")))
            if ((e.status & 0xF0) == 0x90 && e.data2 > 0) rawOn.push_back(e.sample);
        ASSERT_EQ(notes.size(), demo.strokes.size());
        ASSERT_EQ(rawOn.size(), notes.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(notes[i].on, rawOn[i]);
            EXPECT_LE(std::llabs(notes[i].on - demo.strokes[i].onset), 44);  // 1 ms
            EXPECT_EQ(notes[i].off - notes[i].on, 2205);
            EXPECT_EQ(notes[i].note, demo.strokes[i].kind == StrokeClass::Hit ? 38 : 37);
        }
    }
}

// By default the notes move back to the strokes' onsets and keep their length.
TEST_F(Workspace, AlignedNotesSitOnTheOnsets) {
    const DemoTake demo = writeTake("take.wav", 6.0, 3);
    const Result r = run({"--calibrate", seconds(demo.calibrateSeconds), "--csv", "notes.csv", "take.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto notes = notesOf(readMidi(path("take.mid")), 44100);
    ASSERT_EQ(notes.size(), demo.strokes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_LE(std::llabs(notes[i].on - demo.strokes[i].onset), 44) << i;  // 1 ms
        EXPECT_EQ(notes[i].off - notes[i].on, 2205);
    }
    std::istringstream csv(slurp(dir / "notes.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "time_s,sample,note,velocity,class,plugin_sample");
    int rows = 0;
    while (std::getline(csv, line)) ++rows;
    EXPECT_EQ(rows, static_cast<int>(notes.size()));
    EXPECT_EQ(r.out.rfind("take.wav: 15.0 s, 44100 Hz, mono -> take.mid\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("moved to their onsets"), std::string::npos) << r.out;
}

// A stereo take at 48 kHz: the plug-in learns the host's sample rate (its note
// lasts 2400 samples) and listens to input 2 only when told to swap.
TEST_F(Workspace, SampleRateAndSecondChannelReachThePlugin) {
    const DemoTake demo = writeTake("stereo.wav", 4.0, 5, 48000, true);
    const std::string calibrate = seconds(demo.calibrateSeconds);
    Result r = run({"--calibrate", calibrate, "--set", "Swap L & R=On", "stereo.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto notes = notesOf(readMidi(path("stereo.mid")), 48000);
    ASSERT_EQ(notes.size(), demo.strokes.size());
    for (const MidiNote& n : notes) EXPECT_EQ(n.off - n.on, 2400);
    r = run({"--calibrate", calibrate, "-o", "left.mid", "stereo.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(notesOf(readMidi(path("left.mid")), 48000).empty());
}

TEST_F(Workspace, AutoInputLeftOnSendsSideSticksAndSaysSo) {
    writeTake("take.wav", 3.0);
    const Result r = run({"--refine", "off", "take.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Auto Input stays on"), std::string::npos) << r.err;
    const auto notes = notesOf(readMidi(path("take.mid")), 44100);
    ASSERT_FALSE(notes.empty());
    for (const MidiNote& n : notes) EXPECT_EQ(n.note, 37);
    EXPECT_EQ(run({"--quiet", "--refine", "off", "take.wav"}).err, "");
}

// Takes rendered side by side do not hear each other (each has its own copy of
// the plug-in, so the crosstalk gate is not shared): the files equal those of
// renders one at a time.
TEST_F(Workspace, BatchRendersInParallelLikeOneAtATime) {
    const DemoTake a = writeTake("a.wav", 8.0, 11);
    writeTake("b.wav", 8.0, 12);
    writeTake("c.wav", 8.0, 13);
    const std::string calibrate = seconds(a.calibrateSeconds);
    Result r = run({"--calibrate", calibrate, "-j", "3", "--csv", "%.csv", "a.wav", "b.wav", "c.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* n : {"a", "b", "c"}) {
        EXPECT_TRUE(fs::exists(dir / (std::string(n) + ".csv"))) << n;
        fs::rename(dir / (std::string(n) + ".mid"), dir / (std::string(n) + ".parallel.mid"));
    }
    EXPECT_LT(r.out.find("a.wav"), r.out.find("b.wav"));
    EXPECT_LT(r.out.find("b.wav"), r.out.find("c.wav"));
    for (const char* n : {"a", "b", "c"}) {
        r = run({"--calibrate", calibrate, "-j", "1", std::string(n) + ".wav"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slurp(dir / (std::string(n) + ".mid")), slurp(dir / (std::string(n) + ".parallel.mid"))) << n;
    }
    // No copies of the plug-in are left in the temporary folder.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("tamborix-render-", 0), std::string::npos) << entry.path();
}

TEST_F(Workspace, BadInputGetsOneLineNamingItAndNothingIsLost) {
    writeTake("take.wav", 2.0);
    std::ofstream(path("text.wav")) << "just words";
    std::ofstream(path("empty.wav"), std::ios::binary)
        << std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0", 44);
    std::ofstream(path("keep.mid")) << "old";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"-o", "keep.mid", "missing.wav"}, 1, "missing.wav: no such file"},
        {{"-o", "keep.mid", "text.wav"}, 1, "text.wav: cannot read it as audio"},
        {{"-o", "keep.mid", "empty.wav"}, 1, "empty.wav: empty take"},
        {{"-o", "keep.mid", "--set", "Snare Wires=1", "take.wav"}, 2, "unknown parameter \"Snare Wires\""},
        {{"-o", "keep.mid", "--set", "Hit Max Vel=300", "take.wav"}, 2, "out of range"},
        {{"-o", "keep.mid", "--set", "Internal=0.1", "take.wav"}, 2, "26 and 29"},
        {{"-o", "keep.mid", "--set", "Save Default=On", "take.wav"}, 2, "--use-defaults"},
        {{"-o", "no/such/folder/x.mid", "take.wav"}, 1, "no/such/folder/x.mid: cannot write"},
        {{"-o", "keep.mid", "--plugin", "nothing.so", "take.wav"}, 1, "nothing.so: no such plug-in file"},
        {{"-o", "keep.mid", "--plugin", "text.wav", "take.wav"}, 1, "text.wav: the plug-in file does not load"},
        {{"-o", "keep.mid", "--plugin", FAKE_PLUGIN_NO_ENTRY, "take.wav"}, 1, "not a VST 2.4 plug-in"},
        {{"-o", "keep.mid", "--plugin", FAKE_PLUGIN_BAD_MAGIC, "take.wav"}, 1, "not a VST 2.4 effect"},
        {{"-o", "keep.mid", "--plugin", FAKE_PLUGIN_OLD_VERSION, "take.wav"}, 1, "not a VST 2.4 effect"},
        {{"-o", "keep.mid", "--block", "0", "take.wav"}, 2, "--block"},
        {{"-o", "keep.mid", "--refine", "maybe", "take.wav"}, 2, "--refine"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(slurp(dir / "keep.mid"), "old") << c.message;
    }
    // One bad take among good ones: the others are still written.
    const Result r = run({"--quiet", "take.wav", "missing.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::exists(dir / "take.mid"));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(Workspace, HelpListsEveryOptionAndParamsListsTheNames) {
    const Result help = run({"--help"});
    ASSERT_EQ(help.status, 0);
    for (const char* option : {"-o, --output", "--csv", "--json", "--events", "--automation", "--plot", "--tempo",
                               "--ppq", "--align", "--refine", "--set", "--calibrate", "--use-defaults", "--plugin",
                               "--block", "--jobs", "--quiet", "--timing", "--demo", "--demo-seconds",
                               "--demo-stereo", "--write-take", "--list-params", "--help", "Examples:"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Result list = run({"--list-params"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("    8  Hit Note      D note (38)"), std::string::npos) << list.out;
}

// The README's first command: the demo renders, writes demo.mid and its
// self-check finds every stroke with onset-aligned times.
TEST_F(Workspace, DemoChecksItself) {
    const Result r = run({"--demo", "--plot", "demo.png", "--json", "demo.json", "--tempo", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    const SmfFile f = readMidi(path("demo.mid"));
    ASSERT_EQ(f.tempos.size(), 1u);
    EXPECT_EQ(f.tempos[0], 600000u);
    std::smatch m;
    const std::string out = r.out;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("Self-check against the (\\d+) known strokes"))) << out;
    const int strokes = std::stoi(m[1]);
    EXPECT_EQ(notesOf(f, 44100).size(), static_cast<size_t>(strokes));
    ASSERT_TRUE(std::regex_search(out, m, std::regex("(\\d+) matched, (\\d+) missed, (\\d+) extra"))) << out;
    EXPECT_EQ(std::stoi(m[1]), strokes);
    EXPECT_EQ(std::stoi(m[3]), 0);
    ASSERT_TRUE(std::regex_search(out, m, std::regex("class +(\\d+) of (\\d+) right"))) << out;
    EXPECT_EQ(m[1], m[2]);
    ASSERT_TRUE(std::regex_search(out, m, std::regex("aligned to onsets median ([0-9.]+) ms, p95 ([0-9.]+) ms"))) << out;
    EXPECT_LE(std::stod(m[1]), 1.0);
    EXPECT_LE(std::stod(m[2]), 3.0);
    EXPECT_EQ(slurp(dir / "demo.png").substr(1, 3), "PNG");
    EXPECT_EQ(slurp(dir / "demo.json").rfind("{\n  \"take\": \"demo\"", 0), 0u);
}

namespace {

bool onlyOneLine(const std::string& s) { return std::count(s.begin(), s.end(), '\n') == 1; }

std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".part-") != std::string::npos || name.rfind("tamborix-render-", 0) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

}  // namespace

// A take is never overwritten by an output of its own run, however the names
// are spelled (a link, a hard link, another path to it), and no two outputs of
// a run may be one file: refused before any work, naming both.
TEST_F(Workspace, OutputsThatAreTakesOrEachOtherAreRefused) {
    writeTake("s.wav", 2.0);
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    fs::create_directories(dir / "out");
    writeTake("a/t.wav", 2.0);
    fs::copy_file(dir / "a/t.wav", dir / "t.wav");
    fs::copy_file(dir / "a/t.wav", dir / "t.flac");  // libsndfile reads a file by its contents
    fs::copy_file(dir / "a/t.wav", dir / "b/t.flac");
    fs::create_symlink("s.wav", dir / "link.wav");
    fs::create_hard_link(dir / "s.wav", dir / "hard.wav");
    const std::string take = slurp(dir / "s.wav");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> named;  // what the message names
    } cases[] = {
        {{"-o", "s.wav", "s.wav"}, {"s.wav"}},
        {{"--csv", "s.wav", "s.wav"}, {"--csv", "s.wav"}},
        {{"--json", "./s.wav", "s.wav"}, {"--json", "s.wav"}},
        {{"--plot", "link.wav", "s.wav"}, {"link.wav", "s.wav"}},
        {{"--events", "hard.wav", "s.wav"}, {"hard.wav", "s.wav"}},
        {{"--automation", "../" + dir.filename().string() + "/s.wav", "s.wav"}, {"s.wav"}},
        {{"--csv", "%.wav", "s.wav", "t.wav"}, {"s.wav"}},
        {{"-o", "x.mid", "--csv", "x.mid", "s.wav"}, {"MIDI file", "--csv", "x.mid"}},
        {{"-j", "2", "t.wav", "t.flac"}, {"t.wav", "t.flac", "t.mid"}},
        {{"--csv", "out/%.csv", "a/t.wav", "b/t.flac"}, {"a/t.wav", "b/t.flac", "out/t.csv"}},
        {{"s.wav", "s.wav"}, {"s.wav", "s.mid"}},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(r.status, 2) << line << "\n" << r.err;
        EXPECT_TRUE(onlyOneLine(r.err)) << line << "\n" << r.err;
        for (const std::string& n : c.named) EXPECT_NE(r.err.find(n), std::string::npos) << line << "\n" << r.err;
        EXPECT_EQ(slurp(dir / "s.wav"), take) << line;
        EXPECT_TRUE(fs::is_symlink(dir / "link.wav")) << line;
        for (const char* none : {"s.mid", "t.mid", "x.mid", "a/t.mid", "b/t.mid", "out/t.csv"})
            EXPECT_FALSE(fs::exists(dir / none)) << line << ": " << none;
    }
    // Devices take any number of outputs.
    const Result r = run({"--quiet", "--csv", "/dev/null", "--json", "/dev/null", "s.wav"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// --plugin names a file: "name.so" is the one in the current folder, never a
// search of the library path; an empty name is a mistake, not the default.
TEST_F(Workspace, PluginNameIsAPathInTheCurrentFolder) {
    writeTake("take.wav", 2.0);
    fs::copy_file(TAMBORIX_PLUGIN_PATH, dir / "plug.so");
    fs::create_directories(dir / "lib");
    fs::copy_file(FAKE_PLUGIN_NO_ENTRY, dir / "lib/plug.so");
    const std::string libraryPath = "LD_LIBRARY_PATH=" + quote(path("lib"));
    Result r = run({"--list-params", "--plugin", "plug.so"}, libraryPath);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Hit Note"), std::string::npos) << r.out;
    r = run({"--quiet", "--plugin", "plug.so", "take.wav"}, libraryPath);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "take.mid"));
    r = run({"--plugin", "", "take.wav"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--plugin"), std::string::npos) << r.err;
    EXPECT_TRUE(onlyOneLine(r.err)) << r.err;
}

// An output that is a FIFO (or a device) is written into as it is; renaming
// over it would replace it with a regular file.
TEST_F(Workspace, AFifoOutputIsWrittenIntoNotReplaced) {
    writeTake("take.wav", 3.0);
    ASSERT_EQ(mkfifo(path("out.fifo").c_str(), 0600), 0);
    // Reads what comes through the FIFO until the writer closes it; gives up
    // after a while if the FIFO was replaced and no writer ever comes.
    std::string got;
    std::thread reader([&] {
        const int fd = open(path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        char buf[4096];
        bool data = false;
        for (int waited = 0; waited < 2000;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
                data = true;
            } else if (n == 0 && data) {
                break;  // the writer closed it
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ++waited;
            }
        }
        close(fd);
    });
    const Result r = run({"--quiet", "-o", "out.fifo", "take.wav"});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(lstat(path("out.fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    SmfFile f;
    std::string error;
    EXPECT_TRUE(readSmf(got, f, error)) << error;
    EXPECT_FALSE(f.events.empty());
}

// A FIFO (or a device, a socket) as a take is refused at once instead of
// blocking for ever; the other takes are still rendered.
TEST_F(Workspace, AFifoTakeIsRefusedAtOnce) {
    writeTake("take.wav", 2.0);
    ASSERT_EQ(mkfifo(path("pipe.fifo").c_str(), 0600), 0);
    const Result r = run({"--quiet", "pipe.fifo", "take.wav"}, "timeout 60");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("pipe.fifo: not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(onlyOneLine(r.err)) << r.err;
    EXPECT_TRUE(fs::exists(dir / "take.mid"));
}

#ifdef HAVE_SNDFILE
// A FLAC file whose header claims 2^34 frames: nothing is sized from the
// claim, so the batch goes on and every take is written.
TEST_F(Workspace, AHeaderClaimingBillionsOfFramesSizesNothing) {
    const DemoTake demo = writeTake("take.wav", 2.0);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path("claims.flac").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, demo.take.channel1.data(), demo.take.frames());
    sf_close(f);
    // STREAMINFO: "fLaC", a 4-byte block header, 10 bytes of block and frame
    // sizes, then 20 bits of rate, 3 of channels, 5 of bits per sample and 36
    // of total samples.
    fs::copy_file(dir / "claims.flac", dir / "plain.flac");
    std::string bytes = slurp(dir / "claims.flac");
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    const uint64_t claimed = uint64_t{1} << 34;
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word = word << 8 | static_cast<unsigned char>(bytes[18 + i]);
    word = (word & ~((uint64_t{1} << 36) - 1)) | claimed;
    for (int i = 7; i >= 0; --i, word >>= 8) bytes[18 + i] = static_cast<char>(word & 0xFF);
    std::ofstream(path("claims.flac"), std::ios::binary) << bytes;

    const Result r = run({"--quiet", "-j", "2", "claims.flac", "plain.flac", "take.wav"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "take.mid"));
    // The claim is a lie; the file's data decides how long the take is.
    const auto claims = notesOf(readMidi(path("claims.mid")), 44100);
    const auto plain = notesOf(readMidi(path("plain.mid")), 44100);
    ASSERT_EQ(claims.size(), plain.size());
    EXPECT_FALSE(plain.empty());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(claims[i].on, plain[i].on) << i;
        EXPECT_EQ(claims[i].velocity, plain[i].velocity) << i;
    }
}
#endif

// Ctrl+C or a kill during a batch: the private folder of plug-in copies and
// the output being written are removed before the process ends by the signal.
TEST_F(Workspace, AnInterruptedBatchLeavesNothingBehind) {
    writeTake("a.wav", 2.0, 21);
    writeTake("b.wav", 2.0, 22);
    const fs::path tmp = dir / "tmp";
    for (const int signal : {SIGINT, SIGTERM}) {
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        fs::remove(dir / "a.csv");
        // a.csv is a FIFO no one reads: the run stops there with a.mid written
        // to its temporary file and the copies in place.
        ASSERT_EQ(mkfifo(path("a.csv").c_str(), 0600), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            const int out = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            setenv("TMPDIR", tmp.c_str(), 1);
            execl(TAMBORIX_RENDER_PATH, TAMBORIX_RENDER_PATH, "-j", "2", "--quiet", "--csv", "%.csv", "a.wav", "b.wav",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        bool waiting = false;
        fs::path folder;
        for (int i = 0; i < 400 && !waiting; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            folder.clear();
            for (const auto& e : fs::directory_iterator(tmp)) folder = e.path();
            bool part = false;
            for (const auto& e : fs::directory_iterator(dir)) part |= e.path().filename().string().rfind(".part-", 0) == 0;
            waiting = part && !folder.empty();
        }
        EXPECT_TRUE(waiting) << "the run never reached the FIFO\n" << slurp(dir / "stderr.txt");
        if (waiting) {
            struct stat st {};
            ASSERT_EQ(lstat(folder.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
            EXPECT_EQ(folder.filename().string().rfind("tamborix-render-", 0), 0u) << folder;
        }
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(fs::is_empty(tmp)) << signal;
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << signal;
        EXPECT_FALSE(fs::exists(dir / "a.mid"));
    }
}

// Smaller ways a run could go wrong: a long take name, an output that fails
// after the MIDI file was ready, a temporary folder too small for the copies.
TEST_F(Workspace, LongNamesLateFailuresAndATightTemporaryFolder) {
    // A name as long as the system allows for the output itself.
    const std::string longName(236, 'x');
    writeTake(longName + ".wav", 2.0);
    Result r = run({"--quiet", longName + ".wav"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / (longName + ".mid")));

    // The CSV cannot be written: the old MIDI file stays as it was.
    writeTake("take.wav", 2.0);
    std::ofstream(path("take.mid")) << "old";
    r = run({"--quiet", "--csv", "no/such/folder/take.csv", "take.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/folder/take.csv: cannot write"), std::string::npos) << r.err;
    EXPECT_TRUE(onlyOneLine(r.err)) << r.err;
    EXPECT_EQ(slurp(dir / "take.mid"), "old");
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});

    // No room for a 3 MB plug-in copy (files are limited to 1000 KB): the batch
    // renders with fewer jobs and says why.
    fs::remove(dir / "take.mid");
    writeTake("other.wav", 2.0, 7);
    r = run({"-j", "2", "take.wav", "other.wav"}, "trap '' XFSZ; ulimit -f 1000;");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("rendering with 1 parallel job instead of 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "take.mid"));
    EXPECT_TRUE(fs::exists(dir / "other.mid"));
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}
