// The car's own scene nodes: the rim detail by wheel speed, the tyre and rim refits on a two-ring
// fixture, the brake glow, the mirrored arms, the pop-up head lights, the skid-mark ring, the
// shadow over a gap and the particles thrown up and stepped.

#include "car/looks/CarLights.h"
#include "car/looks/CarParticles.h"
#include "car/looks/CarWheel.h"
#include "car/looks/SkidMarks.h"
#include "car/looks/UnderShadow.h"

#include "core/DataRoot.h"
#include "core/EffectsRandom.h"
#include "render/AnimationManager.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/StandardMaterial.h"
#include "tests/render/RenderTestSupport.h"
#include "tools/carsupport/FlatRoad.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// --- Rim detail ----------------------------------------------------------------------------------

// The angular speed (rad/s) at which the rim turns at kmh.
float RimSpeed(float kmh)
{
    // Dividing by 3.6 turns km/h into m/s, and dividing by a radius of 0.2667 m turns that into
    // rad/s: 96 km/h is 26.67 m/s, or about 100 rad/s. The sign is kept, so the negative rows of
    // the table below come out as a wheel turning backwards.
    return kmh / 3.6f / 0.2667f;
}

TEST(RimBlurLevelTest, LevelsHoldTwentyKilometresAnHourEitherSideOfAThreshold)
{
    struct Case {
        float kmh;
        int current;
        int expected;
    };
    // The level already shown is an input, so one speed can have two right answers: 125 km/h stays
    // at 1 when coming from 1 and at 2 when coming from 2. The margin holds back a change to the
    // neighbouring level; a jump such as 0 to 3 at 200 km/h skips it.
    const Case cases[] = {
        {0.0f, 0, 0},     {59.0f, 0, 0},   {75.0f, 0, 0},    {81.0f, 0, 1},   // rising past 60 needs 80
        {125.0f, 1, 1},   {139.0f, 1, 1},  {140.5f, 1, 2},                     // from 1: stays until 140
        {125.0f, 2, 2},   {101.0f, 2, 2},  {99.0f, 2, 1},                      // from 2: down to 100
        {200.0f, 0, 3},   {10.0f, 3, 0},   {300.0f, 1, 4},                     // two or more: at once
        {-125.0f, 1, 1},  {-141.0f, 1, 2},                                     // either way round
    };
    for (const Case& c : cases)
        EXPECT_EQ(RimBlurLevel(RimSpeed(c.kmh), c.current), c.expected) << c.kmh << " km/h from " << c.current;
}

// --- Refits (meshes uploaded again: on the GL test device) -----------------------------------------

struct Vertex {
    // Six floats with no padding, 24 bytes. Layout() describes these bytes to the mesh and
    // VertexOf() reads them back, so a change to the fields or their order has to be made in
    // Layout() too.
    float position[3];
    float normal[3];
};

VertexFormatDesc Layout()
{
    VertexFormatDesc desc;
    // The stride is 24 bytes: the position fills bytes 0 to 11, which is why the normal starts at
    // 12.
    desc.stride = sizeof(Vertex);
    desc.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.slots[kSlotNormal] = {kComponentFloat3, 12};
    return desc;
}

// Two rings of eight vertices about the x axis at x 0.1: the bead at 16 inches' rim radius
// (0.2032 m) and the tread at 0.32 m, normals pointing out.
std::vector<Vertex> TwoRings()
{
    std::vector<Vertex> vertices;
    // The order of the radii fixes the numbering the refit tests rely on: vertices 0 to 7 are the
    // bead, 8 to 15 the tread.
    for (float radius : {0.2032f, 0.32f}) {
        for (int i = 0; i < 8; ++i) {
            // 0.785398 is an eighth of a full turn in radians. Vertex 0 of a ring lies at angle 0,
            // so its whole radius shows in y: (0.1, 0.2032, 0) for the bead.
            const float a = float(i) * 0.785398f;
            const float c = std::cos(a), s = std::sin(a);
            vertices.push_back({{0.1f, radius * c, radius * s}, {0.0f, c, s}});
        }
    }
    return vertices;
}

