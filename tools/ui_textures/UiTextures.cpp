#include "tools/ui_textures/UiTextures.h"

#include "tools/ui_textures/ShopIcons.h"

#include "core/FileSystem.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kFrameSize = 32;
constexpr int kSampleWidth = 64;
constexpr int kSampleHeight = 32;
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 32;
constexpr int kPlateWidth = 40;
constexpr int kPlateHeight = 24;
constexpr int kPlateLeft[3] = {2, 44, 86};
constexpr int kPlateTop = 4;
constexpr int kArrowSize = 16;
constexpr int kToggleWidth = 128;
constexpr int kToggleHeight = 64;
constexpr int kToggleRowHeight = 32;
constexpr int kEmotionSize = 16;
constexpr int kSamples = 4;  // per pixel side, for soft edges

struct Rgba {
    float r, g, b, a;
};

Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Fills an RGBA image from a colour function of the picture's coordinates (x right, y down from
// the top, in texels; each pixel averaged over kSamples x kSamples points), storing the bottom row
// first.
void Paint(Image& image, int width, int height, const std::function<Rgba(float, float)>& color)
{
    image.Init(width, height, 1, 1, IF_RGBA);
    image.info.clamp = IC_EDGE;
    image.info.minFilter = IFT_LINEAR;
    image.info.magFilter = IFT_LINEAR;
    image.info.mipFilter = IFT_NONE;
    std::uint8_t* pixels = image.GetLevelData(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Premultiplied while averaging, so transparent samples do not darken the edges.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c = color(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const float n = static_cast<float>(kSamples * kSamples);
            const float alpha = a / n;
            std::uint8_t* texel = pixels + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            texel[0] = Byte(a > 0 ? b / a : 0);
            texel[1] = Byte(a > 0 ? g / a : 0);
            texel[2] = Byte(a > 0 ? r / a : 0);
            texel[3] = Byte(alpha);
        }
    }
}

// The frame: a rounded rectangle over the whole picture with a dark outline, a bevel lit from
// the upper left and a translucent dark-blue inside.
Rgba FrameColor(float x, float y)
{
    constexpr float kRadius = 6.0f;
    constexpr float kOutline = 1.5f;
    constexpr float kBevel = 4.0f;
    const float half = kFrameSize * 0.5f;
    // Distance inwards from the rounded outer edge, and the outward direction there.
    const float qx = std::fabs(x - half) - (half - kRadius);
    const float qy = std::fabs(y - half) - (half - kRadius);
    float depth;
    float nx = 0.0f, ny = 0.0f;
    if (qx > 0.0f && qy > 0.0f) {
        const float length = std::hypot(qx, qy);
        depth = kRadius - length;
        nx = qx / length;
        ny = qy / length;
    } else {
        depth = kRadius - std::max(qx, qy);
        (qx > qy ? nx : ny) = 1.0f;
    }
    nx *= x < half ? -1.0f : 1.0f;
    ny *= y < half ? -1.0f : 1.0f;
    const Rgba outline{0.055f, 0.07f, 0.095f, 1.0f};
    const Rgba inside{0.12f, 0.165f, 0.235f, 0.9f};
    if (depth < 0.0f)
        return {0, 0, 0, 0};
    if (depth < kOutline)
        return outline;
    if (depth < kBevel) {
        // Light from the upper left (y grows downwards here).
        const float light = 0.5f - 0.5f * (nx + ny) * 0.7071f;
        const Rgba dark{0.30f, 0.36f, 0.44f, 1.0f};
        const Rgba bright{0.70f, 0.78f, 0.86f, 1.0f};
        return Mix(dark, bright, light);
    }
    return inside;
}

Rgba SampleColor(float x, float y)
{
    const Rgba blue{0.16f, 0.31f, 0.78f, 1.0f};
    const Rgba green{0.19f, 0.69f, 0.38f, 1.0f};
    const Rgba white{1.0f, 1.0f, 1.0f, 1.0f};
    const Rgba red{0.90f, 0.12f, 0.12f, 1.0f};
    const Rgba yellow{0.98f, 0.84f, 0.20f, 1.0f};
    if (y >= 28.0f)
        return yellow;
    if (std::hypot(x - 6.0f, y - 6.0f) <= 4.0f)
        return red;
    // The arrow: a shaft and a head pointing right.
    if (x >= 14.0f && x <= 40.0f && y >= 13.0f && y <= 19.0f)
        return white;
    if (x >= 40.0f && x <= 54.0f && std::fabs(y - 16.0f) <= (54.0f - x) * 8.0f / 14.0f)
        return white;
    return Mix(blue, green, x / kSampleWidth);
}

// The button plates: a rounded rectangle with a dark outline and a vertical gradient; the
// over plate has a gold rim, the pushed one is darker and lit from below.
Rgba ButtonColor(float x, float y)
{
    int plate = 2;
    while (plate > 0 && x < static_cast<float>(kPlateLeft[plate]))
        --plate;
    const float px = x - static_cast<float>(kPlateLeft[plate]);
    const float py = y - static_cast<float>(kPlateTop);
    if (px < 0.0f || px > kPlateWidth || py < 0.0f || py > kPlateHeight)
        return {0, 0, 0, 0};
    constexpr float kRadius = 6.0f;
    constexpr float kOutline = 1.5f;
    const float hx = kPlateWidth * 0.5f;
    const float hy = kPlateHeight * 0.5f;
    const float qx = std::fabs(px - hx) - (hx - kRadius);
    const float qy = std::fabs(py - hy) - (hy - kRadius);
    const float depth = qx > 0.0f && qy > 0.0f ? kRadius - std::hypot(qx, qy) : kRadius - std::max(qx, qy);
    if (depth < 0.0f)
        return {0, 0, 0, 0};
    const Rgba outline{0.05f, 0.06f, 0.09f, 1.0f};
    const Rgba gold{0.96f, 0.78f, 0.25f, 1.0f};
    if (depth < kOutline)
        return outline;
    if (plate == 1 && depth < kOutline + 1.5f)
        return gold;
    // Top to bottom, y growing downwards.
    const float t = py / kPlateHeight;
    const Rgba top[3] = {{0.55f, 0.66f, 0.80f, 1.0f}, {0.72f, 0.82f, 0.94f, 1.0f}, {0.16f, 0.22f, 0.32f, 1.0f}};
    const Rgba bottom[3] = {{0.18f, 0.27f, 0.42f, 1.0f}, {0.28f, 0.40f, 0.58f, 1.0f}, {0.34f, 0.42f, 0.55f, 1.0f}};
    return Mix(top[plate], bottom[plate], t);
}

