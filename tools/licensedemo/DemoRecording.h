#pragma once
// The recording of a licence mission's demonstration, made by the build: the mission's own car
// driven through its objectives by the scripted pilot (game/LicensePilot.h) on the mission's course
// through the licence run (game/LicenseRun.h, which stands on RaceWorld), headless on Bullet. The
// run's own recording is the demonstration: a state every 250 ms from the run's first step, the
// countdown included, so that a mission's "replayStart" 0 and "controlStart" at its countdown
// hand the player the car where the pilot took it. A recording that does not meet the mission's
// gold time is refused: a demonstration shows how the test is passed.
//
//     DemoRecording result;
//     if (!RecordLicenseDemonstration("license.none02", "Resource/Replay/license_none02.qvr", result)) ...

#include <cstdint>
#include <string>

constexpr int kDemoDriveLimitMs = 5 * 60 * 1000;   // a mission the pilot has not passed by then fails
constexpr int kDemoRunOutMs = 2000;               // recorded after the end, the car coming to rest
constexpr int kDemoFrameMs = 20;

struct DemoRecording {
    int medal = 0;
    std::int32_t finishMs = 0;
    int frames = 0;
    std::string endText;
};

// Needs the game's data (the data root, the ID catalogue, the client conditions) and the physics
// SDK. False, after one log line, when the mission or its course cannot be found, the pilot does
// not pass it with gold, or the file cannot be written; nothing is left at path then.
bool RecordLicenseDemonstration(const char* missionName, const std::string& path, DemoRecording& result);