// Returns a raw pointer carrying the reference made by new, so the calling test has to release it.
Mesh* MakeMesh(std::vector<Vertex>& vertices)
{
    std::vector<std::uint16_t> indices;
    // Overlapping triples (0,1,2), (1,2,3) and so on: 16 vertices give 14 triangles and 42
    // indices. They do not form a real tyre surface, as the tests look at vertices alone. Adding 2
    // on the left, rather than subtracting it from the unsigned size, keeps the loop from running
    // when there are fewer than three vertices.
    for (std::uint16_t i = 0; std::size_t(i) + 2 < vertices.size(); ++i) {
        indices.push_back(i);
        indices.push_back(std::uint16_t(i + 1));
        indices.push_back(std::uint16_t(i + 2));
    }
    MeshGeometryDesc desc;
    desc.format = Layout();
    desc.vertexCount = std::uint32_t(vertices.size());
    desc.indexCount = std::uint32_t(indices.size());
    desc.vertexData = reinterpret_cast<std::uint8_t*>(vertices.data());
    desc.indexData = indices.data();
    BoundingBox box = BoundingBox::Empty();
    // The first vertex replaces the empty box instead of extending it, so the result does not
    // depend on what Empty() holds. With no vertices the box stays empty.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3 p(vertices[i].position[0], vertices[i].position[1], vertices[i].position[2]);
        box = i == 0 ? BoundingBox(p, p) : BoundingBox::Extend(box, p);
    }
    desc.box = box;
    auto* mesh = new Mesh;
    // A fatal ASSERT needs a function returning void, so a failed Init is recorded here and the
    // mesh is still handed back.
    EXPECT_TRUE(mesh->Init(desc));
    return mesh;
}

const Vertex& VertexOf(Mesh* mesh, std::uint32_t i)
{
    // Steps through the raw bytes in strides of Vertex, without a bounds check: i must be below
    // the vertex count and the mesh must have been built with Layout(). The reference points into
    // the mesh's own data, so it must not outlive the mesh.
    return *reinterpret_cast<const Vertex*>(mesh->GetVertexData() + i * sizeof(Vertex));
}

class WheelRefitTest : public render_test::GlTest {};

TEST_F(WheelRefitTest, SameRimSizeLeavesTheTyreMeshAsItIs)
{
    std::vector<Vertex> vertices = TwoRings();
    Mesh* mesh = MakeMesh(vertices);
    RefPtr<TireNode> tyre = RefPtr<TireNode>::Adopt(new TireNode);
    tyre->AddMesh(mesh, nullptr);
    // A copy of all 16 vertices, 384 bytes, taken before the fit. The tyre is expected to go on
    // using this very mesh, so comparing pointers alone would miss an edit made in place.
    const std::vector<std::uint8_t> before(mesh->GetVertexData(), mesh->GetVertexData() + 16 * sizeof(Vertex));
    tyre->FitRim(16.0f, 16.0f);
    EXPECT_EQ(tyre->GetDrawableMesh(0), mesh);   // not even copied
    EXPECT_EQ(std::memcmp(before.data(), tyre->GetDrawableMesh(0)->GetVertexData(), before.size()), 0);
    EXPECT_FLOAT_EQ(tyre->GetRimDiameter(), 16.0f);
    mesh->Release();
}

