#include "tools/cursors/GameCursors.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "platform/CursorFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Shapes are signed distance fields in pixel units (negative inside, x right, y down, pixel
// (i, j) covering [i, i + 1) x [j, j + 1)): an outline is then simply the band just outside.
using Field = std::function<float(float, float)>;

struct Point {
    float x, y;
};

struct Rgb {
    float r, g, b;
};

constexpr float kOutlineWidth = 1.25f;  // pixels of dark edge round every shape
// Shapes keep 2.125 pixels (the outline and the last sample of a pixel) from the picture's
// sides, so that no outline is cut off.
constexpr int kSamples = 4;             // per pixel side, for soft edges
constexpr Rgb kOutline{0.08f, 0.08f, 0.11f};
constexpr Rgb kFillTop{0.86f, 0.89f, 0.95f};
constexpr Rgb kFillBottom{0.76f, 0.80f, 0.88f};
constexpr Rgb kHighlight{1.0f, 0.99f, 0.94f};
constexpr Rgb kGoldTop{0.98f, 0.84f, 0.40f};
constexpr Rgb kGoldBottom{0.86f, 0.64f, 0.18f};

// Frame timing, in jiffies (sixtieths of a second).
constexpr std::uint32_t kKeyRestJiffies = 60;   // the plain arrow between two sweeps
constexpr std::uint32_t kKeySweepJiffies = 4;   // each step of the sweep
constexpr std::uint32_t kNudgeJiffies = 30;     // each pose of the resize and move arrows
constexpr int kSweepSteps = 5;

Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float SegmentDistance(Point p, Point a, Point b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A closed polygon (any winding, even-odd inside).
Field Polygon(std::vector<Point> points)
{
    return [points = std::move(points)](float x, float y) {
        float distance = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point a = points[i], b = points[j];
            distance = std::min(distance, SegmentDistance({x, y}, a, b));
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -distance : distance;
    };
}

Field Rectangle(float left, float top, float right, float bottom)
{
    return Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

Field Circle(Point centre, float radius)
{
    return [=](float x, float y) { return std::hypot(x - centre.x, y - centre.y) - radius; };
}

Field Union(std::vector<Field> parts)
{
    return [parts = std::move(parts)](float x, float y) {
        float d = 1e9f;
        for (const Field& part : parts)
            d = std::min(d, part(x, y));
        return d;
    };
}

Field Subtract(Field shape, Field hole)
{
    return [=](float x, float y) { return std::max(shape(x, y), -hole(x, y)); };
}

// One shape and the colour of its inside at a point; its outline is always kOutline.
struct Layer {
    Field shape;
    std::function<Rgb(float, float)> fill;
};

// The fill shared by the white shapes: lighter at the top.
Rgb LightFill(float y)
{
    return Mix(kFillTop, kFillBottom, std::clamp(y / GameCursor::kSize, 0.0f, 1.0f));
}

// Draws the layers, the first on top, with kSamples x kSamples samples a pixel.
CursorPicture Render(const std::vector<Layer>& layers)
{
    CursorPicture picture(GameCursor::kSize, GameCursor::kSize);
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            Rgb sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples;
                    const float y = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples;
                    for (const Layer& layer : layers) {
                        const float d = layer.shape(x, y);
                        if (d > kOutlineWidth)
                            continue;
                        const Rgb c = d <= 0 ? layer.fill(x, y) : kOutline;
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                        ++covered;
                        break;
                    }
                }
            }
            std::uint8_t* out = picture.At(px, py);
            if (covered == 0)
                continue;  // fully transparent, colour 0
            const float n = static_cast<float>(covered);
            out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(sum.r / n, 0.0f, 1.0f) * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(sum.g / n, 0.0f, 1.0f) * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(sum.b / n, 0.0f, 1.0f) * 255));
            out[3] = static_cast<std::uint8_t>(std::lround(n / (kSamples * kSamples) * 255));
        }
    }
    return picture;
}

