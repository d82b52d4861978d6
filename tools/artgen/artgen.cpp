// Draws the editor's 18 pictures into a folder (the repository's resources/).
//   artgen <output folder> <font folder>
// Everything is computed, nothing random: the same sources give the same files.
#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"
#include "text.h"

namespace {

constexpr float kPi = 3.14159265f;

const Rgba kOrange = rgb(255, 126, 8);
const Rgba kCyan = rgb(60, 205, 255);
const Rgba kCaption = rgb(138, 141, 150);
const Rgba kTitle = rgb(222, 224, 230);

// Set once by main before anything is drawn. save() puts a slash between it and the file name.
std::string outDir;
// Counted by save() and read once at the end of main, so one picture that cannot be written does
// not stop the others.
int failures = 0;

void save(const Canvas& c, const char* name) {
    if (!c.writePng(outDir + "/" + name)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", name);
        ++failures;
    }
}

// Small deterministic noise for brushed and grainy surfaces.
float noise(int x, int y) {
    // The multiplication must wrap, so the coordinates become unsigned first; overflow in signed
    // ints would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits become a value from -0.5 to 0.5, centred on zero so that adding it leaves
    // the mean brightness alone. A caller's factor is the full swing: 0.02 gives at most 0.01 up
    // or down.
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f - 0.5f;
}

// ---- knobs ----------------------------------------------------------------

// A dark machined knob with a light pointer; angle in degrees from the top.
void drawKnobBody(Canvas& c, float cx, float cy, float r, float angle) {
    // Drop shadow, then body with a light from the top left.
    c.fill(circle(cx + 0.6f, cy + 1.2f, r + 0.6f), rgb(0, 0, 0, 0.55f));
    // The light's centre lies 0.78 r from the knob's centre, so the far rim is 1.78 r away from
    // it. With a gradient radius of 2 r the shade is still falling there and shows no flat dark
    // patch.
    c.fill(circle(cx, cy, r), radial(cx - r * 0.5f, cy - r * 0.6f, r * 2.0f, rgb(108, 110, 118), rgb(26, 27, 31)));
    c.fill(ring(cx, cy, r - 0.5f, 0.5f), rgb(8, 8, 10, 0.9f));
    // The face: a slightly raised disc with a soft sheen.
    const float face = r * 0.74f;
    c.fill(circle(cx, cy, face), radial(cx - face * 0.4f, cy - face * 0.5f, face * 1.8f, rgb(74, 76, 82), rgb(34, 35, 39)));
    c.fill(ring(cx, cy, face, 0.45f), rgb(120, 122, 130, 0.35f));
    // Pointer.
    const float rad = angle * kPi / 180.0f;
    // Zero degrees points up and y grows downwards, hence sine for x and minus cosine for y: 90
    // degrees gives (1, 0), to the right.
    const float sx = std::sin(rad), sy = -std::cos(rad);
    const float inner = r * 0.28f, outer = r * 0.86f;
    const float half = r > 10 ? 1.05f : 0.85f;
    c.fill(segment(cx + sx * inner, cy + sy * inner, cx + sx * outer, cy + sy * outer, half + 0.6f), rgb(0, 0, 0, 0.5f));
    c.fill(segment(cx + sx * inner, cy + sy * inner, cx + sx * outer, cy + sy * outer, half), rgb(246, 240, 232));
}

// Stacks 90 frames from top to bottom, each `pitch` rows below the last. `pictureW` sets only the
// strip's width: a 22-pixel frame in a 23-pixel strip leaves the last column transparent.
void knobStrip(const char* name, int frameW, int pitch, int pictureW, float r, bool withArc) {
    Canvas strip(pictureW, pitch * 90);
    for (int i = 0; i < 90; ++i) {
        // Each frame has its own canvas, so soft edges are clipped at its border and cannot run
        // into the next frame.
        Canvas f(frameW, frameW);
        // Dividing by 89, not 90, makes the last frame reach exactly 1: frame 0 stands at -135
        // degrees and frame 89 at +135.
        const float v = i / 89.0f;
        const float angle = -135.0f + 270.0f * v;
        const float cx = frameW * 0.5f, cy = frameW * 0.5f;
        if (withArc) {
            // The margin leaves room for the widest arc: a 34-pixel frame gives a radius of 15.4,
            // and with the half width of 1.4 it ends at 16.8, inside the 17 available.
            const float ar = frameW * 0.5f - 1.6f;
            f.fill(arc(cx, cy, ar, 1.1f, -135.0f, 135.0f), rgb(16, 16, 18));
            f.fill(arc(cx, cy, ar, 0.6f, -135.0f, 135.0f), rgb(58, 60, 66));
            // An arc has round caps, so even one of zero length would leave an orange dot at the
            // start. The lowest frame therefore draws none.
            if (v > 0.0f) {
                f.fill(arc(cx, cy, ar, 1.4f, -135.0f, angle), withAlpha(kOrange, 0.35f));
                f.fill(arc(cx, cy, ar, 0.85f, -135.0f, angle), kOrange);
            }
        }
        drawKnobBody(f, cx, cy, r, angle);
        strip.draw(f, 0, i * pitch);
    }
    save(strip, name);
}

// The plate behind the gain knob: a recessed ring with a scale of ticks.
void knobPlate() {
    Canvas c(33, 33);
    const float cx = 16.0f, cy = 17.0f;  // the gain knob's centre on this plate
    c.fill(circle(cx, cy, 15.5f), radial(cx, cy - 4, 18, rgb(20, 20, 23), rgb(12, 12, 14)));
    c.fill(ring(cx, cy, 15.5f, 0.5f), rgb(70, 72, 78, 0.6f));
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks 27 degrees apart cover -135 to +135, the sweep of the pointer in
        // knobStrip(). Change both together.
        const float a = (-135.0f + 27.0f * i) * kPi / 180.0f;
        // Ticks 0, 5 and 10 (both ends and the top) start further in and are brighter; all end at
        // the same radius.
        const float r0 = (i % 5 == 0) ? 11.6f : 12.6f, r1 = 14.6f;
        const Rgba col = (i % 5 == 0) ? rgb(220, 200, 180) : rgb(140, 142, 150);
        c.fill(segment(cx + std::sin(a) * r0, cy - std::cos(a) * r0, cx + std::sin(a) * r1, cy - std::cos(a) * r1, 0.45f),
               col);
    }
    save(c, "smallerKnobBack.png");
}

