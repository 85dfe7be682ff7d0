#include "tools/cargen/DecalPictures.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "render/Image.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>

namespace {

struct Texel {
    std::uint8_t r, g, b, a;
};

constexpr Texel kClear{0, 0, 0, 0};
constexpr Texel kWhite{245, 245, 240, 255};
constexpr Texel kBlack{16, 16, 18, 255};
constexpr int kPlateSize = 256;
constexpr int kPlateCell = kPlateSize / 4;

// The digits 0-9 on a 3 x 5 grid, a row a string, top row first.
constexpr const char* kDigitRows[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};

// Whether (x, y) of a box of w x h holds ink of the text number (one or two digits side by side,
// a blank column between them).
bool NumberInk(int number, int x, int y, int w, int h)
{
    const bool two = number >= 10;
    const int columns = two ? 7 : 3;
    const int gx = x * columns / w, gy = y * 5 / h;
    if (gx < 0 || gx >= columns || gy < 0 || gy >= 5)
        return false;
    if (!two)
        return kDigitRows[number][gy][gx] == '#';
    if (gx == 3)
        return false;
    const int digit = gx < 3 ? number / 10 : number % 10;
    return kDigitRows[digit][gy][gx < 3 ? gx : gx - 4] == '#';
}

// A cell's rim colour: a hue per number.
Texel RimColour(int number)
{
    const float hue = float(number) / 16.0f * 6.2831853f;
    auto channel = [&](float phase) { return std::uint8_t(128.0f + 110.0f * std::cos(hue + phase)); };
    return Texel{channel(0.0f), channel(2.094f), channel(4.189f), 255};
}

bool SavePicture(const std::string& path, int width, int height, const std::function<Texel(int, int)>& paint)
{
    Image picture;
    picture.Init(width, height, 1, 1, IF_RGBA);
    std::uint8_t* p = picture.GetLevelData(0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = p + 4 * std::size_t(height - 1 - y) * std::size_t(width);  // stored bottom up
        for (int x = 0; x < width; ++x) {
            const Texel c = paint(x, y);
            row[4 * x + 0] = c.b;
            row[4 * x + 1] = c.g;
            row[4 * x + 2] = c.r;
            row[4 * x + 3] = c.a;
        }
    }
    if (!picture.SaveTga(path.c_str())) {
        LogError("cargen: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// A plate filling a box of w x h: a rounded white face with a rim of colour rim, clear outside.
Texel Plate(int x, int y, int w, int h, Texel rim)
{
    const int inset = 2;
    if (x < inset || y < inset || x >= w - inset || y >= h - inset)
        return kClear;
    const int edge = std::min({x - inset, y - inset, w - inset - 1 - x, h - inset - 1 - y});
    return edge < 4 ? rim : kWhite;
}

Texel NumberCell(int number, int x, int y)
{
    const Texel plate = Plate(x, y, kPlateCell, kPlateCell, RimColour(number));
    if (plate.a == 0)
        return plate;
    // The figures in a tall box, so that their strokes stay slim.
    const int marginX = number >= 10 ? 10 : 20, marginY = 12;
    if (NumberInk(number, x - marginX, y - marginY, kPlateCell - 2 * marginX, kPlateCell - 2 * marginY))
        return kBlack;
    return plate;
}

// A wave band: blue water under a white crest, the logo of the sponsor "blueWave".
Texel BlueWave(int x, int y, int w, int h)
{
    const float u = float(x) / float(w), v = float(y) / float(h);
    const float crest = 0.45f + 0.18f * std::sin(u * 6.2831853f * (w > h ? 3.0f : 1.0f));
    if (v < crest - 0.08f)
        return Texel{235, 242, 250, 255};
    if (v < crest)
        return kWhite;
    return Texel{std::uint8_t(20 + 40 * v), std::uint8_t(80 + 60 * v), 210, 255};
}

// A red arrow pointing forward on a white ground, the logo of the sponsor "redArrow".
Texel RedArrow(int x, int y, int w, int h)
{
    const float u = float(x) / float(w), v = float(y) / float(h);
    const float head = 0.65f;
    const bool shaft = u < head && v > 0.38f && v < 0.62f;
    const bool tip = u >= head && std::fabs(v - 0.5f) < 0.45f * (1.0f - (u - head) / (1.0f - head));
    return shaft || tip ? Texel{215, 28, 24, 255} : Texel{250, 250, 250, 235};
}

}  // namespace

void NumberPlateTexel(int x, int y, unsigned char rgba[4])
{
    // Cell rows from the top: the top row holds 12..15, the bottom one 0..3.
    const int column = x / kPlateCell, rowFromTop = y / kPlateCell;
    const int number = (3 - rowFromTop) * 4 + column;
    const Texel t = NumberCell(number, x % kPlateCell, y % kPlateCell);
    rgba[0] = t.r;
    rgba[1] = t.g;
    rgba[2] = t.b;
    rgba[3] = t.a;
}

bool WriteDecalPictures(const std::string& assetDir)
{
    const std::string decal = assetDir + "/Car/Decal/";
    if (!MakeDirectory(decal.c_str())) {
        LogError("cargen: cannot make %s", decal.c_str());
        return false;
    }
    const struct {
        std::string path;
        int width;
        int height;
        std::function<Texel(int, int)> paint;
    } pictures[] = {
        {assetDir + "/Car/Sample/numberPlate.tga", kPlateSize, kPlateSize,
         [](int x, int y) {
             unsigned char c[4];
             NumberPlateTexel(x, y, c);
             return Texel{c[0], c[1], c[2], c[3]};
         }},
        {decal + "stripe.tga", 128, 32,
         [](int, int y) { return y < 4 || y >= 28 ? kClear : (y < 8 || y >= 24 ? kWhite : Texel{20, 60, 170, 255}); }},
        {decal + "numberPlate.tga", 64, 64, [](int x, int y) { return Plate(x, y, 64, 64, kBlack); }},
        {decal + "blueWaveSquare.tga", 64, 64, [](int x, int y) { return BlueWave(x, y, 64, 64); }},
        {decal + "blueWaveStrip.tga", 128, 32, [](int x, int y) { return BlueWave(x, y, 128, 32); }},
        {decal + "redArrowSquare.tga", 64, 64, [](int x, int y) { return RedArrow(x, y, 64, 64); }},
        {decal + "redArrowStrip.tga", 128, 32, [](int x, int y) { return RedArrow(x, y, 128, 32); }},
        {decal + "_Adefault.tga", 32, 32,
         [](int x, int y) {
             const bool border = x < 2 || y < 2 || x >= 30 || y >= 30;
             return border && ((x + y) / 4) % 2 == 0 ? Texel{255, 255, 255, 220} : Texel{255, 255, 255, 40};
         }},
        {decal + "_Ablink.tga", 32, 32,
         [](int x, int y) {
             const bool border = x < 3 || y < 3 || x >= 29 || y >= 29;
             return border ? Texel{255, 220, 40, 255} : Texel{255, 220, 40, 110};
         }},
    };
    for (const auto& picture : pictures) {
        if (!SavePicture(picture.path, picture.width, picture.height, picture.paint))
            return false;
    }
    // The part shop's number decals: a plate with the figure, "number000" .. "number009".
    for (int number = 0; number < 10; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "number%03d.tga", number);
        const auto paint = [number](int x, int y) {
            const Texel plate = Plate(x, y, 64, 64, kBlack);
            return plate.a != 0 && NumberInk(number, x - 20, y - 12, 24, 40) ? kBlack : plate;
        };
        if (!SavePicture(decal + name, 64, 64, paint))
            return false;
    }
    return true;
}
