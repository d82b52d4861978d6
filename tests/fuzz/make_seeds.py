#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: a few inputs that each drive the
plug-in into a state random bytes reach only slowly (Auto Input learning from
steady noise, strokes with bad samples inside, a full MIDI queue).

The targets read their input through libFuzzer's FuzzedDataProvider, which
takes every number from the END of the input, most significant byte first.
So each seed is written as the list of values in the order the target asks
for them, and the bytes are reversed at the end. Any byte string is a valid
input; if the targets change, these seeds still run, they only lose aim.

Run from anywhere: python3 tests/fuzz/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Seed:
    def __init__(self):
        self.bytes = []

    def range(self, lo, hi, value):
        """ConsumeIntegralInRange(lo, hi) returning value."""
        span, offset = hi - lo, value - lo
        assert 0 <= offset <= span
        n = 0
        while n < 8 and (span >> (8 * n)) > 0:
            n += 1
        self.bytes += list(offset.to_bytes(n, "big")) if n else []

    def boolean(self, v):
        self.range(0, 255, 1 if v else 0)

    def u32(self, v):
        self.range(0, 2**32 - 1, v)

    def i32(self, v):
        self.range(-2**31, 2**31 - 1, v)

    def i64(self, v):
        self.range(-2**63, 2**63 - 1, v)

    def probability(self, p):
        self.u32(int(round(p * (2**32 - 1))))

    def write(self, target, name):
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(reversed(self.bytes)))


# Indices into fuzz_host.cpp's table of special values.
SPECIAL = {"nan": 0, "inf": 2, "-inf": 3, "zero": 4, "denormal": 6, "flt_max": 10, "1e38": 12, "2": 16,
           "-1": 17, "1": 18, "0.999": 20}
RATES = [8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000]
K_DEBUG, K_CAL, K_GAIN, K_HITNOTE, K_CYCLES, K_HITMAX = 30, 1, 0, 8, 28, 6


def process_header(s, rate=44100, debug=True, manual=True, resume=True):
    s.range(0, 7, 2)  # a rate from the table
    s.range(0, len(RATES) - 1, RATES.index(rate))
    s.range(0, 15, 1)  # with a host callback
    s.range(0, 3, 1)  # the defaults marker set, as by a host restoring a project
    s.boolean(debug)
    s.boolean(manual)
    s.boolean(resume)


def block(s, frames, mode, amplitude=0.5, special=None, period=0.2, decay=0.5, noise=0.3, start=0,
          injections=()):
    s.range(0, 11, 0)
    s.range(0, 8192, frames)
    s.range(0, 31, 1)  # not negative
    s.range(0, 7, 1)  # not swapped
    s.range(0, 4, mode)
    if mode in (1, 2):
        s.boolean(special is not None)
        if special is not None:
            s.range(0, 29, SPECIAL[special])
        else:
            s.probability(amplitude / 1.5)
        s.probability(period)
        s.probability(decay)
        s.probability(noise)
        s.boolean(True)
        s.range(0, frames - 1, start)
        s.u32(0x12345678)
    elif mode == 3:
        s.boolean(special is not None)
        if special is not None:
            s.range(0, 29, SPECIAL[special])
        else:
            s.probability(amplitude + 0.5)
    s.range(0, 3, len(injections))
    for pos, value in injections:
        s.range(0, frames - 1, pos)
        s.range(0, 29, SPECIAL[value])


def parameter(s, index, special=None, probability=None):
    s.range(0, 11, 4)
    s.range(0, 9, 1)
    s.range(-1, 31, index)
    if special is not None:
        s.range(0, 3, 0)
        s.range(0, 29, SPECIAL[special])
    else:
        s.range(0, 3, 2)
        s.probability(probability)


def strokes_with_bad_samples():
    s = Seed()
    process_header(s)
    for k in range(12):
        block(s, 2048, 1, amplitude=0.6, start=100, injections=[(300, "nan"), (301, "inf")] if k % 3 == 0 else [])
    s.write("fuzz_process", "strokes_with_nan_and_inf")


def auto_input_learning():
    s = Seed()
    process_header(s, manual=False)
    for _ in range(8):
        block(s, 4096, 4)  # silence and then faint steady noise: the threshold is learned
    for k in range(10):
        block(s, 4096, 1, amplitude=0.3 + 0.05 * k, start=200)
    s.write("fuzz_process", "auto_input_learning")


def wild_parameters_between_strokes():
    s = Seed()
    process_header(s, rate=96000)
    for index, special in [(K_HITNOTE, "2"), (K_CYCLES, "flt_max"), (K_HITMAX, "nan"), (K_GAIN, "1e38"),
                           (K_CYCLES, "-inf"), (K_GAIN, "-1")]:
        parameter(s, index, special=special)
        block(s, 4096, 1, amplitude=0.7, start=50)
    s.write("fuzz_process", "wild_parameters_between_strokes")


def huge_and_denormal_audio():
    s = Seed()
    process_header(s, rate=8000, debug=True)
    block(s, 2048, 1, special="1e38", start=10)
    block(s, 2048, 3, special="denormal")
    block(s, 4096, 1, amplitude=0.5, start=10)
    block(s, 8192, 3, special="0.999")
    block(s, 2048, 1, amplitude=0.5, start=10)
    s.write("fuzz_process", "huge_and_denormal_audio")