// ---- lamps and buttons ----------------------------------------------------

// A domed LED in a metal bezel, off above on.
void ledPair(const char* name, int size, Rgba lit, Rgba dark) {
    Canvas c(size, size * 2);
    for (int state = 0; state < 2; ++state) {
        const float cx = size * 0.5f, cy = size * 0.5f + state * size, r = size * 0.5f - 0.5f;
        c.fill(circle(cx, cy, r), radial(cx, cy - r * 0.6f, r * 2.0f, rgb(120, 122, 128), rgb(30, 31, 35)));
        // A small lamp gets a thinner bezel, or little lens would be left: size 15 gives a lens
        // radius of 4.8, size 8 one of 2.2.
        const float lr = r - (size > 10 ? 2.2f : 1.3f);
        c.fill(circle(cx, cy, lr + 0.6f), rgb(0, 0, 0, 0.9f));
        if (state == 0) {
            c.fill(circle(cx, cy, lr), radial(cx - lr * 0.3f, cy - lr * 0.3f, lr * 1.6f, scaled(dark, 1.3f), scaled(dark, 0.45f)));
        } else {
            // The lit lens runs from a whitened core to the pure colour over a shorter radius than
            // the dark one, so it looks like a source of light and not a reflection.
            c.fill(circle(cx, cy, lr), radial(cx - lr * 0.2f, cy - lr * 0.2f, lr * 1.3f, mix(lit, rgb(255, 255, 255), 0.55f), lit));
            c.fill(ring(cx, cy, lr - 0.3f, 0.8f), withAlpha(scaled(lit, 0.8f), 0.5f));
        }
        // The dome's highlight.
        c.fill(ellipse(cx - lr * 0.3f, cy - lr * 0.42f, lr * 0.42f, lr * 0.26f), rgb(255, 255, 255, state ? 0.55f : 0.22f));
    }
    save(c, name);
}

