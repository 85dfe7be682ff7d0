#pragma once
// The race scene's two clocks of the wall: the frame clock, which turns the device's millisecond
// clock into the frame time a race frame simulates (at most 1000 ms a frame, the rest carried),
// and the clock agreement with the channel server, which averages the replies to the time-sync
// request into the offset between the two clocks and turns a server's begin time into the time
// the race has to catch up.
//
//   RaceFrameClock clock;
//   ... each frame: int frame = 0; if (!clock.Tick(nowMs, frame)) return;   // nothing to run
//
//   RaceClockSync sync;
//   sync.AddReply(sentMs, serverMs, nowMs);          // three replies, averaged
//   clock.AddCarry(sync.CatchUpMs(beginServerMs, nowMs));   // the begin-race event
//
// Offsets are kept in 64 bits: two clocks days apart do not overflow. Main thread only.

#include <cstdint>

constexpr int kMaxRaceFrameMs = 1000;      // a frame simulates at most this much
constexpr int kMaxRaceCatchUpMs = 10000;   // a begin time further off than this is clamped
constexpr int kRaceSyncReplies = 3;        // time-sync replies averaged before the race goes on

class RaceFrameClock {
public:
    // The frame time of the frame at nowMs into frameMs: the time since the last frame plus the
    // carry, at most kMaxRaceFrameMs (the rest carried). False when nothing is to run: the first
    // frame only starts the clock, and a frame of less than 1 ms (equal clocks, or a carry still
    // owed by a start in the future) keeps it as carry; the elapsed time is counted once.
    bool Tick(std::uint32_t nowMs, int& frameMs);
    // Time added to the next frames (negative: waited out before anything runs); the carry stays
    // within +-kMaxRaceCatchUpMs, however many begin events add to it before a frame runs.
    void AddCarry(int ms);
    void SetCarry(int ms) { carryMs = ms; }
    int GetCarryMs() const { return carryMs; }
    std::uint32_t GetLastUpdateTime() const { return lastUpdateTime; }
    bool IsStarted() const { return started; }

private:
    std::uint32_t lastUpdateTime = 0;   // device ms of the previous frame
    int carryMs = 0;                    // ms owed to (or by) the next frame
    bool started = false;
};

class RaceClockSync {
public:
    void Reset();
    // One reply: the request carried the local clock sentMs, the server answered with its clock
    // serverMs, the reply arrived at nowMs. The sample is the local clock at the server's reading
    // (nowMs - round trip / 2, halved toward zero) minus serverMs; the offset is the mean of the
    // samples so far (truncated toward zero).
    void AddReply(std::uint32_t sentMs, std::uint32_t serverMs, std::uint32_t nowMs);
    int GetReplyCount() const { return replies; }
    bool IsDone() const { return replies >= kRaceSyncReplies; }
    std::int64_t GetOffsetMs() const { return offsetMs; }
    // What the race has to catch up for a begin at the server's clock beginServerMs, seen at nowMs:
    // nowMs - (offset + beginServerMs); positive when the begin is past. Clamped to
    // +-kMaxRaceCatchUpMs with one log line, so that a wrong clock neither stalls nor freezes the
    // race.
    int CatchUpMs(std::uint32_t beginServerMs, std::uint32_t nowMs) const;

private:
    std::int64_t sampleSum = 0;   // ms
    std::int64_t offsetMs = 0;    // local clock minus the server's
    int replies = 0;
};
