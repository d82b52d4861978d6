"""A take whose samples sit exactly on the engine's decision edges.

Random audio almost never lands within one rounding step of a comparison, so
a float where a double belongs would pass unnoticed. Here the model itself
finds, by bisection over single-precision values, the smallest sample that
still starts a stroke after a decided one (at several distances into the
decay, and at three times the last level), stroke peaks that sit on velocity
steps, and the clip lamp's edge; each is placed with the float just below it
in a second probe, so that any deviation in those rules changes the streams.
"""

import copy
import math
import struct

import reference_model as rm
import takes

kHitNote = 8


def float_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def bits_float(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def next_down(x):
    return bits_float(float_bits(x) - 1)


def smallest_true(pred, lo, hi):
    """Smallest positive float in (lo, hi] with pred true (pred monotone)."""
    a, b = float_bits(lo), float_bits(hi)
    while b - a > 1:
        mid = (a + b) // 2
        if pred(bits_float(mid)):
            b = mid
        else:
            a = mid
    return bits_float(b)


class Builder:
    """Grows the signal while a model follows it, so probes can ask the model
    what the engine state is at the very sample they are placed at."""

    def __init__(self, rate, sets):
        self.rate = rate
        self.samples = []
        self.model = rm.Model(rate=float(rate))
        for _, index, value in sets:
            self.model.set_parameter(index, value)
        self.sets = list(sets)

    def set(self, index, value):
        """A parameter change by the host before the next sample."""
        value = rm.f(value)
        self.sets.append((len(self.samples), index, value))
        self.model.set_parameter(index, value)

    def push(self, values):
        for v in values:
            v = rm.f(v)
            self.samples.append(v)
            self.model.process_sample(v)
            self.model.eventCount = 0

    def silence(self, ms):
        self.push([0.0] * int(ms * self.rate / 1000))

    def starts_stroke(self, value):
        probe = copy.deepcopy(self.model)
        probe.debug = False
        probe.process_sample(rm.f(value))
        return probe.strokeActive

    def short_stroke(self, peak, lobe):
        """A positive stroke of one lobe of exactly `lobe` samples, a smaller
        opposite lobe, then silence: decided late on the first lobe."""
        self.push([peak * math.sin(math.pi * k / lobe) for k in range(1, lobe)] + [0.0])
        self.push([-0.2 * peak * math.sin(math.pi * k / lobe) for k in range(1, lobe)] + [0.0])

    def lobe_stroke(self, peak, lobe=150):
        """A stroke decided on its first lobe, whose level is exactly `peak`:
        a half-sine with a two-sample plateau at the top, then a smaller
        opposite lobe and silence."""
        half = lobe // 2
        up = [peak * math.sin(math.pi * k / (2 * half)) for k in range(1, half)]
        top = [peak, peak]
        down = list(reversed(up))
        self.push(up + top + down + [0.0])
        self.push([-0.3 * peak * math.sin(math.pi * k / lobe) for k in range(1, lobe)] + [0.0])

    def blip(self, value):
        """One sample of `value` out of silence, then back to silence."""
        self.push([value, value * 0.5, 0.0])


def note_velocity_after(builder, push):
    """Velocity of the first trigger note the model sends after `push` runs
    on a copy of the builder (None if no note)."""
    probe = copy.deepcopy(builder)
    probe.model.debug = False
    before = len(probe.model.out_events)
    push(probe)
    probe.silence(60)
    for _, _, e in probe.model.out_events[before:]:
        if e[0] == 0x90:
            return e[2]
    return None


def build_auto_input(directory):
    """The same kind of edges with Auto Input on: the gain calibrated to a
    first loud stroke, the threshold learned from a noise bed, the wider
    onset margin, hits of negative polarity, side-sticks of positive."""
    rate = 44100
    sets = [(0, takes.kDefaultsApplied, 1.0), (0, takes.kDebug, 1.0)]
    b = Builder(rate, sets)
    bed = takes.Signal(0.75, rate=rate, seed=31)
    bed.noise(0.0005)
    b.push(bed.left)
    m = b.model
    b.lobe_stroke(-0.9)
    b.silence(150)
    # Hit velocity steps, found through the model: the raw peak of a
    # negative stroke that first reaches a velocity, and the float below.
    for target in (60, 90, 115):
        def reaches(x, target=target):
            v = note_velocity_after(b, lambda p: p.lobe_stroke(-x))
            return v is not None and v >= target
        edge = smallest_true(reaches, 0.12, 0.85)
        for level in (edge, next_down(edge)):
            b.lobe_stroke(-level)
            b.silence(150)
    for level, wait_ms in ((-0.5, 30), (-0.4, 70), (0.6, 40), (0.3, 140)):
        b.lobe_stroke(level)
        b.silence(wait_ms)
        b.blip(next_down(smallest_true(b.starts_stroke, 0.0001, 0.99)))
        b.blip(smallest_true(b.starts_stroke, 0.0001, 0.99))
        b.silence(200)
    # Digital silence for more than 500 ms disarms detection: a stroke in it
    # is not heard; after a new noise bed it is.
    b.silence(650)
    b.lobe_stroke(-0.5)
    b.silence(100)
    bed = takes.Signal(0.7, rate=rate, seed=32)
    bed.noise(0.0005)
    b.push(bed.left)
    b.lobe_stroke(-0.5)
    b.silence(100)
    sig = takes.Signal(len(b.samples) / rate, rate=rate)
    sig.n = len(b.samples)
    sig.left = b.samples
    sig.right = [0.0] * sig.n
    return takes.write_take(directory, "edges_auto", sig, [512, 3], b.sets)


def build(directory):
    rate = 44100
    sets = [(0, takes.kDefaultsApplied, 1.0), (0, takes.kDebug, 1.0), (0, takes.kCalInput, 0.0),
            (0, takes.kGain1, 0.0), (0, takes.kThresh, 0.002), (0, takes.kSsOn, 0.0),
            (0, takes.kHitCurve, 0.37), (0, takes.kHitMin, 0.05), (0, takes.kHitMax, 0.95)]
    b = Builder(rate, sets)
    b.silence(30)
    m = b.model
    # Velocity steps: for a few target velocities, the smallest stroke level
    # that reaches it, and the float just below.
    for target in (35, 47, 64, 83, 100, 119):
        edge = smallest_true(lambda x: rm.velocity_curve(x, m.hitMin, m.hitMax, m.hitCurve) >= target,
                             0.1, 0.99)
        for level in (edge, next_down(edge)):
            b.lobe_stroke(level)
            b.silence(120)
    # Onset after a decided stroke, at the edge of the decay envelope, at
    # several times into the decay.
    for level, wait_ms in ((0.5, 30), (0.4, 60), (0.7, 95), (0.3, 180)):
        b.lobe_stroke(level)
        b.silence(wait_ms)
        b.blip(next_down(smallest_true(b.starts_stroke, 0.001, 0.99)))
        b.blip(smallest_true(b.starts_stroke, 0.001, 0.99))
        b.silence(150)
    # Loud retrigger inside the hold-off: exactly three times the last level
    # is not enough, the next float is.
    b.lobe_stroke(0.2)
    b.silence(5)
    three = rm.f(3 * m.lastNoteLevel)
    b.blip(three)
    b.blip(bits_float(float_bits(three) + 1))
    b.silence(150)
    # The side-stick window's edges, compared in double: a window whose
    # lower (then upper) edge lies a hair on the inner side of a lobe's
    # length in ms, while the float nearest that edge equals the length.
    b.set(takes.kSsOn, 1.0)
    lobe = 20
    # The first non-zero sample after silence is itself a crossing, so the
    # lobe measures one sample less than it lasts.
    ms = rm.f(float(rm.f(lobe - 1)) / m.samplesPerMs)
    def param_for(field):
        v = rm.f(field / 1000)
        while rm.f(1000 * v) < field:
            v = bits_float(float_bits(v) + 1)
        while rm.f(1000 * v) > field:
            v = next_down(v)
        return v
    low = smallest_true(lambda x: 0.8 * x >= ms, 0.1, 10.0)
    low = next_down(low)  # 0.8 x just below ms
    high = smallest_true(lambda x: 1.2 * x > ms, 0.1, 10.0)  # 1.2 x just above ms
    for short, long_ in ((low, 5.0), (rm.f(low * 0.5), high), (rm.f(ms * 1.3), 5.0), (0.1, rm.f(ms * 0.7))):
        b.set(takes.kShortSS, param_for(short))
        b.set(takes.kLongSS, param_for(long_))
        b.short_stroke(0.3, lobe)
        b.silence(150)
    b.set(takes.kSsOn, 0.0)
    # The early decision needs a stroke level above 0.1 compared in double:
    # the float nearest 0.1 lies above it and decides early, the one below
    # does not.
    for level in (rm.f(0.1), next_down(rm.f(0.1))):
        b.lobe_stroke(level)
        b.silence(150)
    # With a threshold above the onset margin the trigger level is the edge.
    b.set(takes.kThresh, 0.03)
    for _ in range(2):
        b.blip(next_down(smallest_true(b.starts_stroke, 0.001, 0.99)))
        b.blip(smallest_true(b.starts_stroke, 0.001, 0.99))
        b.silence(150)
    b.set(takes.kThresh, 0.002)
    # Polarity correction of a busy stroke (activity before it, noise reject
    # 0): the opposite lobe must exceed 1.8 times the first, a float product.
    # For this first-lobe level the float product rounds above the exact
    # one, so an opposite lobe of exactly that product does not flip it.
    b.set(takes.kNoiseReject, 0.0)
    k = rm.f(1.8)
    first = 0.2
    while not rm.f(first * k) > first * 1.8:
        first = bits_float(float_bits(first) + 1)
    for opposite in (rm.f(first * k), bits_float(float_bits(rm.f(first * k)) + 1)):
        b.push([0.001, -0.0015, 0.002, -0.0025, 0.003, 0.0])
        up = [first * math.sin(math.pi * j / 40) for j in range(1, 20)]
        b.push(up + [first, first] + list(reversed(up)))
        down = [-opposite * math.sin(math.pi * j / 40) for j in range(1, 20)]
        b.push(down + [-opposite, -opposite] + list(reversed(down)) + [0.0])
        b.silence(150)
    # The clip lamp: the float just below 0.999 keeps it dark, the float
    # nearest 0.999 lights it.
    b.blip(next_down(rm.f(0.999)))
    b.silence(60)
    b.blip(rm.f(0.999))
    b.silence(60)

    sig = takes.Signal(len(b.samples) / rate, rate=rate)
    sig.n = len(b.samples)
    sig.left = b.samples
    sig.right = [0.25] * sig.n
    return takes.write_take(directory, "edges", sig, [256, 1, 97], b.sets)