// The toggle switches: in each cell a pill-shaped track of 40 x 16 texels with a round knob of
// 20 across at its left end (off, grey) or at its right end (on, green); the over look is
// brighter with a gold rim, the pushed one darker with a smaller, greyer knob. The off looks
// fill the upper row, the on looks the lower one, in the button plates' columns.
Rgba ToggleColor(float x, float y)
{
    const int row = y < static_cast<float>(kToggleRowHeight) ? 0 : 1;
    int look = 2;
    while (look > 0 && x < static_cast<float>(kPlateLeft[look]))
        --look;
    const float px = x - static_cast<float>(kPlateLeft[look]);
    const float py = y - static_cast<float>(row * kToggleRowHeight + kPlateTop);
    if (px < 0.0f || px > kPlateWidth || py < 0.0f || py > kPlateHeight)
        return {0, 0, 0, 0};
    const Rgba outline{0.05f, 0.06f, 0.09f, 1.0f};
    const Rgba gold{0.96f, 0.78f, 0.25f, 1.0f};
    const float cy = kPlateHeight * 0.5f;
    const bool on = row == 1;
    const float knobRadius = look == 2 ? 9.0f : 10.0f;
    const float knobX = on ? kPlateWidth - 10.0f : 10.0f;
    const float knob = knobRadius - std::hypot(px - knobX, py - cy);
    if (knob >= 0.0f) {
        if (knob < 1.2f)
            return outline;
        const Rgba face = look == 2 ? Rgba{0.74f, 0.76f, 0.80f, 1.0f} : Rgba{0.94f, 0.95f, 0.97f, 1.0f};
        // Lit from above.
        const float down = std::clamp((py - cy + knobRadius) / (2.0f * knobRadius), 0.0f, 1.0f);
        return Mix(face, Rgba{0.62f, 0.64f, 0.68f, 1.0f}, down * 0.5f);
    }
    constexpr float kTrackRadius = 8.0f;
    const float along = std::clamp(px, kTrackRadius, kPlateWidth - kTrackRadius);
    const float track = kTrackRadius - std::hypot(px - along, py - cy);
    if (track < 0.0f)
        return {0, 0, 0, 0};
    if (track < 1.2f)
        return outline;
    if (look == 1 && track < 2.7f)
        return gold;
    const Rgba offLooks[3] = {{0.42f, 0.45f, 0.50f, 1.0f}, {0.56f, 0.59f, 0.65f, 1.0f}, {0.28f, 0.30f, 0.34f, 1.0f}};
    const Rgba onLooks[3] = {{0.20f, 0.62f, 0.32f, 1.0f}, {0.30f, 0.80f, 0.44f, 1.0f}, {0.13f, 0.42f, 0.22f, 1.0f}};
    return on ? onLooks[look] : offLooks[look];
}

// The scroll bar's arrow pointing up (the others are the same picture turned): a raised grey
// square with a dark triangle. x right, y down, both 0..16.
Rgba ArrowUpColor(float x, float y)
{
    const Rgba face{0.72f, 0.74f, 0.78f, 1.0f};
    const Rgba light{0.94f, 0.95f, 0.97f, 1.0f};
    const Rgba shade{0.36f, 0.38f, 0.42f, 1.0f};
    const Rgba mark{0.10f, 0.12f, 0.16f, 1.0f};
    const float s = static_cast<float>(kArrowSize);
    // A triangle with its tip at (8, 4) and its base from (3, 11) to (13, 11).
    if (y >= 4.0f && y <= 11.0f && std::fabs(x - s * 0.5f) <= (y - 4.0f) * 5.0f / 7.0f)
        return mark;
    if (x < 1.0f || y < 1.0f)
        return light;
    if (x > s - 1.0f || y > s - 1.0f)
        return shade;
    return face;
}

// Direction 0 up, 1 down, 2 left, 3 right: the up picture read through a turn.
Rgba ArrowColor(int direction, float x, float y)
{
    const float s = static_cast<float>(kArrowSize);
    switch (direction) {
    case 1:
        return ArrowUpColor(x, s - y);
    case 2:
        return ArrowUpColor(y, x);
    case 3:
        return ArrowUpColor(y, s - x);
    default:
        return ArrowUpColor(x, y);
    }
}

// A round yellow face with two eyes and a mouth bent up (smiling) or down.
Rgba EmotionColor(bool smile, float x, float y)
{
    const float c = kEmotionSize * 0.5f;
    const float r = std::hypot(x - c, y - c);
    const Rgba face{0.99f, 0.83f, 0.16f, 1.0f};
    const Rgba ink{0.20f, 0.12f, 0.04f, 1.0f};
    if (r > 7.5f)
        return {0, 0, 0, 0};
    if (r > 6.8f)
        return ink;
    if (std::hypot(x - 5.5f, y - 6.0f) <= 1.2f || std::hypot(x - 10.5f, y - 6.0f) <= 1.2f)
        return ink;
    // The mouth: an arc of radius 4 around a centre above (smile) or below (frown) it.
    const float my = smile ? 6.5f : 14.5f;
    const float mr = std::hypot(x - c, y - my);
    const bool onArc = std::fabs(mr - 4.0f) <= 0.7f && std::fabs(x - c) <= 3.2f;
    if (onArc && (smile ? y > my : y < my))
        return ink;
    return face;
}

// Every missing folder along path, each in turn.
bool MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (!MakeDirectory(path.substr(0, slash).c_str()))
            return false;
    }
    return MakeDirectory(path.c_str());
}

// The picture as a `.tex` file, or (as the resource build's source) as a TGA file beside where the
// `.tex` would go.
bool Save(const Image& image, const std::string& path, bool asSource)
{
    if (!asSource)
        return image.info.SaveTex(path.c_str());
    return image.SaveTga((path.substr(0, path.size() - 4) + ".tga").c_str());
}

// The corner signs under "<interface folder>/Sign/".
bool MakeSignTextures(const std::string& interfaceFolder, bool asSources);

}  // namespace

void DrawFrameImage(Image& image)
{
    Paint(image, kFrameSize, kFrameSize, &FrameColor);
}

