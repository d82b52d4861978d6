// Every number the offline refinement uses, in one place, with the reason for
// its value. Chosen on the development corpus's first five kits, and checked
// with each of its sources left out in turn (tools/corpus/rotate_tune.sh).
#pragma once

struct RefineConstants {
    // Envelope: energies of a few bands in frames of 2 ms, every 0.5 ms.
    double hopMs = 0.5;
    double windowMs = 2.0;  // 4 hops
    // Bands (Hz). Below kickBandHz lives the kick drum's bleed, above hatBandHz
    // the hi-hat's; the snare's stroke and the side-stick's click sit between.
    // The kick band ends under the pitch of most snare heads (150 to 250 Hz),
    // so that their ring and its beating stay out of it.
    double kickBandHz = 120.0;
    double lowBandHz = 250.0;
    double midBandHz = 1000.0;
    double highBandHz = 3000.0;
    double hatBandHz = 7000.0;

    // Onset function: the rise of each band's level over its own level a few
    // milliseconds earlier. An attack reaches its peak within 3 to 5 ms (a
    // deep, long-ringing snare's blow builds slowest); the ring of an earlier
    // stroke only decays, so it never rises by much. Over a 2 ms frame the
    // head's low tone (250 to 300 Hz, a cycle of 3 to 4 ms) ripples: the
    // loudest frame of a 3 ms span catches the ripple's crest, so the ripple
    // does not pass for a rise.
    double riseLagMs = 4.0;       // compare with the level from this long ago...
    double riseSpanMs = 3.0;      // ...the loudest frame of a span that long
    // The blow's thud also sounds below the kick band's edge, where a deep
    // snare's ring has died away soonest: in a fast run on a long-ringing
    // snare it is the clearest sign of the next stroke. It counts half, as
    // the kick drum sounds there too (the kick's own rules sort that out).
    double kickOnsetWeight = 0.5;
    double noiseMarginDb = 6.0;   // levels count from this far above the band's noise floor
    double noisePercentile = 0.1; // the take's quietest frames give the noise floor
    double pickRadiusMs = 10.0;   // an onset is the strongest rise within this radius
    // An attack's size: its loudest frame this soon after the onset (a
    // sustained snare's stroke builds for 10 to 20 ms). Its sound: the energy
    // each band added in the first milliseconds.
    double attackMs = 10.0;
    double attackSoundMs = 6.0;
    double pickStrength = 4.0;    // onset function value (dB) that makes a candidate
    double addStrength = 21.0;    // summed attack rise (dB) that makes a stroke on its own
    double keepStrength = 17.0;   // summed attack rise (dB) enough when the plug-in saw a note there
    // In a fast run (12 to 22 strokes a second, so up to 90 ms apart) a
    // stroke lands on the last one's ringing tail and rises little above it,
    // but it adds about as much energy as that stroke (the other hand, a
    // little softer or louder); the swell of a ring adds far less than the
    // stroke that set it ringing. Such a stroke needs only this rise.
    double runStrength = 12.0;
    double runGapMs = 90.0;
    double runBelowLastDb = 2.0;  // adds at least the last stroke's energy less this
    // In the ring of a much louder stroke moments ago the tail swells and
    // what lies on the drum (the stick of a cross-stick, loose wires) ticks
    // back: such swells rise up to 20 dB over the tail. A stroke adding this
    // much less energy than the last one, this soon after it, must rise
    // further than that (a ghost note's stick attack on such a tail rises
    // 25 dB and more).
    double shadowMs = 150.0;
    double shadowBelowDb = 12.0;
    double shadowStrength = 22.0;
    // Size: bleed of the kick and the hi-hat, and the stir of a ring, add
    // little energy in the snare's core bands compared with the take's own
    // strokes. A stroke must add at least this much below the loud strokes
    // (the given share of the take's strong onsets, by added core energy):
    // a drummer's softest ghost notes lie 25 to 30 dB under the accents.
    double loudPercentile = 0.9;
    double addBelowLoudDb = 28.0;
    double keepBelowLoudDb = 30.0;
    // Bleed. The kick adds more energy below the snare's bands than in them by
    // the loudest moment of its attack (dB of added energy: a deep snare's
    // head near 140 Hz adds 7 to 9 dB more below 120 Hz than in the head's
    // band, the kick itself some 10 dB) and rises far more there (dB of
    // rise); a hi-hat struck with it makes the attack brighter than any
    // side-stick instead. The hi-hat alone is brighter than any side-stick,
    // small in the core bands and hardly rises in the low band, where the
    // snare's head sounds, or adds far less energy there than above 7 kHz.
    // A soft stroke struck with the kick adds some energy in the head's band
    // and so less below it than the kick alone: 8 dB, not 7, keeps more of
    // them; a deep snare adding as much rises no more below the band than in
    // it. Both levels were chosen with every source left out in turn.
    double kickOverLowDb = 8.0;
    double kickRiseOverLowDb = 6.0;
    double kickBelowLoudDb = 10.0;
    double hatBrightHz = 6000.0;
    double hatBelowLoudDb = 16.0;
    double hatLowRiseDb = 14.0;
    double hatOverLowDb = 6.0;  // ...or the hat band gains this much more energy than the low band
    // One attack can swell twice (a sustained snare builds for 10 to 20 ms):
    // a rise this soon after an onset is the same stroke unless it rises more
    // than that onset did. A flam's grace note comes 15 ms or more before its
    // main stroke, which is the stronger one.
    double maskMs = 13.0;
    double maskShare = 1.0;
    // The wires of a stroke slap back on the head some 15 to 20 ms after it
    // and swell again in the upper bands, but the head is not struck again:
    // the low band hardly rises. Every stroke that follows another this soon
    // (a flam's main stroke after its grace note) strikes the head and rises
    // clearly there.
    double wireEchoMs = 30.0;
    double wireEchoLowRiseDb = 6.0;

