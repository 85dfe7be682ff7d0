// The course data: what Course::Load makes of a course's section (by day and by night, at every
// detail level), and the opening camera sequences.

#include "course/Course.h"
#include "course/OpeningCamera.h"
#include "tests/support/TestPaths.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/MathUtil.h"
#include "render/AnimationRegistry.h"
#include "render/RenderDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets its own data root, built from the text data in the source tree, and its own log
// capture. Course objects are made inside the tests, after any config value or device they depend
// on has been set.
class CourseDataTest : public ::testing::Test {
protected:
    void SetUp() override { CreateDataRoot(TestSourcePath("/data/Data")); }
    void TearDown() override
    {
        // SkyAndFogFollowTheNightFlag points this global at a device on its own stack, which is
        // gone once the test body ends. Without the reset a later test would start with a dangling
        // pointer.
        gRenderDevice = nullptr;
        // Detail settings are global as well; left in place, the values of one test would decide
        // the mesh lists of the next.
        ClearConfigValues();
        DestroyDataRoot();
    }

    // Takes ownership of the raw pointer CreateCourse returns. That pointer is null for a course
    // the data doesn't have, so tests of unknown names call CreateCourse themselves and compare
    // the result with nullptr.
    static std::unique_ptr<Course> Load(const char* path, bool night = false)
    {
        return std::unique_ptr<Course>(CreateCourse(path, night));
    }

    LogCapture log;
};

// Cuts each path down to its file name, so that expected lists stay short:
// "Course/Plain/MergeCore.nod" gives "MergeCore.nod". For a path without a slash, rfind gives
// npos, npos + 1 wraps to 0 and the whole text is kept.
std::vector<std::string> Tails(const std::vector<std::string>& paths)
{
    std::vector<std::string> tails;
    for (const std::string& path : paths)
        tails.push_back(path.substr(path.rfind('/') + 1));
    return tails;
}

TEST_F(CourseDataTest, AFullSectionFillsEveryField)
{
    std::unique_ptr<Course> course = Load("course.full");
    ASSERT_NE(course, nullptr);
    EXPECT_STREQ(course->GetName(), "course.full");
    EXPECT_STREQ(course->GetFolder(), "Course/Full");
    EXPECT_STREQ(course->GetIcon(), "Course/Full/full.tex");
    EXPECT_STREQ(course->GetSkyBox(), "boxName");
    EXPECT_STREQ(course->GetLuminanceMap(), "Course/Full/lum.tex");
    EXPECT_STREQ(course->GetMergeLessPath(), "Course/Full/Merge_less.nod");
    EXPECT_EQ(course->GetCoreMesh(), "Course/Full/MergeCore.nod");
    // The index order is G, Y, R; a change to it would swap the lamps without any load failing.
    EXPECT_EQ(course->GetSignalMesh(0), "Course/Full/Signal_G.nod");
    EXPECT_EQ(course->GetSignalMesh(1), "Course/Full/Signal_Y.nod");
    EXPECT_EQ(course->GetSignalMesh(2), "Course/Full/Signal_R.nod");
    EXPECT_EQ(course->GetPitStopMesh(), "Course/Full/pit.nod");
    EXPECT_EQ(course->GetMaxLaps(), 5);
    EXPECT_TRUE(course->IsRandom());
    EXPECT_TRUE(course->IsDualMode());
    EXPECT_TRUE(course->IsJumpMode());
    EXPECT_EQ(course->GetJump(), 3);
    EXPECT_EQ(course->GetJumpStart(), 7);
    EXPECT_EQ(course->GetJumpExpire(), 9000);

    // "X9" and "l3" are no grade names (the comparison keeps letter case): they set nothing.
    const bool permitted[kCarGradeCount] = {false, true, false, false, false, true};
    // Walks the whole table, so a grade permitted by mistake fails as surely as one left out; only
    // indexes 1 and 5 are expected.
    for (int grade = 0; grade < kCarGradeCount; ++grade)
        EXPECT_EQ(course->IsPermitted(grade), permitted[grade]) << grade;
    // The value for "no grade" is asked apart from the loop and has to be refused too.
    EXPECT_FALSE(course->IsPermitted(kNoCarGrade));

    EXPECT_EQ(course->GetMiniMap().mesh, "Course/Full/map.nod");
    // 0.6 and 0.8 are the parts of a unit vector (0.36 + 0.64 = 1), compared with a tolerance
    // because neither is exact in a float.
    EXPECT_NEAR(course->GetMiniMap().up.y, 0.6f, 1e-6f);
    EXPECT_NEAR(course->GetMiniMap().up.z, 0.8f, 1e-6f);

    EXPECT_EQ(course->GetDynamicMeshes(), (std::vector<std::string>{"Course/Full/barrel.nod", "Course/Full/cone.nod"}));
    // Stops the test here if the list is empty, since the lines below index its first element.
    ASSERT_EQ(course->GetAnimations().size(), 1u);
    EXPECT_EQ(course->GetAnimations()[0].name, "flag");
    EXPECT_EQ(course->GetAnimations()[0].type, kAnimationTrans);
    EXPECT_EQ(course->GetAnimations()[0].mesh, "Course/Full/flag.nod");
    EXPECT_EQ(course->GetAnimations()[0].animation, "Course/Full/flag.vra");

    // A later rest state of the same name replaces the first; one without an orientation stands
    // upright instead of taking the zero quaternion.
    const auto& rest = course->GetRestStates();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest.at("barrel1").position, Vector3(4, 5, 6));
    EXPECT_EQ(rest.at("barrel1").orientation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(rest.at("cone1").position, Vector3(7, 8, 9));
    EXPECT_EQ(rest.at("cone1").orientation, Quaternion::Identity());
    EXPECT_TRUE(log.Has("Course: rest state without an orientation, identity taken; name=cone1 course=course.full"))
        << log.All();

    // Drift: grass and sand (any letter case), not the road, nothing for a name that is no surface.
    EXPECT_EQ(course->GetDriftSurfaceMask(), (1u << 2) | (1u << 9));
}

