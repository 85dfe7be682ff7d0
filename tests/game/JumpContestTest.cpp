// The jump contest: a landing is measured at the farthest touching wheel past the jump gate,
// a contact reports only the local player's own jump, the expiry gives -1 once, results for
// seats without a racer are ignored, the ranking (equal jumps: the weaker car first), the turn
// passing two seconds after a result, and racers leaving by their place in the list.

#include "game/JumpContest.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The plane is level at y = 100 with a unit normal along +y, so a point's distance past it is its
// y minus 100, whatever its x and z: a wheel at y 112.5 is 12.5 m past.
JumpPlane Plane()
{
    JumpPlane plane;
    plane.point = Vector3{0.0f, 100.0f, 5.0f};
    plane.normal = Vector3{0.0f, 1.0f, 0.0f};
    return plane;
}

// The default slots have gaps, so a slot differs from its index in the list (slot 7 is index 2),
// and mixing the two up shows. localSlot may be -1 for a client without a car of its own.
JumpContest Contest(int localSlot, std::vector<int> slots = {0, 3, 7})
{
    std::vector<Jumper> racers;
    for (int slot : slots) {
        Jumper jumper;
        jumper.slot = slot;
        // Power rises with the slot, so no two cars tie on it.
        jumper.maxPower = 100000.0f + float(slot);
        racers.push_back(jumper);
    }
    JumpContest contest;
    // The third argument is the time limit of a jump in ms.
    contest.Setup(racers, localSlot, 8000, Plane());
    return contest;
}

TEST(JumpContestTest, ALandingIsMeasuredAtTheFarthestTouchingWheel)
{
    JumpContest contest = Contest(0);
    // Past the plane the wheels are at 12.5, 12.5, 15 and 9.9 m. The third is the farthest but
    // does not touch below, so the landing counts as 12.5.
    const Vector3 wheels[4] = {{-1.0f, 112.5f, 0.0f}, {1.0f, 112.5f, 0.0f}, {-1.0f, 115.0f, 2.0f}, {1.0f, 109.9f, 0.0f}};
    const bool touching[4] = {true, true, false, true};
    JumpOutcome result;
    EXPECT_FALSE(contest.MeasureLanding(wheels, touching, 4, result)) << "not past the jump gate yet";
    contest.OnJumpGate(0);
    // With no wheel on the ground there is no landing yet, and the failed call must not use up the
    // one measurement: the next call still succeeds.
    const bool inAir[4] = {false, false, false, false};
    EXPECT_FALSE(contest.MeasureLanding(wheels, inAir, 4, result));
    ASSERT_TRUE(contest.MeasureLanding(wheels, touching, 4, result));
    EXPECT_EQ(result.slot, 0);
    EXPECT_FALSE(result.expired);
    EXPECT_FALSE(result.collision);
    EXPECT_FLOAT_EQ(result.distance, 12.5f);
    // 12.5 is exact in binary, so the truncating cast loses nothing here.
    EXPECT_EQ(std::int32_t(result.distance * 1000.0f), 12500) << "1166 carries millimetres";
    EXPECT_FALSE(contest.MeasureLanding(wheels, touching, 4, result)) << "measured once";
}

TEST(JumpContestTest, AContactReportsOnlyTheLocalPlayersOwnJump)
{
    // The turn is still slot 0's, as no result has come in, yet the contact of slot 3 is reported:
    // the local slot and its passed gate decide, not the turn.
    JumpContest contest = Contest(3);
    contest.OnJumpGate(0);
    contest.OnJumpGate(3);
    JumpOutcome result;
    EXPECT_FALSE(contest.CheckJumpContact(0, Vector3{0.0f, 108.0f, 1.0f}, result)) << "another player's jump";
    ASSERT_TRUE(contest.CheckJumpContact(3, Vector3{0.0f, 108.0f, 1.0f}, result));
    EXPECT_EQ(result.slot, 3);
    EXPECT_FLOAT_EQ(result.distance, 8.0f);
    // A second contact is refused even though it lies farther, at 9 m against 8.
    EXPECT_FALSE(contest.CheckJumpContact(3, Vector3{0.0f, 109.0f, 1.0f}, result));
    // Without a local player the local slot is -1, so a contact passed with slot -1 must not be
    // taken for a match.
    JumpContest observer = Contest(-1);
    observer.OnJumpGate(0);
    EXPECT_FALSE(observer.CheckJumpContact(0, Vector3{}, result));
    EXPECT_FALSE(observer.CheckJumpContact(-1, Vector3{}, result));
}