// A round black cap with a symbol; off: grey symbol, on: lit symbol with glow.
template <class Symbol>
void capButton(const char* name, int w, int h, Symbol symbol, Rgba lit) {
    // The off state is the upper half and the on state the lower. `symbol` can be anything
    // callable with a canvas and a colour.
    Canvas c(w, h * 2);
    for (int state = 0; state < 2; ++state) {
        const float y0 = static_cast<float>(state * h);
        // Half the shorter side as corner radius makes a 15 by 15 cap practically round and gives
        // a 30 by 15 cap semicircular ends.
        const float rr = std::min(w, h) * 0.5f;
        c.fill(roundRect(0.2f, y0 + 0.2f, w - 0.2f, y0 + h - 0.2f, rr), vertical(y0, rgb(110, 112, 118), y0 + h, rgb(28, 29, 33)));
        c.fill(roundRect(1.3f, y0 + 1.3f, w - 1.3f, y0 + h - 1.3f, rr - 1.3f),
               vertical(y0, rgb(50, 51, 56), y0 + h, rgb(22, 23, 26)));
        // The symbol is drawn on a canvas of one state's size because the symbol functions centre
        // themselves on width() and height(); on the double-height strip they would land between
        // the two states.
        Canvas s(w, h);
        symbol(s, state ? lit : rgb(118, 120, 128));
        if (state) {
            // The glow is a 5 by 5 box blur of the symbol's alpha. It reads from a canvas of its
            // own, so what is blended into the button does not feed back into the sums.
            Canvas g(w, h);
            symbol(g, lit);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            const int X = x + dx, Y = y + dy;
                            // at() does not check its range, so neighbours outside are skipped
                            // here. They count as transparent, since the sum is still divided by
                            // 25.
                            if (X >= 0 && Y >= 0 && X < w && Y < h) sum += g.at(X, Y).a;
                        }
                    // Five opaque pixels in the window give 5 / 25 * 0.9 = 0.18 of the lit colour.
                    c.blend(x, y + state * h, lit, std::min(1.0f, sum / 25.0f * 0.9f));
                }
        }
        // Drawn after the glow so that the symbol's own edges stay sharp.
        c.draw(s, 0, state * h);
    }
    save(c, name);
}

void powerSymbol(Canvas& s, Rgba col) {
    const float cx = s.width() * 0.5f, cy = s.height() * 0.5f + 0.4f;
    s.fill(arc(cx, cy, 3.6f, 0.75f, -145.0f, 145.0f), col);
    s.fill(segment(cx, cy - 5.0f, cx, cy - 1.2f, 0.75f), col);
}
void phaseSymbol(Canvas& s, Rgba col) {
    const float cx = s.width() * 0.5f, cy = s.height() * 0.5f;
    s.fill(ring(cx, cy, 3.4f, 0.7f), col);
    // The stroke's ends lie 5.9 pixels from the centre and the ring's outer edge 4.1, so the
    // stroke sticks out on both sides.
    s.fill(segment(cx - 4.2f, cy + 4.2f, cx + 4.2f, cy - 4.2f, 0.7f), col);
}
void swapSymbol(Canvas& s, Rgba col) {
    const float cx = s.width() * 0.5f, cy = s.height() * 0.5f;
    // The upper arrow points right and the lower one left. The lower is the upper turned half a
    // turn about the centre, so a changed offset needs its mirror with both signs flipped.
    s.fill(segment(cx - 6.5f, cy - 2.2f, cx + 6.0f, cy - 2.2f, 0.7f), col);
    s.fill(segment(cx + 6.0f, cy - 2.2f, cx + 3.6f, cy - 4.4f, 0.7f), col);
    s.fill(segment(cx + 6.5f, cy + 2.2f, cx - 6.0f, cy + 2.2f, 0.7f), col);
    s.fill(segment(cx - 6.0f, cy + 2.2f, cx - 3.6f, cy + 4.4f, 0.7f), col);
}

// Two little display frames: "L" and "R".
void leftRight() {
    Canvas c(18, 30);
    for (int i = 0; i < 2; ++i) {
        const float y0 = i * 15.0f;
        // The inner plate is inset by one pixel on each side, which leaves this lighter one
        // showing as the frame.
        c.fill(roundRect(0, y0, 18, y0 + 15, 2.5f), rgb(58, 60, 66));
        c.fill(roundRect(1, y0 + 1, 17, y0 + 14, 2), rgb(19, 8, 0));
        drawText(c, i ? "R" : "L", 9.0f, y0 + 11.5f, 11.0f, Weight::Bold, kOrange, Anchor::Center);
    }
    save(c, "leftRight.png");
}

// ---- meter and slider -----------------------------------------------------

void meters() {
    Canvas lit(8, 96), unlit(8, 96);
    for (int s = 0; s < 12; ++s) {
        const float y0 = 96.0f - (s + 1) * 8.0f + 1.0f, y1 = y0 + 6.0f;  // 6 lit rows, 2 rows of gap
        // Segment 0 is the lowest, at rows 89 to 95. Segments 0 to 7 are green, 8 and 9 yellow, 10
        // and 11 red.
        const Rgba col = s >= 10 ? rgb(255, 48, 36) : s >= 8 ? rgb(255, 196, 30) : rgb(70, 230, 90);
        // This covers the full 8 rows of the segment, gap included, so that the twelve together
        // leave no transparent pixel.
        lit.fill(rect(0, y0 - 1, 8, y1 + 1), rgb(6, 6, 7));
        lit.fill(roundRect(0.5f, y0, 7.5f, y1, 1.2f), vertical(y0, mix(col, rgb(255, 255, 255), 0.35f), y1, col));
        unlit.fill(rect(0, y0 - 1, 8, y1 + 1), rgb(6, 6, 7));
        // Same shape and place as the lit segment, only darker, so that the two pictures match
        // pixel for pixel when one replaces part of the other.
        unlit.fill(roundRect(0.5f, y0, 7.5f, y1, 1.2f), scaled(col, 0.2f));
    }
    save(lit, "Vu.png");
    save(unlit, "VuBackground.png");
}

