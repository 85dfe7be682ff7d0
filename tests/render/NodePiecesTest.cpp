// A node's meshes cut by a grid over the ground: the pieces hold the source's triangles exactly,
// each piece only what its cell's triangles use, drawn as the source was; the source is left as
// it was; what a grid cannot cut is shared.

#include "render/NodePieces.h"

#include "render/Camera.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/RenderQueue.h"
#include "tests/render/NodeTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using node_test::MakeDynamicTriangle;
using node_test::MakeMaterial;
using node_test::TriangleBytes;

namespace {

// Position and texture coordinates: 20 bytes.
struct Vertex {
    float position[3];
    float uv[2];
};

// A row of count quads step metres long along x from x0 at height z (1 m wide), two triangles
// each, with shared corners (indexed) or three vertices a triangle (not indexed).
Mesh* MakeRow(float x0, int count, float z, bool indexed, float step = 1.0f)
{
    std::vector<Vertex> corners;
    for (int i = 0; i <= count; ++i) {
        const float x = x0 + step * float(i);
        corners.push_back({{x, 0, z}, {float(i), 0}});
        corners.push_back({{x, 1, z}, {float(i), 1}});
    }
    std::vector<std::uint16_t> indices;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t a = std::uint16_t(2 * i);
        indices.insert(indices.end(), {a, std::uint16_t(a + 2), std::uint16_t(a + 3), a, std::uint16_t(a + 3),
                                       std::uint16_t(a + 1)});
    }
    std::vector<Vertex> vertices = corners;
    if (!indexed) {
        vertices.clear();
        for (std::uint16_t i : indices)
            vertices.push_back(corners[i]);
    }
    MeshGeometryDesc desc;
    desc.format.stride = sizeof(Vertex);
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.format.slots[kSlotTexCoord0] = {kComponentFloat2, 12};
    desc.box = BoundingBox(Vector3(x0, 0, z), Vector3(x0 + step * float(count), 1, z));
    desc.vertexCount = std::uint32_t(vertices.size());
    desc.vertexData = reinterpret_cast<std::uint8_t*>(vertices.data());
    if (indexed) {
        desc.indexCount = std::uint32_t(indices.size());
        desc.indexData = indices.data();
    }
    auto* mesh = new Mesh;
    EXPECT_TRUE(mesh->Init(desc));
    return mesh;
}

class NodePiecesTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        road = MakeMaterial("emissive color ( r 1, g 0, b 0, a 1 )", "road");
        grass = MakeMaterial("emissive color ( r 0, g 1, b 0, a 1 )", "grass");
    }
    void TearDown() override
    {
        road->Release();
        grass->Release();
        GlTest::TearDown();
    }
    // Adds mesh to node with material, fog and a params factor that the pieces must keep.
    static void Add(Node& node, Mesh* mesh, Material* material)
    {
        auto* drawable = new MeshDrawable;
        drawable->SetMesh(mesh);
        drawable->SetMaterial(material);
        drawable->SetFog(1, 0.25f);
        drawable->GetParams().hasFactor = true;
        drawable->GetParams().factor = 0.5f;
        node.AddDrawable(drawable);
        mesh->Release();
    }

    Material* road = nullptr;
    Material* grass = nullptr;
};