// The key pointer. sweep < 0 draws the plain arrow; 0 to 1 puts the highlight that far along it.
CursorPicture DrawKeyPointer(float sweep)
{
    const Point tip{2.25f, 2.25f};
    const Field arrow = Polygon({tip, {2.25f, 22.5f}, {7.0f, 17.8f}, {10.5f, 25.0f}, {13.6f, 23.6f},
                                 {10.3f, 16.6f}, {16.8f, 16.6f}});
    // The highlight is a soft band across the arrow's axis (tip to tail) travelling down it.
    const float axisX = 0.42f, axisY = 0.91f;
    constexpr float kArrowLength = 24.0f;
    constexpr float kBandWidth = 2.6f;
    auto arrowFill = [=](float x, float y) {
        const Rgb base = LightFill(y);
        if (sweep < 0)
            return base;
        const float along = (x - tip.x) * axisX + (y - tip.y) * axisY;
        const float offset = (along - sweep * kArrowLength) / kBandWidth;
        return Mix(base, kHighlight, std::exp(-offset * offset));
    };
    // A small key lying at the arrow's foot: bow (a ring), shaft and two teeth.
    const Field key = Union({
        Subtract(Circle({20.0f, 24.5f}, 3.6f), Circle({20.0f, 24.5f}, 1.4f)),
        Rectangle(23.0f, 23.5f, 29.6f, 25.6f),
        Rectangle(25.6f, 25.0f, 26.9f, 28.0f),
        Rectangle(28.2f, 25.0f, 29.6f, 27.4f),
    });
    auto keyFill = [](float, float y) { return Mix(kGoldTop, kGoldBottom, std::clamp((y - 21.0f) / 7.0f, 0.0f, 1.0f)); };
    return Render({{key, keyFill}, {arrow, arrowFill}});
}

// A triangular arrowhead pointing along (dx, dy) (a unit axis) from the centre: apex at reach
// pixels from it, base at baseAt, half as wide as halfWidth on each side.
Field Arrowhead(Point centre, float dx, float dy, float reach, float baseAt, float halfWidth)
{
    const Point apex{centre.x + dx * reach, centre.y + dy * reach};
    const Point base{centre.x + dx * baseAt, centre.y + dy * baseAt};
    return Polygon({apex, {base.x - dy * halfWidth, base.y + dx * halfWidth},
                    {base.x + dy * halfWidth, base.y - dx * halfWidth}});
}

constexpr Point kCentre{15.5f, 15.5f};  // the middle of pixel (15, 15), the symmetric cursors' hot spot

// Up and down arrows on a shaft; nudge pushes the heads outwards by that many pixels.
CursorPicture DrawVertical(float nudge)
{
    const Field shape = Union({
        Arrowhead(kCentre, 0, -1, 12.0f + nudge, 5.0f + nudge, 6.0f),
        Arrowhead(kCentre, 0, 1, 12.0f + nudge, 5.0f + nudge, 6.0f),
        Rectangle(kCentre.x - 1.5f, kCentre.y - 6.5f - nudge, kCentre.x + 1.5f, kCentre.y + 6.5f + nudge),
    });
    return Render({{shape, [](float, float y) { return LightFill(y); }}});
}

// Arrows in the four directions on a cross of shafts.
CursorPicture DrawMove(float nudge)
{
    std::vector<Field> parts;
    const float axes[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& axis : axes)
        parts.push_back(Arrowhead(kCentre, axis[0], axis[1], 12.0f + nudge, 6.5f + nudge, 4.8f));
    parts.push_back(Rectangle(kCentre.x - 1.5f, kCentre.y - 8.0f - nudge, kCentre.x + 1.5f, kCentre.y + 8.0f + nudge));
    parts.push_back(Rectangle(kCentre.x - 8.0f - nudge, kCentre.y - 1.5f, kCentre.x + 8.0f + nudge, kCentre.y + 1.5f));
    return Render({{Union(std::move(parts)), [](float, float y) { return LightFill(y); }}});
}

CursorPicture DrawIBeam()
{
    const Field shape = Union({
        Rectangle(kCentre.x - 1.0f, kCentre.y - 11.5f, kCentre.x + 1.0f, kCentre.y + 11.5f),
        Rectangle(kCentre.x - 4.5f, kCentre.y - 11.5f, kCentre.x + 4.5f, kCentre.y - 9.5f),
        Rectangle(kCentre.x - 4.5f, kCentre.y + 9.5f, kCentre.x + 4.5f, kCentre.y + 11.5f),
    });
    return Render({{shape, [](float, float y) { return LightFill(y); }}});
}

