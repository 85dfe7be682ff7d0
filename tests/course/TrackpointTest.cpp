// The gates of a course on locators made in memory: numbering, nexts, the lap end, checkpoints,
// distances, passing, and the faults of bad course data.

#include "course/Trackpoint.h"

#include "render/Node.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A gate locator at position facing along forward (z up), with its attributes.
Locator Gate(const std::string& name, const Vector3& position, const Vector3& forward,
             const std::vector<std::string>& attributes)
{
    // Normalising here lets callers pass an unscaled difference of two positions as forward;
    // SquareLoop hands in vectors 100 m long.
    const Vector3 y = forward.Normalized();
    // Crossing forward with z up gives the driver's right: forward (0, 1, 0) yields x = (1, 0, 0).
    // Forward must not be vertical, since the cross product would then be zero and have no
    // direction to normalise.
    const Vector3 x = Vector3::Cross(y, Vector3(0, 0, 1)).Normalized();
    Locator locator;
    locator.name = name;
    locator.transform = Matrix4::Identity();
    locator.transform.SetColumn(0, x);
    locator.transform.SetColumn(1, y);
    locator.transform.SetColumn(2, Vector3::Cross(x, y));
    locator.transform.SetTranslation(position);
    // The inverse is taken once the axes and the translation are both in place; computed earlier,
    // it would not match the finished transform.
    locator.inverse = locator.transform.InverseAffine();
    locator.attributes = attributes;
    return locator;
}

// A square loop of side 100 m, driven counter-clockwise: gate k at a corner, each facing the
// next corner; gate 1 is checkpoint 1, gate 3 checkpoint 2.
std::vector<Locator> SquareLoop()
{
    const Vector3 corners[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    std::vector<Locator> locators;
    for (int k = 0; k < 4; ++k) {
        // The modulo closes the loop: for k = 3 the next corner is corner 0, so forward is (0,
        // -100, 0).
        const Vector3 forward = corners[(k + 1) % 4] - corners[k];
        const std::string checkpoint = k == 0 ? "1" : k == 2 ? "2" : "0";
        // The attributes run by position: left extent, right extent, checkpoint number (0 for
        // none), pit flag, sign, then the names of the next gates. Names count from 1 while
        // indexes count from 0, so corner 3 is named trackpoint4 and its next is trackpoint1.
        locators.push_back(Gate("trackpoint" + std::to_string(k + 1), corners[k], forward,
                                {"5", "5", checkpoint, "0", "0", "trackpoint" + std::to_string((k + 1) % 4 + 1)}));
    }
    return locators;
}

// Builds a TrackpointSet from locators held in memory and captures what is logged meanwhile, so a
// test can check both the gates and the messages.
class TrackpointTest : public ::testing::Test {
protected:
    // Replaces the node's locators and loads the set from them. It clears neither the set nor the
    // log, so a test that loads a second time calls Clear on both first.
    void Load(std::vector<Locator> locators, const char* prefix = "trackpoint")
    {
        node.SetLocators(std::move(locators));
        set.Load(node, prefix, GateMaterials{});
    }

    // Declared before the set, so the node is built first and destroyed after it.
    Node node;
    TrackpointSet set;
    LogCapture log;
};

TEST_F(TrackpointTest, GatesAreIndexedByRankAndNextsResolveByName)
{
    // The locators come out of order and with a gap in their numbers: 1, 2 and 5 become indexes 0,
    // 1 and 2. The name rtrackpoint1 does not start with the prefix, so it adds no gate and the
    // count stays at three.
    Load({Gate("trackpoint5", {0, 20, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint1"}),
          Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "1", "0", "3", "trackpoint2"}),
          Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {"4", "4", "0", "1", "0", "trackpoint5"}),
          Gate("rtrackpoint1", {0, 10, 0}, {0, -1, 0}, {"4", "4", "0", "0", "0", "rtrackpoint1"})});
    ASSERT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetGate(0)->position, Vector3(0, 0, 0));
    EXPECT_EQ(set.GetGate(1)->position, Vector3(0, 10, 0));
    EXPECT_EQ(set.GetGate(2)->position, Vector3(0, 20, 0));
    EXPECT_EQ(set.GetGate(1)->nexts, std::vector<int>{2}) << "trackpoint5 is index 2";
    EXPECT_EQ(set.GetGate(0)->sign, kSignRightEasy);
    EXPECT_TRUE(set.GetGate(1)->pit);
    EXPECT_FALSE(set.GetGate(0)->pit);
    // Index 2 is the gate named trackpoint5, whose next is trackpoint1, the first gate; that link
    // back is what makes it the lap end.
    EXPECT_EQ(set.lapEnd, 2);
    EXPECT_EQ(set.GetGate(0)->direction, Vector3(0, 1, 0));
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(TrackpointTest, CollectingReadsTheNumberAfterThePrefix)
{
    // Five locators give three entries. Camera has no digits and counts as 0, the _x in Camera_x10
    // is skipped to reach 10, Camera2 and Camera02 share the number 2, and Cam3 lacks the full
    // prefix.
    node.SetLocators({Gate("Camera2", {}, {0, 1, 0}, {}), Gate("Camera_x10", {}, {0, 1, 0}, {}),
                      Gate("Camera", {}, {0, 1, 0}, {}), Gate("Cam3", {}, {0, 1, 0}, {}),
                      Gate("Camera02", {1, 0, 0}, {0, 1, 0}, {})});
    const std::map<int, Locator*> collected = CollectLocators(node, "Camera");
    ASSERT_EQ(collected.size(), 3u);
    EXPECT_EQ(collected.at(0)->name, "Camera");
    EXPECT_EQ(collected.at(2)->name, "Camera02") << "a later locator of an equal number replaces the first";
    EXPECT_EQ(collected.at(10)->name, "Camera_x10");
}

