/*
 * Paints the tuning shop's pictures in code and saves them as textures: a sheet of part type
 * icons, one of makers' badges, one of cards, and a separate picture for each engine. A picture
 * starts as a clear Canvas of float colours. Shapes go through Distance to become a coverage per
 * texel, which fades their colour before Over lays it on what is already there, so the order of
 * drawing is the stacking order. Plates and lettering are put texel by texel instead.
 * Canvas::Store turns the finished picture into an Image's bytes, and MakeShopIcons makes the
 * folder first, then draws and saves, stopping at the first failure.
 */
#include "tools/ui_textures/ShopIcons.h"

#include "core/Log.h"
#include "tools/PlotFont.h"
#include "tools/ui_textures/UiTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Colour {
    float r, g, b, a;
};

// What a new canvas is filled with, and what Over returns when nothing is visible.
constexpr Colour kClear{0, 0, 0, 0};
constexpr Colour kLight{0.91f, 0.93f, 0.95f, 1};
constexpr Colour kMid{0.54f, 0.58f, 0.62f, 1};
constexpr Colour kDark{0.10f, 0.13f, 0.17f, 1};
constexpr Colour kRed{0.88f, 0.25f, 0.19f, 1};
constexpr Colour kYellow{0.94f, 0.76f, 0.19f, 1};

// The shapes a symbol is made of, as signed distances (negative inside) in cell units (0..1, y
// down). Their edges are smoothed over one texel.
enum class Kind { Disc, Ring, HalfRing, Box, Line, Triangle };

// Which colour a shape is filled with: the cell's accent or one of the fixed ones.
enum Ink { kInkLight, kInkAccent, kInkDark, kInkMid, kInkRed, kInkYellow };

// One primitive of a picture. The kind decides how the numbers in p are read, so shapes are best
// made through the helper functions below, which put them in the order Distance expects.
struct Shape {
    Kind kind;
    // disc, ring: cx cy r [width]; half ring: cx cy r width side (0 top, 1 bottom, 2 left,
    // 3 right); box: x0 y0 x1 y1 radius; line: ax ay bx by width; triangle: its 3 corners
    float p[7];
    // Kept as a role rather than a colour: InkColour resolves it when the shape is drawn, so one
    // list of shapes works with any accent. Callers that hand Canvas::Draw a colour directly leave
    // it unused.
    Ink ink;
};

// The entries of p that a helper does not list become zero through aggregate initialisation.
Shape Disc(float cx, float cy, float r, Ink ink = kInkLight) { return {Kind::Disc, {cx, cy, r}, ink}; }
// The width is centred on the radius: r 0.3 with w 0.08 covers the distances 0.26 to 0.34 from the
// centre.
Shape Ring(float cx, float cy, float r, float w, Ink ink = kInkLight) { return {Kind::Ring, {cx, cy, r, w}, ink}; }
// The values index the array of half planes in Distance and travel there as a float in p[4], so
// both orders have to change together.
enum Side { kTop, kBottom, kLeft, kRight };
// One half of a ring: the upper one is a dial, the right ones a sound's waves.
Shape HalfRing(float cx, float cy, float r, float w, Side side, Ink ink = kInkLight)
{
    return {Kind::HalfRing, {cx, cy, r, w, float(side)}, ink};
}
// With r equal to half of w the hole closes and the dial becomes a solid half disc, which the
// umbrella symbol relies on.
Shape Dial(float cx, float cy, float r, float w, Ink ink = kInkLight) { return HalfRing(cx, cy, r, w, kTop, ink); }
Shape Box(float x0, float y0, float x1, float y1, float radius = 0.02f, Ink ink = kInkLight)
{
    return {Kind::Box, {x0, y0, x1, y1, radius}, ink};
}
// The ends are round and reach half the width beyond the two points, because the shape is
// everything within w / 2 of the segment.
Shape Line(float ax, float ay, float bx, float by, float w = 0.06f, Ink ink = kInkLight)
{
    return {Kind::Line, {ax, ay, bx, by, w}, ink};
}
// The corners may run either way round; Distance accepts both windings.
Shape Tri(float ax, float ay, float bx, float by, float cx, float cy, Ink ink = kInkLight)
{
    return {Kind::Triangle, {ax, ay, bx, by, cx, cy}, ink};
}

// Distance from a point to a segment: the point is projected onto the line, and t, its place along
// it, is held to 0..1 so that points beyond an end measure to that end. For a segment from (0, 0)
// to (1, 0) and the point (1.5, 0), t is cut from 1.5 to 1 and the result is 0.5. A segment of no
// length counts as a single point, which avoids a division by zero and lets a line serve as a
// round dot.
float IconSegmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length = dx * dx + dy * dy;
    const float t = length > 0.0f ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The sign tells on which side of the vector a the vector b lies; Distance uses it to test a point
// against a triangle's edges.
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Signed distance from (x, y) to the shape's outline, in the same units as the shape. Canvas::Draw
// needs true lengths here, not just the right sign, since it turns them into the width of the
// smoothed edge.
float Distance(const Shape& s, float x, float y)
{
    const float* p = s.p;
    switch (s.kind) {
    case Kind::Disc:
        return std::hypot(x - p[0], y - p[1]) - p[2];
    case Kind::Ring:
        // The distance to the circle through the middle of the band, less half its width: for r
        // 0.3 and w 0.08, a point 0.32 from the centre gives 0.02 - 0.04 = -0.02, inside.
        return std::fabs(std::hypot(x - p[0], y - p[1]) - p[2]) - p[3] * 0.5f;
    case Kind::HalfRing: {
        const float ring = std::fabs(std::hypot(x - p[0], y - p[1]) - p[2]) - p[3] * 0.5f;
        // One half plane per Side, in the enum's order, negative on the half that is kept. With y
        // pointing down, the top half is where y - cy is below zero.
        const float outside[4] = {y - p[1], p[1] - y, x - p[0], p[0] - x};
        // The larger of two signed distances is the overlap of the two shapes: a point counts as
        // inside only if it is in the ring and on the wanted side. The clamp keeps the index
        // within the four entries.
        return std::max(ring, outside[std::clamp(int(p[4]), 0, 3)]);
    }
    case Kind::Box: {
        // A rounded box is a smaller box, shrunk by the radius on each side, and then grown again
        // by that radius in every direction, which rounds its corners.
        const float r = p[4];
        const float hx = (p[2] - p[0]) * 0.5f - r, hy = (p[3] - p[1]) * 0.5f - r;
        const float qx = std::fabs(x - (p[0] + p[2]) * 0.5f) - hx, qy = std::fabs(y - (p[1] + p[3]) * 0.5f) - hy;
        // The first term measures points outside the shrunken box, diagonally at a corner; the
        // second is negative for points within it and holds the distance to its nearest side. One
        // of the two is zero at any point. Taking off r then moves the outline back out.
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    }
    case Kind::Line:
        return IconSegmentDistance(x, y, p[0], p[1], p[2], p[3]) - p[4] * 0.5f;
    case Kind::Triangle: {
        // The unsigned distance to the nearest of the three sides; the test below supplies the
        // sign.
        const float edge = std::min({IconSegmentDistance(x, y, p[0], p[1], p[2], p[3]),
                                     IconSegmentDistance(x, y, p[2], p[3], p[4], p[5]),
                                     IconSegmentDistance(x, y, p[4], p[5], p[0], p[1])});
        const float c0 = Cross(p[2] - p[0], p[3] - p[1], x - p[0], y - p[1]);
        const float c1 = Cross(p[4] - p[2], p[5] - p[3], x - p[2], y - p[3]);
        const float c2 = Cross(p[0] - p[4], p[1] - p[5], x - p[4], y - p[5]);
        // Inside, the point is on the same side of all three edges. Both signs are accepted so
        // that the order of the corners does not matter, and a zero, a point in line with an edge,
        // fits either.
        const bool inside = (c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0);
        return inside ? -edge : edge;
    }
    }
    // Reached only for a kind outside the enum. One whole cell away gives no coverage, so such a
    // shape would draw nothing.
    return 1.0f;
}

