/*
 * Paints the sample game art as Qt images: sky, hills and clouds, ground tiles, obstacles, slime
 * and bee animation frames, collectibles, the level-end panel, a replay button and a placeholder.
 * Helpers in the anonymous namespace supply a transparent canvas, an antialiased painter, a
 * round-capped outline pen in one shared ink colour, vertical gradients, alpha-changed colours and
 * a seeded random source, and the public painters combine them. Each call paints from scratch with
 * fixed coordinates, colours and seeds, so repeated calls give the same pixels. Hill lines take
 * whole sine periods across backgroundWidth, and ground details repeat at tileWidth, so copies
 * placed side by side meet without a seam.
 */
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace samplegen {
namespace {

constexpr double pi = std::numbers::pi;

// The outline colour of every element: a dark, slightly violet ink.
const QColor ink(41, 36, 56);

// Premultiplied ARGB filled with transparency, so everything outside the shapes drawn later stays
// see-through; the fill is needed because a new QImage's pixel data is uninitialised.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A QPainter on an image with antialiasing and smooth pixmap scaling turned on at construction, so
// no painter below has to set them.
class Painter : public QPainter {
public:
    explicit Painter(QImage& image) : QPainter(&image) {
        setRenderHint(QPainter::Antialiasing);
        setRenderHint(QPainter::SmoothPixmapTransform);
    }
};

// Round joins and caps keep thick strokes free of sharp corners at path joins and line ends; the
// colour defaults to the shared ink.
QPen outline(double width, QColor colour = ink) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The gradient runs along y only, so every x on one row gets the same colour; top and bottom are
// in the painter's logical coordinates, so under a transform (the bee) the gradient turns with the
// shape.
QLinearGradient vertical(double top, double bottom, QColor from, QColor to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// A small deterministic random source (xorshift64*), so every run paints the same pixels.
class Random {
public:
    // A zero state would stay zero through every xorshift step, so a zero seed is replaced by a
    // fixed nonzero one.
    explicit Random(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // Three shift-and-xor steps advance the state; the state times a constant, shifted right by
    // 11, keeps the product's top 53 bits, which are then divided into a fraction.
    double unit() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<double>((state_ * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
    }
    // Maps a unit draw linearly onto low..high: a draw of 0.5 with range(6, 12) gives 9.
    double range(double low, double high) { return low + (high - low) * unit(); }

private:
    uint64_t state_;
};

// ---- backgrounds ------------------------------------------------------------------------------------

constexpr int backgroundWidth = 874;
// The backgrounds' size in pixels; backgroundWidth is also the period hillTop and hillPath repeat
// over.
constexpr int backgroundHeight = 402;

// A hill line that repeats every backgroundWidth: a sum of sines with whole periods.
struct Wave {
    // Amplitude in pixels, a whole number of sine periods across backgroundWidth, and a phase in
    // radians.
    double amplitude;
    int periods;
    double phase;
};

// Adds amplitude·sin(2π·periods·x/backgroundWidth + phase) to base for each wave; whole periods
// make x = 0 and x = backgroundWidth give the same y, so the edges join. Example: the wave {22, 2,
// 0.6} adds 22·sin(0.6) ≈ 12.4 at x = 0 and 22·sin(4π + 0.6), the same, at x = 874. Screen y grows
// downward, so a positive sum lowers the line.
double hillTop(double x, double base, const std::vector<Wave>& waves) {
    double y = base;
    for (const Wave& w : waves)
        y += w.amplitude * std::sin(2 * pi * w.periods * x / backgroundWidth + w.phase);
    return y;
}

// Starts at the bottom-left corner, samples the hill line every 2 px (874 is even, so the last
// sample lands on the right edge), drops to the bottom-right corner and closes, so the filled area
// is everything under the line.
QPainterPath hillPath(double base, const std::vector<Wave>& waves) {
    QPainterPath path;
    path.moveTo(0, backgroundHeight);
    for (int x = 0; x <= backgroundWidth; x += 2)
        path.lineTo(x, hillTop(x, base, waves));
    path.lineTo(backgroundWidth, backgroundHeight);
    path.closeSubpath();
    return path;
}

// scale multiplies every offset and radius. The trunk runs from 22·scale above groundY to 2·scale
// below it, the three leaf ellipses overlap above it, and a faint white ellipse on the upper left
// lights the crown.
void paintTree(QPainter& p, double x, double groundY, double scale, QColor leaves) {
    p.setPen(Qt::NoPen);
    p.setBrush(leaves.darker(135));
    p.drawRoundedRect(QRectF(x - 3 * scale, groundY - 22 * scale, 6 * scale, 24 * scale), 2, 2);
    p.setBrush(leaves);
    p.drawEllipse(QPointF(x, groundY - 30 * scale), 15 * scale, 17 * scale);
    p.drawEllipse(QPointF(x - 9 * scale, groundY - 22 * scale), 10 * scale, 9 * scale);
    p.drawEllipse(QPointF(x + 9 * scale, groundY - 23 * scale), 10 * scale, 9 * scale);
    p.setBrush(withAlpha(Qt::white, 40));
    p.drawEllipse(QPointF(x - 5 * scale, groundY - 37 * scale), 6 * scale, 5 * scale);
}

// A rounded base bar plus three overlapping ellipses, all scaled by s around (cx, cy); winding
// fill counts the overlaps as inside, and simplified() merges them into one outline, so the cloud
// strokes once and a translucent fill is not doubled where parts overlap.
QPainterPath cloudPath(double cx, double cy, double s) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(cx - 70 * s, cy - 6 * s, 140 * s, 30 * s), 15 * s, 15 * s);
    path.addEllipse(QPointF(cx - 34 * s, cy - 2 * s), 30 * s, 24 * s);
    path.addEllipse(QPointF(cx + 6 * s, cy - 16 * s), 38 * s, 34 * s);
    path.addEllipse(QPointF(cx + 44 * s, cy), 26 * s, 22 * s);
    return path.simplified();
}

// ---- ground -----------------------------------------------------------------------------------------

constexpr int tileWidth = 256;
// The dirt gradient colours shared by both ground tiles: the grass tile fades dirtTop to
// dirtMiddle and the dirt tile fades dirtMiddle to dirtBottom, so a dirt tile stacked under a
// grass tile continues the colour.
const QColor dirtTop(185, 122, 64);
const QColor dirtMiddle(148, 96, 47);
const QColor dirtBottom(118, 74, 34);

// Pebbles and strata, repeated at the tile's width so neighbouring tiles join without a seam.
void paintDirtDetails(QPainter& p, double top, double bottom, uint64_t seed, QColor strata) {
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(3, withAlpha(strata, 150)));
    // Strata lines every 46 px from top + 34 while above bottom − 10; for the grass tile (top 46,
    // bottom 192) that gives lines at y = 80, 126 and 172. Each line takes two whole sine periods
    // across tileWidth, so it starts and ends at the same height and joins the next tile; the + y
    // term shifts the phase from line to line.
    for (double y = top + 34; y < bottom - 10; y += 46) {
        QPainterPath line;
        for (int x = 0; x <= tileWidth; x += 4) {
            const double wave = y + 4 * std::sin(2 * pi * 2 * x / tileWidth + y);
            if (x == 0)
                line.moveTo(x, wave);
            else
                line.lineTo(x, wave);
        }
        p.drawPath(line);
    }
    // A fixed seed per tile gives the same pebbles on every run. Each pebble draws x, y, rx and
    // the flattening in that order.
    Random random(seed);
    for (int i = 0; i < 9; ++i) {
        const double x = random.range(0, tileWidth);
        const double y = random.range(top + 14, bottom - 12);
        const double rx = random.range(6, 12);
        // Pebbles are 55 to 75 percent as tall as they are wide.
        const double ry = rx * random.range(0.55, 0.75);
        // Each pebble is drawn at −tileWidth, 0 and +tileWidth, so one that spills over an edge
        // also shows on the opposite edge, where the neighbouring tile's copy continues it.
        for (double shift : {-double(tileWidth), 0.0, double(tileWidth)}) {
            p.setPen(Qt::NoPen);
            p.setBrush(strata.darker(115));
            p.drawEllipse(QPointF(x + shift, y), rx, ry);
            p.setBrush(withAlpha(QColor(222, 170, 112), 200));
            // A light fleck up and to the left of the pebble's centre.
            p.drawEllipse(QPointF(x + shift - rx * 0.3, y - ry * 0.35), rx * 0.45, ry * 0.35);
        }
    }
}

// ---- characters -------------------------------------------------------------------------------------

struct SlimePose {
    // Multipliers of the 100 × 70 pixel base body; alpha 0 to 255 becomes the painter's opacity.
    double widthScale = 1;
    double heightScale = 1;
    double lean = 0; // the top's shift in pixels, negative to the left (the way it faces)
    bool dead = false;
    int alpha = 255;
};

// The body sits on the fixed bottom line y = 92 of a 128 × 96 canvas, so squashing keeps it on the
// ground. Example: widthScale 1.1 and heightScale 0.88 give w = 110, h = 61.6, left = 9, right =
// 119 and top = 30.4. The tip is the top's centre moved by lean.
QImage paintSlime(const SlimePose& pose) {
    QImage image = canvas(128, 96);
    Painter p(image);
    const double bottom = 92;
    const double w = 100 * pose.widthScale;
    const double h = 70 * pose.heightScale;
    const double cx = 64;
    const double left = cx - w / 2;
    const double right = cx + w / 2;
    const double top = bottom - h;
    const double tip = cx + pose.lean;
    // Opacity applies to everything drawn after it, the shadow included, so a fading slime fades
    // whole.
    p.setOpacity(pose.alpha / 255.0);

    // A soft shadow on the ground.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(ink, 50));
    p.drawEllipse(QPointF(cx, bottom + 1), w * 0.48, 3);

    // Bottom corners are rounded with 11 px quadratic curves, and the sides rise through two
    // cubics that meet at the tip, so lean bends only the upper body.
    QPainterPath body;
    body.moveTo(left, bottom - 9);
    body.quadTo(left, bottom, left + 11, bottom);
    body.lineTo(right - 11, bottom);
    body.quadTo(right, bottom, right, bottom - 9);
    body.cubicTo(right, top + h * 0.3, tip + w * 0.3, top, tip, top);
    body.cubicTo(tip - w * 0.3, top, left, top + h * 0.3, left, bottom - 9);
    body.closeSubpath();
    p.setBrush(vertical(top, bottom, QColor(137, 226, 117), QColor(70, 170, 72)));
    p.setPen(outline(5));
    p.drawPath(body);

    // Shine.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 130));
    // Shine positions follow the tip and the scaled size, so the highlight leans and squashes with
    // the body.
    p.drawEllipse(QPointF(tip - w * 0.2, top + h * 0.28), w * 0.09, h * 0.1);
    p.drawEllipse(QPointF(tip - w * 0.3, top + h * 0.45), w * 0.03, h * 0.04);

    // Face, looking to the left.
    const double eyeY = top + h * 0.5;
    // The face follows 60 percent of the lean and sits 8 px left of centre; the eyes go at faceX −
    // 14 and faceX + 10.
    const double faceX = cx + pose.lean * 0.6 - 8;
    for (double ex : {faceX - 14, faceX + 10}) {
        // A dead slime gets crossed lines for eyes; a living one gets white eyes with pupils
        // shifted left and a small catchlight.
        if (pose.dead) {
            p.setPen(outline(4));
            p.drawLine(QPointF(ex - 6, eyeY - 6), QPointF(ex + 6, eyeY + 6));
            p.drawLine(QPointF(ex - 6, eyeY + 6), QPointF(ex + 6, eyeY - 6));
        } else {
            p.setPen(outline(3));
            p.setBrush(Qt::white);
            // min(1, heightScale) lets a squash flatten the eyes while a stretch never makes them
            // taller than normal.
            p.drawEllipse(QPointF(ex, eyeY), 7, 8.5 * std::min(1.0, pose.heightScale));
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(ex - 2.5, eyeY + 1), 3.5, 4.5 * std::min(1.0, pose.heightScale));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(ex - 3.5, eyeY - 1), 1.3, 1.3);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(3));
    QPainterPath mouth;
    // The mouth's offset below the eyes shrinks with squash too, by the same cap.
    const double my = eyeY + 14 * std::min(1.0, pose.heightScale);
    // A control point above the ends (dead) curves the mouth into a frown; one below (alive) makes
    // a smile, since y grows downward.
    if (pose.dead) {
        mouth.moveTo(faceX - 8, my + 2);
        mouth.quadTo(faceX - 2, my - 3, faceX + 4, my + 2);
    } else {
        mouth.moveTo(faceX - 8, my);
        mouth.quadTo(faceX - 2, my + 5, faceX + 4, my);
    }
    p.drawPath(mouth);
    return image;
}

// The defaults give a level, living, opaque bee; the frame lists set these fields positionally in
// declaration order.
struct BeePose {
    double wingAngle = 0; // degrees; positive lifts the wings
    double bob = 0;       // vertical shift of the body in pixels
    double tilt = 0;      // degrees, the whole bee
    bool dead = false;
    int alpha = 255;
};

// Translating to the pivot, rotating and translating back turns the bee by tilt about (56, 56) and
// moves it down by bob; every coordinate after this is in the untransformed bee's space.
QImage paintBee(const BeePose& pose) {
    QImage image = canvas(112, 96);
    Painter p(image);
    p.setOpacity(pose.alpha / 255.0);
    p.translate(56, 56 + pose.bob);
    p.rotate(pose.tilt);
    p.translate(-56, -56);

    // Back wing, body, front wing.
    auto wing = [&](double x, double y, double angle, double length) {
        p.save();
        p.translate(x, y);
        p.rotate(-angle);
        p.setPen(outline(3, withAlpha(ink, 170)));
        p.setBrush(withAlpha(QColor(221, 243, 255), 200));
        p.drawEllipse(QPointF(length * 0.2, -length * 0.5), length * 0.42, length * 0.62);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 150));
        p.drawEllipse(QPointF(length * 0.08, -length * 0.7), length * 0.12, length * 0.2);
        p.restore();
    };
    // The back wing is drawn first so the body covers its root; a dead bee uses fixed angles and
    // ignores wingAngle, and the −10 here against +8 on the front wing spreads the pair apart.
    wing(66, 36, pose.dead ? -40 : pose.wingAngle - 10, 30);

    // Stinger.
    QPainterPath sting;
    sting.moveTo(88, 50);
    sting.lineTo(106, 58);
    sting.lineTo(88, 66);
    sting.closeSubpath();
    // This pen stays set for the body's first stroke below.
    p.setPen(outline(4));
    p.setBrush(QColor(70, 64, 88));
    p.drawPath(sting);

    // The body is filled and stroked once, then stripes and a highlight are clipped to it, which
    // covers the inner half of that first stroke; the outline is stroked again afterwards to
    // restore it.
    const QRectF body(20, 31, 74, 52);
    QPainterPath bodyPath;
    bodyPath.addEllipse(body);
    p.setBrush(vertical(body.top(), body.bottom(), QColor(255, 222, 89), QColor(242, 178, 18)));
    p.drawPath(bodyPath);
    p.save();
    p.setClipPath(bodyPath);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 52, 74));
    // Two dark bands 10 px wide at x = 56 and 74, taller than the body so the clip alone shapes
    // their ends.
    for (double x : {56.0, 74.0})
        p.drawRoundedRect(QRectF(x, 20, 10, 70), 4, 4);
    p.setBrush(withAlpha(Qt::white, 70));
    p.drawEllipse(QPointF(44, 40), 18, 6);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(4));
    p.drawPath(bodyPath);

    // Antennae.
    p.setPen(outline(3));
    // Both antennae go in one path through a second moveTo; the knobs sit on their end points (16,
    // 16) and (32, 10).
    QPainterPath antenna;
    antenna.moveTo(34, 36);
    antenna.quadTo(26, 20, 16, 16);
    antenna.moveTo(42, 33);
    antenna.quadTo(40, 18, 32, 10);
    p.drawPath(antenna);
    p.setBrush(ink);
    p.drawEllipse(QPointF(16, 16), 3, 3);
    p.drawEllipse(QPointF(32, 10), 3, 3);

    // Face.
    if (pose.dead) {
        p.setPen(outline(4));
        p.drawLine(QPointF(30, 46), QPointF(40, 56));
        p.drawLine(QPointF(30, 56), QPointF(40, 46));
    } else {
        p.setPen(outline(3));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(36, 51), 8, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(33, 52), 4, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 50), 1.4, 1.4);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(outline(3));
    QPainterPath smile;
    smile.moveTo(28, 66);
    // The mouth's control point below the ends (70) gives a smile, above them (63) a frown.
    smile.quadTo(33, pose.dead ? 63 : 70, 39, 66);
    p.drawPath(smile);

    // The front wing comes last so it lies over the body and face.
    wing(58, 38, pose.dead ? -55 : pose.wingAngle + 8, 34);
    return image;
}

