// The oval picture tool: where the line, its speed colours and the cars' paths land, and a short
// race written as a PNG file.

#include "CarTestSupport.h"

#include "tools/carsupport/AiOval.h"
#include "tools/aioval/AiOvalPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class AiOvalPictureTest : public CarDataTest {};

ReferencePoint PointWithSpeed(const Vector3& at, float speed)
{
    ReferencePoint p;
    p.state.Clear();
    p.state.position = at;
    p.targetSpeed = speed;
    return p;
}

}  // namespace

TEST(AiOvalPicture, ColoursTheLineBySpeedAndDrawsThePaths)
{
    unsigned char rgb[3];
    SpeedColour(10.0f, 10.0f, 30.0f, rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[2], 255);
    SpeedColour(30.0f, 10.0f, 30.0f, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 0);
    SpeedColour(20.0f, 10.0f, 30.0f, rgb);
    EXPECT_EQ(rgb[1], 255);

    // A slow point on the top bend, a fast one on the start straight, one path across the
    // back straight.
    OvalRace race;
    const Vector3 slow{0.0f, 0.5f * kOvalStraight + kOvalRadius, 0.0f};
    const Vector3 fast{kOvalRadius, 0.0f, 0.0f};
    race.line = {PointWithSpeed(slow, 20.0f), PointWithSpeed(fast, 60.0f)};
    race.paths = {{Vector3{-kOvalRadius - 3.0f, 20.0f, 0.0f}, Vector3{-kOvalRadius - 3.0f, -20.0f, 0.0f}}};
    int width = 0, height = 0;
    const std::vector<unsigned char> rgba = DrawOvalPicture(race, width, height);
    ASSERT_EQ(rgba.size(), std::size_t(width) * std::size_t(height) * 4);
    const auto at = [&](const Vector3& p) {
        int column = 0, row = 0;
        OvalPicturePixel(p, column, row);
        const unsigned char* px = &rgba[(std::size_t(row) * std::size_t(width) + std::size_t(column)) * 4];
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    struct Case {
        Vector3 point;
        std::array<int, 3> colour;
    };
    const Case cases[] = {
        {slow, {0, 0, 255}},                                      // slowest: blue
        {fast, {255, 0, 0}},                                      // fastest: red
        {Vector3{-kOvalRadius - 3.0f, 0.0f, 0.0f}, {255, 220, 0}},  // car 1's path: yellow
        {Vector3{kOvalRadius - 3.0f, 0.0f, 0.0f}, {92, 92, 92}},     // road
        {Vector3{kOvalRadius + kOvalHalfWidth + 0.2f, 0.0f, 0.0f}, {235, 235, 235}},  // wall
        {Vector3{kOvalRadius + kOvalHalfWidth + 5.0f, 0.0f, 0.0f}, {38, 66, 38}},     // outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.point), c.colour) << c.point.x << ", " << c.point.y;
}

TEST_F(AiOvalPictureTest, AShortRaceIsDrawnToAFile)
{
    OvalRace race;
    ASSERT_TRUE(WriteOvalPicture("ai_oval.png", 10000, &race));
    EXPECT_GT(race.line.size(), 100u);
    ASSERT_EQ(race.paths.size(), 2u);
    EXPECT_EQ(race.paths[0].size(), 200u);  // every 50 ms
    EXPECT_EQ(race.resets, 0);
    // Both cars drove on (more than 100 m in the 10 s).
    for (const std::vector<Vector3>& path : race.paths) {
        float driven = 0.0f;
        for (std::size_t i = 1; i < path.size(); ++i)
            driven += Vector3::Distance(path[i - 1], path[i]);
        EXPECT_GT(driven, 100.0f);
    }
    std::ifstream file("ai_oval.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}
