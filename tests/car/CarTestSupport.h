#pragma once
// Helpers of the car tests: the project's own data (Asset/Data) as the data root with the physics
// SDK for a test suite, the sample car's parameter block, and the sample car on a stand-in body
// over a level ground for the model's own tests (no physics engine involved).

#include "StandInBody.h"
#include "tests/support/TestPaths.h"

#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "tools/carsupport/SampleCar.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "tests/support/LogCapture.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cmath>

// The data root of Asset/Data and the physics SDK, made once for the suite.
class CarDataTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
    }
    static void TearDownTestSuite()
    {
        ReleasePhysicsSdk();
        DestroyDataRoot();
    }
};

inline CarPhysicsParams SampleParams()
{
    CarPhysicsParams params;
    BuildSampleCarParams(params);
    return params;
}

// The sample car on a StandInActor: every step the model's forces move the body, whose pose the
// next computation reads, over a PlaneGround at z = 0.
class StandInCar {
public:
    explicit StandInCar(const CarPhysicsParams& carParams = SampleParams()) : params(carParams)
    {
        actor.SetActor(&body);
        actor.SetCenterOfMassOffset(params.cgPosition);
        Place(Vector3{0, 0, 0}, 0.0f);
    }

    // Body frame origin at position, moving forwards at speed, a new simulator state.
    void Place(const Vector3& position, float speed, int gear = 1)
    {
        body.position = position;
        body.orientation = Quaternion::Identity();
        body.rotation = Matrix3::Identity();
        body.velocity = Vector3{0, speed, 0};
        body.angularVelocity = Vector3{};
        simulator.Init(&actor, &params, gear, 1000.0f, kDefaultStepMs);
        // The model's tests turn the wheels themselves; the steering aid has tests of its own.
        simulator.SetSteerAidLevel(0);
        for (int i = 0; i < kWheelCount; ++i)
            simulator.SetWheelAngularSpeed(i, speed / params.tire[i].radius);
    }

    // One controller step: forces, the body moved by them, the simulator's step.
    void StepOnce()
    {
        simulator.ComputeForces(forces);
        if (!forces.atRest) {
            actor.AddForce(forces.force);
            actor.AddTorque(forces.torque);
        } else {
            body.velocity = body.angularVelocity = Vector3{};
        }
        body.Integrate(kSeconds);
        simulator.Step(kSeconds, forces, ground);
    }

    static constexpr float kSeconds = 0.005f;

    CarPhysicsParams params;
    StandInActor body;
    PhysicsActor actor;
    ClientSimulator simulator;
    PlaneGround ground{0.0f, kSurfaceRoad};
    CarForces forces{};
};