// Paints into the caller's image (160 × 128 from paintMushroomFrames) with the base fixed at y =
// 124; squash widens and shortens the stem and cap. Example: squash 0.26 gives stemWidth ≈ 48,
// stemHeight 37 and stemTop 87.
void paintMushroom(QImage& image, double squash) {
    Painter p(image);
    const double cx = 80;
    const double bottom = 124;
    const double stemWidth = 44 * (1 + squash * 0.35);
    const double stemHeight = 50 * (1 - squash);
    const double stemTop = bottom - stemHeight;

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(ink, 50));
    p.drawEllipse(QPointF(cx, bottom + 1), 34 + squash * 14, 3);

    const QRectF stem(cx - stemWidth / 2, stemTop, stemWidth, stemHeight + 1);
    p.setPen(outline(5));
    p.setBrush(vertical(stem.top(), stem.bottom(), QColor(250, 238, 212), QColor(226, 203, 160)));
    p.drawRoundedRect(stem, 14, 14);
    // Eyes on the stem.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Eyes sit a little past halfway down the stem, and their height shrinks with squash: 5·(1 −
    // 0.6·squash).
    const double eyeY = stemTop + stemHeight * 0.55 + 6;
    p.drawEllipse(QPointF(cx - 9, eyeY), 3.5, 5 * (1 - squash * 0.6));
    p.drawEllipse(QPointF(cx + 9, eyeY), 3.5, 5 * (1 - squash * 0.6));

    const double capWidth = 146 * (1 + squash * 0.3);
    const double capHeight = 66 * (1 - squash * 0.55);
    // The cap's base is 14 px below the stem's top, and the cap is drawn after it, so the cap
    // hides the stem's top. At squash 0: capWidth 146, capHeight 66, stemTop 74, capBase 88,
    // capTop 22, l = 7 and r = 153.
    const double capBase = stemTop + 14;
    const double capTop = capBase - capHeight;
    const double l = cx - capWidth / 2;
    const double r = cx + capWidth / 2;
    QPainterPath cap;
    cap.moveTo(l, capBase);
    cap.cubicTo(l - 4, capTop + capHeight * 0.35, cx - capWidth * 0.3, capTop, cx, capTop);
    cap.cubicTo(cx + capWidth * 0.3, capTop, r + 4, capTop + capHeight * 0.35, r, capBase);
    // The underside's control points lie 10 px below the base, so the cap's bottom edge bulges
    // down between l and r.
    cap.cubicTo(r - 10, capBase + 10, l + 10, capBase + 10, l, capBase);
    cap.closeSubpath();
    p.setPen(outline(5));
    p.setBrush(vertical(capTop, capBase, QColor(246, 96, 72), QColor(204, 55, 42)));
    p.drawPath(cap);
    // Spots, the underside shade and the shine are clipped to the cap so none spills past its
    // outline.
    p.save();
    p.setClipPath(cap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 236));
    // Each spot gives an x offset as a fraction of capWidth from the centre, a y offset as a
    // fraction of capHeight (times 1.1) below capTop, and a radius in pixels; fixed radii keep
    // spots the same size as the cap squashes.
    const std::array<std::array<double, 3>, 5> spots = {
        {{-0.28, 0.42, 11}, {0.02, 0.2, 13}, {0.3, 0.45, 10}, {-0.1, 0.68, 7}, {0.44, 0.78, 6}}};
    for (const auto& s : spots)
        p.drawEllipse(QPointF(cx + s[0] * capWidth, capTop + s[1] * capHeight * 1.1), s[2], s[2] * 0.85);
    p.setBrush(withAlpha(QColor(120, 20, 20), 60));
    p.drawEllipse(QPointF(cx, capBase + 4), capWidth * 0.5, 12);
    p.setBrush(withAlpha(Qt::white, 90));
    p.drawEllipse(QPointF(cx - capWidth * 0.28, capTop + capHeight * 0.2), capWidth * 0.09, capHeight * 0.1);
    p.restore();
    p.setBrush(Qt::NoBrush);
    // Stroking again redraws the part of the outline the clipped fills covered.
    p.setPen(outline(5));
    p.drawPath(cap);
}

