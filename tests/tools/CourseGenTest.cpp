// The course generator: the committed exports of the first course and its sky are what the
// generator writes now (byte for byte), within the course's size limits, on a centreline that
// closes smoothly.

#include "tools/coursegen/ClearNoonSky.h"
#include "tools/coursegen/HarbourLoop.h"
#include "tools/coursegen/PineValley.h"

#include "render/TextNodeFile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    ExpectSameFiles("coursegen/course", fs::path(GAME_SOURCE_DIR) / "Asset/Course/HarbourLoop");
    ExpectSameFiles("coursegen/sky", fs::path(GAME_SOURCE_DIR) / "Asset/Sky/ClearNoon");
    fs::create_directories("coursegen/pine");
    ASSERT_TRUE(WritePineValley("coursegen/pine"));
    ExpectSameFiles("coursegen/pine", fs::path(GAME_SOURCE_DIR) / "Asset/Course/PineValley");
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST(CourseGenTest, TheCourseStaysSmall)
{
    std::uintmax_t bytes = 0;
    std::size_t triangles = 0;
    for (const char* folder : {"Asset/Course/HarbourLoop", "Asset/Sky/ClearNoon"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GAME_SOURCE_DIR) / folder)) {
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
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GAME_SOURCE_DIR) / "Asset/Course/PineValley")) {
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

}  // namespace
