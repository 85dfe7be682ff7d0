#include "AnimTestSupport.h"

#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/ResourceManager.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/BoneAnimScenario.h"
#include "render/BoneAnimation.h"
#include "render/BoneWeightList.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/TransAnim.h"
#include "render/TransAnimScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using anim_test::LogCapture;

namespace {

// A transform file from start to end seconds with keys at the given times (x moves 0, 10, 20...;
// the rotation turns about z by 90 degrees per key).
std::string TransformFile(float start, float end, std::initializer_list<float> times)
{
    std::string text = "1\n2\n" + std::to_string(times.size()) + " " + std::to_string(start) + " " + std::to_string(end) + "\n";
    int i = 0;
    for (float t : times) {
        const float half = 0.25f * kPi * static_cast<float>(i);
        char line[160];
        std::snprintf(line, sizeof line, "%g\n0 0 %.9g %.9g\n%d 0 0\n", t, std::sin(half), std::cos(half), 10 * i);
        text += line;
        ++i;
    }
    return text;
}

// A two-bone chain file (root at the origin, child one unit along x) with two keys.
std::string BoneFile(int version, float end, const char* secondKeyRootRotation = "0 0 0 1")
{
    std::string text = std::to_string(version) + "\n";
    if (version >= 1)
        text += "1\n";
    text += "2\n";
    text += "root\n-1\n0 0 0 1\n0 0 0\n";
    if (version == 2)
        text += "0 0 0 1\n0 0 0 1\n";
    text += "hand ; the right hand\n0\n0 0 0 1\n1 0 0\n";
    if (version == 2)
        text += "0 0 0 1\n0 0 0 1\n";
    text += "2 0 " + std::to_string(end) + "\n";
    text += "0\n0 0 0 1\n0 0 0\n0 0 0 1\n1 0 0\n";
    text += std::to_string(end) + "\n" + secondKeyRootRotation + "\n0 0 0\n0 0 0 1\n1 0 0\n";
    return text;
}

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

NodeAnimScenario* ParseText(const std::string& text, const char* name = "test.vra")
{
    return AnimationRegistry::Parse(text.data(), text.size(), name);
}

// The registry over a scratch resource directory of .vra files.
class AnimationFiles : public testing::Test {
protected:
    void SetUp() override
    {
        MakeDirectory("vra");
        CreateResourceManager("vra");
        CreateAnimationRegistry();
    }
    void TearDown() override
    {
        DestroyAnimationRegistry();
        DestroyResourceManager();
    }
    static void Write(const char* name, const std::string& text)
    {
        const std::string path = std::string("vra/") + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
};

}  // namespace

TEST(AnimationType, FromStringIsExact)
{
    LogCapture log;
    EXPECT_EQ(AnimationTypeFromString("none"), kAnimationNone);
    EXPECT_EQ(AnimationTypeFromString("bone"), kAnimationBone);
    EXPECT_EQ(AnimationTypeFromString("trans"), kAnimationTrans);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(AnimationTypeFromString("Bone"), kAnimationNone);
    EXPECT_TRUE(log.Has("Unknown animation type string Bone."));
}

TEST(TransAnimScenario, KeysAreRelativeToTheStartAndTheDurationIsTheSpan)
{
    NodeAnimScenario* parsed = ParseText(TransformFile(2.0f, 3.5f, {2.0f, 2.5f, 3.5f}));
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(parsed->GetType(), kAnimationTrans);
    auto* s = static_cast<TransAnimScenario*>(parsed);
    EXPECT_EQ(s->GetDurationMs(), 1500);
    ASSERT_EQ(s->GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(s->GetKeyTime(0), 0.0f);
    EXPECT_FLOAT_EQ(s->GetKeyTime(2), 1.5f);
    EXPECT_FLOAT_EQ(s->GetKey(1).translation.x, 10.0f);
    // Rotations are read x y z w into (w, x, y, z).
    EXPECT_NEAR(s->GetKey(1).rotation.w, std::cos(0.25f * kPi), 1e-6f);
    EXPECT_NEAR(s->GetKey(1).rotation.z, std::sin(0.25f * kPi), 1e-6f);

    int i = -1;
    float f = -1.0f;
    s->FindKey(0.25f, &i, &f);
    EXPECT_EQ(i, 0);
    EXPECT_FLOAT_EQ(f, 0.5f);
    s->FindKey(1.0f, &i, &f);
    EXPECT_EQ(i, 1);
    EXPECT_FLOAT_EQ(f, 0.5f);
    s->FindKey(1.5f, &i, &f);  // at the last key: the last interval at its end
    EXPECT_EQ(i, 1);
    EXPECT_FLOAT_EQ(f, 1.0f);
    s->FindKey(-1.0f, &i, &f);
    EXPECT_EQ(i, 1);
    EXPECT_FLOAT_EQ(f, 1.0f);
    s->Release();
}

TEST(TransAnimScenario, InterpolationTakesTheShorterArc)
{
    // Two keys a quarter turn apart, the second stored on the opposite hemisphere.
    const std::string text = "1\n2\n2 0 1\n0\n0 0 0 1\n0 0 0\n1\n0 0 -0.70710678 -0.70710678\n0 0 0\n";
    NodeAnimScenario* parsed = ParseText(text);
    ASSERT_NE(parsed, nullptr);
    const TransformKey half = static_cast<TransAnimScenario*>(parsed)->PoseAt(0.5f);
    // Halfway is an eighth of a turn about z, whichever sign the quaternion takes.
    const float angle = 2.0f * std::acos(std::fabs(half.rotation.w));
    EXPECT_NEAR(angle, 0.25f * kPi, 1e-4f);
    parsed->Release();
}

TEST(AnimationFile, MalformedFilesAreRefusedWithOneLine)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // the log line, or null for a silent refusal
    };
    const Case cases[] = {
        {"empty", "", "Animation file empty: Can't read integer at line 1"},
        {"negative version", "-1\n", nullptr},
        {"type 3", "1\n3\n", "Unknown animation type 3."},
        {"one key", "1\n2\n1 0 1\n0\n0 0 0 1\n0 0 0\n",
         "Animation file one key: Transform animation has 1 keys, at least 2 are needed, at line 4"},
        {"no keys", "1\n2\n0 0 1\n", "Animation file no keys: Transform animation has 0 keys, at least 2 are needed, at line 4"},
        {"backwards", "1\n2\n2 5 1\n", "Animation file backwards: Transform animation ends before it starts at line 4"},
        {"truncated", "1\n2\n2 0 1\n0\n0 0 0 1\n0 0 0\n1\n0 0 0 1\n",
         "Animation file truncated: Can't read vector at line 9"},
        {"bad quaternion", "1\n2\n2 0 1\n0\n0 0 1\n", "Animation file bad quaternion: Can't read quaternion at line 6"},
        {"bone one key", "1\n1\n0\n1 0 1\n0\n", "Animation file bone one key: Bone animation has 1 keys, at least 2 are needed, at line 5"},
        {"bone parent", "1\n1\n1\nroot\n1\n0 0 0 1\n0 0 0\n",
         "Animation file bone parent: Bone 0 has parent 1 of 1 bones at line 8"},
        {"bone count", "1\n1\n100000\n", "Animation file bone count: Bone animation has 100000 bones (0 to 256 allowed) at line 4"},
        {"negative bones", "2\n1\n-3\n", "Animation file negative bones: Bone animation has -3 bones (0 to 256 allowed) at line 4"},
        {"huge key count", "1\n2\n2000000000 0 1\n0\n", "Animation file huge key count: Can't read quaternion at line 5"},
        {"nan end", "1\n2\n2 0 nan\n", "Animation file nan end: Transform animation ends before it starts at line 4"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(AnimationRegistry::Parse(c.text.data(), c.text.size(), c.name), nullptr) << c.name;
        if (c.expected == nullptr) {
            EXPECT_TRUE(log.Lines().empty()) << c.name;
        } else {
            ASSERT_EQ(log.Lines().size(), 1u) << c.name;
            EXPECT_EQ(log.Lines()[0], c.expected) << c.name;
        }
    }
}

TEST(BoneAnimScenario, ReadsBonesAndKeysOfEachVersion)
{
    NodeAnimScenario* v1 = ParseText(BoneFile(1, 1.0f));
    ASSERT_NE(v1, nullptr);
    ASSERT_EQ(v1->GetType(), kAnimationBone);
    auto* s = static_cast<BoneAnimScenario*>(v1);
    ASSERT_EQ(s->GetBoneCount(), 2);
    EXPECT_STREQ(s->GetBone(1).name, "hand");  // the name ends at ';', trimmed
    EXPECT_EQ(s->GetBone(1).parent, 0);
    EXPECT_EQ(s->GetBone(1).bindTranslation, Vector3(1, 0, 0));
    // Without a version-2 record the inner and outer rotations stay a half turn about z.
    EXPECT_EQ(s->GetBone(0).innerRotation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(s->GetKeyCount(), 2);
    EXPECT_EQ(s->GetDurationMs(), 1000);
    EXPECT_EQ(s->GetPose(1, 1).translation, Vector3(1, 0, 0));
    int i = -1;
    float f = 0.0f;
    s->FindKey(250, &i, &f);
    EXPECT_EQ(i, 0);
    EXPECT_FLOAT_EQ(f, 0.25f);
    v1->Release();

    NodeAnimScenario* v2 = ParseText(BoneFile(2, 1.0f));
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(static_cast<BoneAnimScenario*>(v2)->GetBone(0).innerRotation, Quaternion(1, 0, 0, 0));
    v2->Release();

    // Version 0 has no type line and no bone data: each bone says so.
    LogCapture log;
    NodeAnimScenario* v0 = ParseText("0\n2\n2 0 1\n0\n0 0 0 1\n0 0 0\n0 0 0 1\n0 0 0\n1\n0 0 0 1\n0 0 0\n0 0 0 1\n0 0 0\n");
    ASSERT_NE(v0, nullptr);
    EXPECT_EQ(static_cast<BoneAnimScenario*>(v0)->GetBoneCount(), 2);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"unknown animation version 0", "unknown animation version 0"}));
    v0->Release();
}

