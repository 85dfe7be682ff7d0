// The mesh build on small text exports: what goes into the node record (layout, collision
// meshes, material compaction), the refusals with their log lines, and the file it writes.

#include "tools/meshbuild/MeshSourceBuild.h"

#include "core/DataNode.h"
#include "render/MeshShape.h"
#include "render/NodeFile.h"
#include "render/VertexFormat.h"
#include "tests/platform/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The source data the exports' material names point into.
constexpr const char* kMaterials = R"(material
    road
        collidable
        surface grass
    plain
        collidable
    paint
    helper
        hidden
    body
        shadow
    ground
        collidable
        surface grass
        piece 50
    sky
        piece 50
)";

// One triangle of material index m (a square's half, facing up).
std::string Triangle(int material, bool textured = false)
{
    std::string text = std::to_string(material) + "\n3\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 1\n0 0 1\n";
    text += textured ? "1\n3\n0 0\n1 0\n0 1\n" : "0\n";
    return text + "1\n0 1 2\n";
}

// A whole export: version, no bones, the materials (type 1 names or "name|file" type 2), no
// locators, the meshes, no sub nodes, no lights, then the physics lines (from version 2).
std::string Export(int version, const std::vector<std::string>& materials, const std::vector<std::string>& meshes,
                   const std::string& physics = "0\n")
{
    std::string text = std::to_string(version) + "\n0\n" + std::to_string(materials.size()) + "\n";
    for (const std::string& material : materials) {
        const std::size_t bar = material.find('|');
        if (bar == std::string::npos)
            text += "1\n" + material + "\n";
        else
            text += "2\n" + material.substr(0, bar) + "\n" + material.substr(bar + 1) + "\n";
    }
    text += "0\n" + std::to_string(meshes.size()) + "\n";
    for (const std::string& mesh : meshes)
        text += mesh;
    text += "0\n0\n";
    if (version >= 2)
        text += physics;
    return text;
}

// A textured ground of n by n squares of step metres from (x0, y0), two triangles a square, its
// height and uv varying so that every vertex differs.
std::string Grid(int material, int n, float step, float x0, float y0)
{
    const int side = n + 1;
    std::string points, normals, uvs, faces;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float x = x0 + float(i) * step, y = y0 + float(j) * step;
            points += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(0.01f * float(i * j)) + "\n";
            normals += "0 0 1\n";
            uvs += std::to_string(0.1f * float(i)) + " " + std::to_string(0.07f * float(j * j)) + "\n";
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * side + i;
            faces += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + side + 1) + "\n";
            faces += std::to_string(a) + " " + std::to_string(a + side + 1) + " " + std::to_string(a + side) + "\n";
        }
    }
    const std::string count = std::to_string(side * side);
    return std::to_string(material) + "\n" + count + "\n" + points + normals + "1\n" + count + "\n" + uvs +
           std::to_string(2 * n * n) + "\n" + faces;
}