TEST_F(TrackpointTest, AClosingGateIsNoLapEndAndAGateBackToTheFirstIs)
{
    // The name trackpoint0 stands for no gate but marks the path as closing. It comes before
    // trackpoint1 in the second gate's list, so the link back to the first gate is not read and no
    // lap end is found.
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "1", "0", "0", "trackpoint2"}),
          Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint0", "trackpoint1"})});
    EXPECT_TRUE(set.GetGate(1)->closing);
    EXPECT_TRUE(set.GetGate(1)->nexts.empty()) << "the closing name ends the list";
    EXPECT_FALSE(set.GetGate(1)->IsLapEnd());
    EXPECT_EQ(set.lapEnd, -1);
    EXPECT_TRUE(log.Has("track path is not closed.")) << log.All();
    // Without a lap end there is no lap to measure, so both distance lists stay empty.
    EXPECT_TRUE(set.gateDistances.empty());
    EXPECT_TRUE(set.checkpointDistances.empty());

    // The open path's gates and messages are dropped first, so what follows is judged on the
    // square loop alone.
    set.Clear();
    log.Clear();
    Load(SquareLoop());
    EXPECT_EQ(set.lapEnd, 3);
    EXPECT_TRUE(set.GetGate(3)->IsLapEnd());
    EXPECT_FALSE(set.GetGate(2)->IsLapEnd());
}

TEST_F(TrackpointTest, TheThirdAttributeIsTheCheckpointNumber)
{
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint2"}),
          Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {"4", "4", "3", "0", "0", "trackpoint1"})});
    // Course data numbers checkpoints from 1 with 0 for none; the gate stores one less, so 0
    // becomes -1 and 3 becomes 2.
    EXPECT_EQ(set.GetGate(0)->checkpoint, -1);
    EXPECT_EQ(set.GetGate(1)->checkpoint, 2);
}

TEST_F(TrackpointTest, ExtentsGiveTheCentreAndHalfWidth)
{
    // Facing +y, so the locator's x axis points to +x: 2 m to the left, 6 m to the right.
    Load({Gate("trackpoint1", {10, 0, 0}, {0, 1, 0}, {"2", "6", "0", "0", "0", "trackpoint1"})});
    // The width is 2 + 6 = 8 m, half of it 4. The centre moves by (6 - 2) / 2 = 2 m along the
    // locator's x axis, from 10 to 12.
    const Trackpoint& gate = *set.GetGate(0);
    EXPECT_FLOAT_EQ(gate.halfWidth, 4.0f);
    EXPECT_FLOAT_EQ(gate.halfWidthSquared, 16.0f);
    EXPECT_NEAR(gate.centre.x, 12.0f, 1e-5f);
    EXPECT_NEAR(gate.centre.y, 0.0f, 1e-5f);
}

