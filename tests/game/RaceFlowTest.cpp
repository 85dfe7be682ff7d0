// The race's state machine with a host that answers like the offline session: loading frames,
// transfer, ready delay, the countdown's seconds and start on simulated time, a begin or an end
// in the wrong state, the finish deadline, the results and the way out; online, the clock
// agreement and a begin in the past.

#include "game/RaceFlow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class OfflineHost : public RaceFlowHost {
public:
    std::int32_t GetSimulatedTime() const override { return simulated; }
    void Simulate(int frameMs) override { simulated += frameMs; }
    void SendTimeSync(std::uint32_t nowMs) override { syncs.push_back(nowMs); }
    void OnTransfer() override
    {
        events.push_back("transfer");
        flow->OnRestartRace();   // offline: no files to fetch
    }
    void ReportReady() override
    {
        events.push_back("ready");
        if (answerReady && flow->BeginRace(0, 0))   // offline: the begin at once
            flow->StartCountdown(kRaceCountdownMs);
    }
    void OnCountdownStart(int seconds) override { events.push_back("countdown " + std::to_string(seconds)); }
    void OnCountdownTick(int left) override
    {
        events.push_back("sound.countdown " + std::to_string(left) + " at " + std::to_string(simulated));
    }
    void OnStart(std::int32_t start) override
    {
        events.push_back("sound.start at " + std::to_string(simulated) + " start " + std::to_string(start));
    }
    void OnRaceOver() override
    {
        events.push_back("over at " + std::to_string(simulated));
        flow->OnRaceEnding();   // offline: the results at once
    }
    void OnResults() override { events.push_back("results"); }
    void OnLeave() override { events.push_back("newGarage"); }
    void OnTransferOutTimeout() override { events.push_back("leave room at " + std::to_string(simulated)); }

    RaceFlow* flow = nullptr;
    bool answerReady = true;
    std::int32_t simulated = 0;
    std::vector<std::uint32_t> syncs;
    std::vector<std::string> events;
};

TEST(RaceFlowTest, AnOfflineRaceFromLoadingToTheGarage)
{
    RaceFlow flow;
    OfflineHost host;
    host.flow = &flow;
    flow.Setup(&host, false, true);
    std::uint32_t now = 1000;
    std::vector<RaceState> states;
    auto frame = [&](std::uint32_t ms) {
        now += ms;
        flow.Update(now);
        if (states.empty() || states.back() != flow.GetState())
            states.push_back(flow.GetState());
    };
    frame(0);   // starts the clock
    for (int i = 0; i < 9; ++i)
        frame(20);
    EXPECT_EQ(flow.GetState(), kRaceLoading);
    frame(20);   // the tenth: transfer, answered at once
    EXPECT_EQ(flow.GetState(), kRaceReadyDelay);
    for (int i = 0; i < 10; ++i)
        frame(20);
    EXPECT_EQ(flow.GetState(), kRaceCountdown);
    // The countdown runs on simulated time; OnEndRace in it changes nothing.
    {
        LogCapture log;
        flow.OnEndRace();
        EXPECT_EQ(flow.GetState(), kRaceCountdown);
        EXPECT_TRUE(log.Has("bad state for OnEndRace(); state=5")) << log.All();
        EXPECT_FALSE(flow.BeginRace(0, now));
        EXPECT_TRUE(log.Has("bad state for OnBeginRace(); state=5")) << log.All();
    }
    for (int i = 0; i < 400 && flow.GetState() == kRaceCountdown; ++i)
        frame(20);
    EXPECT_EQ(flow.GetState(), kRaceRacing);
    EXPECT_EQ(flow.GetRaceStartTime(), 5000);
    const std::vector<std::string> expected = {
        "transfer",
        "ready",
        "countdown 5",
        "sound.countdown 4 at 1000",
        "sound.countdown 3 at 2000",
        "sound.countdown 2 at 3000",
        "sound.countdown 1 at 4000",
        "sound.start at 5000 start 5000",
    };
    EXPECT_EQ(host.events, expected);
    // The player finishes; without a server event the race ends 15 s (simulated) later.
    frame(20);
    flow.OnLocalFinished(host.simulated + 15000);
    EXPECT_EQ(flow.GetState(), kRaceFinished);
    const std::int32_t finishedAt = host.simulated;
    while (flow.GetState() == kRaceFinished)
        frame(20);
    EXPECT_EQ(host.events[8], "over at " + std::to_string(finishedAt + 15000));
    EXPECT_EQ(host.simulated, finishedAt + 15020) << "the frame that reaches the deadline still simulates";
    EXPECT_EQ(flow.GetState(), kRaceResults);
    // The results stay 10 s, then the garage.
    int resultsMs = 0;
    while (flow.GetState() == kRaceResults) {
        frame(20);
        resultsMs += 20;
    }
    EXPECT_EQ(resultsMs, 10000);
    EXPECT_EQ(host.events.back(), "newGarage");
    EXPECT_EQ(states, (std::vector<RaceState>{kRaceLoading, kRaceReadyDelay, kRaceCountdown, kRaceRacing, kRaceFinished,
                                              kRaceResults, kRaceToGarage}));
    // A late end from the server sends nothing twice.
    flow.OnEndRace();
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "results"), 1);
}