TEST_F(AnimationFiles, TheRegistryReadsAFileOnceAndSharesIt)
{
    Write("path.vra", TransformFile(0.0f, 1.0f, {0.0f, 1.0f}));
    AnimationRegistry* registry = GetAnimationRegistry();
    NodeAnimScenario* first = registry->GetScenario("path.vra");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->RefCount(), 1);
    std::remove("vra/path.vra");  // a second request must not read the file again
    EXPECT_EQ(registry->GetScenario("path.vra"), first);
    EXPECT_EQ(registry->GetCount(), 1);
    EXPECT_EQ(registry->GetScenario("missing.vra"), nullptr);
    Write("broken.vra", "1\n2\n1 0 1\n");
    LogCapture log;
    EXPECT_EQ(registry->GetScenario("broken.vra"), nullptr);
    EXPECT_EQ(registry->GetCount(), 1);
}

TEST_F(AnimationFiles, ATypeTwoFileReadAsBonesFails)
{
    Write("path.vra", TransformFile(0.0f, 1.0f, {0.0f, 1.0f}));
    LogCapture log;
    BoneAnimation bones;
    EXPECT_FALSE(bones.LoadFile("path.vra"));
    EXPECT_TRUE(log.Has("Invalid bone animation file path.vra."));
    EXPECT_FALSE(bones.LoadFile("nothing.vra"));
    EXPECT_TRUE(log.Has("Invalid bone animation file nothing.vra."));
    EXPECT_EQ(bones.GetBoneCount(), 0);
}

