// The race's views that need no scene: the opening tour over the grid (target codes, keys of no
// length, leaving the grid box, circles) and the motion blur tables.

#include "game/MotionBlurSettings.h"
#include "game/OpeningTour.h"

#include "core/DataNode.h"
#include "core/OptionCatalogue.h"
#include "render/Node.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the opening camera tour and the motion blur settings on hand-made data, with no scene
// loaded. Small builders make grid locators, camera keys and sequences. A tour test hands the
// sequences to Place along with the targets and a box, then calls Play with rising millisecond
// times and compares the view it fills in. The blur tests load settings from no data or from
// parsed text, then probe the resulting strength curve. The option behind the sample count is
// shared state, so its test puts the old value back.
Locator GridLocator(const char* name, const Vector3& p)
{
    Locator locator;
    locator.name = name;
    locator.transform = Matrix4::Translation(p);   // up axis (0, 0, 1)
    return locator;
}

// Uses EXPECT rather than ASSERT, so one bad component still lets the others, and the later rows
// of a table, be reported. The text in what tells which row failed.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// --- Targets ---------------------------------------------------------------------------------------

TEST(OpeningTargetTest, CodesResolveToCarsAndGridPlaces)
{
    // targets receives only the raw pointer from Get(), so course has to stay in scope for as long
    // as codes are resolved.
    RefPtr<Node> course = RefPtr<Node>::Adopt(new Node);
    course->SetLocators({GridLocator("Grid01", {0.0f, 0.0f, 0.0f}), GridLocator("Grid02", {0.0f, -10.0f, 0.0f}),
                         GridLocator("RGrid01", {5.0f, 5.0f, 0.0f})});
    OpeningTargets targets;
    targets.courseNode = course.Get();
    targets.viewedCar = Vector3(1.0f, 2.0f, 3.0f);
    targets.byRank = {{10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 0.0f}};
    struct Case {
        float code;
        Vector3 expected;
        const char* what;
    };
    // The whole part of a code below 100 names a grid place and the fraction blends towards the
    // next one. The 0.1 lift belongs to places that exist: 2.5 blends (0, -10, 0.1) with the bare
    // origin, which gives y -5 and z 0.05. For 101, 4 racers / 2 is index 2 counted from zero,
    // hence x 30.
    const Case cases[] = {
        {0.0f, {1.0f, 2.0f, 3.0f}, "the viewed car"},
        {-1.0f, {1.0f, 2.0f, 3.0f}, "a negative code counts as 0"},
        {1.0f, {0.0f, 0.0f, 0.1f}, "grid place 1, raised 0.1"},
        {1.25f, {0.0f, -2.5f, 0.1f}, "a quarter of the way to place 2"},
        {2.5f, {0.0f, -5.0f, 0.05f}, "half way from place 2 to a missing place 3 (the origin)"},
        {7.0f, {0.0f, 0.0f, 0.0f}, "missing places are the origin"},
        {100.0f, {10.0f, 0.0f, 0.0f}, "first"},
        {101.0f, {30.0f, 0.0f, 0.0f}, "middle: rank 4 / 2"},
        {102.0f, {40.0f, 0.0f, 0.0f}, "last"},
        {250.0f, {40.0f, 0.0f, 0.0f}, "any other code of 100 or more: last"},
    };
    for (const Case& c : cases)
        ExpectNear(ResolveOpeningTarget(c.code, targets), c.expected, c.what);
    // The same targets are changed step by step from here on. Code 1 now finds RGrid01 at (5, 5,
    // 0) instead of Grid01, with the same lift.
    targets.secondSide = true;
    ExpectNear(ResolveOpeningTarget(1.0f, targets), Vector3(5.0f, 5.0f, 0.1f), "the second side's grid");
    targets.byRank.clear();
    ExpectNear(ResolveOpeningTarget(100.0f, targets), Vector3(), "no racer at that rank");
    targets.courseNode = nullptr;
    ExpectNear(ResolveOpeningTarget(1.0f, targets), Vector3(), "no course node");
}

// --- Playing ---------------------------------------------------------------------------------------

OpeningCameraSequence Keys(std::initializer_list<OpeningCameraKey> keys)
{
    OpeningCameraSequence s;
    s.keys = keys;
    return s;
}

// The duration is in milliseconds and covers the move from this key to the one after it, so a
// closing key of length 0 only supplies the end point.
OpeningCameraKey Key(float duration, const Vector3& position, float target)
{
    OpeningCameraKey k;
    k.duration = duration;
    k.position = position;
    k.targetCode = target;
    return k;
}

// Holds every camera position of the tests that use it, so leaving the box never cuts their keys
// short.
const BoundingBox kWideBox(Vector3(-1000.0f, -1000.0f, -1000.0f), Vector3(1000.0f, 1000.0f, 1000.0f));