TEST_F(CourseDataTest, TheDriftMaskFollowsDriftAndSurface)
{
    // Bit n of the mask stands for surface n, so 2 is surface 1 alone. A section that asks for
    // drift but names no surface ends with this same mask, while driftAll sets all 32 bits.
    EXPECT_EQ(Load("course.plain")->GetDriftSurfaceMask(), 2u);
    EXPECT_EQ(Load("course.driftNoSurface")->GetDriftSurfaceMask(), 2u);
    EXPECT_EQ(Load("course.driftAll")->GetDriftSurfaceMask(), 0xFFFFFFFFu);
}

TEST_F(CourseDataTest, MissingKeysTakeTheirDefaults)
{
    std::unique_ptr<Course> course = Load("course.plain");
    EXPECT_EQ(course->GetMaxLaps(), 1);
    // EXPECT_STREQ tells a null pointer from an empty string, so these lines also require the
    // getters to return "" and not null for a missing key.
    EXPECT_STREQ(course->GetLuminanceMap(), "");
    EXPECT_STREQ(course->GetSkyName(), "");
    EXPECT_TRUE(course->GetSkyElements().empty());
    EXPECT_FALSE(course->GetFog().enabled);
    EXPECT_EQ(course->GetPitStopMesh(), "");
    EXPECT_FALSE(course->IsRandom() || course->IsDualMode() || course->IsJumpMode());
    for (int grade = 0; grade < kCarGradeCount; ++grade)
        EXPECT_FALSE(course->IsPermitted(grade));
    // An unknown name and an empty one both give null rather than a course full of defaults.
    EXPECT_EQ(CreateCourse("course.nowhere"), nullptr);
    EXPECT_EQ(CreateCourse(""), nullptr);
}

