// The scene-graph node on a real context: bounds and their cache, locators, copies, transforms,
// culled submission, marked and shadow-volume drawing, physics data.

#include "render/Node.h"

#include "core/MathUtil.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshDrawable.h"
#include "render/MeshShape.h"
#include "render/NodePhysicsData.h"
#include "render/RenderQueue.h"
#include "render/ShadowVolume.h"
#include "tests/render/NodeTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using render_test::LogCapture;

namespace {

using node_test::MakeCube;
using node_test::MakeDynamicTriangle;
using node_test::MakeMaterial;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A node class of a game object: copies of a tree must keep it.
class WheelNode : public Node {
public:
    Node* CreateInstance() const override { return new WheelNode; }
};

Locator MakeLocator(const char* name, const Vector3& at)
{
    Locator locator;
    locator.name = name;
    locator.transform = Matrix4::Translation(at);
    locator.inverse = Matrix4::Translation(-at);
    return locator;
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class NodeTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        cube = MakeCube();
        material = MakeMaterial("emissive color ( r 1, g 0, b 0, a 1 )");
    }
    void TearDown() override
    {
        cube->Release();
        material->Release();
        GlTest::TearDown();
    }

    Mesh* cube = nullptr;
    Material* material = nullptr;
};

TEST_F(NodeTest, ANewNodeIsEmptyVisibleAndItsBoundsAreTheEmptyBox)
{
    Node* node = new Node;
    EXPECT_EQ(node->RefCount(), 1);
    EXPECT_TRUE(node->IsVisible());
    EXPECT_FALSE(node->IsMarked());
    EXPECT_FALSE(node->IsPlaceholder());
    EXPECT_EQ(node->GetLocalTransform(), Matrix4::Identity());
    EXPECT_FALSE(node->IsBoundsDirty());
    const BoundingBox box = node->GetWorldBounds(Matrix4::Identity());
    EXPECT_EQ(box.min, Vector3(kInfinity, kInfinity, kInfinity));
    EXPECT_EQ(box.max, Vector3(-kInfinity, -kInfinity, -kInfinity));
    EXPECT_EQ(node->GetLight(0), nullptr);
    EXPECT_EQ(node->GetLight(-1), nullptr);
    node->Release();
}

