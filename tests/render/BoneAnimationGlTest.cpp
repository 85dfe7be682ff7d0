// Bone animation on a scene-graph node: its skinned mesh re-skinned each update (on Mesa, since
// the mesh uploads its vertices) and an object following a bone.
#include "render/BoneAnimation.h"

#include "core/FileSystem.h"
#include "core/ResourceManager.h"
#include "render/AnimationRegistry.h"
#include "render/Mesh.h"
#include "render/Node.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using render_test::GlTest;

// Two bones: a root that turns a quarter about z over one second, and a hand one unit along x.
const char* const kTurn =
    "1\n1\n2\nroot\n-1\n0 0 0 1\n0 0 0\nhand\n0\n0 0 0 1\n1 0 0\n"
    "2 0 1\n0\n0 0 0 1\n0 0 0\n0 0 0 1\n1 0 0\n1\n0 0 0.70710678 0.70710678\n0 0 0\n0 0 0 1\n1 0 0\n";

class BoneAnimationGlTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        MakeDirectory("bone_gl");
        std::FILE* file = std::fopen("bone_gl/turn.vra", "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(kTurn, file);
        std::fclose(file);
        CreateResourceManager("bone_gl");
        CreateAnimationRegistry();
    }
    void TearDown() override
    {
        DestroyAnimationRegistry();
        DestroyResourceManager();
        GlTest::TearDown();
    }

    // A dynamic mesh of two vertices: one on the root, one on the hand (position, normal).
    static Mesh* SkinnedMesh()
    {
        static float vertices[2][6] = {{0.5f, 0.25f, 0, 0, 0, 1}, {2, 0, 0, 1, 0, 0}};
        static const BoneInfluence influences[2] = {{0, 1.0f}, {1, 1.0f}};
        MeshGeometryDesc desc;
        desc.dynamic = true;
        desc.format.stride = 24;
        desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
        desc.format.slots[kSlotNormal] = {kComponentFloat3, 12};
        desc.vertexCount = 2;
        desc.vertexData = reinterpret_cast<std::uint8_t*>(vertices);
        desc.influencesPerVertex = 1;
        desc.influenceData = influences;
        Mesh* mesh = new Mesh;
        EXPECT_TRUE(mesh->Init(desc));
        return mesh;
    }

    static Vector3 Position(const Mesh* mesh, int v)
    {
        Vector3 p;
        std::memcpy(&p, mesh->GetVertexData() + 24 * v, sizeof p);
        return p;
    }
};

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST_F(BoneAnimationGlTest, TheTargetsSkinnedMeshFollowsTheBones)
{
    Node* node = new Node();
    Mesh* mesh = SkinnedMesh();
    node->AddMesh(mesh, nullptr);
    Node* child = new Node();
    Mesh* childMesh = SkinnedMesh();
    child->AddMesh(childMesh, nullptr);
    node->AddChild(child);
    {
        BoneAnimation anim;
        ASSERT_TRUE(anim.LoadFile("turn.vra"));
        anim.SetTarget(node);
        EXPECT_EQ(node->RefCount(), 2);  // the animation holds its node
        anim.Start(true);
        ExpectNear(Position(mesh, 1), Vector3(2, 0, 0));
        anim.Update(1000);
        // The root has turned a quarter: both vertices turn about the origin.
        ExpectNear(Position(mesh, 0), Vector3(-0.25f, 0.5f, 0));
        ExpectNear(Position(mesh, 1), Vector3(0, 2, 0));
        // The child's meshes are its own business.
        ExpectNear(Position(childMesh, 1), Vector3(2, 0, 0));
    }
    // Let go, the mesh keeps the last pose; its bind pose stays with the mesh for whoever
    // animates it next.
    ExpectNear(Position(mesh, 1), Vector3(0, 2, 0));
    EXPECT_EQ(node->RefCount(), 1);
    {
        BoneAnimation next;
        ASSERT_TRUE(next.LoadFile("turn.vra"));
        next.SetTarget(node);
        next.Start(true);
        ExpectNear(Position(mesh, 0), Vector3(0.5f, 0.25f, 0));
        ExpectNear(Position(mesh, 1), Vector3(2, 0, 0));
        next.Update(500);
        const float c = std::cos(0.25f * 3.14159265f), s = std::sin(0.25f * 3.14159265f);
        ExpectNear(Position(mesh, 1), Vector3(2 * c, 2 * s, 0));
    }
    child->Release();
    childMesh->Release();
    mesh->Release();
    node->Release();
}

TEST_F(BoneAnimationGlTest, AnAttachedNodeFollowsItsBone)
{
    Node* body = new Node();
    Locator hand;
    hand.name = "handGrip";
    hand.transform = Matrix4::Translation(Vector3(0, 0, 0.5f));  // half a unit above the bone
    hand.inverse = hand.transform.InverseAffine();
    hand.attributes = {"hand"};
    Locator nowhere;
    nowhere.name = "belt";
    nowhere.transform = Matrix4::Translation(Vector3(0, 3, 0));
    nowhere.inverse = nowhere.transform.InverseAffine();
    nowhere.attributes = {"Hand"};  // bone names are exact
    body->SetLocators({hand, nowhere});
    Node* cup = new Node();
    Locator handle;
    handle.name = "handle";
    handle.transform = Matrix4::Translation(Vector3(0.1f, 0, 0));
    handle.inverse = handle.transform.InverseAffine();
    cup->SetLocators({handle});

    BoneAnimation anim;
    ASSERT_TRUE(anim.LoadFile("turn.vra"));
    anim.SetTarget(body);
    anim.Start(true);
    anim.AttachNode(cup, "handGrip", "handle");
    EXPECT_EQ(anim.GetAttachedNode(), cup);
    EXPECT_EQ(anim.GetAttachBone(), 1);
    anim.Update(1000);
    // The hand stands at (0, 1, 0) turned a quarter; the cup's handle meets the grip above it.
    const Matrix4& placed = cup->GetLocalTransform();
    ExpectNear(placed.TransformPoint(Vector3(0.1f, 0, 0)), Vector3(0, 1, 0.5f));

    // A locator that names no bone places the node once and lets it be.
    Node* hat = new Node();
    hat->SetLocators({handle});
    anim.AttachNode(hat, "belt", "handle");
    EXPECT_EQ(anim.GetAttachedNode(), nullptr);
    ExpectNear(hat->GetLocalTransform().TransformPoint(Vector3(0.1f, 0, 0)), Vector3(0, 3, 0));
    anim.Update(100);
    ExpectNear(hat->GetLocalTransform().TransformPoint(Vector3(0.1f, 0, 0)), Vector3(0, 3, 0));
    // Missing locators: nothing happens.
    anim.AttachNode(cup, "nothing", "handle");
    EXPECT_EQ(anim.GetAttachedNode(), nullptr);
    hat->Release();
    cup->Release();
    body->Release();
}
