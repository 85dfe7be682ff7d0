// The course generator: the committed exports of the first course and its sky are what the
// generator writes now (byte for byte), within the course's size limits, on a centreline that
// closes smoothly.

#include "tests/support/TestPaths.h"
#include "tools/coursegen/ClearNoonSky.h"
#include "tools/coursegen/CourseParts.h"
#include "tools/coursegen/HarbourLoop.h"
#include "tools/coursegen/NightCity.h"
#include "tools/coursegen/PineValley.h"

#include "render/Image.h"
#include "render/TextNodeFile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder's build script is written by hand beside the exports.
bool IsBuildScript(const fs::path& path)
{
    return path.filename() == "resource.g";
}

// Every file of generated equals its committed namesake, and nothing committed is missing.
void ExpectSameFiles(const fs::path& generated, const fs::path& committed)
{
    std::size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(committed)) {
        const fs::path name = entry.path().filename();
        if (IsBuildScript(name))
            continue;
        ASSERT_TRUE(fs::exists(generated / name)) << name << " is committed but no longer generated";
        EXPECT_TRUE(ReadAll(generated / name) == ReadAll(entry.path()))
            << name << " differs from what the generator writes: run \"coursegen exports <repository root>\"";
        ++count;
    }
    std::size_t written = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(generated)) {
        (void)entry;
        ++written;
    }
    EXPECT_EQ(written, count) << "a generated file is not committed";
}

TEST(CourseGenTest, TheCommittedExportsAreWhatTheGeneratorWrites)
{
    LogCapture log;
    fs::remove_all("coursegen");
    fs::create_directories("coursegen/course");
    fs::create_directories("coursegen/sky");
    ASSERT_TRUE(WriteHarbourLoop("coursegen/course"));
    ASSERT_TRUE(WriteClearNoonSky("coursegen/sky"));
    ExpectSameFiles("coursegen/course", fs::path(GameSourceDir()) / "Asset/Course/HarbourLoop");
    ExpectSameFiles("coursegen/sky", fs::path(GameSourceDir()) / "Asset/Sky/ClearNoon");
    fs::create_directories("coursegen/night");
    ASSERT_TRUE(WriteHarbourNightSky("coursegen/night"));
    ExpectSameFiles("coursegen/night", fs::path(GameSourceDir()) / "Asset/Sky/HarbourNight");
    fs::create_directories("coursegen/pine");
    ASSERT_TRUE(WritePineValley("coursegen/pine"));
    ExpectSameFiles("coursegen/pine", fs::path(GameSourceDir()) / "Asset/Course/PineValley");
    fs::create_directories("coursegen/city");
    ASSERT_TRUE(WriteNightCity("coursegen/city"));
    ExpectSameFiles("coursegen/city", fs::path(GameSourceDir()) / "Asset/Course/NightCity");
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST(CourseGenTest, TheCourseStaysSmall)
{
    std::uintmax_t bytes = 0;
    std::size_t triangles = 0;
    for (const char* folder : {"Asset/Course/HarbourLoop", "Asset/Sky/ClearNoon"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GameSourceDir()) / folder)) {
            if (IsBuildScript(entry.path()))
                continue;
            bytes += entry.file_size();
            const std::string text = ReadAll(entry.path());
            TextNodeRecord record;
            ASSERT_NO_THROW(ParseTextNode(record, text.data(), text.size())) << entry.path();
            for (const TextMeshRecord& mesh : record.meshes)
                triangles += mesh.indices.size() / 3;
        }
    }
    EXPECT_LT(bytes, 2u * 1024u * 1024u);
    EXPECT_LT(triangles, 20000u);
    EXPECT_GT(triangles, 3000u) << "the course has its road, kerbs, barriers and scenery";
}