// The results window decides how long the results stay: typing a replay name holds them, a
// continue leaves at once; both are nothing outside the results.
TEST(RaceFlowTest, TheResultsAreHeldWhileANameIsTypedAndLeftOnContinue)
{
    RaceFlow flow;
    OfflineHost host;
    host.flow = &flow;
    flow.Setup(&host, false, true);
    std::uint32_t now = 1000;
    flow.Update(now);
    flow.HoldResults();   // not in the results: nothing
    flow.EndResults();
    for (int i = 0; i < 400 && flow.GetState() != kRaceRacing; ++i)
        flow.Update(now += 20);
    ASSERT_EQ(flow.GetState(), kRaceRacing);
    flow.EndResults();
    EXPECT_EQ(flow.GetState(), kRaceRacing);
    flow.OnLocalFinished(host.simulated);
    flow.Update(now += 20);
    ASSERT_EQ(flow.GetState(), kRaceResults);
    // 30 s of results, held every frame: still there.
    for (int i = 0; i < 1500; ++i) {
        flow.HoldResults();
        flow.Update(now += 20);
    }
    EXPECT_EQ(flow.GetState(), kRaceResults);
    EXPECT_NE(host.events.back(), "newGarage");
    flow.EndResults();
    EXPECT_EQ(flow.GetState(), kRaceToGarage);
    EXPECT_EQ(host.events.back(), "newGarage");
    // Once gone, a second continue does not leave twice.
    flow.EndResults();
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "newGarage"), 1);
}

TEST(RaceFlowTest, OnlineTheClockIsAgreedAndABeginInThePastIsCaughtUp)
{
    RaceFlow flow;
    OfflineHost host;
    host.flow = &flow;
    host.answerReady = false;
    flow.Setup(&host, true, true);
    std::uint32_t now = 100000;
    flow.Update(now);
    for (int i = 0; i < 10; ++i)
        flow.Update(now += 16);
    ASSERT_EQ(flow.GetState(), kRaceClockSync);
    ASSERT_EQ(host.syncs.size(), 1u);
    // The server's clock runs 40000 ms behind; round trips 100, 60, 80.
    const std::uint32_t trips[3] = {100, 60, 80};
    for (std::uint32_t trip : trips) {
        const std::uint32_t sent = host.syncs.back();
        now = sent + trip;
        flow.OnTimeSyncReply(sent, sent + trip / 2 - 40000, now);
    }
    EXPECT_EQ(flow.GetSync().GetOffsetMs(), 40000);
    EXPECT_EQ(flow.GetState(), kRaceReadyDelay) << "transfer answered at once";
    for (int i = 0; i < 10; ++i)
        flow.Update(now += 16);
    ASSERT_EQ(flow.GetState(), kRaceWaitBegin);
    // The server began 300 ms ago by its clock: the next frames simulate 300 ms more.
    ASSERT_TRUE(flow.BeginRace(now - 40000 - 300, now));
    flow.StartCountdown(kRaceCountdownMs);
    const std::int32_t before = host.simulated;
    flow.Update(now += 16);
    EXPECT_EQ(host.simulated - before, 316);

    // On the agreed clock the race is where it should be: the peers' stamps need no shift, and
    // the frame about to run counts as run.
    EXPECT_EQ(flow.GetClockLagMs(now, 0), 0);
    EXPECT_EQ(flow.GetClockLagMs(now + 16, 16), 0);
    // Time the race did not simulate (a stall the carry did not make up) is a lag; offline none.
    host.simulated -= 700;
    EXPECT_EQ(flow.GetClockLagMs(now, 0), 700);
    RaceFlow offline;
    offline.Setup(&host, false, true);
    ASSERT_TRUE(offline.BeginRace(0, now));
    EXPECT_EQ(offline.GetClockLagMs(now + 5000, 0), 0);
}

