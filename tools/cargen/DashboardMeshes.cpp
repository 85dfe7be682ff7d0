#include "tools/cargen/DashboardMeshes.h"

#include "core/Log.h"
#include "core/Matrix.h"
#include "tools/coursegen/VrtWriter.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr float kDashboardPi = 3.14159265f;
constexpr int kCircleSegments = 48;

constexpr const char* kInk = "material.car.dashboardInk";

// One dashboard's dials: their radii (screen heights).
struct DialStyle {
    const char* name;
    float speedRadius;
    float tachoRadius;
};

const DialStyle kDials[] = {
    {"dashboard01", 0.105f, 0.09f},
    {"dashboard02", 0.085f, 0.115f},
    {"dashboard03", 0.11f, 0.075f},
    {"dashboard04", 0.095f, 0.095f},
};

// The 5 x 7 dot patterns of the glyphs, top row first, bit 4 the left column. The zero is open:
// at the size of a dial's labels a slashed zero reads as a 2.
struct Glyph {
    char c;
    unsigned char rows[7];
};
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

void AddRectangle(VrtWriter& out, int material, float x0, float y0, float x1, float y1)
{
    out.AddQuad(material, Vector3{x0, y0, 0.0f}, Vector3{x1, y0, 0.0f}, Vector3{x1, y1, 0.0f}, Vector3{x0, y1, 0.0f});
}

// A glyph of dot size cell, its lower-left corner at (x, y); fill is the share of a cell a dot
// covers (1 draws solid strokes, less a dot matrix).
void AddGlyph(VrtWriter& out, int material, char c, float x, float y, float cell, float fill)
{
    const Glyph* g = FindGlyph(c);
    if (!g)
        return;
    const float inset = 0.5f * cell * (1.0f - fill);
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (g->rows[row] & (0x10 >> col)) {
                const float x0 = x + float(col) * cell, y0 = y + float(6 - row) * cell;
                AddRectangle(out, material, x0 + inset, y0 + inset, x0 + cell - inset, y0 + cell - inset);
            }
}

// A ring between two radii about (cx, cy); inner 0 makes a disc.
void Ring(VrtWriter& out, int material, float cx, float cy, float inner, float outer, int segments = kCircleSegments)
{
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kDashboardPi * float(i) / float(segments), a1 = 2.0f * kDashboardPi * float(i + 1) / float(segments);
        const Vector3 o0{cx + outer * std::cos(a0), cy + outer * std::sin(a0), 0.0f};
        const Vector3 o1{cx + outer * std::cos(a1), cy + outer * std::sin(a1), 0.0f};
        const Vector3 i0{cx + inner * std::cos(a0), cy + inner * std::sin(a0), 0.0f};
        const Vector3 i1{cx + inner * std::cos(a1), cy + inner * std::sin(a1), 0.0f};
        out.AddQuad(material, i0, o0, o1, i1);
    }
}

void Locator(VrtWriter& out, const char* name, float x, float y)
{
    out.AddLocator(name, Matrix4::Translation(Vector3{x, y, 0.0f}));
}

// A dial face of radius r about the origin: the arc's locators 0.92 r out at 225 and 315 degrees
// (the scale runs over the top), the display's digits and lamps in the free lower quarter.
void Face(VrtWriter& out, float r, bool speedometer)
{
    Ring(out, out.Material(kInk), 0.0f, 0.0f, 0.0f, r);
    const float arc = 0.92f * r * std::sqrt(0.5f);
    Locator(out, "center", 0.0f, 0.0f);
    Locator(out, "start", -arc, -arc);
    Locator(out, "end", arc, -arc);
    if (speedometer) {
        const float step = 6.0f * 0.0042f;   // one display digit and its gap
        Locator(out, "locDigit1", -step, -0.6f * r);
        Locator(out, "locDigit2", 0.0f, -0.6f * r);
        Locator(out, "locDigit3", step, -0.6f * r);
        Locator(out, "locTCS", 0.0f, -0.84f * r);
    } else {
        Locator(out, "locDigitG", 0.0f, -0.56f * r);
        Locator(out, "locRed", 0.0f, -0.84f * r);
    }
}

