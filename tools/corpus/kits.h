// The recorded kits the development corpus is built from: for each kit the
// snare and side-stick one-shots, softest layer first. Kits of the tuning part
// and of the test part never overlap.
#pragma once

#include <string>
#include <vector>

enum class CorpusPart { tune, test };

struct KitSource {
    const char* name;      // short name used in take names
    const char* folder;    // folder under the drum-kit root
    CorpusPart part;
    std::vector<std::string> snareLayers;      // softest first
    std::vector<std::string> sideStickLayers;  // softest first
};

// Where Debian's hydrogen-drumkits package puts its kits.
constexpr const char* kDefaultKitRoot = "/usr/share/hydrogen/data/drumkits";

const std::vector<KitSource>& corpusKits();
