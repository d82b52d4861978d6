"""Reference model of the plug-in's per-sample rules, written from the rules
alone and kept apart from the C++ engine, so that the two can be held against
each other sample by sample.

Single precision is emulated by rounding every float result through a C float
(ctypes), double arithmetic is Python's own, and powf/logf come from the same
libm the plug-in uses. Only one instance is modelled (the crosstalk level is
this instance's own), no MIDI input, no editor gestures and no defaults file
(takes set the hidden defaults marker first).
"""

import ctypes
import ctypes.util
import math

_libm = ctypes.CDLL(ctypes.util.find_library("m"))
_libm.powf.restype = ctypes.c_float
_libm.powf.argtypes = [ctypes.c_float, ctypes.c_float]
_libm.logf.restype = ctypes.c_float
_libm.logf.argtypes = [ctypes.c_float]
_c_float = ctypes.c_float


def f(x):
    """Round a double to the nearest single-precision value."""
    return _c_float(x).value


powf = _libm.powf
logf = _libm.logf

INF = float("inf")
NAN = float("nan")


def div(a, b):
    """IEEE division: a zero divisor gives an infinity or NaN, never an error."""
    try:
        return a / b
    except ZeroDivisionError:
        if a == 0 or a != a:
            return NAN
        return math.copysign(INF, a) * math.copysign(1.0, b)


def fdiv(a, b):
    return f(div(a, b))


def trunc(x):
    """Float to int32, toward zero, saturating (NaN gives 0)."""
    if x != x:
        return 0
    if x >= 2147483647.0:
        return 2147483647
    if x <= -2147483648.0:
        return -2147483648
    return int(x)


def value_byte(v):
    b = trunc(v) & 0xFF if isinstance(v, float) else v & 0xFF
    if b >= 128:
        b -= 256
    return 2 if b < 2 else b


def extra_byte(v):
    return (trunc(v) if isinstance(v, float) else v) & 0xFF


E_BASE = f(2.71828)

# Parameter indices.
kGain1, kCalInput, kFlipPhase1, kSwap, kHitOn, kHitMin, kHitMax, kHitCurve, kHitNote = range(9)
kSsOn, kSsMin, kSsMax, kSsCurve, kSsNote = range(9, 14)
kGuiHit, kGuiSS, kGuiRst, kGuiVU, kGuiClp, kSaveDefault, kDefaultsApplied, kPreset, kReset = range(14, 23)
kSsScaler, kShortSS, kLongSS, kThresh, kHitDecay, kCyclesToScan, kNoiseReject, kDebug = range(23, 31)


def velocity_of(v):
    return int(float(f(f(126 * v) + 1)) + 0.5)


def note_of(v):
    return int(float(f(127 * v)) + 0.5)


def scan_of(v):
    # Never shorter than the knob's shortest scan: 2 half-cycles.
    return max(2, int(float(f(f(8 * v) + 2)) + 0.5))


def velocity_curve(x, lo, hi, c):
    exponent = fdiv(1, f(float(f(3 * c)) + 0.3))
    p = powf(x, exponent)
    v = trunc(f(f(p * f(hi - lo)) + lo))
    if v < lo:
        v = lo
    if v > hi:
        v = hi
    return v


