/*
 * Renders single drum notes to WAV files by writing a tiny MIDI file, having fluidsynth play it,
 * and loading the result as a one-shot. The WAV in the work directory doubles as a cache: when one
 * with the right name is there, neither the MIDI file nor fluidsynth is needed.
 */
#include "tools/corpus/gm_bleed.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace {

// A format-0 Standard MIDI File with one drum note (channel 10) of the drum
// kit `program`.
bool writeDrumNote(const std::string& path, int program, int note, int velocity) {
    // The casts keep the low byte, so callers must pass program, note and velocity within 0 to
    // 127, the range of a MIDI data byte.
    const unsigned char track[] = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                   // tempo 120 bpm
        0x00, 0xC9, static_cast<unsigned char>(program),            // the drum kit
        0x00, 0x99, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity),
        0x83, 0x60, 0x89, static_cast<unsigned char>(note), 0x00,   // note-off after 480 ticks
        0x8E, 0x00, 0xFF, 0x2F, 0x00,                                // end of track 1792 ticks later
    };
    // The track's size goes into the last byte of its length field, so the track must stay under
    // 256 bytes.
    const unsigned char head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                  'M', 'T', 'r', 'k', 0, 0, 0, static_cast<unsigned char>(sizeof track)};
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head && std::fwrite(track, 1, sizeof track, f) == sizeof track;
    // fclose comes first so that the file is closed even after a failed write; its own result
    // counts because buffered bytes may only reach the disk here.
    return std::fclose(f) == 0 && ok;
}

// An empty file counts as absent, so it is rendered again rather than reused.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Runs fluidsynth directly (no shell): the arguments are our own paths.
bool runFluidsynth(const std::string& soundFont, const std::string& midi, const std::string& wav, int rate) {
    const std::string rateText = std::to_string(rate);
    // Reverb (-R) and chorus (-C) are off to keep the drum dry, and -F renders to a file instead
    // of a sound device.
    std::vector<std::string> args = {"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "1.0",
                                     "-r", rateText, "-F", wav, soundFont, midi};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "fluidsynth", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // An exit status of 0 is not enough: the WAV must also exist and hold data.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fileExists(wav);
}

}  // namespace

bool renderGmDrum(const std::string& soundFont, const std::string& workDir, int rate, const GmDrumNote& n,
                  OneShot& out, std::string& error) {
    // The bleed's kick and hi-hat keep their old names: program 0, velocity 100.
    std::string base = workDir + "/gm-" + std::to_string(n.note) + "-" + std::to_string(rate);
    // Note 38 at 48000 gives gm-38-48000 with the defaults, and gm-38-48000-p16-v90 for program 16
    // at velocity 90.
    if (n.program != 0 || n.velocity != 100)
        base += "-p" + std::to_string(n.program) + "-v" + std::to_string(n.velocity);
    const std::string mid = base + ".mid", wav = base + ".wav";
    if (!fileExists(wav)) {
        if (!writeDrumNote(mid, n.program, n.note, n.velocity)) {
            error = mid + ": cannot be written";
            return false;
        }
        if (!runFluidsynth(soundFont, mid, wav, rate)) {
            error = "fluidsynth could not render " + mid + " with " + soundFont;
            return false;
        }
    }
    // A silent render fails here too, since loadOneShot refuses an empty result.
    if (!loadOneShot(wav, rate, out)) {
        error = wav + ": cannot be read";
        return false;
    }
    return true;
}

bool renderGmBleed(const std::string& soundFont, const std::string& workDir, int sampleRate, GmBleedSounds& out,
                   std::string& error) {
    return renderGmDrum(soundFont, workDir, sampleRate, {0, 36, 100}, out.kick, error) &&
           renderGmDrum(soundFont, workDir, sampleRate, {0, 42, 100}, out.hiHat, error);
}
