#!/usr/bin/env python3
"""Holds the plug-in's automation and MIDI streams against the reference model.

  compare.py --driver DRIVER --plugin PLUGIN (--generated DIR [NAME ...] | --take FILE ...)

With --generated the CI takes of takes.py are written to DIR and run (all of
them, or the ones named). Exit status 0 only when, for every take, both
streams are identical: every automation call (when, index, exact value) and
every MIDI event (absolute sample, bytes, noteOffVelocity, reserved1).
"""

import argparse
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference_model  # noqa: E402
import takes as take_maker  # noqa: E402


def read_take(path):
    take = {"rate": 44100.0, "blocks": [512], "frames": 0, "sets": [], "audio": None}
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        key = words[0]
        if key == "rate":
            take["rate"] = float(words[1])
        elif key == "blocks":
            take["blocks"] = [int(w) for w in words[1:] if int(w) > 0] or [512]
        elif key == "frames":
            take["frames"] = int(words[1])
        elif key == "audio":
            take["audio"] = os.path.join(os.path.dirname(path), words[1])
        elif key == "reset-on":
            take["reset_on"] = (int(words[1]), int(words[2]))
        elif key == "set":
            take["sets"].append((int(words[1]), int(words[2]), reference_model.f(float.fromhex(words[3])
                                 if words[3].startswith(("0x", "-0x")) else float(words[3]))))
    with open(take["audio"], "rb") as data:
        raw = data.read(take["frames"] * 8)
    samples = struct.unpack("<%df" % (take["frames"] * 2), raw)
    return take, list(samples[0::2]), list(samples[1::2])


def run_driver(driver, plugin, take_path):
    out = subprocess.run([driver, plugin, take_path], check=True, capture_output=True, text=True).stdout
    flags, automation, events, bad = 0, [], [], []
    for line in out.splitlines():
        w = line.split()
        if w[0] == "flags":
            flags = int(w[1])
        elif w[0] in ("A", "H"):
            automation.append((w[0], int(w[1]), int(w[2]), float.fromhex(w[3])))
        elif w[0] == "M":
            events.append((int(w[1]), tuple(int(b, 16) for b in w[2:8])))
        elif w[0] == "BAD":
            bad.append(line)
    return flags, automation, events, bad


def describe_event(e):
    t, b = e
    return "t=%d %02x %3d %3d %02x nov=%d r1=%d" % (t, b[0], b[1], b[2], b[3], b[4], b[5])


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b)) if len(a) != len(b) else None


def compare_take(driver, plugin, take_path, verbose=False):
    name = os.path.basename(take_path)
    take, left, right = read_take(take_path)
    flags, got_auto, got_events, bad = run_driver(driver, plugin, take_path)
    started = time.time()
    model_auto, model_events = reference_model.run_take(take, left, right, has_editor=bool(flags & 1))
    model_seconds = time.time() - started
    want_events = [(e[0], e[2]) for e in model_events]
    # Events of one sample keep their order; held-back ones come in the block
    # where they fall, so the stream is compared in order of absolute time.
    got_sorted = sorted(got_events, key=lambda e: e[0])
    ok = True
    for line in bad:
        print("%s: %s" % (name, line))
        ok = False
    i = first_difference(model_auto, got_auto)
    if i is not None:
        ok = False
        print("%s: automation differs at call %d (model %d calls, plug-in %d)" % (name, i, len(model_auto),
                                                                                  len(got_auto)))
        for k in range(max(0, i - 3), min(max(len(model_auto), len(got_auto)), i + 4)):
            m = model_auto[k] if k < len(model_auto) else None
            g = got_auto[k] if k < len(got_auto) else None
            print("  %s %-40s %s" % ("*" if m != g else " ", m, g))
    j = first_difference(want_events, got_sorted)
    if j is not None:
        ok = False
        print("%s: MIDI differs at event %d (model %d events, plug-in %d)" % (name, j, len(want_events),
                                                                              len(got_sorted)))
        for k in range(max(0, j - 6), min(max(len(want_events), len(got_sorted)), j + 8)):
            m = describe_event(want_events[k]) if k < len(want_events) else "-"
            g = describe_event(got_sorted[k]) if k < len(got_sorted) else "-"
            print("  %s %-40s %s" % ("*" if m != g else " ", m, g))
    notes = sum(1 for e in want_events if e[1][0] == 0x90 and e[1][1] in (37, 38) and e[1][4] == 0)
    print("%s: %s; %d automation calls, %d MIDI events, %d trigger notes; %d samples, model %.1f s" % (
        name, "identical" if ok else "DIFFERENT", len(got_auto), len(got_events), notes, take["frames"],
        model_seconds))
    if verbose:
        for e in want_events:
            print("   ", describe_event(e))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--generated", metavar="DIR")
    parser.add_argument("--take", action="append", default=[])
    parser.add_argument("--random", type=int, nargs=2, metavar=("FIRST", "COUNT"),
                        help="also run COUNT random takes from seed FIRST on (written to --generated)")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    paths = list(args.take)
    if args.generated and (args.names or not args.random):
        os.makedirs(args.generated, exist_ok=True)
        made = take_maker.make_takes(args.generated, args.names or None)
        for name in (args.names or sorted(made)):
            paths.append(made[name])
    if args.random:
        directory = args.generated or "."
        os.makedirs(directory, exist_ok=True)
        for seed in range(args.random[0], args.random[0] + args.random[1]):
            paths.append(take_maker.take_random(directory, seed))
    if not paths:
        parser.error("no take given")
    results = [compare_take(args.driver, args.plugin, p, args.verbose) for p in paths]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
