#pragma once
// Helpers of the world tests: the process's SDK and one environment per test, a scene-graph
// node stand-in with physics data, and a log catcher.

#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include "core/Log.h"
#include "tests/support/LogCapture.h"
#include "platform/Physics.h"
#include "render/MeshShape.h"
#include "render/NodePhysicsData.h"
#include "render/NodePhysicsLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A node with a local transform, optional physics data and children (one reference each).
class TestNode final : public NodePhysicsLink {
public:
    ~TestNode() override
    {
        for (TestNode* child : children)
            child->Release();
        delete physics;
    }
    const Matrix4& GetLocalTransform() const override { return local; }
    NodePhysicsData* GetPhysicsData() const override { return physics; }
    int GetChildCount() const override { return int(children.size()); }
    NodePhysicsLink* GetChild(int index) const override { return children[std::size_t(index)]; }

    TestNode* AddChild()
    {
        children.push_back(new TestNode());
        return children.back();
    }
    NodePhysicsData& Physics()
    {
        if (!physics)
            physics = new NodePhysicsData();
        return *physics;
    }

    Matrix4 local = Matrix4::Identity();
    NodePhysicsData* physics = nullptr;
    std::vector<TestNode*> children;
};

// The process's SDK and one environment, as a scene has them.
class WorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreatePhysicsSdk());
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        env->SetPhysicsStep(5);
    }
    void TearDown() override
    {
        SceneEnv::Destroy(env);
        ReleasePhysicsSdk();
    }

    // Runs frames of the given length the way a scene's update does.
    void Frame(int ms)
    {
        env->AdvanceTime(ms);
        while (env->NeedsStep())
            env->StepPhysics();
        env->InterpolateEntities();
    }

    // A static ground entity: a box whose top is at z = 0.
    Entity* AddGround(float halfSize = 10.0f)
    {
        Entity* ground = env->CreateEntity(1);
        ground->AddBoxShape(Matrix4::FromPose(Vector3{0, 0, -1}, Quaternion{1, 0, 0, 0}), Vector3{halfSize, halfSize, 1});
        return ground;
    }

    SceneEnv* env = nullptr;
};

inline float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
