// A second-order filter section (direct form I, double precision): the
// high-pass and low-pass sections the band envelopes are made of.
#pragma once

#include <cmath>

// A sample as the refinement takes it: a broken one (NaN, infinite) counts
// as silence and a wild one is limited far beyond full scale, so that one bad
// stretch can neither poison a filter's state for the rest of the take nor
// pass for the loudest stroke of it.
inline double cleanSample(float x) {
    const double v = x;
    if (v >= -8.0 && v <= 8.0) return v;  // every ordinary sample: one well-predicted branch
    if (v > 8.0 && v <= 3.4e38) return 8.0;
    if (v < -8.0 && v >= -3.4e38) return -8.0;
    return 0.0;  // NaN or infinite
}

class Biquad {
public:
    static Biquad highPass(double hz, double rate) { return make(hz, rate, true); }
    static Biquad lowPass(double hz, double rate) { return make(hz, rate, false); }

    // The filter's memory of its last inputs and outputs, so that a take fed
    // in pieces runs through it as one.
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    State state() const { return {x1_, x2_, y1_, y2_}; }
    void setState(const State& s) { x1_ = s.x1, x2_ = s.x2, y1_ = s.y1, y2_ = s.y2; }

    double process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

    // The same for one of several filters of the same input, whose last two
    // inputs the caller keeps once for all of them.
    double processAfter(double x, double x1, double x2) {
        const double y = b0_ * x + b1_ * x1 + b2_ * x2 - a1_ * y1_ - a2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    // Butterworth sections (Q = 1/sqrt 2) by the bilinear transform.
    static Biquad make(double hz, double rate, bool high) {
        Biquad f;
        const double w = 2.0 * 3.141592653589793 * std::fmin(hz, 0.45 * rate) / rate;
        const double c = std::cos(w), alpha = std::sin(w) / (2.0 * 0.7071067811865476), a0 = 1.0 + alpha;
        const double b1 = high ? -(1.0 + c) : (1.0 - c);
        const double b0 = high ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
        f.b0_ = b0 / a0;
        f.b1_ = b1 / a0;
        f.b2_ = b0 / a0;
        f.a1_ = -2.0 * c / a0;
        f.a2_ = (1.0 - alpha) / a0;
        return f;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};