// Lays one colour over another with straight alpha: the channels are weighted by their alpha and
// divided by the resulting alpha again. A top of alpha 0.5 over an opaque colour gives a = 0.5 + 1
// * 0.5 = 1 and the plain average of the two.
Colour Over(const Colour& top, const Colour& under)
{
    const float a = top.a + under.a * (1.0f - top.a);
    // Two fully transparent colours have no colour to mix, and the division below would be by
    // zero.
    if (a <= 0.0f)
        return kClear;
    auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1.0f - top.a)) / a; };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

// Scales the alpha alone. As the alpha is straight, the colour channels stay as they are and Over
// does the weighting.
Colour Faded(Colour c, float coverage)
{
    c.a *= std::clamp(coverage, 0.0f, 1.0f);
    return c;
}

// A picture of width x height texels: its colours (top row first) until it is stored.
class Canvas {
public:
    // The size is multiplied as std::size_t, so the product is not formed in int.
    Canvas(int width, int height) : width(width), height(height), texels(std::size_t(width) * height, kClear) {}

    // Lays a shape over the region (x0, y0, size) of the picture, the shape's unit square mapped
    // onto it.
    void Draw(const Shape& shape, const Colour& colour, int x0, int y0, int size)
    {
        // Clipped at the right and lower edges of the canvas but not at the left and upper ones,
        // so x0 and y0 must not be negative.
        for (int y = y0; y < y0 + size && y < height; ++y) {
            for (int x = x0; x < x0 + size && x < width; ++x) {
                // Sampled at the middle of the texel, hence the half: in a region 64 texels wide,
                // the first column is at 0.5 / 64 of the unit square.
                const float u = (float(x - x0) + 0.5f) / float(size);
                const float v = (float(y - y0) + 0.5f) / float(size);
                // Multiplying by size turns the distance into texels, so the edge is one texel
                // wide at whatever size the shape is drawn. A texel centre on the outline gets
                // 0.5, one half a texel inside gets full coverage, and one half a texel outside
                // gets none and is skipped.
                const float coverage = 0.5f - Distance(shape, u, v) * float(size);
                if (coverage > 0.0f)
                    At(x, y) = Over(Faded(colour, coverage), At(x, y));
            }
        }
    }
    // Lays a colour on one texel and ignores positions outside the picture on all four sides, so
    // lettering and plates may run over the edge.
    void Put(int x, int y, const Colour& colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            At(x, y) = Over(colour, At(x, y));
    }
    // Unchecked access for callers that have already clipped; y counts down from the top row.
    Colour& At(int x, int y) { return texels[std::size_t(y) * width + x]; }

    // Writes the finished picture into the image. The canvas is unchanged, and the alpha goes out
    // as straight as it was painted.
    void Store(Image& image) const
    {
        // Init comes first, as the level data fetched below is that of the new size and format.
        image.Init(width, height, 1, 1, IF_RGBA);
        // Holding the edge keeps linear filtering from blending in texels from the opposite
        // border. Just level 0 is written, so mip filtering is off.
        image.info.clamp = IC_EDGE;
        image.info.minFilter = IFT_LINEAR;
        image.info.magFilter = IFT_LINEAR;
        image.info.mipFilter = IFT_NONE;
        std::uint8_t* pixels = image.GetLevelData(0);
        // Clamps before scaling, since lit plate colours may go above 1 and would not fit a byte.
        // Rounds to nearest: 0.5 * 255 = 127.5 becomes 128.
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Colour& c = texels[std::size_t(y) * width + x];
                // The rows are turned over: canvas row 0, the top, is written as the last row in
                // memory.
                std::uint8_t* texel = pixels + (std::size_t(height - 1 - y) * width + x) * 4;
                // The bytes go in the order blue, green, red, alpha.
                texel[0] = byte(c.b);
                texel[1] = byte(c.g);
                texel[2] = byte(c.r);
                texel[3] = byte(c.a);
            }
        }
    }

private:
    int width;
    int height;
    std::vector<Colour> texels;
};

// ---- The part type symbols ------------------------------------------------------------------------

// The accent of each shop category (the tuning shop's pages), and of the staff.
constexpr Colour kDressUp{0.29f, 0.56f, 0.88f, 1};
constexpr Colour kEngine{0.88f, 0.31f, 0.22f, 1};
constexpr Colour kDriveline{0.88f, 0.56f, 0.19f, 1};
constexpr Colour kWheels{0.69f, 0.72f, 0.75f, 1};
constexpr Colour kDecals{0.31f, 0.75f, 0.44f, 1};
constexpr Colour kOthers{0.63f, 0.44f, 0.88f, 1};
constexpr Colour kChassis{0.25f, 0.69f, 0.69f, 1};
constexpr Colour kStaffDriver{0.30f, 0.50f, 0.95f, 1};
constexpr Colour kStaffQueen{0.93f, 0.45f, 0.66f, 1};
constexpr Colour kStaffEngineer{0.93f, 0.67f, 0.20f, 1};

// What is drawn in one cell of the part type sheet: the accent colours the tile's rim and every
// shape inked with kInkAccent, and the shapes are laid on in list order, later ones on top.
struct Symbol {
    Colour accent;
    std::vector<Shape> shapes;
};

// A coil spring between y0 and y1 at x: a zigzag of lines.
void AddCoil(std::vector<Shape>& shapes, float x, float y0, float y1, int turns, Ink ink)
{
    // Each turn is two strokes, one to the right and one back. Three turns from 0.24 to 0.76 make
    // six strokes, each about 0.087 high.
    const float step = (y1 - y0) / float(turns * 2);
    for (int i = 0; i < turns * 2; ++i) {
        // Even strokes run from left to right and odd ones from right to left, so each starts
        // where the one before ended. The swing is 0.13 to either side of x.
        const float a = x + ((i % 2) ? 0.13f : -0.13f), b = x + ((i % 2) ? -0.13f : 0.13f);
        shapes.push_back(Line(a, y0 + step * float(i), b, y0 + step * float(i + 1), 0.055f, ink));
    }
}

// Spokes from a hub to a rim, evenly round.
void AddSpokes(std::vector<Shape>& shapes, float cx, float cy, float r0, float r1, int count, float w, Ink ink)
{
    for (int i = 0; i < count; ++i) {
        // Starts a quarter turn back from the x axis, which is straight up with y pointing down,
        // and goes clockwise. Five spokes stand 72 degrees apart.
        const float a = -1.5708f + 6.28319f * float(i) / float(count);
        // With r0 equal to r1 the line has no length and its round ends leave a dot w across; the
        // drilled brake disc and the soft tyre's dots are made this way.
        shapes.push_back(Line(cx + r0 * std::cos(a), cy + r0 * std::sin(a), cx + r1 * std::cos(a), cy + r1 * std::sin(a), w, ink));
    }
}