// Every triangle of a record group's meshes as its three corners' whole vertices (position,
// normal, tangent space, uv), sorted: the same list means the same triangles drawn the same way.
std::vector<std::vector<float>> TrianglesOf(const MeshGroupRecord& group)
{
    std::vector<std::vector<float>> triangles;
    for (const MeshRecord& mesh : group.meshes) {
        const MeshGeometryDesc& g = mesh.geometry;
        const std::size_t floats = g.format.stride / sizeof(float);
        for (std::uint32_t t = 0; t + 2 < g.indexCount; t += 3) {
            std::vector<float> corners(3 * floats);
            for (int k = 0; k < 3; ++k)
                std::memcpy(&corners[k * floats], g.vertexData + std::size_t(g.indexData[t + k]) * g.format.stride,
                            g.format.stride);
            triangles.push_back(std::move(corners));
        }
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

class MeshBuildTest : public ::testing::Test {
protected:
    MeshBuildTest() { EXPECT_TRUE(data.ParseText(kMaterials)); }

    bool Build(const std::string& text)
    {
        record.Clear();
        return builder.Build(text.data(), text.size(), "test.vrt", record);
    }

    DataNode data{"Data"};
    MeshSourceBuilder builder{&data};
    NodeRecord record;
    LogCapture log;
};

TEST_F(MeshBuildTest, AVersionOneSourceHasNoPhysics)
{
    // The file ends after the lights: no physics line to read, and no collision mesh even for a
    // collidable material.
    ASSERT_TRUE(Build(Export(1, {"material.road"}, {Triangle(0)}))) << log.All();
    ASSERT_EQ(record.groups.size(), 1u);
    EXPECT_TRUE(record.groups[0].physics.shapes.empty());
    ASSERT_TRUE(Build(Export(2, {"material.road"}, {Triangle(0)})));
    EXPECT_EQ(record.groups[0].physics.shapes.size(), 1u);
}

TEST_F(MeshBuildTest, TheVertexLayoutFollowsTheTextureSets)
{
    ASSERT_TRUE(Build(Export(3, {"material.paint"}, {Triangle(0), Triangle(0, true)})));
    ASSERT_EQ(record.groups[0].meshes.size(), 2u);
    const VertexFormatDesc& bare = record.groups[0].meshes[0].geometry.format;
    EXPECT_EQ(bare.stride, 24u);
    EXPECT_EQ(bare.slots[kSlotNormal].offset, 12u);
    EXPECT_EQ(bare.slots[kSlotTangent].kind, std::uint32_t(kComponentNone));
    EXPECT_EQ(bare.slots[kSlotTexCoord0].kind, std::uint32_t(kComponentNone));

    const MeshGeometryDesc& textured = record.groups[0].meshes[1].geometry;
    EXPECT_EQ(textured.format.stride, 56u);
    EXPECT_EQ(textured.format.slots[kSlotTexCoord0].offset, 48u);
    // The tangent of a triangle whose u runs along x is x.
    float tangent[3];
    std::memcpy(tangent, textured.vertexData + textured.format.slots[kSlotTangent].offset, sizeof tangent);
    EXPECT_NEAR(tangent[0], 1.0f, 1e-5f);
    EXPECT_NEAR(tangent[1], 0.0f, 1e-5f);
    EXPECT_EQ(textured.indexCount, 3u);
    EXPECT_EQ(textured.box.max, Vector3(1, 1, 0));
}

TEST_F(MeshBuildTest, DuplicateMaterialsMergeAndHiddenMeshesVanish)
{
    ASSERT_TRUE(Build(Export(3, {"material.paint", "material.helper", "material.paint", "material.paint|Map/a.tex"},
                             {Triangle(0), Triangle(1), Triangle(2), Triangle(3)})));
    const MeshGroupRecord& group = record.groups[0];
    ASSERT_EQ(group.materials.size(), 2u) << "one paint, one paint with its lightmap; no helper";
    EXPECT_EQ(group.materials[0].materialName, "material.paint");
    EXPECT_EQ(group.materials[0].lightmapName, "");
    EXPECT_EQ(group.materials[1].lightmapName, "Map/a.tex");
    ASSERT_EQ(group.meshes.size(), 3u);
    EXPECT_EQ(group.meshes[0].materialIndex, 0);
    EXPECT_EQ(group.meshes[1].materialIndex, 0) << "the third mesh shares the first's entry";
    EXPECT_EQ(group.meshes[2].materialIndex, 1);
}

TEST_F(MeshBuildTest, CollidableMaterialsCookWithTheirSurface)
{
    ASSERT_TRUE(Build(Export(3, {"material.road", "material.plain", "material.paint", "material.unknownOne"},
                             {Triangle(0), Triangle(1), Triangle(2), Triangle(3)})));
    const std::vector<PhysicsShapeDesc>& shapes = record.groups[0].physics.shapes;
    ASSERT_EQ(shapes.size(), 2u) << "only the collidable materials' meshes";
    EXPECT_EQ(shapes[0].type, std::uint32_t(kShapeTriangleMesh));
    EXPECT_EQ(shapes[0].flag, 2u) << "surface grass";
    EXPECT_EQ(shapes[1].flag, 0u) << "collidable without a surface: unknown";
    EXPECT_GT(shapes[0].dataSize, 0u);
    ASSERT_NE(shapes[0].data, nullptr);
}

// A material with a piece size is drawn in squares of that size, each a mesh of its own with the
// box of its own vertices, so a view culls the ground it does not face; every triangle is drawn
// as it was (same vertices, tangents over the whole ground), and the collision mesh is the whole
// ground's, byte for byte the one a material without pieces cooks.
TEST_F(MeshBuildTest, MaterialsWithAPieceSizeAreDrawnInSquaresAndCollideWhole)
{
    // 8 by 8 squares of 20 m from (-70, -30): x -70..90 and y -30..130 touch 4 by 4 squares of 50 m.
    ASSERT_TRUE(Build(Export(3, {"material.road"}, {Grid(0, 8, 20.0f, -70.0f, -30.0f)}))) << log.All();
    ASSERT_EQ(record.groups[0].meshes.size(), 1u);
    const std::vector<std::vector<float>> whole = TrianglesOf(record.groups[0]);
    ASSERT_EQ(record.groups[0].physics.shapes.size(), 1u);
    const PhysicsShapeDesc& wholeShape = record.groups[0].physics.shapes[0];
    const std::uint32_t wholeSurface = wholeShape.flag;
    const std::vector<std::uint8_t> wholeCooked(wholeShape.data, wholeShape.data + wholeShape.dataSize);

    ASSERT_TRUE(Build(Export(3, {"material.ground"}, {Grid(0, 8, 20.0f, -70.0f, -30.0f)}))) << log.All();
    const MeshGroupRecord& group = record.groups[0];
    EXPECT_EQ(group.meshes.size(), 16u);
    EXPECT_EQ(TrianglesOf(group), whole);
    for (const MeshRecord& mesh : group.meshes) {
        const MeshGeometryDesc& g = mesh.geometry;
        EXPECT_EQ(mesh.materialIndex, 0);
        EXPECT_EQ(g.format.stride, 56u);
        std::vector<bool> used(g.vertexCount, false);
        BoundingBox box = BoundingBox::Empty();
        for (std::uint32_t i = 0; i < g.indexCount; ++i)
            used[g.indexData[i]] = true;
        for (std::uint32_t v = 0; v < g.vertexCount; ++v) {
            float p[3];
            std::memcpy(p, g.vertexData + std::size_t(v) * g.format.stride, sizeof p);
            box = BoundingBox::Extend(box, Vector3(p[0], p[1], p[2]));
        }
        EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; })) << "a vertex no triangle uses";
        EXPECT_EQ(g.box.min, box.min);
        EXPECT_EQ(g.box.max, box.max);
        // A square's triangles reach at most one grid step past the square.
        EXPECT_LE(g.box.max.x - g.box.min.x, 50.0f + 2 * 20.0f);
        EXPECT_LE(g.box.max.y - g.box.min.y, 50.0f + 2 * 20.0f);
    }
    ASSERT_EQ(group.physics.shapes.size(), 1u) << "one collision mesh, not one a piece";
    const PhysicsShapeDesc& shape = group.physics.shapes[0];
    EXPECT_EQ(shape.flag, wholeSurface);
    EXPECT_EQ(std::vector<std::uint8_t>(shape.data, shape.data + shape.dataSize), wholeCooked);

    // Ground within one square, and a material without collision, split as well (or not).
    ASSERT_TRUE(Build(Export(3, {"material.ground", "material.sky"},
                             {Grid(0, 2, 10.0f, 1.0f, 1.0f), Grid(1, 4, 20.0f, 0.0f, 0.0f)})));
    EXPECT_EQ(record.groups[0].meshes.size(), 1u + 4u);
    EXPECT_EQ(record.groups[0].physics.shapes.size(), 1u);
}