TEST_F(WheelRefitTest, ALargerRimMovesOnlyTheBeadRingOnTheTyresOwnMesh)
{
    std::vector<Vertex> vertices = TwoRings();
    Mesh* shared = MakeMesh(vertices);
    RefPtr<TireNode> tyre = RefPtr<TireNode>::Adopt(new TireNode);
    tyre->AddMesh(shared, nullptr);
    tyre->FitRim(16.0f, 17.0f);
    Mesh* own = tyre->GetDrawableMesh(0);
    // Fatal, because the loop below compares the tyre's own copy with the original vertices and
    // means nothing if no copy was made.
    ASSERT_NE(own, shared);   // the shared mesh keeps its shape
    EXPECT_FLOAT_EQ(VertexOf(shared, 0).position[1], 0.2032f);
    // The factor is 1.0625, which takes the bead radius from 0.2032 m to 0.2159 m, half of 17
    // inches. The x coordinate, along the axle, is not scaled.
    const float scale = 17.0f / 16.0f;
    for (std::uint32_t i = 0; i < 16; ++i) {
        const Vertex& v = VertexOf(own, i);
        const Vertex& was = vertices[i];
        const float k = i < 8 ? scale : 1.0f;   // the tread ring stays
        EXPECT_NEAR(v.position[0], was.position[0], 1e-6f) << i;
        EXPECT_NEAR(v.position[1], was.position[1] * k, 1e-5f) << i;
        EXPECT_NEAR(v.position[2], was.position[2] * k, 1e-5f) << i;
        // Moving the bead must leave the normals at unit length, or the lighting would change with
        // the rim size.
        const float n = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
        EXPECT_NEAR(n, 1.0f, 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(tyre->GetRimDiameter(), 17.0f);
    shared->Release();
}

TEST_F(WheelRefitTest, ASmallRimIsStretchedAcrossTheAxleAboutItsConnectionPoint)
{
    std::vector<Vertex> vertices = TwoRings();
    // A slanted normal shows the inverse transpose.
    vertices[1].normal[0] = 0.6f;
    // 0.6 along the axle and 0.8 outwards keep the length at 1, as 0.36 + 0.64 = 1. The cosine and
    // sine use vertex 1's own angle, so the outward part still points along its radius.
    vertices[1].normal[1] = 0.8f * std::cos(0.785398f);
    vertices[1].normal[2] = 0.8f * std::sin(0.785398f);
    Mesh* shared = MakeMesh(vertices);
    RefPtr<RimNode> rim = RefPtr<RimNode>::Adopt(new RimNode);
    rim->AddMesh(shared, nullptr);
    Locator connection;
    connection.name = "conn0";
    // The connection point is set 0.05 m off the axle in z, so that stretching about the axle and
    // stretching about this point give different results.
    connection.transform = Matrix4::Translation(Vector3(0.1f, 0.0f, 0.05f));
    rim->SetLocators({connection});
    rim->FitDiameter(16.0f, 17.0f);
    Mesh* own = rim->GetDrawableMesh(0);
    ASSERT_NE(own, shared);
    // Both rings move here, unlike on the tyre. Vertex 0 has z 0, so it should end at 0.05 - 0.05
    // * 1.0625 = -0.003125, while its y grows from 0.2032 to 0.2159.
    const float s = 17.0f / 16.0f;
    for (std::uint32_t i = 0; i < 16; ++i) {
        const Vertex& v = VertexOf(own, i);
        const Vertex& was = vertices[i];
        EXPECT_NEAR(v.position[0], was.position[0], 1e-6f);
        EXPECT_NEAR(v.position[1], was.position[1] * s, 1e-5f);
        EXPECT_NEAR(v.position[2], 0.05f + (was.position[2] - 0.05f) * s, 1e-5f);
        const Vector3 n(v.normal[0], v.normal[1], v.normal[2]);
        EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
    }
    // The slanted normal leans further towards the axle.
    EXPECT_GT(VertexOf(own, 1).normal[0], 0.6f);
    EXPECT_FLOAT_EQ(rim->GetFittedDiameter(), 17.0f);
    // A rim as large as the wheel, or larger, is left alone.
    RefPtr<RimNode> big = RefPtr<RimNode>::Adopt(new RimNode);
    big->AddMesh(shared, nullptr);
    // 18 is above 17, so no stretch is due. The node therefore needs no connection locator, and
    // the mesh it shares with the first rim must stay in place.
    big->FitDiameter(18.0f, 17.0f);
    EXPECT_EQ(big->GetDrawableMesh(0), shared);
    shared->Release();
}

TEST_F(WheelRefitTest, ARimFittedToAnotherSizeIsNotAttachedToTheTyre)
{
    RefPtr<TireNode> tyre = RefPtr<TireNode>::Adopt(new TireNode);
    // No meshes are needed here: fitting also records the diameter, and that is what decides
    // whether a rim belongs on this tyre.
    tyre->FitRim(16.0f, 16.0f);
    RefPtr<RimNode> fits = RefPtr<RimNode>::Adopt(new RimNode);
    RefPtr<RimNode> other = RefPtr<RimNode>::Adopt(new RimNode);
    fits->FitDiameter(16.0f, 16.0f);
    other->FitDiameter(17.0f, 17.0f);
    // The rim of the wrong size takes detail 0 and the matching one detail 1, so attaching
    // whatever comes first would fail the test. Details without a rim are passed as null.
    RimNode* details[TireNode::kRimDetails] = {other.Get(), fits.Get(), nullptr, nullptr, nullptr};
    tyre->SetRims(details, true);
    bool otherAttached = false, fitsAttached = false;
    // Looks through all the children, since the place of a rim among them is not part of what is
    // promised.
    for (int i = 0; i < tyre->GetChildCount(); ++i) {
        otherAttached = otherAttached || tyre->GetChild(i) == other.Get();
        fitsAttached = fitsAttached || tyre->GetChild(i) == fits.Get();
    }
    EXPECT_FALSE(otherAttached);
    EXPECT_TRUE(fitsAttached);
    EXPECT_EQ(tyre->GetRim(0), other.Get());   // still held as the detail
}

TEST(WheelGlowTest, TheGlowDiscsMaterialsGlowAtTheSquareOfTheValue)
{
    RefPtr<TireNode> tyre = RefPtr<TireNode>::Adopt(new TireNode);
    RefPtr<Node> disc = RefPtr<Node>::Adopt(new Node);
    auto* material = new StandardMaterial;
    // One material is used on both the disc and its child. The glow therefore has to reach down
    // the tree, and the copies have to keep it away from the original.
    disc->AddMesh(nullptr, material);
    RefPtr<Node> inner = RefPtr<Node>::Adopt(new Node);
    inner->AddMesh(nullptr, material);
    disc->AddChild(inner.Get());
    tyre->SetGlowDisc(disc.Get(), true);
    EXPECT_FALSE(disc->IsVisible());
    // 0.5 squared is 0.25, the value expected on both nodes below.
    tyre->SetGlow(0.5f);
    EXPECT_TRUE(disc->IsVisible());
    Material* own = disc->GetMesh(0)->GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, material);   // its own copies
    EXPECT_FLOAT_EQ(own->GetGlow(), 0.25f);
    EXPECT_FLOAT_EQ(inner->GetMesh(0)->GetMaterial()->GetGlow(), 0.25f);
    EXPECT_FLOAT_EQ(material->GetGlow(), 0.0f);   // the shared one is untouched
    // Zero hides the disc again and also resets the glow on the copy fetched earlier, so own must
    // still be the material in use.
    tyre->SetGlow(0.0f);
    EXPECT_FALSE(disc->IsVisible());
    EXPECT_FLOAT_EQ(own->GetGlow(), 0.0f);
    // Gives up the test's own reference, taken with new; the nodes were handed the material
    // separately.
    material->Release();
}

// --- Arms ------------------------------------------------------------------------------------------

Locator At(const char* name, const Vector3& p)
{
    Locator locator;
    locator.name = name;
    // Translation alone, so a locator made here has no rotation that could mix with the arm's
    // swing.
    locator.transform = Matrix4::Translation(p);
    return locator;
}

TEST(WheelArmsTest, RightArmsAreMirroredAndSwingTheOtherWay)
{
    RefPtr<Node> body = RefPtr<Node>::Adopt(new Node);
    // The wheels sit at x 0.8 either side and the arm pivots at 0.4, so each arm spans 0.4 m and
    // the two sides are exact mirror images.
    body->SetLocators({At("loc_fl", {-0.8f, 1.3f, 0.3f}), At("loc_fr", {0.8f, 1.3f, 0.3f}),
                       At("loc_armFL", {-0.4f, 1.3f, 0.3f}), At("loc_armFR", {0.4f, 1.3f, 0.3f})});
    float angles[2] = {};
    bool mirrored[2] = {};
    for (int position : {0, 1}) {
        RefPtr<Wheel> wheel = RefPtr<Wheel>::Adopt(new Wheel(position));
        RefPtr<TireNode> tyre = RefPtr<TireNode>::Adopt(new TireNode);
        // The tyre, hub and arm carry the left-hand names for position 1 as well: one set of parts
        // serves both sides, and the wheel must match them to the right-hand locators of the body.
        tyre->SetLocators({At("loc_fl", {0.0f, 0.0f, 0.0f})});
        wheel->SetTyre(tyre.Get());
        RefPtr<Node> hub = RefPtr<Node>::Adopt(new Node);
        hub->SetLocators({At("loc_fl", {0.0f, 0.0f, 0.0f}), At("loc_hubF", {0.0f, 0.0f, 0.0f})});
        wheel->SetHub(hub.Get());
        RefPtr<Node> arm = RefPtr<Node>::Adopt(new Node);
        arm->SetLocators({At("loc_armFL", {0.0f, 0.0f, 0.0f})});
        wheel->AddArm(arm.Get());
        wheel->SetSuspension(0.1f, 0.3f);
        // The parts and the suspension are set first, then the wheel is attached, and then Update
        // poses the arm. The matrix read below is meaningful after that last call.
        wheel->AttachToBody(body.Get());
        WheelPose pose;
        pose.compression = 0.2f;   // 0.1 m up from rest
        wheel->Update(pose);
        const Matrix4& m = arm->GetLocalTransform();
        // Turned about y: the x axis leans by the swing angle.
        const Vector3 xAxis(m.m[0], m.m[1], m.m[2]);
        // A mirrored arm has its x axis pointing towards negative x. Taking the absolute value in
        // the next line removes that flip, so the angles of the two sides can be compared
        // directly.
        mirrored[position] = xAxis.x < 0.0f;
        angles[position] = std::atan2(xAxis.z, std::fabs(xAxis.x));
        // The body is shared by both passes, so the left arm is taken off before the right wheel
        // is attached.
        body->RemoveChild(arm.Get());
    }
    EXPECT_FALSE(mirrored[0]);
    EXPECT_TRUE(mirrored[1]);
    // Without this check, two arms that did not swing at all would pass the comparison below, as 0
    // equals -0. A 0.1 m rise over a 0.4 m arm is roughly a quarter of a radian, well clear of the
    // limit.
    EXPECT_GT(std::fabs(angles[0]), 0.05f);
    EXPECT_NEAR(angles[0], -angles[1], 1e-5f);
}

// --- Head and tail lights ----------------------------------------------------------------------------

TEST(CarLightsTest, PopUpLightsOpenOverTheirFadeTimeAndShowTheBeamOnlyWhenOpen)
{
    AnimationManager animations;
    // The manager is static, shared by the head light nodes, and here it points at a local object.
    // It is set back to null below so that later tests do not reach a destroyed manager.
    HeadLightNode::SetAnimationManager(&animations);
    RefPtr<HeadLightNode> light = RefPtr<HeadLightNode>::Adopt(new HeadLightNode);
    light->SetLocators({At("conn0", {0.0f, 1.0f, 0.5f})});
    light->CreateFadeAnimation(500, 1.0f);
    RefPtr<Node> beam = RefPtr<Node>::Adopt(new Node);
    light->SetBeamNode(beam.Get());
    ASSERT_NE(light->GetAnimation(), nullptr);
    // Sets the clock before the switch is thrown, so the 500 ms opening runs from 1000 to 1500. At
    // 1250 half the time has passed and the angle is 0.5 of the final 1.0.
    animations.Update(1000);
    light->SetOn(true);
    EXPECT_FALSE(beam->IsVisible());
    animations.Update(1250);
    EXPECT_NEAR(light->GetAnimation()->GetAngle(), 0.5f, 1e-5f);
    EXPECT_FALSE(beam->IsVisible());
    animations.Update(1500);
    EXPECT_NEAR(light->GetAnimation()->GetAngle(), 1.0f, 1e-5f);
    EXPECT_TRUE(beam->IsVisible());
    light->SetOn(false);
    EXPECT_FALSE(beam->IsVisible());   // at once, while the housing closes
    // 250 ms into the closing, the angle has come back from 1.0 to 0.5.
    animations.Update(1750);
    EXPECT_NEAR(light->GetAnimation()->GetAngle(), 0.5f, 1e-5f);
    HeadLightNode::SetAnimationManager(nullptr);

    // Without an animation the beam follows the switch at once.
    RefPtr<HeadLightNode> fixed = RefPtr<HeadLightNode>::Adopt(new HeadLightNode);
    RefPtr<Node> fixedBeam = RefPtr<Node>::Adopt(new Node);
    fixed->SetBeamNode(fixedBeam.Get());
    fixed->SetOn(true);
    EXPECT_TRUE(fixedBeam->IsVisible());
}

// --- Skid marks --------------------------------------------------------------------------------------

TEST(SkidMarksTest, NothingIsMarkedWithoutASkid)
{
    // The points below are a metre apart, five times the width, so distance alone would be enough
    // to commit them; the missing skid is what keeps the ring empty.
    SkidMarks marks(0.2f);
    for (int i = 0; i < 100; ++i)
        marks.AddPoint(Vector3(0.0f, float(i), 0.0f), Quaternion(), false);
    EXPECT_TRUE(marks.IsEmpty());
}

TEST(SkidMarksTest, WithinOneWidthOnlyTheHeadMovesThenTheRingFadesAndDrops)
{
    SkidMarks marks(0.2f);
    marks.AddPoint(Vector3(0.0f, 0.0f, 0.0f), Quaternion(), true);
    // Point 0 is committed and index 1 is the moving head, so until the ring wraps the head index
    // equals the number of commits.
    ASSERT_EQ(marks.GetHead(), 1);
    marks.AddPoint(Vector3(0.0f, 0.15f, 0.0f), Quaternion(), true);   // closer than the width
    EXPECT_EQ(marks.GetHead(), 1);
    EXPECT_NEAR(marks.GetPoint(1).left.y, 0.15f, 1e-6f);                // the head moved with the wheel
    // The left edge lies half the width, 0.1 m, from the wheel's centre line, and 0.01 m above the
    // contact point.
    EXPECT_NEAR(marks.GetPoint(1).left.x, -0.1f, 1e-6f);
    EXPECT_NEAR(marks.GetPoint(1).left.z, 0.01f, 1e-6f);
    // Commits one width apart: the 247th (head index 247) wraps the fade in.
    float y = 0.15f;
    // Steps of 0.25 m exceed the 0.2 m width, so each call commits one point. With a step below
    // the width the head would not advance on each call.
    while (marks.GetHead() < SkidMarks::kWrapIndex) {
        y += 0.25f;
        marks.AddPoint(Vector3(0.0f, y, 0.0f), Quaternion(), true);
    }
    // Reaching the wrap index is not enough; the fade starts with the next commit.
    EXPECT_FALSE(marks.IsWrapped());
    EXPECT_FLOAT_EQ(marks.GetAlphaAt(0), 1.0f);
    y += 0.25f;
    marks.AddPoint(Vector3(0.0f, y, 0.0f), Quaternion(), true);
    EXPECT_TRUE(marks.IsWrapped());
    EXPECT_FLOAT_EQ(marks.GetAlphaAt(0), 0.0f);   // the oldest fades in over ten points
    // The alpha rises by a tenth per point from the tail: 0 at point 0, 0.5 at point 5 and 1 from
    // point 10.
    EXPECT_NEAR(marks.GetAlphaAt(5), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(marks.GetAlphaAt(10), 1.0f);
    EXPECT_EQ(marks.GetTail(), 0);
    // The head now runs up to index 255, the last of the ring, and the tail has not moved yet. One
    // more commit sends the head round to 0 and pushes the tail on to 1.
    while (marks.GetHead() != SkidMarks::kRingSize - 1) {
        y += 0.25f;
        marks.AddPoint(Vector3(0.0f, y, 0.0f), Quaternion(), true);
    }
    EXPECT_EQ(marks.GetTail(), 0);
    y += 0.25f;
    marks.AddPoint(Vector3(0.0f, y, 0.0f), Quaternion(), true);   // the 256th commit
    EXPECT_EQ(marks.GetHead(), 0);
    EXPECT_EQ(marks.GetTail(), 1);                                 // the oldest dropped
}

TEST(SkidMarksTest, ASkidThenARollEndsTheRunWithANonSkiddingPoint)
{
    SkidMarks marks(0.2f);
    for (int i = 0; i < 5; ++i)
        marks.AddPoint(Vector3(0.0f, float(i), 0.0f), Quaternion(), true);
    // Five points a metre apart are five commits, so the head is at 5. The rolling point then
    // fills index 5 and the new head 6, leaving 3 and 4 as the last skidding points.
    const int skidHead = marks.GetHead();
    marks.AddPoint(Vector3(0.0f, 5.05f, 0.0f), Quaternion(), false);   // rolling again: committed at once
    EXPECT_EQ(marks.GetHead(), skidHead + 1);
    // The rolling point takes the place of the moving head and is committed: before it two
    // skidding points, then one that does not skid, the end of a run that the head material caps.
    EXPECT_FALSE(marks.GetPoint(marks.GetHead()).skidding);
    EXPECT_FALSE(marks.GetPoint(skidHead).skidding);
    EXPECT_TRUE(marks.GetPoint(skidHead - 1).skidding);
    EXPECT_TRUE(marks.GetPoint(skidHead - 2).skidding);
    const int before = marks.GetHead();
    // Nearly four metres further on, far more than the width, yet nothing is committed because the
    // run has already been closed.
    marks.AddPoint(Vector3(0.0f, 9.0f, 0.0f), Quaternion(), false);   // rolling on: nothing more
    EXPECT_EQ(marks.GetHead(), before);
}

// --- Shadow ----------------------------------------------------------------------------------------------

class UnderShadowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One physics SDK serves the whole suite, and one that already exists is used as it is.
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
    }
    static void TearDownTestSuite() { ReleasePhysicsSdk(); }
};