// A small car in profile (the apron, skirt and roof symbols sit on it).
void AddCarProfile(std::vector<Shape>& shapes, Ink ink)
{
    // Body, cabin, then the wheels over the body. Callers add their accented part after this, so
    // that it lies on top of the car.
    shapes.push_back(Box(0.16f, 0.50f, 0.84f, 0.66f, 0.05f, ink));
    shapes.push_back(Box(0.30f, 0.38f, 0.66f, 0.52f, 0.05f, ink));
    shapes.push_back(Disc(0.32f, 0.68f, 0.07f, kInkDark));
    shapes.push_back(Disc(0.68f, 0.68f, 0.07f, kInkDark));
    shapes.push_back(Ring(0.32f, 0.68f, 0.07f, 0.035f, kInkMid));
    shapes.push_back(Ring(0.68f, 0.68f, 0.07f, 0.035f, kInkMid));
}

// Returns the symbol for one cell of the sheet. The cell number is also its position there, so
// moving or renumbering a case moves the picture. Shapes have no way to cut holes; where a symbol
// needs one, a dark shape is painted over a light one.
Symbol PartTypeSymbol(int cell)
{
    // Cells that set no accent of their own keep the chassis one.
    Symbol s{kChassis, {}};
    // Assigning a list to v replaces what it holds, so in each case the assignment comes before
    // the helpers and push_back calls that add to it.
    auto& v = s.shapes;
    switch (cell) {
    case 0:   // chassis: a ladder frame
        v = {Line(0.32f, 0.2f, 0.32f, 0.8f, 0.08f), Line(0.68f, 0.2f, 0.68f, 0.8f, 0.08f), Line(0.32f, 0.3f, 0.68f, 0.3f),
             Line(0.32f, 0.5f, 0.68f, 0.5f), Line(0.32f, 0.7f, 0.68f, 0.7f, 0.06f, kInkAccent)};
        break;
    case 1:   // tyre: a thick dark ring with tread
        s.accent = kDressUp;
        // The grey ring covers 0.17 to 0.37 and the dark one, 0.06 narrower, 0.20 to 0.34, which
        // leaves a grey edge 0.03 wide on both sides.
        v = {Ring(0.5f, 0.5f, 0.27f, 0.2f, kInkMid), Ring(0.5f, 0.5f, 0.27f, 0.2f - 0.06f, kInkDark), Disc(0.5f, 0.5f, 0.1f, kInkAccent)};
        AddSpokes(v, 0.5f, 0.5f, 0.2f, 0.36f, 12, 0.03f, kInkLight);
        break;
    case 2:   // rim: five spokes
        s.accent = kWheels;
        v = {Ring(0.5f, 0.5f, 0.3f, 0.07f), Disc(0.5f, 0.5f, 0.08f, kInkAccent)};
        AddSpokes(v, 0.5f, 0.5f, 0.08f, 0.28f, 5, 0.07f, kInkLight);
        break;
    case 3:   // seat: back, cushion and head rest
        v = {Box(0.30f, 0.28f, 0.46f, 0.70f, 0.05f), Box(0.30f, 0.62f, 0.72f, 0.76f, 0.05f), Box(0.30f, 0.16f, 0.46f, 0.26f, 0.04f, kInkAccent)};
        break;
    case 4:   // steering wheel
        v = {Ring(0.5f, 0.5f, 0.3f, 0.08f), Disc(0.5f, 0.5f, 0.09f, kInkAccent), Line(0.2f, 0.5f, 0.8f, 0.5f, 0.07f),
             Line(0.5f, 0.5f, 0.5f, 0.8f, 0.07f)};
        break;
    case 5:   // engine: a block with four heads and a pulley
        s.accent = kEngine;
        v = {Box(0.2f, 0.4f, 0.74f, 0.78f, 0.04f), Box(0.24f, 0.26f, 0.33f, 0.42f, 0.02f, kInkAccent),
             Box(0.36f, 0.26f, 0.45f, 0.42f, 0.02f, kInkAccent), Box(0.48f, 0.26f, 0.57f, 0.42f, 0.02f, kInkAccent),
             Box(0.60f, 0.26f, 0.69f, 0.42f, 0.02f, kInkAccent), Disc(0.78f, 0.62f, 0.09f, kInkMid), Disc(0.78f, 0.62f, 0.03f, kInkDark)};
        break;
    case 6:   // clutch: a plate with its springs
        s.accent = kDriveline;
        v = {Disc(0.5f, 0.5f, 0.32f), Ring(0.5f, 0.5f, 0.2f, 0.04f, kInkDark), Disc(0.5f, 0.5f, 0.08f, kInkAccent)};
        // Stubs of 0.02 with a width of 0.07 come out as nearly round blobs around the hub.
        AddSpokes(v, 0.5f, 0.5f, 0.12f, 0.14f, 6, 0.07f, kInkAccent);
        break;
    case 7:   // gearbox: the shift gate with its knob
        s.accent = kDriveline;
        v = {Line(0.3f, 0.25f, 0.3f, 0.75f), Line(0.5f, 0.25f, 0.5f, 0.75f), Line(0.7f, 0.25f, 0.7f, 0.75f),
             Line(0.3f, 0.5f, 0.7f, 0.5f), Disc(0.7f, 0.25f, 0.1f, kInkAccent)};
        break;
    case 8:   // gauges: a dial with its needle
        v = {Dial(0.5f, 0.62f, 0.3f, 0.07f), Line(0.5f, 0.62f, 0.7f, 0.42f, 0.05f, kInkAccent), Disc(0.5f, 0.62f, 0.06f)};
        break;
    case 9:   // muffler: twin tail pipes
        s.accent = kDressUp;
        // The rings cover 0.07 to 0.13 from their centres, and the dark discs of radius 0.07 fill
        // exactly the openings.
        v = {Box(0.16f, 0.38f, 0.84f, 0.62f, 0.1f, kInkMid), Ring(0.36f, 0.5f, 0.1f, 0.06f), Ring(0.64f, 0.5f, 0.1f, 0.06f),
             Disc(0.36f, 0.5f, 0.07f, kInkDark), Disc(0.64f, 0.5f, 0.07f, kInkDark), Line(0.2f, 0.72f, 0.8f, 0.72f, 0.04f, kInkAccent)};
        break;
    case 10:   // suspension: a coil round a damper
        s.accent = kDriveline;
        v = {Line(0.5f, 0.16f, 0.5f, 0.84f, 0.08f, kInkAccent)};
        // The coil goes over the rod, and the two end plates come last to hide the coil's open
        // ends.
        AddCoil(v, 0.5f, 0.24f, 0.76f, 3, kInkLight);
        v.push_back(Box(0.34f, 0.12f, 0.66f, 0.2f, 0.02f));
        v.push_back(Box(0.34f, 0.8f, 0.66f, 0.88f, 0.02f));
        break;
    case 11:   // anti-roll bar: a U-shaped bar
        s.accent = kDriveline;
        v = {Line(0.22f, 0.3f, 0.22f, 0.62f, 0.08f), Line(0.78f, 0.3f, 0.78f, 0.62f, 0.08f), Line(0.22f, 0.62f, 0.78f, 0.62f, 0.08f),
             Disc(0.22f, 0.3f, 0.07f, kInkAccent), Disc(0.78f, 0.3f, 0.07f, kInkAccent)};
        break;
    case 12:   // rear apron: the car's tail picked out
        s.accent = kDressUp;
        AddCarProfile(v, kInkMid);
        // Starts 0.04 beyond the body's end at 0.16, so the accent wraps round the tail instead of
        // stopping flush with it.
        v.push_back(Box(0.12f, 0.5f, 0.3f, 0.66f, 0.05f, kInkAccent));
        break;
    case 13:   // front apron: the car's nose picked out
        s.accent = kDressUp;
        AddCarProfile(v, kInkMid);
        v.push_back(Box(0.7f, 0.5f, 0.88f, 0.66f, 0.05f, kInkAccent));
        break;
    case 14:   // bonnet: a panel from above with its crease
        s.accent = kDressUp;
        // There is no four-sided shape, so the panel is two triangles that share the diagonal from
        // (0.26, 0.22) to (0.84, 0.78).
        v = {Tri(0.26f, 0.22f, 0.74f, 0.22f, 0.84f, 0.78f), Tri(0.26f, 0.22f, 0.84f, 0.78f, 0.16f, 0.78f), Line(0.5f, 0.26f, 0.5f, 0.74f, 0.05f, kInkAccent)};
        break;
    case 15:   // headlights: a lamp and its beam
        s.accent = kDressUp;
        v = {Disc(0.34f, 0.5f, 0.17f), Disc(0.34f, 0.5f, 0.08f, kInkYellow), Line(0.56f, 0.36f, 0.84f, 0.28f, 0.05f, kInkAccent),
             Line(0.58f, 0.5f, 0.86f, 0.5f, 0.05f, kInkAccent), Line(0.56f, 0.64f, 0.84f, 0.72f, 0.05f, kInkAccent)};
        break;
    case 16:   // tail lights: a red lamp
        s.accent = kDressUp;
        v = {Box(0.22f, 0.34f, 0.6f, 0.66f, 0.06f, kInkRed), Box(0.28f, 0.4f, 0.54f, 0.6f, 0.04f, kInkLight),
             Line(0.7f, 0.38f, 0.84f, 0.34f, 0.05f, kInkAccent), Line(0.7f, 0.62f, 0.84f, 0.66f, 0.05f, kInkAccent)};
        break;
    case 17:   // side mirror: the glass on its arm
        s.accent = kDressUp;
        v = {Box(0.36f, 0.26f, 0.8f, 0.56f, 0.08f), Box(0.42f, 0.32f, 0.74f, 0.5f, 0.05f, kInkAccent), Line(0.2f, 0.74f, 0.46f, 0.54f, 0.08f)};
        break;
    case 18:   // side skirts: the sill under the car
        s.accent = kDressUp;
        AddCarProfile(v, kInkMid);
        v.push_back(Box(0.38f, 0.62f, 0.62f, 0.72f, 0.03f, kInkAccent));
        break;
    case 19:   // wing: a spoiler on its posts
        s.accent = kDressUp;
        v = {Box(0.14f, 0.3f, 0.86f, 0.42f, 0.05f), Line(0.32f, 0.42f, 0.32f, 0.7f, 0.07f, kInkAccent), Line(0.68f, 0.42f, 0.68f, 0.7f, 0.07f, kInkAccent),
             Box(0.16f, 0.68f, 0.84f, 0.76f, 0.03f, kInkMid)};
        break;
    case 20:   // canards: fins on a bumper
        s.accent = kDressUp;
        v = {Box(0.16f, 0.56f, 0.84f, 0.72f, 0.05f, kInkMid), Tri(0.2f, 0.56f, 0.44f, 0.56f, 0.2f, 0.3f), Tri(0.56f, 0.56f, 0.8f, 0.56f, 0.8f, 0.3f)};
        break;
    case 21:   // paint: a drop and its splash
        s.accent = kDressUp;
        // The triangle's base is hidden in the disc: at y 0.5 the disc reaches about 0.18 to
        // either side and the triangle 0.16, so no corner breaks the drop's outline.
        v = {Disc(0.46f, 0.58f, 0.2f, kInkAccent), Tri(0.3f, 0.5f, 0.62f, 0.5f, 0.46f, 0.16f, kInkAccent), Disc(0.4f, 0.6f, 0.06f),
             Disc(0.74f, 0.74f, 0.07f, kInkRed), Disc(0.76f, 0.5f, 0.05f, kInkYellow)};
        break;
    case 22:   // forced induction: a turbo's snail
        s.accent = kEngine;
        v = {Disc(0.46f, 0.54f, 0.26f), Ring(0.46f, 0.54f, 0.16f, 0.04f, kInkDark), Disc(0.46f, 0.54f, 0.07f, kInkAccent),
             Box(0.46f, 0.2f, 0.84f, 0.36f, 0.03f), Disc(0.84f, 0.28f, 0.05f, kInkAccent)};
        break;
    case 23:   // rev limiter: a dial at its red line
        s.accent = kEngine;
        v = {Dial(0.5f, 0.64f, 0.3f, 0.07f), Line(0.5f, 0.64f, 0.76f, 0.52f, 0.05f, kInkRed), Line(0.7f, 0.44f, 0.8f, 0.4f, 0.09f, kInkRed),
             Disc(0.5f, 0.64f, 0.06f, kInkAccent)};
        break;
    case 24:   // exhaust: a pipe and its puffs
        s.accent = kEngine;
        v = {Box(0.12f, 0.56f, 0.56f, 0.7f, 0.07f), Ring(0.6f, 0.63f, 0.08f, 0.05f, kInkAccent), Disc(0.72f, 0.46f, 0.08f, kInkMid),
             Disc(0.8f, 0.32f, 0.1f, kInkMid), Disc(0.66f, 0.28f, 0.06f, kInkMid)};
        break;
    case 25:   // intake: a funnel drawing air
        s.accent = kEngine;
        v = {Tri(0.42f, 0.26f, 0.42f, 0.74f, 0.74f, 0.5f), Box(0.7f, 0.42f, 0.86f, 0.58f, 0.02f), Line(0.12f, 0.32f, 0.34f, 0.32f, 0.04f, kInkAccent),
             Line(0.12f, 0.5f, 0.34f, 0.5f, 0.04f, kInkAccent), Line(0.12f, 0.68f, 0.34f, 0.68f, 0.04f, kInkAccent)};
        break;
    case 26:   // brakes: a drilled disc and its calliper
        s.accent = kDriveline;
        v = {Disc(0.46f, 0.54f, 0.3f), Disc(0.46f, 0.54f, 0.1f, kInkDark), Box(0.62f, 0.2f, 0.84f, 0.46f, 0.05f, kInkAccent)};
        // The inner and outer radius are the same, so these are eight round holes rather than
        // spokes.
        AddSpokes(v, 0.46f, 0.54f, 0.2f, 0.2f, 8, 0.05f, kInkDark);
        break;
    case 27:   // oil: a can with its spout and a drop
        s.accent = kEngine;
        v = {Box(0.18f, 0.44f, 0.58f, 0.78f, 0.05f), Line(0.56f, 0.5f, 0.8f, 0.36f, 0.07f), Disc(0.82f, 0.56f, 0.06f, kInkAccent),
             Tri(0.76f, 0.54f, 0.88f, 0.54f, 0.82f, 0.44f, kInkAccent), Box(0.28f, 0.36f, 0.4f, 0.44f, 0.02f, kInkMid)};
        break;
    case 28:   // engine chip: a chip with its pins
        s.accent = kEngine;
        for (int i = 0; i < 4; ++i) {
            const float t = 0.32f + 0.12f * float(i);
            // The pins are lines right across the cell at 0.32, 0.44, 0.56 and 0.68. The body
            // added after the loop covers their middle, leaving ends from 0.16 to 0.26 on each
            // side.
            v.push_back(Line(t, 0.16f, t, 0.84f, 0.04f, kInkMid));
            v.push_back(Line(0.16f, t, 0.84f, t, 0.04f, kInkMid));
        }
        v.push_back(Box(0.26f, 0.26f, 0.74f, 0.74f, 0.04f));
        v.push_back(Box(0.38f, 0.38f, 0.62f, 0.62f, 0.02f, kInkAccent));
        break;
    case 29:   // flywheel: a heavy toothed wheel
        s.accent = kDriveline;
        v = {Disc(0.5f, 0.5f, 0.28f), Disc(0.5f, 0.5f, 0.12f, kInkAccent), Disc(0.5f, 0.5f, 0.05f, kInkDark)};
        AddSpokes(v, 0.5f, 0.5f, 0.28f, 0.34f, 12, 0.05f, kInkLight);
        break;
    case 30:   // limited-slip differential: two meshing gears
        s.accent = kDriveline;
        v = {Disc(0.36f, 0.42f, 0.18f), Disc(0.36f, 0.42f, 0.06f, kInkDark), Disc(0.66f, 0.64f, 0.16f, kInkAccent), Disc(0.66f, 0.64f, 0.05f, kInkDark)};
        // The centres are about 0.37 apart, more than the two disc radii together (0.34) but less
        // than the reach of the teeth (0.23 + 0.21 = 0.44), so the teeth overlap while the discs
        // stay clear.
        AddSpokes(v, 0.36f, 0.42f, 0.18f, 0.23f, 8, 0.05f, kInkLight);
        AddSpokes(v, 0.66f, 0.64f, 0.16f, 0.21f, 8, 0.05f, kInkAccent);
        break;
    case 31:   // horn: a trumpet and its sound
        s.accent = kOthers;
        // Two triangles make the widening bell, and both waves are centred on its mouth at (0.56,
        // 0.5).
        v = {Box(0.16f, 0.42f, 0.3f, 0.58f, 0.02f), Tri(0.28f, 0.46f, 0.28f, 0.54f, 0.56f, 0.26f), Tri(0.28f, 0.54f, 0.56f, 0.74f, 0.56f, 0.26f),
             HalfRing(0.56f, 0.5f, 0.16f, 0.04f, kRight, kInkAccent), HalfRing(0.56f, 0.5f, 0.28f, 0.04f, kRight, kInkAccent)};
        break;
    case 32:   // roof rack: rails over the car
        AddCarProfile(v, kInkMid);
        v.push_back(Line(0.26f, 0.3f, 0.7f, 0.3f, 0.05f, kInkAccent));
        v.push_back(Line(0.34f, 0.3f, 0.34f, 0.38f, 0.04f, kInkAccent));
        v.push_back(Line(0.62f, 0.3f, 0.62f, 0.38f, 0.04f, kInkAccent));
        break;
    case 33:   // room mirror: the wide glass under its stalk
        s.accent = kOthers;
        v = {Line(0.5f, 0.14f, 0.5f, 0.38f, 0.07f), Box(0.14f, 0.38f, 0.86f, 0.66f, 0.1f), Box(0.2f, 0.44f, 0.8f, 0.6f, 0.06f, kInkAccent)};
        break;
    case 34:   // dashboard: two dials side by side
        s.accent = kOthers;
        v = {Box(0.1f, 0.3f, 0.9f, 0.74f, 0.08f, kInkMid), Ring(0.33f, 0.52f, 0.15f, 0.05f), Ring(0.67f, 0.52f, 0.15f, 0.05f),
             Line(0.33f, 0.52f, 0.42f, 0.42f, 0.04f, kInkAccent), Line(0.67f, 0.52f, 0.58f, 0.42f, 0.04f, kInkAccent)};
        break;
    case 35:   // driver: a helmet and its visor
        v = {Disc(0.5f, 0.48f, 0.28f), Box(0.4f, 0.4f, 0.86f, 0.56f, 0.06f, kInkAccent), Box(0.26f, 0.66f, 0.74f, 0.78f, 0.05f, kInkMid)};
        break;
    case 36:   // booster: a rocket and its flame
        s.accent = kOthers;
        // The flame comes first so that the rocket's body, starting at 0.28, covers the flame's
        // base at 0.3.
        v = {Tri(0.3f, 0.62f, 0.3f, 0.84f, 0.1f, 0.73f, kInkYellow), Box(0.28f, 0.62f, 0.7f, 0.84f, 0.1f), Tri(0.68f, 0.62f, 0.68f, 0.84f, 0.9f, 0.73f, kInkAccent),
             Line(0.2f, 0.2f, 0.62f, 0.42f, 0.05f, kInkAccent), Line(0.36f, 0.16f, 0.8f, 0.3f, 0.05f, kInkAccent)};
        break;
    case 37:   // decal: a chequered flag
        s.accent = kDecals;
        v = {Line(0.22f, 0.16f, 0.22f, 0.86f, 0.06f, kInkMid), Box(0.24f, 0.18f, 0.82f, 0.58f, 0.02f)};
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 6; ++col) {
                // Only the dark half of the checks is added; the light ones are the flag's own box
                // showing through. Six columns of 0.0967 fill its width of 0.58, and four rows of
                // 0.1 its height of 0.4.
                if ((row + col) % 2 == 0)
                    v.push_back(Box(0.24f + 0.0967f * float(col), 0.18f + 0.1f * float(row), 0.24f + 0.0967f * float(col + 1),
                                    0.18f + 0.1f * float(row + 1), 0.0f, kInkDark));
            }
        }
        v.push_back(Line(0.24f, 0.62f, 0.82f, 0.62f, 0.04f, kInkAccent));
        break;
    case 38:   // ECU (premium fuel): a pump nozzle and a drop
        s.accent = kOthers;
        v = {Box(0.16f, 0.3f, 0.5f, 0.8f, 0.05f), Box(0.22f, 0.36f, 0.44f, 0.5f, 0.02f, kInkDark), Line(0.5f, 0.4f, 0.7f, 0.4f, 0.06f),
             Line(0.7f, 0.4f, 0.7f, 0.62f, 0.06f), Disc(0.7f, 0.76f, 0.08f, kInkAccent), Tri(0.62f, 0.74f, 0.78f, 0.74f, 0.7f, 0.62f, kInkAccent)};
        break;
    case 39:   // tyre compound: a tyre with soft dots
        s.accent = kOthers;
        v = {Ring(0.5f, 0.5f, 0.28f, 0.16f, kInkMid), Disc(0.5f, 0.5f, 0.12f, kInkAccent)};
        AddSpokes(v, 0.5f, 0.5f, 0.28f, 0.28f, 8, 0.07f, kInkAccent);
        break;
    case 40:   // reinforcement: crossed braces in a frame
        s.accent = kDriveline;
        // The dark box is inset by 0.07 on every side, which leaves the grey one as a frame of
        // that width.
        v = {Box(0.2f, 0.2f, 0.8f, 0.8f, 0.02f, kInkMid), Box(0.27f, 0.27f, 0.73f, 0.73f, 0.0f, kInkDark), Line(0.24f, 0.24f, 0.76f, 0.76f, 0.07f),
             Line(0.76f, 0.24f, 0.24f, 0.76f, 0.07f), Disc(0.5f, 0.5f, 0.07f, kInkAccent)};
        break;
    case 41:   // roll cage: hoops inside the cabin
        s.accent = kDriveline;
        // Both half rings are centred on the floor line at 0.78, so the hoops stand on it.
        v = {Dial(0.5f, 0.78f, 0.34f, 0.07f), Dial(0.5f, 0.78f, 0.2f, 0.06f, kInkAccent), Line(0.16f, 0.78f, 0.84f, 0.78f, 0.07f),
             Line(0.26f, 0.56f, 0.62f, 0.78f, 0.05f, kInkMid)};
        break;
    case 42:   // springs: a bare coil
        s.accent = kDriveline;
        AddCoil(v, 0.5f, 0.2f, 0.8f, 4, kInkAccent);
        break;
    case 43:   // wheel size: a wheel and the arrows of its diameter
        s.accent = kDriveline;
        v = {Ring(0.5f, 0.54f, 0.26f, 0.1f, kInkMid), Disc(0.5f, 0.54f, 0.08f), Line(0.1f, 0.18f, 0.9f, 0.18f, 0.05f, kInkAccent),
             Tri(0.08f, 0.18f, 0.18f, 0.11f, 0.18f, 0.25f, kInkAccent), Tri(0.92f, 0.18f, 0.82f, 0.11f, 0.82f, 0.25f, kInkAccent)};
        break;
    case 44:   // hanging toy: a die on its chain
        s.accent = kOthers;
        // The two triangles meet along the vertical at 0.5 and form a square standing on its
        // corner.
        v = {Line(0.5f, 0.1f, 0.5f, 0.36f, 0.04f, kInkMid), Tri(0.5f, 0.34f, 0.76f, 0.6f, 0.5f, 0.86f), Tri(0.5f, 0.34f, 0.24f, 0.6f, 0.5f, 0.86f),
             Disc(0.5f, 0.6f, 0.05f, kInkAccent), Disc(0.4f, 0.5f, 0.04f, kInkAccent), Disc(0.6f, 0.7f, 0.04f, kInkAccent)};
        break;
    case 45:   // staff, a driver: helmet over the shoulders
        s.accent = kStaffDriver;
        v = {Box(0.2f, 0.66f, 0.8f, 0.94f, 0.12f, kInkAccent), Disc(0.5f, 0.42f, 0.22f), Box(0.42f, 0.36f, 0.76f, 0.48f, 0.05f, kInkDark)};
        break;
    case 46:   // staff, a race queen: under her umbrella
        s.accent = kStaffQueen;
        // Radius 0.16 with width 0.32 runs from 0 to 0.32, so this dial is a filled half disc: the
        // umbrella's canopy.
        v = {Dial(0.5f, 0.42f, 0.16f, 0.32f, kInkAccent), Line(0.5f, 0.42f, 0.5f, 0.86f, 0.05f), Disc(0.5f, 0.2f, 0.04f),
             Line(0.5f, 0.86f, 0.4f, 0.86f, 0.05f)};
        break;
    case 47:   // staff, an engineer: a spanner
        s.accent = kStaffEngineer;
        // The dark disc set off-centre over the light head stands for the open jaw.
        v = {Line(0.28f, 0.72f, 0.62f, 0.38f, 0.12f), Disc(0.68f, 0.32f, 0.15f), Disc(0.76f, 0.24f, 0.08f, kInkDark),
             Disc(0.26f, 0.74f, 0.06f, kInkAccent)};
        break;
    // A number without a case gives a symbol with no shapes, and its cell shows the bare tile.
    default:
        break;
    }
    return s;
}