TEST_F(MeshBuildTest, ShapePhysicsKeepsItsValuesAndCooksConvexHulls)
{
    const std::string hull = "1\n50\n2\n3\n1\n4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n4\n0 1 2\n0 1 3\n0 2 3\n1 2 3\n";
    ASSERT_TRUE(Build(Export(2, {"material.road"}, {Triangle(0)}, hull))) << log.All();
    const PhysicsDataDesc& physics = record.groups[0].physics;
    EXPECT_EQ(physics.value1, 50.0f);
    EXPECT_EQ(physics.value2, 2.0f);
    ASSERT_EQ(physics.shapes.size(), 2u) << "the hull, then the collidable triangle";
    EXPECT_EQ(physics.shapes[0].type, std::uint32_t(kShapeConvex));
    EXPECT_GT(physics.shapes[0].dataSize, 0u);
    EXPECT_EQ(physics.shapes[1].type, std::uint32_t(kShapeTriangleMesh));

    ASSERT_TRUE(Build(Export(2, {"material.paint"}, {Triangle(0)}, "1\n3\n0\n2\n")));
    ASSERT_EQ(record.groups[0].physics.shapes.size(), 1u);
    EXPECT_EQ(record.groups[0].physics.shapes[0].type, std::uint32_t(kShapeSphere));
}

