#include "tools/corpus/kits.h"

const std::vector<KitSource>& corpusKits() {
    static const std::vector<KitSource> kits = {
        // Tuning part.
        {"pearl", "pearl", KitKind::recorded, "The Black Pearl 1.0", CorpusPart::tune,
         {"PearlSnare-Softest.wav", "PearlSnare-Soft.wav", "PearlSnare-Med.wav", "PearlSnare-Hard.wav",
          "PearlSnare-Hardest.wav"},
         {"PearlSideStick-Softest.wav", "PearlSideStick-Soft.wav", "PearlSideStick-Med.wav",
          "PearlSideStick-Hard.wav", "PearlSideStick-Hardest.wav"}},
        // The kit's jazz snare is played with brushes (a wash, no stick attack): its rock snare is used.
        {"millo2", "millo", KitKind::recorded, "Millo_MultiLayered2", CorpusPart::tune,
         {"rsnare_01.flac", "rsnare_02.flac", "rsnare_03.flac", "rsnare_04.flac", "rsnare_05.flac"},
         {"rim_01.flac", "rim_02.flac", "rim_03.flac", "rim_04.flac"}},
        {"colombo", "colombo", KitKind::recorded, "ColomboAcousticDrumkit", CorpusPart::tune,
         {"snare-opaque-normal-mic-normal_shot2.flac", "snare-opaque-normal-mic-normal_shot3.flac",
          "snare-opaque-2mics_normal-shot1.flac"},
         {"stick-rim-9.flac"}},
        // Test part.
        {"forzee", "forzee", KitKind::recorded, "ForzeeStereo", CorpusPart::test,
         {"Snare-0.wav", "Snare-1.wav", "Snare-2.wav", "Snare-3.wav", "Snare-4.wav"},
         {"RimClick-0.wav", "RimClick-1.wav", "RimClick-2.wav", "RimClick-3.wav", "RimClick-4.wav"}},
        {"millo3", "millo", KitKind::recorded, "Millo_MultiLayered3", CorpusPart::test,
         {"sd_01.flac", "sd_02.flac", "sd_03.flac", "sd_04.flac", "sd_05.flac", "sd_06.flac", "sd_08.flac"},
         {"rs_01.flac", "rs_02.flac", "rs_03.flac"}},
        {"millo1", "millo", KitKind::recorded, "Millo-Drums_v.1", CorpusPart::test, {"snare1.flac", "snare3.flac"}, {"stick_Woody.flac"}},
        // More of the tuning part, after the test kits so that the test takes
        // (whose seeds follow a kit's place in this list) stay as they were.
        // These two snares ring long with their wires, and the cross-stick
        // they are played with is dark and woody: most of its attack lies in
        // the snare's low band, like a head hit's.
        {"pacific", "rumpf", KitKind::recorded, "BJA_Pacific", CorpusPart::tune,
         {"SN_01.aiff", "SN_02.aiff", "SN_03.aiff", "SN_04.aiff", "SN_05.aiff", "SN_06.aiff", "SN_07.aiff",
          "SN_08.aiff"},
         {"../rumpf_kit_z01_h2/beats_09-12.flac"}},
        {"rumpf", "rumpf", KitKind::recorded, "rumpf_kit_z01_h2", CorpusPart::tune, {"beats_01-21.flac"}, {"beats_09-12.flac"}},
        // Sources the rules were never tuned on, appended so that the kits
        // above keep their seeds. A breakbeat kit's snare and click, one
        // layer each.
        {"vari", "varibreaks", KitKind::recorded, "VariBreaks", CorpusPart::test, {"VP Snare 2.flac"}, {"VP Click.flac"}},
        // The General MIDI sound font's snare (note 38) and side-stick (37),
        // rendered at several velocities through its velocity layers.
        {"gmstd", "soundfont", KitKind::soundFont, "", CorpusPart::test, {}, {}, 0},
        {"gmpower", "soundfont", KitKind::soundFont, "", CorpusPart::test, {}, {}, 16},
        {"gmjazz", "soundfont", KitKind::soundFont, "", CorpusPart::test, {}, {}, 32},
        // Procedural snares: each its own tuning, damping, wire tension and microphone.
        {"synth1", "procedural", KitKind::procedural, "", CorpusPart::test, {}, {}, 0, 101},
        {"synth2", "procedural", KitKind::procedural, "", CorpusPart::test, {}, {}, 0, 202},
        {"synth3", "procedural", KitKind::procedural, "", CorpusPart::test, {}, {}, 0, 303},
        {"synth4", "procedural", KitKind::procedural, "", CorpusPart::test, {}, {}, 0, 404},
    };
    return kits;
}
