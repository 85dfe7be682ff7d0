#pragma once
// Helpers shared by the physics layer's tests: a memory stream, a scene fixture and builders of
// common actors.

#include "platform/Physics.h"
#include "platform/PhysicsStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// A PhysicsStream over a byte vector: stores append, reads consume from the front.
class MemoryStream final : public PhysicsStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}

    std::uint8_t ReadByte() override { return Read<std::uint8_t>(); }
    std::uint16_t ReadWord() override { return Read<std::uint16_t>(); }
    std::uint32_t ReadDword() override { return Read<std::uint32_t>(); }
    float ReadFloat() override { return Read<float>(); }
    double ReadDouble() override { return Read<double>(); }
    void ReadBuffer(void* destination, std::uint32_t size) override
    {
        if (failed || bytes.size() - position < size) {
            failed = true;
            return;
        }
        std::memcpy(destination, bytes.data() + position, size);
        position += size;
    }
    PhysicsStream& StoreByte(std::uint8_t v) override { return Store(v); }
    PhysicsStream& StoreWord(std::uint16_t v) override { return Store(v); }
    PhysicsStream& StoreDword(std::uint32_t v) override { return Store(v); }
    PhysicsStream& StoreFloat(float v) override { return Store(v); }
    PhysicsStream& StoreDouble(double v) override { return Store(v); }
    PhysicsStream& StoreBuffer(const void* source, std::uint32_t size) override
    {
        const auto* b = static_cast<const std::uint8_t*>(source);
        bytes.insert(bytes.end(), b, b + size);
        return *this;
    }
    bool ReadFailed() const override { return failed; }

    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    bool failed = false;

private:
    template <typename T>
    T Read()
    {
        T value{};
        ReadBuffer(&value, sizeof value);
        return value;
    }
    template <typename T>
    PhysicsStream& Store(T value)
    {
        return StoreBuffer(&value, sizeof value);
    }
};

inline PhysicsPose PoseAt(float x, float y, float z)
{
    PhysicsPose pose = kPhysicsIdentityPose;
    pose.position = {x, y, z};
    return pose;
}

inline ActorShapeDesc BoxShape(float hx, float hy, float hz, std::uint32_t group = 0)
{
    ActorShapeDesc desc;
    desc.type = PhysicsShapeType::Box;
    desc.halfExtents = {hx, hy, hz};
    desc.group = group;
    return desc;
}

inline ActorShapeDesc SphereShape(float radius, std::uint32_t group = 0)
{
    ActorShapeDesc desc;
    desc.type = PhysicsShapeType::Sphere;
    desc.radius = radius;
    desc.group = group;
    return desc;
}

// A grid of 2 x n x n triangles over [-size, size]^2 at height z, cooked and created.
inline TriangleMesh* MakeGroundMesh(PhysicsSdk& sdk, int n, float size, float z)
{
    std::vector<float> points;
    std::vector<std::uint32_t> triangles;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            points.push_back(-size + 2 * size * float(i) / float(n));
            points.push_back(-size + 2 * size * float(j) / float(n));
            points.push_back(z);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            std::uint32_t a = std::uint32_t(j * (n + 1) + i), b = a + 1, c = a + std::uint32_t(n + 1), d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    }
    TriangleMeshDesc desc;
    desc.pointCount = std::uint32_t(points.size() / 3);
    desc.points = points.data();
    desc.triangleCount = std::uint32_t(triangles.size() / 3);
    desc.triangles = triangles.data();
    MemoryStream cooked;
    if (!CookTriangleMesh(desc, cooked))
        return nullptr;
    return sdk.CreateTriangleMesh(cooked);
}

// An SDK and one scene with the program's settings, released with the fixture.
class PhysicsSceneTest : public testing::Test {
protected:
    void SetUp() override
    {
        sdk.reset(NewPhysicsSdk());
        ASSERT_NE(sdk, nullptr);
        scene = sdk->CreateScene(PhysicsSceneDesc{});
        ASSERT_NE(scene, nullptr);
    }

    RigidActor* AddStatic(const PhysicsPose& pose, const ActorShapeDesc& shape)
    {
        ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        return scene->CreateActor(desc);
    }

    RigidActor* AddDynamic(const PhysicsPose& pose, const ActorShapeDesc& shape, float mass = 1.0f)
    {
        BodyDesc body;
        body.mass = mass;
        return AddDynamic(pose, shape, body);
    }

    RigidActor* AddDynamic(const PhysicsPose& pose, const ActorShapeDesc& shape, const BodyDesc& body)
    {
        ActorDesc desc;
        desc.globalPose = pose;
        desc.body = &body;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        return scene->CreateActor(desc);
    }

    void Step(int count, float seconds = 0.005f)
    {
        for (int i = 0; i < count; ++i)
            scene->Simulate(seconds);
    }

    std::unique_ptr<PhysicsSdk> sdk;
    PhysicsScene* scene = nullptr;
};