// Turns a shape's ink into a colour for Canvas::Draw. The accent comes from the symbol or badge
// being drawn; the rest are fixed.
Colour InkColour(Ink ink, const Colour& accent)
{
    switch (ink) {
    case kInkLight:
        return kLight;
    case kInkAccent:
        return accent;
    case kInkDark:
        return kDark;
    case kInkMid:
        return kMid;
    case kInkRed:
        return kRed;
    case kInkYellow:
        return kYellow;
    }
    return kLight;
}

// The tile under a symbol: a rounded dark square lit from above with a rim of the accent.
void DrawTile(Canvas& canvas, const Colour& accent, int x0, int y0, int size)
{
    // The accent at 80 percent, so the rim stays quieter than the accented parts of the symbol.
    const Colour rim{accent.r * 0.8f, accent.g * 0.8f, accent.b * 0.8f, 1};
    // Painted as a full square; the bands below start at 0.06 and cover all but a rim about 0.03
    // wide.
    canvas.Draw(Box(0.03f, 0.03f, 0.97f, 0.97f, 0.16f), rim, x0, y0, size);
    for (int band = 0; band < 4; ++band) {
        // Bands of the fill, lighter towards the top.
        const float top = 0.06f + 0.22f * float(band), shade = 0.24f - 0.035f * float(band);
        // Each band overlaps the one above by 0.04 (0.06 to 0.30, then 0.26 to 0.52), since their
        // smoothed edges would otherwise let the rim colour through between them. The first and
        // last have round corners to follow the tile; the middle two are square.
        canvas.Draw(Box(0.06f, std::max(0.06f, top - 0.02f), 0.94f, std::min(0.94f, top + 0.24f), band == 0 || band == 3 ? 0.13f : 0.0f),
                    Colour{shade * 0.8f, shade * 0.95f, shade * 1.2f, 1}, x0, y0, size);
    }
}