TEST(CourseGenTest, TheCentrelineClosesSmoothlyAtAboutOnePointTwoKilometres)
{
    using namespace harbour_loop;
    EXPECT_NEAR(Perimeter(), 600.0f + 200.0f * 3.14159265f, 0.01f);
    // Across every joint of the straights and bends, and across the end of the lap.
    const float joints[] = {0.0f, kStraight, kStraight + kRadius * 3.14159265f, 2 * kStraight + kRadius * 3.14159265f,
                            Perimeter()};
    for (float s : joints) {
        Vector3 before, after, beforeDirection, afterDirection;
        CentreAt(s - 0.01f, &before, &beforeDirection);
        CentreAt(s + 0.01f, &after, &afterDirection);
        EXPECT_NEAR(Vector3::Distance(before, after), 0.02f, 1e-3f) << s;
        EXPECT_GT(Vector3::Dot(beforeDirection, afterDirection), 0.9999f) << s;
        EXPECT_NEAR(beforeDirection.Length(), 1.0f, 1e-5f);
    }
    Vector3 start, direction;
    CentreAt(kStartLine, &start, &direction);
    EXPECT_EQ(start, Vector3(100.0f, -100.0f, 0.0f));
    EXPECT_EQ(direction, Vector3(1.0f, 0.0f, 0.0f));
}

// The second circuit's lap closes where it began, without a kink at any joint of its pieces, and
// parts of it that are not neighbours along the lap lie at least the width of both parts' walls
// apart (the barriers 16 m either side never cross a piece of road further on).
TEST(CourseGenTest, TheSecondCircuitClosesSmoothlyAndNeverRunsIntoItself)
{
    using namespace pine_valley;
    EXPECT_GT(Perimeter(), 1050.0f);
    EXPECT_LT(Perimeter(), 1200.0f);
    Vector3 start, startDirection, end, endDirection;
    CentreAt(0.0f, &start, &startDirection);
    CentreAt(Perimeter() - 0.001f, &end, &endDirection);
    EXPECT_LT(Vector3::Distance(start, end), 0.01f);
    EXPECT_GT(Vector3::Dot(startDirection, endDirection), 0.9999f);
    EXPECT_EQ(start, Vector3(-180.0f, 0.0f, 0.0f));
    constexpr float kStep = 2.0f;
    std::vector<Vector3> points;
    Vector3 before, beforeDirection;
    CentreAt(0.0f, &before, &beforeDirection);
    for (float s = kStep; s < Perimeter(); s += kStep) {
        Vector3 p, d;
        CentreAt(s, &p, &d);
        EXPECT_NEAR(Vector3::Distance(before, p), kStep, 0.01f) << s;
        // A turn of at most 2 m / 25 m (the hairpin) between samples: no kink.
        EXPECT_GT(Vector3::Dot(beforeDirection, d), std::cos(kStep / kHairpinRadius) - 1e-4f) << s;
        points.push_back(p);
        before = p;
        beforeDirection = d;
    }
    Vector3 line, lineDirection;
    CentreAt(210.0f, &line, &lineDirection);
    EXPECT_NEAR(line.x, kStartLineX, 1e-3f);
    const std::size_t n = points.size();
    float closest = 1e9f;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::size_t apart = std::min(j - i, n - (j - i));
            if (float(apart) * kStep < 80.0f)
                continue;
            closest = std::min(closest, Vector3::Distance(points[i], points[j]));
        }
    }
    EXPECT_GT(closest, 2.0f * kWallOffset);

    // Small enough to commit and to draw.
    std::uintmax_t bytes = 0;
    std::size_t triangles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GameSourceDir()) / "Asset/Course/PineValley")) {
        if (IsBuildScript(entry.path()))
            continue;
        bytes += entry.file_size();
        const std::string text = ReadAll(entry.path());
        TextNodeRecord record;
        ASSERT_NO_THROW(ParseTextNode(record, text.data(), text.size())) << entry.path();
        for (const TextMeshRecord& mesh : record.meshes)
            triangles += mesh.indices.size() / 3;
    }
    EXPECT_LT(bytes, 1024u * 1024u);
    EXPECT_LT(triangles, 20000u);
    EXPECT_GT(triangles, 3000u) << "the course has its road, kerbs, barriers and scenery";
}

// The triangles of out's meshes of material, as positions, three a triangle.
std::vector<Vector3> TrianglesOf(const VrtWriter& out, const std::string& material)
{
    const std::string text = out.Text();
    TextNodeRecord record;
    ParseTextNode(record, text.data(), text.size());
    std::vector<Vector3> corners;
    for (const TextMeshRecord& mesh : record.meshes) {
        if (record.materials[std::size_t(mesh.materialIndex)].materialName != material)
            continue;
        for (std::uint16_t index : mesh.indices) {
            float p[3];
            std::memcpy(p, mesh.vertices.data() + std::size_t(index) * mesh.stride, sizeof p);
            corners.emplace_back(p[0], p[1], p[2]);
        }
    }
    return corners;
}