TEST(JumpContestTest, TheExpiryGivesMinusOneOnceAndOnlyForTheLocalJumper)
{
    JumpContest contest = Contest(0);
    JumpOutcome result;
    bool now = false;
    // The return value is the time left, 8000 - 5000 = 3000 ms, and it stops at 0. No jump gate
    // was passed here, so the expiry does not depend on one.
    EXPECT_EQ(contest.CheckExpiry(5000, result, now), 3000);
    EXPECT_FALSE(now);
    EXPECT_EQ(contest.CheckExpiry(8000, result, now), 0);
    ASSERT_TRUE(now);
    EXPECT_EQ(result.slot, 0);
    EXPECT_TRUE(result.expired);
    EXPECT_FLOAT_EQ(result.distance, -1.0f);
    // now is still true from the call before, so the call itself has to write false.
    EXPECT_EQ(contest.CheckExpiry(9000, result, now), 0);
    EXPECT_FALSE(now) << "once";
    // A watcher never reports someone else's expiry.
    JumpContest watcher = Contest(3);
    EXPECT_EQ(watcher.CheckExpiry(20000, result, now), 0);
    EXPECT_FALSE(now);
}

TEST(JumpContestTest, AResultForASeatWithoutARacerIsIgnored)
{
    JumpContest contest = Contest(0);
    LogCapture log;
    EXPECT_FALSE(contest.OnResult(JumpOutcome{5, false, false, 20.0f}));
    EXPECT_TRUE(log.Has("Received OnJumpResult for bad slotNum=5")) << log.All();
    EXPECT_FALSE(contest.IsResultReceived());
}

TEST(JumpContestTest, TheRankingTable)
{
    // The d values are distances, with -1 for no jump, and the p values are maxPower, both for
    // slots 0, 3 and 7; order lists the slots from best to worst.
    struct Case {
        float d0, d3, d7;
        float p0, p3, p7;
        std::vector<int> order;   // slots
    };
    const Case cases[] = {
        {-1.0f, -1.0f, -1.0f, 1, 1, 1, {0, 3, 7}},        // nobody jumped: by slot
        {-1.0f, 10.0f, -1.0f, 1, 1, 1, {3, 0, 7}},        // a jump before none
        {5.0f, 10.0f, 7.5f, 1, 1, 1, {3, 7, 0}},          // farther first
        {10.0f, 10.0f, 2.0f, 200, 100, 1, {3, 0, 7}},     // equal: the weaker car first
        {-1.0f, 0.5f, -1.0f, 1, 1, 1, {3, 0, 7}},
    };
    for (const Case& c : cases) {
        std::vector<Jumper> racers(3);
        const int slots[3] = {0, 3, 7};
        const float d[3] = {c.d0, c.d3, c.d7};
        const float p[3] = {c.p0, c.p3, c.p7};
        for (int i = 0; i < 3; ++i) {
            racers[std::size_t(i)].slot = slots[i];
            racers[std::size_t(i)].distance = d[i];
            racers[std::size_t(i)].maxPower = p[i];
        }
        JumpContest contest;
        // The distances are already in the racers and no OnResult follows, so Setup has to keep
        // them for the ranking to come out.
        contest.Setup(racers, 0, 8000, Plane());
        std::vector<int> order;
        // Order() gives indexes into Jumpers(), not slots, hence the lookup before comparing.
        for (int index : contest.Order())
            order.push_back(contest.Jumpers()[std::size_t(index)].slot);
        EXPECT_EQ(order, c.order);
        for (std::size_t r = 0; r < order.size(); ++r)
            EXPECT_EQ(contest.Find(order[r])->rank, int(r));
    }
}

TEST(JumpContestTest, TheTurnPassesTwoSecondsAfterAResultAndTheLastEndsTheContest)
{
    JumpContest contest = Contest(0);
    EXPECT_EQ(contest.CurrentSlot(), 0);
    EXPECT_EQ(contest.NextJumper(5000), JumpTurn::Stay) << "no result yet";
    ASSERT_TRUE(contest.OnResult(JumpOutcome{0, false, false, 12.5f}));
    EXPECT_TRUE(contest.IsResultReceived());
    // The waits add up from the result on: 1000 + 999 = 1999 stays and 1 more passes the turn. The
    // 5000 ms before the result do not count, or this call would already pass it.
    EXPECT_EQ(contest.NextJumper(1000), JumpTurn::Stay);
    EXPECT_EQ(contest.NextJumper(999), JumpTurn::Stay);
    EXPECT_EQ(contest.NextJumper(1), JumpTurn::Next);
    EXPECT_EQ(contest.CurrentSlot(), 3);
    EXPECT_FALSE(contest.IsResultReceived());
    // An expired jump moves the turn on just like a measured one.
    ASSERT_TRUE(contest.OnResult(JumpOutcome{3, true, false, -1.0f}));
    EXPECT_EQ(contest.NextJumper(2000), JumpTurn::Next);
    EXPECT_EQ(contest.CurrentSlot(), 7);
    ASSERT_TRUE(contest.OnResult(JumpOutcome{7, false, true, 3.0f}));
    // The count starts again for each jumper, so 1500 is not enough after the 2000 of the turn
    // before; 500 more completes it, and with nobody after slot 7 the answer is Finished.
    EXPECT_EQ(contest.NextJumper(1500), JumpTurn::Stay);
    EXPECT_EQ(contest.NextJumper(500), JumpTurn::Finished);
    EXPECT_TRUE(contest.IsFinished());
    // Finished is given once; later calls answer Stay.
    EXPECT_EQ(contest.NextJumper(5000), JumpTurn::Stay);
}