TEST_F(UnderShadowTest, NoShadowOverAGapDeeperThanTwoMetres)
{
    SceneEnv* env = SceneEnv::Create(0.0f);
    ASSERT_NE(env, nullptr);
    // The flat road, level at z 0, ends at y -100: nothing lies beyond.
    ASSERT_NE(BuildFlatRoad(*env), nullptr);
    ScenePhysics& physics = env->GetPhysics();
    // Tyre bottoms in the car's own space, in metres. The matrix given to Update places them in
    // the world, so the 0.3 in the first call puts them 0.3 m above the road.
    const Vector3 bottoms[4] = {{-0.8f, 1.3f, 0.0f}, {0.8f, 1.3f, 0.0f}, {-0.8f, -1.3f, 0.0f}, {0.8f, -1.3f, 0.0f}};
    UnderShadow shadow;
    EXPECT_TRUE(shadow.Update(Matrix4::Translation(Vector3(0.0f, 0.0f, 0.3f)), bottoms, 0.2f, &physics));
    EXPECT_TRUE(shadow.IsValid());
    // Each corner lies on the road at z 0, lifted by 0.01 m.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(shadow.GetCorner(i).z, 0.01f, 1e-3f) << i;
    // The back of the car over the road's end.
    EXPECT_FALSE(shadow.Update(Matrix4::Translation(Vector3(0.0f, kFlatRoadStartY - 0.5f, 0.3f)), bottoms, 0.2f, &physics));
    // With the car's centre 0.5 m past the end, the rear corners hang 1.8 m beyond it while the
    // front ones are still 0.8 m over the road. Missing ground at the rear is enough to refuse the
    // shadow, and the failed call also clears the valid state left by the first.
    EXPECT_FALSE(shadow.IsValid());
    // Ground 2.1 m below the tyres is out of the rays' reach too.
    EXPECT_FALSE(shadow.Update(Matrix4::Translation(Vector3(0.0f, 0.0f, 2.1f)), bottoms, 0.2f, &physics));
    SceneEnv::Destroy(env);
}