// A ring road of radius 50 about the origin, run anticlockwise.
std::vector<course_parts::CentreSample> Ring()
{
    std::vector<course_parts::CentreSample> samples;
    for (int i = 0; i < 40; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / 40.0f;
        samples.push_back({Vector3(50.0f * std::cos(a), 50.0f * std::sin(a), 0.0f), Vector3(-std::sin(a), std::cos(a), 0.0f),
                           true, 50.0f * a});
    }
    return samples;
}

// A barrier is the wall the cars hit, as ever (both faces and the top, a quad each between two
// samples), and on its face towards the road, never on the other, the sponsors' boards and the
// band along its top, a little off the face: for a wall outside the road and one inside it.
TEST(CourseGenTest, TheBarriersDressingIsOnTheRoadsSideOfTheWallTheCarsHit)
{
    using namespace course_parts;
    const std::vector<CentreSample> samples = Ring();
    for (const float offset : {-8.0f, 8.0f}) {
        SCOPED_TRACE(offset);
        VrtWriter out;
        AddWall(out, samples, [offset](const CentreSample&) { return offset; });
        EXPECT_EQ(TrianglesOf(out, kBarrier).size(), samples.size() * 3 * 2 * 3);
        const float wallRadius = 50.0f - offset;  // left of an anticlockwise run is inwards
        for (const std::string& dressing : {kBoards, kBarrierStripe}) {
            const std::vector<Vector3> corners = TrianglesOf(out, dressing);
            ASSERT_FALSE(corners.empty());
            for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
                const Vector3 middle = (corners[t] + corners[t + 1] + corners[t + 2]) * (1.0f / 3.0f);
                const float r = std::hypot(middle.x, middle.y);
                // Towards the road: the side of the wall nearer the ring's centreline.
                const float towardsRoad = offset < 0.0f ? -1.0f : 1.0f;
                for (int k = 0; k < 3; ++k) {
                    const float off = (std::hypot(corners[t + k].x, corners[t + k].y) - wallRadius) * towardsRoad;
                    EXPECT_GT(off, kWallHalfThickness);
                    EXPECT_LT(off, kWallHalfThickness + 0.1f);
                }
                // Facing the road.
                const Vector3 normal = Vector3::Cross(corners[t + 1] - corners[t], corners[t + 2] - corners[t]);
                const Vector3 outwards(middle.x / r, middle.y / r, 0.0f);
                EXPECT_GT(Vector3::Dot(normal, outwards) * towardsRoad, 0.0f);
                EXPECT_GE(middle.z, 0.0f);
                EXPECT_LE(middle.z, kWallHeight);
            }
        }
    }
}

// A grandstand rises a metre a row towards its back, two rows a tier, every row's seats facing
// up; its crowd stands on those rows facing the track (north).
TEST(CourseGenTest, AGrandstandsRowsRiseTowardsTheBackAndItsCrowdFacesTheTrack)
{
    using namespace course_parts;
    VrtWriter stand;
    AddGrandstand(stand, 3, 0.0f, -20.0f, 30.0f);
    std::vector<float> heights;
    for (const std::string& seats : {kSeatA, kSeatB}) {
        const std::vector<Vector3> corners = TrianglesOf(stand, seats);
        for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
            const Vector3 normal = Vector3::Cross(corners[t + 1] - corners[t], corners[t + 2] - corners[t]);
            EXPECT_GT(normal.z, 0.0f);
            heights.push_back(corners[t].z);
        }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end(),
                              [](float a, float b) { return std::fabs(a - b) < 0.5f; }),
                  heights.end());
    ASSERT_EQ(heights.size(), 6u);
    for (std::size_t row = 0; row < heights.size(); ++row)
        EXPECT_NEAR(heights[row], 1.0f + float(row), 0.1f);

    VrtWriter crowds;
    AddCrowds(crowds, 3, 5, -20.0f, -19.5f);
    const std::vector<Vector3> people = TrianglesOf(crowds, kCrowd);
    ASSERT_EQ(people.size(), 6u * 2 * 3);  // a panel a row
    for (std::size_t t = 0; t + 2 < people.size(); t += 3) {
        const Vector3 normal = Vector3::Cross(people[t + 1] - people[t], people[t + 2] - people[t]);
        EXPECT_GT(normal.y, 0.0f);
        EXPECT_GE(people[t].z, 1.0f);
    }
}

