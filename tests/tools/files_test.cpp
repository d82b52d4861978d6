// Reading takes, writing files safely, and the command line's file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "tools/render/atomic_file.h"
#include "tools/audio/audio_file.h"
#include "tools/render/take_file.h"
#include "tools/render/options.h"

#if __has_include(<sndfile.h>)
#include <sndfile.h>
// Set only when the libsndfile header is found at compile time. The two helpers and two tests that
// write with libsndfile depend on it; the other tests in this file build either way.
#define HAVE_SNDFILE 1
#endif

using namespace render;
using audio::readAudioFile;
using audio::readWavFile;
namespace fs = std::filesystem;

namespace {

// A scratch folder for one test. The folder name needs the running test's info, so construct it
// inside a test body. The destructor also runs when an ASSERT returns early, so a failed test
// still removes its files.
struct TempDir {
    fs::path path;
    TempDir() {
        // Unique per process: several builds may run these tests at once.
        path = fs::temp_directory_path() / ("render-files-test-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a run that was killed may have left a folder of the same
        // name; stale files in it would upset checks such as the count of directory entries.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Binary mode keeps every byte as stored. A file that cannot be opened yields an empty string, the
// same as an empty file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are on file when this
// returns. Embedded NULs are written too, since the length comes from the string.
void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

#ifdef HAVE_SNDFILE
// Writes interleaved frames with libsndfile, an independent writer.
void writeWithSndfile(const std::string& path, int format, int channels, const std::vector<float>& interleaved,
                      int rate = 48000) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT leaves only this helper, not the calling test, which goes on and then fails at its
    // own read. With no handle to ask, the null argument fetches the error of the failed open.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // The count is in frames, not samples: 3000 interleaved values in 3 channels are 1000 frames.
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

// Scattered but repeatable values within ±0.9, so integer formats do not clip. For example i = 1
// gives 7919 % 2001 = 1916, then 0.916 * 0.9 = 0.8244. Neighbouring samples differ widely, so
// swapped channels or a shifted frame would show.
std::vector<float> ramp(size_t frames, int channels) {
    std::vector<float> v(frames * channels);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(((i * 7919) % 2001) / 1000.0 - 1.0) * 0.9f;
    return v;
}
#endif

}  // namespace

#ifdef HAVE_SNDFILE
// The built-in WAV reader (what a build without libsndfile uses) reads what
// libsndfile writes, sample for sample as libsndfile reads it back.
TEST(AudioFiles, BuiltInWavReaderAgreesWithLibsndfile) {
    TempDir dir;
    const int formats[] = {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                           SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                           SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
                           SF_FORMAT_WAVEX | SF_FORMAT_PCM_24};
    for (const int format : formats) {
        // Three channels cover the case where the file holds more than a Take keeps: fileChannels
        // still says 3, but only the first two are stored.
        for (const int channels : {1, 2, 3}) {
            const std::string path = dir.file("t.wav");
            writeWithSndfile(path, format, channels, ramp(1000, channels));
            Take viaSndfile, viaWav;
            std::string e1, e2;
            ASSERT_TRUE(readAudioFile(path, viaSndfile, e1)) << e1;
            ASSERT_TRUE(readWavFile(path, viaWav, e2)) << std::hex << format << ": " << e2;
            EXPECT_EQ(viaWav.sampleRate, 48000);
            EXPECT_EQ(viaWav.fileChannels, channels);
            // ASSERT rather than EXPECT, because the loop below indexes up to 999.
            ASSERT_EQ(viaWav.channel1.size(), 1000u);
            EXPECT_EQ(viaWav.channel2.size(), channels > 1 ? 1000u : 0u);
            for (size_t i = 0; i < 1000; ++i) {
                // The tolerance is far below one 16-bit step (about 3.1e-5), so a sample off by a
                // single 16-bit code fails.
                ASSERT_NEAR(viaWav.channel1[i], viaSndfile.channel1[i], 1e-6) << std::hex << format << " " << i;
                if (channels > 1) {
                    ASSERT_NEAR(viaWav.channel2[i], viaSndfile.channel2[i], 1e-6);
                }
            }
        }
    }
}

TEST(AudioFiles, ReadsFlacAndAiffWithTheFirstTwoChannels) {
    TempDir dir;
    // Each value is a fraction that 16 bits hold exactly (0.125 is 4096 / 32768), so the channels
    // can be compared with == after the round trip. Even positions belong to channel 1, odd ones
    // to channel 2.
    const std::vector<float> frames = {0.5f, -0.25f, 0.125f, -0.5f, 0.25f, -0.125f};  // three frames of two
    for (const auto& [name, format] : {std::pair{"t.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                       std::pair{"t.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}}) {
        writeWithSndfile(dir.file(name), format, 2, frames, 44100);
        Take t;
        std::string error;
        ASSERT_TRUE(readAudioFile(dir.file(name), t, error)) << error;
        EXPECT_EQ(t.channel1, (std::vector<float>{0.5f, 0.125f, 0.25f}));
        EXPECT_EQ(t.channel2, (std::vector<float>{-0.25f, -0.5f, -0.125f}));
    }
}
#endif

TEST(AudioFiles, BadTakesFailWithAReason) {
    TempDir dir;
    spit(dir.file("text.wav"), "this is not audio at all, just some words in a file");
    // The explicit length of 44 is needed: built from the literal alone, the string would end at
    // the first NUL, right after the first five bytes.
    spit(dir.file("empty.wav"), std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0", 44));
    struct Case {
        std::string path, reason;
    } cases[] = {{dir.file("missing.wav"), "no such file"},
                 {dir.file("text.wav"), ""},
                 {dir.file("empty.wav"), "empty take"},
                 {dir.path.string(), "folder"}};
    for (const Case& c : cases) {
        for (auto read : {readAudioFile, readWavFile}) {
            Take t;
            std::string error;
            EXPECT_FALSE(read(c.path, t, error)) << c.path;
            EXPECT_FALSE(error.empty());
            // Both readers must fail and give some error, but the wording is checked for
            // readAudioFile alone.
            if (!c.reason.empty() && read == readAudioFile) {
                EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            }
        }
    }
}

// Both ways of writing a take (the renderer's, put in place when complete, and
// the plain one the corpus writes with) read back sample for sample.
TEST(AudioFiles, WrittenWavReadsBackExactly) {
    TempDir dir;
    Take t;
    t.sampleRate = 22050;
    // -1.5 lies outside the integer formats' range and 1e-7 is smaller than one 24-bit step, so
    // exact equality after reading holds only if the samples are stored as floats, without
    // clipping or rounding.
    t.channel1 = {0.0f, 0.1f, -1.5f, 1e-7f};
    t.channel2 = {1.0f, -0.2f, 0.3f, 0.0f};
    Take mono = t;
    // An empty channel2 is how a Take says mono; the plain writer is told the same with a null
    // pointer.
    mono.channel2.clear();
    struct Case {
        const char* what;
        const Take& take;
        bool plain;
    } cases[] = {{"stereo, in place", t, false}, {"mono, in place", mono, false}, {"stereo, plain", t, true},
                 {"mono, plain", mono, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four cases write to the same path, so each later one also has to replace the file
        // before it, as when mono follows stereo.
        const std::string path = dir.file("out.wav");
        std::string error;
        ASSERT_TRUE(c.plain ? audio::writeFloatWavFile(path, c.take.channel1.data(),
                                                       c.take.channel2.empty() ? nullptr : c.take.channel2.data(),
                                                       c.take.channel1.size(), 22050, error)
                            : writeWavFile(path, c.take, error))
            << error;
        for (auto read : {readAudioFile, readWavFile}) {
            Take back;
            ASSERT_TRUE(read(path, back, error)) << error;
            EXPECT_EQ(back.sampleRate, 22050);
            EXPECT_EQ(back.fileChannels, c.take.channel2.empty() ? 1 : 2);
            EXPECT_EQ(back.channel1, c.take.channel1);
            EXPECT_EQ(back.channel2, c.take.channel2);
        }
    }
}

TEST(AudioFiles, APlainWriteIntoAMissingFolderFailsWithAReason) {
    TempDir dir;
    const float x[1] = {0.5f};
    std::string error;
    EXPECT_FALSE(audio::writeFloatWavFile(dir.file("no/such/folder/out.wav"), x, nullptr, 1, 44100, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// An existing file is replaced only by a complete new one; nothing is left behind.
TEST(AtomicFileTest, ReplacesOnlyOnCommit) {
    TempDir dir;
    const std::string target = dir.file("notes.mid");
    spit(target, "old");
    std::string error;
    {
        // The inner braces matter: the object is destroyed without a commit before the target is
        // read again. While it is open, the target must still hold the old bytes.
        AtomicFile abandoned(target);
        ASSERT_TRUE(abandoned.open(error)) << error;
        abandoned.write("half of a new file");
        EXPECT_EQ(slurp(target), "old");
    }
    EXPECT_EQ(slurp(target), "old");
    ASSERT_TRUE(writeFileAtomically(target, "new", error)) << error;
    EXPECT_EQ(slurp(target), "new");
    // Exactly one entry, the target itself: a temporary file left by the abandoned write or by the
    // completed one would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);

    EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder/x.mid"), "x", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // The target is an existing folder, which a file cannot replace.
    EXPECT_FALSE(writeFileAtomically(dir.path.string(), "x", error));
}

TEST(CommandLine, FileNames) {
    struct Case {
        const char *path, *extension, *expected;
    } extensions[] = {{"take.wav", ".mid", "take.mid"},     {"dir/take.flac", ".mid", "dir/take.mid"},
                      {"take", ".mid", "take.mid"},         {"my.dir/take", ".mid", "my.dir/take.mid"},
                      {".hidden", ".mid", ".hidden.mid"},   {"a.b.wav", ".csv", "a.b.csv"}};
    for (const Case& c : extensions) EXPECT_EQ(replaceExtension(c.path, c.extension), c.expected) << c.path;
    // A leading % brings the take's folder along, while % after a folder in the pattern stands for
    // the bare name "one". A pattern without % comes back unchanged, so it names the same file for
    // every take.
    EXPECT_EQ(expandPattern("%.csv", "takes/one.wav"), "takes/one.csv");
    EXPECT_EQ(expandPattern("out/%-notes.json", "takes/one.wav"), "out/one-notes.json");
    EXPECT_EQ(expandPattern("fixed.png", "takes/one.wav"), "fixed.png");
}

TEST(CommandLine, RefusesBadCommandLinesWithTheOptionNamed) {
    struct Case {
        std::vector<const char*> args;
        // Text the error must contain. It is not always the option given: one CSV name for two
        // takes must point to "%", and --write-take without a demo must point to --demo.
        const char* mention;
    } cases[] = {
        {{"--block", "0", "t.wav"}, "--block"},        {{"--block", "x", "t.wav"}, "--block"},
        {{"--tempo", "5", "t.wav"}, "--tempo"},        {{"--align", "late", "t.wav"}, "--align"},
        {{"--refine", "yes", "t.wav"}, "--refine"},    {{"--frobnicate", "t.wav"}, "--frobnicate"},
        {{"-o", "x.mid", "a.wav", "b.wav"}, "-o"},     {{"--csv", "x.csv", "a.wav", "b.wav"}, "%"},
        {{"--demo", "a.wav"}, "--demo"},               {{}, "no take"},
        {{"--calibrate", "-1", "t.wav"}, "--calibrate"}, {{"t.wav", "--set"}, "--set"},
        {{"--quiet=1", "t.wav"}, "--quiet"},           {{"--write-take", "x.wav", "t.wav"}, "--demo"},
    };
    for (const Case& c : cases) {
        // The parser expects the program name first, as in main, so the empty case still passes an
        // argc of 1.
        std::vector<char*> argv = {const_cast<char*>("tamborix-render")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        Options o;
        std::string error;
        EXPECT_FALSE(parseOptions(static_cast<int>(argv.size()), argv.data(), o, error)) << c.mention;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

TEST(CommandLine, ReadsOptionsInBothForms) {
    const char* args[] = {"tamborix-render", "--block=256", "--set", "Hit Note=40", "--set=Debug=On", "-j", "3",
                          "--align", "none", "--", "-odd.wav"};
    Options o;
    std::string error;
    // 11 is the number of entries in args and must change with them.
    ASSERT_TRUE(parseOptions(11, const_cast<char**>(args), o, error)) << error;
    EXPECT_EQ(o.blockSize, 256);
    // Repeated --set options add up in order, and the joined form splits at the first "=" only, so
    // "--set=Debug=On" yields "Debug=On".
    EXPECT_EQ(o.settings, (std::vector<std::string>{"Hit Note=40", "Debug=On"}));
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.stages.align, AlignMode::None);
    // After "--" a leading dash no longer marks an option, so "-odd.wav" is taken as an input.
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"-odd.wav"}));
}