void slider() {
    Canvas bg(12, 94);
    bg.fill(roundRect(0, 0, 12, 94, 3), rgb(16, 16, 18));
    bg.fill(roundRect(0.5f, 0.5f, 11.5f, 93.5f, 2.5f), rgb(28, 29, 33));
    bg.fill(roundRect(4.8f, 4, 7.2f, 90, 1.2f), rgb(4, 4, 5));
    bg.fill(segment(7.6f, 6, 7.6f, 88, 0.3f), rgb(90, 92, 100, 0.6f));
    for (int i = 0; i <= 8; ++i) {
        // The handle below is 13 high, so its centre is 6.5 under its top. A top moving from 2 to
        // 81 puts the centre at 8.5 to 87.5, and the nine ticks divide that in steps of 9.875. A
        // new handle height changes both the 6.5 and the 79.
        const float y = 2 + 6.5f + i * (79.0f / 8.0f);  // handle centre positions from 1 to 0
        // The ticks at both ends and in the middle (0, 4 and 8) are the stronger ones.
        bg.fill(segment(1.5f, y, 3.2f, y, 0.35f), rgb(110, 112, 120, i % 4 == 0 ? 0.9f : 0.5f));
        bg.fill(segment(8.8f, y, 10.5f, y, 0.35f), rgb(110, 112, 120, i % 4 == 0 ? 0.9f : 0.5f));
    }
    save(bg, "vertSliderBackground.png");

    Canvas h(9, 13);
    h.fill(roundRect(0, 0, 9, 13, 2), rgb(10, 10, 12));
    h.fill(roundRect(0.6f, 0.6f, 8.4f, 12.4f, 1.6f), vertical(0, rgb(214, 216, 222), 13, rgb(96, 98, 106)));
    // The band is centred on 6.5, half the handle's height, so it is what lines up with the ticks.
    h.fill(rect(1.2f, 5.6f, 7.8f, 7.4f), kOrange);
    h.fill(rect(1.2f, 4.8f, 7.8f, 5.4f), rgb(255, 255, 255, 0.35f));
    save(h, "handle.png");
}

// ---- the snare and the side-stick pictures -------------------------------

// Geometry shared by both pictures, in window pixels.
constexpr float kDrumX = 404.0f, kDrumY = 138.0f;  // centre of the head
// Window coordinates let each strip subtract its own origin and still put the drum in the same
// place; moving the drum here moves it in both.
constexpr float kHeadRx = 58.0f, kHeadRy = 33.0f, kShellDepth = 20.0f;