// The start gantry spans the road at its height on two towers; the start lights' board faces
// the grid, just behind where the lights hang.
TEST(CourseGenTest, TheStartGantrySpansTheRoadWithTheLightsBoardTowardsTheGrid)
{
    using namespace course_parts;
    VrtWriter out;
    AddStartGantry(out, Vector3(100.0f, -100.0f, 0.0f), Vector3(0, 1, 0), Vector3(-1, 0, 0), 8.5f, 6.8f, 4.6f);
    const std::vector<Vector3> steel = TrianglesOf(out, kGantry);
    ASSERT_FALSE(steel.empty());
    float low = 1e9f, high = -1e9f, left = 1e9f, right = -1e9f;
    for (const Vector3& p : steel) {
        low = std::min(low, p.z);
        high = std::max(high, p.z);
        left = std::min(left, p.y);
        right = std::max(right, p.y);
    }
    EXPECT_NEAR(low, 0.0f, 0.05f);
    EXPECT_NEAR(high, 7.2f, 0.1f);
    EXPECT_LT(left, -100.0f - 8.5f);
    EXPECT_GT(right, -100.0f + 8.5f);
    const std::vector<Vector3> board = TrianglesOf(out, kLampHousing);
    ASSERT_FALSE(board.empty());
    for (const Vector3& p : board) {
        EXPECT_LT(p.x, 100.0f - 0.3f);  // on the grid's side of the beam
        EXPECT_GT(p.x, 100.0f - 0.45f);  // behind the lights, which hang 0.4 to 0.6 m out
        EXPECT_NEAR(p.z, 6.8f, 0.5f);
    }
    EXPECT_FALSE(TrianglesOf(out, kGantryBanner).empty());
}

}  // namespace

namespace {

// The night's luminance map: the ground away from every lamp keeps the night's dim base light;
// under a lamp it is bright and warm (more red than blue), fading to the base at the pool's
// edge; pools side by side add up, never past full light. The day's map is white. The pictures
// run row 0 along the area's bottom edge, column 0 along its left: a pool in the lower left
// quarter lights the lower left texels, not their mirror images.
TEST(CourseGenTest, TheNightsLuminanceMapIsDarkAwayFromTheLampsAndWarmUnderThem)
{
    const std::vector<course_parts::LightPool> pools = {{-50.0f, -50.0f, 20.0f, 1.0f}, {-50.0f, -50.0f, 20.0f, 1.0f}};
    float away[3], under[3], edge[3];
    course_parts::NightLightAt(pools, 50.0f, 50.0f, away);
    course_parts::NightLightAt(pools, -50.0f, -50.0f, under);
    course_parts::NightLightAt(pools, -50.0f, -30.0f, edge);   // at the pools' rim
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(away[c], 0.3f) << c;
        EXPECT_GT(under[c], 0.8f) << c;
        EXPECT_FLOAT_EQ(edge[c], away[c]) << c;
    }
    EXPECT_GT(under[2], under[0]) << "warm: more red (third) than blue (first)";

    const fs::path folder = fs::absolute("luminance_maps");
    fs::remove_all(folder);
    fs::create_directories(folder);
    LogCapture log;
    ASSERT_TRUE(course_parts::DrawLuminanceMaps(folder.string(), {-100.0f, -100.0f, 100.0f, 100.0f},
                                                {{-50.0f, -50.0f, 20.0f, 1.0f}}, 64));
    Image day, night;
    day.LoadPng((folder / "light.png").c_str());
    night.LoadPng((folder / "N_light.png").c_str());
    ASSERT_EQ(night.GetLevelWidth(0), 64);
    const std::uint8_t* white = day.GetLevelData(0);
    EXPECT_TRUE(std::all_of(white, white + day.GetLevelWidth(0) * day.GetLevelHeight(0) * 3, [](std::uint8_t v) { return v == 255; }));
    // World (-50, -50) lies at column 16, row 16; its mirror images at row 48 or column 48.
    const auto texel = [&](int column, int row) { return night.GetLevelData(0) + 3 * (row * 64 + column); };
    EXPECT_GT(texel(16, 16)[2], 200);
    for (const std::uint8_t* mirrored : {texel(16, 48), texel(48, 16), texel(48, 48)})
        EXPECT_LT(mirrored[2], 80);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

}  // namespace
