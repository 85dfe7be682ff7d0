/*
 * Checks how an entity ties together a scene node, its physics actors, its drawn pose and its
 * sounds. Shape descriptions go into a node and from there onto the entity's actors, where shape
 * counts and downward rays tell whether they arrived. Pose tests set or step the body, blend the
 * last two states with Interpolate and read the matrix used for drawing; their numbers rest on a
 * step of 0.005 s. Where a test releases a node it has handed over, the entity's own reference
 * keeps that node alive.
 */
#include "WorldTestSupport.h"

#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "device/SoundFile.h"
#include "platform/AudioDevice.h"

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

Matrix4 At(float x, float y, float z) { return Matrix4::FromPose(Vector3{x, y, z}, Quaternion{1, 0, 0, 0}); }

// The distance a downward ray from (x, y, 20) travels to the first static shape, or -1.
float DropRay(SceneEnv* env, float x, float y)
{
    PhysicsRayHit hit;
    // A miss cannot be mistaken for a hit: the ray starts at z = 20 and runs down, so a hit
    // returns 0 or more.
    if (!env->GetMainScene()->RaycastClosestShape({x, y, 20}, {0, 0, -1}, kStaticShapes, ~0u, 100, &hit))
        return -1;
    return 20 - hit.point.z;
}

// Builds a flat square of 2 by 2 at z = 0 from two triangles, both counterclockwise seen from
// above. The description holds a bare pointer into storage, so the caller must keep that vector
// alive and unchanged while the description is in use.
PhysicsShapeDesc CookedGrid(std::vector<std::uint8_t>& storage, std::uint32_t surface)
{
    std::vector<Vector3> points = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    EXPECT_TRUE(CookTriangleMeshData(points, {0, 1, 3, 0, 3, 2}, storage));
    PhysicsShapeDesc desc;
    desc.type = kShapeTriangleMesh;
    desc.flag = surface;
    desc.data = storage.data();
    desc.dataSize = std::uint32_t(storage.size());
    return desc;
}

// On this type 1 entity the box and the sphere share the main actor while the triangle mesh gets
// an extra one, so three shapes end up as 2 + 1.
TEST_F(WorldTest, StaticEntityKeepsBoxesOnOneActorAndMeshesOnTheirOwn)
{
    std::vector<std::uint8_t> cooked;
    PhysicsDataDesc desc;
    desc.shapes.resize(3);
    desc.shapes[0].type = kShapeBox;
    desc.shapes[1].type = kShapeSphere;
    desc.shapes[2] = CookedGrid(cooked, 3);
    auto* node = new TestNode();
    node->Physics().SetFromDesc(desc);
    node->Physics().box = BoundingBox{{0, 0, 0}, {2, 4, 2}};

    Entity* entity = env->CreateEntity(1);
    entity->SetNode(node);
    node->Release();
    entity->CreateShapesFromNode();
    ASSERT_NE(entity->GetMainActor(), nullptr);
    EXPECT_EQ(entity->GetMainActor()->GetShapeCount(), 2);
    ASSERT_EQ(entity->GetExtraActors().size(), 1u);
    EXPECT_EQ(entity->GetExtraActors()[0]->GetShapeCount(), 1);
    EXPECT_EQ(entity->GetExtraActors()[0]->GetUserData(), entity);
    auto* mesh = static_cast<TriMeshShape*>(node->Physics().shapes[2]);
    EXPECT_EQ(mesh->owner, node);
    EXPECT_EQ(entity->GetExtraActors()[0]->GetShape(0)->GetUserData(), mesh);

    // The box of type 1: half extents (1, 2, 0.6) centred at (1, 2, 1), so its top is at 1.6;
    // the sphere sits at the node's origin with the half diagonal, sqrt(6), as its radius.
    PhysicsPose boxPose = entity->GetMainActor()->GetShape(0)->GetLocalPose();
    EXPECT_EQ(boxPose.position.x, 1.0f);
    EXPECT_EQ(boxPose.position.y, 2.0f);
    EXPECT_EQ(boxPose.position.z, 1.0f);
    // The two rays are placed to meet one shape each. At (1.9, 3.9) the sphere is out of reach,
    // 4.3 away in plan, so the box top answers; at (-2, 0) box and mesh are missed and the
    // sphere's surface is sqrt(6 - 4) high.
    EXPECT_NEAR(DropRay(env, 1.9f, 3.9f), 20 - 1.6f, 1e-3f);
    EXPECT_NEAR(DropRay(env, -2.0f, 0.0f), 20 - std::sqrt(2.0f), 5e-3f);

    entity->SetCollisionGroup(6);
    EXPECT_EQ(entity->GetMainActor()->GetShape(1)->GetGroup(), 6u);
    EXPECT_EQ(entity->GetExtraActors()[0]->GetShape(0)->GetGroup(), 6u);
}

