#!/usr/bin/env python3
"""Builds a model-comparison take from recorded one-shots (WAV files, PCM
16/24/32-bit): the first channel of each, placed at a fixed spacing and
summed, so rings overlap the next stroke as they do when a drummer plays.

  wav_take.py OUT_DIR NAME [--spacing-ms 300] [--manual THRESH] [--blocks 512 ...] FILE...

By default Auto Input is on and a steady noise bed of 700 ms comes first so
that detection arms; --manual switches Auto Input off with that threshold.
"""

import argparse
import os
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import takes  # noqa: E402


def read_first_channel(path):
    with wave.open(path) as w:
        channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(frames)
    step = channels * width
    scale = float(1 << (8 * width - 1))
    out = []
    for i in range(0, len(raw) - step + 1, step):
        chunk = raw[i:i + width]
        if width == 1:
            v = chunk[0] - 128
            out.append(v / 128.0)
            continue
        v = int.from_bytes(chunk, "little", signed=True)
        out.append(v / scale)
    return rate, out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir")
    parser.add_argument("name")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--spacing-ms", type=float, default=300.0)
    parser.add_argument("--manual", type=float, metavar="THRESH")
    parser.add_argument("--blocks", type=int, nargs="+", default=[512, 100, 33])
    parser.add_argument("--debug", action="store_true", default=True)
    args = parser.parse_args()
    shots = [read_first_channel(p) for p in args.files]
    rate = shots[0][0]
    if any(r != rate for r, _ in shots):
        parser.error("the one-shots must share one sample rate")
    lead_ms = 0.0 if args.manual is not None else 700.0
    spacing = int(args.spacing_ms * rate / 1000)
    start = int(lead_ms * rate / 1000) + spacing // 4
    total = start + spacing * (len(shots) - 1) + max(len(s) for _, s in shots)
    sig = takes.Signal(total / rate, rate=rate, seed=21)
    sig.noise(0.00005)
    for k, (_, samples) in enumerate(shots):
        at = start + k * spacing
        for i, v in enumerate(samples[:sig.n - at]):
            sig.left[at + i] += v
    sets = [(0, takes.kDefaultsApplied, 1.0), (0, takes.kDebug, 1.0 if args.debug else 0.0)]
    if args.manual is not None:
        sets += [(0, takes.kCalInput, 0.0), (0, takes.kGain1, 0.0), (0, takes.kThresh, args.manual)]
    os.makedirs(args.out_dir, exist_ok=True)
    print(takes.write_take(args.out_dir, args.name, sig, args.blocks, sets))


if __name__ == "__main__":
    main()