TEST(OpeningTourTest, KeysMoveLinearlyThenFollowEachOtherAndWrap)
{
    OpeningTargets targets;
    targets.byRank = {{0.0f, 100.0f, 0.0f}};
    OpeningTour tour;
    tour.Place({Keys({Key(1000.0f, {0.0f, 0.0f, 10.0f}, 100.0f), Key(0.0f, {100.0f, 0.0f, 10.0f}, 100.0f)}),
                Keys({Key(500.0f, {0.0f, -50.0f, 5.0f}, 100.0f), Key(0.0f, {0.0f, -60.0f, 5.0f}, 100.0f)})},
               targets, kWideBox);
    CameraView view;
    // The first Play after Place sets the tour's start, whatever the clock shows: 5000 is time 0
    // of the first key.
    ASSERT_TRUE(tour.Play(5000, view));
    ExpectNear(view.position, Vector3(0.0f, 0.0f, 10.0f), "start");
    ASSERT_TRUE(tour.Play(5250, view));
    ExpectNear(view.position, Vector3(25.0f, 0.0f, 10.0f), "a quarter along");
    const Vector3 d = (Vector3(0.0f, 100.0f, 0.0f) - view.position).Normalized();
    ExpectNear(view.direction, d, "looking at the first car");
    EXPECT_FLOAT_EQ(view.up.z, 1.0f);
    // 1000 ms: the last key of the sequence has no length: the next sequence plays.
    ASSERT_TRUE(tour.Play(6100, view));
    EXPECT_EQ(tour.GetSequence(), 1);
    ExpectNear(view.position, Vector3(0.0f, -52.0f, 5.0f), "100 ms into the second sequence");
    // And round again to the first.
    ASSERT_TRUE(tour.Play(6600, view));
    EXPECT_EQ(tour.GetSequence(), 0);
    EXPECT_EQ(tour.GetKey(), 0);
}

TEST(OpeningTourTest, KeysOfNoLengthArePassedOverAndAnEmptyTourPlaysNothing)
{
    OpeningTargets targets;
    OpeningTour tour;
    CameraView view;
    EXPECT_FALSE(tour.Play(100, view));
    tour.Place({Keys({Key(0.0f, {1.0f, 0.0f, 0.0f}, 0.0f), Key(0.0f, {2.0f, 0.0f, 0.0f}, 0.0f)})}, targets, kWideBox);
    // Only keys of no length: nothing divides by zero, the tour holds still.
    ASSERT_TRUE(tour.Play(100, view));
    EXPECT_TRUE(std::isfinite(view.position.x) && std::isfinite(view.direction.x));
    ASSERT_TRUE(tour.Play(200, view));
    EXPECT_TRUE(std::isfinite(view.position.x));
    // Placing again restarts the tour. Had the time since the last Play at 200 counted, 800 ms
    // would have run past the 400 ms key; instead that key is found at its start.
    tour.Place({Keys({Key(0.0f, {9.0f, 0.0f, 0.0f}, 0.0f), Key(400.0f, {0.0f, 0.0f, 10.0f}, 0.0f),
                      Key(0.0f, {0.0f, 40.0f, 10.0f}, 0.0f)})},
               targets, kWideBox);
    ASSERT_TRUE(tour.Play(1000, view));
    EXPECT_EQ(tour.GetKey(), 1);
    ExpectNear(view.position, Vector3(0.0f, 0.0f, 10.0f), "the first key with a length");
}

TEST(OpeningTourTest, ACircleTurnsOnceAboutItsTarget)
{
    OpeningTargets targets;
    targets.viewedCar = Vector3(10.0f, 20.0f, 0.0f);
    // In a circle the key's position is an offset from the target, not a place in the world: (10,
    // 20, 0) plus (0, -8, 3) gives (10, 12, 3). One key is enough, its duration being the time of
    // a full turn.
    OpeningCameraSequence circle = Keys({Key(10000.0f, {0.0f, -8.0f, 3.0f}, 0.0f)});
    circle.circle = true;
    OpeningTour tour;
    tour.Place({circle}, targets, kWideBox);
    CameraView view;
    ASSERT_TRUE(tour.Play(0, view));
    ExpectNear(view.position, Vector3(10.0f, 12.0f, 3.0f), "behind the car");
    // 2500 of 10000 ms is 90 degrees, counter-clockwise seen from above: the offset (0, -8)
    // becomes (8, 0) while the height stays 3.
    ASSERT_TRUE(tour.Play(2500, view));
    ExpectNear(view.position, Vector3(18.0f, 20.0f, 3.0f), "a quarter turn round");
    ASSERT_TRUE(tour.Play(5000, view));
    ExpectNear(view.position, Vector3(10.0f, 28.0f, 3.0f), "half");
}