void DrawSampleImage(Image& image)
{
    Paint(image, kSampleWidth, kSampleHeight, &SampleColor);
}

void DrawButtonImage(Image& image)
{
    Paint(image, kButtonWidth, kButtonHeight, &ButtonColor);
}

void DrawToggleImage(Image& image)
{
    Paint(image, kToggleWidth, kToggleHeight, &ToggleColor);
}

void DrawArrowImage(Image& image, int direction)
{
    Paint(image, kArrowSize, kArrowSize, [direction](float x, float y) { return ArrowColor(direction, x, y); });
}

void DrawEmotionImage(Image& image, bool smile)
{
    Paint(image, kEmotionSize, kEmotionSize, [smile](float x, float y) { return EmotionColor(smile, x, y); });
}

namespace {

constexpr int kCarIconWidth = 256;
constexpr int kCarIconHeight = 64;

// A grey coupe seen from its right side on a clear ground: a low body, a cabin with a light window
// band, and two dark wheels with light hubs; the shape a seat shows until its own car is drawn.
Rgba CarIconColor(float x, float y)
{
    const float wheelY = 48.0f, wheelR = 12.0f;
    for (const float wheelX : {62.0f, 194.0f}) {
        const float dx = x - wheelX, dy = y - wheelY;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r < wheelR)
            return r < 5.0f ? Rgba{0.75f, 0.75f, 0.78f, 1} : Rgba{0.10f, 0.10f, 0.11f, 1};
    }
    const bool body = y >= 30.0f && y < 50.0f && x >= 20.0f && x < 236.0f;
    // The cabin's sides slope: wider at the waist (y 30) than at the roof (y 12).
    const float t = (30.0f - y) / 18.0f;
    const bool cabin = y >= 12.0f && y < 30.0f && x >= 80.0f + t * 30.0f && x < 180.0f - t * 25.0f;
    if (cabin) {
        const bool window = y >= 16.0f && y < 28.0f && x >= 90.0f + t * 28.0f && x < 172.0f - t * 23.0f;
        return window ? Rgba{0.70f, 0.80f, 0.90f, 1} : Rgba{0.55f, 0.56f, 0.60f, 1};
    }
    if (body)
        return y < 33.0f ? Rgba{0.70f, 0.71f, 0.75f, 1} : Rgba{0.55f, 0.56f, 0.60f, 1};
    return {0, 0, 0, 0};
}

}  // namespace

void DrawDefaultCarIconImage(Image& image)
{
    Paint(image, kCarIconWidth, kCarIconHeight, &CarIconColor);
}

namespace {

constexpr int kLoadingWidth = 256;
constexpr int kLoadingHeight = 192;
constexpr int kImeWidth = 32;
constexpr int kImeHeight = 16;

// A dusk sky over a road running to the horizon, in three times of day; a lighter band at the
// bottom leaves room for the tips and the bar.
Rgba LoadingColor(int index, float x, float y)
{
    static const Rgba kSkyTop[3] = {{0.10f, 0.16f, 0.40f, 1}, {0.35f, 0.55f, 0.85f, 1}, {0.30f, 0.10f, 0.25f, 1}};
    static const Rgba kSkyLow[3] = {{0.85f, 0.45f, 0.25f, 1}, {0.80f, 0.90f, 1.00f, 1}, {0.95f, 0.55f, 0.30f, 1}};
    static const Rgba kGround[3] = {{0.12f, 0.18f, 0.10f, 1}, {0.25f, 0.45f, 0.20f, 1}, {0.20f, 0.15f, 0.12f, 1}};
    const float horizon = kLoadingHeight * 0.55f;
    if (y < horizon)
        return Mix(kSkyTop[index], kSkyLow[index], y / horizon);
    const float depth = (y - horizon) / (kLoadingHeight - horizon);   // 0 at the horizon
    const float halfRoad = 4.0f + depth * 90.0f;
    const float centre = kLoadingWidth * 0.5f;
    if (std::fabs(x - centre) < halfRoad) {
        const bool stripe = std::fabs(x - centre) < 1.0f + depth * 3.0f && std::fmod(depth * 40.0f, 2.0f) < 1.0f;
        return stripe ? Rgba{0.95f, 0.90f, 0.60f, 1} : Rgba{0.22f, 0.22f, 0.24f, 1};
    }
    if (y > kLoadingHeight * 0.82f)
        return Mix(kGround[index], Rgba{0.90f, 0.90f, 0.85f, 1}, 0.8f);
    return kGround[index];
}

// Two plates: blue with a white bar (English), red with a white ring (native).
Rgba ImeColor(float x, float y)
{
    const bool native = x >= 16.0f;
    const float cx = native ? 24.0f : 8.0f;
    const float dx = x - cx, dy = y - 8.0f;
    const Rgba plate = native ? Rgba{0.75f, 0.15f, 0.15f, 1} : Rgba{0.15f, 0.30f, 0.75f, 1};
    if (std::fabs(dx) > 7.0f || std::fabs(dy) > 7.0f)
        return {0, 0, 0, 0};
    const float r = std::sqrt(dx * dx + dy * dy);
    const bool mark = native ? (r > 3.0f && r < 5.0f) : (std::fabs(dx) < 1.2f && std::fabs(dy) < 5.0f);
    return mark ? Rgba{1, 1, 1, 1} : plate;
}

}  // namespace

void DrawLoadingImage(Image& image, int index)
{
    index = std::clamp(index, 0, 2);
    Paint(image, kLoadingWidth, kLoadingHeight, [index](float x, float y) { return LoadingColor(index, x, y); });
}

void DrawLicenseCentreImage(Image& image)
{
    constexpr int kSize = 512;
    constexpr int kDaytime = 1;   // the loading pictures' second time of day
    // The daytime road of the loading pictures, painted square at twice their width so that the
    // engine takes it, with a chequered start line across the road.
    Paint(image, kSize, kSize, [](float x, float y) {
        const float u = x * kLoadingWidth / kSize;
        const float v = y * kLoadingHeight / kSize;
        const float horizon = kLoadingHeight * 0.55f;
        const float depth = (v - horizon) / (kLoadingHeight - horizon);
        const float halfRoad = 4.0f + depth * 90.0f;
        const float offset = u - kLoadingWidth * 0.5f;
        if (depth > 0.45f && depth < 0.55f && std::fabs(offset) < halfRoad) {
            // Six squares across the road, two rows deep.
            const int column = int(std::floor((offset + halfRoad) / (halfRoad / 3.0f)));
            const int row = depth < 0.5f ? 0 : 1;
            return (column + row) % 2 == 0 ? Rgba{0.95f, 0.95f, 0.95f, 1} : Rgba{0.08f, 0.08f, 0.08f, 1};
        }
        return LoadingColor(kDaytime, u, v);
    });
}