// ---- The makers' badges ---------------------------------------------------------------------------

struct Badge {
    // Both the lettering on the badge and the name handed out by GetMakerBadgeNames.
    const char* name;
    Colour plate;
    Colour accent;
    std::vector<Shape> emblem;   // in the emblem's own square, 0..1
};

// The badges in the order of their rows in the sheet; GetMakerBadgeNames and DrawMakerBadges both
// read this list, so names and rows stay in step.
std::vector<Badge> MakerBadges()
{
    constexpr Colour red{0.86f, 0.2f, 0.16f, 1};
    constexpr Colour green{0.2f, 0.7f, 0.42f, 1};
    constexpr Colour silver{0.78f, 0.8f, 0.84f, 1};
    constexpr Colour gold{0.92f, 0.72f, 0.24f, 1};
    std::vector<Badge> badges;
    // Tarvenne: a red shield with a white chevron.
    badges.push_back({"tarvenne", {0.12f, 0.14f, 0.24f, 1}, red,
                      {Box(0.14f, 0.1f, 0.86f, 0.5f, 0.04f, kInkAccent), Tri(0.14f, 0.48f, 0.86f, 0.48f, 0.5f, 0.94f, kInkAccent),
                       Line(0.28f, 0.34f, 0.5f, 0.6f, 0.1f), Line(0.5f, 0.6f, 0.72f, 0.34f, 0.1f)}});
    // Sorvanda: a green disc with a white wave.
    badges.push_back({"sorvanda", {0.1f, 0.2f, 0.16f, 1}, green,
                      {Disc(0.5f, 0.5f, 0.42f, kInkAccent), HalfRing(0.5f, 0.35f, 0.15f, 0.1f, kLeft), HalfRing(0.5f, 0.65f, 0.15f, 0.1f, kRight),
                       Line(0.5f, 0.2f, 0.66f, 0.2f, 0.1f), Line(0.34f, 0.8f, 0.5f, 0.8f, 0.1f)}});
    // Ardane: a silver five-spoke wheel.
    badges.push_back({"ardane", {0.16f, 0.17f, 0.2f, 1}, silver, {Ring(0.5f, 0.5f, 0.36f, 0.1f, kInkAccent), Disc(0.5f, 0.5f, 0.1f, kInkAccent)}});
    // Added to the badge just pushed, so this has to stay before the next push_back.
    AddSpokes(badges.back().emblem, 0.5f, 0.5f, 0.1f, 0.34f, 5, 0.08f, kInkAccent);
    // Velmora: a gold V in a gold ring.
    badges.push_back({"velmora", {0.2f, 0.12f, 0.08f, 1}, gold,
                      {Ring(0.5f, 0.5f, 0.4f, 0.08f, kInkAccent), Line(0.3f, 0.3f, 0.5f, 0.72f, 0.12f, kInkAccent),
                       Line(0.5f, 0.72f, 0.7f, 0.3f, 0.12f, kInkAccent)}});
    return badges;
}

