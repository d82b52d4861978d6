"""Short generated takes for the model comparison: a steady noise bed, then
strokes of both polarities and kinds (long- and short-lobed hits, side-sticks,
long rings, loud retriggers, strokes cut short by a stronger one, swells),
with parameter changes between blocks.

A take is a text file the model driver reads (tests/model/model_driver.cpp)
and an interleaved stereo file of 32-bit floats next to it.
"""

import math
import random
import struct

RATE = 44100

kGain1, kCalInput, kFlipPhase1, kSwap, kHitOn, kHitMin, kHitMax, kHitCurve = range(8)
kSsOn, kSsMin, kSsMax, kSsCurve = 9, 10, 11, 12
kDefaultsApplied, kReset = 20, 22
kSsScaler, kShortSS, kLongSS, kThresh, kHitDecay, kCyclesToScan, kNoiseReject, kDebug = range(23, 31)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Signal:
    def __init__(self, seconds, rate=RATE, seed=1):
        self.rate = rate
        self.n = int(seconds * rate)
        self.left = [0.0] * self.n
        self.right = [0.0] * self.n
        self.rng = random.Random(seed)

    def ms(self, t):
        return int(t * self.rate / 1000)

    def noise(self, amplitude, start_ms=0.0, end_ms=None, channel=0, cutoff=2000.0):
        """Low-passed noise: steady half-cycle peaks, as a quiet room gives."""
        buf = self.left if channel == 0 else self.right
        a = math.exp(-2 * math.pi * cutoff / self.rate)
        y = 0.0
        end = self.n if end_ms is None else self.ms(end_ms)
        for i in range(self.ms(start_ms), end):
            y = a * y + (1 - a) * self.rng.gauss(0.0, 1.0)
            buf[i] += amplitude * y * 8

    def stroke(self, at_ms, level, freq, decay_ms, polarity=1.0, channel=0, attack_ms=0.15, phase=0.0):
        """A decaying oscillation: the drum's answer to one stroke."""
        buf = self.left if channel == 0 else self.right
        start = self.ms(at_ms)
        length = min(self.n - start, int(decay_ms * 8 * self.rate / 1000))
        w = 2 * math.pi * freq / self.rate
        for k in range(length):
            t_ms = k * 1000.0 / self.rate
            env = math.exp(-t_ms / decay_ms) * (1 - math.exp(-t_ms / attack_ms))
            buf[start + k] += polarity * level * env * math.sin(w * k + phase)

    def swell(self, at_ms, level, freq, cycles, channel=0):
        """A rising oscillation: activity that grows before it peaks."""
        buf = self.left if channel == 0 else self.right
        start = self.ms(at_ms)
        length = int(cycles * self.rate / freq)
        w = 2 * math.pi * freq / self.rate
        for k in range(min(length, self.n - start)):
            buf[start + k] += level * (k / length) * math.sin(w * k)

    def write(self, path):
        with open(path, "wb") as out:
            data = []
            for a, b in zip(self.left, self.right):
                data.append(f32(a))
                data.append(f32(b))
            out.write(struct.pack("<%df" % len(data), *data))


def write_take(directory, name, signal, blocks, sets, extra=()):
    audio = name + ".f32"
    signal.write(directory + "/" + audio)
    lines = ["rate %d" % signal.rate, "blocks " + " ".join(str(b) for b in blocks),
             "frames %d" % signal.n, "audio " + audio]
    for sample, index, value in sets:
        lines.append("set %d %d %s" % (sample, index, f32(value).hex()))
    lines += list(extra)
    path = directory + "/" + name + ".take"
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return path