// Each row is one detail level, applied to the main view and the room mirror alike. Level 3, past
// the last level with lists of its own, isn't clamped to 2: the main view keeps just NoMergeNear
// and the mirror gets nothing. The vectors are compared whole, so the order of the meshes counts
// too.
TEST_F(CourseDataTest, TheMeshListsFollowTheDetailSettings)
{
    const struct {
        int detail;
        std::vector<std::string> main;
        std::vector<std::string> mirror;
    } cases[] = {
        {0, {"NoMergeNear.nod", "MergeFrillLow.nod"}, {"MergeCore.nod"}},
        {1, {"NoMergeNear.nod", "MergeFrillHigh.nod", "NoMergeFar.nod"}, {"MergeCore.nod", "MergeFrillLow.nod"}},
        {2,
         {"NoMergeNear.nod", "MergeFrillHigh.nod", "NoMergeFar.nod", "NoMergeCrowds.nod"},
         {"MergeCore.nod", "MergeFrillLow.nod", "NoMergeNear.nod"}},
        {3, {"NoMergeNear.nod"}, {}},
    };
    for (const auto& c : cases) {
        // Both settings go in before the load, and the course is loaded afresh for each row,
        // because the lists are checked as the load leaves them.
        DeclareConfigInt("graphicDetail", 1)->SetInt(c.detail);
        DeclareConfigInt("roomMirrorDetail", 1)->SetInt(c.detail);
        std::unique_ptr<Course> course = Load("course.plain");
        EXPECT_EQ(Tails(course->GetMeshes()), c.main) << "graphicDetail " << c.detail;
        EXPECT_EQ(Tails(course->GetRoomMirrorMeshes()), c.mirror) << "roomMirrorDetail " << c.detail;
        // The core mesh has a getter of its own and is in none of the main lists, whatever the
        // level; only the mirror lists name it.
        EXPECT_EQ(course->GetCoreMesh(), "Course/Plain/MergeCore.nod");
    }
    // Drops the level 3 left by the loop, so the next load sees the default. The count alone
    // identifies it: levels 0 to 3 give 2, 3, 4 and 1 meshes.
    ClearConfigValues();
    EXPECT_EQ(Tails(Load("course.plain")->GetMeshes()).size(), 3u) << "graphicDetail defaults to 1";
}

TEST_F(CourseDataTest, SkyAndFogFollowTheNightFlag)
{
    // Unless asked for night it is day.
    std::unique_ptr<Course> day = Load("course.full");
    EXPECT_STREQ(day->GetSkyName(), "sunny");
    ASSERT_EQ(day->GetSkyElements().size(), 2u);
    EXPECT_FALSE(day->GetSkyElements()[0].dynamic);
    EXPECT_EQ(day->GetSkyElements()[0].mesh, "Sky/Sunny/dome.nod");
    EXPECT_TRUE(day->GetSkyElements()[1].dynamic);
    EXPECT_EQ(day->GetSkyElements()[1].mesh, "Sky/Sunny/clouds.nod");
    // A quarter turn in radians.
    EXPECT_NEAR(day->GetSkyElements()[1].rotationSpeed, kPi / 2.0f, 1e-6f);
    const FogSettings& dayFog = day->GetFog();
    EXPECT_TRUE(dayFog.enabled);
    EXPECT_FLOAT_EQ(dayFog.start, 0.1f);
    EXPECT_FLOAT_EQ(dayFog.end, 0.8f);
    EXPECT_FLOAT_EQ(dayFog.density, 1.0f);
    EXPECT_FLOAT_EQ(dayFog.color[2], 0.7f);

    // The course's own time of day decides, not the render device's night flag.
    RenderDevice device;
    // The device says night while the next load asks for day, so a course that consulted the
    // device would come out "starry" here.
    device.SetNight(true);
    gRenderDevice = &device;
    EXPECT_STREQ(Load("course.full")->GetSkyName(), "sunny");
    std::unique_ptr<Course> night = Load("course.full", true);
    EXPECT_TRUE(night->IsNight());
    EXPECT_STREQ(night->GetSkyName(), "starry");
    ASSERT_EQ(night->GetSkyElements().size(), 1u);
    EXPECT_EQ(night->GetSkyElements()[0].mesh, "Sky/Starry/stars.nod");
    EXPECT_TRUE(night->GetSkyElements()[0].dynamic);
    // An element can be dynamic and still have no rotation speed; the flag and the speed are
    // separate facts.
    EXPECT_EQ(night->GetSkyElements()[0].rotationSpeed, 0.0f);
    const FogSettings& nightFog = night->GetFog();
    EXPECT_TRUE(nightFog.enabled);
    EXPECT_FLOAT_EQ(nightFog.start, 0.05f);
    EXPECT_FLOAT_EQ(nightFog.density, 0.5f);
    EXPECT_EQ(nightFog.color[0], 0.0f);
    // The same section is loaded both ways: its fog is on by night and off by day.
    EXPECT_TRUE(Load("course.fogNightOnly", true)->GetFog().enabled);
    EXPECT_FALSE(Load("course.fogNightOnly")->GetFog().enabled) << "fog without \"day\" is off by day";
}