// Draws one frame, back to front: each later shape covers part of an earlier one, so the order of
// the fills matters. `level` runs from 0 (unlit) to 5 (hardest), and `ox`, `oy` is the window
// position of the canvas's top left corner.
void drawSnare(Canvas& c, float ox, float oy, int level) {
    const float cx = kDrumX - ox, cy = kDrumY - oy;
    struct Point {
        float x, y;
    };
    std::vector<Point> rods;
    // Level 1 gives 0.2 and level 5 gives 1; the colours, glow sizes and strengths below follow
    // from it.
    const float k = level / 5.0f;
    const Rgba glowCol = mix(rgb(255, 110, 0), rgb(255, 190, 80), k);
    // Comes first, so the drum hides its middle and only the halo around it remains. At level 5
    // the radius is 14 and the strength 0.9.
    if (level > 0) c.glow(ellipse(cx, cy + kShellDepth * 0.4f, kHeadRx + 2, kHeadRy + 8), glowCol, 4.0f + 10.0f * k, 0.15f + 0.75f * k);
    // Shell: the front half of the cylinder.
    Sdf shell = unite(intersect(rect(cx - kHeadRx - 2, cy, cx + kHeadRx + 2, cy + kShellDepth), rect(-1e4f, -1e4f, 1e4f, 1e4f)),
                      ellipse(cx, cy + kShellDepth, kHeadRx + 2, kHeadRy + 2));
    // Cuts off what lies above the head's centre line, since the lower ellipse reaches up to cy -
    // 15. The far edge at 1e4 is simply out of reach, which leaves that side open.
    shell = intersect(shell, rect(cx - kHeadRx - 2, cy, cx + kHeadRx + 2, 1e4f));
    const Rgba shellDark = rgb(30, 31, 36), shellLight = rgb(70, 72, 80);
    c.fill(shell, [&](float x, float) {
        // Brightness is 1 in the middle and 0 at the sides. Squared, it falls to a quarter halfway
        // out, which makes the flat shape look round.
        const float t = 1.0f - std::fabs(x - cx) / (kHeadRx + 2);
        Rgba base = mix(shellDark, shellLight, t * t);
        return level ? mix(base, scaled(glowCol, 0.55f), 0.15f + 0.35f * k) : base;
    });
    // Eight tension rods around the hoop; the front ones have their lugs on the shell.
    const Rgba metal = mix(rgb(120, 122, 132), rgb(200, 160, 120), k);
    for (int i = 0; i < 8; ++i) {
        // These angles start at the right, not at the top as in arc(). The offset of 22.5 degrees
        // keeps every rod off the exact front and sides.
        const float a = (22.5f + 45.0f * i) * kPi / 180.0f;
        const float lx = cx + (kHeadRx + 1.2f) * std::cos(a), ly = cy + (kHeadRy + 1.2f) * std::sin(a);
        // With y growing downwards a positive sine is the near half, so rods 0 to 3 get a lug and
        // the rear four do not.
        if (std::sin(a) > 0.0f)
            c.fill(roundRect(lx - 2.0f, ly + 3, lx + 2.0f, ly + kShellDepth - 2, 1.5f), scaled(metal, 0.85f));
        // Only remembered here: the rod heads have to be drawn after the top hoop, which would
        // cover them otherwise.
        rods.push_back({lx, ly});
    }
    // The snare strainer on the front of the shell.
    c.fill(roundRect(cx - 5.5f, cy + kHeadRy + 4, cx + 5.5f, cy + kHeadRy + kShellDepth - 3, 1.5f), scaled(metal, 0.7f));
    // The brighter strip runs two pixels past the plate at both ends, so it seems to lie on top of
    // it.
    c.fill(roundRect(cx - 1.5f, cy + kHeadRy + 2, cx + 1.5f, cy + kHeadRy + kShellDepth - 1, 1.0f), metal);
    // Bottom hoop edge.
    c.fill(intersect(ellipseRing(cx, cy + kShellDepth, kHeadRx + 2, kHeadRy + 2, 1.1f), rect(-1e4f, cy + kShellDepth, 1e4f, 1e4f)),
           rgb(120, 122, 130));
    // The head.
    const Rgba headOff = rgb(54, 55, 60), headOffCentre = rgb(78, 79, 84);  // a coated head, unlit
    c.fill(ellipse(cx, cy, kHeadRx, kHeadRy), [&](float x, float y) {
        // Divided by the two radii, the distance is 0 at the centre and 1 all along the rim, so
        // the shading follows the ellipse.
        const float d = std::hypot((x - cx) / kHeadRx, (y - cy) / kHeadRy);
        if (!level) return mix(headOffCentre, headOff, d);
        const Rgba hot = mix(glowCol, rgb(255, 245, 220), 0.25f + 0.5f * k);
        // The outer mix is the share of the unlit head: 0.61 at level 1 and only 0.05 at level 5.
        // Even the softest hit thus differs visibly from level 0.
        return mix(mix(hot, glowCol, d), mix(headOffCentre, headOff, d), 0.75f - 0.7f * k);
    });
    // Top hoop.
    c.fill(ellipseRing(cx, cy, kHeadRx + 1.2f, kHeadRy + 1.2f, 1.6f), level ? mix(rgb(170, 172, 180), rgb(255, 230, 200), k) : rgb(132, 134, 142));
    // A thin dark line over the hoop's outer edge, which parts the metal from the glow behind it.
    c.fill(ellipseRing(cx, cy, kHeadRx + 2.6f, kHeadRy + 2.6f, 0.5f), rgb(20, 20, 22, 0.8f));
    for (const Point& r : rods) {
        c.fill(circle(r.x, r.y, 1.9f), rgb(14, 14, 16, 0.9f));
        // The smaller disc is shifted to the top left, where the knobs' light comes from too, and
        // leaves more of the dark disc showing at the lower right.
        c.fill(circle(r.x - 0.3f, r.y - 0.3f, 1.3f), mix(rgb(170, 172, 182), rgb(255, 235, 210), k));
    }
    // The strike: a bright spot off centre that grows with the velocity.
    if (level) {
        const float sx = cx - 10, sy = cy - 4;
        // Grows from 3.8 by 2.4 pixels at level 1 to 7 by 4.2 at level 5, with a wider and
        // stronger halo each time.
        c.glow(ellipse(sx, sy, 3 + 4 * k, 2 + 2.2f * k), rgb(255, 250, 235), 4 + 8 * k, 0.25f + 0.6f * k);
    }
}