// Lays 2·points vertices alternating outer and inner radius, starting straight up at −π/2 and
// stepping π/points. Five points give ten vertices 36° apart, the outer ones at −90°, −18°, 54°
// and so on; four points give eight vertices 45° apart.
QPainterPath starPath(QPointF centre, double outer, double inner, int points = 5) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -pi / 2 + i * pi / points;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

// ---- backgrounds ------------------------------------------------------------------------------------

QImage paintSky() {
    // Opaque RGB32 with a plain painter: the gradient fills every pixel, so the image needs no
    // transparency and no antialiasing.
    QImage image(backgroundWidth, backgroundHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 0, backgroundHeight);
    gradient.setColorAt(0, QColor(86, 180, 238));
    gradient.setColorAt(0.55, QColor(158, 214, 246));
    gradient.setColorAt(1, QColor(226, 245, 255));
    p.fillRect(image.rect(), gradient);
    return image;
}

// The far hill and its trees are drawn first and the near hill over them, so the near hill covers
// any far tree it overlaps.
QImage paintHills() {
    QImage image = canvas(backgroundWidth, backgroundHeight);
    Painter p(image);
    const std::vector<Wave> far = {{22, 2, 0.6}, {12, 3, 2.1}, {5, 7, 1.0}};
    const std::vector<Wave> near = {{16, 1, 4.0}, {14, 3, 0.3}, {5, 6, 2.5}};
    const double farBase = 214;
    const double nearBase = 268;

    p.setPen(Qt::NoPen);
    // Each gradient starts 40 px above its hill's base; the amplitudes sum to 39 (far) and 35
    // (near), so no crest rises above the gradient's start.
    p.setBrush(vertical(farBase - 40, backgroundHeight, QColor(174, 222, 160), QColor(140, 200, 132)));
    p.drawPath(hillPath(farBase, far));
    for (double x : {96.0, 132.0, 470.0, 505.0, 742.0})
        paintTree(p, x, hillTop(x, farBase, far) + 8, 0.6, QColor(122, 186, 112));

    p.setBrush(vertical(nearBase - 40, backgroundHeight, QColor(128, 200, 108), QColor(88, 168, 80)));
    p.drawPath(hillPath(nearBase, near));
    p.setBrush(Qt::NoBrush);
    // A light rim 2 px below the near crest, sampled every 2 px like the hill path.
    p.setPen(outline(3, withAlpha(QColor(190, 236, 160), 160)));
    QPainterPath rim;
    for (int x = 0; x <= backgroundWidth; x += 2) {
        const double y = hillTop(x, nearBase, near) + 2;
        if (x == 0)
            rim.moveTo(x, y);
        else
            rim.lineTo(x, y);
    }
    p.drawPath(rim);
    for (double x : {210.0, 236.0, 598.0, 812.0})
        paintTree(p, x, hillTop(x, nearBase, near) + 10, 0.95, QColor(82, 160, 74));
    return image;
}