// --- Particles ---------------------------------------------------------------------------------------------

class CarParticlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The type settings and surface ratios are global, so what the fixture overwrites is kept
        // here and put back in TearDown for the tests that follow.
        for (int kind = 0; kind < kParticleKindCount; ++kind) {
            saved[kind] = GetParticleTypeSettings(kind);
            savedRatio[kind] = GetSurfaceParticleRatio(kSurfaceGravel, kind);
        }
        ParticleTypeSettings pebble;
        pebble.velocity = 3.0f;
        pebble.alphaInitial = 1.0f;
        // Falling from 1.0 at 0.1 a second takes ten seconds, longer than the five seconds stepped
        // in the long-frame test.
        pebble.alphaRate = -0.1f;
        ParticleTypeSettings dust = pebble;
        dust.spread = true;
        SetParticleTypeSettings(kParticlePebble, pebble);
        SetParticleTypeSettings(kParticleDust, dust);
        // Clears the gravel ratios before two of them are set, so the kinds not named below, smoke
        // among them, stay at zero. Done after those calls it would wipe them out.
        for (int kind = 0; kind < kParticleKindCount; ++kind)
            SetSurfaceParticleRatio(kSurfaceGravel, kind, 0.0f);
        SetSurfaceParticleRatio(kSurfaceGravel, kParticlePebble, 0.5f);
        SetSurfaceParticleRatio(kSurfaceGravel, kParticleDust, 1.0f);
        // A fixed seed makes the random pebble draws the same on each run, so the tolerance checks
        // cannot pass one time and fail the next.
        EffectsRandom().Seed(2024);
    }
    void TearDown() override
    {
        for (int kind = 0; kind < kParticleKindCount; ++kind) {
            SetParticleTypeSettings(kind, saved[kind]);
            SetSurfaceParticleRatio(kSurfaceGravel, kind, savedRatio[kind]);
        }
    }
    ParticleTypeSettings saved[kParticleKindCount];
    float savedRatio[kParticleKindCount] = {};
};