TEST_F(AnimationFiles, ABoneMotionPlaysToItsEndOrLoops)
{
    // The root turns a quarter turn about z over one second, carrying the hand along.
    Write("turn.vra", BoneFile(1, 1.0f, "0 0 0.70710678 0.70710678"));
    BoneAnimation anim;
    ASSERT_TRUE(anim.LoadFile("turn.vra"));
    ASSERT_EQ(anim.GetBoneCount(), 2);
    EXPECT_EQ(anim.FindBone("hand"), 1);
    EXPECT_EQ(anim.FindBone("Hand"), -1);
    anim.Start(true);
    anim.Update(0);
    EXPECT_EQ(anim.GetTime(), 1);  // a played animation never looks finished at once
    EXPECT_FALSE(anim.IsFinished());
    anim.Update(499);
    EXPECT_NEAR(anim.GetBone(1).world.GetTranslation().x, std::cos(0.25f * kPi), 1e-5f);
    EXPECT_NEAR(anim.GetBone(1).world.GetTranslation().y, std::sin(0.25f * kPi), 1e-5f);
    anim.Update(600);  // past the end: the last key, then finished
    EXPECT_NEAR(anim.GetBone(1).world.GetTranslation().y, 1.0f, 1e-5f);
    EXPECT_TRUE(anim.IsFinished());

    anim.loop = true;
    anim.Start(true);
    anim.Update(1000);
    EXPECT_EQ(anim.GetTime(), 0);
    EXPECT_FALSE(anim.IsFinished());
    anim.Update(250);
    EXPECT_EQ(anim.GetTime(), 250);
}