QImage paintClouds() {
    QImage image = canvas(backgroundWidth, backgroundHeight);
    Painter p(image);
    // The sun, with a soft glow.
    const QPointF sun(742, 74);
    // The glow fades from alpha 170 at the sun's centre to 0 at radius 96, and the disc drawn with
    // it has that same radius, so its edge is fully clear.
    QRadialGradient glow(sun, 96);
    glow.setColorAt(0, QColor(255, 247, 200, 170));
    glow.setColorAt(1, QColor(255, 247, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, 96, 96);
    p.setBrush(vertical(sun.y() - 34, sun.y() + 34, QColor(255, 238, 150), QColor(255, 205, 80)));
    p.drawEllipse(sun, 34, 34);

    struct Cloud {
        double x, y, scale;
    };
    // Each cloud is painted twice: a faint blue-grey copy 5·scale lower as a shadow, then the
    // cloud over it.
    for (const Cloud& c :
         {Cloud{150, 86, 1.0}, Cloud{430, 134, 0.78}, Cloud{612, 58, 0.62}, Cloud{318, 44, 0.5}}) {
        const QPainterPath path = cloudPath(c.x, c.y, c.scale);
        p.setBrush(withAlpha(QColor(120, 160, 200), 40));
        p.drawPath(path.translated(0, 5 * c.scale));
        // The gradient spans cy − 50·s to cy + 24·s, the top of the largest ellipse and the bottom
        // of the base bar in cloudPath.
        p.setBrush(vertical(c.y - 50 * c.scale, c.y + 24 * c.scale, QColor(255, 255, 255, 245),
                            QColor(222, 238, 250, 240)));
        p.drawPath(path);
    }
    return image;
}

// ---- ground -----------------------------------------------------------------------------------------

QImage paintGroundGrass() {
    // Opaque 256 × 192 tile. The dirt gradient starts at y = 30, under the grass band, and the
    // details start at y = 46, below the scallops.
    QImage image(tileWidth, 192, QImage::Format_RGB32);
    Painter p(image);
    p.fillRect(image.rect(), vertical(30, 192, dirtTop, dirtMiddle));
    paintDirtDetails(p, 46, 192, 0x51A7E1, QColor(160, 104, 52));

    // The grass band: scalloped towards the dirt, a light rim on top.
    const int scallops = 8;
    // period = 256 / 8 = 32 px per scallop.
    const double period = double(tileWidth) / scallops;
    // The band reaches 2 px past the tile's top and sides, so its outline on those edges falls
    // outside the image. The bottom edge runs right to left through eight quadratic scallops
    // between y = 34 points, dipping to 52, or to 56 for odd i; with an even count the deep and
    // shallow scallops still alternate across a tile boundary.
    QPainterPath grass;
    grass.moveTo(-2, -2);
    grass.lineTo(tileWidth + 2, -2);
    grass.lineTo(tileWidth + 2, 34);
    for (int i = scallops; i > 0; --i) {
        const double x0 = i * period;
        const double x1 = (i - 1) * period;
        grass.quadTo((x0 + x1) / 2, 52 + ((i % 2) ? 4 : 0), x1, 34);
    }
    grass.lineTo(-2, 34);
    grass.closeSubpath();
    p.setPen(outline(4, QColor(62, 138, 50)));
    p.setBrush(vertical(0, 52, QColor(142, 219, 94), QColor(92, 178, 66)));
    p.drawPath(grass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(178, 236, 122));
    // A light 7 px strip over the band's top.
    p.drawRect(QRectF(0, 0, tileWidth, 7));
    // Tufts inside the band.
    p.setPen(outline(3, QColor(76, 156, 58)));
    // Three blades per scallop, centred in it at x = 16, 48, ... 240.
    for (int i = 0; i < scallops; ++i) {
        const double x = i * period + period * 0.5;
        p.drawLine(QPointF(x - 5, 26), QPointF(x - 2, 18));
        p.drawLine(QPointF(x + 1, 27), QPointF(x + 3, 17));
        p.drawLine(QPointF(x + 6, 26), QPointF(x + 9, 20));
    }
    return image;
}

QImage paintGroundDirt() {
    // Opaque 256 × 128 tile whose gradient starts at dirtMiddle, where the grass tile's ends; its
    // own seed and strata colour make its pebbles differ from the grass tile's.
    QImage image(tileWidth, 128, QImage::Format_RGB32);
    Painter p(image);
    p.fillRect(image.rect(), vertical(0, 128, dirtMiddle, dirtBottom));
    paintDirtDetails(p, 0, 128, 0xD1E7, QColor(132, 84, 40));
    return image;
}

// ---- obstacles --------------------------------------------------------------------------------------

QImage paintCrate() {
    QImage image = canvas(128, 128);
    Painter p(image);
    // The 4 px margin leaves room for the half of the 6 px outline that falls outside the box.
    const QRectF outer(4, 4, 120, 120);
    p.setPen(outline(6));
    p.setBrush(vertical(outer.top(), outer.bottom(), QColor(214, 152, 88), QColor(184, 122, 62)));
    p.drawRoundedRect(outer, 10, 10);

    // The inner panel is inset 18 px, giving (22, 22) to (106, 106); plank lines split it at
    // thirds, y = 50 and 78.
    const QRectF inner = outer.adjusted(18, 18, -18, -18);
    p.setPen(outline(3, QColor(120, 74, 38)));
    p.setBrush(vertical(inner.top(), inner.bottom(), QColor(232, 180, 112), QColor(208, 150, 88)));
    p.drawRect(inner);
    p.setPen(outline(3, withAlpha(QColor(150, 96, 50), 200)));
    for (int i = 1; i < 3; ++i) {
        const double y = inner.top() + inner.height() * i / 3;
        p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
    }
    // The diagonal brace.
    QPainterPath brace;
    // A band 14 px thick from the inner panel's bottom-left corner to its top-right corner, traced
    // around its two long edges.
    brace.moveTo(inner.left(), inner.bottom() - 14);
    brace.lineTo(inner.right() - 14, inner.top());
    brace.lineTo(inner.right(), inner.top());
    brace.lineTo(inner.right(), inner.top() + 14);
    brace.lineTo(inner.left() + 14, inner.bottom());
    brace.lineTo(inner.left(), inner.bottom());
    brace.closeSubpath();
    p.setPen(outline(3, QColor(120, 74, 38)));
    p.setBrush(QColor(200, 138, 76));
    p.drawPath(brace);

    // Nails and a highlight along the top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 64, 40));
    // Nails in the frame between the outer box and the inner panel, one near each corner.
    for (double x : {13.0, 115.0})
        for (double y : {13.0, 115.0})
            p.drawEllipse(QPointF(x, y), 3.2, 3.2);
    p.setBrush(withAlpha(Qt::white, 60));
    p.drawRoundedRect(QRectF(10, 8, 108, 6), 3, 3);
    return image;
}

std::vector<QImage> paintMushroomFrames() {
    std::vector<QImage> frames;
    // Squash 0, 0.14, 0.26 and 0.1, each on a fresh canvas: a press down and a rebound before the
    // loop returns to the upright frame.
    for (double squash : {0.0, 0.14, 0.26, 0.1}) {
        QImage image = canvas(160, 128);
        paintMushroom(image, squash);
        frames.push_back(image);
    }
    return frames;
}

QImage paintSawBlade() {
    QImage image = canvas(144, 144);
    Painter p(image);
    const QPointF c(72, 72);
    const int teeth = 16;
    QPainterPath blade;
    // Each of the 16 teeth runs from a valley at radius 54 to a tip at radius 67, placed 62
    // percent of the way through its 22.5° step, then back to radius 54 at the step's end, so
    // every tooth leans one way. Only the first step moves the pen; the last step ends on the
    // first valley.
    for (int i = 0; i < teeth; ++i) {
        const double a0 = 2 * pi * i / teeth;
        const double a1 = a0 + 2 * pi / teeth * 0.62;
        const double a2 = a0 + 2 * pi / teeth;
        const QPointF valley(c.x() + 54 * std::cos(a0), c.y() + 54 * std::sin(a0));
        const QPointF tip(c.x() + 67 * std::cos(a1), c.y() + 67 * std::sin(a1));
        const QPointF next(c.x() + 54 * std::cos(a2), c.y() + 54 * std::sin(a2));
        if (i == 0) blade.moveTo(valley);
        blade.lineTo(tip);
        blade.lineTo(next);
    }
    blade.closeSubpath();
    QRadialGradient steel(QPointF(56, 52), 80);
    steel.setColorAt(0, QColor(232, 238, 244));
    steel.setColorAt(1, QColor(150, 162, 176));
    p.setPen(outline(5));
    p.setBrush(steel);
    p.drawPath(blade);

    p.setPen(outline(3, QColor(110, 122, 136)));
    p.setBrush(QColor(188, 198, 210));
    p.drawEllipse(c, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(92, 102, 114));
    // Three holes at radius 23, 120° apart, turned 0.5 rad from the x axis.
    for (int i = 0; i < 3; ++i) {
        const double a = 2 * pi * i / 3 + 0.5;
        p.drawEllipse(QPointF(c.x() + 23 * std::cos(a), c.y() + 23 * std::sin(a)), 6, 6);
    }
    p.setPen(outline(4));
    p.setBrush(QColor(88, 96, 108));
    p.drawEllipse(c, 13, 13);
    p.setPen(outline(3, QColor(200, 208, 218)));
    p.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 6), QPointF(c.x(), c.y() + 6));
    p.setPen(outline(4, withAlpha(Qt::white, 120)));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counterclockwise from three o'clock: a
    // highlight from 100° spanning 60°.
    p.drawArc(QRectF(c.x() - 46, c.y() - 46, 92, 92), 100 * 16, 60 * 16);
    return image;
}