TEST_F(NodeTest, BoundsAreCachedUntilMeshesOrChildrenChange)
{
    Node node;
    node.Translate(Vector3(5, 0, 0));
    node.AddMesh(cube, material);
    EXPECT_TRUE(node.IsBoundsDirty());
    BoundingBox box = node.GetWorldBounds(Matrix4::Scaling(Vector3(2, 2, 2)));
    EXPECT_EQ(box, BoundingBox(Vector3(8, -2, -2), Vector3(12, 2, 2)));
    EXPECT_FALSE(node.IsBoundsDirty());

    // Nothing changed: the first result, whatever the matrix.
    EXPECT_EQ(node.GetWorldBounds(Matrix4::Identity()), box);
    // The local transform is no change of meshes or children either.
    node.Translate(Vector3(100, 0, 0));
    EXPECT_EQ(node.GetWorldBounds(Matrix4::Identity()), box);

    // A child marks the node dirty; its box joins in the node's space.
    Node* child = new Node;
    child->Translate(Vector3(0, 10, 0));
    Mesh* triangle = MakeDynamicTriangle(0);
    child->AddMesh(triangle, material);
    node.AddChild(child);
    EXPECT_EQ(child->RefCount(), 2);
    child->Release();
    box = node.GetWorldBounds(Matrix4::Identity());
    EXPECT_EQ(box, BoundingBox(Vector3(104, -1, -1), Vector3(106, 11, 1)));

    // The own meshes' boxes alone, untransformed; the dirty flag stays as it was.
    node.RemoveChild(child);
    EXPECT_TRUE(node.IsBoundsDirty());
    EXPECT_EQ(node.GetMeshBounds(), BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
    EXPECT_TRUE(node.IsBoundsDirty());
    node.RemoveMesh(triangle);  // not a mesh of the node: nothing happens
    EXPECT_EQ(node.GetMeshCount(), 1);
    node.RemoveMesh(cube);
    EXPECT_EQ(node.GetMeshCount(), 0);
    EXPECT_EQ(node.GetWorldBounds(Matrix4::Identity()).min.x, kInfinity);
    triangle->Release();
}

TEST_F(NodeTest, AMeshWithoutVerticesAddsNothingToTheBounds)
{
    auto* empty = new Mesh;
    Node node;
    node.AddMesh(empty, material);
    node.AddMesh(cube, material);
    const BoundingBox box = node.GetWorldBounds(Matrix4::Identity());
    EXPECT_EQ(box, BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
    empty->Release();
}

TEST_F(NodeTest, LocatorsAreFoundByExactNameInOrder)
{
    Node node;
    node.SetLocators({MakeLocator("Pit01", {1, 0, 0}), MakeLocator("pit02", {2, 0, 0}),
                      MakeLocator("Pit01", {3, 0, 0}), MakeLocator("Pit03", {4, 0, 0}),
                      MakeLocator("SunPosition", {0, 0, 9})});
    ASSERT_NE(node.FindLocator("Pit01"), nullptr);
    EXPECT_EQ(node.FindLocator("Pit01")->transform.GetTranslation(), Vector3(1, 0, 0));  // the first of two
    EXPECT_EQ(node.FindLocator("pit01"), nullptr);
    EXPECT_EQ(node.FindLocator("SUNPOSITION"), nullptr);
    EXPECT_EQ(node.FindLocator(nullptr), nullptr);

    std::vector<Locator*> pits;
    node.FindLocatorsWithPrefix("Pit%02u", 3, pits);
    ASSERT_EQ(pits.size(), 3u);
    EXPECT_EQ(pits[2]->transform.GetTranslation(), Vector3(4, 0, 0));
}

TEST_F(NodeTest, CopiesShareStaticMeshesAndCopyDynamicOnes)
{
    Node* source = new Node;
    source->SetTag(2);
    source->SetVisible(false);
    source->SetPlaceholder(true);
    source->SetMarked(true);
    source->Translate(Vector3(1, 2, 3));
    source->AddMesh(cube, material);
    Mesh* dynamic = MakeDynamicTriangle(0);
    source->AddMesh(dynamic, material);
    source->GetWorldBounds(Matrix4::Identity());
    source->SetLocators({MakeLocator("WheelFL", {1, 1, 0})});
    source->GetLocator(0).attributes = {"steer"};
    auto* light = new Light;
    source->AddLight(light);
    auto* wheel = new WheelNode;
    wheel->AddMesh(cube, material);
    source->AddChild(wheel);
    wheel->Release();
    auto* physics = new NodePhysicsData;
    auto* shape = new CapsuleShape;
    physics->shapes.push_back(shape);
    physics->value1 = 3;
    source->SetPhysicsData(physics);
    auto* volume = new ShadowVolume;
    source->SetShadowVolume(volume);
    source->UpdateWorld(Matrix4::Translation(Vector3(0, 0, 50)));

    const int cubeRefs = cube->RefCount();
    const int dynamicRefs = dynamic->RefCount();
    Node* copy = CloneNode(*source);
    EXPECT_EQ(copy->GetTag(), 2);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_TRUE(copy->IsPlaceholder());
    EXPECT_FALSE(copy->IsMarked());  // not copied
    EXPECT_EQ(copy->GetWorldTransform(), Matrix4::Identity());
    EXPECT_EQ(copy->GetLocalTransform(), source->GetLocalTransform());
    ASSERT_EQ(copy->GetMeshCount(), 2);
    EXPECT_EQ(copy->GetDrawableMesh(0), cube);
    EXPECT_EQ(cube->RefCount(), cubeRefs + 2);  // the copy's drawable and the copied child's
    EXPECT_NE(copy->GetDrawableMesh(1), dynamic);
    EXPECT_EQ(dynamic->RefCount(), dynamicRefs);
    EXPECT_TRUE(copy->GetDrawableMesh(1)->IsDynamic());
    EXPECT_NE(copy->GetDrawableMesh(1)->GetVertexBuffer(), dynamic->GetVertexBuffer());
    EXPECT_EQ(copy->GetMesh(1)->GetMaterial(), material);
    ASSERT_EQ(copy->GetLocatorCount(), 1);
    EXPECT_EQ(copy->GetLocator(0).name, "WheelFL");
    EXPECT_EQ(copy->GetLocator(0).attributes, std::vector<std::string>{"steer"});
    EXPECT_EQ(copy->GetLight(0), light);
    EXPECT_EQ(light->RefCount(), 3);
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_NE(copy->GetChild(0), source->GetChild(0));
    EXPECT_NE(dynamic_cast<WheelNode*>(copy->GetChild(0)), nullptr);
    ASSERT_NE(copy->GetPhysicsData(), nullptr);
    EXPECT_NE(copy->GetPhysicsData(), source->GetPhysicsData());
    EXPECT_EQ(copy->GetPhysicsData()->value1, 3.0f);
    EXPECT_EQ(copy->GetPhysicsData()->shapes[0], shape);
    EXPECT_EQ(shape->RefCount(), 2);
    EXPECT_EQ(copy->GetShadowVolume(), volume);
    EXPECT_EQ(volume->RefCount(), 3);
    // The cached box and the dirty flag come along; the copied children mark the copy dirty.
    EXPECT_TRUE(copy->IsBoundsDirty());

    copy->Release();
    EXPECT_EQ(light->RefCount(), 2);
    EXPECT_EQ(shape->RefCount(), 1);
    EXPECT_EQ(cube->RefCount(), cubeRefs);
    source->Release();
    EXPECT_EQ(light->RefCount(), 1);
    EXPECT_EQ(volume->RefCount(), 1);
    light->Release();
    volume->Release();
    dynamic->Release();
}

TEST_F(NodeTest, CopyingOntoANodeReplacesItsLightsAndShadowVolume)
{
    Node source;
    auto* sourceLight = new Light;
    source.AddLight(sourceLight);
    Node target;
    auto* oldLight = new Light;
    target.AddLight(oldLight);
    auto* oldVolume = new ShadowVolume;
    target.SetShadowVolume(oldVolume);
    target.AddMesh(cube, material);
    target.CopyFrom(source);
    EXPECT_EQ(target.GetLightCount(), 1);
    EXPECT_EQ(target.GetLight(0), sourceLight);
    EXPECT_EQ(oldLight->RefCount(), 1);
    EXPECT_EQ(oldVolume->RefCount(), 1);
    EXPECT_EQ(target.GetShadowVolume(), nullptr);
    EXPECT_EQ(target.GetMeshCount(), 0);
    sourceLight->Release();
    oldLight->Release();
    oldVolume->Release();
}

TEST_F(NodeTest, TransformsChangeTheLocalMatrixOnly)
{
    Node node;
    node.Scale(Vector3(2, 2, 2));
    node.Translate(Vector3(1, 0, 0));
    ExpectNear(node.GetLocalTransform().TransformPoint(Vector3(1, 1, 1)), Vector3(3, 2, 2));
    node.SetPosition(Vector3(0, 0, 4));
    EXPECT_EQ(node.GetLocalTransform(), Matrix4::Translation(Vector3(0, 0, 4)));

    // A quarter turn about z around the pivot (1, 0, 0): the pivot stays, the origin moves to (1, -1, 0).
    const float quarter = 1.5707963f;
    node.SetRotationAboutPivot(quarter, Vector3(0, 0, 1), Vector3(1, 0, 0));
    ExpectNear(node.GetLocalTransform().TransformPoint(Vector3(1, 0, 0)), Vector3(1, 0, 0));
    ExpectNear(node.GetLocalTransform().TransformPoint(Vector3(0, 0, 0)), Vector3(1, -1, 0));
    // A second quarter turn after it, given as a quaternion about the origin.
    node.RotateAboutPivot(Quaternion(std::cos(quarter / 2), 0, 0, std::sin(quarter / 2)), Vector3(0, 0, 0));
    ExpectNear(node.GetLocalTransform().TransformPoint(Vector3(0, 0, 0)), Vector3(1, 1, 0));
    node.RotateAboutPivot(-quarter, Vector3(0, 0, 1), Vector3(0, 0, 0));
    ExpectNear(node.GetLocalTransform().TransformPoint(Vector3(0, 0, 0)), Vector3(1, -1, 0));

    // Aligning: the node's own locator lands on the target locator.
    const Locator own = MakeLocator("Hub", {0.5f, 0, 0});
    const Locator target = MakeLocator("WheelFL", {2, 3, 0});
    node.AlignToLocator(&own, &target);
    ExpectNear(node.GetLocalTransform().TransformPoint(Vector3(0.5f, 0, 0)), Vector3(2, 3, 0));
    node.AlignToLocator(nullptr, &target);
    EXPECT_EQ(node.GetLocalTransform(), target.transform);
    node.AlignToLocator(nullptr, nullptr);
    EXPECT_EQ(node.GetLocalTransform(), Matrix4::Identity());
}

TEST_F(NodeTest, SubmissionCullsAgainstTheCameraAndSkipsHiddenSubtrees)
{
    // Looking down -z from the origin; the frustum is in eye space, so the chain starts at the view.
    auto* camera = new Camera(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0),
                              Matrix4::Perspective(1.0f, 1.0f, 0.1f, 100.0f));
    RenderQueue queue;
    queue.SetCamera(camera);
    queue.Reset();

    Node root;
    Node* inside = new Node;
    inside->SetPosition(Vector3(0, 0, -10));
    inside->AddMesh(cube, material);
    inside->AddMesh(cube, nullptr);  // no material: never queued
    Node* outside = new Node;
    outside->SetPosition(Vector3(50, 0, -10));
    outside->AddMesh(cube, material);
    Node* behind = new Node;
    behind->SetPosition(Vector3(0, 0, 10));
    behind->AddMesh(cube, material);
    Node* hidden = new Node;
    hidden->SetPosition(Vector3(0, 0, -20));
    hidden->AddMesh(cube, material);
    hidden->SetVisible(false);
    Node* underHidden = new Node;
    underHidden->AddMesh(cube, material);
    hidden->AddChild(underHidden);
    underHidden->Release();
    for (Node* child : {inside, outside, behind, hidden}) {
        root.AddChild(child);
        child->Release();
    }

    const int layer = material->GetLayer();
    root.Submit(queue, camera->GetViewMatrix());
    ASSERT_EQ(queue.GetCount(layer), 1);
    const RenderQueueEntry& entry = queue.GetEntries(layer)[0];
    EXPECT_EQ(entry.drawable, inside->GetMesh(0));
    EXPECT_EQ(entry.matrix, inside->GetWorldTransform().m);  // the node's own matrix, not a copy
    EXPECT_FLOAT_EQ(entry.depth, -10.0f);                    // the eye-space z of the sphere centre
    EXPECT_EQ(entry.material, material);
    // The hidden subtree was not even placed.
    EXPECT_EQ(underHidden->GetWorldTransform(), Matrix4::Identity());

    // Moving the outside node into view brings its drawable in.
    outside->SetPosition(Vector3(3, 0, -10));
    queue.Reset();
    root.Submit(queue, camera->GetViewMatrix());
    EXPECT_EQ(queue.GetCount(layer), 2);

    // Without a camera nothing is culled.
    queue.SetCamera(nullptr);
    queue.Reset();
    root.Submit(queue, camera->GetViewMatrix());
    EXPECT_EQ(queue.GetCount(layer), 3);
    camera->Release();
}

TEST_F(NodeTest, ASmallestSizeLeavesOutMeshesSmallerThanAPixelAtTheirDepth)
{
    // 90 degrees vertical over 100 pixels: at depth d one pixel is d / 50 units high.
    auto* camera = new Camera(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0),
                              Matrix4::Perspective(kPi / 2.0f, 1.0f, 0.1f, 100000.0f));
    RenderQueue queue;
    queue.SetCamera(camera);
    const float radius = cube->GetSphereRadius();
    ASSERT_GT(radius, 0.0f);
    const float ratio = RenderQueue::SmallestRadiusPerDepth(camera->GetProjection().m[5], 100, 0.5f);
    EXPECT_NEAR(ratio, 0.01f, 1e-6f);  // half a pixel: a hundredth of the depth
    Node root;
    Node* mesh = new Node;
    mesh->AddMesh(cube, material);
    root.AddChild(mesh);
    mesh->Release();
    const int layer = material->GetLayer();
    struct Case {
        float ratio;
        float depth;  // in radii of the mesh
        int queued;
    };
    const Case cases[] = {
        {0.0f, 5000.0f, 1},   // no smallest size: every size is drawn
        {ratio, 50.0f, 1},    // a whole pixel across
        {ratio, 99.0f, 1},    // just above half a pixel's radius
        {ratio, 101.0f, 0},   // just below
        {ratio, 5000.0f, 0},
    };
    for (const Case& c : cases) {
        queue.SetSmallestRadiusPerDepth(c.ratio);
        mesh->SetPosition(Vector3(0, 0, -c.depth * radius));
        queue.Reset();
        root.Submit(queue, camera->GetViewMatrix());
        EXPECT_EQ(queue.GetCount(layer), c.queued) << "depth " << c.depth << " radii, ratio " << c.ratio;
    }
    // A mesh round the eye is never too small, however small the ratio makes it.
    queue.SetSmallestRadiusPerDepth(1.0f);
    mesh->SetPosition(Vector3(0, 0, 0.5f * radius));
    queue.Reset();
    root.Submit(queue, camera->GetViewMatrix());
    EXPECT_EQ(queue.GetCount(layer), 1);
    // Nonsense projections and sizes switch the culling off.
    EXPECT_EQ(RenderQueue::SmallestRadiusPerDepth(0.0f, 100, 0.5f), 0.0f);
    EXPECT_EQ(RenderQueue::SmallestRadiusPerDepth(1.0f, 0, 0.5f), 0.0f);
    EXPECT_EQ(RenderQueue::SmallestRadiusPerDepth(1.0f, 100, -1.0f), 0.0f);
    camera->Release();
}

