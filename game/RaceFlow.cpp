/*
 * Drives a race through its states, from loading to leaving, with all visible effects left to the
 * host. Update turns the device clock into a frame time, handles the current state and, from the
 * countdown to the finish, ends in the host's Simulate; the other transitions come from session
 * events. Countdown and finish are measured on the host's simulated time, the results and upload
 * waits on frame times. Many checks compare states by number, so the order of the RaceState values
 * matters.
 */
#include "game/RaceFlow.h"

#include "core/Log.h"

#include <algorithm>

void RaceFlow::Setup(RaceFlowHost* value, bool isOnline, bool racers)
{
    host = value;
    online = isOnline;
    hasRacers = racers;
    state = kRaceLoading;
    frameCounter = kRaceLoadFrames;
    clock = RaceFrameClock{};
    sync.Reset();
    countdownLast = raceStartTime = finishDeadline = endDeadline = 0;
    stateTimer = 0;
    begun = false;
    beginServerMs = 0;
    beginSimulatedMs = 0;
}

void RaceFlow::Update(std::uint32_t nowMs)
{
    int frame = 0;
    // Tick stands first so that the clock advances even while the flow is idle. Calls for which it
    // returns false do not count as loading frames.
    if (!clock.Tick(nowMs, frame) || !hasRacers || !host)
        return;
    switch (state) {
    case kRaceLoading:
        if (--frameCounter < 1) {
            if (online) {
                state = kRaceClockSync;
                sync.Reset();
                host->SendTimeSync(nowMs);
            } else {
                BeginTransfer();
            }
        }
        host->PlayOpening(frame);
        return;
    case kRaceClockSync:
    case kRaceWaitBegin:
    case kRaceTransfer:
        host->PlayOpening(frame);
        return;
    case kRaceReadyDelay:
        if (--frameCounter < 1) {
            // The state changes before the host is called, so a host that answers at once with
            // BeginRace and StartCountdown does not have its new state overwritten.
            state = kRaceWaitBegin;
            host->ReportReady();
        }
        host->PlayOpening(frame);
        return;
    case kRaceCountdown:
        CountdownTick();
        break;
    case kRaceRacing:
    case kRaceJumpTurnOver:
        break;
    case kRaceFinished:
        // The frame that reaches the deadline still runs its steps.
        if (host->GetSimulatedTime() >= finishDeadline)
            OnEndRace();
        break;
    case kRaceEnded:
    case kRaceToGarage:
        return;
    case kRaceTransferOut:
        // Frame time is subtracted, so the wait shortens only on frames that Tick lets run.
        stateTimer -= frame;
        if (stateTimer < 1) {
            LogError("RaceFlow: no answer to the time attack's upload; leaving; waitedMs=%d", kRaceTransferOutMs);
            state = kRaceToGarage;
            host->OnTransferOutTimeout();
        }
        return;
    case kRaceResults:
        stateTimer -= frame;
        if (stateTimer < 1) {
            state = kRaceToGarage;
            host->OnLeave();
        }
        return;
    }
    host->Simulate(frame);
}

void RaceFlow::BeginTransferOut()
{
    state = kRaceTransferOut;
    stateTimer = kRaceTransferOutMs;
}

void RaceFlow::HoldResults()
{
    if (state == kRaceResults)
        stateTimer = kRaceResultsMs;
}

void RaceFlow::EndResults()
{
    if (state != kRaceResults || !host)
        return;
    state = kRaceToGarage;
    host->OnLeave();
}

void RaceFlow::BeginTransfer()
{
    state = kRaceTransfer;
    host->OnTransfer();
}

void RaceFlow::OnTimeSyncReply(std::uint32_t sentMs, std::uint32_t serverMs, std::uint32_t nowMs)
{
    // A reply that arrives after the agreement is finished must not shift the offset or start a
    // second transfer.
    if (state != kRaceClockSync)
        return;
    sync.AddReply(sentMs, serverMs, nowMs);
    // Requests go out one at a time: Loading sends the first, and each reply sends the next until
    // three are averaged.
    if (sync.IsDone())
        BeginTransfer();
    else if (host)
        host->SendTimeSync(nowMs);
}

void RaceFlow::OnRestartRace()
{
    if (host)
        host->OnTransferDone();
    state = kRaceReadyDelay;
    frameCounter = kRaceLoadFrames;
}