void hitStrip() {
    // The window position this picture is drawn for; it puts the drum's centre at (76, 56) in each
    // frame.
    const float ox = 328.0f, oy = 82.0f;
    Canvas strip(152, 128 * 6);
    for (int f = 0; f < 6; ++f) {
        // glow() works over the whole canvas, so a canvas for each frame is what keeps the light
        // out of its neighbours.
        Canvas c(152, 128);
        drawSnare(c, ox, oy, f);
        strip.draw(c, 0, f * 128);
    }
    save(strip, "hit.png");
}

// The side-stick frames light the hoop and the stick laid across it; frame 0
// is empty so that the snare below shows through.
void rimStrip() {
    // A different origin from hitStrip(), as the stick and its glow need more room. The drum's
    // centre is at (102, 72) here, and the two pictures coincide only when each is placed at its
    // own origin.
    const float ox = 302.0f, oy = 66.0f;
    Canvas strip(202, 170 * 6);
    // Starts at 1: the strip is transparent from the start, so frame 0 needs no drawing.
    for (int f = 1; f < 6; ++f) {
        Canvas c(202, 170);
        const float k = f / 5.0f;
        const float cx = kDrumX - ox, cy = kDrumY - oy;
        const Rgba col = mix(rgb(20, 150, 255), rgb(120, 230, 255), k);
        // Same radii as the top hoop in drawSnare() but slightly thicker, so that it covers the
        // unlit hoop underneath.
        Sdf hoop = ellipseRing(cx, cy, kHeadRx + 1.2f, kHeadRy + 1.2f, 1.8f);
        c.glow(hoop, col, 4.0f + 10.0f * k, 0.2f + 0.75f * k);
        c.fill(hoop, mix(col, rgb(235, 252, 255), 0.2f + 0.6f * k));
        // The stick: butt on the far hoop, shaft across the head, tip near the front.
        const float ax = cx + 44, ay = cy - 30, bx = cx - 36, by = cy + 20;
        // The click's glow further down has fixed coordinates, 7 percent along this line: (44 -
        // 0.07 * 80, -30 + 0.07 * 50) = (38.4, -26.5), where the shaft crosses the hoop. If an end
        // of the stick or the hoop moves, that point must be worked out again.
        Sdf stick = segment(ax, ay, bx, by, 3.0f);
        c.glow(stick, col, 4.0f + 6.0f * k, 0.2f + 0.4f * k);
        // The stick's shadow, shifted down and right. It goes between the glow and the stick, so
        // that it darkens the one and not the other.
        c.fill(segment(ax + 1, ay + 2, bx + 1, by + 2, 3.2f), rgb(0, 0, 0, 0.45f));
        c.fill(stick, [&](float x, float y) {
            // The pixel's position projected onto the shaft, 0 at the butt and 1 at the tip. The
            // round caps go slightly beyond both, which mix() clamps.
            const float t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
            return mix(mix(rgb(150, 100, 60), rgb(225, 185, 135), t), rgb(230, 250, 255), 0.15f + 0.45f * k);
        });
        c.fill(circle(bx, by, 3.6f), mix(rgb(240, 220, 190), rgb(240, 252, 255), k));
        // Where the stick meets the hoop: the click.
        c.glow(circle(cx + 38.4f, cy - 26.5f, 2.0f), mix(col, rgb(240, 252, 255), 0.6f), 3 + 7 * k, 0.3f + 0.6f * k);
        strip.draw(c, 0, f * 170);
    }
    save(strip, "rim.png");
}

// Glass over the display: darker edges, a soft reflection, faint scan lines.
void lcdShade() {
    Canvas c(220, 214);
    for (int y = 0; y < 214; ++y)
        for (int x = 0; x < 220; ++x) {
            // Distance from the pixel's centre to the nearest side edge and the nearest top or
            // bottom edge; the smaller of the two sets the shade.
            const float ex = std::min(x + 0.5f, 220 - x - 0.5f), ey = std::min(y + 0.5f, 214 - y - 0.5f);
            const float e = std::min(ex, ey);
            // About half black at the very edge, fading by a factor of e every 7 pixels: 21 pixels
            // in, 0.03 is left.
            float dark = 0.55f * std::exp(-e / 7.0f);
            if (y % 2) dark += 0.05f;
            c.blend(x, y, rgb(0, 0, 0), dark);
            // A diagonal band of reflection across the upper left.
            const float band = (x * 0.55f + y) - 70.0f;
            // Brightest where 0.55 x + y is 70, falling off on both sides of that line. The second
            // factor fades it down the picture and ends it at row 160.
            const float gloss = 0.07f * std::exp(-(band * band) / 900.0f) * std::clamp(1.0f - y / 160.0f, 0.0f, 1.0f);
            c.blend(x, y, rgb(255, 255, 255), gloss);
        }
    // Any function of x and y can serve as a shape. Here y - 2 is negative above row 2, so the
    // intersection leaves only a thin light line along the top edge.
    c.fill(intersect(roundRect(0.5f, 0.5f, 219.5f, 213.5f, 5), [](float, float y) { return y - 2.0f; }),
           rgb(255, 255, 255, 0.10f));
    save(c, "lcdShade.png");
}