TEST_F(NodeTest, UpdateWorldPlacesTheWholeTreeWithoutVisibilityTests)
{
    Node root;
    root.SetPosition(Vector3(1, 0, 0));
    Node* child = new Node;
    child->SetPosition(Vector3(0, 2, 0));
    child->SetVisible(false);
    root.AddChild(child);
    child->Release();
    root.UpdateWorld(Matrix4::Translation(Vector3(0, 0, 3)));
    EXPECT_EQ(child->GetWorldTransform().GetTranslation(), Vector3(1, 2, 3));
}

TEST_F(NodeTest, EnvironmentTextureAndFactorReachEveryDrawableBelow)
{
    Node root;
    root.AddMesh(cube, material);
    Node* child = new Node;
    child->AddMesh(cube, material);
    root.AddChild(child);
    child->Release();
    root.SetMaterialFactorRecursive(true, 0.25f);
    EXPECT_TRUE(child->GetMesh(0)->GetParams().hasFactor);
    EXPECT_EQ(child->GetMesh(0)->GetParams().factor, 0.25f);
    EXPECT_EQ(root.GetMesh(0)->GetParams().factor, 0.25f);
    root.SetEnvironmentTexture(nullptr);
    EXPECT_EQ(child->GetMesh(0)->GetParams().environment.Get(), nullptr);
}