void DrawImeImage(Image& image)
{
    Paint(image, kImeWidth, kImeHeight, &ImeColor);
}

namespace {

constexpr int kDigitsWidth = 256;
constexpr int kDigitsHeight = 32;
constexpr int kGlyphTop = 4;
constexpr int kGlyphHeight = 24;
constexpr int kCheckWidth = 32;
constexpr int kCheckHeight = 16;
constexpr int kIconSize = 16;

// Distance from (x, y) to the segment from (ax, ay) to (bx, by).
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length = dx * dx + dy * dy;
    const float t = length > 0.0f ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// A stroke of a glyph at a distance d from its middle line: white inside, a dark outline around.
Rgba Stroke(float d, float halfWidth)
{
    if (d <= halfWidth)
        return {1, 1, 1, 1};
    if (d <= halfWidth + 1.25f)
        return {0.05f, 0.05f, 0.08f, 0.85f};
    return {0, 0, 0, 0};
}

// The seven segments of a figure in a 16 x 24 cell (x right, y down): top, upper right, lower
// right, bottom, lower left, upper left, middle. Bit n of the mask lights segment n.
float FigureDistance(int figure, float x, float y)
{
    static const int kMasks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    constexpr float kLeft = 4.0f, kRight = 12.0f, kTop = 3.5f, kMiddle = 12.0f, kBottom = 20.5f, kGap = 1.3f;
    const float segments[7][4] = {
        {kLeft + kGap, kTop, kRight - kGap, kTop},          {kRight, kTop + kGap, kRight, kMiddle - kGap},
        {kRight, kMiddle + kGap, kRight, kBottom - kGap},   {kLeft + kGap, kBottom, kRight - kGap, kBottom},
        {kLeft, kMiddle + kGap, kLeft, kBottom - kGap},     {kLeft, kTop + kGap, kLeft, kMiddle - kGap},
        {kLeft + kGap, kMiddle, kRight - kGap, kMiddle}};
    float distance = 1e9f;
    for (int i = 0; i < 7; ++i) {
        if (kMasks[figure] & (1 << i)) {
            const float* s = segments[i];
            distance = std::min(distance, SegmentDistance(x, y, s[0], s[1], s[2], s[3]));
        }
    }
    return distance;
}

Rgba DigitsColor(float x, float y)
{
    const float cy = y - kGlyphTop;
    if (cy < 0.0f || cy > kGlyphHeight)
        return {0, 0, 0, 0};
    constexpr float kHalf = 1.3f;
    if (x < 160.0f) {
        const int figure = static_cast<int>(x / 16.0f);
        return Stroke(FigureDistance(figure, x - figure * 16.0f, cy), kHalf);
    }
    if (x < 168.0f)  // ':'
        return Stroke(std::min(std::hypot(x - 164.0f, cy - 8.0f), std::hypot(x - 164.0f, cy - 16.0f)), 1.8f);
    if (x < 176.0f)  // '.'
        return Stroke(std::hypot(x - 172.0f, cy - 20.5f), 1.8f);
    if (x < 192.0f)  // '-'
        return Stroke(SegmentDistance(x - 176.0f, cy, 4.0f, 12.0f, 12.0f, 12.0f), kHalf);
    return {0, 0, 0, 0};
}

// The box (x 0..16): a dark rim, a light face shaded from the top; the tick (x 16..32): a hook.
Rgba CheckColor(float x, float y)
{
    if (x < 16.0f) {
        if (x < 1.0f || y < 1.0f || x > 15.0f || y > 15.0f)
            return {0.10f, 0.12f, 0.16f, 1};
        if (x < 2.0f || y < 2.0f)
            return {0.45f, 0.48f, 0.52f, 1};
        return Mix(Rgba{0.80f, 0.83f, 0.87f, 1}, Rgba{0.97f, 0.98f, 1.0f, 1}, y / 16.0f);
    }
    const float tx = x - 16.0f;
    const float d = std::min(SegmentDistance(tx, y, 3.5f, 8.5f, 6.5f, 11.5f), SegmentDistance(tx, y, 6.5f, 11.5f, 12.5f, 4.0f));
    if (d <= 1.4f)
        return {0.08f, 0.50f, 0.16f, 1};
    if (d <= 2.2f)
        return {0.02f, 0.20f, 0.05f, 0.8f};
    return {0, 0, 0, 0};
}

// A gold coin with a raised rim and a ring stamped in it.
Rgba MoneyColor(float x, float y)
{
    const float r = std::hypot(x - 8.0f, y - 8.0f);
    if (r > 7.5f)
        return {0, 0, 0, 0};
    if (r > 6.8f)
        return {0.45f, 0.30f, 0.05f, 1};
    if (r > 5.6f || std::fabs(r - 3.0f) < 0.6f)
        return {0.98f, 0.80f, 0.25f, 1};
    return Mix(Rgba{1.0f, 0.92f, 0.50f, 1}, Rgba{0.85f, 0.62f, 0.12f, 1}, y / 16.0f);
}

// A green banknote: a dark edge, a pale oval in the middle.
Rgba CashColor(float x, float y)
{
    if (x < 0.5f || x > 15.5f || y < 3.5f || y > 12.5f)
        return {0, 0, 0, 0};
    if (x < 1.5f || x > 14.5f || y < 4.5f || y > 11.5f)
        return {0.05f, 0.30f, 0.12f, 1};
    if (std::hypot((x - 8.0f) / 3.0f, (y - 8.0f) / 2.5f) <= 1.0f)
        return {0.80f, 0.95f, 0.80f, 1};
    return {0.25f, 0.68f, 0.35f, 1};
}

}  // namespace

constexpr int kRandomCourseSize = 128;