// Paints one badge across the full width of the canvas, with y0 as its top row: plate first, then
// emblem, then name.
void DrawBadge(Canvas& canvas, const Badge& badge, int y0)
{
    // The plate: the badge's colour with a rim of its accent, over the whole cell.
    for (int y = 0; y < kMakerBadgeHeight; ++y) {
        for (int x = 0; x < kMakerBadgeWidth; ++x) {
            // Distance in texels from the texel's centre to the nearer of the left and right
            // sides; the first and the last column both give 0.5.
            const float fx = std::min(float(x) + 0.5f, float(kMakerBadgeWidth) - float(x) - 0.5f);
            const float fy = std::min(float(y) + 0.5f, float(kMakerBadgeHeight) - float(y) - 0.5f);
            const float edge = std::min(fx, fy);
            // From 1.35 times the plate's colour in the top row down to nearly 1 at the bottom.
            const float lit = 1.0f + 0.35f * (1.0f - float(y) / float(kMakerBadgeHeight));
            Colour c{badge.plate.r * lit, badge.plate.g * lit, badge.plate.b * lit, 1};
            // Texel centres lie at 0.5, 1.5, 2.5 and so on from the side, so this picks a rim two
            // texels wide.
            if (edge < 2.0f)
                c = Colour{badge.accent.r * 0.85f, badge.accent.g * 0.85f, badge.accent.b * 0.85f, 1};
            canvas.Put(x, y0 + y, c);
        }
    }
    // The emblem on the left, in a square of the badge's height.
    for (const Shape& shape : badge.emblem)
        canvas.Draw(shape, InkColour(shape.ink, badge.accent), 2, y0 + 2, kMakerBadgeHeight - 4);
    // The name in capitals, each dot of the font a soft square.
    const int scale = 3;
    // Every letter takes its glyph and one dot of gap, times the scale; the gap after the last
    // letter is taken off so that the name centres properly.
    const int textWidth = int(std::strlen(badge.name)) * (kPlotGlyphWidth + 1) * scale - scale;
    // Centres the name between column 34, past the emblem, and two texels short of the right side,
    // which is the rim's width.
    const int left = 34 + (kMakerBadgeWidth - 36 - textWidth) / 2;
    const int bottom = (kMakerBadgeHeight - kPlotGlyphHeight * scale) / 2;
    DrawPlotText(left, bottom, badge.name, scale, [&](int px, int py) {
        // The text's y counts up from the badge's lower edge while the canvas counts down, so py 0
        // becomes the badge's last row.
        const int y = y0 + kMakerBadgeHeight - 1 - py;
        canvas.Put(px, y, kLight);
    });
}