bool RaceFlow::BeginRace(std::uint32_t serverMs, std::uint32_t nowMs)
{
    // By number this also refuses the results and the transfer out, not just a running race.
    if (state >= kRaceCountdown) {
        LogError("bad state for OnBeginRace(); state=%d", int(state));
        return false;
    }
    // With an offset of 200, a begin at 1000 and nowMs 1500, the catch-up is 1500 - 1200 = 300 ms,
    // added to the coming frames. Offline, time left over from long loading frames is dropped
    // instead.
    if (online)
        clock.AddCarry(sync.CatchUpMs(serverMs, nowMs));
    else
        clock.SetCarry(0);
    begun = online;
    beginServerMs = std::int64_t(serverMs);
    beginSimulatedMs = host ? host->GetSimulatedTime() : 0;
    return true;
}

std::int32_t RaceFlow::GetClockLagMs(std::uint32_t clockMs, int frameMs) const
{
    if (!begun || !host)
        return 0;
    // With offset 200 and begin 1000, clockMs 3200 gives 2000 ms agreed. If simulated time went
    // from 400 to 2300 and frameMs is 16, 1916 ms are simulated and the lag is 84.
    const std::int64_t agreed = std::int64_t(clockMs) - sync.GetOffsetMs() - beginServerMs;
    const std::int64_t simulated = std::int64_t(host->GetSimulatedTime()) + frameMs - beginSimulatedMs;
    return std::int32_t(std::clamp<std::int64_t>(agreed - simulated, -kMaxRaceCatchUpMs, kMaxRaceCatchUpMs));
}

void RaceFlow::StartCountdown(int durationMs)
{
    state = kRaceCountdown;
    const std::int32_t now = host ? host->GetSimulatedTime() : 0;
    countdownLast = now;
    raceStartTime = now + durationMs;
    if (host)
        host->OnCountdownStart(durationMs / 1000);
}

void RaceFlow::CountdownTick()
{
    const std::int32_t now = host->GetSimulatedTime();
    // Adding 999 rounds up to whole seconds. With 5000 ms to go, 999 ms later both values are 5
    // and nothing happens; at 1000 ms left is 4 and the host hears it.
    const int before = (raceStartTime - countdownLast + 999) / 1000;
    const int left = (raceStartTime - now + 999) / 1000;
    countdownLast = now;
    if (before == left)
        return;
    if (left < 1) {
        countdownLast = 0;
        state = kRaceRacing;
        // The planned start time is passed, not the current one, so a frame that lands late does
        // not move the start.
        host->OnStart(raceStartTime);
    } else {
        host->OnCountdownTick(left);
    }
}

void RaceFlow::OnLocalFinished(std::int32_t deadline)
{
    // The first finish fixes the deadline; later calls cannot move it or bring back an ended race.
    if (state >= kRaceFinished)
        return;
    finishDeadline = deadline;
    state = kRaceFinished;
}

void RaceFlow::OnEndRace()
{
    if (state < kRaceRacing) {
        LogError("bad state for OnEndRace(); state=%d", int(state));
        return;
    }
    // The server and the deadline may both end the race, and the host must hear of it once.
    if (state >= kRaceEnded)
        return;
    state = kRaceEnded;
    endDeadline = (host ? host->GetSimulatedTime() : 0) + kRaceEndDeadlineMs;
    if (host)
        host->OnRaceOver();
}

void RaceFlow::OnRaceEnding()
{
    state = kRaceResults;
    stateTimer = kRaceResultsMs;
    if (host)
        host->OnResults();
}

void RaceFlow::BeginJumpTurnOver()
{
    if (state != kRaceRacing) {
        LogError("bad state for a jump's turn change; state=%d", int(state));
        return;
    }
    state = kRaceJumpTurnOver;
}

void RaceFlow::OnJumpsOver()
{
    if (state != kRaceJumpTurnOver && state != kRaceRacing && state != kRaceCountdown)
        return;
    state = kRaceRacing;
    // The deadline is the current time, so online the next frame that runs ends the race if the
    // server has not.
    OnLocalFinished(host ? host->GetSimulatedTime() : 0);
    if (!online)
        OnEndRace();
}