// Rows of quarter-metre quads cut by grids of 4 m: every triangle once in the pieces, each
// piece's box in the cell of its triangles' centroids (rows crossing zero keep the negative side
// apart) and every vertex of a piece used by it, the drawables' looks kept, and the source
// untouched.
TEST_F(NodePiecesTest, ThePiecesHoldTheSourcesTrianglesEachOnceCellByCell)
{
    const struct {
        const char* name;
        float x0;
        int quads;
        bool indexed;
        int pieces;          // meshes after the cut
    } cases[] = {
        {"indexed, 10 m from 0", 0.0f, 40, true, 3},    // cells [0,4) [4,8) [8,12)
        {"not indexed, across zero", -6.0f, 40, false, 3}, // [-8,-4) [-4,0) [0,4)
        {"inside one cell", 0.5f, 12, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> source = RefPtr<Node>::Adopt(new Node);
        Add(*source, MakeRow(c.x0, c.quads, 0.0f, c.indexed, 0.25f), road);
        Mesh* whole = source->GetDrawableMesh(0);
        const std::vector<std::string> triangles = TriangleBytes(*source);

        RefPtr<Node> cut = RefPtr<Node>::Adopt(MakeGridPieces(*source, 4.0f));
        ASSERT_NE(cut.Get(), nullptr);
        EXPECT_EQ(TriangleBytes(*cut), triangles);
        ASSERT_EQ(cut->GetMeshCount(), c.pieces);
        EXPECT_EQ(source->GetMeshCount(), 1);
        EXPECT_EQ(source->GetDrawableMesh(0), whole);
        for (int i = 0; i < cut->GetMeshCount(); ++i) {
            MeshDrawable* piece = cut->GetMesh(i);
            const Mesh* mesh = piece->GetMesh();
            EXPECT_EQ(piece->GetMaterial(), road);
            EXPECT_EQ(piece->GetFogMode(), 1);
            EXPECT_EQ(piece->GetFogDensity(), 0.25f);
            EXPECT_TRUE(piece->GetParams().hasFactor);
            EXPECT_EQ(piece->GetParams().factor, 0.5f);
            if (c.pieces == 1) {
                EXPECT_EQ(mesh, whole) << "a mesh inside one cell is shared, not copied";
                continue;
            }
            const BoundingBox& box = mesh->GetBox();
            // Whole quads fall in a 4 m cell here: the box spans at most the cell.
            EXPECT_EQ(std::floor(box.min.x / 4.0f), std::floor((box.max.x - 0.125f) / 4.0f)) << "piece " << i;
            std::vector<bool> used(mesh->GetVertexCount());
            for (std::uint32_t k = 0; k < mesh->GetIndexCount(); ++k)
                used[mesh->GetIndexData()[k]] = true;
            EXPECT_EQ(std::count(used.begin(), used.end(), true), int(used.size())) << "only the vertices its triangles use";
            EXPECT_NEAR((mesh->GetSphereCentre() - box.Center()).Length(), 0.0f, 1e-4f);
        }
    }
}

// A triangle across a cell's edge goes whole to the cell of its centroid; a mesh of two
// materials in two nodes is cut node by node, the children keeping their transforms.
TEST_F(NodePiecesTest, TrianglesGoWholeByTheirCentroidAndChildrenAreCutToo)
{
    RefPtr<Node> source = RefPtr<Node>::Adopt(new Node);
    // 40 quads of 5 cm from 3.02 m: the one from 3.97 m to 4.02 m across x = 4 has a triangle
    // whose centroid lies before 4 and one whose centroid lies after.
    Add(*source, MakeRow(3.02f, 40, 0.0f, true, 0.05f), road);
    RefPtr<Node> child = RefPtr<Node>::Adopt(new Node);
    child->SetLocalTransform(Matrix4::Translation(Vector3(0, 0, 2)));
    Add(*child, MakeRow(-2.0f, 80, 1.0f, true, 0.05f), grass);
    source->AddChild(child.Get());

    RefPtr<Node> cut = RefPtr<Node>::Adopt(MakeGridPieces(*source, 4.0f));
    EXPECT_EQ(TriangleBytes(*cut), TriangleBytes(*source));
    ASSERT_EQ(cut->GetMeshCount(), 2);
    EXPECT_NEAR(cut->GetMesh(0)->GetMesh()->GetBox().max.x, 4.02f, 1e-4f);
    EXPECT_NEAR(cut->GetMesh(1)->GetMesh()->GetBox().min.x, 3.97f, 1e-4f);
    ASSERT_EQ(cut->GetChildCount(), 1);
    Node* cutChild = cut->GetChild(0);
    EXPECT_NE(cutChild, child.Get());
    EXPECT_TRUE(cutChild->GetLocalTransform().EqualsAffine(child->GetLocalTransform()));
    ASSERT_EQ(cutChild->GetMeshCount(), 2);   // [-4,0) and [0,4)
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(cutChild->GetMesh(i)->GetMaterial(), grass);
}

// What a grid cannot or need not cut is shared: a dynamic mesh keeps its own copy as a node copy
// makes it, and a cell of 0 or not a number leaves every static mesh whole and shared.
TEST_F(NodePiecesTest, DynamicMeshesAndNoGridLeaveTheMeshesWhole)
{
    RefPtr<Node> source = RefPtr<Node>::Adopt(new Node);
    Add(*source, MakeRow(0.0f, 40, 0.0f, true, 0.25f), road);
    Add(*source, MakeDynamicTriangle(-20.0f), grass);
    Add(*source, MakeDynamicTriangle(20.0f), grass);
    for (const float cell : {0.0f, -1.0f, std::nanf("")}) {
        RefPtr<Node> copy = RefPtr<Node>::Adopt(MakeGridPieces(*source, cell));
        ASSERT_EQ(copy->GetMeshCount(), 3);
        EXPECT_EQ(copy->GetDrawableMesh(0), source->GetDrawableMesh(0));
    }
    RefPtr<Node> cut = RefPtr<Node>::Adopt(MakeGridPieces(*source, 4.0f));
    EXPECT_EQ(TriangleBytes(*cut), TriangleBytes(*source));
    ASSERT_EQ(cut->GetMeshCount(), 3 + 2);
    int dynamic = 0;
    for (int i = 0; i < cut->GetMeshCount(); ++i)
        dynamic += cut->GetDrawableMesh(i)->IsDynamic();
    EXPECT_EQ(dynamic, 2);
}

// What the cut is for: a narrow view over the row queues only the pieces it sees.
TEST_F(NodePiecesTest, ANarrowViewQueuesOnlyThePiecesInIt)
{
    RefPtr<Node> source = RefPtr<Node>::Adopt(new Node);
    Add(*source, MakeRow(-40.0f, 320, 0.0f, true, 0.25f), road);   // 80 m of road along x
    RefPtr<Node> cut = RefPtr<Node>::Adopt(MakeGridPieces(*source, 10.0f));
    ASSERT_EQ(cut->GetMeshCount(), 8);
    // Above x = 25, looking down at the road from 5 m with 20 degrees of view: 2 m of road.
    RefPtr<Camera> camera = RefPtr<Camera>::Adopt(new Camera(Vector3(25, 0.5f, 5), Vector3(0, 0, -1), Vector3(0, 1, 0),
                                                             Matrix4::Perspective(0.35f, 1.0f, 0.1f, 100.0f)));
    RenderQueue queue;
    queue.SetCamera(camera.Get());
    const auto queued = [&](Node& node) {
        queue.Reset();
        node.Submit(queue, camera->GetViewMatrix());
        return queue.GetCount(road->GetLayer());
    };
    EXPECT_EQ(queued(*source), 1);
    EXPECT_EQ(queued(*cut), 1);
    const Mesh* seen = static_cast<const MeshDrawable*>(queue.GetEntries(road->GetLayer())[0].drawable)->GetMesh();
    EXPECT_EQ(seen->GetBox().min.x, 20.0f);
    EXPECT_EQ(seen->GetBox().max.x, 30.0f);
}

// Meshes that draw alike are gathered cell by cell, whatever their source meshes; a look too
// sparse for its pieces to hold a few dozen triangles each is laid out on a coarser grid.
TEST_F(NodePiecesTest, MeshesOfOneLookAreGatheredAndSparseLooksCoarsened)
{
    RefPtr<Node> source = RefPtr<Node>::Adopt(new Node);
    // Two road meshes each across the cells [0,4) and [4,8), a third in [4,8) alone.
    Add(*source, MakeRow(0.0f, 32, 0.0f, true, 0.25f), road);
    Add(*source, MakeRow(0.0f, 32, 3.0f, true, 0.25f), road);
    Add(*source, MakeRow(4.0f, 16, 6.0f, false, 0.25f), road);
    // Grass: two quads 40 m apart, four triangles in all.
    Add(*source, MakeRow(0.0f, 1, 0.0f, true), grass);
    Add(*source, MakeRow(40.0f, 1, 0.0f, true), grass);
    RefPtr<Node> cut = RefPtr<Node>::Adopt(MakeGridPieces(*source, 4.0f));
    EXPECT_EQ(TriangleBytes(*cut), TriangleBytes(*source));
    ASSERT_EQ(cut->GetMeshCount(), 3);
    EXPECT_EQ(cut->GetMesh(0)->GetMaterial(), road);
    EXPECT_EQ(cut->GetMesh(0)->GetMesh()->GetBox().max.x, 4.0f);
    EXPECT_EQ(cut->GetMesh(0)->GetMesh()->GetIndexCount(), 2u * 16u * 2u * 3u);
    EXPECT_EQ(cut->GetMesh(1)->GetMaterial(), road);
    EXPECT_EQ(cut->GetMesh(1)->GetMesh()->GetBox().min.x, 4.0f);
    EXPECT_EQ(cut->GetMesh(1)->GetMesh()->GetIndexCount(), 3u * 16u * 2u * 3u);
    EXPECT_EQ(cut->GetMesh(2)->GetMaterial(), grass);
    EXPECT_EQ(cut->GetMesh(2)->GetMesh()->GetIndexCount(), 4u * 3u);
}

}  // namespace