// Both clocks count milliseconds modulo 2^32: wherever either stands, and whether or not one of
// them wraps between the agreement and the begin, a begin 300 ms in the past is 300 ms to catch up.
TEST(RaceFlowTest, ABeginIsCaughtUpWhereverTheClocksStandAndAcrossTheirWrap)
{
    struct Case {
        const char* what;
        std::uint32_t clientAtSync;
        std::uint32_t serverAtSync;
        std::uint32_t waitMs;   // from the agreement to the begin's arrival
    };
    const Case cases[] = {
        {"no wrap", 100000, 60000, 5000},
        {"the server's clock wraps before the begin", 100000, 0xFFFFF000u, 8000},
        {"the client's clock wraps before the begin", 0xFFFFE000u, 500000, 10000},
        {"the server far ahead of the client", 1000, 0xC0000000u, 2000},
    };
    for (const Case& c : cases) {
        RaceClockSync sync;
        for (std::uint32_t trip : {100u, 60u, 80u})
            sync.AddReply(c.clientAtSync - trip, c.serverAtSync - trip / 2, c.clientAtSync);
        const std::uint32_t now = c.clientAtSync + c.waitMs;
        const std::uint32_t begin = c.serverAtSync + c.waitMs - 300;
        EXPECT_EQ(sync.CatchUpMs(begin, now), 300) << c.what;
        EXPECT_EQ(sync.CatchUpMs(begin + 700, now), -400) << c.what << ": a begin ahead waits";
    }
}

TEST(RaceFlowTest, AnUnansweredUploadIsGivenUpAfterThirtySeconds)
{
    RaceFlow flow;
    OfflineHost host;
    host.flow = &flow;
    flow.Setup(&host, true, true);
    std::uint32_t t = 1000;
    flow.Update(t);
    flow.BeginTransferOut();
    ASSERT_EQ(flow.GetState(), kRaceTransferOut);
    LogCapture log;
    for (int i = 0; i < 29; ++i)
        flow.Update(t += 1000);
    EXPECT_EQ(flow.GetState(), kRaceTransferOut) << "still waiting after 29 s";
    EXPECT_TRUE(host.events.empty());
    flow.Update(t += 1000);
    EXPECT_EQ(flow.GetState(), kRaceToGarage);
    EXPECT_EQ(host.events, std::vector<std::string>{"leave room at 0"});
    EXPECT_TRUE(log.Contains("no answer to the time attack's upload")) << log.All();
    flow.Update(t += 1000);
    EXPECT_EQ(host.events.size(), 1u) << "once";
}

TEST(RaceFlowTest, ARaceWithoutRacersStaysIdle)
{
    RaceFlow flow;
    OfflineHost host;
    host.flow = &flow;
    flow.Setup(&host, false, false);
    for (std::uint32_t t = 0; t < 1000; t += 20)
        flow.Update(t);
    EXPECT_EQ(flow.GetState(), kRaceLoading);
    EXPECT_TRUE(host.events.empty());
}

TEST(RaceFlowTest, AJumpContestPassesTheTurnAndEndsAfterTheLastJump)
{
    RaceFlow flow;
    OfflineHost host;
    host.flow = &flow;
    flow.Setup(&host, false, true);
    std::uint32_t now = 1000;
    auto frame = [&](std::uint32_t ms) {
        now += ms;
        flow.Update(now);
    };
    frame(0);
    // The ready report begins the countdown at once (offline).
    for (int i = 0; i < 2000 && flow.GetState() != kRaceRacing; ++i)
        frame(20);
    ASSERT_EQ(flow.GetState(), kRaceRacing);
    // A result: the turn passes, the cars still run; the next jumper's countdown follows.
    flow.BeginJumpTurnOver();
    EXPECT_EQ(flow.GetState(), kRaceJumpTurnOver);
    const std::int32_t before = host.simulated;
    frame(100);
    EXPECT_EQ(host.simulated, before + 100) << "the world steps while the turn passes";
    flow.StartCountdown(3000);
    EXPECT_EQ(flow.GetState(), kRaceCountdown);
    {
        // Outside Racing a turn change is refused.
        LogCapture log;
        flow.BeginJumpTurnOver();
        EXPECT_EQ(flow.GetState(), kRaceCountdown);
        EXPECT_TRUE(log.Has("bad state for a jump's turn change; state=5")) << log.All();
    }
    while (flow.GetState() == kRaceCountdown)
        frame(20);
    flow.BeginJumpTurnOver();
    // The last jump is over: Finished, and offline the race ends at once (results follow).
    flow.OnJumpsOver();
    EXPECT_EQ(flow.GetState(), kRaceResults);
    EXPECT_EQ(host.events.back(), "results");
    EXPECT_EQ(host.events[host.events.size() - 2], "over at " + std::to_string(host.simulated));
}

}  // namespace