TEST_F(TrackpointTest, APositionOnThePlaneOrAtTheHalfWidthIsNotPast)
{
    // With a half width of 4 the limit is 16 when squared. The distance is taken from the centre
    // in the forward direction too, not just sideways: (0, 3.99) gives about 15.92 and passes, (0,
    // 4) gives 16 and does not, and (4, 0.5) gives 16.25 and does not.
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint1"})});
    const Trackpoint& gate = *set.GetGate(0);
    const struct {
        Vector3 position;
        bool passed;
    } cases[] = {
        {{0, 0, 0}, false},      // on the plane
        {{3, 0, 0}, false},      // on the plane, inside the width
        {{0, 0.01f, 0}, true},   // just in front
        {{0, -0.01f, 0}, false}, // just behind
        {{0, 4, 0}, false},      // in front, exactly at the half width
        {{0, 3.99f, 0}, true},
        {{4, 0.5f, 0}, false},   // in front but outside the width
    };
    for (const auto& c : cases)
        EXPECT_EQ(gate.IsPassed(c.position), c.passed) << c.position.x << ", " << c.position.y;
}

TEST_F(TrackpointTest, OneCallPassesSeveralGatesInOrder)
{
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"8", "8", "1", "0", "0", "trackpoint2"}),
          Gate("trackpoint2", {0, 2, 0}, {0, 1, 0}, {"8", "8", "0", "0", "0", "trackpoint3"}),
          Gate("trackpoint3", {0, 4, 0}, {0, 1, 0}, {"8", "8", "0", "0", "0", "trackpoint4"}),
          Gate("trackpoint4", {0, 40, 0}, {0, 1, 0}, {"8", "8", "0", "0", "0", "trackpoint1"})});
    std::vector<Trackpoint*> passed;
    // The second argument is the gate reached so far. The search starts at its nexts, so gate 0 is
    // not reported although the position lies in front of it.
    EXPECT_EQ(set.Advance(Vector3(0, 1, 0), 0, passed), 0) << "not past gate 2 yet";
    EXPECT_TRUE(passed.empty());
    EXPECT_EQ(set.Advance(Vector3(0, 3, 0), 0, passed), 1);
    EXPECT_EQ(passed, (std::vector<Trackpoint*>{set.GetGate(1)}));
    passed.clear();
    // Starting from gate 0 again passes gate 1 a second time: progress lives in the index the
    // caller hands in, not in the set. Gate 3 at y = 40 is still ahead, so the walk stops at 2.
    EXPECT_EQ(set.Advance(Vector3(0, 5, 0), 0, passed), 2);
    EXPECT_EQ(passed, (std::vector<Trackpoint*>{set.GetGate(1), set.GetGate(2)}));
    passed.clear();
    EXPECT_EQ(set.Advance(Vector3(0, 5, 0), 2, passed), 2) << "nothing more to pass";
    EXPECT_TRUE(passed.empty());
}