// ---- the background ------------------------------------------------------

void panel(Canvas& c, float x0, float y0, float x1, float y1) {
    c.fill(roundRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 6), rgb(8, 8, 10, 0.9f));
    c.fill(roundRect(x0, y0, x1, y1, 5), [&](float x, float y) {
        Rgba base = mix(rgb(47, 48, 54), rgb(34, 35, 40), (y - y0) / (y1 - y0));
        // A quarter of y makes each noise value last four rows, which turns the grain into short
        // vertical strokes.
        const float n = noise(static_cast<int>(x), static_cast<int>(y * 0.25f)) * 0.012f;
        return Rgba{base.r + n, base.g + n, base.b + n, 1.0f};
    });
    // Keeps only the first row inside the panel: a lit upper edge makes it look raised.
    c.fill(intersect(roundRect(x0, y0, x1, y1, 5), [&](float, float y) { return y - (y0 + 1.0f); }), rgb(255, 255, 255, 0.12f));
}

void recess(Canvas& c, float x0, float y0, float x1, float y1, float r) {
    c.fill(roundRect(x0, y0, x1, y1, r), rgb(10, 10, 12));
    // The reverse of panel(): the light falls on the last row, so the area looks sunk.
    c.fill(intersect(roundRect(x0, y0, x1, y1, r), [&](float, float y) { return -(y - (y1 - 1.0f)); }), rgb(255, 255, 255, 0.10f));
}

void caption(Canvas& c, const char* text, float x, float baseline, Anchor a = Anchor::Center, Rgba col = kCaption) {
    drawText(c, text, x, baseline, 7.5f, Weight::Bold, col, a, 0.6f);
}