TEST(JumpContestTest, RacersLeavingAreJudgedByTheirPlaceInTheList)
{
    // Seats 0, 3, 7 with 3 jumping.
    auto threeJumping = [] {
        JumpContest contest = Contest(0);
        contest.OnResult(JumpOutcome{0, false, false, 4.0f});
        contest.NextJumper(2000);
        return contest;
    };
    {
        JumpContest contest = threeJumping();
        ASSERT_EQ(contest.CurrentSlot(), 3);
        // Slot 0 stands before the jumper in the list. Its leaving must neither hand the turn to 7
        // now nor make the next pass skip 7.
        EXPECT_EQ(contest.OnJumperLeft(0), JumpTurn::Stay);
        EXPECT_EQ(contest.CurrentSlot(), 3) << "3 goes on";
        contest.OnResult(JumpOutcome{3, false, false, 5.0f});
        EXPECT_EQ(contest.NextJumper(2000), JumpTurn::Next);
        EXPECT_EQ(contest.CurrentSlot(), 7) << "and 7 jumps after it";
    }
    {
        JumpContest contest = threeJumping();
        // When the jumper itself leaves, the turn passes within this call, with no result and no
        // two-second wait.
        EXPECT_EQ(contest.OnJumperLeft(3), JumpTurn::Next);
        EXPECT_EQ(contest.CurrentSlot(), 7);
    }
    {
        JumpContest contest = threeJumping();
        EXPECT_EQ(contest.OnJumperLeft(7), JumpTurn::Stay);
        EXPECT_EQ(contest.CurrentSlot(), 3);
        contest.OnResult(JumpOutcome{3, false, false, 5.0f});
        EXPECT_EQ(contest.NextJumper(2000), JumpTurn::Finished) << "3 finishes, then the contest ends";
    }
    {
        // The last jumper leaves while jumping: the contest ends.
        JumpContest contest = threeJumping();
        contest.OnResult(JumpOutcome{3, false, false, 5.0f});
        contest.NextJumper(2000);
        ASSERT_EQ(contest.CurrentSlot(), 7);
        EXPECT_EQ(contest.OnJumperLeft(7), JumpTurn::Finished);
        // No racer has slot 42, so nothing changes.
        EXPECT_EQ(contest.OnJumperLeft(42), JumpTurn::Stay);
    }
}

TEST(JumpContestTest, OfflineEveryJumperIsMeasuredHere)
{
    // The local player sits in seat 3; the computer's car in seat 0 jumps first.
    JumpContest contest = Contest(3);
    // From here the racer whose turn it is gets measured instead of the local slot: Measured()
    // gives 0 first and 3 once the turn has passed.
    contest.SetMeasuresEveryone(true);
    EXPECT_EQ(contest.Measured(), 0);
    contest.OnJumpGate(0);
    const Vector3 wheels[1] = {{0.0f, 105.0f, 0.0f}};
    const bool touching[1] = {true};
    JumpOutcome result;
    ASSERT_TRUE(contest.MeasureLanding(wheels, touching, 1, result));
    EXPECT_EQ(result.slot, 0);
    EXPECT_FLOAT_EQ(result.distance, 5.0f);
    // Measuring only fills in the outcome. It must be handed back through OnResult, or the wait
    // below would never pass the turn to seat 3.
    ASSERT_TRUE(contest.OnResult(result));
    contest.NextJumper(2000);
    // Seat 3's own jump expires like any other.
    EXPECT_EQ(contest.Measured(), 3);
    bool now = false;
    contest.CheckExpiry(8000, result, now);
    ASSERT_TRUE(now);
    EXPECT_EQ(result.slot, 3);
    EXPECT_TRUE(result.expired);
}

}  // namespace