TEST_F(TrackpointTest, ASquareLoopsDistancesAreItsSides)
{
    Load(SquareLoop());
    // Measured along the gates from gate 0; gate 0 itself ends as the whole lap.
    ASSERT_EQ(set.gateDistances.size(), 4u);
    // Gate 0's own distance would be 0, so its slot carries the lap length instead.
    EXPECT_FLOAT_EQ(set.gateDistances[0], 400.0f) << "the lap length: the square's perimeter";
    EXPECT_FLOAT_EQ(set.gateDistances[1], 100.0f);
    EXPECT_FLOAT_EQ(set.gateDistances[2], 200.0f);
    EXPECT_FLOAT_EQ(set.gateDistances[3], 300.0f);
    // Checkpoint 1 (gate 0) to checkpoint 2 (gate 2) is 141 m as the crow flies, and back.
    ASSERT_EQ(set.checkpointDistances.size(), 2u);
    // Checkpoint distances are straight lines between checkpoint gates, about 141.4 m here, where
    // the way along the gates is 200 m. As with the gates, slot 0 holds the whole round, about
    // 282.8 m.
    const float diagonal = std::sqrt(2.0f) * 100.0f;
    EXPECT_NEAR(set.checkpointDistances[0], 2.0f * diagonal, 1e-3f);
    EXPECT_NEAR(set.checkpointDistances[1], diagonal, 1e-3f);
    EXPECT_EQ(set.GetGate(1)->nextCheckpoint, set.GetGate(2));
    // The search runs on past the lap end, so the last gate finds the first one.
    EXPECT_EQ(set.GetGate(3)->nextCheckpoint, set.GetGate(0));
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(TrackpointTest, ABranchTakesTheFirstNextThatLeadsToACheckpointOutsideThePits)
{
    // Gate 1 splits into the pit lane (gate 2, whose only checkpoint lies in the pits) and the
    // road (gate 3); both lead on to checkpoint 1.
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint2", "trackpoint3"}),
          Gate("trackpoint2", {-10, 10, 0}, {0, 1, 0}, {"4", "4", "0", "1", "0", "trackpoint4"}),
          Gate("trackpoint3", {0, 10, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint5"}),
          Gate("trackpoint4", {-10, 20, 0}, {0, 1, 0}, {"4", "4", "2", "1", "0", "trackpoint5"}),
          Gate("trackpoint5", {0, 30, 0}, {0, 1, 0}, {"4", "4", "1", "0", "0", "trackpoint1"})});
    // Gate 0 lists the pit lane first, but that way leads to a checkpoint in the pits, so the
    // second next is taken and ends at index 4.
    EXPECT_EQ(set.GetGate(0)->nextCheckpoint, set.GetGate(4));
    // A gate that is itself in the pit lane does accept the pit checkpoint ahead of it.
    EXPECT_EQ(set.GetGate(1)->nextCheckpoint, set.GetGate(3));
}

TEST_F(TrackpointTest, WithoutGatesTheSetIsEmptyAndSaysSo)
{
    // The name does not begin with the trackpoint prefix, so no gate is made; the load ends with
    // an empty set and messages in the log.
    Load({Gate("checkpoint1", {0, 0, 0}, {0, 1, 0}, {})});
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.lapEnd, -1);
    EXPECT_TRUE(log.Has("Loading old-style Checkpoints.")) << log.All();
    EXPECT_TRUE(log.Has("no checkpoint")) << log.All();
}

TEST_F(TrackpointTest, BadNextsAreReported)
{
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "1", "0", "0", "trackpoint9", "trackpoint2"}),
          Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint1"}),
          Gate("trackpoint3", {0, 20, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0"})});
    // The unknown name is left out and the valid one after it is kept, so one bad next does not
    // cost the gate its others.
    EXPECT_EQ(set.GetGate(0)->nexts, std::vector<int>{1});
    // These messages number the reporting gate by index, so trackpoint0 is the locator named
    // trackpoint1, while trackpoint9 is quoted from the data as written.
    EXPECT_TRUE(log.Has("trackpoint0 has invalid next trackpoint9")) << log.All();
    EXPECT_TRUE(log.Has("trackpoint2 has no next.")) << log.All();
    EXPECT_TRUE(log.Has("can't find next checkpoint for trackpoint2")) << log.All();
}

// ---- Faults of bad course data ----

TEST_F(TrackpointTest, ALoopOfGatesWithoutACheckpointEndsTheSearch)
{
    // Gates 2 and 3 chase each other for ever without a checkpoint; gate 1's search must end.
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint2"}),
          Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint3"}),
          Gate("trackpoint3", {0, 20, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint2", "trackpoint1"})});
    // The lap end depends on the nexts alone: gate 2 names the first gate as its second next, and
    // that counts even with no checkpoint on the course.
    EXPECT_EQ(set.lapEnd, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set.GetGate(i)->nextCheckpoint, nullptr);
        // The count must be exactly one, so a gate reached again through the loop is not reported
        // twice.
        EXPECT_EQ(log.Count("can't find next checkpoint for trackpoint" + std::to_string(i)), 1) << log.All();
    }
}

TEST_F(TrackpointTest, ASearchThatMeetsItselfIsTriedAgainFromTheGateMet)
{
    // Gate 2 leads back to gate 1 only; gate 1 reaches checkpoint 1 through gate 3.
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint2", "trackpoint3"}),
          Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint1"}),
          Gate("trackpoint3", {5, 10, 0}, {0, 1, 0}, {"4", "4", "1", "0", "0", "trackpoint1"})});
    // The search from gate 0 enters gate 1, which leads straight back to gate 0 while that is
    // still unresolved. This must not settle gate 1 as having no checkpoint, because gate 0 goes
    // on to find one at index 2 and gate 1 can share it.
    EXPECT_EQ(set.GetGate(0)->nextCheckpoint, set.GetGate(2));
    EXPECT_EQ(set.GetGate(1)->nextCheckpoint, set.GetGate(2));
    EXPECT_FALSE(log.Contains("can't find next checkpoint")) << log.All();
}