def strokes_score(sig, t0, gain_hint=1.0):
    """The common stroke sequence, starting at t0 ms; returns the end time."""
    t = t0
    # Long-lobed hits (early decision on the first lobe), both polarities.
    for level, pol in ((0.5, 1), (0.3, -1), (0.8, 1), (0.15, -1)):
        sig.stroke(t, level * gain_hint, 140, 25, pol)
        t += 180
    # Short-lobed hits: late decision.
    for level, pol in ((0.4, 1), (0.6, -1)):
        sig.stroke(t, level * gain_hint, 320, 12, pol)
        t += 150
    # Side-sticks: short, bright, both polarities.
    for level, pol in ((0.25, 1), (0.35, -1), (0.1, 1)):
        sig.stroke(t, level * gain_hint, 1100, 4, pol)
        t += 120
    # A long ring whose tail must not retrigger.
    sig.stroke(t, 0.7 * gain_hint, 210, 90, 1)
    t += 420
    # Loud retrigger: a soft stroke, then one four times louder 12 ms later.
    sig.stroke(t, 0.1 * gain_hint, 250, 10, 1)
    sig.stroke(t + 12, 0.45 * gain_hint, 250, 10, -1)
    t += 200
    # A stroke cut short by a much stronger one in its third half-cycle.
    sig.stroke(t, 0.05 * gain_hint, 500, 15, 1)
    sig.stroke(t + 2.4, 0.6 * gain_hint, 500, 15, 1, phase=1.0)
    t += 200
    # Opposite lobe dominating: a small lobe followed by a big one of the other sign.
    sig.stroke(t, 0.08 * gain_hint, 300, 1.0, 1)
    sig.stroke(t + 1.66, 0.5 * gain_hint, 300, 12, -1)
    t += 180
    # A swell out of the noise, then a soft stroke riding on it.
    sig.swell(t, 0.06 * gain_hint, 400, 12)
    sig.stroke(t + 30, 0.04 * gain_hint, 400, 6, 1)
    t += 160
    # A stroke decided on its first lobe, and 5 ms later a louder one that is
    # not loud enough to start a stroke of its own (a scan-length lesson).
    sig.stroke(t, 0.3 * gain_hint, 140, 8, 1)
    sig.stroke(t + 5, 0.4 * gain_hint, 140, 8, 1)
    t += 160
    # Dense sixteenths of mixed strokes.
    for k in range(8):
        kind = k % 3
        freq = (140, 320, 1100)[kind]
        sig.stroke(t, (0.2 + 0.08 * k) * gain_hint, freq, (20, 12, 4)[kind], 1 if k % 2 == 0 else -1)
        t += 83
    return t


def take_auto_input(directory):
    """Auto Input on (the default program): a quiet bed of steady noise first."""
    sig = Signal(3.9, seed=11)
    sig.noise(0.0005)
    sig.noise(0.002, channel=1)
    sig.stroke(200, 0.9, 180, 20, 1, channel=1)
    strokes_score(sig, 700, gain_hint=0.5)
    sets = [(0, kDefaultsApplied, 1.0), (0, kDebug, 1.0)]
    return write_take(directory, "auto_input", sig, [64, 37, 512, 1, 300, 8192], sets)


def take_manual(directory):
    """Auto Input off, a threshold, settings changed along the way."""
    sig = Signal(3.9, seed=12)
    sig.noise(0.0004)
    sig.noise(0.002, channel=1)
    strokes_score(sig, 100)
    sets = [(0, kDefaultsApplied, 1.0), (0, kDebug, 1.0), (0, kCalInput, 0.0), (0, kGain1, 0.25),
            (0, kThresh, 0.004), (0, kShortSS, 0.0003), (0, kLongSS, 0.0006), (0, kNoiseReject, 0.0002),
            (0, kHitCurve, 0.3), (0, kSsCurve, 0.8), (0, kHitMin, 0.1), (0, kHitMax, 0.9),
            (sig.ms(1100), kHitOn, 0.0), (sig.ms(1900), kHitOn, 1.0), (sig.ms(2300), kSsOn, 0.0),
            (sig.ms(2700), kSsOn, 1.0), (sig.ms(2900), kCyclesToScan, 0.5), (sig.ms(3300), kHitDecay, 0.05),
            (sig.ms(3400), kHitMin, 0.95), (sig.ms(3600), kHitMax, 0.3)]
    return write_take(directory, "manual", sig, [128, 77, 1024], sets)