TEST(OpeningTourTest, LeavingTheGridBoxMovesOnToTheNextKeyAtOnce)
{
    OpeningTargets targets;
    const BoundingBox grid(Vector3(-10.0f, -10.0f, 0.0f), Vector3(10.0f, 10.0f, 12.0f));
    OpeningTour tour;
    tour.Place({Keys({Key(1000.0f, {0.0f, 0.0f, 5.0f}, 0.0f), Key(1000.0f, {40.0f, 0.0f, 5.0f}, 0.0f),
                      Key(0.0f, {40.0f, 40.0f, 5.0f}, 0.0f)})},
               targets, grid);
    CameraView view;
    ASSERT_TRUE(tour.Play(0, view));
    ASSERT_TRUE(tour.Play(200, view));   // x 8: inside
    EXPECT_EQ(tour.GetKey(), 0);
    // The first key covers 40 m in 1000 ms, so 300 ms gives x 12, past the box's limit of 10. The
    // second key takes its start time from this call.
    ASSERT_TRUE(tour.Play(300, view));   // x 12: it left the box
    EXPECT_EQ(tour.GetKey(), 1);
    ASSERT_TRUE(tour.Play(400, view));   // the next key runs from its start, outside: it flies on
    EXPECT_EQ(tour.GetKey(), 1);
    // Counted from the cut at 300 ms, 100 of 1000 ms along 40 m is y 4. Being outside does not end
    // a key that began outside.
    ExpectNear(view.position, Vector3(40.0f, 4.0f, 5.0f), "100 ms into the second key");
}

// --- Motion blur ------------------------------------------------------------------------------------

TEST(MotionBlurSettingsTest, TheDefaultTablesBlurNothingSlowAndFullyAtThreeHundred)
{
    // The capture must exist before the load, since the messages are logged while loading.
    LogCapture log;
    const MotionBlurSettings blur = LoadMotionBlurSettings(nullptr);
    EXPECT_TRUE(log.Contains("No blur data for booster."));
    EXPECT_TRUE(log.Contains("No blur speed data."));
    EXPECT_TRUE(log.Contains("No blur angle data."));
    EXPECT_FLOAT_EQ(blur.Strength(0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(blur.Strength(10.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(blur.Strength(300.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(blur.Strength(400.0f, 1.0f), 1.0f);
    // The default speed curve rises in a straight line from 0 at 10 to 1 at 300: (155 - 10) / 290
    // = 0.5.
    EXPECT_NEAR(blur.Strength(155.0f, 1.0f), 0.5f, 1e-5f);
    // Across the motion only a part stays: at 90 degrees 0.2, looking back as much as ahead.
    EXPECT_NEAR(blur.Strength(300.0f, 0.0f), 0.2f, 1e-5f);
    EXPECT_NEAR(blur.Strength(300.0f, -1.0f), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(blur.rocketFactor, 0.05f);
    EXPECT_FALSE(blur.hasNormal);
}

TEST(MotionBlurSettingsTest, DataTablesInDegreesAreSortedAndTheFilterStrengthRead)
{
    DataNode root;
    ASSERT_TRUE(root.ParseText("gfx\n"
                               "    motionBlur\n"
                               "        intensity\n"
                               "            normal 0.4\n"
                               "            booster ( rocketFactor 0.1, torqueFactor 0.001, maxValue 0.8 )\n"
                               "        speed\n"
                               "            p ( kph 200, value 1 )\n"
                               "            p ( kph 50, value 0 )\n"
                               "        angle\n"
                               "            p ( angle 0, value 1 )\n"
                               "            p ( angle 90, value 0.5 )\n"));
    LogCapture log;
    const MotionBlurSettings blur = LoadMotionBlurSettings(&root);
    EXPECT_TRUE(log.Contains("gfx.motionBlur.speed: points out of order"));
    // Angles are compared as cosines, so rising degrees are falling cosines, and that order must
    // not be reported as wrong.
    EXPECT_FALSE(log.Contains("angle: points out of order"));   // degrees ascending are in order
    ASSERT_EQ(blur.speedCount, 2);
    EXPECT_FLOAT_EQ(blur.speed[0], 50.0f);
    // After sorting, the curve runs from 50 to 200: (125 - 50) / 150 = 0.5.
    EXPECT_NEAR(blur.Strength(125.0f, 1.0f), 0.5f, 1e-5f);
    // At 45 degrees the blend is linear in the cosine, not in degrees: 0.5 + 0.5 * 0.707 is about
    // 0.854, where degrees would give 0.75. The result also exceeds maxValue 0.8, so Strength
    // itself does not apply that cap.
    EXPECT_NEAR(blur.Strength(200.0f, std::cos(0.7853982f)), 0.5f + 0.5f * std::cos(0.7853982f), 1e-3f);
    EXPECT_TRUE(blur.hasNormal);
    EXPECT_FLOAT_EQ(blur.normal, 0.4f);
    EXPECT_FLOAT_EQ(blur.maxValue, 0.8f);
}

TEST(MotionBlurSettingsTest, TheSampleCountStaysWithinZeroToEight)
{
    const int saved = GetOption(kOptionMotionBlur);
    // Spelling out the first pair gives the list its element type; the bare braces after it
    // convert to the same type.
    for (const auto& [set, expected] : {std::pair{0, 0}, {3, 3}, {8, 8}, {12, 8}, {-2, 0}}) {
        SetOption(kOptionMotionBlur, set);
        EXPECT_EQ(MotionBlurSamples(), expected) << set;
    }
    // The checks above are EXPECTs, which do not leave the test on failure, so this restore is
    // still reached.
    SetOption(kOptionMotionBlur, saved);
}

}  // namespace