TEST_F(MeshBuildTest, RefusalsSayWhatAndWhere)
{
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {Export(4, {"material.paint"}, {Triangle(0)}), {"Not supported version 4; src=test.vrt"}},
        {Export(0, {"material.paint"}, {Triangle(0)}),
         {"Unhandled version=0 for material loading; src=test.vrt", "Failed to load material table; src=test.vrt"}},
        {"3\n0\n1\n3\nmaterial.paint\n", {"Unhandled material type=3; src=test.vrt"}},
        {Export(3, {"material.paint"}, {Triangle(0), Triangle(2)}),
         {"Invalid material id=2; src=test.vrt", "Failed to load mesh 1; src=test.vrt",
          "Failed to load mesh list; src=test.vrt"}},
        {Export(3, {"material.paint"}, {Triangle(0)}, "7\n"),
         {"Unknown physics data type 7; src=test.vrt", "Failed to load physics; src=test.vrt"}},
        {Export(3, {"material.paint"}, {Triangle(0)}, "1\n1\n0\n3\n1\n2\n0 0 0\n1 0 0\n0\n"),
         {"Failed to cook convex mesh; src=test.vrt", "Failed to load physics; src=test.vrt"}},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(Build(c.text)) << c.lines[0];
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.Has(line)) << line << "\n" << log.All();
    }
}

// The cooked data of a collidable material without a surface loads into Bullet, and a ray down
// onto the triangle hits it where the export put it.
class CookedMeshRayTest : public PhysicsSceneTest {};

TEST_F(CookedMeshRayTest, ARayHitsTheCookedTriangle)
{
    DataNode data("Data");
    ASSERT_TRUE(data.ParseText(kMaterials));
    MeshSourceBuilder builder(&data);
    NodeRecord record;
    const std::string text = Export(3, {"material.plain"}, {Triangle(0)});
    ASSERT_TRUE(builder.Build(text.data(), text.size(), "test.vrt", record));
    ASSERT_EQ(record.groups[0].physics.shapes.size(), 1u);
    const PhysicsShapeDesc& cooked = record.groups[0].physics.shapes[0];
    EXPECT_EQ(cooked.flag, 0u) << "no surface: unknown";
    MemoryStream stream(std::vector<std::uint8_t>(cooked.data, cooked.data + cooked.dataSize));
    TriangleMesh* mesh = sdk->CreateTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    ActorShapeDesc shape;
    shape.type = PhysicsShapeType::TriangleMesh;
    shape.triangleMesh = mesh;
    RigidActor* ground = AddStatic(PoseAt(0, 0, 0), shape);
    ASSERT_NE(ground, nullptr);
    PhysicsRayHit hit{};
    EXPECT_EQ(scene->RaycastClosestShape({0.2f, 0.2f, 5}, {0, 0, -1}, kAllShapes, 0xFFFFFFFFu, 100, &hit),
              ground->GetShape(0));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_EQ(scene->RaycastClosestShape({0.9f, 0.9f, 5}, {0, 0, -1}, kAllShapes, 0xFFFFFFFFu, 100, &hit), nullptr)
        << "outside the triangle";
    scene->ReleaseActor(ground);
    sdk->ReleaseTriangleMesh(mesh);
}