// The random course's icon: a grey track ring on a night-blue ground with a large yellow question
// mark in it: the room races a course drawn at the start.
Rgba RandomCourseColor(float x, float y)
{
    constexpr float kCentre = 64.0f;
    const float r = std::hypot(x - kCentre, y - kCentre);
    Rgba ground = Mix(Rgba{0.10f, 0.16f, 0.28f, 1}, Rgba{0.04f, 0.06f, 0.12f, 1}, y / kRandomCourseSize);
    if (r > 44.0f && r < 56.0f) {
        // The track, with a dashed white middle line.
        const float angle = std::atan2(y - kCentre, x - kCentre);
        const bool dash = std::fabs(r - 50.0f) < 1.0f && std::fmod(angle + 4.0f, 0.5f) < 0.25f;
        ground = dash ? Rgba{0.95f, 0.95f, 0.95f, 1} : Rgba{0.38f, 0.40f, 0.44f, 1};
    }
    // The question mark (y down): an arc over the upper half, a short stem, a dot.
    constexpr float kArcX = 64.0f, kArcY = 46.0f, kArcR = 14.0f, kHalf = 4.0f;
    float d = 1e9f;
    const float dx = x - kArcX, dy = y - kArcY;
    const float angle = std::atan2(dy, dx);   // -pi..pi, 0 to the right, pi/2 below
    if (angle <= 1.2f || angle >= 2.9f || dy < 0.0f)
        d = std::fabs(std::hypot(dx, dy) - kArcR);
    const float hookX = kArcX + kArcR * std::cos(1.2f), hookY = kArcY + kArcR * std::sin(1.2f);
    d = std::min(d, SegmentDistance(x, y, hookX, hookY, 64.0f, 68.0f));
    d = std::min(d, SegmentDistance(x, y, 64.0f, 68.0f, 64.0f, 74.0f));
    d = std::min(d, std::hypot(x - 64.0f, y - 86.0f) - 1.5f);
    if (d <= kHalf)
        return {1.0f, 0.82f, 0.20f, 1};
    if (d <= kHalf + 1.5f)
        return {0.05f, 0.05f, 0.08f, 1};
    return ground;
}

void DrawDigitsImage(Image& image)
{
    Paint(image, kDigitsWidth, kDigitsHeight, &DigitsColor);
}

void DrawCheckImage(Image& image)
{
    Paint(image, kCheckWidth, kCheckHeight, &CheckColor);
}

void DrawCurrencyImage(Image& image, bool cash)
{
    Paint(image, kIconSize, kIconSize, cash ? &CashColor : &MoneyColor);
}

// The steering wheel of the demonstration's control display (64 x 64): a dark rim, three spokes
// and a yellow mark at the top, so its turn shows at a glance.
constexpr int kSteeringSize = 64;

Rgba SteeringColor(float x, float y)
{
    const float c = kSteeringSize * 0.5f;
    const float dx = x - c;
    const float dy = y - c;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float outer = c - 2.0f;
    const float inner = outer - 7.0f;
    const Rgba rim{0.12f, 0.12f, 0.14f, 1.0f};
    if (d > outer)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    if (d >= inner)
        return dy < -inner && std::fabs(dx) < 3.5f ? Rgba{1.0f, 0.82f, 0.1f, 1.0f} : rim;
    if (d < 8.0f)
        return {0.3f, 0.3f, 0.34f, 1.0f};
    // The spokes: left, right and down from the hub.
    const bool spoke = (std::fabs(dy) < 3.0f) || (dy > 0.0f && std::fabs(dx) < 3.0f);
    return spoke ? rim : Rgba{0.0f, 0.0f, 0.0f, 0.0f};
}

// The mini-map's marker (32 x 32): a white disc with a dark rim and a point at the top, so a
// marker turned to the car's heading shows which way it goes; the map tints it.
constexpr int kMarkerSize = 32;