// ---- The engines ----------------------------------------------------------------------------------

struct EnginePicture {
    // The key DrawEnginePicture looks up and, with .tex added, the name of the saved file.
    const char* name;
    int cylinders;
    bool turbo;
    Colour accent;
};

constexpr EnginePicture kEngines[] = {
    {"engineFour", 4, false, {0.88f, 0.31f, 0.22f, 1}},
    {"engineTurbo", 4, true, {0.3f, 0.55f, 0.95f, 1}},
    {"engineThree", 3, false, {0.35f, 0.78f, 0.45f, 1}},
    {"engineSix", 6, false, {0.92f, 0.7f, 0.22f, 1}},
};

// Draws one engine on a canvas of a single cell. There is no tile beneath it, so the surroundings
// stay transparent. Each part overlaps the earlier ones, hence the order block, heads, pulley,
// turbo.
void DrawEngine(Canvas& canvas, const EnginePicture& engine)
{
    const int size = kPartIconCell;
    // With a turbo the block ends at 0.7 rather than 0.82, to make room for the housing, which
    // covers 0.64 to 0.96.
    const float left = 0.12f, right = engine.turbo ? 0.7f : 0.82f;
    canvas.Draw(Box(left, 0.42f, right, 0.84f, 0.05f), kMid, 0, 0, size);
    canvas.Draw(Box(left + 0.03f, 0.46f, right - 0.03f, 0.8f, 0.04f), kLight, 0, 0, size);
    canvas.Draw(Box(left + 0.08f, 0.56f, right - 0.08f, 0.6f, 0.0f), kMid, 0, 0, size);
    // The share of one cylinder after 0.03 is kept free at either end: a four without turbo gets
    // (0.70 - 0.06) / 4 = 0.16, a six about 0.107.
    const float width = (right - left - 0.06f) / float(engine.cylinders);
    for (int i = 0; i < engine.cylinders; ++i) {
        const float x0 = left + 0.03f + width * float(i) + 0.01f;
        // 0.02 narrower than its share, which leaves a gap between neighbours, and reaching down
        // to 0.44 so that it overlaps the block's top at 0.42.
        canvas.Draw(Box(x0, 0.22f, x0 + width - 0.02f, 0.44f, 0.03f), engine.accent, 0, 0, size);
        // Limited by the width so that the dot fits a narrow head: a six gets a radius of about
        // 0.023, while three cylinders get the full 0.035.
        canvas.Draw(Disc(x0 + (width - 0.02f) * 0.5f, 0.3f, std::min(0.035f, width * 0.22f)), kDark, 0, 0, size);
    }
    canvas.Draw(Disc(left + 0.1f, 0.7f, 0.07f), kDark, 0, 0, size);
    canvas.Draw(Ring(left + 0.1f, 0.7f, 0.07f, 0.03f), kMid, 0, 0, size);
    if (engine.turbo) {
        canvas.Draw(Disc(0.8f, 0.6f, 0.16f), kLight, 0, 0, size);
        canvas.Draw(Ring(0.8f, 0.6f, 0.09f, 0.03f), kMid, 0, 0, size);
        canvas.Draw(Disc(0.8f, 0.6f, 0.05f), engine.accent, 0, 0, size);
        canvas.Draw(Box(0.66f, 0.38f, 0.8f, 0.48f, 0.02f), kLight, 0, 0, size);
    }
}

// ---- The cards -------------------------------------------------------------------------------------

struct Card {
    const char* name;
    Colour plate;
};

