// The kits the development corpus is built from: recorded kits of Debian's
// hydrogen-drumkits (snare and side-stick one-shots, softest layer first), the
// drum kits of the General MIDI sound font at several velocities, and
// procedural snares. Each kit belongs to a source (a maker, a sample set, the
// procedural voice): validation leaves one source out at a time, since kits of
// one source share their recording's sound. Kits of the tuning part and of the
// test part never overlap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CorpusPart { tune, test };

enum class KitKind { recorded, soundFont, procedural };

struct KitSource {
    const char* name;      // short name used in take names
    const char* source;    // the family it is left out with
    KitKind kind;
    const char* folder;    // recorded: folder under the drum-kit root
    CorpusPart part;
    std::vector<std::string> snareLayers;      // recorded: softest first
    std::vector<std::string> sideStickLayers;  // recorded: softest first
    int program = 0;       // sound font: the drum kit's program
    uint64_t voiceSeed = 0;  // procedural: the seed of its tuning, damping, wires and microphone
};

// Where Debian's hydrogen-drumkits package puts its kits.
constexpr const char* kDefaultKitRoot = "/usr/share/hydrogen/data/drumkits";

const std::vector<KitSource>& corpusKits();
