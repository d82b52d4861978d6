/*
 * Turns the command line into an Options and works out file names derived from a take's path.
 * parseOptions walks the arguments once from left to right and writes each value as it is met, so
 * a later repeat of a single-value option wins; it stops at the first bad one with a message in
 * error. Checks that involve several options wait until the whole line is read, since options may
 * come in any order. replaceExtension and expandPattern are pure string work and do not look at
 * the disk.
 */
#include "tools/render/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace render {

namespace {

// strtod has to stop exactly at the end of the text, so "12x" is refused. errno is cleared first
// because strtod sets it on overflow but does not reset it, and isfinite turns away "inf" and
// "nan", which strtod accepts. value may be overwritten even when the result is false.
bool toNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

// Base 10 is fixed, so "010" is ten and "0x10" is refused at the x. A number too large for long
// sets errno and fails here rather than arriving clamped.
bool toInteger(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && errno == 0;
}

}  // namespace

// One raw string: a closing parenthesis directly followed by a double quote would end it early.
// The defaults it quotes, such as block size 512 and tempo 120, are set in Options and have to be
// changed in both places.
std::string helpText() {
    return R"(tamborix-render: turns drum recordings into MIDI files through the Tamborix FREE plug-in.

Usage:
  tamborix-render [options] TAKE...        writes TAKE.mid beside each take
  tamborix-render --demo [options]         renders the built-in demo take and checks the notes
  tamborix-render --list-params            shows the plug-in's parameters and their values

Takes: WAV, FLAC, AIFF or OGG, mono or stereo, any sample rate. The first channel
feeds the plug-in's input 1, the second (or silence) input 2. Several takes are
rendered in parallel, one plug-in instance each.

Output:
  -o, --output FILE.mid   name the MIDI file (one take only)
  --csv FILE              also write the notes as CSV (time, sample, note, velocity, class)
  --json FILE             also write the notes as JSON
  --events FILE.csv       every event exactly as the plug-in handed it over:
                          sample,status,data1,data2,offvel,reserved1 (sample = block start + deltaFrames)
  --automation FILE.csv   every parameter change the plug-in reported (what Auto Input learned):
                          sample,index,name,value (sample = start of the block)
  --plot FILE.png         the waveform with every note on it (hits orange, side-sticks blue,
                          height = velocity)
                          With several takes, write % in these names for the take's name:
                          --csv %.csv writes take1.csv, take2.csv... beside the takes.
  --tempo BPM             tempo of the MIDI file (default 120)
  --ppq N                 MIDI ticks per quarter note (default: one tick per sample, at most 32767)
  --align onset|none      onset: move each note back to its stroke's onset in the audio (default);
                          none: keep the plug-in's own times. --events always holds the raw stream.
  --refine on|off         offline refinement of the plug-in's notes (default on); off writes
                          the plug-in's own notes

Plug-in settings:
  --set NAME=VALUE        set a parameter before the take; NAME as --list-params shows it, or its
                          index (two parameters share the name "Internal"). VALUE in the units the
                          plug-in shows: On/Off, a velocity, a note number, a gain...; norm:X gives
                          the normalised value 0..1. Repeatable, applied in order.
  --calibrate SECONDS     keep Auto Input on for the first SECONDS of the take, then switch it off
                          (teach the drum: side-sticks first, then play)
  --use-defaults          let the plug-in read (and Save Default write) the user defaults file;
                          without it the renderer never touches that file
  --plugin PATH           load another VST 2.4 plug-in file (default: TamborixFREE built beside
                          this tool)
  --block N               block size for processReplacing (default 512)

Running:
  -j, --jobs N            takes rendered at once (default: one per core)
  --quiet                 no progress bar and no notes on standard error
  --timing                print the time spent in the plug-in and in the host
  --demo-seconds S        length of the demo's groove after its calibration
  --demo-stereo           make the demo take stereo
  --write-take FILE.wav   with --demo: also write the demo take itself
  -h, --help              this text

Examples:
  tamborix-render --calibrate 8 snare.wav
  tamborix-render --set "Auto Input=Off" --set "Hit Note=40" --set "SS Max Vel=100" -o out.mid snare.flac
  tamborix-render --set 26=norm:0.01 --events raw.csv --plot snare.png snare.wav
  tamborix-render --calibrate 6 --csv %.csv takes/*.wav
  tamborix-render --demo --plot demo.png
)";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty argument count as takes, as does everything after "--", which
        // lets a take's name begin with a dash.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        std::string inlineValue;
        bool hasInline = false;
        // Long options may carry their value after the first "=": "--set=Hit Note=40" becomes
        // --set with "Hit Note=40". arg is cut to the bare name so that the comparisons and
        // messages below fit both spellings. Short options are not split.
        if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInline = true;
            }
        }
        // Takes the inline value, or else the next argument, moving the loop's i past it so that
        // it is not read again as an option or take. The next argument is taken whatever it looks
        // like: in "--csv --json" the CSV file is named "--json".
        auto value = [&](std::string& out) {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value (see --help)";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto flag = [&]() {
            if (hasInline) error = arg + " takes no value";
            return !hasInline;
        };
        // Both bounds are inclusive. out is written before the range is checked, so after a
        // failure it may hold the refused number.
        auto numberIn = [&](double& out, double lo, double hi, const char* what) {
            std::string v;
            if (!value(v)) return false;
            if (!toNumber(v, out) || out < lo || out > hi) {
                error = arg + " takes " + what + ", got \"" + v + "\"";
                return false;
            }
            return true;
        };
        // The range is checked on the long, before narrowing, so the cast keeps the value as long
        // as lo and hi fit an int.
        auto integerIn = [&](int& out, long lo, long hi, const char* what) {
            std::string v;
            long n = 0;
            if (!value(v)) return false;
            if (!toInteger(v, n) || n < lo || n > hi) {
                error = arg + " takes " + what + ", got \"" + v + "\"";
                return false;
            }
            out = static_cast<int>(n);
            return true;
        };

        bool ok = true;
        std::string v;
        if (arg == "-h" || arg == "--help") {
            ok = flag();
            o.help = true;
        } else if (arg == "-o" || arg == "--output") {
            ok = value(o.output);
        } else if (arg == "--csv") {
            ok = value(o.notesCsv);
        } else if (arg == "--json") {
            ok = value(o.notesJson);
        } else if (arg == "--events") {
            ok = value(o.eventsCsv);
        } else if (arg == "--automation") {
            ok = value(o.automationCsv);
        } else if (arg == "--plot") {
            ok = value(o.plot);
        } else if (arg == "--set") {
            ok = value(v);
            if (ok) o.settings.push_back(v);
        } else if (arg == "--plugin") {
            ok = value(o.pluginPath);
            // An empty pluginPath already means the default plug-in, so "--plugin=" would
            // otherwise pass as if the option had been left out.
            if (ok && o.pluginPath.empty()) {
                error = "--plugin names a plug-in file, got an empty name (leave --plugin out for the one built "
                        "beside this tool)";
                ok = false;
            }
        } else if (arg == "--calibrate") {
            ok = numberIn(o.calibrateSeconds, 0.0, 1e7, "a number of seconds, 0 or more");
        } else if (arg == "--align") {
            ok = value(v);
            // Each branch tests ok first, so that when the value is missing, the message from
            // value() is kept.
            if (ok && v == "onset") o.stages.align = AlignMode::Onset;
            else if (ok && v == "none") o.stages.align = AlignMode::None;
            else if (ok) {
                error = "--align takes onset or none, got \"" + v + "\"";
                ok = false;
            }
        } else if (arg == "--refine") {
            ok = value(v);
            if (ok && (v == "on" || v == "off")) o.stages.refine = v == "on";
            else if (ok) {
                error = "--refine takes on or off, got \"" + v + "\"";
                ok = false;
            }
        } else if (arg == "--block") {
            ok = integerIn(o.blockSize, 1, 65536, "a block size from 1 to 65536");
        } else if (arg == "--tempo") {
            ok = numberIn(o.tempoBpm, 20.0, 999.0, "a tempo from 20 to 999 bpm");
        } else if (arg == "--ppq") {
            // The lower limit of 24 keeps 0 free to mean automatic, which is reached by leaving
            // the option out.
            ok = integerIn(o.ticksPerQuarter, 24, 32767, "ticks per quarter from 24 to 32767");
        } else if (arg == "-j" || arg == "--jobs") {
            ok = integerIn(o.jobs, 1, 1024, "a number of jobs from 1 to 1024");
        } else if (arg == "--list-params") {
            ok = flag();
            o.listParams = true;
        } else if (arg == "--demo") {
            ok = flag();
            o.demo = true;
        } else if (arg == "--demo-seconds") {
            ok = numberIn(o.demoSeconds, 1.0, 7200.0, "a length from 1 to 7200 seconds");
        } else if (arg == "--demo-stereo") {
            ok = flag();
            o.demoStereo = true;
        } else if (arg == "--write-take") {
            ok = value(o.writeTake);
        } else if (arg == "--use-defaults") {
            ok = flag();
            o.useDefaults = true;
        } else if (arg == "--quiet") {
            ok = flag();
            o.quiet = true;
        } else if (arg == "--timing") {
            ok = flag();
            o.timing = true;
        } else {
            error = "unknown option " + arg + " (see --help)";
            ok = false;
        }
        if (!ok) return false;
    }
    // These two need no take, so the checks on combinations are skipped. The rest of the line has
    // still been parsed: an unknown option after --help makes the parse fail.
    if (o.help || o.listParams) return true;
    if (o.demo && !o.inputs.empty()) {
        error = "--demo makes its own take: give no input files with it";
        return false;
    }
    if (!o.demo && o.inputs.empty()) {
        error = "no take given (try --demo, or see --help)";
        return false;
    }
    // --demo-seconds accepts nothing below 1, so a demoSeconds above 0 shows that the option was
    // given.
    if (!o.demo && (o.demoSeconds > 0.0 || o.demoStereo || !o.writeTake.empty())) {
        error = "--demo-seconds, --demo-stereo and --write-take go with --demo";
        return false;
    }
    const size_t takes = o.demo ? 1 : o.inputs.size();
    if (takes > 1 && !o.output.empty()) {
        error = "-o names one MIDI file, but there are " + std::to_string(takes) + " takes";
        return false;
    }
    // Several takes would write to one shared file, so each name then needs a % to tell them
    // apart. With a single take a plain name is enough.
    for (const auto* named : {&o.notesCsv, &o.notesJson, &o.eventsCsv, &o.automationCsv, &o.plot}) {
        if (takes > 1 && !named->empty() && named->find('%') == std::string::npos) {
            error = "\"" + *named + "\" names one file, but there are " + std::to_string(takes) +
                    " takes: write % for the take's name, e.g. %.csv";
            return false;
        }
    }
    return true;
}

// Only a dot after the first character of the file name starts an extension: "take.v2.wav" loses
// ".wav", while ".take" and "my.dir/take" lose nothing and just gain the new ending. An empty
// extension strips the old one, which is how expandPattern uses it.
std::string replaceExtension(const std::string& path, const std::string& extension) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

// For the take "takes/snare.wav", "%.csv" gives "takes/snare.csv" and "out/%.csv" gives
// "out/snare.csv". A pattern without % comes back unchanged.
std::string expandPattern(const std::string& pattern, const std::string& takePath) {
    const size_t at = pattern.find('%');
    if (at == std::string::npos) return pattern;
    std::string name = replaceExtension(takePath, "");
    // A pattern that names a folder decides where the file goes, so the take's own folder is
    // dropped; keeping it would give "out/takes/snare.csv".
    if (pattern.find_first_of("/\\") != std::string::npos) {
        const size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name = name.substr(slash + 1);
    }
    std::string out = pattern;
    // The search resumes after the inserted name. A take called "50%.wav" brings a % of its own,
    // and searching from the start would replace that one again and never finish.
    for (size_t p = out.find('%'); p != std::string::npos; p = out.find('%', p + name.size()))
        out.replace(p, 1, name);
    return out;
}

}  // namespace render