TEST_F(AnimationFiles, ASecondMotionBlendsOver500Ms)
{
    Write("still.vra", BoneFile(1, 1.0f));
    Write("turn.vra", BoneFile(1, 2.0f, "0 0 0.70710678 0.70710678"));
    BoneAnimation anim;
    ASSERT_TRUE(anim.LoadFile("turn.vra"));
    anim.Start(true);
    anim.Update(1000);  // halfway through the two-second quarter turn: an eighth of a turn
    const Vector3 held = anim.GetBone(1).world.GetTranslation();
    EXPECT_NEAR(held.y, std::sin(0.25f * kPi), 1e-5f);

    ASSERT_TRUE(anim.LoadFile("still.vra"));
    EXPECT_TRUE(anim.IsBlending());
    anim.Update(250);  // halfway from the held pose to the new file's first key
    EXPECT_NEAR(anim.GetBone(1).world.GetTranslation().y, std::sin(0.125f * kPi), 1e-5f);
    EXPECT_TRUE(anim.IsBlending());
    anim.Update(550);  // the blend ends; the new motion runs from (800 - 500) mod 1000
    EXPECT_FALSE(anim.IsBlending());
    EXPECT_EQ(anim.GetTime(), 300);
    EXPECT_NEAR(anim.GetBone(1).world.GetTranslation().y, 0.0f, 1e-6f);
}

TEST_F(AnimationFiles, AnotherSkeletonIsRefused)
{
    Write("two.vra", BoneFile(1, 1.0f));
    Write("one.vra", "1\n1\n1\nroot\n-1\n0 0 0 1\n0 0 0\n2 0 1\n0\n0 0 0 1\n0 0 0\n1\n0 0 0 1\n0 0 0\n");
    BoneAnimation anim;
    ASSERT_TRUE(anim.LoadFile("two.vra"));
    LogCapture log;
    EXPECT_FALSE(anim.LoadFile("one.vra"));
    EXPECT_TRUE(log.Has("BoneAnimation: bone count differs from the skeleton; file=one.vra bones=1 skeleton=2"));
    EXPECT_TRUE(log.Has("Invalid bone animation file one.vra."));
    EXPECT_EQ(anim.GetBoneCount(), 2);
    // Without a motion the animation holds still; a good file brings it back.
    anim.Update(100);
    EXPECT_TRUE(anim.LoadFile("two.vra"));
}

TEST_F(AnimationFiles, SkinningKeepsStillVerticesExactlyAndMovesTurnedOnes)
{
    Write("turn.vra", BoneFile(1, 1.0f, "0 0 0.70710678 0.70710678"));
    BoneAnimation anim;
    ASSERT_TRUE(anim.LoadFile("turn.vra"));
    anim.Start(true);

    // Three vertices: position, normal and a pad float, interleaved.
    struct Vertex {
        float position[3];
        float pad;
        float normal[3];
    };
    Vertex vertices[3] = {{{0.3f, 0.7f, 0.1f}, 9, {0, 0, 1}}, {{2, 0, 0}, 9, {1, 0, 0}}, {{1.37f, -2.11f, 0.05f}, 9, {0, 1, 0}}};
    BoneWeightList weights(vertices, 3, sizeof(Vertex), 0, 16);
    const BoneInfluence influences[6] = {{0, 0.5f}, {1, 0.5f}, {1, 1.0f}, {0, 0.0f}, {7, 1.0f}, {0, 0.5f}};
    weights.SetInfluences(2, influences);

    // In the bind pose nothing moves, to the last bit.
    anim.SkinVertices(weights, 3, sizeof(Vertex), 0, 16, vertices);
    EXPECT_EQ(vertices[0].position[0], 0.3f);
    EXPECT_EQ(vertices[0].position[1], 0.7f);
    EXPECT_EQ(vertices[0].position[2], 0.1f);
    EXPECT_EQ(vertices[1].position[0], 2.0f);
    EXPECT_EQ(vertices[0].pad, 9.0f);
    // An influence on a bone the skeleton does not have counts for nothing.
    EXPECT_EQ(vertices[2].position[0], 0.5f * 1.37f);

    // At the end the root has turned a quarter: a vertex on the hand turns about the origin.
    anim.Update(1000);
    anim.SkinVertices(weights, 3, sizeof(Vertex), 0, 16, vertices);
    EXPECT_NEAR(vertices[1].position[0], 0.0f, 1e-5f);
    EXPECT_NEAR(vertices[1].position[1], 2.0f, 1e-5f);
    EXPECT_NEAR(vertices[1].normal[1], 1.0f, 1e-5f);
}