TEST_F(CourseDataTest, OpeningCamerasFillTheirSlotsAndTheirAbsenceIsReported)
{
    std::unique_ptr<Course> full = Load("course.full");
    // The argument picks the slot, and one slot can hold several sequences: two in slot 0, one in
    // slot 1.
    ASSERT_EQ(full->GetOpeningCameras(0).size(), 2u);
    EXPECT_FLOAT_EQ(full->GetOpeningCameras(0)[0].keys[0].targetCode, 2.0f);
    EXPECT_FLOAT_EQ(full->GetOpeningCameras(0)[1].keys[0].targetCode, kOpeningTargetFirst);
    // A child of another name is reported in the log, and the sequences beside it still load.
    EXPECT_TRUE(log.Has("expected 'sequence' rather than 'shot' in course.full")) << log.All();
    ASSERT_EQ(full->GetOpeningCameras(1).size(), 1u);
    EXPECT_TRUE(full->GetOpeningCameras(1)[0].circle);
    EXPECT_FLOAT_EQ(full->GetOpeningCameras(1)[0].keys[0].duration, 2000.0f);

    const struct {
        const char* path;
        int lines;
    } cases[] = {
        {"course.full", 0},
        {"course.plain", 1},
        {"course.Random", 0},
        {"course.dualWithout", 1},
    };
    for (const auto& c : cases) {
        // Clears what earlier loads logged, so the count belongs to this course alone. The
        // expected number is exact: a report made twice in one load fails as well.
        log.Clear();
        Load(c.path);
        const std::string line = std::string("can't find openingCamera section in ") + c.path;
        EXPECT_EQ(log.Count(line), c.lines) << c.path << "\n" << log.All();
    }
}

// ---- Opening camera sequences ----

std::vector<OpeningCameraSequence> LoadSequence(const char* text)
{
    // Parses the text under a throwaway root and loads its first child, the "sequence" node. Load
    // appends to the slot, so a sequence that is dropped shows up as an empty vector.
    DataNode root("__none__");
    EXPECT_TRUE(root.ParseText(text)) << text;
    std::vector<OpeningCameraSequence> slot;
    OpeningCameraSequence::Load(*root.FirstChild(), slot);
    return slot;
}

TEST(OpeningCameraTest, KeyDurationsComeFromFramesAndFps)
{
    const std::vector<OpeningCameraSequence> slot = LoadSequence(
        "sequence ( fps 30, key ( frame 0, x 1, y 2, z 3 ), other ( frame 10 ), key ( frame 30 ), key ( frame 90 ) )");
    ASSERT_EQ(slot.size(), 1u);
    const std::vector<OpeningCameraKey>& keys = slot[0].keys;
    ASSERT_EQ(keys.size(), 3u) << "children other than \"key\" are skipped";
    EXPECT_FALSE(slot[0].circle);
    // A key lasts until the next key's frame, in milliseconds: (30 - 0) / 30 fps is 1000, (90 -
    // 30) / 30 is 2000, and the last key, with nothing after it, gets 0. Had "other" at frame 10
    // counted, the first would be about 333.
    EXPECT_EQ(keys[0].duration, 1000.0f);
    EXPECT_EQ(keys[1].duration, 2000.0f);
    EXPECT_EQ(keys[2].duration, 0.0f);
    EXPECT_EQ(keys[0].position, Vector3(1, 2, 3));
    // A key without coordinates goes to the origin; it doesn't repeat the position of the key
    // before, as a missing target does.
    EXPECT_EQ(keys[1].position, Vector3(0, 0, 0));
    EXPECT_EQ(keys[2].frame, 90);
    EXPECT_EQ(keys[0].targetPosition, Vector3(0, 0, 0));
}

