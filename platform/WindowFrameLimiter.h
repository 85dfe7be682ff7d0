#pragma once
// FrameLimiter: holds the main loop to a frame rate where the driver does not.
//
// Vertical sync is a request the driver may refuse (Xvfb does) or ignore (the offscreen driver
// does); then nothing stops the loop from drawing thousands of empty frames a second. The window
// calls Wait() just before each buffer swap: it sleeps until the frame's slot on a fixed schedule
// of 1/rate seconds. The schedule is absolute, so sleep overshoot does not add up over frames;
// a loop that falls more than one frame behind starts a new schedule instead of racing to catch up.
// With a driver that really waits for the vertical blank the limiter's deadline has already passed
// and it sleeps for nothing.

#include <cstdint>

class FrameLimiter {
public:
    // Frames per second to hold; 0 or less switches the limiter off.
    void SetRate(int framesPerSecond);
    int GetRate() const { return rate; }

    // Sleeps until the next frame may be presented; returns the microseconds it slept for.
    std::int64_t Wait();

    // The schedule step behind Wait, for a given time now (microseconds on any monotonic clock):
    // returns how many microseconds to wait before presenting, and moves the schedule on.
    std::int64_t Advance(std::int64_t nowMicroseconds);

private:
    int rate = 0;                  // frames per second, 0 = off
    std::int64_t period = 0;       // microseconds per frame
    std::int64_t nextFrame = 0;    // earliest present of the next frame, microseconds
    bool scheduled = false;        // false until the first frame set the schedule
};
