/*
 * Runs a two-car AI race on the test oval and paints the outcome into an RGBA buffer.
 * WriteOvalPicture chains the two halves: RunOvalRace steps a local RaceWorld set up by
 * StartOvalRace and copies the line, the positions and the reset count into an OvalRace, and
 * DrawOvalPicture then works from that struct alone. Drawing goes back to front on one Canvas, so
 * a later layer covers an earlier one. PixelOf maps world metres to pixels for the lines and dots;
 * the background loop applies its inverse.
 */
#include "tools/aioval/AiOvalPicture.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/Replay.h"
#include "core/Log.h"
#include "device/Screenshot.h"
#include "game/RaceWorld.h"
#include "tools/carsupport/AiOval.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "world/Entity.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kStepMs = kRaceStepMs;
constexpr int kSampleMs = 50;
constexpr float kChaserTorque = 1.3f;
constexpr float kChaserBehind = 15.0f;        // m
constexpr float kWallThickness = 0.4f;         // m drawn outside each road edge
constexpr float kLineDotRadius = 2.0f;         // px
constexpr float kPathHalfWidth = 0.6f;         // px
constexpr unsigned char kGrass[3] = {38, 66, 38};
constexpr unsigned char kRoad[3] = {92, 92, 92};
constexpr unsigned char kWall[3] = {235, 235, 235};
constexpr unsigned char kCarColours[2][3] = {{255, 220, 0}, {40, 230, 60}};

float HalfWidthOfPicture() { return kOvalRadius + kOvalHalfWidth + kOvalPictureMargin; }
float HalfHeightOfPicture() { return 0.5f * kOvalStraight + kOvalRadius + kOvalHalfWidth + kOvalPictureMargin; }

// How far the point lies outside the centreline (negative: toward the infield).
float Outward(float x, float y)
{
    // The oval is two straights along y joined by half circles centred at (0, half) and (0,
    // -half). At |y| = half both formulas give |x| - kOvalRadius, so the pieces meet without a
    // step.
    const float half = 0.5f * kOvalStraight;
    if (std::fabs(y) <= half)
        return std::fabs(x) - kOvalRadius;
    const float cy = y > 0.0f ? half : -half;
    return std::sqrt(x * x + (y - cy) * (y - cy)) - kOvalRadius;
}

// One lap of the centreline as a recording would give it, prepared for the car.
ReferenceLine CentrelineLine(SceneEnv* env, const CarPhysicsParams& params)
{
    ReplayData replay;
    replay.info.userCount = 1;
    // eventCode carries the lap number: points from kOvalLength on belong to lap 2, so the 1.2
    // laps show where lap 1 ends.
    for (float s = 0.0f; s < 1.2f * kOvalLength; s += 2.0f) {
        CarStateRecord r;
        r.Clear();
        r.position = OvalCentreline(s).position;
        r.eventCode = s < kOvalLength ? 1 : 2;
        replay.states.push_back(r);
    }
    ReferenceLine line;
    if (ExtractLapLine(replay, 1, line))
        PrepareReferenceLine(line, ComputeLineLimits(params, 1.0f, 1.0f, 1.0f), env, false);
    return line;
}

class Canvas {
public:
    Canvas(int width, int height) : width(width), height(height), pixels(std::size_t(width) * std::size_t(height) * 4, 255) {}
    void Put(int column, int row, const unsigned char rgb[3])
    {
        // Clipping here lets Disc and Segment run over the picture's edge without checks of their
        // own.
        if (column < 0 || row < 0 || column >= width || row >= height)
            return;
        unsigned char* p = &pixels[(std::size_t(row) * std::size_t(width) + std::size_t(column)) * 4];
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = 255;
    }
    void Disc(float column, float row, float radius, const unsigned char rgb[3])
    {
        // r only bounds the square that is searched. Radius 2 sets 13 pixels; radius 0.6 gives r =
        // 1, but the neighbours fail the test (1 > 0.36), so a car path's disc is a single pixel.
        const int r = int(std::ceil(radius));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (float(dx * dx + dy * dy) <= radius * radius)
                    Put(int(std::lround(column)) + dx, int(std::lround(row)) + dy, rgb);
    }
    void Segment(float c0, float r0, float c1, float r1, float halfWidth, const unsigned char rgb[3])
    {
        const float length = std::hypot(c1 - c0, r1 - r0);
        // Discs at most half a pixel apart leave no gaps after rounding: 3.2 px takes 7 steps. The
        // minimum of 1 keeps a zero-length segment from dividing by zero.
        const int steps = std::max(1, int(std::ceil(length * 2.0f)));
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            Disc(c0 + (c1 - c0) * t, r0 + (r1 - r0) * t, halfWidth, rgb);
        }
    }

    int width;
    int height;
    std::vector<unsigned char> pixels;
};