void background() {
    Canvas c(524, 269);
    c.fill(rect(0, 0, 524, 269), [](float x, float y) {
        Rgba base = mix(rgb(30, 31, 35), rgb(18, 18, 21), y / 269.0f);
        const float n = noise(static_cast<int>(x), static_cast<int>(y)) * 0.02f;
        return Rgba{base.r + n, base.g + n, base.b + n, 1.0f};
    });
    // Top bar.
    c.fill(rect(0, 0, 524, 24), vertical(0, rgb(14, 14, 16), 24, rgb(22, 22, 25)));
    c.fill(rect(0, 23, 524, 24), rgb(255, 255, 255, 0.07f));
    drawText(c, "TAMBORIX", 6, 17, 11.5f, Weight::Bold, kTitle, Anchor::Left, 0.2f);
    // Placed by measuring the title. The size, weight and spacing given to measureText() must stay
    // equal to those the title is drawn with, or the gap changes.
    drawText(c, "FREE", 6 + measureText("TAMBORIX", 11.5f, Weight::Bold, 0.2f) + 2.5f, 17, 7.5f, Weight::Bold, kOrange,
             Anchor::Left, 0.3f);
    caption(c, "AUTO INPUT", 233, 15.5f, Anchor::Left);
    caption(c, "SAVE DEFAULT", 361, 15.5f, Anchor::Left);
    caption(c, "RESET", 486, 15.5f, Anchor::Left);

    // Input column.
    panel(c, 4, 27, 83, 266);
    caption(c, "INPUT", 43.5f, 38, Anchor::Center, kTitle);
    caption(c, "GAIN", 43.5f, 47.5f);
    caption(c, "CLIP", 38.5f, 92, Anchor::Right);
    // The meter pictures are 8 by 96; this opening is 11 by 99 and leaves 1.5 pixels around them.
    recess(c, 39.5f, 92.5f, 50.5f, 191.5f, 1.5f);
    for (int s = 0; s <= 12; ++s) {  // meter scale
        // Thirteen marks 8 pixels apart, one for each boundary of the twelve segments drawn in
        // meters().
        const float y = 94 + s * 8.0f - 0.5f;
        const float len = (s % 3 == 0) ? 5.0f : 3.0f;
        c.fill(segment(36.5f - len, y, 36.5f, y, 0.4f), rgb(120, 122, 130, s % 3 == 0 ? 0.9f : 0.5f));
        c.fill(segment(53.5f, y, 53.5f + len, y, 0.4f), rgb(120, 122, 130, s % 3 == 0 ? 0.9f : 0.5f));
    }
    caption(c, "LEVEL", 43.5f, 201, Anchor::Center);
    caption(c, "PHASE", 34, 216.5f, Anchor::Right);
    caption(c, "CH", 32, 233.5f, Anchor::Right);
    caption(c, "SWAP", 43.5f, 263, Anchor::Center);

    // The two velocity groups.
    for (int g = 0; g < 2; ++g) {
        // Nearly everything in the group is placed relative to this, which keeps both groups
        // alike, 122 pixels apart.
        const float oy = g ? 148.0f : 26.0f;
        panel(c, 88, oy + 1, 289, oy + 118 + (g ? 2.0f : 0.0f));
        drawText(c, g ? "SIDE STICK" : "HIT", 111, oy + 13, 10.0f, Weight::Bold, g ? kCyan : kOrange, Anchor::Left, 0.6f);
        caption(c, "VELOCITY", 104, oy + 27, Anchor::Left);
        recess(c, 102, oy + 30, 190, oy + 95, 2);
        drawText(c, "MIN", 205.0f, oy + 118.5f, 6.5f, Weight::Bold, kCaption, Anchor::Center);
        drawText(c, "MAX", 221.5f, oy + 118.5f, 6.5f, Weight::Bold, kCaption, Anchor::Center);
        caption(c, "CURVE", 255, oy + 29, Anchor::Center);
        caption(c, "NOTE", 253.5f, oy + 91, Anchor::Center);
        recess(c, 240, oy + 93, 267, oy + 108, 1.5f);
        caption(c, "SOFT", 104, oy + 104, Anchor::Left, rgb(90, 92, 100));
        caption(c, "HARD", 168, oy + 104, Anchor::Right, rgb(90, 92, 100));
    }

    // The display for the stroke pictures.
    c.fill(roundRect(290, 39, 518, 261, 7), rgb(8, 8, 10));
    c.fill(roundRect(291, 40, 517, 260, 6), vertical(40, rgb(58, 60, 66), 260, rgb(26, 27, 31)));
    // The screen is 220 by 214, the size of the picture lcdShade() makes; resize them together.
    c.fill(rect(294, 43, 514, 257), [](float x, float y) {
        // Brightest at (404, 150), on the drum's vertical axis. The corners lie beyond 1 and
        // simply keep the dark end colour.
        return mix(rgb(20, 20, 24), rgb(8, 8, 10), std::hypot((x - 404) / 130.0f, (y - 150) / 120.0f));
    });
    caption(c, "HIT", 300, 55, Anchor::Left, scaled(kOrange, 0.75f));
    caption(c, "SIDE STICK", 508, 55, Anchor::Right, scaled(kCyan, 0.75f));
    drawText(c, "CORVINTHAL", 517, 267.5f, 6.5f, Weight::Bold, rgb(90, 92, 100), Anchor::Right, 1.2f);

    save(c, "background.png");
}

}  // namespace

// Returns 2 for wrong arguments, and 1 when the fonts are not found or at least one picture could
// not be written. The output folder is not created here.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen <output folder> <font folder>\n");
        return 2;
    }
    outDir = argv[1];
    // Has to come before the drawing, because background() and leftRight() set text.
    if (!loadFonts(argv[2])) {
        std::fprintf(stderr, "artgen: fonts not found in %s\n", argv[2]);
        return 1;
    }
    background();
    ledPair("ledRedLarge.png", 15, rgb(255, 40, 30), rgb(90, 12, 10));
    ledPair("ledGreenLarge.png", 15, rgb(60, 255, 100), rgb(12, 70, 24));
    ledPair("clip.png", 8, rgb(255, 40, 30), rgb(90, 12, 10));
    capButton("powerButton.png", 15, 15, powerSymbol, kOrange);
    capButton("phaseButton.png", 15, 15, phaseSymbol, kOrange);
    capButton("swapButton.png", 30, 15, swapSymbol, kOrange);
    knobStrip("knobSmall.png", 34, 34, 34, 11.5f, true);
    knobStrip("smallerKnob.png", 22, 22, 23, 9.0f, false);
    knobPlate();
    slider();
    leftRight();
    meters();
    hitStrip();
    rimStrip();
    lcdShade();
    return failures ? 1 : 0;
}
