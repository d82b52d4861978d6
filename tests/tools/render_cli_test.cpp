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

#include <unistd.h>

#include "smf_reader.h"
#include "tools/render/audio_file.h"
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

    Result run(const std::vector<std::string>& args) const {
        // The program's temporary files go to the workspace too.
        std::string cmd = "cd " + quote(dir.string()) + " && TMPDIR=" + quote(dir.string()) + " " +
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