TEST_F(NodeTest, ClonedMaterialsAreTheNodesOwnAndItsChildrenKeepTheShared)
{
    Material* diffuse = MakeMaterial("diffuse color ( r 1, g 0, b 0, a 1 ), shininess 12", "car.paint");
    Node* master = new Node;
    master->AddMesh(cube, diffuse);
    master->AddMesh(cube, diffuse);
    auto* bare = new MeshDrawable;
    bare->SetMesh(cube);
    master->AddDrawable(bare);  // no material: stays without one
    Node* child = new Node;
    child->AddMesh(cube, diffuse);
    master->AddChild(child);
    child->Release();

    Node* copy = CloneNode(*master);
    EXPECT_EQ(copy->GetMesh(0)->GetMaterial(), diffuse);  // a copy shares its materials
    const int shared = diffuse->RefCount();
    CloneNodeMaterials(copy);
    Material* own = copy->GetMesh(0)->GetMaterial();
    ASSERT_NE(own, diffuse);
    EXPECT_NE(copy->GetMesh(1)->GetMaterial(), own);  // one clone per drawable
    EXPECT_EQ(own->RefCount(), 1);                    // held by its drawable alone
    EXPECT_EQ(own->GetName(), "car.paint");
    EXPECT_EQ(copy->GetMesh(2)->GetMaterial(), nullptr);
    EXPECT_EQ(copy->GetChild(0)->GetMesh(0)->GetMaterial(), diffuse);  // children are left alone
    EXPECT_EQ(diffuse->RefCount(), shared - 2);

    // Painting the copy leaves the master's material as it was.
    own->SetDiffuseColor(Color(0, 0, 1, 1));
    EXPECT_EQ(own->GetDiffuseColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(master->GetMesh(0)->GetMaterial()->GetDiffuseColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(static_cast<StandardMaterial*>(diffuse)->GetShininess(), 12.0f);
    CloneNodeMaterials(nullptr);

    copy->Release();
    master->Release();
    EXPECT_EQ(diffuse->RefCount(), 1);
    diffuse->Release();
}

TEST_F(NodeTest, ShadowVolumesOfMarkedVisibleNodesAreDrawn)
{
    // A quad's two triangles sharing one edge, seen from a light that sees only the first.
    std::vector<std::uint8_t> vertices(4 * ShadowVolume::kVertexPairBytes, 0);
    std::vector<std::uint8_t> edges(ShadowVolume::kEdgeBytes, 0);
    const std::uint16_t a = 1, b = 2;
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    std::memcpy(&edges[4], &a, 2);
    std::memcpy(&edges[8], &b, 2);
    std::memcpy(&edges[12], up, 12);
    std::memcpy(&edges[24], down, 12);
    auto* volume = new ShadowVolume;
    ASSERT_TRUE(volume->Init({std::uint32_t(vertices.size()), vertices.data(), std::uint32_t(edges.size()), edges.data()}));

    Node root;
    Node* caster = new Node;
    caster->SetShadowVolume(volume);
    Node* hiddenCaster = new Node;
    hiddenCaster->SetShadowVolume(volume);
    hiddenCaster->SetVisible(false);
    Node* unmarked = new Node;
    unmarked->SetShadowVolume(volume);
    for (Node* child : {caster, hiddenCaster, unmarked}) {
        root.AddChild(child);
        child->Release();
    }
    root.SetMarkedRecursive(true);
    unmarked->SetMarked(false);
    root.UpdateWorld(Matrix4::Identity());

    const std::uint32_t before = device->CurrentFrameStats().drawCalls;
    root.DrawShadowVolumes(Vector3(0, 0, 1));
    EXPECT_EQ(device->CurrentFrameStats().drawCalls - before, 1u);
    // One silhouette edge: one quad from the vertex pair (1, 2) and their partners (5, 6).
    ASSERT_EQ(volume->GetIndexCount(), 4);
    EXPECT_EQ(std::vector<std::uint16_t>(volume->GetIndices(), volume->GetIndices() + 4),
              (std::vector<std::uint16_t>{1, 5, 6, 2}));
    // The light direction reaches the node's space: with the node turned upside down, the
    // same world direction sees the other face and the quad winds the other way.
    caster->SetRotationAboutPivot(3.14159265f, Vector3(1, 0, 0), Vector3(0, 0, 0));
    root.UpdateWorld(Matrix4::Identity());
    root.DrawShadowVolumes(Vector3(0, 0, 1));
    EXPECT_EQ(std::vector<std::uint16_t>(volume->GetIndices(), volume->GetIndices() + 4),
              (std::vector<std::uint16_t>{5, 1, 2, 6}));
    volume->Release();
}

TEST_F(NodeTest, ABodyRecordComesFromTheMeshBox)
{
    Node node;
    Mesh* box = new Mesh;
    MeshBuilder builder;
    builder.AddVertex(-1, -2, 0);
    builder.AddVertex(1, 2, 1);
    builder.AddIndex(0);
    builder.AddIndex(1);
    builder.AddIndex(1);
    ASSERT_TRUE(builder.Build(*box, kPrimitiveTriangles));
    node.AddMesh(box, material);
    box->Release();
    node.MakeBodyPhysics(kShapeCapsule);
    const NodePhysicsData* physics = node.GetPhysicsData();
    ASSERT_NE(physics, nullptr);
    EXPECT_FLOAT_EQ(physics->box.min.z, 0.12f);
    ASSERT_EQ(physics->shapes.size(), 2u);
    const auto* left = dynamic_cast<const CapsuleShape*>(physics->shapes[0]);
    ASSERT_NE(left, nullptr);
    EXPECT_FLOAT_EQ(left->height, 3.8f);
    EXPECT_FLOAT_EQ(left->transform.m[12], -0.9f);

    // A copy of another record shares its shapes; deleting leaves none.
    Node other;
    other.ReplacePhysics(*physics);
    EXPECT_EQ(other.GetPhysicsData()->shapes[0], physics->shapes[0]);
    EXPECT_EQ(physics->shapes[0]->RefCount(), 2);
    node.ReplacePhysics(*node.GetPhysicsData());  // replacing with its own record
    EXPECT_EQ(node.GetPhysicsData()->shapes.size(), 2u);
    other.DeletePhysics();
    EXPECT_EQ(other.GetPhysicsData(), nullptr);
}

TEST_F(NodeTest, APlaceholderIsASmallCubeWithTheDefaultMaterial)
{
    LogCapture log;
    Node node;
    node.MakePlaceholder();
    ASSERT_EQ(node.GetMeshCount(), 1);
    EXPECT_EQ(node.GetDrawableMesh(0)->GetVertexCount(), 24u);
    EXPECT_NE(node.GetMesh(0)->GetMaterial(), nullptr);
    EXPECT_EQ(node.GetDrawableMesh(0)->RefCount(), 1);  // the drawable's only
    EXPECT_EQ(node.GetLocalTransform(), Matrix4::Scaling(Vector3(0.3f, 0.3f, 0.3f)));
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