class Model:
    def __init__(self, rate=44100.0, has_editor=True):
        self.has_editor = has_editor
        self.out_automation = []  # (kind, block start, index, value)
        self.out_events = []  # (absolute time, production order, bytes tuple)
        self._order = 0
        self.in_process = False
        self.block_start = 0
        self.block_index = 0  # samples of the block so far, for event times
        self.sample = 0
        self.shared_note_level = 0
        self.reset_marks = []  # (end of the block of a Reset, events made before it)
        self.reset_on = [-1, 0]  # the host asks for a Reset inside this automation call
        # Construction: hitNote, ssNote, noise floor, ... then reset, then program 0.
        self.hitNote = 38
        self.ssNote = 37
        self.noiseReject = 0.0
        self.debug = False
        self.defaultsApplied = False
        self.defaultsChecked = False
        self.saveTimer = 0
        self.halfCycleSamples = 0
        self.noiseFloor = f(0.003)
        self.peakGrowth = 0.0
        self.crosstalkGate = False
        self.ownNoteSent = False
        self.crosstalkRatio = f(0.1)
        self.eventCount = 0
        self.samplesPerMs = 0.0
        self.program = [1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.5, f(38 / 127), 1.0, 0.0, 1.0, 0.5,
                        f(37 / 127), 1.0, 0.0, 0.0, 0.0, f(0.02), 0.0, 0.0]
        self.reset_engine()
        self.strokeStartPos = 0
        self.lastNoteLevel = 0.0
        self.apply_program(automate_to=None)
        # The host switches it on.
        self.samplesPerMs = float(f(rate)) / 1000.0

    # ---------------------------------------------------------------- state
    def reset_engine(self):
        self.prevSample = 0.0
        self.slope = 0.0
        self.prevSlope = 0.0
        self.halfCyclePeaks = [0.0] * 14
        self.halfCycleLengths = [0] * 20
        self.valleyPos = [0] * 5
        self.valleyLevel = [0.0] * 5
        self.saveDefaultPending = False
        self.resetPending = False
        self.calInput = True
        self.inputGain = 5.0
        self.ssGain = 12.0
        self.calPeak = 0.0
        self.ssCalPeak = 0.0
        self.thresh = 0.0
        self.swapInputs = False
        self.flipPhase = False
        self.hitOn = True
        self.hitMin, self.hitMax, self.hitCurve = 1, 127, 0.5
        self.ssOn = True
        self.ssMin, self.ssMax, self.ssCurve = 1, 127, 0.5
        self.shortSS = 0.0
        self.longSS = 0.0
        self.decayCoeff = f(-0.02)
        self.cyclesToScan = 2
        self.vuLevel = 0.0
        self.vuHoldSamples = 0
        self.clipShown = False
        self.clipHoldSamples = 0
        self.blockPos = 0
        self.samplesSinceNote = 0
        self.samplesSinceStroke = 0
        self.strokeActive = False
        self.strokeJustStarted = False
        self.strokeStartPos = 0
        self.strokeHalfCycles = 0
        self.slowHalfCycles = 0
        self.strokePeak = 0.0
        self.firstLobePeak = 0.0
        self.strokeDirection = 0.0
        self.refLobe = 0
        self.resplitDone = False
        self.peakTime = 0.0
        self.lastNoteLevel = 0.0
        self.decaySlowCount = 0
        self.decayFastCount = 0
        self.armed = False
        self.thruNoteActive = False
        self.thruHoldSamples = 0

    # program field for a parameter index
    _PROGRAM_FIELD = {kGain1: 0, kFlipPhase1: 1, kCalInput: 2, kSwap: 3, kHitOn: 4, kHitMin: 5,
                      kHitMax: 6, kHitCurve: 7, kHitNote: 8, kSsOn: 9, kSsMin: 10, kSsMax: 11,
                      kSsCurve: 12, kSsNote: 13, kSsScaler: 14, kShortSS: 15, kLongSS: 16,
                      kThresh: 17, kHitDecay: 18, kCyclesToScan: 19, kNoiseReject: 20}

    def apply_program(self, automate_to):
        p = self.program
        for index in (kGain1, kFlipPhase1, kSwap):
            self.set_parameter(index, p[self._PROGRAM_FIELD[index]])
        cal = p[2]
        if p[0] < 1.0 and cal > 0.5:
            cal = 0.0
        self.set_parameter(kCalInput, cal)
        for index in list(range(4, 14)) + list(range(23, 30)):
            self.set_parameter(index, p[self._PROGRAM_FIELD[index]])

    def automate(self, index, value):
        value = f(value)
        self.set_parameter(index, value)
        self.out_automation.append(("A" if self.in_process else "H", self.block_start, index, value))
        if self.in_process and index == self.reset_on[0]:
            self.reset_on[1] -= 1
            if self.reset_on[1] == 0:
                self.set_parameter(kReset, 1.0)

    def set_parameter(self, index, v):
        v = f(v)
        prog = self.program
        if index == kGain1:
            self.inputGain = f(1 + f(4 * v))
            self.calPeak = fdiv(1, f(1 + f(4 * v)))
        elif index == kCalInput:
            if v > 0.5:
                self.calInput = True
                self.armed = False
                for i, val in ((kNoiseReject, 0.0), (kShortSS, 0.0), (kLongSS, 0.0), (kCyclesToScan, 0.0),
                               (kHitDecay, 0.02), (kGain1, 1.0), (kSsScaler, 1.0)):
                    self.automate(i, val)
            else:
                self.calInput = False
        elif index == kFlipPhase1:
            self.flipPhase = v > 0.5
        elif index == kSwap:
            self.swapInputs = v > 0.5
        elif index == kHitOn:
            self.hitOn = v > 0.5
        elif index == kHitMin:
            self.hitMin = velocity_of(v)
            if self.hitMax < self.hitMin:
                self.hitMax = min(self.hitMin, 127)
                g = f((self.hitMax - 1) / 126)
                prog[6] = g
                self.automate(kHitMax, g)
        elif index == kHitMax:
            self.hitMax = velocity_of(v)
            if self.hitMax < self.hitMin:
                self.hitMin = max(self.hitMax, 1)
                g = f((self.hitMin - 1) / 126)
                prog[5] = g
                self.automate(kHitMin, g)
        elif index == kHitCurve:
            self.hitCurve = v
        elif index == kHitNote:
            self.hitNote = note_of(v)
        elif index == kSsOn:
            self.ssOn = v > 0.5
        elif index == kSsMin:
            self.ssMin = velocity_of(v)
            if self.ssMax < self.ssMin:
                self.ssMax = min(self.ssMin, 127)
                prog[11] = f((self.ssMax - 1) / 126)
        elif index == kSsMax:
            self.ssMax = velocity_of(v)
            if self.ssMax < self.ssMin:
                self.ssMin = max(self.ssMax, 1)
                prog[10] = f((self.ssMin - 1) / 126)
        elif index == kSsCurve:
            self.ssCurve = v
        elif index == kSsNote:
            self.ssNote = note_of(v)
        elif index == kSaveDefault:
            if v > 0.5:
                self.saveDefaultPending = True
        elif index == kDefaultsApplied:
            if v > 0.5:
                self.defaultsApplied = True
        elif index == kReset:
            if v > 0.5:
                self.resetPending = True
        elif index == kSsScaler:
            self.ssGain = f(1 + f(11 * v))
            self.ssCalPeak = fdiv(1, f(1 + f(11 * v)))
        elif index == kShortSS:
            self.shortSS = f(1000 * v)
        elif index == kLongSS:
            self.longSS = f(1000 * v)
        elif index == kThresh:
            self.thresh = v
        elif index == kHitDecay:
            self.decayCoeff = -v
        elif index == kCyclesToScan:
            self.cyclesToScan = scan_of(v)
        elif index == kNoiseReject:
            self.noiseReject = f(1000 * v)
        elif index == kDebug:
            self.debug = v > 0.5
        if index in self._PROGRAM_FIELD and index not in (kCalInput,):
            prog[self._PROGRAM_FIELD[index]] = v
        elif index == kCalInput:
            prog[2] = v

    def get_parameter(self, index):
        if index == kGain1:
            return f(f(self.inputGain - 1) * f(0.25))
        if index == kCalInput:
            return 1.0 if self.calInput else 0.0
        if index == kFlipPhase1:
            return 1.0 if self.flipPhase else 0.0
        if index == kSwap:
            return 1.0 if self.swapInputs else 0.0
        if index == kHitOn:
            return 1.0 if self.hitOn else 0.0
        if index == kHitMin:
            return fdiv(self.hitMin - 1, 126)
        if index == kHitMax:
            return fdiv(self.hitMax - 1, 126)
        if index == kHitCurve:
            return self.hitCurve
        if index == kHitNote:
            return fdiv(self.hitNote, 127)
        if index == kSsOn:
            return 1.0 if self.ssOn else 0.0
        if index == kSsMin:
            return fdiv(self.ssMin - 1, 126)
        if index == kSsMax:
            return fdiv(self.ssMax - 1, 126)
        if index == kSsCurve:
            return self.ssCurve
        if index == kSsNote:
            return fdiv(self.ssNote, 127)
        if index == kSaveDefault:
            return 1.0 if self.saveDefaultPending else 0.0
        return 0.0

    # ---------------------------------------------------------------- output
    def queue_pair(self, note, vel, extra):
        if self.eventCount >= 28:
            return False
        on_time = self.block_start + self.block_index
        off_time = self.block_start + int(self.samplesPerMs * 50.0 + self.block_index)
        self.out_events.append((on_time, self._order, (0x90, note & 0x7F, vel & 0xFF, 0, extra, 0)))
        self.out_events.append((off_time, self._order + 1, (0x80, note & 0x7F, vel & 0xFF, 0, extra, 0)))
        self._order += 2
        self.eventCount += 2
        return True

    def queue_note(self, note, vel):
        self.queue_pair(note, vel, 0)

    def diag(self, code, value, extra=0):
        if self.debug:
            self.queue_pair(code, value_byte(value), extra_byte(extra))

    # ---------------------------------------------------------------- block
    def process_block(self, left, right):
        self.in_process = True
        self.blockPos = 0
        if self.samplesSinceNote > 100000000:
            self.samplesSinceNote = 400
        if self.samplesSinceStroke > 100000000:
            self.samplesSinceStroke = 400
        self.block_index = 0
        self.block_end = self.block_start + len(left)
        for i in range(len(left)):
            self.block_index = i + 1
            self.process_sample(right[i] if self.swapInputs else left[i])
            self.sample += 1
        self.in_process = False
        self.block_start += len(left)

    def process_sample(self, x):
        spm = self.samplesPerMs
        if x != x or x in (INF, -INF):
            x = 0.0
        # 2. gain calibration
        if self.calInput:
            a = abs(x)
            if a > self.calPeak:
                self.calPeak = a
                g = fdiv(1, a)
                if g > 5.0:
                    g = 5.0
                elif g < 1.0:
                    g = 1.0
                self.inputGain = g
                self.automate(kGain1, f(f(g - 1) * f(0.25)))
        # 3. noise floor
        self.noiseFloor = f(0.003 / self.inputGain)
        # 4. phase and gain
        if self.flipPhase:
            x = -x
        s = f(x * self.inputGain)
        level = abs(s)
        # 5. VU meter: editor only, nothing reaches the host.
        # 6. clip lamp
        if not self.clipShown:
            if float(fdiv(level, self.inputGain)) > 0.999:
                self.automate(kGuiClp, 1.0)
                self.clipShown = True
                self.clipHoldSamples = 0
        else:
            self.clipHoldSamples += 1
            if float(self.clipHoldSamples) > spm * 10000.0:
                self.automate(kGuiClp, 0.0)
                self.clipShown = False
        # 7. reset request
        if self.resetPending:
            self.resetPending = False
            self.reset_engine()
            # Events held back for later blocks are not lost: they all go out
            # in the next block (run_take places them, knowing its length).
            self.reset_marks.append((self.block_end, len(self.out_events)))
            if self.has_editor:
                for i in range(20):
                    self.automate(i, self.get_parameter(i))
            # The host is told the press is over, editor or not.
            self.automate(kReset, 0.0)
        # 8. startup check (the takes set the marker, so no file is read)
        if not self.defaultsChecked and self.samplesSinceNote > 1000:
            self.defaultsChecked = True
            if not self.defaultsApplied:
                raise RuntimeError("the model does not read the defaults file; set parameter 20 first")
            self.set_parameter(kDefaultsApplied, 1.0)
        # 9. save request
        if self.saveDefaultPending:
            self.saveTimer += 1
            if float(self.saveTimer) > spm * 900.0:
                self.saveDefaultPending = False
                self.saveTimer = 0
                self.automate(kSaveDefault, 0.0)
        # 10. counters
        self.blockPos += 1
        self.halfCycleSamples += 1
        if not self.strokeActive:
            self.samplesSinceNote += 1
            self.samplesSinceStroke += 1
        self.update_crosstalk()

        # 11. slope and valleys
        slope = f(s - self.prevSample)
        self.slope = slope
        if f(slope * self.prevSlope) < 0 and f(slope * s) > 0:
            self.valleyPos = [self.halfCycleSamples] + self.valleyPos[:4]
            self.valleyLevel = [level] + self.valleyLevel[:4]

        # 12. zero crossing
        p = self.prevSample
        crossing = (p <= 0 and s >= 0) or (p >= 0 and s <= 0)
        if crossing:
            self.zero_crossing()

        # 13. half-cycle peak
        if level > self.halfCyclePeaks[0]:
            self.halfCyclePeaks[0] = level
            self.peakTime = f(self.samplesSinceStroke / spm)

        # 14. onset, then the scanner
        if not self.strokeActive:
            if self.armed and level > f(f(self.thresh * self.inputGain) + self.noiseFloor) \
                    and self.onset_qualifies(s) and f(s * slope) > 0:
                self.strokeActive = True
                self.strokeJustStarted = True
                self.strokeHalfCycles = 0
                self.strokeStartPos = self.halfCycleSamples
                if s < 0:
                    self.diag(1, self.halfCycleSamples)
                elif s > 0:
                    self.diag(2, self.halfCycleSamples)
        if self.strokeActive:
            self.scan(s, level, crossing)

        # 15. end of sample
        self.prevSample = s
        self.prevSlope = self.slope
        self.eventCount = 0

    def update_crosstalk(self):
        limit = int(self.samplesPerMs) * 80
        if self.thruNoteActive:
            self.thruHoldSamples += 1
        if self.thruHoldSamples > limit:
            self.shared_note_level = 0
            self.thruNoteActive = False
            self.thruHoldSamples = 0
        if self.samplesSinceStroke == limit:
            self.shared_note_level = 0
            self.ownNoteSent = False
            self.crosstalkGate = False
        elif self.shared_note_level != 0:
            self.crosstalkGate = not self.ownNoteSent
        elif not self.ownNoteSent:
            self.crosstalkGate = False

    # ---------------------------------------------------------------- 2.2
    def trigger_level(self):
        return f(f(self.thresh * self.inputGain) + self.noiseFloor)

    def lobe_start(self, n, peak):
        if self.strokeJustStarted:
            self.strokeJustStarted = False
            if self.strokeStartPos > n // 3 and peak > f(5 * self.trigger_level()):
                return self.strokeStartPos
            for pos in self.valleyPos:
                if pos < self.strokeStartPos:
                    return pos
            return 0
        for k in range(5):
            pos = self.valleyPos[k]
            if pos != 0 and pos < n:
                return trunc(f(f(1 - fdiv(self.valleyLevel[k], peak)) * pos))
        return 0

    def lobe_end(self, n, peak, start):
        if start < n and all(p != 0 for p in self.valleyPos) and self.valleyPos[0] == n:
            inner = f(f(1 - fdiv(self.valleyLevel[0], peak)) * n)
            return trunc(f(n - f(n - inner)))
        return n

    def zero_crossing(self):
        n = self.halfCycleSamples
        peak = self.halfCyclePeaks[0]
        a = self.lobe_start(n, peak)
        b = self.lobe_end(n, peak, a)
        if self.strokeActive:
            self.diag(19, a, b)
        self.halfCycleLengths = [b - a] + self.halfCycleLengths[:19]
        self.halfCycleSamples = 0
        self.valleyPos = [0] * 5
        self.valleyLevel = [0.0] * 5
        self.halfCyclePeaks = [0.0] + self.halfCyclePeaks[:13]
        if not self.calInput:
            self.armed = True
        elif not self.strokeActive and self.samplesSinceNote / self.samplesPerMs > 500:
            self.learn_noise_threshold()
        if not self.strokeActive:
            g = 0.0
            pk = self.halfCyclePeaks
            for i in range(9, 0, -1):
                d = f(pk[i] - pk[i + 2])
                if d > 0:
                    g = f(g + d)
            self.peakGrowth = g
        if self.calInput and not self.strokeActive:
            self.learn_scan_and_decay()

    def learn_noise_threshold(self):
        total = 0.0
        largest = 0.0
        for entry in self.halfCyclePeaks:
            v = fdiv(entry, self.inputGain)
            total = f(total + v)
            if v > largest:
                largest = v
        mean = fdiv(total, 14)
        if largest > 0.000001 and fdiv(largest, mean) < 2.0:
            self.automate(kThresh, largest)
            self.armed = True
        if largest < 0.000001:
            self.armed = False

    def envelope(self, t):
        return f(f(f(powf(E_BASE, f(t * self.decayCoeff)) * self.lastNoteLevel)
                   + f(self.thresh * self.inputGain)) + self.noiseFloor)

    def learn_scan_and_decay(self):
        tS = f(self.samplesSinceStroke / self.samplesPerMs)
        if not (tS > f(0.01) and tS < 300):
            return
        tp = self.peakTime
        p1 = self.halfCyclePeaks[1]
        L0 = self.lastNoteLevel
        th = f(self.thresh * self.inputGain)
        nf = self.noiseFloor
        M = self.envelope(tp)
        N = f(M - p1)
        R = fdiv(N, M)
        arg = f(f(fdiv(p1, L0) - th) - nf)
        d = fdiv(f(-logf(arg)), tp)
        if tS < 10 and p1 > L0 * 1.15 and L0 != 0:
            v = f(f(self.cyclesToScan - 1) * f(0.125))
            if v > 1.0:
                v = 1.0
            self.automate(kCyclesToScan, v)
            return
        if N < 0 and 0.015 < d < 0.1 and abs(N) > 0.015:
            self.diag(23, f(f(p1 * 300) - f(M * 300)), f(self.decayCoeff * 1000))
            if abs(R) > 0.2:
                self.decayFastCount += 1
            else:
                self.decayFastCount = 0
            if self.decayFastCount > 0:
                self.automate(kHitDecay, d)
                self.decayFastCount = 0
        if N > 0 and 0.015 < d < 0.1 and abs(N) > 0.03:
            self.diag(22, f(f(M * 300) - f(p1 * 300)), 0)
            if abs(R) > 0.3:
                self.decaySlowCount += 1
            else:
                self.decaySlowCount = 0
            if self.decaySlowCount > 10:
                self.automate(kHitDecay, f(f(d - f(3 * self.decayCoeff)) * f(0.25)))
                self.decaySlowCount = 0

    def end_stroke(self):
        self.strokeActive = False
        self.diag(17, f(self.strokePeak * 100), 0)
        self.strokePeak = 0.0
        self.strokeDirection = 0.0
        self.firstLobePeak = 0.0
        self.samplesSinceNote = 0
        self.samplesSinceStroke = 0
        self.strokeHalfCycles = 0
        self.slowHalfCycles = 0
        self.resplitDone = False
        self.refLobe = 0
        self.peakTime = 0.0
        self.decaySlowCount = 0
        self.decayFastCount = 0

    # ---------------------------------------------------------------- 3.1
    def onset_qualifies(self, s):
        a = f(abs(s))
        if self.lastNoteLevel > 0 and a > f(3 * self.lastNoteLevel):
            return True
        t = f(float(f(self.samplesSinceNote)) / self.samplesPerMs)
        if t < 25:
            return False
        th = f(self.thresh * self.inputGain)
        env = f(f(f(powf(E_BASE, f(t * self.decayCoeff)) * self.lastNoteLevel) + th) + self.noiseFloor)
        if a <= env:
            return False
        excess = f(f(f(a - env) + th) + self.noiseFloor)
        return excess > (0.05 if self.calInput else 0.015)

    # ---------------------------------------------------------------- 2.3
    def scan(self, s, level, crossing):
        spm = self.samplesPerMs
        if self.strokeDirection == 0:
            self.strokeDirection = self.slope
        new_half = False
        if self.halfCycleSamples == 0 and not self.strokeJustStarted:
            self.strokeHalfCycles += 1
            new_half = True
        h = self.strokeHalfCycles
        turning = f(self.slope * self.prevSlope) <= 0
        lengths = self.halfCycleLengths
        if h == 0:
            if turning and level > self.strokePeak:
                self.strokePeak = level
            return
        if h == 1:
            if new_half and lengths[0] > spm * 3 and self.strokePeak > 0.1:
                self.decide_early()
                return
            if level > self.strokePeak:
                if self.firstLobePeak == 0:
                    self.firstLobePeak = self.strokePeak
                    self.diag(5, self.halfCycleSamples)
                self.strokePeak = level
            if turning and self.firstLobePeak != 0:
                q = fdiv(fdiv(self.peakGrowth, self.strokePeak), self.inputGain)
                busy = q > self.noiseReject * 1.5
                kNeg = 2.5 if busy else 3.0
                kPos = f(1.8) if busy else 4.5
                d = self.strokeDirection
                opposite = f(d * s) < 0
                if (d < 0 and level > f(self.firstLobePeak * kNeg) and opposite) or \
                        (d > 0 and level > f(self.firstLobePeak * kPos) and opposite):
                    value = trunc(fdiv(f(level * 10), self.firstLobePeak)) + (70 if d > 0 else 0)
                    self.diag(14, value, f(self.peakGrowth * 1000))
                    self.refLobe = 1
                    self.strokeDirection = -d
            if self.halfCycleSamples > lengths[0] and self.strokeDirection < 0 and lengths[0] > spm * 2.5:
                self.decide_early()
            return
        # h >= 2
        if h == 2 and new_half:
            if self.peakGrowth > 0.2 and self.strokeDirection > 0 and self.strokePeak < 0.05:
                self.end_stroke()
                self.samplesSinceNote = int(spm * 104.0)
                self.diag(13, f(self.peakGrowth * 1000), 0)
                return
        if self.refLobe != h and not self.resplitDone:
            ref = lengths[h - 1 - self.refLobe]
            if self.halfCycleSamples > ref * 2.5 and self.halfCyclePeaks[0] > f(self.strokePeak * 2):
                if f(self.strokeDirection * s) < 0:
                    self.strokeDirection = -self.strokeDirection
                self.refLobe = h
                self.diag(7, h)
                self.resplitDone = True
        if crossing:
            p1 = self.halfCyclePeaks[1]
            if p1 > self.strokePeak:
                if p1 > f(self.strokePeak * 2):
                    self.refLobe = h - 1
                    self.diag(21, fdiv(f(p1 * 10), self.strokePeak))
                self.slowHalfCycles = 0
                self.strokePeak = p1
            elif lengths[0] > spm * 0.15:
                self.slowHalfCycles += 1
                self.diag(15, h)
        if level > f(self.strokePeak * 3):
            hh = self.strokeHalfCycles
            self.end_stroke()
            self.diag(6, hh)
            self.samplesSinceNote = int(spm * 104.0)
            return
        c = self.cyclesToScan
        if self.slowHalfCycles > c or h > (c + 5) + c * 0.5 or h > 19:
            self.diag(8, lengths[h - 1])
            if self.refLobe == h:
                length = self.halfCycleSamples
            else:
                length = lengths[h - 1 - self.refLobe]
            r = self.check_side_stick(length)
            self.decide_note(self.strokePeak, length, r)

    def decide_early(self):
        length = self.halfCycleLengths[0]
        r = self.check_side_stick(length)
        self.decide_note(self.strokePeak, length, r)
        self.end_stroke()

    # ---------------------------------------------------------------- 3.2
    def check_side_stick(self, length):
        ms = f(float(f(length)) / self.samplesPerMs)
        if self.calInput:
            if self.shortSS == 0 and self.longSS == 0:
                self.automate(kLongSS, fdiv(ms, 1000))
                self.automate(kShortSS, fdiv(ms, 1000))
            if self.strokePeak > 0.08:
                r = fdiv(fdiv(self.peakGrowth, self.strokePeak), self.inputGain)
                if r > self.noiseReject:
                    self.automate(kNoiseReject, fdiv(r, 1000))
            if ms > self.longSS:
                self.automate(kLongSS, fdiv(ms, 1000))
            if self.shortSS > ms:
                self.automate(kShortSS, fdiv(ms, 1000))
        if self.strokeDirection < 0:
            self.diag(18, 2, 2)
            return False
        if self.shortSS == self.longSS:
            self.diag(18, 100, 6)
            return True
        if ms > 0.8 * self.shortSS and ms < 1.2 * self.longSS:
            self.diag(18, 100, 5)
            return True
        self.diag(18, 2, 5)
        return False

    def decide_note(self, level, length, flag):
        self.lastNoteLevel = level
        self.diag(10, f(level * 100), 0)
        self.diag(4, f(self.peakGrowth * 10000), f(self.peakGrowth * 1000))
        if not self.calInput and flag:
            q = fdiv(fdiv(self.peakGrowth, self.strokePeak), self.inputGain)
            if q > 1.5 * self.noiseReject:
                self.diag(7, f(self.peakGrowth * 1000), fdiv(self.strokePeak, self.inputGain))
                flag = False
        if self.ssOn and flag:
            x = fdiv(self.strokePeak, self.inputGain)
            if x > self.ssCalPeak and self.calInput:
                self.ssCalPeak = x
                g = fdiv(1, x)
                if g > 12:
                    g = 12.0
                if g < 1:
                    g = 1.0
                self.ssGain = g
                self.automate(kSsScaler, fdiv(f(g - 1), 11))
            vel = velocity_curve(f(x * self.ssGain), self.ssMin, self.ssMax, self.ssCurve)
            if self.crosstalkGate:
                if fdiv(x, self.ssCalPeak) > fdiv(f(self.shared_note_level * self.crosstalkRatio), 127):
                    self.queue_note(self.ssNote, vel)
            else:
                self.queue_note(self.ssNote, vel)
                self.ownNoteSent = True
                self.shared_note_level = trunc(f(x * 127))
        else:
            vel = velocity_curve(self.strokePeak, self.hitMin, self.hitMax, self.hitCurve)
            if self.hitOn:
                if self.crosstalkGate:
                    if level > self.crosstalkRatio:
                        self.queue_note(self.hitNote, vel)
                else:
                    self.queue_note(self.hitNote, vel)
                    self.ownNoteSent = level != 0
                    self.shared_note_level = 1
        self.diag(11, length & 0xFF, 0)
        self.end_stroke()