TEST_F(WorldTest, DynamicEntityPutsItsMeshOnItsBody)
{
    std::vector<std::uint8_t> cooked;
    PhysicsDataDesc desc;
    desc.shapes.push_back(CookedGrid(cooked, 1));
    auto* node = new TestNode();
    node->Physics().SetFromDesc(desc);
    Entity* entity = env->CreateEntity(kEntityDynamic);
    entity->SetNode(node);
    node->Release();
    entity->CreateShapesFromNode();
    EXPECT_EQ(entity->GetMainActor()->GetShapeCount(), 1);
    EXPECT_TRUE(entity->GetExtraActors().empty());

    entity->ClearShapes();
    EXPECT_EQ(entity->GetMainActor()->GetShapeCount(), 0);
}

// Box shapes take the product of the node transforms: root (10, 0, 0) and child (0, 5, 0) put the
// child's box at (10, 5, 0). The capsule uses the position in its own description instead. The box
// below bare is not reached, which leaves three shapes.
TEST_F(WorldTest, NodeShapesFollowTheNodeTransformsButCapsulesTheirOwn)
{
    auto* root = new TestNode();
    root->local = At(10, 0, 0);
    root->Physics().box = BoundingBox{{-1, -1, -1}, {1, 1, 1}};
    PhysicsDataDesc boxDesc;
    boxDesc.shapes.resize(1);
    boxDesc.shapes[0].type = kShapeBox;
    root->Physics().SetFromDesc(boxDesc);
    TestNode* child = root->AddChild();
    child->local = At(0, 5, 0);
    child->Physics().box = BoundingBox{{-1, -1, -1}, {1, 1, 1}};
    PhysicsDataDesc capsuleDesc;
    capsuleDesc.shapes.resize(2);
    capsuleDesc.shapes[0].type = kShapeBox;
    capsuleDesc.shapes[1].type = kShapeCapsule;
    capsuleDesc.shapes[1].radius = 0.5f;
    capsuleDesc.shapes[1].height = 1.0f;
    capsuleDesc.shapes[1].position = {-20, 0, 0};
    child->Physics().SetFromDesc(capsuleDesc);
    // A child without physics data hides its own children from the shapes.
    TestNode* bare = root->AddChild();
    bare->AddChild()->Physics().SetFromDesc(boxDesc);

    Entity* entity = env->CreateEntity(1);
    entity->SetNode(root);
    root->Release();
    entity->CreateShapesFromNode();
    EXPECT_EQ(entity->GetMainActor()->GetShapeCount(), 3);
    EXPECT_NEAR(DropRay(env, 10, 0), 20 - 0.6f, 1e-3f);   // root box: z half 0.6
    EXPECT_NEAR(DropRay(env, 10, 5), 20 - 0.6f, 1e-3f);   // child box, moved by both nodes
    // The top lies at the radius alone, so the capsule is lying down; upright, part of its height
    // would be added.
    EXPECT_NEAR(DropRay(env, -20, 0), 20 - 0.5f, 1e-3f);  // capsule at its own place
    EXPECT_EQ(DropRay(env, -10, 0), -1.0f);
}

TEST_F(WorldTest, SetPositionDrawsAtOnceAndInterpolationBlendsStates)
{
    Entity* body = env->CreateEntity(kEntityDynamic);
    body->AddSphereShape(Matrix4::Identity(), 0.5f);
    body->GetActor()->SetGravityEnabled(false);
    body->SetPosition(Vector3{1, 2, 3});
    EXPECT_EQ(body->GetWorldMatrix().m[12], 1.0f);
    EXPECT_EQ(body->GetWorldMatrix().m[13], 2.0f);
    EXPECT_EQ(body->GetWorldMatrix().m[14], 3.0f);

    body->GetActor()->SetLinearVelocity(Vector3{2, 0, 0});
    env->StepPhysics();  // the pose before the step is kept as the previous one
    body->Interpolate(0.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 1.0f);
    body->Interpolate(0.5f);
    // One step moves the body 2 * 0.005 = 0.01, from 1 to 1.01, so halfway is 1.005.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 1.005f);
    body->Interpolate(1.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, body->GetActor()->GetPosition().x);

    // A teleport leaves nothing of the old place to interpolate from.
    body->SetPosition(Vector3{-5, 0, 0});
    // SetPosition has to replace the previous state too: a blend with the old x near 1 would land
    // near -2.
    body->Interpolate(0.5f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, -5.0f);
    EXPECT_FLOAT_EQ(body->GetWorldMatrix().m[12], -5.0f);

    const float h = std::sqrt(0.5f);
    body->SetOrientation(Quaternion{h, 0, 0, h});
    EXPECT_NEAR(body->GetWorldMatrix().m[1], 1.0f, 1e-6f);  // x axis turned onto y
    body->GetActor()->SetAngularVelocity(Vector3{0, 0, 2});
    env->StepPhysics();
    body->Interpolate(0.5f);
    const Quaternion& q = body->GetOrientation();
    // The step turns the body by 2 * 0.005 = 0.01 rad, and half of that is added to the quarter
    // turn. About z the angle is twice atan2(z, w).
    EXPECT_NEAR(2 * std::atan2(q.z, q.w), 3.14159265f / 2 + 0.005f, 1e-4f);
}