TEST_F(TrackpointTest, OneCallPassesAtMostTheGateCount)
{
    // Three gates at one place facing one way, each the next of the other: a position in front
    // of them passes them all, again and again.
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "1", "0", "0", "trackpoint2"}),
          Gate("trackpoint2", {0, 0, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint3"}),
          Gate("trackpoint3", {0, 0, 0}, {0, 1, 0}, {"4", "4", "0", "0", "0", "trackpoint1"})});
    std::vector<Trackpoint*> passed;
    // The walk stops after three gates, the size of the set, having come round to gate 0, which is
    // both the start and the result. Without that limit the loop would have no end, as the
    // position stays in front of them.
    EXPECT_EQ(set.Advance(Vector3(0, 1, 0), 0, passed), 0);
    EXPECT_EQ(passed, (std::vector<Trackpoint*>{set.GetGate(1), set.GetGate(2), set.GetGate(0)}));
    passed.clear();
    EXPECT_EQ(set.Advance(Vector3(0, 1, 0), 7, passed), 7) << "a start that is no gate stays";
    EXPECT_TRUE(passed.empty());
}

TEST_F(TrackpointTest, AGateWithFewAttributesTakesTheDefaults)
{
    // Three attributes cover the extents and the checkpoint number, leaving pit and sign to their
    // defaults. The half width is (2 + 4) / 2 = 3.
    Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"2", "4", "1"}),
          Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {})});
    const Trackpoint& some = *set.GetGate(0);
    EXPECT_FLOAT_EQ(some.halfWidth, 3.0f);
    EXPECT_EQ(some.checkpoint, 0);
    EXPECT_FALSE(some.pit);
    EXPECT_EQ(some.sign, kSignNone);
    const Trackpoint& none = *set.GetGate(1);
    EXPECT_FLOAT_EQ(none.halfWidth, Trackpoint::kDefaultHalfWidth);
    EXPECT_EQ(none.centre, none.position);
    EXPECT_EQ(none.checkpoint, -1);
    // Here the gate is reported by its locator's name, not by its index, with the number of
    // attributes it did have.
    EXPECT_TRUE(log.Has("Trackpoint: too few attributes, defaults taken for the rest; name=trackpoint1 count=3"))
        << log.All();
    EXPECT_TRUE(log.Has("Trackpoint: too few attributes, defaults taken for the rest; name=trackpoint2 count=0"))
        << log.All();
}

TEST_F(TrackpointTest, CheckpointNumbersWithGapsLeaveTheCheckpointDistancesEmpty)
{
    // The first gate is checkpoint 1 in each case; the table sets the other two. Distances are
    // stored at the number less one, so a 9 among three checkpoints would point at slot 8 of
    // three.
    const struct {
        const char* second;
        const char* third;
    } cases[] = {
        {"3", "0"},  // 1 and 3: a gap
        {"1", "0"},  // 1 twice
        {"2", "9"},  // past the count
    };
    for (const auto& c : cases) {
        // Both are emptied for each case, or a message left by the case before could satisfy the
        // check below.
        set.Clear();
        log.Clear();
        Load({Gate("trackpoint1", {0, 0, 0}, {0, 1, 0}, {"4", "4", "1", "0", "0", "trackpoint2"}),
              Gate("trackpoint2", {0, 10, 0}, {0, 1, 0}, {"4", "4", c.second, "0", "0", "trackpoint3"}),
              Gate("trackpoint3", {0, 20, 0}, {0, 1, 0}, {"4", "4", c.third, "0", "0", "trackpoint1"})});
        EXPECT_TRUE(set.checkpointDistances.empty()) << c.second << " " << c.third;
        EXPECT_EQ(set.gateDistances.size(), 3u) << "the gate distances do not depend on the numbers";
        EXPECT_TRUE(log.HasPrefix("Trackpoint: checkpoint numbers are not 1 to n")) << log.All();
    }
}

}  // namespace