void PixelOf(const Vector3& point, float& column, float& row)
{
    column = (point.x + HalfWidthOfPicture()) * kOvalPicturePixelsPerMetre;
    row = (point.y + HalfHeightOfPicture()) * kOvalPicturePixelsPerMetre;
}

}  // namespace

bool StartOvalRace(RaceWorld& world)
{
    CarPhysicsParams params;
    BuildSampleCarParams(params);
    RaceCourse course;
    course.buildTrack = [](SceneEnv& env) { return BuildAiOval(env) != nullptr; };
    // params is captured by value, so the callback does not depend on this function's local.
    course.mainLine = [params](SceneEnv& env) { return CentrelineLine(&env, params); };
    std::vector<RacerSetup> racers(2);
    for (int i = 0; i < 2; ++i) {
        course.grid.push_back({Vector3{kOvalRadius, -50.0f - kChaserBehind * float(i), 0.0f}, Quaternion::Identity()});
        racers[std::size_t(i)].params = params;
        racers[std::size_t(i)].control = kRacerAi;
        racers[std::size_t(i)].startSlot = i;
        racers[std::size_t(i)].makeBody = [](Entity& entity, const CarPhysicsParams& carParams) { AddBodyBox(entity, carParams); };
    }
    racers[1].torqueFactor = kChaserTorque;
    if (!world.Start(course, std::move(racers)))
        return false;
    // A successful Start does not prove that CentrelineLine extracted a lap. The world is stopped
    // first, so false never comes with a race still running.
    if (world.GetMainLine().size() < 2) {
        LogError("AiOvalPicture: the centreline gave no line; points=%zu", world.GetMainLine().size());
        world.Stop();
        return false;
    }
    return true;
}

bool RunOvalRace(int ms, OvalRace& race)
{
    race = OvalRace{};
    RaceWorld world;
    if (!StartOvalRace(world))
        return false;
    // Copied, because world is destroyed on return while race goes on to the drawing.
    race.line = world.GetMainLine();
    race.paths.resize(std::size_t(world.GetCarCount()));
    for (int t = 0; t < ms; t += kStepMs) {
        world.Advance(kStepMs);
        for (int i = 0; i < world.GetCarCount(); ++i)
            race.resets += world.GetController(i)->ConsumeFlag() ? 1 : 0;
        // t is the time before the step just taken, so the first sample lies one step after the
        // start, not on the grid slot. The step must divide 50 to get a sample every 50 ms; 60000
        // ms then gives 1200 per car.
        if (t % kSampleMs == 0)
            for (int i = 0; i < world.GetCarCount(); ++i)
                race.paths[std::size_t(i)].push_back(world.GetCar(i)->GetEntity()->GetPosition());
    }
    return true;
}

void OvalPicturePixel(const Vector3& point, int& column, int& row)
{
    float c = 0.0f, r = 0.0f;
    PixelOf(point, c, r);
    // Rounds as Disc does, so this is the centre pixel of a dot drawn for the point.
    column = int(std::lround(c));
    row = int(std::lround(r));
}

void SpeedColour(float speed, float slowest, float fastest, unsigned char rgb[3])
{
    // When the range is empty t is 0 (blue), which also avoids dividing by zero. Green peaks
    // halfway: t = 0.25 gives (64, 128, 191), t = 0.5 gives (128, 255, 128).
    const float t = fastest > slowest ? std::clamp((speed - slowest) / (fastest - slowest), 0.0f, 1.0f) : 0.0f;
    rgb[0] = static_cast<unsigned char>(std::lround(255.0f * t));
    rgb[1] = static_cast<unsigned char>(std::lround(255.0f * (1.0f - std::fabs(2.0f * t - 1.0f))));
    rgb[2] = static_cast<unsigned char>(std::lround(255.0f * (1.0f - t)));
}