QImage paintFloatingPlatform() {
    QImage image = canvas(256, 64);
    Painter p(image);
    // The rock's top is flat at y = 18 and its underside curves down to y = 60 at the centre.
    QPainterPath rock;
    rock.moveTo(8, 18);
    rock.lineTo(248, 18);
    rock.cubicTo(252, 30, 236, 38, 210, 44);
    rock.cubicTo(180, 52, 150, 60, 128, 60);
    rock.cubicTo(104, 60, 74, 52, 46, 44);
    rock.cubicTo(20, 38, 4, 30, 8, 18);
    rock.closeSubpath();
    p.setPen(outline(5));
    p.setBrush(vertical(18, 60, QColor(176, 186, 198), QColor(120, 130, 144)));
    p.drawPath(rock);
    p.setPen(outline(3, QColor(104, 114, 128)));
    p.drawLine(QPointF(70, 34), QPointF(84, 44));
    p.drawLine(QPointF(150, 32), QPointF(140, 46));
    p.drawLine(QPointF(190, 30), QPointF(204, 38));

    // Rounded top corners, then eight scallops 31 px wide back from x = 252 to x = 4, each dipping
    // towards 34 and ending at 22.
    QPainterPath grass;
    grass.moveTo(4, 20);
    grass.quadTo(4, 6, 18, 6);
    grass.lineTo(238, 6);
    grass.quadTo(252, 6, 252, 20);
    for (int i = 8; i > 0; --i) {
        const double x0 = 4 + i * 31.0;
        const double x1 = 4 + (i - 1) * 31.0;
        grass.quadTo((x0 + x1) / 2, 34, x1, 22);
    }
    grass.closeSubpath();
    p.setPen(outline(5));
    p.setBrush(vertical(6, 30, QColor(142, 219, 94), QColor(92, 178, 66)));
    p.drawPath(grass);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(200, 246, 150), 200));
    p.drawRoundedRect(QRectF(16, 9, 224, 5), 2.5, 2.5);
    return image;
}

