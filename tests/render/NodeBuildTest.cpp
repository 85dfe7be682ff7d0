// Nodes built from node files: the packed records, the text fixture, and the node cache.

#include "render/NodeFileLoad.h"
#include "tests/support/TestPaths.h"

#include "render/Light.h"
#include "render/MeshDrawable.h"
#include "render/MeshShape.h"
#include "render/Node.h"
#include "render/NodeFile.h"
#include "render/NodePhysicsData.h"
#include "render/ShadowVolume.h"
#include "render/TextNodeFile.h"
#include "render/Texture.h"
#include "tests/render/NodeTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using render_test::LogCapture;

namespace {

namespace fs = std::filesystem;

// The file is read as binary, so its line ends reach the parser unchanged. If it cannot be opened
// the result is an empty string, and the failure shows in the test's expectations.
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(TestSourceDir()) + "/nodes/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A record of three groups: one of the node's own with a shadow block and a capsule, one of
// three copies, and a third own group with shapes of its own.
struct PackedNode {
    // The mesh and shadow blocks in the record point into the vectors below. A PackedNode must
    // therefore stay where it is and outlive its use; the pointers in a copy would still lead to
    // the first one's vectors.
    NodeRecord record;
    // Four corners of three floats each, which is the 12-byte stride that Square gives its format.
    std::vector<float> square{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    std::vector<std::uint16_t> indices{0, 1, 2, 0, 2, 3};
    // Two vertex pairs and one edge are the least that makes a usable volume here. The tests look
    // at the edge count and not at the coordinates, so zeros will do.
    std::vector<std::uint8_t> shadowVertices = std::vector<std::uint8_t>(2 * ShadowVolume::kVertexPairBytes, 0);
    std::vector<std::uint8_t> shadowEdges = std::vector<std::uint8_t>(ShadowVolume::kEdgeBytes, 0);

    // The scale goes into the box alone; the vertices are the same unit square each time. A box of
    // another size found in a built mesh was therefore carried over from the record, not measured
    // from the vertices.
    MeshRecord Square(std::int32_t material, float scale)
    {
        MeshRecord mesh;
        mesh.materialIndex = material;
        mesh.geometry.format.stride = 12;
        mesh.geometry.format.slots[kSlotPosition] = {kComponentFloat3, 0};
        mesh.geometry.box = BoundingBox(Vector3(-scale, -scale, 0), Vector3(scale, scale, 0));
        mesh.geometry.vertexCount = 4;
        mesh.geometry.vertexData = reinterpret_cast<std::uint8_t*>(square.data());
        mesh.geometry.indexCount = 6;
        mesh.geometry.indexData = indices.data();
        return mesh;
    }

    PackedNode()
    {
        shadowEdges[8] = 1;  // edge from vertex 0 to vertex 1
        MeshGroupRecord own;
        own.materials = {{"material.body", ""}, {"material.glass", "Lightmap/glass.tex"}};
        // The first argument is an index into this group's own materials, so the second square
        // gets the glass with its lightmap.
        own.meshes = {Square(0, 1), Square(1, 2)};
        PhysicsShapeDesc capsule;
        capsule.type = kShapeCapsule;
        capsule.radius = 0.5f;
        own.physics.shapes.push_back(capsule);
        own.physics.value1 = 1.5f;
        // The sizes are in bytes and the pointers lead into the member vectors, which are complete
        // by now and must not be resized afterwards.
        own.shadowData = {std::uint32_t(shadowVertices.size()), shadowVertices.data(),
                          std::uint32_t(shadowEdges.size()), shadowEdges.data()};
        record.groups.push_back(own);

        MeshGroupRecord copies;
        copies.materials = {{"material.tree", ""}};
        // The scale differs for each group, so a box tells which group a mesh came from.
        copies.meshes = {Square(0, 3)};
        for (int i = 0; i < 3; ++i)
            copies.instances.push_back(Matrix4::Translation(Vector3(10.0f * float(i + 1), 0, 0)));
        record.groups.push_back(copies);

        MeshGroupRecord second;
        second.materials = {{"material.body", ""}};
        second.meshes = {Square(0, 4)};
        PhysicsShapeDesc box;
        box.type = kShapeBox;
        // Two boxes against the first group's single capsule let a test see from count and type
        // which group's physics the node kept.
        second.physics.shapes = {box, box};
        record.groups.push_back(second);

        Locator sun;
        sun.name = "SunPosition";
        sun.transform = Matrix4::Translation(Vector3(0, 0, 9));
        sun.attributes = {"sun"};
        record.locators.push_back(sun);
        LightRecord light;
        light.direction = Vector3(0, 0, -1);
        // An alpha other than 1 is stored on purpose, so the test can see that the built light
        // does not take it over.
        light.ambient[3] = 0.25f;
        record.lights.push_back(light);
    }
};

class NodeBuildTest : public render_test::GlTest {
protected:
    // The caches belong to the device and are found by name, so they are emptied here to keep one
    // test's nodes from answering another's requests. This comes before the base class's part,
    // while the device is still in use, and the nodes go first because their drawables refer to
    // materials.
    void TearDown() override
    {
        device->GetNodeCache().Clear();
        device->GetMaterialCache().Clear();
        device->GetTextureCache().Clear();
        GlTest::TearDown();
    }
};

TEST_F(NodeBuildTest, PackedGroupsBecomeTheNodesMeshesOrItsCopies)
{
    // This collects the names of materials, textures and lightmaps in the order in which they are
    // asked for, so it has to exist before a node is built.
    node_test::TestResources resources;
    PackedNode packed;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(packed.record.Write(image));
    // An image one byte into its buffer: every block lies unaligned, as files give them.
    std::vector<std::uint8_t> shifted(image.size() + 1);
    std::copy(image.begin(), image.end(), shifted.begin() + 1);
    NodeRecord record;
    // Loading from an odd address makes sure the reader copes with values that do not lie on their
    // natural boundaries. The image size is the true one, without the extra byte in front.
    ASSERT_TRUE(record.Load(shifted.data() + 1, image.size()));

    Node node;
    record.BuildNode(node);
    // Each group asks for its own materials in order, so material.body appears twice. Of the four
    // entries one names a lightmap, and the empty names cause no request.
    EXPECT_EQ(resources.materials,
              (std::vector<std::string>{"material.body", "material.glass", "material.tree", "material.body"}));
    EXPECT_EQ(resources.lightmaps, std::vector<std::string>{"Lightmap/glass.tex"});

    // The groups without instances put their drawables on the node itself.
    ASSERT_EQ(node.GetMeshCount(), 3);
    EXPECT_EQ(node.GetMesh(0)->GetMaterial()->GetName(), "material.body");
    EXPECT_EQ(node.GetMesh(1)->GetMaterial()->GetName(), "material.glass");
    EXPECT_EQ(node.GetDrawableMesh(1)->GetBox().max.x, 2.0f);
    EXPECT_EQ(node.GetDrawableMesh(0)->GetIndexCount(), 6u);
    ASSERT_NE(node.GetShadowVolume(), nullptr);
    EXPECT_EQ(node.GetShadowVolume()->GetEdgeCount(), 1);
    // Two own groups with shapes: the second group's record stays.
    ASSERT_NE(node.GetPhysicsData(), nullptr);
    EXPECT_EQ(node.GetPhysicsData()->shapes.size(), 2u);
    EXPECT_EQ(node.GetPhysicsData()->shapes[0]->type, std::uint32_t(kShapeBox));
    // The node's own squares reach 1, 2 and 4 units and lie inside each other, so the box round
    // them is the largest. The copies do not count: the farthest, at 30 with a box of 3, would
    // have pushed the maximum to 33.
    EXPECT_EQ(node.GetPhysicsData()->box, BoundingBox(Vector3(-4, -4, 0), Vector3(4, 4, 0)));

    // The group of three instances: three children sharing the group's static mesh.
    ASSERT_EQ(node.GetChildCount(), 3);
    Mesh* shared = node.GetChild(0)->GetDrawableMesh(0);
    // One reference for each child's drawable. Neither the loaded record nor the build keeps one
    // of its own.
    EXPECT_EQ(shared->RefCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(node.GetChild(i)->GetDrawableMesh(0), shared);
        EXPECT_EQ(node.GetChild(i)->GetLocalTransform().GetTranslation(), Vector3(10.0f * float(i + 1), 0, 0));
        EXPECT_EQ(node.GetChild(i)->RefCount(), 1);
    }

    ASSERT_EQ(node.GetLocatorCount(), 1);
    EXPECT_EQ(node.GetLocator(0).name, "SunPosition");
    EXPECT_EQ(node.GetLocator(0).attributes, std::vector<std::string>{"sun"});
    ASSERT_EQ(node.GetLightCount(), 1);
    // The record stores the direction in which the light travels, (0, 0, -1), and the light gives
    // the opposite one, towards the source.
    EXPECT_EQ(node.GetLight(0)->GetToLight(), Vector3(0, 0, 1));
    // The record's 0.25 is not taken over; the ambient alpha comes out as 1.
    EXPECT_EQ(node.GetLight(0)->GetAmbient()[3], 1.0f);
    EXPECT_EQ(node.GetLight(0)->RefCount(), 1);
}

TEST_F(NodeBuildTest, AMeshTheMeshRefusesIsLeftOut)
{
    node_test::TestResources resources;
    PackedNode packed;
    NodeRecord record;
    MeshGroupRecord group;
    group.materials = {{"material.a", ""}};
    group.meshes = {packed.Square(0, 1), packed.Square(0, 1)};
    // The normal would take bytes 4 to 16 of a 12-byte vertex.
    group.meshes[1].geometry.format.slots[kSlotNormal] = {kComponentFloat3, 4};  // ends past the stride
    record.groups.push_back(group);
    LogCapture log;
    Node node;
    record.BuildNode(node);
    // The refusal costs the one mesh and not the group: the first square is built and the fault is
    // logged once.
    EXPECT_EQ(node.GetMeshCount(), 1);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(NodeBuildTest, TheVersionThreeFixtureBuildsTheExpectedTree)
{
    node_test::TestResources resources;
    const std::string text = ReadFixture("sample_v3.vrt");
    Node node;
    ReadNodeText(node, text.data(), text.size());

    EXPECT_EQ(resources.materials,
              (std::vector<std::string>{"material.test.red", "material.test.green", "material.test.blue"}));
    EXPECT_EQ(resources.textures, std::vector<std::string>{"Lightmap/test.tex (kept)"});
    EXPECT_TRUE(resources.lightmaps.empty());  // text files take no night variant

    EXPECT_EQ(node.GetTag(), 0);
    ASSERT_EQ(node.GetLocatorCount(), 2);
    ASSERT_NE(node.FindLocator("Pit01"), nullptr);
    EXPECT_EQ(node.FindLocator("SunPosition")->attributes, (std::vector<std::string>{"light", "sun"}));

    ASSERT_EQ(node.GetMeshCount(), 2);
    const Mesh* square = node.GetDrawableMesh(0);
    EXPECT_EQ(node.GetMesh(0)->GetMaterial()->GetName(), "material.test.red");
    EXPECT_EQ(square->GetFormat().GetStride(), 56u);
    EXPECT_TRUE(square->GetFormat().GetAttribute(kSlotTangent).enabled);
    EXPECT_FALSE(square->IsDynamic());
    // Tangents were generated: the square's texture u runs along +x.
    float tangent[3];
    // Offset 24 is where the tangent lies in the 56-byte vertex, after the position and the
    // normal.
    std::memcpy(tangent, square->GetVertexData() + 24, sizeof tangent);
    EXPECT_NEAR(tangent[0], 1.0f, 1e-5f);
    // This mesh is 32 bytes a vertex narrower than the square, the size of a tangent, a binormal
    // and a pair of texture coordinates.
    EXPECT_EQ(node.GetDrawableMesh(1)->GetFormat().GetStride(), 24u);
    EXPECT_EQ(node.GetMesh(1)->GetMaterial()->GetName(), "material.test.green");

    // The group node and its two copies.
    ASSERT_EQ(node.GetChildCount(), 3);
    // Unlike a packed group with instances, the text group becomes a child itself, untransformed,
    // and its copies follow it as children of the same parent.
    const Node* group = node.GetChild(0);
    EXPECT_EQ(group->GetLocalTransform(), Matrix4::Identity());
    ASSERT_EQ(group->GetMeshCount(), 1);
    EXPECT_EQ(group->GetMesh(0)->GetMaterial()->GetName(), "material.test.blue");
    EXPECT_EQ(node.GetChild(1)->GetLocalTransform().GetTranslation(), Vector3(3, 0, 0));
    EXPECT_EQ(node.GetChild(2)->GetLocalTransform().GetTranslation(), Vector3(-3, 0, 0));
    EXPECT_EQ(node.GetChild(2)->GetDrawableMesh(0), group->GetDrawableMesh(0));

    ASSERT_EQ(node.GetLightCount(), 1);
    EXPECT_EQ(node.GetLight(0)->GetToLight(), Vector3(0, -0.6f, 0.8f));

    ASSERT_NE(node.GetPhysicsData(), nullptr);
    EXPECT_EQ(node.GetPhysicsData()->shapes.size(), 2u);
    // The record's box is the node's own mesh box: the square and the standing triangle.
    EXPECT_EQ(node.GetPhysicsData()->box, BoundingBox(Vector3(-1, -1, 0), Vector3(1, 1, 2)));

    // The whole tree's box: the instances stand 3 units to either side.
    EXPECT_EQ(node.GetWorldBounds(Matrix4::Identity()), BoundingBox(Vector3(-3.5f, -1, 0), Vector3(3.5f, 1, 2)));
}

TEST_F(NodeBuildTest, SkinnedTextMeshesAreDynamic)
{
    node_test::TestResources resources;
    // A mesh of three vertices with positions and normals, then a limit of 2 influences for each
    // vertex and lists of 1, 0 and 2 entries, and one triangle at the end.
    const std::string mesh =
        "0\n3\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 1\n0 0 1\n0\n2\n1\n4 0.5\n0\n2\n1 0.25\n2 0.75\n1\n0 1 2\n";
    const std::string text = "1\n1\n1\n1\nmaterial.a\n0\n1\n" + mesh + "0\n0\n";
    Node node;
    ReadNodeText(node, text.data(), text.size());
    EXPECT_EQ(node.GetTag(), 1);
    ASSERT_EQ(node.GetMeshCount(), 1);
    EXPECT_TRUE(node.GetDrawableMesh(0)->IsDynamic());
    EXPECT_EQ(node.GetDrawableMesh(0)->GetInfluencesPerVertex(), 2u);
    // Each vertex has room for 2 influences however many its list holds, so the second one of
    // vertex 2 is at 2 * 2 + 1 = 5.
    EXPECT_EQ(node.GetDrawableMesh(0)->GetInfluences()[5].weight, 0.75f);
}

TEST_F(NodeBuildTest, NodeFilesAreReadOnceAndCopiedForEveryRequest)
{
    node_test::TestResources resources;
    fs::create_directories("Resource/Test");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before LoadNode opens it. LoadNode's names are relative to the Resource directory.
    std::ofstream("Resource/Test/sample.vrt", std::ios::binary) << ReadFixture("sample_v3.vrt");

    Node* first = LoadNode("Test/sample.vrt");
    // The caller holds the one reference to this node. The cache keeps a master apart from it, so
    // both nodes returned here must be released.
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->GetChildCount(), 3);
    ASSERT_NE(FindCachedNode("Test/sample.vrt"), nullptr);
    // The number of material requests so far; if it stays the same over the second load, that node
    // was copied and not built anew.
    const std::size_t asked = resources.materials.size();

    // The file is gone: the second request is served from the cache.
    fs::remove("Resource/Test/sample.vrt");
    Node* second = LoadNode("Test/sample.vrt");
    EXPECT_EQ(resources.materials.size(), asked);
    EXPECT_EQ(second->GetChildCount(), 3);
    EXPECT_EQ(second->GetMeshCount(), first->GetMeshCount());
    EXPECT_EQ(second->GetDrawableMesh(0), first->GetDrawableMesh(0));  // static meshes shared
    EXPECT_NE(second, first);
    first->Release();
    second->Release();

    // After a sweep nobody holds the master any more: the next request reads the file again.
    device->GetNodeCache().Sweep();
    EXPECT_EQ(FindCachedNode("Test/sample.vrt"), nullptr);
}

TEST_F(NodeBuildTest, AMissingFileGivesThePlaceholderWhichIsNotAttached)
{
    node_test::TestResources resources;
    LogCapture log;
    Node parent;
    // For a missing file AttachFile returns the cache's own placeholder and not a copy for the
    // caller, so the test does not release it.
    Node* placeholder = parent.AttachFile("Test/missing.nod");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->IsPlaceholder());
    EXPECT_EQ(placeholder->GetMeshCount(), 1);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(log.Count("failed to load node: Test/missing.nod"), 1);
    EXPECT_EQ(placeholder, FindCachedNode("Test/missing.nod"));