TEST_F(MeshBuildTest, MeshesOfShadowMaterialsMakeTheShadowVolume)
{
    ASSERT_TRUE(Build(Export(3, {"material.body", "material.paint"}, {Triangle(0), Triangle(1), Triangle(0)})));
    const ShadowVolumeData& shadow = record.groups[0].shadowData;
    // The two body triangles: their vertices one after the other, a record per corner.
    EXPECT_EQ(shadow.vertexBlockBytes, 6u * ShadowVolume::kVertexPairBytes);
    EXPECT_EQ(shadow.edgeBlockBytes, 6u * ShadowVolume::kEdgeBytes);
    ASSERT_NE(shadow.edgeBlock, nullptr);
    EXPECT_EQ(shadow.edgeBlock[0], kShadowEdgeOpen) << "the two run their edges the same way: no twins";
    std::uint32_t secondFirst = 0;
    std::memcpy(&secondFirst, shadow.edgeBlock + 3 * ShadowVolume::kEdgeBytes + 4, 4);
    EXPECT_EQ(secondFirst, 3u) << "the second mesh's indices come after the first's vertices";
    EXPECT_TRUE(log.Has("Created shadow volume: edges[6], vertices[6]; src=test.vrt")) << log.All();

    ASSERT_TRUE(Build(Export(3, {"material.paint"}, {Triangle(0)})));
    EXPECT_EQ(record.groups[0].shadowData.edgeBlockBytes, 0u);
    EXPECT_EQ(record.groups[0].shadowData.vertexBlock, nullptr);
}

TEST_F(MeshBuildTest, TheFileIsWrittenOnlyWhenTheWholeSourceBuilds)
{
    namespace fs = std::filesystem;
    fs::create_directories("meshbuild");
    const std::string good = "meshbuild/good.vrt";
    std::ofstream(good) << Export(3, {"material.road", "material.road"}, {Triangle(0), Triangle(1)});
    const std::string out = "meshbuild/out/deeper/good.nod";
    fs::remove_all("meshbuild/out");
    ASSERT_TRUE(BuildMeshFile(good.c_str(), out.c_str(), &data)) << log.All();
    std::ifstream in(out, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NodeRecord read;
    ASSERT_TRUE(read.Load(image.data(), image.size()));
    ASSERT_EQ(read.groups.size(), 1u);
    EXPECT_EQ(read.groups[0].materials.size(), 1u);
    EXPECT_EQ(read.groups[0].meshes.size(), 2u);
    EXPECT_EQ(read.groups[0].physics.shapes.size(), 2u);
    EXPECT_FALSE(fs::exists(out + ".tmp"));

    // A source that is refused, or that does not even parse, leaves the node file as it was.
    for (const std::string& text : {Export(3, {"material.road"}, {Triangle(4)}), std::string("3\n0\n1\n1\n")}) {
        std::ofstream("meshbuild/bad.vrt") << text;
        log.Clear();
        EXPECT_FALSE(BuildMeshFile("meshbuild/bad.vrt", out.c_str(), &data));
        EXPECT_FALSE(log.Errors().empty());
        std::ifstream again(out, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), image);
    }
    EXPECT_TRUE(log.HasPrefix("Failed to read mesh source; src=meshbuild/bad.vrt error=")) << log.All();
    log.Clear();
    EXPECT_FALSE(BuildMeshFile("meshbuild/missing.vrt", out.c_str(), &data));
    EXPECT_TRUE(log.Has("Failed to open source file 'meshbuild/missing.vrt'")) << log.All();
}

}  // namespace