def note_list(s, count, kinds):
    s.boolean(count <= 8)
    s.range(0, 8 if count <= 8 else 200, count)
    for i in range(count):
        kind = kinds[i % len(kinds)]
        s.range(0, 9, {"midi": 0, "sysex": 6, "odd": 8}[kind])
        if kind == "odd":
            s.i32(77)
        s.boolean(True)  # byteSize right
        s.boolean(True)
        s.range(0, 511, i % 512)
        s.i32(0)
        for b in (0x90, 36 + i % 40, 1 + (i * 13) % 127, 0):
            s.range(0, 255, b)
        s.boolean(False)
        s.range(0, 255, 0)
        s.range(0, 255, 0)
        s.range(0, 15, 3 if i % 11 else 0)  # now and then a null entry
    s.range(0, 5, 5)  # the count as built


def full_queue_of_midi_input():
    s = Seed()
    s.boolean(True)  # debug
    for round_ in range(4):
        note_list(s, 60 if round_ % 2 == 0 else 5, ["midi", "midi", "sysex", "odd"])
        s.boolean(True)
        s.range(0, 256, 64)
        s.range(0, 4, 1)
        s.boolean(False)
        s.probability(0.4)
        s.probability(0.1)
        s.probability(0.5)
        s.probability(0.1)
        s.boolean(True)
        s.range(0, 63, 2)
        s.u32(7)
        s.range(0, 3, 0)
    s.write("fuzz_events", "full_queue_of_midi_input")


def header_only_lists():
    s = Seed()
    s.boolean(False)
    for count in (0, 3):
        s.boolean(True)
        s.range(0, 8, count)
        for i in range(count):
            s.range(0, 9, 0)
            s.boolean(False)
            s.i32(-5)  # a wrong byteSize
            s.boolean(False)
            s.i32(-2**31)  # a deltaFrames no host should send
            s.i32(-1)
            for b in (0x9F, 127, 0, 0):
                s.range(0, 255, b)
            s.boolean(False)
            s.range(0, 255, 0)
            s.range(0, 255, 99)  # looks like a thru copy already
            s.range(0, 15, 1)
        s.range(0, 5, 1)
        s.range(1, 2**31 - 1, 7)  # a negative count
        s.boolean(False)
    s.write("fuzz_events", "wrong_sizes_and_negative_counts")


def wav(fmt, channels, rate, bits, frames, extensible=False, extra_chunks=b"", data_size=None):
    """A RIFF/WAVE file with samples that use every bit of their width."""
    width = bits // 8
    data = bytes((i * 37 + 11) & 0xFF for i in range(frames * channels * width))
    if extensible:
        body = struct.pack("<HHIIHH", 0xFFFE, channels, rate, rate * channels * width, channels * width, bits)
        body += struct.pack("<HHI", 22, bits, 3 if channels == 2 else 4) + struct.pack("<H", fmt) + bytes(14)
    else:
        body = struct.pack("<HHIIHH", fmt, channels, rate, rate * channels * width, channels * width, bits)
    chunks = b"fmt " + struct.pack("<I", len(body)) + body + extra_chunks
    chunks += b"data" + struct.pack("<I", len(data) if data_size is None else data_size) + data
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def wav_reader_seeds():
    """Raw files, not FuzzedDataProvider values: the target reads the bytes."""
    folder = os.path.join(HERE, "corpus", "fuzz_wav_reader")
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "pcm16_mono": wav(1, 1, 44100, 16, 64),
        "pcm24_stereo": wav(1, 2, 48000, 24, 32),
        "pcm8_three_channels": wav(1, 3, 8000, 8, 40),
        "pcm32_stereo": wav(1, 2, 96000, 32, 16),
        "float32_mono": wav(3, 1, 44100, 32, 32),
        "float64_stereo": wav(3, 2, 44100, 64, 8),
        "extensible_pcm24": wav(1, 2, 44100, 24, 16, extensible=True),
        "list_chunk_with_odd_size": wav(1, 1, 22050, 16, 20, extra_chunks=b"LIST" + struct.pack("<I", 5) + b"abcde\0"),
        "data_size_claims_more": wav(1, 2, 44100, 16, 10, data_size=0xFFFFFFF0),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def midi_writer_seeds():
    # The order fuzz_midi_writer asks: rate index, tempo, automatic resolution,
    # a note count, then per note: near or far, on, long or short, length,
    # note, velocity, channel.
    s = Seed()
    s.range(0, 6, 2)             # 44.1 kHz
    s.range(0, 2**64 - 1, 0)     # the slowest tempo: the most ticks per second
    s.boolean(True)
    s.range(0, 64, 3)
    for on, length in ((0, 2205), (2**28 - 1, 2205), (2**32, 100)):
        s.boolean(False)
        s.range(0, 2**32, on)
        s.boolean(True)
        s.range(0, 5000, min(length, 5000))
        for b in (38, 100, 0):
            s.range(0, 255, b)
    s.write("fuzz_midi_writer", "notes_past_one_delta_time")


if __name__ == "__main__":
    wav_reader_seeds()
    midi_writer_seeds()
    strokes_with_bad_samples()
    auto_input_learning()
    wild_parameters_between_strokes()
    huge_and_denormal_audio()
    full_queue_of_midi_input()
    header_only_lists()