TEST_F(CarParticlesTest, DustComesEveryTimePebblesHalfTheTimeAndAFullPoolTakesNoMore)
{
    auto particles = std::make_unique<CarParticles>();
    // A pool takes room only as it fills (a car carries four, most of them empty all race).
    EXPECT_EQ(particles->GetPool(kParticleDust).particles.capacity(), 0u);
    particles->Emit(kSurfaceGravel, Vector3(), 3, Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(particles->GetPool(kParticleDust).count, 3);
    EXPECT_LT(particles->GetPool(kParticleDust).particles.size(), std::size_t(CarParticles::kPoolSize) / 8);
    EXPECT_EQ(particles->GetPool(kParticleSmoke).particles.capacity(), 0u);
    // Empties the pools so that the next counts start from zero and can be compared directly with
    // the 800 asked for.
    particles->Clear();
    particles->Emit(kSurfaceGravel, Vector3(), 800, Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(particles->GetPool(kParticleDust).count, 800);
    const int pebbles = particles->GetPool(kParticlePebble).count;
    // The spread of 800 even draws is about 0.018, so 0.06 leaves more than three times that. The
    // later check covers 1600 draws, spread about 0.0125, and uses half the tolerance.
    EXPECT_NEAR(float(pebbles) / 800.0f, 0.5f, 0.03f * 2.0f) << pebbles;
    // No Clear before this call: dust has now been asked for 1600 particles and stops at the pool
    // size, while the pebble count adds up over both calls.
    particles->Emit(kSurfaceGravel, Vector3(), 800, Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(particles->GetPool(kParticleDust).count, CarParticles::kPoolSize);
    EXPECT_EQ(particles->GetPool(kParticleDust).particles.size(), std::size_t(CarParticles::kPoolSize));
    const int pebblesNow = particles->GetPool(kParticlePebble).count;
    EXPECT_NEAR(float(pebblesNow) / 1600.0f, 0.5f, 0.03f) << pebblesNow;
    EXPECT_EQ(particles->GetPool(kParticleSmoke).count, 0);
}

TEST_F(CarParticlesTest, LongFramesStayFiniteAndMatchShortSteps)
{
    auto slow = std::make_unique<CarParticles>();
    auto fast = std::make_unique<CarParticles>();
    EffectsRandom().Seed(7);
    slow->Emit(kSurfaceGravel, Vector3(), 50, Vector3(0.0f, 80.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    // Seeding again with the same number gives both sets identical draws, so particle i of one can
    // be compared with particle i of the other.
    EffectsRandom().Seed(7);
    fast->Emit(kSurfaceGravel, Vector3(), 50, Vector3(0.0f, 80.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    // Thrown hard: a particle moving at 80 m/s under the drag.
    for (int kind : {kParticlePebble, kParticleDust})
        ASSERT_GT(slow->GetPool(kind).count, 0);
    // Both sets cover five seconds: five steps of 1 s against a hundred of 0.05 s. The result of
    // Update must therefore not depend on the length of the frame.
    for (int frame = 0; frame < 5; ++frame) {
        slow->Update(1.0f);
        for (int i = 0; i < 20; ++i)
            fast->Update(0.05f);
    }
    for (int kind : {kParticlePebble, kParticleDust}) {
        const CarParticles::Pool& a = slow->GetPool(kind);
        const CarParticles::Pool& b = fast->GetPool(kind);
        // Fatal, because the loop below uses the first pool's count to index into the second.
        ASSERT_EQ(a.count, b.count) << kind;
        for (int i = 0; i < a.count; ++i) {
            ASSERT_TRUE(std::isfinite(a.particles[i].velocity.x) && std::isfinite(a.particles[i].position.z));
            EXPECT_NEAR(a.particles[i].position.z, b.particles[i].position.z, 1e-3f);
        }
    }
}

// A car made before the data root is read (a tool, a test) does not settle the particles for
// the cars after it: the first car with a root reads "particle.baseParticles" then.
TEST(CarParticleSettingsTest, ACarMadeBeforeTheDataRootLeavesTheSettingsToTheFirstCarAfterIt)
{
    const ParticleTypeSettings saved = GetParticleTypeSettings(kParticleSmoke);
    // Removes a root left by an earlier test, so that the load that follows finds none and must
    // not count the settings as read.
    DestroyDataRoot();
    LoadParticleSettings();
    ParticleTypeSettings unread = saved;
    // A negative velocity that the file written below does not contain, so it shows whether the
    // settings were replaced. It is set after the load above so that call cannot overwrite it.
    unread.velocity = -1.0f;
    SetParticleTypeSettings(kParticleSmoke, unread);
    CarParticles before;
    EXPECT_EQ(GetParticleTypeSettings(kParticleSmoke).velocity, -1.0f);

    std::filesystem::create_directories("ParticleData");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the data root is created on the directory.
    std::ofstream("ParticleData/particle.g", std::ios::binary)
        << "baseParticles\n    smoke\n        material material.fx.smoke\n        velocity 1.5\n";
    CreateDataRoot("ParticleData");
    CarParticles after;
    EXPECT_EQ(GetParticleTypeSettings(kParticleSmoke).velocity, 1.5f);
    EXPECT_EQ(GetParticleTypeSettings(kParticleSmoke).material, "material.fx.smoke");
    // The root goes before the directory it was made from is deleted. Smoke is the one kind the
    // file sets, so its settings are the ones put back.
    DestroyDataRoot();
    std::filesystem::remove_all("ParticleData");
    SetParticleTypeSettings(kParticleSmoke, saved);
}

}  // namespace