// Reads the encoded file back as the game will and compares it with what was drawn.
bool CheckReadsBack(const GameCursor& cursor, const CursorBytes& file)
{
    const char* why = "frames differ from the drawing";
    std::vector<CursorImage> frames;
    bool ok = false;
    if (cursor.rates.empty()) {
        CursorImage image;
        ok = ReadCursorFile(file.data(), file.size(), image, &why);
        frames.push_back(std::move(image));
    } else {
        CursorAnimation animation;
        ok = ReadAnimatedCursorFile(file.data(), file.size(), animation, &why);
        frames = std::move(animation.frames);
    }
    if (ok && frames.size() != cursor.frames.size()) {
        ok = false;
        why = "frame count differs from the drawing";
    }
    for (std::size_t i = 0; ok && i < frames.size(); ++i) {
        const CursorImage& image = frames[i];
        if (image.rgba != cursor.frames[i].rgba || image.hotspotX != cursor.hotspotX ||
            image.hotspotY != cursor.hotspotY) {
            ok = false;
            why = "frames differ from the drawing";
        }
    }
    if (!ok)
        LogError("GameCursors: %s does not read back; reason=%s", cursor.fileName.c_str(), why);
    return ok;
}

}  // namespace

std::vector<GameCursor> DrawGameCursors()
{
    std::vector<GameCursor> cursors(4);

    GameCursor& key = cursors[0];
    key.fileName = "key.ani";
    key.hotspotX = 1;  // the pixel the tip's outline covers
    key.hotspotY = 1;
    key.frames.push_back(DrawKeyPointer(-1.0f));
    key.rates.push_back(kKeyRestJiffies);
    for (int step = 0; step < kSweepSteps; ++step) {
        key.frames.push_back(DrawKeyPointer(static_cast<float>(step) / (kSweepSteps - 1)));
        key.rates.push_back(kKeySweepJiffies);
    }

    GameCursor& vertical = cursors[1];
    vertical.fileName = "vertical.ani";
    vertical.hotspotX = vertical.hotspotY = 15;
    vertical.frames = {DrawVertical(0.0f), DrawVertical(1.0f)};
    vertical.rates = {kNudgeJiffies, kNudgeJiffies};

    GameCursor& move = cursors[2];
    move.fileName = "move.ani";
    move.hotspotX = move.hotspotY = 15;
    move.frames = {DrawMove(0.0f), DrawMove(1.0f)};
    move.rates = {kNudgeJiffies, kNudgeJiffies};

    GameCursor& beam = cursors[3];
    beam.fileName = "ibeam.cur";
    beam.hotspotX = beam.hotspotY = 15;
    beam.frames = {DrawIBeam()};
    return cursors;
}

bool EncodeGameCursor(const GameCursor& cursor, CursorBytes& file)
{
    if (cursor.frames.empty()) {
        LogError("GameCursors: no frames; file=%s", cursor.fileName.c_str());
        return false;
    }
    if (cursor.rates.empty()) {
        if (cursor.frames.size() != 1) {
            LogError("GameCursors: a still cursor has one frame; file=%s frames=%zu", cursor.fileName.c_str(),
                     cursor.frames.size());
            return false;
        }
        return BuildSimpleCursor(cursor.frames[0], cursor.hotspotX, cursor.hotspotY, file);
    }
    std::vector<CursorBytes> frames(cursor.frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (!BuildSimpleCursor(cursor.frames[i], cursor.hotspotX, cursor.hotspotY, frames[i]))
            return false;
    return BuildAnimatedCursorFile(frames, cursor.rates[0], cursor.rates, {}, file);
}

bool MakeGameCursors(const char* resourceDirectory)
{
    const std::string interface = JoinPath(resourceDirectory, "Interface");
    const std::string folder = JoinPath(interface.c_str(), "Cursor");
    if (!MakeDirectory(resourceDirectory) || !MakeDirectory(interface.c_str()) || !MakeDirectory(folder.c_str()))
        return false;
    for (const GameCursor& cursor : DrawGameCursors()) {
        CursorBytes file;
        if (!EncodeGameCursor(cursor, file) || !CheckReadsBack(cursor, file) ||
            !SaveCursorBytes(JoinPath(folder.c_str(), cursor.fileName.c_str()).c_str(), file))
            return false;
    }
    return true;
}