TEST_F(AnimationFiles, ATransformPathLasts1500MsAndClampsAtItsEnd)
{
    // Keys at 2.0, 2.5 and 3.5 s: x at 0, 10 and 20.
    Write("path.vra", TransformFile(2.0f, 3.5f, {2.0f, 2.5f, 3.5f}));
    Node* node = new Node();
    node->SetPosition(Vector3(0, 0, 1));  // the node's own offset stays under the motion
    TransAnim anim;
    ASSERT_TRUE(anim.Init(node, Matrix4::Translation(Vector3(100, 0, 0)), "path.vra"));
    node->Release();
    AnimationManager manager;
    manager.Play(&anim, true);
    EXPECT_EQ(anim.GetTime(), 0);  // the first 0 ms update moves nothing
    EXPECT_EQ(anim.GetNode()->GetLocalTransform().GetTranslation(), Vector3(0, 0, 1));

    manager.Update(1);
    manager.Update(251);  // 250 ms: halfway to the second key
    ExpectNear(anim.GetNode()->GetLocalTransform().GetTranslation(), Vector3(105, 0, 1));
    manager.Update(1251);  // 1250 ms: three quarters from the second key to the third
    ExpectNear(anim.GetNode()->GetLocalTransform().GetTranslation(), Vector3(117.5f, 0, 1));
    EXPECT_TRUE(manager.IsRunning(&anim));
    manager.Update(2001);  // past the end: clamped to the last key, then finished
    ExpectNear(anim.GetNode()->GetLocalTransform().GetTranslation(), Vector3(120, 0, 1));
    EXPECT_FALSE(manager.IsRunning(&anim));
    EXPECT_TRUE(anim.IsFinished());
}

TEST_F(AnimationFiles, ALoopingPathRewindsThenPlaysFromItsStart)
{
    Write("path.vra", TransformFile(0.0f, 1.0f, {0.0f, 1.0f}));
    Node* node = new Node();
    TransAnim anim;
    ASSERT_TRUE(anim.Init(node, Matrix4(), "path.vra"));
    anim.loop = true;
    anim.Update(1000);
    EXPECT_EQ(anim.GetTime(), -1);
    EXPECT_FALSE(anim.IsFinished());
    ExpectNear(node->GetLocalTransform().GetTranslation(), Vector3(10, 0, 0));
    anim.Update(100);  // rewinds without moving the node
    EXPECT_EQ(anim.GetTime(), 0);
    ExpectNear(node->GetLocalTransform().GetTranslation(), Vector3(10, 0, 0));
    anim.Update(100);
    ExpectNear(node->GetLocalTransform().GetTranslation(), Vector3(1, 0, 0));
    node->Release();
}

TEST_F(AnimationFiles, TransformAnimationsRefuseBoneFiles)
{
    Write("bones.vra", BoneFile(1, 1.0f));
    LogCapture log;
    Node* node = new Node();
    TransAnim anim;
    EXPECT_FALSE(anim.Init(node, Matrix4(), "bones.vra"));
    EXPECT_TRUE(log.Has("Invalid transform animation file bones.vra."));
    anim.Update(500);  // without a path nothing moves
    EXPECT_EQ(node->GetLocalTransform().GetTranslation(), Vector3(0, 0, 0));
    CameraTransAnim flight;
    EXPECT_FALSE(flight.Init(nullptr, "missing.vra"));
    EXPECT_TRUE(log.Has("Invalid transform animation file missing.vra."));
    node->Release();
}

TEST_F(AnimationFiles, ACameraFliesAlongThePath)
{
    Write("flight.vra", TransformFile(0.0f, 1.0f, {0.0f, 1.0f}));
    Camera* camera = new Camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4::Perspective(1, 1, 0.1f, 100));
    CameraTransAnim flight;
    ASSERT_TRUE(flight.Init(camera, "flight.vra"));
    flight.Update(1000);
    // The key pose (x = 10, a quarter turn about z) is the camera's placement: the point one unit
    // along its local -z sits right in front of it.
    const Matrix4& view = camera->GetViewMatrix();
    ExpectNear(view.TransformPoint(Vector3(10, 0, 0)), Vector3(0, 0, 0));
    ExpectNear(view.TransformPoint(Vector3(10, 0, -1)), Vector3(0, 0, -1));
    ExpectNear(view.TransformPoint(Vector3(11, 0, 0)), Vector3(0, -1, 0));
    EXPECT_TRUE(flight.IsFinished());
    camera->Release();
}