// The position in this table is the card's cell in the sheet, row by row, and GetCardNames returns
// the names in the same order. A new entry at the end leaves the existing cells where they are.
constexpr Card kCards[] = {
    {"L0", {0.40f, 0.42f, 0.45f, 1}}, {"L1", {0.66f, 0.68f, 0.70f, 1}}, {"L2", {0.40f, 0.78f, 0.42f, 1}},
    {"L3", {0.32f, 0.56f, 0.92f, 1}}, {"L4", {0.66f, 0.42f, 0.92f, 1}}, {"L5", {0.92f, 0.60f, 0.16f, 1}},
    {"F", {0.92f, 0.28f, 0.26f, 1}},  {"FF", {0.30f, 0.72f, 0.82f, 1}}, {"FR", {0.90f, 0.32f, 0.30f, 1}},
    {"MR", {0.92f, 0.62f, 0.20f, 1}}, {"4WD", {0.36f, 0.74f, 0.36f, 1}},
};

void DrawCard(Canvas& canvas, const Card& card, int x0, int y0)
{
    // The plate: rounded, a darker rim, lit from above.
    for (int y = 0; y < kCardHeight; ++y) {
        for (int x = 0; x < kCardWidth; ++x) {
            const float fx = std::min(float(x) + 0.5f, float(kCardWidth) - float(x) - 0.5f);
            const float fy = std::min(float(y) + 0.5f, float(kCardHeight) - float(y) - 0.5f);
            // A corner texel has 0.5 + 0.5 = 1 and is left out; its neighbours have 1.5 + 0.5 = 2
            // and stay, so one texel goes at each corner.
            if (fx + fy < 2.0f)
                continue;   // the corners cut
            const float lit = 1.1f - 0.25f * float(y) / float(kCardHeight);
            // The light runs from 1.1 at the top to about 0.85 at the bottom, and a bright channel
            // would pass 1: 0.92 * 1.1 = 1.012 is held at 1.
            Colour c{std::min(1.0f, card.plate.r * lit), std::min(1.0f, card.plate.g * lit), std::min(1.0f, card.plate.b * lit), 1};
            // Just the outermost texel, whose centre is 0.5 from the side.
            if (std::min(fx, fy) < 1.0f)
                c = Colour{card.plate.r * 0.55f, card.plate.g * 0.55f, card.plate.b * 0.55f, 1};
            canvas.Put(x0 + x, y0 + y, c);
        }
    }
    const int scale = 2;
    const int width = int(std::strlen(card.name)) * (kPlotGlyphWidth + 1) * scale - scale;
    // Centred in the card in both directions, again without the gap after the last letter.
    const int left = x0 + (kCardWidth - width) / 2;
    const int bottom = (kCardHeight - kPlotGlyphHeight * scale) / 2;
    DrawPlotText(left, bottom, card.name, scale, [&](int px, int py) { canvas.Put(px, y0 + kCardHeight - 1 - py, kDark); });
}

}  // namespace

// The names in the order of the cells DrawCards fills, so an index into this list is also a cell
// number.
std::vector<std::string> GetCardNames()
{
    std::vector<std::string> names;
    for (const Card& card : kCards)
        names.push_back(card.name);
    return names;
}

void DrawCards(Image& image)
{
    // The size is fixed rather than worked out from the table: the columns and rows of cards have
    // to fit in it, and whatever falls outside is dropped by Canvas::Put.
    Canvas canvas(128, 64);
    for (std::size_t i = 0; i < std::size(kCards); ++i)
        DrawCard(canvas, kCards[i], int(i % kCardColumns) * kCardWidth, int(i / kCardColumns) * kCardHeight);
    canvas.Store(image);
}

// Fills the sheet cell by cell from the top left, each with its tile first and then the symbol's
// shapes over it.
void DrawPartTypeIcons(Image& image)
{
    // Rounded up, so a last row that is only partly filled still counts.
    const int rows = (kPartIconCells + kPartIconColumns - 1) / kPartIconColumns;
    // The sheet is square, as many cells down as across, so it holds at most kPartIconColumns
    // squared cells; anything lower is clipped by Canvas::Draw.
    Canvas canvas(kPartIconCell * kPartIconColumns, kPartIconCell * kPartIconColumns);
    for (int cell = 0; cell < kPartIconCells && cell < rows * kPartIconColumns; ++cell) {
        const Symbol symbol = PartTypeSymbol(cell);
        const int x0 = (cell % kPartIconColumns) * kPartIconCell, y0 = (cell / kPartIconColumns) * kPartIconCell;
        DrawTile(canvas, symbol.accent, x0, y0, kPartIconCell);
        for (const Shape& shape : symbol.shapes)
            canvas.Draw(shape, InkColour(shape.ink, symbol.accent), x0, y0, kPartIconCell);
    }
    canvas.Store(image);
}

std::vector<std::string> GetMakerBadgeNames()
{
    std::vector<std::string> names;
    for (const Badge& badge : MakerBadges())
        names.push_back(badge.name);
    return names;
}

void DrawMakerBadges(Image& image)
{
    const std::vector<Badge> badges = MakerBadges();
    // Room for four badges, matching the length of the list in MakerBadges. A fifth would be
    // clipped away without an error unless this grows too.
    Canvas canvas(kMakerBadgeWidth, kMakerBadgeHeight * 4);
    for (std::size_t i = 0; i < badges.size(); ++i)
        DrawBadge(canvas, badges[i], int(i) * kMakerBadgeHeight);
    canvas.Store(image);
}

// The names DrawEnginePicture accepts; MakeShopIcons goes through them to make one file each.
std::vector<std::string> GetEnginePictureNames()
{
    std::vector<std::string> names;
    for (const EnginePicture& engine : kEngines)
        names.push_back(engine.name);
    return names;
}

// Draws the engine of that name and returns true. A null or unknown name is logged and returns
// false, with the image left untouched.
bool DrawEnginePicture(Image& image, const char* name)
{
    for (const EnginePicture& engine : kEngines) {
        // The null check comes first because strcmp must not be given a null pointer.
        if (name && std::strcmp(engine.name, name) == 0) {
            Canvas canvas(kPartIconCell, kPartIconCell);
            DrawEngine(canvas, engine);
            canvas.Store(image);
            return true;
        }
    }
    LogError("make_ui_textures: no such engine picture; name=%s", name ? name : "");
    return false;
}

// Makes every picture under the Icon folder of interfaceFolder and returns true only if all of
// them were saved. Files written before a failure stay in place.
bool MakeShopIcons(const std::string& interfaceFolder, bool asSources)
{
    const std::string folder = interfaceFolder + "/Icon";
    // Has to come before the saves, which write into this folder.
    if (!MakeUiFolders(folder)) {
        LogError("make_ui_textures: cannot make the folder; path=%s", folder.c_str());
        return false;
    }
    Image parts;
    DrawPartTypeIcons(parts);
    Image makers;
    DrawMakerBadges(makers);
    Image cards;
    DrawCards(cards);
    // Saved from left to right, and the first failure skips the rest. asSources is passed on to
    // SaveUiPicture unchanged.
    if (!SaveUiPicture(parts, folder + "/partTypes.tex", asSources) || !SaveUiPicture(makers, folder + "/makers.tex", asSources) ||
        !SaveUiPicture(cards, folder + "/cards.tex", asSources))
        return false;
    // Reached only once the three sheets are saved; each engine gets a fresh image.
    for (const std::string& name : GetEnginePictureNames()) {
        Image engine;
        if (!DrawEnginePicture(engine, name.c_str()) || !SaveUiPicture(engine, folder + "/" + name + ".tex", asSources))
            return false;
    }
    return true;
}