def block_schedule(frames, blocks, sets):
    """The block cuts the driver makes: sizes in turn, cut at parameter sets.
    Yields (start, length, sets applied before the block)."""
    pos = 0
    k = 0
    nxt = 0
    sets = sorted(sets, key=lambda s: s[0])
    while pos < frames:
        before = []
        while nxt < len(sets) and sets[nxt][0] <= pos:
            before.append(sets[nxt])
            nxt += 1
        length = blocks[k % len(blocks)]
        k += 1
        length = min(length, frames - pos)
        if nxt < len(sets) and sets[nxt][0] < pos + length:
            length = sets[nxt][0] - pos
        yield pos, length, before
        pos += length


def run_take(take, left, right, has_editor=True):
    """Runs a take through the model; returns (automation lines, MIDI lines)."""
    m = Model(rate=take["rate"], has_editor=has_editor)
    m.reset_on = list(take.get("reset_on", (-1, 0)))
    block_length = {}
    for start, length, before in block_schedule(take["frames"], take["blocks"], take["sets"]):
        block_length[start] = length
        m.block_start = start
        for _, index, value in before:
            m.set_parameter(index, value)
        m.process_block(left[start:start + length], right[start:start + length])
    # After a Reset every event still held back is handed over in the next
    # block: at its own time when that lies in the block, else at its start.
    events = m.out_events
    for end, count in m.reset_marks:
        last = end + block_length.get(end, 0)
        events[:count] = [(end if t >= last else t, o, b) for t, o, b in events[:count]]
    frames = take["frames"]
    events = sorted((e for e in m.out_events if e[0] < frames), key=lambda e: (e[0], e[1]))
    return m.out_automation, events
