// Costs of the physics layer: one 5 ms step of a race-sized world and ray casts against a course.

#include "platform/Physics.h"
#include "render/UserStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kGridCells = 224;       // 2 x 224^2 = 100,352 triangles
constexpr float kCellSize = 1.5f;     // m
constexpr float kStep = 0.005f;       // s
constexpr int kCars = 8;
constexpr int kEffectsBodies = 8;

float TerrainHeight(float x, float y) { return 0.4f * std::sin(x * 0.11f) * std::cos(y * 0.07f) + 0.05f * std::sin(x * 1.3f + y); }

PhysicsPose At(float x, float y, float z)
{
    PhysicsPose pose = kPhysicsIdentityPose;
    pose.position = {x, y, z};
    return pose;
}

// A course of 100,000 triangles, eight car-sized bodies driving on it and eight bodies in a
// scene without collisions.
struct RaceWorld {
    RaceWorld()
    {
        sdk.reset(NewPhysicsSdk());
        scene = sdk->CreateScene(PhysicsSceneDesc{});
        PhysicsSceneDesc effectsDesc;
        effectsDesc.collisionDetection = false;
        effects = sdk->CreateScene(effectsDesc);

        std::vector<float> points;
        std::vector<std::uint32_t> triangles;
        const float half = kGridCells * kCellSize / 2;
        for (int j = 0; j <= kGridCells; ++j) {
            for (int i = 0; i <= kGridCells; ++i) {
                float x = -half + float(i) * kCellSize, y = -half + float(j) * kCellSize;
                points.insert(points.end(), {x, y, TerrainHeight(x, y)});
            }
        }
        for (int j = 0; j < kGridCells; ++j) {
            for (int i = 0; i < kGridCells; ++i) {
                std::uint32_t a = std::uint32_t(j * (kGridCells + 1) + i), b = a + 1, c = a + kGridCells + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, b, d, a, d, c});
            }
        }
        TriangleMeshDesc meshDesc;
        meshDesc.pointCount = std::uint32_t(points.size() / 3);
        meshDesc.points = points.data();
        meshDesc.triangleCount = std::uint32_t(triangles.size() / 3);
        meshDesc.triangles = triangles.data();
        UserStream cooked;
        CookTriangleMesh(meshDesc, cooked);
        UserStream in(cooked.GetBuffer(), cooked.GetLength());
        TriangleMesh* mesh = sdk->CreateTriangleMesh(in);
        ActorShapeDesc course;
        course.type = PhysicsShapeType::TriangleMesh;
        course.triangleMesh = mesh;
        ActorDesc courseDesc;
        courseDesc.shapes = &course;
        courseDesc.shapeCount = 1;
        scene->CreateActor(courseDesc);

        ActorShapeDesc parts[3];
        parts[0].type = PhysicsShapeType::Box;
        parts[0].halfExtents = {0.9f, 2.1f, 0.3f};
        parts[0].localPose = At(0, 0, 0.6f);
        for (int side = 0; side < 2; ++side) {
            parts[1 + side].type = PhysicsShapeType::Capsule;
            parts[1 + side].radius = 0.3f;
            parts[1 + side].height = 3.0f;
            parts[1 + side].localPose = At(side ? 0.7f : -0.7f, 0, 0.3f);
        }
        BodyDesc body;
        body.mass = 1200.0f;
        body.massSpaceInertia = {2000.0f, 500.0f, 2200.0f};
        body.massLocalPosition = {0, 0.1f, 0.35f};
        for (int i = 0; i < kCars; ++i) {
            ActorDesc car;
            car.body = &body;
            car.shapes = parts;
            car.shapeCount = 3;
            float x = -30.0f + 8.0f * float(i);
            car.globalPose = At(x, 0, TerrainHeight(x, 0) + 0.5f);
            cars.push_back(scene->CreateActor(car));
        }
        ActorShapeDesc ghost = parts[0];
        BodyDesc floating;
        floating.flags = kBodyDisableGravity;
        for (int i = 0; i < kEffectsBodies; ++i) {
            ActorDesc desc;
            desc.body = &floating;
            desc.shapes = &ghost;
            desc.shapeCount = 1;
            desc.globalPose = At(-30.0f + 8.0f * float(i), 5, 1);
            effects->CreateActor(desc)->SetLinearVelocity({0, 0.5f, 0});
        }
        // Settle on the course.
        for (int i = 0; i < 200; ++i)
            Step();
    }

    // Drives every car on a circle (a force that turns with time keeps them moving and awake),
    // then steps both scenes.
    void Step()
    {
        time += kStep;
        for (std::size_t i = 0; i < cars.size(); ++i) {
            float angle = 0.5f * time + float(i);
            cars[i]->AddForce({9000.0f * std::cos(angle), 9000.0f * std::sin(angle), 0});
        }
        scene->Simulate(kStep);
        effects->Simulate(kStep);
    }

    std::unique_ptr<PhysicsSdk> sdk;
    PhysicsScene* scene = nullptr;
    PhysicsScene* effects = nullptr;
    std::vector<RigidActor*> cars;
    float time = 0.0f;
};