    // A file that exists is attached, held by the parent alone.
    PackedNode packed;
    ASSERT_TRUE(packed.record.Save("Resource/Test/packed.nod"));
    Node* attached = parent.AttachFile("Test/packed.nod");
    ASSERT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetChild(0), attached);
    // The reference from loading has passed to the parent, so the caller must not release the
    // pointer it gets back.
    EXPECT_EQ(attached->RefCount(), 1);
    // The new child may reach outside the parent's known bounds, so attaching marks them to be
    // worked out again.
    EXPECT_TRUE(parent.IsBoundsDirty());
    EXPECT_EQ(attached->GetMeshCount(), 3);
}

// A malformed text file is refused like a missing one: one line naming the file and the fault,
// the placeholder cube (cached, so the file is neither read nor reported again), no exception.
TEST_F(NodeBuildTest, AMalformedTextFileIsRefusedWithThePlaceholder)
{
    node_test::TestResources resources;
    fs::create_directories("Resource/Test");
    // The fifth line is empty where a name must stand, which is the line number the expected
    // message gives.
    std::ofstream("Resource/Test/broken.vrt", std::ios::binary) << "3\n0\n1\n1\n\n";
    const char* line = "failed to load node: Test/broken.vrt; Can't read name at line 5";
    LogCapture log;
    Node node;
    EXPECT_NO_THROW(LoadNodeInto(node, "Test/broken.vrt"));
    EXPECT_EQ(log.Count(line), 1) << log.All();
    EXPECT_TRUE(node.IsPlaceholder());
    EXPECT_EQ(node.GetMeshCount(), 1);
    const Node* cached = FindCachedNode("Test/broken.vrt");
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->IsPlaceholder());

    Node* again = LoadNode("Test/broken.vrt");
    EXPECT_TRUE(again->IsPlaceholder());
    // The count is still 1 after a second request, so the answer came from the cached placeholder.
    EXPECT_EQ(log.Count(line), 1) << log.All();
    // LoadNode hands over a reference for a placeholder too, so it is released like a node that
    // loaded.
    again->Release();
}

TEST_F(NodeBuildTest, ADamagedPackedFileGivesThePartThatWasRead)
{
    node_test::TestResources resources;
    PackedNode packed;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(packed.record.Write(image));
    // Of the 60 bytes cut off, 48 are the light's and the other 12 come from the locator before
    // it. The groups stand earlier in the image and stay whole.
    image.resize(image.size() - 60);  // the light (48 bytes) and the end of the locator are gone
    fs::create_directories("Resource/Test");
    std::ofstream("Resource/Test/cut.nod", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                                   std::streamsize(image.size()));
    LogCapture log;
    Node* node = LoadNode("Test/cut.nod");
    EXPECT_EQ(log.Count("Error reading node (read past end of file)"), 1);
    EXPECT_EQ(node->GetMeshCount(), 3);
    EXPECT_EQ(node->GetChildCount(), 3);
    // A locator that is cut short is dropped as a whole and not kept with half its values.
    EXPECT_EQ(node->GetLocatorCount(), 0);
    // What was read in full is used, unlike with the malformed text file, which is replaced by the
    // placeholder.
    EXPECT_FALSE(node->IsPlaceholder());
    node->Release();
}

}  // namespace
