// What the car simulation needs of a dynamic entity's body: a centre of mass away from the
// actor frame, forces that act for one step and wake the body, the 7 rad/s limit, and car casts
// that leave out the casting car.

#include "WorldTestSupport.h"

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CarBodyTest : public WorldTest {
protected:
    // A car-sized dynamic body in the air, gravity off, as the car simulation sets it up.
    Entity* AddCarBody(const Vector3& position)
    {
        Entity* car = env->CreateEntity(kEntityDynamic);
        car->AddBoxShape(Matrix4::Identity(), Vector3{0.9f, 2.2f, 0.5f});
        car->GetActor()->SetMass(1000.0f, Vector3{2000.0f, 500.0f, 2200.0f});
        car->GetActor()->SetGravityEnabled(false);
        car->SetPosition(position);
        return car;
    }
};

TEST_F(CarBodyTest, CentreOfMassOffsetTurnsTheFrameOriginAboutIt)
{
    Entity* car = AddCarBody(Vector3{0.0f, 0.0f, 10.0f});
    PhysicsActor* actor = car->GetActor();
    actor->SetCenterOfMassOffset(Vector3{0.0f, 0.3f, 0.0f});
    actor->SetAngularVelocity(Vector3{0.0f, 0.0f, 1.0f});
    actor->SetLinearVelocity(Vector3{});
    // The origin lies 0.3 m behind the centre: turning left it moves to the right.
    ExpectNear(actor->GetWorldPointVelocity(actor->GetPosition()), Vector3{0.3f, 0.0f, 0.0f}, 1e-5f);
    ExpectNear(actor->GetPointVelocity(Vector3{}), Vector3{0.3f, 0.0f, 0.0f}, 1e-5f);

    // New shapes from the node keep the offset.
    auto* node = new TestNode();
    node->Physics().shapes.push_back(CreateMeshShape(kShapeBox));
    node->Physics().box = BoundingBox{Vector3{-0.9f, -2.2f, 0.3f}, Vector3{0.9f, 2.2f, 1.3f}};
    car->SetNode(node);
    node->Release();
    car->ClearShapes();
    car->CreateShapesFromNode();
    ASSERT_EQ(car->GetMainActor()->GetShapeCount(), 1);
    ExpectNear(actor->GetCenterOfMassPosition() - actor->GetPosition(), Vector3{0.0f, 0.3f, 0.0f}, 1e-5f);
    actor->SetAngularVelocity(Vector3{0.0f, 0.0f, 1.0f});
    actor->SetLinearVelocity(Vector3{});
    ExpectNear(actor->GetPointVelocity(Vector3{}), Vector3{0.3f, 0.0f, 0.0f}, 1e-5f);
}

TEST_F(CarBodyTest, ForceActsForOneStepOnly)
{
    Entity* car = AddCarBody(Vector3{0.0f, 0.0f, 10.0f});
    PhysicsActor* actor = car->GetActor();
    for (int step = 0; step < 200; ++step) {
        actor->AddForce(Vector3{1000.0f, 0.0f, 0.0f});
        env->StepPhysics();
    }
    EXPECT_NEAR(actor->GetLinearVelocity().x, 1.0f, 1e-4f);
    for (int step = 0; step < 100; ++step)
        env->StepPhysics();
    EXPECT_NEAR(actor->GetLinearVelocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(actor->GetLinearVelocity().z, 0.0f, 1e-6f);
}

TEST_F(CarBodyTest, AngularSpeedNeverPassesSevenRadiansPerSecond)
{
    Entity* car = AddCarBody(Vector3{0.0f, 0.0f, 10.0f});
    PhysicsActor* actor = car->GetActor();
    for (int step = 0; step < 200; ++step) {
        actor->AddTorque(Vector3{0.0f, 1e6f, 1e6f});
        env->StepPhysics();
        ASSERT_LE(Length(actor->GetAngularVelocity()), 7.0f + 1e-4f) << step;
    }
    EXPECT_NEAR(Length(actor->GetAngularVelocity()), 7.0f, 1e-3f);
}

TEST_F(CarBodyTest, BodyRestingTenSecondsAnswersTheNextForce)
{
    AddGround();
    Entity* car = AddCarBody(Vector3{0.0f, 0.0f, 0.5f});
    PhysicsActor* actor = car->GetActor();
    for (int step = 0; step < 2000; ++step)
        env->StepPhysics();
    EXPECT_TRUE(car->GetMainActor()->IsSleeping());
    actor->AddForce(Vector3{0.0f, 5000.0f, 0.0f});
    env->StepPhysics();
    EXPECT_NEAR(actor->GetLinearVelocity().y, 5000.0f / 1000.0f * 0.005f, 1e-4f);
}

TEST_F(CarBodyTest, CarCastLeavesOutTheCastingCar)
{
    AddGround(50.0f);
    Entity* self = AddCarBody(Vector3{0.0f, 0.0f, 1.0f});
    Entity* other = AddCarBody(Vector3{0.0f, 10.0f, 1.0f});
    other->GetActor()->SetLinearVelocity(Vector3{0.0f, 4.0f, 0.0f});
    const Vector3 behind{0.0f, -5.0f, 1.0f};
    DynamicRayHit hit;
    ASSERT_TRUE(env->CastCars(behind, Vector3{0.0f, 1.0f, 0.0f}, 50.0f, &hit));
    EXPECT_NEAR(hit.distance, 5.0f - 2.2f, 1e-3f);
    EXPECT_NEAR(hit.velocity.y, 0.0f, 1e-5f);
    ASSERT_TRUE(env->CastCars(behind, Vector3{0.0f, 1.0f, 0.0f}, 50.0f, &hit, self));
    EXPECT_NEAR(hit.distance, 15.0f - 2.2f, 1e-3f);
    EXPECT_NEAR(hit.velocity.y, 4.0f, 1e-5f);
    EXPECT_FALSE(env->CastCars(behind, Vector3{0.0f, 1.0f, 0.0f}, 10.0f, &hit, self));
}

}  // namespace