void BM_RaceStep(benchmark::State& state)
{
    RaceWorld world;
    for (auto _ : state)
        world.Step();
    state.counters["speed_m_s"] = std::sqrt(world.cars[0]->GetLinearVelocity().x * world.cars[0]->GetLinearVelocity().x +
                                            world.cars[0]->GetLinearVelocity().y * world.cars[0]->GetLinearVelocity().y);
    state.counters["height_m"] = world.cars[0]->GetGlobalPosition().z;
}
BENCHMARK(BM_RaceStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_ThousandCourseRays(benchmark::State& state)
{
    RaceWorld world;
    std::vector<PhysicsVec3> origins;
    for (int i = 0; i < 1000; ++i) {
        float x = std::fmod(float(i) * 37.1f, 300.0f) - 150.0f, y = std::fmod(float(i) * 71.3f, 300.0f) - 150.0f;
        origins.push_back({x, y, 3.0f});
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const PhysicsVec3& origin : origins) {
            PhysicsRayHit hit;
            hits += world.scene->RaycastClosestShape(origin, {0, 0, -1}, kStaticShapes, ~0u, 10.0f, &hit) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_ThousandCourseRays)->Unit(benchmark::kMicrosecond);

// The reference of the platform notes: eight boxes on a ground box.
void BM_EightBoxesStep(benchmark::State& state)
{
    std::unique_ptr<PhysicsSdk> sdk(NewPhysicsSdk());
    PhysicsScene* scene = sdk->CreateScene(PhysicsSceneDesc{});
    ActorShapeDesc ground;
    ground.type = PhysicsShapeType::Box;
    ground.halfExtents = {20, 20, 1};
    ActorDesc groundDesc;
    groundDesc.globalPose = At(0, 0, -1);
    groundDesc.shapes = &ground;
    groundDesc.shapeCount = 1;
    scene->CreateActor(groundDesc);
    ActorShapeDesc box;
    box.type = PhysicsShapeType::Box;
    box.halfExtents = {0.5f, 0.5f, 0.5f};
    BodyDesc body;
    std::vector<RigidActor*> boxes;
    for (int i = 0; i < 8; ++i) {
        ActorDesc desc;
        desc.body = &body;
        desc.shapes = &box;
        desc.shapeCount = 1;
        desc.globalPose = At(float(i % 4) * 1.5f, float(i / 4) * 1.5f, 0.5f);
        boxes.push_back(scene->CreateActor(desc));
    }
    for (auto _ : state) {
        for (RigidActor* b : boxes)
            b->WakeUp();
        scene->Simulate(kStep);
    }
}
BENCHMARK(BM_EightBoxesStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