def take_swapped_reset(directory):
    """Auto Input on, phase flipped, channels swapped, a Reset along the way,
    every block one sample long."""
    sig = Signal(3.9, seed=13)
    sig.noise(0.003)
    sig.stroke(900, 0.9, 200, 10, 1)
    right = Signal(3.9, seed=14)
    right.noise(0.0006)
    strokes_score(right, 600, gain_hint=0.7)
    sig.right = right.left
    after = sig.ms(1500) + 1
    sets = [(0, kDefaultsApplied, 1.0), (0, kDebug, 1.0), (0, kSwap, 1.0), (0, kFlipPhase1, 1.0),
            (sig.ms(1500), kReset, 1.0), (after, kSwap, 1.0), (after, kFlipPhase1, 1.0)]
    return write_take(directory, "swapped_reset", sig, [1], sets)


def take_rate48k(directory):
    """48 kHz, Auto Input off with no threshold and gain 1, no diagnostics."""
    sig = Signal(3.6, rate=48000, seed=15)
    sig.noise(0.0003)
    strokes_score(sig, 100, gain_hint=0.8)
    sets = [(0, kDefaultsApplied, 1.0), (0, kCalInput, 0.0), (0, kGain1, 0.0)]
    return write_take(directory, "rate48k", sig, [256, 3], sets)


def take_corners(directory):
    """Auto Input off, gain 1: strokes built to reach the rarer rules (a lobe
    outgrowing the stroke, a re-split on a long loud half-cycle, the noise
    veto, a cancellation after growing activity)."""
    sig = Signal(2.0, seed=16)
    sig.noise(0.0003)
    t = 100
    # A later lobe of more than twice the stroke's peak (reference lobe moves).
    sig.stroke(t, 0.1, 300, 8, 1)
    sig.stroke(t + 3.4, 0.17, 300, 8, 1)
    t += 200
    # A long loud half-cycle after a short weak stroke: re-split.
    sig.stroke(t, 0.1, 1000, 3, 1)
    sig.stroke(t + 1.2, 0.22, 100, 10, 1)
    t += 250
    # A side-stick at the end of a swell: the noise veto makes it a hit.
    sig.swell(t, 0.05, 400, 12)
    sig.stroke(t + 30, 0.25, 1100, 4, 1)
    t += 250
    # Fast decay: a short stroke, a swell inside its hold-off, and a weak
    # stroke just after it: cancelled at its second crossing.
    decay_at, t0 = sig.ms(t - 20), t
    sig.stroke(t, 0.3, 140, 3, 1)
    start = sig.ms(t + 9)
    stop = sig.ms(t + 25.2)
    w = 2 * math.pi * 400 / sig.rate
    for k in range(start, stop + sig.ms(6)):
        ramp = 0.25 * (k - start) / (stop - start) if k < stop else 0.04
        sig.left[k] += ramp * math.sin(w * (k - start))
    t += 250
    sets = [(0, kDefaultsApplied, 1.0), (0, kDebug, 1.0), (0, kCalInput, 0.0), (0, kGain1, 0.0),
            (0, kThresh, 0.002), (0, kShortSS, 0.0003), (0, kLongSS, 0.0006), (0, kNoiseReject, 0.0001),
            (decay_at, kHitDecay, 0.3), (sig.ms(t0 + 200), kHitDecay, 0.02)]
    return write_take(directory, "corners", sig, [100, 441], sets)


