// The car generator: the committed mesh exports of the dealer's cars are what the generator
// writes now (byte for byte), every mesh within the node file's 16-bit vertex limit, each car
// cheap enough to draw eight of in a race; the body fills the box its physics was tuned with,
// its glass and lamps lie where they belong, and the lamps' texture coordinates stay inside the
// lamps' pictures of the car's texture.

#include "tests/support/TestPaths.h"
#include "tools/cargen/CarBody.h"
#include "tools/cargen/SampleCarAssets.h"
#include "tools/cargen/ShapeMesh.h"

#include "render/TextNodeFile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CarGenTest, TheCommittedExportsAreWhatTheGeneratorWrites)
{
    LogCapture log;
    for (const CarShape& car : kCarShapes) {
        SCOPED_TRACE(car.folder);
        const fs::path generated = fs::path("cargen") / car.folder;
        fs::remove_all(generated);
        fs::create_directories(generated);
        ASSERT_TRUE(WriteCarExports(car, generated.string()));
        const fs::path committed = fs::path(GameSourceDir()) / "Asset/Car" / car.folder;
        for (const fs::directory_entry& entry : fs::directory_iterator(generated)) {
            const fs::path name = entry.path().filename();
            ASSERT_TRUE(fs::exists(committed / name)) << name << " is generated but not committed";
            EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(committed / name))
                << name << " differs from what the generator writes: run \"cargen exports <repository root>\"";
        }
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// What one car draws: its body (the shadow's hull is never drawn), its four wheels with rims,
// discs, calipers and hubs, and its lamps lit and braking.
TEST(CarGenTest, EachCarIsCheapToDrawAndEveryMeshFitsItsNodeFile)
{
    for (const CarShape& car : kCarShapes) {
        SCOPED_TRACE(car.folder);
        std::size_t drawn = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GameSourceDir()) / "Asset/Car" / car.folder)) {
            if (entry.path().extension() != ".vrt")
                continue;
            const std::string text = ReadAll(entry.path());
            TextNodeRecord record;
            ASSERT_NO_THROW(ParseTextNode(record, text.data(), text.size())) << entry.path();
            const std::string name = entry.path().stem().string();
            const bool wheel = name == "tire" || name == "rim_H" || name == "disc" || name == "caliper" || name == "hub";
            const bool once = name == "body" || name.rfind("headlight", 0) == 0 || name.rfind("taillight", 0) == 0;
            for (const TextMeshRecord& mesh : record.meshes) {
                EXPECT_LT(mesh.vertexCount, 65536u) << entry.path();
                const std::string& material = record.materials[std::size_t(mesh.materialIndex)].materialName;
                if (material == "material.car.shadowHull")
                    continue;
                drawn += (wheel ? 4 : once ? 1 : 0) * (mesh.indices.size() / 3);
            }
        }
        EXPECT_LT(drawn, 5600u);
        EXPECT_GT(drawn, 2000u) << "a shaped body, four wheels and the lamps";
    }
}

// The body fills exactly the box its collision shape and measured size come from; the shell's
// glass sits above the belt, its underside at the sill; the head lamps lie on the body's front
// within their band, never past the bumpers, and show the head lamp's picture.
TEST(CarGenTest, TheBodyFillsItsBoxAndTheLampsLieOnItsEnds)
{
    for (const CarShape& car : kCarShapes) {
        SCOPED_TRACE(car.folder);
        ShapeMesh body, shell;
        BuildBody(car, body, &shell);
        const BoundingBox box = body.Bounds(), expected = BodyBox(car);
        EXPECT_NEAR(box.min.x, expected.min.x, 1e-5f);
        EXPECT_NEAR(box.max.x, expected.max.x, 1e-5f);
        EXPECT_NEAR(box.min.y, expected.min.y, 1e-5f);
        EXPECT_NEAR(box.max.y, expected.max.y, 1e-5f);
        EXPECT_NEAR(box.min.z, expected.min.z, 1e-5f);
        EXPECT_NEAR(box.max.z, expected.max.z, 1e-5f);

        bool glass = false;
        for (const ShapeMesh::Group& group : body.Groups()) {
            if (group.material != "material.car.glass")
                continue;
            for (const ShapeMesh::Point& v : group.vertices) {
                glass = true;
                EXPECT_GT(v.position.z, car.sillHeight + 0.5f * (car.waistHeight - car.sillHeight));
            }
        }
        EXPECT_TRUE(glass);

        ShapeMesh lamp;
        const float front = expected.max.y;
        DrapeLamp(car, shell, true, 0.004f, 0.0f, front, "material.car.sampleLamp", true, lamp);
        int points = 0;
        for (const ShapeMesh::Group& group : lamp.Groups()) {
            for (const ShapeMesh::Point& v : group.vertices) {
                ++points;
                EXPECT_LE(v.position.y, front);
                EXPECT_GT(v.position.y, front - 0.6f) << "on the body's front";
                EXPECT_GE(std::fabs(v.position.x), car.lampInner - 1e-3f);
                EXPECT_LE(std::fabs(v.position.x), car.lampOuter + 1e-3f);
                EXPECT_GE(v.position.z, car.lampLow - 1e-3f);
                EXPECT_LE(v.position.z, car.lampHigh + 1e-3f);
                // The head lamp's picture: the top left 64 x 64 texels of the car's texture.
                EXPECT_GE(v.uv.x, 0.0f);
                EXPECT_LE(v.uv.x, 64.0f / 256.0f);
                EXPECT_GE(v.uv.y, 1.0f - 64.0f / 256.0f);
                EXPECT_LE(v.uv.y, 1.0f);
            }
        }
        // Both lamps, whole: every point of their grids found the body.
        EXPECT_EQ(points, 2 * 5 * 3);
    }
}

// The head lamps show: their lenses stand clear of the paint, not sunk under a curved nose where
// the body's facets would cover them (a lens triangle is covered when the body lies within a few
// centimetres along its face's normal). Only the outermost strip, wrapping round a rounded
// corner, may slip under the paint.
TEST(CarGenTest, TheHeadLampsLensesStandClearOfThePaint)
{
    for (const CarShape& car : kCarShapes) {
        SCOPED_TRACE(car.folder);
        ShapeMesh body;
        BuildBody(car, body);
        const std::string text = ReadAll(fs::path(GameSourceDir()) / "Asset/Car" / car.folder / "headlight.vrt");
        TextNodeRecord record;
        ASSERT_NO_THROW(ParseTextNode(record, text.data(), text.size()));
        int lens = 0, covered = 0;
        for (const TextMeshRecord& mesh : record.meshes) {
            const std::string& material = record.materials[std::size_t(mesh.materialIndex)].materialName;
            if (material.find("Lamp") == std::string::npos)
                continue;
            const auto position = [&](std::uint16_t i) {
                float xyz[3];
                std::memcpy(xyz, mesh.vertices.data() + std::size_t(i) * mesh.stride, sizeof xyz);
                return Vector3(xyz[0], xyz[1], xyz[2]);
            };
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                const Vector3 a = position(mesh.indices[t]), b = position(mesh.indices[t + 1]), c = position(mesh.indices[t + 2]);
                Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
                if (normal.y < 0.0f)
                    normal = -normal;   // the front faces +y
                ShapeMesh::Hit hit;
                ++lens;
                if (body.Raycast((a + b + c) * (1.0f / 3.0f), normal, hit) && hit.distance < 0.05f)
                    ++covered;
            }
        }
        ASSERT_GT(lens, 0);
        EXPECT_LE(covered * 4, lens) << covered << " of " << lens << " lens triangles under the paint";
    }
}

}  // namespace