// ---- characters -------------------------------------------------------------------------------------

std::vector<QImage> paintSlimeIdle() {
    // Poses give widthScale and heightScale only: the body widens as it lowers, 1 → 1.03/0.96 →
    // 1.06/0.92, and the fourth frame repeats the second on the way back.
    return {paintSlime({1.0, 1.0}), paintSlime({1.03, 0.96}), paintSlime({1.06, 0.92}),
            paintSlime({1.03, 0.96})};
}

std::vector<QImage> paintSlimeMove() {
    // lean −8, −4, 0, −4 pairs a leftward stretch with an upright squash, repeating the middle
    // pose so the loop runs smoothly.
    return {paintSlime({0.92, 1.08, -8}), paintSlime({1.0, 1.0, -4}), paintSlime({1.1, 0.88, 0}),
            paintSlime({1.0, 1.0, -4})};
}

std::vector<QImage> paintSlimeDie() {
    // Dead poses flatten the body further each frame while alpha falls from 255 to 220 to 150.
    return {paintSlime({1.1, 0.78, 0, true}), paintSlime({1.2, 0.55, 0, true, 220}),
            paintSlime({1.24, 0.34, 0, true, 150})};
}

std::vector<QImage> paintBeeFly() {
    // Poses give wingAngle and bob: the wings are highest (28) when the body is highest (bob −2)
    // and lowest (−22) at bob 2.
    return {paintBee({28, -2}), paintBee({2, 0}), paintBee({-22, 2})};
}

