#include "tools/coursegen/TracksidePictures.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

struct Texel {
    std::uint8_t r, g, b;
};

// Fills a picture of width x height with paint(x, y) (y counted from the top) and saves it as an
// RGB TGA file.
bool Save(const std::string& path, int width, int height, const std::function<Texel(int, int)>& paint)
{
    Image picture;
    picture.Init(width, height, 1, 1, IF_RGB);
    std::uint8_t* texels = picture.GetLevelData(0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = texels + 3 * std::size_t(height - 1 - y) * std::size_t(width);  // stored bottom up
        for (int x = 0; x < width; ++x) {
            const Texel t = paint(x, y);
            row[3 * x + 0] = t.b;
            row[3 * x + 1] = t.g;
            row[3 * x + 2] = t.r;
        }
    }
    if (!picture.SaveTga(path.c_str())) {
        LogError("coursegen: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// A deterministic hash of a spectator's seat: the same crowd on every run.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// A row of spectators seen from the track, shoulder to shoulder: heads over shirts of many
// colours, now and then an empty seat or a raised arm, the stand's dark behind them. Sixteen
// people, tiling across the picture's width.
Texel Crowd(int x, int y, int height)
{
    const Texel seat{46, 50, 62};
    constexpr int kPerson = 16;  // texels of a person's width
    const int person = x / kPerson;
    const float dx = float(x % kPerson) - (float(kPerson) * 0.5f - 0.5f);
    const std::uint32_t h = Hash(std::uint32_t(person), 7u);
    if (h % 11 == 0)
        return seat;
    static const Texel shirts[] = {{200, 40, 36},  {236, 190, 40}, {40, 90, 190},  {235, 235, 235}, {40, 140, 70},
                                   {230, 120, 30}, {120, 60, 150}, {30, 30, 34},   {90, 160, 220}};
    static const Texel skins[] = {{236, 196, 160}, {198, 150, 110}, {140, 96, 64}, {226, 180, 140}};
    static const Texel hair[] = {{40, 28, 20}, {90, 60, 30}, {200, 170, 90}, {20, 20, 22}};
    const Texel shirt = shirts[(h >> 4) % (sizeof shirts / sizeof shirts[0])];
    const Texel skin = skins[(h >> 8) % (sizeof skins / sizeof skins[0])];
    const float lift = float((h >> 12) % 4);  // some stand taller
    const float headY = lift + 6.0f, dy = float(y) - headY;
    if (dx * dx + dy * dy <= 16.0f)
        return dy < -1.5f && ((h >> 16) & 1) ? hair[(h >> 18) % 4] : skin;
    // A raised arm beside the head now and then.
    if ((h >> 20) % 5 == 0 && dx > 4.0f && dx < 6.5f && float(y) >= lift && float(y) < lift + 12.0f)
        return skin;
    // Shoulders and body, narrowing a little at the waist.
    const float half = float(y) < headY + 9.0f ? 6.5f : 5.5f;
    if (float(y) >= headY + 4.0f && std::fabs(dx) <= half && y < height)
        return shirt;
    return seat;
}

// The barriers' advertising boards: four sponsors' boards of 128 x 32 texels stacked in one
// picture (the first at the top): a white wave on blue, red arrows on white, black bars on
// yellow, a white ring on green.
Texel Board(int x, int y)
{
    const int board = y / 32;
    const float u = (float(x) + 0.5f) / 128.0f, v = (float(y % 32) + 0.5f) / 32.0f;
    const bool rim = v < 0.08f || v > 0.92f;
    switch (board) {
    case 0: {
        const float crest = 0.5f + 0.16f * std::sin(u * 6.2831853f * 3.0f);
        if (rim)
            return Texel{235, 235, 240};
        return std::fabs(v - crest) < 0.08f ? Texel{240, 244, 250} : Texel{28, 86, 200};
    }
    case 1: {
        if (rim)
            return Texel{200, 30, 26};
        const float phase = std::fmod(u * 6.0f + std::fabs(v - 0.5f) * 1.2f, 1.0f);
        return phase < 0.35f && v > 0.2f && v < 0.8f ? Texel{210, 32, 28} : Texel{244, 244, 240};
    }
    case 2: {
        if (rim)
            return Texel{20, 20, 22};
        const float phase = std::fmod(u * 10.0f + v * 1.5f, 1.0f);
        return phase < 0.3f ? Texel{24, 24, 26} : Texel{246, 200, 36};
    }
    default: {
        if (rim)
            return Texel{240, 240, 240};
        const float cu = std::fmod(u * 4.0f, 1.0f) - 0.5f, cv = (v - 0.5f) * 0.25f * 4.0f;
        const float r = std::sqrt(cu * cu + cv * cv);
        return r > 0.22f && r < 0.34f ? Texel{240, 240, 240} : Texel{30, 120, 70};
    }
    }
}

}  // namespace

bool DrawTracksidePictures(const std::string& assetDir)
{
    const std::string folder = assetDir + "/Course/Common";
    if (!MakeDirectory(folder.c_str())) {
        LogError("coursegen: cannot make %s", folder.c_str());
        return false;
    }
    return Save(folder + "/crowd.tga", 256, 32, [](int x, int y) { return Crowd(x, y, 32); }) &&
           Save(folder + "/chequer.tga", 64, 16,
                [](int x, int y) {
                    const bool white = ((x / 8) + (y / 8)) % 2 == 0;
                    return white ? Texel{235, 235, 235} : Texel{20, 20, 22};
                }) &&
           Save(folder + "/stripes.tga", 32, 8, [](int x, int) {
               return x < 16 ? Texel{200, 30, 26} : Texel{236, 236, 232};
           }) &&
           Save(folder + "/boards.tga", 128, 128, Board);
}