// The bad value is kept out of the drawn matrix but stays in the stored position. Checking for 4
// first shows that the later 0 is a reset.
TEST_F(WorldTest, NonFinitePoseDrawsWithTheIdentity)
{
    LogCapture log;
    Entity* prop = env->CreateEntity(1);
    prop->SetPosition(Vector3{4, 0, 0});
    EXPECT_EQ(prop->GetWorldMatrix().m[12], 4.0f);
    prop->SetPosition(Vector3{std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_EQ(prop->GetWorldMatrix().m[12], 0.0f);
    EXPECT_EQ(prop->GetWorldMatrix().m[0], 1.0f);
    EXPECT_TRUE(std::isnan(prop->GetPosition().x));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Entity::Interpolate Non-finite position or orientation");
}

// SetNode returns the count left on the node it lets go of, or 0 if there was none. Setting the
// same node gives 2 + 1 - 1 = 2, as the new reference is taken before the old one is dropped; the
// other order could destroy a node that the entity alone holds.
TEST_F(WorldTest, SettingTheSameNodeKeepsItAlive)
{
    auto* node = new TestNode();
    Entity* entity = env->CreateEntity(1);
    EXPECT_EQ(entity->SetNode(node), 0);
    EXPECT_EQ(node->RefCount(), 2);
    EXPECT_EQ(entity->SetNode(node), 2);
    EXPECT_EQ(entity->GetNode(), node);
    EXPECT_EQ(entity->SetNode(nullptr), 1);
    EXPECT_EQ(entity->GetNode(), nullptr);
    EXPECT_EQ(node->Release(), 0);
}

TEST_F(WorldTest, EntitiesGetTheContactsOfTheLastStepOnly)
{
    Entity* ground = AddGround();
    Entity* box = env->CreateEntity(kEntityDynamic);
    box->AddBoxShape(Matrix4::Identity(), Vector3{0.5f, 0.5f, 0.5f});
    // With a half height of 0.5 the underside starts at z = 0, so a single step is enough for a
    // contact.
    box->SetPosition(Vector3{0, 0, 0.5f});
    env->EnableContactReport(box, ground);
    env->StepPhysics();
    EXPECT_FALSE(box->GetContacts().empty());
    env->ClearContacts();
    EXPECT_TRUE(box->GetContacts().empty());
    EXPECT_TRUE(env->GetContactPairs().empty());
    // Removing the ground wakes the box and leaves no report behind.
    env->RemoveEntity(ground);
    env->StepPhysics();
    EXPECT_TRUE(env->GetContactPairs().empty());
    EXPECT_LT(box->GetActor()->GetLinearVelocity().z, 0.0f);
}

TEST_F(WorldTest, PutToSleepStopsTheBody)
{
    Entity* body = env->CreateEntity(kEntityDynamic);
    body->AddSphereShape(Matrix4::Identity(), 0.5f);
    body->GetActor()->SetLinearVelocity(Vector3{1, 0, 0});
    // Awake, the body would travel 1 * 0.005 = 0.005 along x in the step; asleep it stays at
    // exactly 0.
    body->PutToSleep();
    EXPECT_TRUE(body->GetMainActor()->IsSleeping());
    env->StepPhysics();
    EXPECT_EQ(body->GetActor()->GetPosition().x, 0.0f);
}

}  // namespace

namespace {

// Of the five entities, bare drops out for want of a node and replayCar for its type 6; the other
// three come in order of creation.
TEST_F(WorldTest, DrawnEntitiesHaveANodeAndLiveOutsideTheEffectsScene)
{
    auto* node = new TestNode();
    Entity* world = env->CreateEntity(1);
    Entity* replayCar = env->CreateEntity(6);
    Entity* courseObject = env->CreateEntity(10);
    Entity* bare = env->CreateEntity(1);
    Entity* tagged = env->CreateEntity(2);
    for (Entity* e : {world, replayCar, courseObject, tagged})
        e->SetNode(node);
    node->Release();
    (void)bare;
    tagged->SetPassTag(3);
    world->SetPosition(Vector3{1, 0, 0});
    Matrix4 view = Matrix4::FromPose(Vector3{0, 0, -10}, Quaternion{1, 0, 0, 0});

    std::vector<Entity*> drawn;
    std::vector<float> depth;
    env->ForEachSubmitted(view, [&](Entity& e, const Matrix4& modelView) {
        drawn.push_back(&e);
        depth.push_back(modelView.m[14]);
    });
    EXPECT_EQ(drawn, (std::vector<Entity*>{world, courseObject, tagged}));
    EXPECT_EQ(depth[0], -10.0f);

    drawn.clear();
    // The third argument narrows the pass to entities with that tag; without it, tagged is drawn
    // along with the others.
    env->ForEachSubmitted(view, [&](Entity& e, const Matrix4&) { drawn.push_back(&e); }, 3);
    EXPECT_EQ(drawn, (std::vector<Entity*>{tagged}));
}

// Sounds given to an entity: placed with the drawn pose and the body's velocity at every
// interpolation, and destroyed with the entity (a playing one lets its voice go).
class EntitySoundTest : public WorldTest {
protected:
    // Writes a small resource tree, then starts the resource manager, the data root and the audio
    // that rely on it. An older tree is removed first so that no stale file is picked up. The
    // sound is 2205 silent 16-bit mono samples, 0.1 s at 22050 Hz, and loops so that its voice
    // does not run out during a test.
    void SetUp() override
    {
        WorldTest::SetUp();
        namespace fs = std::filesystem;
        fs::remove_all("entity_sound");
        fs::create_directories("entity_sound/Resource/Sound");
        fs::create_directories("entity_sound/Resource/Data");
        std::vector<unsigned char> file(SoundFile::kHeaderSize + 2 * 2205, 0);
        WriteSoundFileHeader(file.data(), 22050, 16, 1, 2 * 2205);
        std::ofstream("entity_sound/Resource/Sound/hum.snd", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        std::ofstream("entity_sound/Resource/Data/sound.g") << "hum\n    looping true\n    assets\n        Sound/hum.snd\n";
        CreateResourceManager("entity_sound/Resource");
        CreateDataRoot("entity_sound/Resource/Data");
        ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(22050)));
    }
    // Takes things down in the reverse order of SetUp, so that nothing outlives the service it was
    // built on.
    void TearDown() override
    {
        WorldTest::TearDown();  // the entities and their sounds go first
        StopAudio();
        DestroyDataRoot();
        DestroyResourceManager();
    }
};

TEST_F(EntitySoundTest, SoundsFollowTheDrawnPoseAndGoWithTheEntity)
{
    Entity* body = env->CreateEntity(kEntityDynamic);
    body->AddSphereShape(Matrix4::Identity(), 0.5f);
    body->SetPosition(Vector3{1, 2, 3});
    body->GetActor()->SetLinearVelocity(Vector3{4, 0, 0});
    Sound* engine = Sound::CreateFromSpec("sound.hum");
    Sound* horn = Sound::CreateFromSpec("sound.hum");
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(horn, nullptr);
    body->AddSound(engine);
    body->AddSound(nullptr);
    body->AddSound(horn);
    EXPECT_EQ(body->GetSounds(), (std::vector<Sound*>{engine, horn}));

    Frame(10);  // gravity pulls the body down while it flies along x
    const Vector3 velocity = body->GetActor()->GetLinearVelocity();
    EXPECT_LT(velocity.z, 0.0f);
    EXPECT_GT(body->GetPosition().x, 1.0f);
    for (Sound* sound : {engine, horn}) {
        EXPECT_EQ(sound->GetPosition(), body->GetPosition());
        EXPECT_EQ(sound->GetVelocity(), velocity);
    }

    // Without a body a sound stands still where the entity is drawn.
    Entity* post = env->CreateEntity(1);
    Sound* bell = Sound::CreateFromSpec("sound.hum");
    post->AddSound(bell);
    // A velocity is planted here so that the zero below must come from SetPosition, which places
    // the sounds again with the drawn pose.
    Sound::SetVelocity(bell, Vector3{9, 9, 9});
    post->SetPosition(Vector3{-5, 0, 1});
    EXPECT_EQ(bell->GetPosition(), Vector3(-5, 0, 1));
    EXPECT_EQ(bell->GetVelocity(), Vector3(0, 0, 0));

    // A playing sound holds a voice until the entity that owns it is removed.
    Sound::Play(engine);
    // The channel is read now because engine is destroyed along with body; after the removal the
    // voice can be asked for only through the device.
    const int voice = engine->GetChannel();
    ASSERT_GE(voice, 0);
    EXPECT_EQ(GetAudioDevice()->VoiceGetStatus(voice), VoiceStatus::Playing);
    env->RemoveEntity(body);
    EXPECT_EQ(GetAudioDevice()->VoiceGetStatus(voice), VoiceStatus::Done);
}

}  // namespace
