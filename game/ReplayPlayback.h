#pragma once
// ReplayPlayback: what the replay scene does with a replay file without drawing it: the viewer's
// clock over the recording, the checks a loaded replay must pass, the user it follows first, and
// the edits it may save (a cropped copy, a new file).
//
// The clock is a position between 0 and 1 of the replay's duration, moved every frame by the
// elapsed time times a signed speed (-16..16; steps -5..4 are 0, 1/16x .. 16x), looping or held
// at the ends; the two recorded frames around it and the fraction between them give each car's
// drawn state:
//
//   ReplayClock clock;
//   clock.SetReplay(framesPerUser, info.interval);
//   ... each frame:
//   const ReplayClockStep step = clock.Advance(frameMs, dragging);
//   const ReplayFramePair pair = clock.Frames();
//   CarStateRecord::Interpolate(live, states[pair.first * users + u], states[pair.next * users + u],
//                               pair.fraction);
//
// Main thread only.

#include "car/Replay.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMinReplaySpeedStep = -5;   // speed 0
constexpr int kMaxReplaySpeedStep = 4;    // 16x
constexpr float kMaxReplaySpeed = 16.0f;
constexpr int kMaxReplayFrameMs = 1000;   // the longest frame the clock takes
constexpr int kMaxReplayCatchUpMs = 500;  // replay time the world catches up in one frame at most
constexpr int kMaxReplayViewUsers = 12;   // users one replay may show
constexpr int kMaxReplayViewSlot = 13;    // the highest room slot
constexpr int kMaxReplayTeams = 4;

enum ReplayPlayState {
    kReplayStopped = 0,
    kReplayStarted = 1,   // the first frame after a start does not move
    kReplayRunning = 2,
};

// The two recorded frames around the play position and how far between them it lies.
struct ReplayFramePair {
    int first = 0;
    int next = 0;
    float fraction = 0.0f;
};

// What one frame of the clock did.
struct ReplayClockStep {
    float positionChange = 0.0f;   // new position - old (negative after going back)
    int advancedMs = 0;            // replay ms the world moves on (0 unless going forward)
    int animationMs = 0;           // replay ms between the positions, negative going back
    bool atEnd = false;            // held at the end it is playing towards (never while looping)
    bool jumped = false;           // went back, or forward by more than kMaxReplayCatchUpMs
};

class ReplayClock {
public:
    // A replay of framesPerUser frames every intervalMs: duration (frames - 1) x interval. One
    // frame is a single pose (duration 0, the position stays 0). The position goes to 0.
    void SetReplay(int framesPerUser, int intervalMs);
    // No replay: duration -1.
    void Clear();
    bool IsLoaded() const { return duration >= 0; }

    // Step n (clamped to -5..4): speed 2^n, 0 at -5.
    void SetSpeedStep(int step);
    // Any speed, clamped to -16..16; the step stays. False (nothing changes) for a number that is
    // not finite.
    bool SetTimeFactor(float factor);
    // 2 x speed when going forward, else 1; and the same backwards.
    void FastForward() { SetTimeFactor(speed > 0.0f ? 2.0f * speed : 1.0f); }
    void Rewind() { SetTimeFactor(speed < 0.0f ? 2.0f * speed : -1.0f); }
    // Looping: wrapped into [0, 1); else clamped to [0, 1]. A number that is not finite is
    // ignored (false).
    bool SetPlayPosition(float position);
    // A time in seconds: the position of trunc(seconds x 1000) ms. False for a number that is not
    // finite, and without a duration.
    bool SeekSeconds(float seconds);
    void SetPaused(bool paused) { state = paused ? kReplayStopped : kReplayStarted; }
    void TogglePause() { SetPaused(state != kReplayStopped); }
    // Playing: back to 1x and stopped. Already stopped: back to the start (a second press
    // rewinds); true when it rewound.
    bool Stop();
    void SetLoop(bool on) { loop = on; }
    // The state a room member who does not own the room starts in.
    void SetState(ReplayPlayState value) { state = value; }

    // One frame of frameMs (clamped to 0..kMaxReplayFrameMs); while dragging (the scrub or the
    // graph) the position only moves by Seek.
    ReplayClockStep Advance(int frameMs, bool dragging);

    // The frames around the position.
    ReplayFramePair Frames() const;
    // Replay ms of the position.
    float GetTimeMs() const { return duration > 0 ? float(duration) * position : 0.0f; }
    float GetPosition() const { return position; }
    float GetSpeed() const { return speed; }
    int GetSpeedStep() const { return speedStep; }
    bool GetLoop() const { return loop; }
    ReplayPlayState GetState() const { return state; }
    std::int32_t GetDuration() const { return duration; }
    int GetFramesPerUser() const { return frames; }
    int GetInterval() const { return interval; }
    // Whether the position is held at the end it plays towards (sounds go quiet there).
    bool IsAtEnd() const;

private:
    float position = 0.0f;
    float previous = 0.0f;
    float speed = 1.0f;
    int speedStep = 0;
    bool loop = false;
    ReplayPlayState state = kReplayStarted;
    std::int32_t duration = -1;
    int frames = 0;
    int interval = 100;
};

// The label of a speed step: "0x", "1/16x" .. "1/2x", "1x" .. "16x".
std::u16string ReplaySpeedLabel(int step);

// The checks a replay must pass before it is played, beyond the reader's own: the grade and
// collision shape have names, the course id is catalogued, jump and dual are not both set, reverse
// only with dual, 1..12 users and 1..users racing users, slots 0..13, teams 0..4, at least one
// frame, every present car state sound (IsSoundCarState). False after one line "invalid replay
// file: <path>".
bool CheckReplayForPlayback(const ReplayData& replay, const char* path);
// Users in ascending slot order, the order the reader puts each frame's records in.
void SortReplayUsersBySlot(ReplayData& replay);
// The user the scene follows first: the one whose slot is the recorder's own slot ("* "), else
// user 0 (and user 0 in a jump replay).
int FirstFollowedUser(const ReplayData& replay);
// The racing users' team: j / (racing / teams) when that divides into something, else 0.
int ReplayUserTeam(const ReplayInfo& info, int user);

// Writes the replay as a new version-5 file at path: the info, the users, then every frame with
// the mask of its present users by slot (1 << slot) and their states in slot order. A file already
// at path is never replaced. False (logged) when nothing could be written.
bool WriteReplayCopy(const char* path, const ReplayInfo& info, const std::vector<ReplayUser>& users,
                     const std::vector<CarStateRecord>& states, int framesPerUser);

// Keeps frames [trunc(F x from), trunc(F x to)) of states (users records each) and moves the race
// start by the frames cut off the front (not below 0). False (logged, nothing changed) when fewer
// than 2 frames would remain or the window is not within 0..1 in order.
bool CropReplayFrames(std::vector<CarStateRecord>& states, int users, int& framesPerUser, float from, float to,
                      std::int32_t& raceStart, int intervalMs);
