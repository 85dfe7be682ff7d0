// The room mirror without a picture: an invalid record changes nothing, the glass rectangle and
// the mirrored projection from the mirror mesh's box, a mirror without a rectangle staying off,
// and the own car never shown while every other set car is.

#include "car/CarPhysicsData.h"
#include "core/Matrix.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "game/RoomMirror.h"
#include "tests/support/LogCapture.h"
#include "world/Entity.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace {

TEST(RoomMirrorTest, TheGlassRectangleAndTheMirroredProjection)
{
    // A glass 0.4 screen heights wide and 0.1 high, its centre at x 0.5 (of three quarters of the
    // width) and y 0.9, on a 1024 x 768 viewport.
    int rect[4];
    RoomMirror::MirrorRectangle(BoundingBox(Vector3(0.3f, 0.85f, 0.0f), Vector3(0.7f, 0.95f, 0.0f)), 1024, 768, rect);
    EXPECT_EQ(rect[0], 230);   // 384 - 153.6
    EXPECT_EQ(rect[2], 537);
    EXPECT_EQ(rect[1], 652);   // 691.2 - 38.4
    EXPECT_EQ(rect[3], 729);
    const Matrix4 projection = RoomMirror::MirrorProjection(rect, 0.5f);
    EXPECT_LT(projection.m[0], 0.0f);   // mirrored
    const Matrix4 plain = Matrix4::Perspective(20.0f * 3.14159265f / 180.0f, 307.0f / 77.0f, 0.1f, 250.0f);
    EXPECT_NEAR(projection.m[0], -plain.m[0], 1e-5f);
    for (int i = 1; i < 16; ++i)
        EXPECT_NEAR(projection.m[i], plain.m[i], 1e-4f) << i;   // far plane 250 at the default range
    // Empty or broken boxes give no rectangle.
    for (const BoundingBox& box : {BoundingBox(), BoundingBox(Vector3(0.5f, 0.5f, 0.0f), Vector3(0.5f, 0.9f, 0.0f)),
                                   BoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(NAN, 1.0f, 0.0f))}) {
        RoomMirror::MirrorRectangle(box, 1024, 768, rect);
        EXPECT_EQ(rect[2] - rect[0], 0);
    }
}

TEST(RoomMirrorTest, AnInvalidRecordOrAMirrorWithoutGlassLeavesItOff)
{
    LogCapture log;
    Camera* camera = new Camera(Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Matrix4::Identity());
    {
        RoomMirror mirror(camera);
        RoomMirrorSpec invalid{};
        EXPECT_FALSE(mirror.Load(invalid, {}, {}));
        EXPECT_TRUE(log.Has("room mirror is invalid")) << log.All();
        // A valid record without meshes: no glass, so the mirror stays off.
        RoomMirrorSpec bare{};
        bare.valid = 1;
        EXPECT_TRUE(mirror.Load(bare, {}, {}));
        mirror.Layout(1024, 768, 1024.0f, 768.0f);
        mirror.SetEnabled(true);
        EXPECT_FALSE(mirror.IsEnabled());
        mirror.Draw();   // nothing, and no crash
    }
    camera->Release();
}

// The mirror's camera at the origin looking along +y, with the mirror's projection.
Camera* MirrorCamera()
{
    const int rect[4] = {230, 652, 537, 729};
    return new Camera(Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f),
                      RoomMirror::MirrorProjection(rect, 0.5f));
}

TEST(RoomMirrorTest, TheOwnCarIsNeverShown)
{
    // The mirror's scene is a physics scene of its own.
    const bool ownSdk = !GetPhysicsSdk();
    if (ownSdk) {
        ASSERT_TRUE(CreatePhysicsSdk());
    }
    Camera* camera = MirrorCamera();
    {
        RoomMirror mirror(camera);
        Node* nodes[3] = {new Node(), new Node(), new Node()};
        for (int slot = 0; slot < 3; ++slot)
            mirror.SetCar(slot, nodes[slot], Vector3(float(slot), 20.0f, 0.0f), Quaternion());
        mirror.SetOwnSlot(1);
        mirror.ShowCars();
        EXPECT_TRUE(nodes[0]->IsVisible());
        EXPECT_FALSE(nodes[1]->IsVisible());
        EXPECT_TRUE(nodes[2]->IsVisible());
        ASSERT_NE(mirror.GetCarEntity(2), nullptr);
        EXPECT_FLOAT_EQ(mirror.GetCarEntity(2)->GetPosition().x, 2.0f);
        // Following another car shows the first one again.
        mirror.SetOwnSlot(2);
        mirror.ShowCars();
        EXPECT_TRUE(nodes[1]->IsVisible());
        EXPECT_FALSE(nodes[2]->IsVisible());
        mirror.RemoveCar(0);
        EXPECT_EQ(mirror.GetCarEntity(0), nullptr);
        mirror.SetCar(12, nodes[0], Vector3(), Quaternion());   // not a racing seat
        for (Node* node : nodes)
            node->Release();
    }
    camera->Release();
    if (ownSdk)
        ReleasePhysicsSdk();
}

TEST(RoomMirrorTest, CarsOutsideTheMirrorsViewAreNotDrawnInIt)
{
    const bool ownSdk = !GetPhysicsSdk();
    if (ownSdk) {
        ASSERT_TRUE(CreatePhysicsSdk());
    }
    Camera* camera = MirrorCamera();
    {
        RoomMirror mirror(camera);
        // The view is 20 degrees high and about 80 wide, 0.1 to 250 m along +y.
        const struct {
            Vector3 position;
            bool shown;
        } cases[] = {
            {Vector3(0.0f, 30.0f, 0.0f), true},      // straight behind the driver
            {Vector3(15.0f, 40.0f, 1.0f), true},     // off to the side, within the wide view
            {Vector3(0.0f, -10.0f, 0.0f), false},    // ahead of the driver: behind the mirror's eye
            {Vector3(60.0f, 20.0f, 0.0f), false},    // far out to the side
            {Vector3(0.0f, 40.0f, 30.0f), false},    // above the view
            {Vector3(0.0f, 400.0f, 0.0f), false},    // beyond the far plane
        };
        std::vector<Node*> nodes;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            nodes.push_back(new Node());
            mirror.SetCar(int(i), nodes.back(), cases[i].position, Quaternion());
        }
        mirror.SetOwnSlot(11);
        mirror.ShowCars();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(nodes[i]->IsVisible(), cases[i].shown) << i;
            EXPECT_EQ(mirror.IsCarShown(int(i)), cases[i].shown) << i;
        }
        // A car that drives into the view shows again.
        mirror.SetCar(2, nodes[2], Vector3(0.0f, 20.0f, 0.0f), Quaternion());
        mirror.ShowCars();
        EXPECT_TRUE(nodes[2]->IsVisible());
        for (Node* node : nodes)
            node->Release();
    }
    camera->Release();
    if (ownSdk)
        ReleasePhysicsSdk();
}

}  // namespace