    // The plug-in decides a stroke some half-cycles after its onset: its note
    // belongs to an onset from this long before to shortly after it.
    double noteBeforeOnsetMs = 5.0;
    double noteAfterOnsetMs = 45.0;

    // Placement: the onset is where the stroke's rise leaves the level before it.
    double onsetSearchMs = 4.0;    // look back this far from the onset frame
    double onsetFraction = 0.1;    // first sample at this share of the attack's peak
    double onsetHighPassHz = 150.0;  // measured above the kick band

    // Level: the stroke's peak over its first milliseconds, until the next onset.
    double levelWindowMs = 15.0;

    // Class: the attack's mean frequency over its first 2 ms (slope energy over
    // signal energy, above the kick band). Side-sticks click far brighter.
    double brightnessWindowMs = 2.0;
    // A hi-hat landing with a head hit brightens the attack too; the hit still
    // sounds the drum's head, so much of its added energy lies in the low band.
    double sideStickAboveHz = 3400.0;  // clearly a side-stick when bright...
    double sideStickLowShare = 0.6;    // ...and with less of the attack in the low band
    double hitBelowHz = 2900.0;        // clearly a head hit below this brightness...
    double hitLowShare = 0.7;          // ...or with this much in the low band; between: the plug-in's answer
    // A low-band rise under this: the head was still ringing from a stroke
    // moments ago, and the stroke is a head hit in a fast run.
    double ringingHeadLowRiseDb = 6.0;
    // Wire buzz. A head hit drives the snare wires: their broadband buzz
    // sustains in the mid and high bands for well over 50 ms. A side-stick
    // hardly moves them; what rings on of it is the shell's knock, low, while
    // its mid and high bands are gone within some 15 ms, whether it clicks
    // brightly or knocks as darkly as a head hit (a woody cross-stick puts
    // most of its attack in the low band). The level 20 to 50 ms after the
    // onset against the attack's peak tells them apart where the next stroke
    // leaves that long to listen.
    // A hi-hat just before a stroke can take its onset: then the head's band
    // 20 to 50 ms on is far louder (this much) than in the attack window. The
    // stroke's body begins where that band rises bodyRiseDb over its level in
    // the onset's first 2 ms, within the first 15 ms.
    double lateBodyDb = 15.0;
    double bodyEarlyMs = 2.0;
    double bodySearchMs = 15.0;
    double bodyRiseDb = 12.0;
    double sustainFromMs = 20.0;
    double sustainToMs = 50.0;
    double sustainLeastMs = 4.0;    // a shorter window (the next stroke comes soon): not known
    double knockLowFallDb = 4.0;    // the low band holds within this (the shell rings)...
    double knockMidFallDb = 11.0;   // ...while the mid band falls by more than this...
    double knockHighFallDb = 4.0;   // ...and the high band by more than this: no wires, a side-stick
    // The mid band falls by less: the wires buzz, a head hit, even with a
    // bright attack; but only in a take whose side-sticks are dark knocks
    // (this many strokes knocked without the wires): elsewhere a side-stick's
    // click can be followed by anything that holds the mid band up (a hi-hat,
    // the tail of an earlier stroke), and its brightness is the surer sign.
    double wiresMidFallDb = 7.0;
    double darkSideSticksLeast = 1.0;
    // The high band 20 to 50 ms on, after an attack that does not sound clearly
    // like a hit: a side-stick's click has left it (it fell by more than
    // clickHighFallDb), a hit's wires still buzz there (within wiresHighFallDb),
    // even when a hi-hat landing with a soft hit made its attack bright.
    double clickHighFallDb = 14.0;
    double wiresHighFallDb = 8.0;
    // A calibration section at the take's start (side-sticks soft to hard,
    // then a few hits) tells the kit's own two sounds. A sound's numbers are
    // scaled by how far one sound's strokes spread from soft to hard: its
    // brightness by half an octave, its low-band share by 0.15, the levels
    // after its attack by 4 dB. The section needs this many strokes; a stroke
    // more than kitApart from the side-sticks' sound is one of its hits, and
    // the two sounds must lie that far apart. A stroke kitNearer times nearer
    // to one than to the other is that.
    double kitBrightnessOctaves = 0.5;
    double kitLowShareSpread = 0.15;
    double kitSustainSpreadDb = 4.0;
    double kitSectionLeast = 5.0;
    double kitApart = 1.2;
    double kitNearer = 2.0;
    // Without a section, the take's strokes split in two by their sound; the
    // split is real when each group has this many strokes and their wires
    // carry this much more of the hits' sound than of the side-sticks'.
    // The side-sticks' group must leave the wires silent: its mid band falls
    // by more than takeStickMidFallDb 20 to 50 ms on, its high band by more
    // than takeStickHighFallDb.
    double takeGroupLeast = 3.0;
    double takeWiresApartDb = 8.0;
    double takeStickMidFallDb = 9.0;
    double takeStickHighFallDb = 10.0;
    // The wires are on in a take where this many strokes leave them buzzing;
    // only then does a stroke that leaves them silent tell a side-stick.
    double wiresOnLeast = 3.0;
    // In a take whose wires are not on, a head hit is told by its head: the
    // low band 20 to 50 ms on within this of the attack's peak, after an
    // attack with at least this share in the low band (a stick's bright
    // click on a head with quiet wires puts a third to a half there; a
    // side-stick's click a tenth or less, and its shell dies away).
    double headHoldLowFallDb = 8.0;
    double headHoldLowShare = 0.25;
    // A take whose wires tell nothing (they are not on, and no calibration
    // section told the kit's sounds) leaves the attack's sound, and its
    // brightness or low share say different things on different kits: a dead
    // head struck with a bright stick clicks like another kit's cross-stick.
    // What such a take's strokes share tells more: split in two by their
    // sound, the larger group is the hits (grooves, rolls and fast passages
    // are played on the head; the rim is the exception), the smaller the
    // side-sticks. The wires are off once this many strokes were heard long
    // enough to tell and too few of them left the wires buzzing.
    double wiresOffLeast = 8.0;
    // The groups must lie this far apart (in the spreads of one sound from
    // soft to hard, as the calibration section's)...
    double splitApart = 1.5;
    // ...and the larger must hold this many times the strokes of the smaller:
    // groups of a like size (a cross-stick groove, or the first strokes a
    // stream has heard) do not tell which is the head. A stroke this many
    // times nearer the side-sticks' sound than the hits' is a side-stick;
    // every other stroke of such a take is a hit.
    double splitMajority = 3.0;
    double splitNearer = 1.0;
    // A take whose strokes, this many of them at least, all sound alike plays
    // one sound: where nothing else tells, every stroke of it takes the class
    // the attack's sound gives most of them, not each its own.
    double oneSoundLeast = 32.0;
};