// The chrome bezel round a dial of radius r.
void Bezel(VrtWriter& out, float r)
{
    const int m = out.Material(kInk);
    Ring(out, m, 0.0f, 0.0f, 0.93f * r, 0.95f * r);
    Ring(out, m, 0.0f, 0.0f, r, 1.07f * r);
}

// The needle, pointing along +y from the pivot at the origin, with its hub.
void Needle(VrtWriter& out, float r)
{
    const int m = out.Material(kInk);
    out.AddQuad(m, Vector3{-0.045f * r, -0.18f * r, 0.0f}, Vector3{0.045f * r, -0.18f * r, 0.0f},
                Vector3{0.012f * r, 0.86f * r, 0.0f}, Vector3{-0.012f * r, 0.86f * r, 0.0f});
    Ring(out, m, 0.0f, 0.0f, 0.0f, 0.09f * r, 24);
}

bool Save(VrtWriter& out, const std::string& folder, const std::string& file)
{
    return out.Save(folder + "/" + file);
}

}  // namespace

bool WriteDashboardExports(const std::string& folder)
{
    // The needle and bezel fit the largest dial; smaller dials show them a little long, which the
    // bezel's width hides: the bezel is per dial, the needle per dashboard size class.
    for (const DialStyle& style : kDials) {
        for (int speed = 0; speed < 2; ++speed) {
            const float r = speed ? style.speedRadius : style.tachoRadius;
            const std::string stem = std::string(style.name) + (speed ? "Speed" : "Tacho");
            VrtWriter face, bezel, needle;
            Face(face, r, speed != 0);
            Bezel(bezel, r);
            Needle(needle, r);
            if (!Save(face, folder, stem + ".vrt") || !Save(bezel, folder, stem + "Bezel.vrt") ||
                !Save(needle, folder, stem + "Needle.vrt"))
                return false;
        }
    }
    // The scale's markers: drawn in the marker colour, their top edge on the arc.
    {
        VrtWriter big, small;
        AddRectangle(big, big.Material(kInk), -0.0022f, -0.009f, 0.0022f, 0.009f);
        AddRectangle(small, small.Material(kInk), -0.0011f, -0.0045f, 0.0011f, 0.0045f);
        if (!Save(big, folder, "markerBig.vrt") || !Save(small, folder, "markerSmall.vrt"))
            return false;
    }
    // The scale's numbers (solid strokes, in the marker colour) and the display's digits and gear
    // letters (lit dots), each glyph centred on its origin.
    struct Set {
        const char* format;
        const char* material;
        float cell;
        float fill;
    };
    const Set sets[] = {
        {"labelSmall%c.vrt", kInk, 0.0017f, 1.0f},
        {"labelBig%c.vrt", kInk, 0.0024f, 1.0f},
        {"digit%c.vrt", kInk, 0.0042f, 0.8f},
    };
    for (const Set& set : sets) {
        for (const char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'D', 'N', 'R'}) {
            if (set.fill >= 1.0f && (c == 'D' || c == 'N' || c == 'R'))
                continue;
            VrtWriter out;
            AddGlyph(out, out.Material(set.material), c, -2.5f * set.cell, -3.5f * set.cell, set.cell, set.fill);
            char file[64];
            std::snprintf(file, sizeof file, set.format, c);
            if (!Save(out, folder, file))
                return false;
        }
    }
    // The lamps: traction control (the letters "TCS") and the red line (a disc).
    {
        VrtWriter tcs, red;
        const float cell = 0.0013f;
        const int ink = tcs.Material(kInk);
        for (int i = 0; i < 3; ++i)
            AddGlyph(tcs, ink, "TCS"[i], (float(i) * 6.0f - 8.5f) * cell, -3.5f * cell, cell, 1.0f);
        Ring(red, red.Material(kInk), 0.0f, 0.0f, 0.0f, 0.008f, 24);
        if (!Save(tcs, folder, "lampTcs.vrt") || !Save(red, folder, "lampRed.vrt"))
            return false;
    }
    return true;
}