def take_random(directory, seed, seconds=4.0):
    """A random take for longer offline runs: random settings, strokes of
    random kind, level, polarity and spacing (some clipping), and random
    parameter changes and Resets between blocks."""
    rng = random.Random(seed)
    rate = rng.choice((44100, 44100, 48000, 96000))
    sig = Signal(seconds, rate=rate, seed=seed)
    auto = rng.random() < 0.5
    sig.noise(rng.choice((0.0002, 0.0005, 0.001)))
    t = 700.0 if auto else rng.uniform(5, 100)
    while t < seconds * 1000 - 50:
        level = rng.choice((rng.uniform(0.01, 0.2), rng.uniform(0.1, 0.9), rng.uniform(0.8, 1.3)))
        freq = rng.choice((rng.uniform(80, 400), rng.uniform(400, 1500), rng.uniform(1500, 4000)))
        pol = rng.choice((1, -1))
        kind = rng.random()
        if kind < 0.1:
            sig.swell(t, level * 0.3, freq, rng.randint(3, 15))
            t += rng.uniform(5, 40)
            sig.stroke(t, level, freq, rng.uniform(2, 30), pol)
        elif kind < 0.2:
            sig.stroke(t, level * 0.3, freq, rng.uniform(1, 10), pol)
            sig.stroke(t + rng.uniform(0.5, 15), level, rng.uniform(80, 2000), rng.uniform(2, 30),
                       rng.choice((1, -1)), phase=rng.uniform(0, 6.3))
        else:
            sig.stroke(t, level, freq, rng.uniform(1, 120), pol, attack_ms=rng.uniform(0.02, 1.0),
                       phase=rng.choice((0.0, rng.uniform(0, 6.3))))
        t += rng.choice((rng.uniform(10, 60), rng.uniform(60, 400)))
    sets = [(0, kDefaultsApplied, 1.0), (0, kDebug, 1.0 if rng.random() < 0.8 else 0.0)]
    if not auto:
        sets += [(0, kCalInput, 0.0), (0, kGain1, rng.uniform(0, 1)), (0, kThresh, rng.uniform(0, 0.02)),
                 (0, kShortSS, rng.uniform(0, 0.002)), (0, kLongSS, rng.uniform(0, 0.004)),
                 (0, kNoiseReject, rng.uniform(0, 0.002))]
    for index in (kHitCurve, kSsCurve, kHitMin, kHitMax, kSsMin, kSsMax, kHitDecay, kCyclesToScan):
        if rng.random() < 0.4:
            sets.append((0, index, rng.uniform(0, 1) if index != kHitDecay else rng.uniform(0, 0.1)))
    changes = [kHitOn, kSsOn, kFlipPhase1, kCyclesToScan, kHitDecay, kThresh, kHitCurve, kReset, kCalInput]
    for _ in range(rng.randint(0, 6)):
        index = rng.choice(changes)
        value = rng.uniform(0, 0.1) if index == kHitDecay else rng.choice((0.0, 1.0, rng.uniform(0, 1)))
        if index == kThresh:
            value = rng.uniform(0, 0.02)
        sets.append((rng.randrange(1, sig.n), index, value))
    sets.sort(key=lambda s: s[0])
    blocks = [rng.choice((1, 7, 64, 100, 256, 512, 1024, 4096)) for _ in range(rng.randint(1, 4))]
    return write_take(directory, "random%d" % seed, sig, blocks, sets)


def take_edges(directory):
    import edge_take
    return edge_take.build(directory)


def take_edges_auto(directory):
    import edge_take
    return edge_take.build_auto_input(directory)


def take_reset_in_block(directory):
    """Auto Input on, large blocks, and a Reset the host asks for while the
    plug-in automates a learned threshold: it is served inside a block, and
    the events after it keep their times from the block's start."""
    sig = Signal(3.9, seed=17)
    sig.noise(0.0005)
    strokes_score(sig, 700, gain_hint=0.5)
    sets = [(0, kDefaultsApplied, 1.0), (0, kDebug, 1.0)]
    return write_take(directory, "reset_in_block", sig, [2048, 333], sets, extra=["reset-on %d 40" % kThresh])


TAKES = {"reset_in_block": take_reset_in_block, "edges": take_edges, "edges_auto": take_edges_auto, "corners": take_corners, "auto_input": take_auto_input, "manual": take_manual, "swapped_reset": take_swapped_reset,
         "rate48k": take_rate48k}


def make_takes(directory, names=None):
    """Writes the CI takes (all, or those named); returns {name: take path}."""
    return {name: make(directory) for name, make in TAKES.items() if names is None or name in names}


if __name__ == "__main__":
    import sys
    for name, path in make_takes(sys.argv[1] if len(sys.argv) > 1 else ".").items():
        print(name, path)