std::vector<QImage> paintBeeDie() {
    // wingAngle is left at 0 because a dead bee's wings take fixed angles; bob, tilt and alpha
    // grow between the two frames.
    return {paintBee({0, 2, 12, true}), paintBee({0, 6, 30, true, 170})};
}

// ---- collectibles and checkpoints -------------------------------------------------------------------

QImage paintCheckpointFlag() {
    QImage image = canvas(96, 192);
    Painter p(image);
    // Base stone.
    p.setPen(outline(4));
    p.setBrush(vertical(170, 190, QColor(178, 186, 196), QColor(132, 140, 152)));
    p.drawRoundedRect(QRectF(8, 172, 40, 17), 7, 7);
    // Pole and knob.
    QLinearGradient metal(20, 0, 32, 0);
    metal.setColorAt(0, QColor(240, 244, 248));
    metal.setColorAt(1, QColor(150, 160, 172));
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(22, 20, 10, 156), 4, 4);
    p.setBrush(vertical(6, 26, QColor(255, 230, 120), QColor(236, 170, 20)));
    p.drawEllipse(QPointF(27, 16), 9, 9);

    // The flag, waving.
    QPainterPath flag;
    // The top and bottom edges are cubics with crossing control points, which gives the flag its
    // wave; the shine below follows the top edge 5 px deep.
    flag.moveTo(32, 28);
    flag.cubicTo(50, 22, 66, 36, 90, 30);
    flag.cubicTo(84, 46, 86, 62, 90, 78);
    flag.cubicTo(66, 84, 50, 70, 32, 76);
    flag.closeSubpath();
    p.setBrush(vertical(24, 84, QColor(246, 96, 72), QColor(204, 55, 42)));
    p.drawPath(flag);
    p.setPen(outline(2.5, QColor(150, 40, 30)));
    p.setBrush(QColor(255, 238, 150));
    p.drawPath(starPath(QPointF(60, 53), 12, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 70));
    QPainterPath shine;
    shine.moveTo(36, 33);
    shine.cubicTo(50, 28, 64, 40, 84, 35);
    shine.lineTo(84, 40);
    shine.cubicTo(64, 45, 50, 34, 36, 39);
    shine.closeSubpath();
    p.drawPath(shine);
    return image;
}

QImage paintCoin() {
    QImage image = canvas(64, 64);
    Painter p(image);
    const QPointF c(32, 32);
    // An outer rim of radius 27, an inner face of 18 and a star, then a white arc from 105°
    // spanning 50° as a highlight.
    p.setPen(outline(4));
    p.setBrush(vertical(4, 60, QColor(255, 232, 122), QColor(240, 176, 6)));
    p.drawEllipse(c, 27, 27);
    p.setPen(outline(3, QColor(214, 150, 0)));
    p.setBrush(vertical(12, 52, QColor(255, 214, 70), QColor(250, 196, 30)));
    p.drawEllipse(c, 18, 18);
    p.setPen(outline(2, QColor(214, 150, 0)));
    p.setBrush(QColor(255, 241, 168));
    p.drawPath(starPath(c, 11, 4.8));
    p.setPen(outline(4, withAlpha(Qt::white, 170)));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(10, 10, 44, 44), 105 * 16, 50 * 16);
    return image;
}

QImage paintShield() {
    QImage image = canvas(80, 96);
    Painter p(image);
    // Builds the shield in any rectangle: a top edge bowed slightly upward, and sides curving down
    // to a point at the bottom centre. The face reuses it inset 8 px, and 10 px at the bottom.
    auto shieldPath = [](const QRectF& r) {
        QPainterPath path;
        const double cx = r.center().x();
        path.moveTo(r.left(), r.top() + r.height() * 0.08);
        path.quadTo(cx, r.top() - r.height() * 0.04, r.right(), r.top() + r.height() * 0.08);
        path.cubicTo(r.right(), r.top() + r.height() * 0.55, r.right() - r.width() * 0.12,
                     r.top() + r.height() * 0.78, cx, r.bottom());
        path.cubicTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.78, r.left(),
                     r.top() + r.height() * 0.55, r.left(), r.top() + r.height() * 0.08);
        path.closeSubpath();
        return path;
    };
    const QRectF outer(6, 6, 68, 86);
    const QPainterPath body = shieldPath(outer);
    p.setPen(outline(5));
    p.setBrush(vertical(outer.top(), outer.bottom(), QColor(232, 238, 246), QColor(176, 188, 204)));
    p.drawPath(body);
    const QPainterPath face = shieldPath(outer.adjusted(8, 8, -8, -10));
    p.setPen(outline(3, QColor(30, 70, 150)));
    p.setBrush(vertical(outer.top(), outer.bottom(), QColor(92, 160, 255), QColor(38, 96, 204)));
    p.drawPath(face);
    p.save();
    p.setClipPath(face);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 45));
    // Clipped to the face, this lightens the half of the face left of x = 40, the canvas's middle.
    p.drawRect(QRectF(0, 0, 40, 96));
    p.restore();
    p.setPen(outline(2.5, QColor(196, 140, 0)));
    p.setBrush(vertical(30, 62, QColor(255, 236, 140), QColor(246, 190, 30)));
    p.drawPath(starPath(QPointF(40, 46), 15, 6.5));
    return image;
}

