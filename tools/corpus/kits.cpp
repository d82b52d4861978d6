#include "tools/corpus/kits.h"

const std::vector<KitSource>& corpusKits() {
    static const std::vector<KitSource> kits = {
        // Tuning part.
        {"pearl", "The Black Pearl 1.0", CorpusPart::tune,
         {"PearlSnare-Softest.wav", "PearlSnare-Soft.wav", "PearlSnare-Med.wav", "PearlSnare-Hard.wav",
          "PearlSnare-Hardest.wav"},
         {"PearlSideStick-Softest.wav", "PearlSideStick-Soft.wav", "PearlSideStick-Med.wav",
          "PearlSideStick-Hard.wav", "PearlSideStick-Hardest.wav"}},
        // The kit's jazz snare is played with brushes (a wash, no stick attack): its rock snare is used.
        {"millo2", "Millo_MultiLayered2", CorpusPart::tune,
         {"rsnare_01.flac", "rsnare_02.flac", "rsnare_03.flac", "rsnare_04.flac", "rsnare_05.flac"},
         {"rim_01.flac", "rim_02.flac", "rim_03.flac", "rim_04.flac"}},
        {"colombo", "ColomboAcousticDrumkit", CorpusPart::tune,
         {"snare-opaque-normal-mic-normal_shot2.flac", "snare-opaque-normal-mic-normal_shot3.flac",
          "snare-opaque-2mics_normal-shot1.flac"},
         {"stick-rim-9.flac"}},
        // Test part.
        {"forzee", "ForzeeStereo", CorpusPart::test,
         {"Snare-0.wav", "Snare-1.wav", "Snare-2.wav", "Snare-3.wav", "Snare-4.wav"},
         {"RimClick-0.wav", "RimClick-1.wav", "RimClick-2.wav", "RimClick-3.wav", "RimClick-4.wav"}},
        {"millo3", "Millo_MultiLayered3", CorpusPart::test,
         {"sd_01.flac", "sd_02.flac", "sd_03.flac", "sd_04.flac", "sd_05.flac", "sd_06.flac", "sd_08.flac"},
         {"rs_01.flac", "rs_02.flac", "rs_03.flac"}},
        {"millo1", "Millo-Drums_v.1", CorpusPart::test, {"snare1.flac", "snare3.flac"}, {"stick_Woody.flac"}},
        // More of the tuning part, after the test kits so that the test takes
        // (whose seeds follow a kit's place in this list) stay as they were.
        // These two snares ring long with their wires, and the cross-stick
        // they are played with is dark and woody: most of its attack lies in
        // the snare's low band, like a head hit's.
        {"pacific", "BJA_Pacific", CorpusPart::tune,
         {"SN_01.aiff", "SN_02.aiff", "SN_03.aiff", "SN_04.aiff", "SN_05.aiff", "SN_06.aiff", "SN_07.aiff",
          "SN_08.aiff"},
         {"../rumpf_kit_z01_h2/beats_09-12.flac"}},
        {"rumpf", "rumpf_kit_z01_h2", CorpusPart::tune, {"beats_01-21.flac"}, {"beats_09-12.flac"}},
    };
    return kits;
}