Rgba MarkerColor(float x, float y)
{
    const float cx = kMarkerSize * 0.5f;
    const float cy = kMarkerSize * 0.58f;
    const float dx = x - cx;
    const float dy = y - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float radius = kMarkerSize * 0.38f;
    // The point: a triangle from the disc's top edge to the picture's top.
    const float tip = 1.0f;
    const bool inPoint = y >= tip && y <= cy - radius * 0.5f && std::fabs(dx) <= (y - tip) * 0.45f;
    if (d <= radius - 2.0f)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    if (d <= radius || inPoint)
        return {0.15f, 0.15f, 0.15f, 1.0f};
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

// The booster's icon (64 x 64): a flame rising from a nitrous bottle's nozzle, orange outside,
// yellow inside, a white core; white and bright so the race can tint it red while it recharges.
constexpr int kBoosterSize = 64;

// Inside a flame of the given scale (1 the whole flame): a disc at the bottom drawn up into a tip.
bool InFlame(float x, float y, float scale)
{
    const float cx = 32.0f;
    const float cy = 40.0f;
    const float radius = 15.0f * scale;
    const float tip = 40.0f - 36.0f * scale;
    const float dx = x - cx - std::sin(y * 0.18f) * 1.5f * (1.0f - y / 64.0f);
    const float dy = y - cy;
    if (dx * dx + dy * dy <= radius * radius)
        return true;
    if (y < tip || y > cy)
        return false;
    const float t = (y - tip) / (cy - tip);
    return std::fabs(dx) <= radius * std::sqrt(t);
}

Rgba BoosterColor(float x, float y)
{
    // The nozzle under the flame.
    if (y >= 54.0f && y <= 62.0f && std::fabs(x - 32.0f) <= 9.0f - (y - 54.0f) * 0.4f)
        return y <= 56.0f ? Rgba{0.75f, 0.78f, 0.82f, 1.0f} : Rgba{0.45f, 0.48f, 0.52f, 1.0f};
    if (InFlame(x, y, 0.45f))
        return {1.0f, 1.0f, 0.92f, 1.0f};
    if (InFlame(x, y, 0.72f))
        return {1.0f, 0.86f, 0.25f, 1.0f};
    if (InFlame(x, y, 1.0f))
        return {1.0f, 0.45f, 0.08f, 1.0f};
    if (InFlame(x - 0.0f, y, 1.12f))
        return {0.25f, 0.08f, 0.02f, 0.9f};
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

// The pit stop's icon (64 x 64): a crossed wrench and fuel nozzle on a round amber plate.
constexpr int kPitSize = 64;

Rgba PitColor(float x, float y)
{
    const float cx = 32.0f;
    const float cy = 32.0f;
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (d > 30.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    if (d > 27.0f)
        return {0.12f, 0.12f, 0.14f, 1.0f};
    const Rgba dark{0.12f, 0.12f, 0.14f, 1.0f};
    // The wrench: a bar from lower left to upper right with an open jaw at the top.
    const float wrench = SegmentDistance(x, y, 18.0f, 46.0f, 42.0f, 22.0f);
    const float jaw = std::sqrt((x - 44.0f) * (x - 44.0f) + (y - 20.0f) * (y - 20.0f));
    const bool jawOpen = jaw < 4.0f || (x > 44.0f && y < 20.0f && jaw < 8.0f);
    if ((wrench < 3.5f || jaw < 8.0f) && !jawOpen)
        return dark;
    // The fuel nozzle: a bar the other way with a bent spout.
    const float nozzle = SegmentDistance(x, y, 20.0f, 20.0f, 40.0f, 40.0f);
    const float spout = SegmentDistance(x, y, 40.0f, 40.0f, 46.0f, 40.0f);
    if (nozzle < 4.0f || spout < 2.5f)
        return {0.85f, 0.1f, 0.08f, 1.0f};
    return Mix({1.0f, 0.78f, 0.15f, 1.0f}, {0.95f, 0.55f, 0.05f, 1.0f}, y / 64.0f);
}

// The mouse steering's gauge (128 x 16): a dark track, red at both ends, a white centre mark.
constexpr int kSteerGaugeWidth = 128;
constexpr int kSteerGaugeHeight = 16;

Rgba SteerGaugeColor(float x, float y)
{
    const float t = x / float(kSteerGaugeWidth);
    const float edge = std::fabs(t - 0.5f) * 2.0f;
    if (y < 3.0f || y > kSteerGaugeHeight - 3.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    if (std::fabs(x - kSteerGaugeWidth * 0.5f) < 1.0f)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    return Mix({0.2f, 0.24f, 0.3f, 0.9f}, {0.85f, 0.15f, 0.1f, 0.9f}, std::max(0.0f, edge - 0.6f) / 0.4f);
}

// The mouse steering's knob (16 x 32): a yellow grip with a dark rim.
constexpr int kSteerKnobWidth = 16;
constexpr int kSteerKnobHeight = 32;

Rgba SteerKnobColor(float x, float y)
{
    const float dx = std::fabs(x - kSteerKnobWidth * 0.5f);
    const float dy = std::fabs(y - kSteerKnobHeight * 0.5f);
    if (dx > 7.0f || dy > 15.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    if (dx > 5.5f || dy > 13.5f)
        return {0.1f, 0.1f, 0.12f, 1.0f};
    return std::fabs(y - kSteerKnobHeight * 0.5f) < 1.0f ? Rgba{0.4f, 0.3f, 0.0f, 1.0f} : Rgba{1.0f, 0.82f, 0.1f, 1.0f};
}

bool MakeUiTextures(const char* resourceDirectory, bool asSources)
{
    const std::string root = resourceDirectory ? resourceDirectory : "";
    const std::string folder = root + "/Interface";
    if (!MakeFolders(folder)) {
        LogError("make_ui_textures: cannot make the folder; path=%s", folder.c_str());
        return false;
    }
    Image frame;
    DrawFrameImage(frame);
    Image sample;
    DrawSampleImage(sample);
    Image button;
    DrawButtonImage(button);
    Image ime;
    DrawImeImage(ime);
    if (!Save(frame, folder + "/frame.tex", asSources) || !Save(sample, folder + "/sample.tex", asSources) ||
        !Save(button, folder + "/button.tex", asSources) || !Save(ime, folder + "/ime.tex", asSources))
        return false;
    Image toggle;
    DrawToggleImage(toggle);
    if (!Save(toggle, folder + "/toggle.tex", asSources))
        return false;
    Image digits;
    DrawDigitsImage(digits);
    Image check;
    DrawCheckImage(check);
    Image money;
    DrawCurrencyImage(money, false);
    Image cash;
    DrawCurrencyImage(cash, true);
    if (!Save(digits, folder + "/digits.tex", asSources) || !Save(check, folder + "/check.tex", asSources) ||
        !Save(money, folder + "/money.tex", asSources) || !Save(cash, folder + "/cash.tex", asSources))
        return false;
    const char* const arrows[4] = {"uparrow", "downarrow", "leftarrow", "rightarrow"};
    for (int direction = 0; direction < 4; ++direction) {
        Image arrow;
        DrawArrowImage(arrow, direction);
        if (!Save(arrow, folder + "/" + arrows[direction] + ".tex", asSources))
            return false;
    }
    if (!MakeFolders(folder + "/LoadingIMG")) {
        LogError("make_ui_textures: cannot make the folder; path=%s/LoadingIMG", folder.c_str());
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        Image loading;
        DrawLoadingImage(loading, i);
        if (!Save(loading, folder + "/LoadingIMG/0" + std::to_string(i) + ".tex", asSources))
            return false;
    }
    Image licenseCentre;
    DrawLicenseCentreImage(licenseCentre);
    if (!Save(licenseCentre, folder + "/licenseCentre.tex", asSources))
        return false;
    Image colorPicker;
    DrawColorPickerImage(colorPicker);
    Image sliderArrow;
    DrawSliderArrowImage(sliderArrow);
    Image marker;
    Paint(marker, kMarkerSize, kMarkerSize, &MarkerColor);
    Image steering;
    Paint(steering, kSteeringSize, kSteeringSize, &SteeringColor);
    if (!Save(steering, folder + "/steering.tex", asSources))
        return false;
    Image booster;
    Paint(booster, kBoosterSize, kBoosterSize, &BoosterColor);
    Image pit;
    Paint(pit, kPitSize, kPitSize, &PitColor);
    Image steerGauge;
    Paint(steerGauge, kSteerGaugeWidth, kSteerGaugeHeight, &SteerGaugeColor);
    Image steerKnob;
    Paint(steerKnob, kSteerKnobWidth, kSteerKnobHeight, &SteerKnobColor);
    if (!Save(booster, folder + "/booster.tex", asSources) || !Save(pit, folder + "/pit.tex", asSources) ||
        !Save(steerGauge, folder + "/steergauge.tex", asSources) || !Save(steerKnob, folder + "/steerknob.tex", asSources))
        return false;
    if (!Save(colorPicker, folder + "/ui_colorpicker.tex", asSources) ||
        !Save(sliderArrow, folder + "/SliderArrow.tex", asSources) || !Save(marker, folder + "/marker.tex", asSources))
        return false;
    const std::string emotions = folder + "/Emotion";
    if (!MakeFolders(emotions)) {
        LogError("make_ui_textures: cannot make the folder; path=%s", emotions.c_str());
        return false;
    }
    Image smile;
    DrawEmotionImage(smile, true);
    Image frown;
    DrawEmotionImage(frown, false);
    if (!Save(smile, emotions + "/smile.tex", asSources) || !Save(frown, emotions + "/frown.tex", asSources))
        return false;
    const std::string icons = folder + "/Icon";
    if (!MakeFolders(icons)) {
        LogError("make_ui_textures: cannot make the folder; path=%s", icons.c_str());
        return false;
    }
    Image carIcon;
    DrawDefaultCarIconImage(carIcon);
    if (!Save(carIcon, icons + "/defaultCarIcon.tex", asSources))
        return false;
    Image randomCourse;
    Paint(randomCourse, kRandomCourseSize, kRandomCourseSize, &RandomCourseColor);
    if (!Save(randomCourse, icons + "/randomCourse.tex", asSources))
        return false;
    return MakeSignTextures(folder, asSources) && MakeShopIcons(folder, asSources);
}

namespace {

constexpr int kColorPickerWidth = 256;
constexpr int kColorPickerHeight = 128;
constexpr int kSliderArrowSize = 16;

// Hue h in [0, 1) at full saturation and value.
Rgba Hue(float h)
{
    const float six = h * 6.0f;
    const float r = std::clamp(std::fabs(six - 3.0f) - 1.0f, 0.0f, 1.0f);
    const float g = std::clamp(2.0f - std::fabs(six - 2.0f), 0.0f, 1.0f);
    const float b = std::clamp(2.0f - std::fabs(six - 4.0f), 0.0f, 1.0f);
    return {r, g, b, 1};
}

// Hues from red through yellow, green, cyan, blue and magenta back to red across; white at the
// bottom, the pure hue halfway up and black at the top.
Rgba ColorPickerColor(float x, float y)
{
    const Rgba hue = Hue(x / kColorPickerWidth);
    const float up = 1.0f - y / kColorPickerHeight;  // 0 at the bottom, 1 at the top
    if (up < 0.5f)
        return Mix(Rgba{1, 1, 1, 1}, hue, up * 2.0f);
    return Mix(hue, Rgba{0, 0, 0, 1}, (up - 0.5f) * 2.0f);
}

// A white triangle with a dark rim pointing up from the bottom edge, its tip over the middle.
Rgba SliderArrowColor(float x, float y)
{
    const float halfWidth = (y - 1.0f) * 0.5f;  // 0 at the tip (y 1), 7.5 at the bottom
    const float dx = std::fabs(x - 8.0f);
    if (y < 1.0f || dx > halfWidth)
        return {0, 0, 0, 0};
    const bool rim = dx > halfWidth - 1.5f || y > 14.5f;
    return rim ? Rgba{0.1f, 0.1f, 0.1f, 1} : Rgba{1, 1, 1, 1};
}

}  // namespace

void DrawColorPickerImage(Image& image)
{
    Paint(image, kColorPickerWidth, kColorPickerHeight, &ColorPickerColor);
}

void DrawSliderArrowImage(Image& image)
{
    Paint(image, kSliderArrowSize, kSliderArrowSize, &SliderArrowColor);
}

// ---- Corner signs ----

namespace {

constexpr int kSignSize = 64;
constexpr float kSignMargin = 2.0f;   // clear texels round the plate
constexpr float kSignRadius = 10.0f;  // of the plate's corners
constexpr float kSignRim = 4.0f;      // the dark rim's width
constexpr float kSignStroke = 4.0f;   // half the width of an arrow's shaft
constexpr float kHeadLength = 13.0f;  // an arrow head from its base to its tip
constexpr float kHeadHalfWidth = 10.0f;

// What a plate shows; the right-hand signs are their left ones mirrored.
enum class SignSymbol { Straight, Easy, Hairpin, S, Hard, Caution, Tunnel, Water, Rough };

struct SignPicture {
    const char* name;
    SignSymbol symbol;
    bool mirrored;  // the left symbol turned to the right
};

// In sign-code order from 1 ("none" has no picture).
constexpr SignPicture kSignPictures[] = {
    {"straight", SignSymbol::Straight, false}, {"leftEasy", SignSymbol::Easy, false},
    {"rightEasy", SignSymbol::Easy, true},     {"leftHairpin", SignSymbol::Hairpin, false},
    {"rightHairpin", SignSymbol::Hairpin, true}, {"leftS", SignSymbol::S, false},
    {"rightS", SignSymbol::S, true},           {"leftHard", SignSymbol::Hard, false},
    {"rightHard", SignSymbol::Hard, true},     {"caution", SignSymbol::Caution, false},
    {"tunnel", SignSymbol::Tunnel, false},     {"water", SignSymbol::Water, false},
    {"rough", SignSymbol::Rough, false},
};

struct Point {
    float x, y;
};

// An arrow: a shaft along a polyline whose last point is the middle of the head's base, and a
// head pointing from there to the tip.
struct Arrow {
    std::vector<Point> shaft;
    Point tip;
};

Point Bezier(const Point& a, const Point& b, const Point& c, float t)
{
    const float u = 1.0f - t;
    return {u * u * a.x + 2.0f * u * t * b.x + t * t * c.x, u * u * a.y + 2.0f * u * t * b.y + t * t * c.y};
}

// The arrow of a left-hand corner symbol (x right, y down, on the 64 x 64 plate); the head lies
// past the shaft's end in the direction the shaft leaves it.
Arrow MakeArrow(SignSymbol symbol)
{
    constexpr float kPi = 3.14159265f;
    constexpr int kSteps = 24;
    Arrow arrow;
    switch (symbol) {
    case SignSymbol::Straight:
        arrow.shaft = {{32, 55}, {32, 24}};
        break;
    case SignSymbol::Easy: {
        // Up from the bottom, bending gently to the left.
        const Point a{38, 55}, b{38, 27}, c{23, 21};
        for (int i = 0; i <= kSteps; ++i)
            arrow.shaft.push_back(Bezier(a, b, c, float(i) / kSteps));
        break;
    }
    case SignSymbol::Hard:
        // Up, then square to the left.
        arrow.shaft = {{40, 55}, {40, 30}, {26, 30}};
        break;
    case SignSymbol::Hairpin:
        // Up, round a half circle to the left and back down.
        arrow.shaft.push_back({44, 55});
        for (int i = 0; i <= kSteps; ++i) {
            const float angle = kPi * float(i) / kSteps;
            arrow.shaft.push_back({32.0f + 12.0f * std::cos(angle), 32.0f - 12.0f * std::sin(angle)});
        }
        arrow.shaft.push_back({20, 36});
        break;
    case SignSymbol::S:
        // Up, swinging to the left and straight again.
        for (int i = 0; i <= kSteps; ++i) {
            const float t = float(i) / kSteps;
            arrow.shaft.push_back({40.0f - 16.0f * (1.0f - std::cos(kPi * t)) * 0.5f, 55.0f - 31.0f * t});
        }
        break;
    default:
        return arrow;
    }
    const Point& end = arrow.shaft.back();
    const Point& before = arrow.shaft[arrow.shaft.size() - 2];
    const float dx = end.x - before.x, dy = end.y - before.y;
    const float length = std::hypot(dx, dy);
    arrow.tip = {end.x + dx / length * kHeadLength, end.y + dy / length * kHeadLength};
    return arrow;
}

bool InArrow(const Arrow& arrow, float x, float y)
{
    for (std::size_t i = 1; i < arrow.shaft.size(); ++i) {
        const Point& a = arrow.shaft[i - 1];
        const Point& b = arrow.shaft[i];
        if (SegmentDistance(x, y, a.x, a.y, b.x, b.y) <= kSignStroke)
            return true;
    }
    // The head: a triangle from its base (the shaft's end) to the tip.
    const Point& base = arrow.shaft.back();
    const float ux = (arrow.tip.x - base.x) / kHeadLength, uy = (arrow.tip.y - base.y) / kHeadLength;
    const float along = (x - base.x) * ux + (y - base.y) * uy;
    const float across = std::fabs((x - base.x) * uy - (y - base.y) * ux);
    return along >= 0.0f && along <= kHeadLength && across <= kHeadHalfWidth * (1.0f - along / kHeadLength);
}

// The symbols without an arrow.
bool InSymbol(SignSymbol symbol, float x, float y)
{
    constexpr float kPi = 3.14159265f;
    switch (symbol) {
    case SignSymbol::Caution:
        // An exclamation mark.
        return SegmentDistance(x, y, 32, 13, 32, 37) <= 5.0f || std::hypot(x - 32.0f, y - 48.0f) <= 5.0f;
    case SignSymbol::Tunnel: {
        // A portal: an arch round a dark opening's frame, standing on the ground.
        if (y >= 49.0f && y <= 54.0f && x >= 9.0f && x <= 55.0f)
            return true;
        const float r = y < 32.0f ? std::hypot(x - 32.0f, y - 32.0f) : std::fabs(x - 32.0f);
        return y <= 49.0f && r <= 21.0f && r >= 13.0f;
    }
    case SignSymbol::Water:
        // Three waves.
        if (x < 13.0f || x > 51.0f)
            return false;
        for (float row : {22.0f, 33.0f, 44.0f}) {
            if (std::fabs(y - (row + 3.0f * std::sin((x - 13.0f) * 2.0f * kPi / 19.0f))) <= 2.5f)
                return true;
        }
        return false;
    case SignSymbol::Rough: {
        // Two bumps on the road.
        if (x < 10.0f || x > 54.0f || y > 50.0f)
            return false;
        const float top = 46.0f - 16.0f * std::fabs(std::sin((x - 10.0f) * kPi / 22.0f));
        return y >= top;
    }
    default:
        return false;
    }
}

// A plate with rounded corners and a dark rim: yellow with a black symbol for a warning, blue
// with a white arrow for the straight road.
Rgba SignColor(const SignPicture& picture, const Arrow& arrow, float x, float y)
{
    const float half = kSignSize * 0.5f;
    const float inner = half - kSignMargin - kSignRadius;
    const float qx = std::fabs(x - half) - inner;
    const float qy = std::fabs(y - half) - inner;
    const float outside = qx > 0.0f && qy > 0.0f ? std::hypot(qx, qy) : std::max(qx, qy);
    const float depth = kSignRadius - outside;
    if (depth < 0.0f)
        return {0, 0, 0, 0};
    if (depth < kSignRim)
        return {0.08f, 0.08f, 0.08f, 1};
    const bool blue = picture.symbol == SignSymbol::Straight;
    const float sx = picture.mirrored ? kSignSize - x : x;
    const bool mark = arrow.shaft.empty() ? InSymbol(picture.symbol, sx, y) : InArrow(arrow, sx, y);
    if (blue)
        return mark ? Rgba{1, 1, 1, 1} : Rgba{0.1f, 0.32f, 0.78f, 1};
    return mark ? Rgba{0.08f, 0.08f, 0.08f, 1} : Rgba{1.0f, 0.78f, 0.1f, 1};
}

}  // namespace

std::vector<std::string> GetSignPictureNames()
{
    std::vector<std::string> names;
    for (const SignPicture& picture : kSignPictures)
        names.push_back(picture.name);
    return names;
}

bool DrawSignImage(Image& image, const char* name)
{
    for (const SignPicture& picture : kSignPictures) {
        if (name && std::strcmp(name, picture.name) == 0) {
            const Arrow arrow = MakeArrow(picture.symbol);
            Paint(image, kSignSize, kSignSize, [&](float x, float y) { return SignColor(picture, arrow, x, y); });
            return true;
        }
    }
    LogError("make_ui_textures: no such sign; name=%s", name ? name : "");
    return false;
}

namespace {

bool MakeSignTextures(const std::string& interfaceFolder, bool asSources)
{
    const std::string folder = interfaceFolder + "/Sign";
    if (!MakeFolders(folder)) {
        LogError("make_ui_textures: cannot make the folder; path=%s", folder.c_str());
        return false;
    }
    for (const SignPicture& picture : kSignPictures) {
        Image sign;
        DrawSignImage(sign, picture.name);
        if (!Save(sign, folder + "/" + picture.name + ".tex", asSources))
            return false;
    }
    return true;
}

}  // namespace

bool SaveUiPicture(const Image& image, const std::string& texPath, bool asSource)
{
    return Save(image, texPath, asSource);
}

bool MakeUiFolders(const std::string& path)
{
    return MakeFolders(path);
}