std::vector<unsigned char> DrawOvalPicture(const OvalRace& race, int& width, int& height)
{
    width = int(std::ceil(2.0f * HalfWidthOfPicture() * kOvalPicturePixelsPerMetre));
    height = int(std::ceil(2.0f * HalfHeightOfPicture() * kOvalPicturePixelsPerMetre));
    Canvas canvas(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // The world position of the pixel's centre, hence the half; the inverse of PixelOf.
            const float x = (float(column) + 0.5f) / kOvalPicturePixelsPerMetre - HalfWidthOfPicture();
            const float y = (float(row) + 0.5f) / kOvalPicturePixelsPerMetre - HalfHeightOfPicture();
            // The absolute value treats the inner and outer edge alike, so one comparison draws
            // both walls.
            const float off = std::fabs(Outward(x, y));
            canvas.Put(column, row, off <= kOvalHalfWidth ? kRoad : (off <= kOvalHalfWidth + kWallThickness ? kWall : kGrass));
        }
    }
    // Without a line both stay 0 and the scale comes out all blue.
    float slowest = 0.0f, fastest = 0.0f;
    if (!race.line.empty()) {
        slowest = fastest = race.line.front().targetSpeed;
        for (const ReferencePoint& p : race.line) {
            slowest = std::min(slowest, p.targetSpeed);
            fastest = std::max(fastest, p.targetSpeed);
        }
    }
    // The scale in the infield: slowest at the bottom, fastest at the top.
    const float scaleHalf = 0.35f * kOvalStraight;
    // 0.25 m is one pixel at 4 pixels per metre, so the loops advance a row and a column at a
    // time.
    for (float y = -scaleHalf; y <= scaleHalf; y += 0.25f) {
        unsigned char rgb[3];
        SpeedColour(slowest + (fastest - slowest) * (y + scaleHalf) / (2.0f * scaleHalf), slowest, fastest, rgb);
        for (float x = -4.0f; x <= 4.0f; x += 0.25f) {
            float c = 0.0f, r = 0.0f;
            PixelOf(Vector3{x, y, 0.0f}, c, r);
            canvas.Put(int(c), int(r), rgb);
        }
    }
    for (const ReferencePoint& p : race.line) {
        unsigned char rgb[3];
        SpeedColour(p.targetSpeed, slowest, fastest, rgb);
        float c = 0.0f, r = 0.0f;
        PixelOf(p.Position(), c, r);
        canvas.Disc(c, r, kLineDotRadius, rgb);
    }
    for (std::size_t car = 0; car < race.paths.size(); ++car) {
        const std::vector<Vector3>& path = race.paths[car];
        const unsigned char* rgb = kCarColours[car % 2];
        // Starts at 1 because each segment needs its predecessor; a path of one sample draws
        // nothing. A car that was put back on the course shows as a straight jump.
        for (std::size_t i = 1; i < path.size(); ++i) {
            float c0 = 0.0f, r0 = 0.0f, c1 = 0.0f, r1 = 0.0f;
            PixelOf(path[i - 1], c0, r0);
            PixelOf(path[i], c1, r1);
            canvas.Segment(c0, r0, c1, r1, kPathHalfWidth, rgb);
        }
    }
    // The move is needed: a member of a local is not moved implicitly, so a plain return would
    // copy the pixels.
    return std::move(canvas.pixels);
}

bool WriteOvalPicture(const char* path, int ms, OvalRace* raceOut)
{
    OvalRace race;
    if (!RunOvalRace(ms, race))
        return false;
    int width = 0, height = 0;
    const std::vector<unsigned char> rgba = DrawOvalPicture(race, width, height);
    const bool written = WriteRgbaPngFile(path, width, height, rgba.data());
    // Handed over only after drawing, and even when the file could not be written; a race that
    // failed leaves raceOut untouched.
    if (raceOut)
        *raceOut = std::move(race);
    return written;
}