QImage paintGem(Gem gem) {
    QColor base;
    switch (gem) {
    case Gem::ruby:
        base = QColor(226, 40, 92);
        break;
    case Gem::sapphire:
        base = QColor(52, 114, 232);
        break;
    case Gem::emerald:
        base = QColor(32, 176, 94);
        break;
    }
    QImage image = canvas(64, 64);
    Painter p(image);
    // a and b are the top corners, e and c the side corners, d the bottom point, and f and g where
    // the inner facets meet the girdle at y = 25.
    const QPointF a(18, 9), b(46, 9), c(59, 25), d(32, 59), e(5, 25), f(22, 25), g(42, 25);
    // Each facet gets a thin, darker translucent edge of the base colour; the shades from
    // lighter(160) to darker(135) model light from the top left.
    auto facet = [&](std::initializer_list<QPointF> points, QColor colour) {
        p.setPen(outline(1.5, withAlpha(base.darker(170), 160)));
        p.setBrush(colour);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    };
    facet({a, f, e}, base.lighter(135));
    facet({a, b, g, f}, base.lighter(160));
    facet({b, c, g}, base.lighter(110));
    facet({e, f, d}, base);
    facet({f, g, d}, base.lighter(120));
    facet({g, c, d}, base.darker(135));
    p.setPen(outline(4));
    p.setBrush(Qt::NoBrush);
    // The full outline a, b, c, d, e is stroked in ink after the facets so it covers their thin
    // edges.
    p.drawPolygon(QPolygonF(QList<QPointF>{a, b, c, d, e}));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 230));
    p.drawPath(starPath(QPointF(24, 17), 6, 1.6, 4));
    return image;
}

// ---- level end --------------------------------------------------------------------------------------

QImage paintLevelEndWindow() {
    QImage image = canvas(640, 400);
    Painter p(image);
    // The panel starts at y = 44 so the ribbon (y 14 to 86) overlaps its top edge; the inner card
    // is inset 18 px.
    const QRectF panel(14, 44, 612, 344);
    p.setPen(outline(6));
    p.setBrush(vertical(panel.top(), panel.bottom(), QColor(214, 152, 88), QColor(176, 114, 58)));
    p.drawRoundedRect(panel, 30, 30);
    const QRectF inner = panel.adjusted(18, 18, -18, -18);
    p.setPen(outline(3, QColor(140, 90, 46)));
    p.setBrush(vertical(inner.top(), inner.bottom(), QColor(255, 246, 222), QColor(250, 230, 188)));
    p.drawRoundedRect(inner, 18, 18);

    // The ribbon that carries the title.
    QPainterPath ribbon;
    // A band with pointed ends at x = 72 and 568, each point at the band's middle height, y = 50.
    ribbon.moveTo(96, 14);
    ribbon.lineTo(544, 14);
    ribbon.lineTo(568, 50);
    ribbon.lineTo(544, 86);
    ribbon.lineTo(96, 86);
    ribbon.lineTo(72, 50);
    ribbon.closeSubpath();
    p.setPen(outline(5));
    p.setBrush(vertical(14, 86, QColor(246, 96, 72), QColor(204, 55, 42)));
    p.drawPath(ribbon);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 60));
    p.drawRect(QRectF(100, 20, 440, 10));
    // Three stars under the ribbon.
    p.setPen(outline(4));
    p.setBrush(vertical(100, 150, QColor(255, 232, 122), QColor(240, 176, 6)));
    // The middle star at x = 320 is larger (radii 28 and 12) and higher (y 128) than the two
    // beside it; one gradient from y = 100 to 150 fills all three.
    for (double x : {250.0, 320.0, 390.0})
        p.drawPath(starPath(QPointF(x, x == 320.0 ? 128 : 134), x == 320.0 ? 28 : 22, x == 320.0 ? 12 : 9.5));
    return image;
}

QImage paintReplayButton() {
    QImage image = canvas(128, 128);
    Painter p(image);
    const QPointF c(64, 64);
    p.setPen(outline(5));
    p.setBrush(vertical(6, 122, QColor(122, 214, 96), QColor(58, 156, 52)));
    p.drawEllipse(c, 58, 58);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 70));
    p.drawEllipse(QPointF(64, 32), 38, 16);
    // A circular arrow.
    QPen arrow(Qt::white, 12);
    arrow.setCapStyle(Qt::RoundCap);
    p.setPen(arrow);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(c.x() - 28, c.y() - 28, 56, 56);
    // Qt arcs use sixteenths of a degree counterclockwise from three o'clock: the ring starts at
    // 120° and runs 290°, leaving a 70° gap.
    p.drawArc(ring, 120 * 16, 290 * 16);
    const double headAngle = 120.0 * pi / 180;
    // The arrowhead goes at the arc's 120° start; y is subtracted because arc angles turn
    // counterclockwise on screen while screen y grows downward.
    const QPointF end(c.x() + 28 * std::cos(headAngle), c.y() - 28 * std::sin(headAngle));
    QPainterPath head;
    head.moveTo(end + QPointF(-14, -6));
    head.lineTo(end + QPointF(12, -12));
    head.lineTo(end + QPointF(4, 14));
    head.closeSubpath();
    p.setPen(outline(3, Qt::white));
    p.setBrush(Qt::white);
    p.drawPath(head);
    return image;
}

// ---- placeholder ------------------------------------------------------------------------------------

QImage paintPlaceholder() {
    QImage image = canvas(128, 128);
    Painter p(image);
    const QRectF frame(6, 6, 116, 116);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(233, 237, 242));
    p.drawRoundedRect(frame, 16, 16);
    QPen dashed(QColor(154, 165, 180), 4);
    // Qt reads a dash pattern in pen widths, so with a 4 px pen this is a 12 px dash and a 10 px
    // gap; the dashed border sits 2 px inside the filled square.
    dashed.setDashPattern({3, 2.5});
    dashed.setCapStyle(Qt::RoundCap);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(2, 2, -2, -2), 14, 14);

    const QColor mark(168, 178, 192);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    // A small sun disc and a mountain outline as the mark.
    p.drawEllipse(QPointF(86, 44), 10, 10);
    QPainterPath hills;
    hills.moveTo(28, 92);
    hills.lineTo(54, 56);
    hills.lineTo(70, 76);
    hills.lineTo(82, 64);
    hills.lineTo(100, 92);
    hills.closeSubpath();
    p.drawPath(hills);
    return image;
}

} // namespace samplegen