// "grid" gives the number after it, fractions included, and the three fixed words give 100 to 102.
// Any other text returns the previous code unchanged, and so does "Middle", because letter case
// counts.
TEST(OpeningCameraTest, TargetTextsGiveTheirCodes)
{
    const struct {
        const char* text;
        float previous;
        float code;
    } cases[] = {
        {"grid3", 0.0f, 3.0f},     {"grid2.5", 0.0f, 2.5f},   {"first", 7.0f, 100.0f}, {"middle", 7.0f, 101.0f},
        {"last", 7.0f, 102.0f},    {"", 7.0f, 7.0f},          {"car", 4.0f, 4.0f},     {"Middle", 1.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpeningCameraSequence::TargetCodeFromText(c.text, c.previous), c.code) << c.text;

    // In a sequence an empty or unknown target repeats the key before's code.
    const std::vector<OpeningCameraSequence> slot =
        LoadSequence("sequence ( fps 30, key ( target grid3 ), key, key ( target middle ), key ( target nobody ) )");
    // Traced through the four keys: grid3 sets 3, the key without a target keeps 3, middle sets
    // 101, and the unknown "nobody" keeps 101.
    ASSERT_EQ(slot.size(), 1u);
    const float codes[] = {3.0f, 3.0f, 101.0f, 101.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(slot[0].keys[std::size_t(i)].targetCode, codes[i]) << i;
}

TEST(OpeningCameraTest, ACircleIsOneKeyLastingItsFrames)
{
    std::vector<OpeningCameraSequence> slot =
        LoadSequence("sequence ( fps 30, circle ( center myCar, endFrame 300, offset ( x 1, y -8, z 3 ) ), key )");
    ASSERT_EQ(slot.size(), 1u);
    EXPECT_TRUE(slot[0].circle);
    ASSERT_EQ(slot[0].keys.size(), 1u) << "keys beside a circle are ignored";
    // 300 frames at 30 fps are 10 seconds. The circle's offset is stored as the key's position.
    EXPECT_EQ(slot[0].keys[0].duration, 10000.0f);
    EXPECT_EQ(slot[0].keys[0].position, Vector3(1, -8, 3));
    EXPECT_EQ(slot[0].keys[0].targetCode, kOpeningTargetMyCar);
    slot = LoadSequence("sequence ( fps 30, circle ( center grid1, endFrame 30 ) )");
    ASSERT_EQ(slot.size(), 1u);
    // "grid1" would be code 1 in an ordinary key, but as the centre of a circle it gives no
    // target.
    EXPECT_EQ(slot[0].keys[0].targetCode, kOpeningTargetNone);
}

TEST(OpeningCameraTest, EmptySequencesAndSequencesWithoutFpsAddNothing)
{
    LogCapture log;
    EXPECT_TRUE(LoadSequence("sequence ( fps 30 )").empty());
    EXPECT_TRUE(LoadSequence("sequence ( fps 30, other ( frame 3 ) )").empty());
    // Sequences without keys vanish silently. This has to be checked before the bad fps values
    // below, which write to the same log.
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    EXPECT_TRUE(LoadSequence("sequence ( key ( frame 0 ), key ( frame 30 ) )").empty());
    EXPECT_TRUE(LoadSequence("sequence ( fps -5, circle ( endFrame 30 ) )").empty());
    // One error for each dropped sequence: a missing fps reads as 0 and fails like the negative
    // one, and a circle is held to the same rule as keys.
    EXPECT_EQ(log.Errors().size(), 2u) << log.All();
    EXPECT_TRUE(log.HasPrefix("OpeningCameraSequence: fps must be above 0, sequence dropped; fps=0")) << log.All();
}

}  // namespace
