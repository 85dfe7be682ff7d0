// The player at the wheel: the real program under its own X server, a player with a profile and
// the sample car, no computer driving for him. A quick race, and once the start signal has gone
// the race's keys are held down as a player holds them: Up on the start straight, then Left for a
// second, then Right for a second (an S on the tarmac). The race's replay of the player's
// car ("LastReplay.qvr", written when the race is left through its menu) is the car's own record
// of where it went: while Left was held it turned left, while Right was held right, and the
// steering it recorded counts positive to the left, as the computer's drivers steer. The light
// key then switches the car's lights on, and they stay on in the record.
//
// The same start and race leave the error log with the start-up banner alone: no missing sound
// filter, no sound without a channel, no keyboard anchor missing.

#include "car/CarStateRecord.h"
#include "car/Replay.h"
#include "core/Quaternion.h"
#include "tests/playthrough/GameScreens.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace playthrough;

namespace {

constexpr unsigned long kKeyLights = 0x6c;   // "l", the "light" action's key
// The speed the throttle is held to before steering: the car well under way.
constexpr int kUnderWayKmh = 25;
// How long a player holds a steering key, and leaves the wheel alone after it.
constexpr int kSteerHoldMs = 1000;
constexpr int kHandsOffMs = 1000;

// The heading turn from one orientation to another, radians: positive to the left
// (anticlockwise seen from above), negative to the right.
float TurnBetween(const Quaternion& from, const Quaternion& to)
{
    const Vector3 a = from.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 b = to.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

// A stretch of frames in which the player held a steering key.
struct Steered {
    int first = -1;          // frame
    int last = -1;
    float steering = 0.0f;   // the largest recorded steering of the stretch, signed (radians)
    float turn = 0.0f;       // the car's heading turn over the stretch
};

// The stretches of the user's frames whose recorded steering exceeds a small angle, one way.
std::vector<Steered> SteeredStretches(const ReplayData& replay, int user)
{
    const int users = int(replay.users.size());
    const int frames = users > 0 ? int(replay.states.size()) / users : 0;
    std::vector<Steered> stretches;
    Steered current;
    for (int f = 0; f <= frames; ++f) {
        const CarStateRecord* state = f < frames ? &replay.states[std::size_t(f * users + user)] : nullptr;
        const bool steering = state && std::fabs(state->steering) > 0.05f;
        // A turn of the wheel the other way begins a stretch of its own.
        const bool sameWay = current.first < 0 || (state && (state->steering > 0.0f) == (current.steering > 0.0f));
        if (steering && sameWay) {
            if (current.first < 0)
                current.first = f;
            current.last = f;
            if (std::fabs(state->steering) > std::fabs(current.steering))
                current.steering = state->steering;
        } else if (current.first >= 0) {
            // The turn from the key's press to its release.
            const int before = std::max(current.first - 1, 0);
            current.turn = TurnBetween(replay.states[std::size_t(before * users + user)].orientation,
                                       replay.states[std::size_t(current.last * users + user)].orientation);
            stretches.push_back(current);
            current = Steered();
            if (steering)
                --f;   // the other way's first frame begins the next stretch
        }
    }
    return stretches;
}

TEST(DrivingXvfbTest, LeftTurnsTheCarLeftAndRightRightAndTheLogStaysClean)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_driving_xvfb test)";
    const fs::path run = MakeRunDirectory("driving");
    const std::string tool = std::string("cd '") + run.string() + "' && '" + ProfileToolPath() + "'";
    ASSERT_EQ(std::system((tool + " new tester >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + " give-car car.sample >/dev/null").c_str()), 0);
    {
        // The player drives: the play-through switch that hands the car to the computer is off.
        Player player(run, "shots", "", {"TARVENNE_AUTOPILOT"});
        GameProcess& game = player.Game();
        ASSERT_TRUE(game.WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout)) << "the game did not start";
        ASSERT_TRUE(player.SkipLogo(false)) << "no garage with the profile";
        ASSERT_TRUE(player.WaitForWindow("mainMenu")) << "no main menu";
        ASSERT_TRUE(player.Click(kMainMenuQuickRace));
        ASSERT_TRUE(game.WaitForLine("Created channel; chanId=1", kSceneTimeout)) << "no quick race room";
        ASSERT_TRUE(player.WaitForWindow("newChannelWin")) << "the room did not show";
        ASSERT_TRUE(player.Click(kRoomStart));
        ASSERT_TRUE(player.WaitForScene("racing")) << "the race did not load";
        ASSERT_TRUE(game.WaitForLine("RacingScene: the start signal", kSceneTimeout)) << "the race did not start";

        // On the throttle until the speedometer shows the car under way.
        ASSERT_TRUE(player.Hold(kKeyUp, true));
        ASSERT_TRUE(player.WaitForSpeed(kUnderWayKmh, kSceneTimeout)) << "the throttle did not move the car";
        // Off the throttle before steering: at full throttle the car leaves the start with its
        // rear wheels spinning in first gear, and a full lock then swings its tail out, which
        // tells nothing of the steering's sign.
        ASSERT_TRUE(player.Hold(kKeyUp, false));
        // Each steering key held a second, as a player holds it; between them the hands leave
        // the wheel, which comes back straight and lets the car's turn settle.
        ASSERT_TRUE(player.Hold(kKeyLeft, true));
        Player::Pause(kSteerHoldMs);
        ASSERT_TRUE(player.Hold(kKeyLeft, false));
        EXPECT_TRUE(player.Keep("01_after_left"));
        Player::Pause(kHandsOffMs);
        ASSERT_TRUE(player.Hold(kKeyRight, true));
        Player::Pause(kSteerHoldMs);
        ASSERT_TRUE(player.Hold(kKeyRight, false));
        EXPECT_TRUE(player.Keep("02_after_right"));
        Player::Pause(kHandsOffMs / 2);
        // The light key: the car's lamps on.
        ASSERT_TRUE(player.Key(kKeyLights));
        ASSERT_TRUE(player.WaitForNth("RaceRun: the player's lights on", 1, kSceneTimeout)) << "the light key did nothing";
        EXPECT_TRUE(player.Keep("03_lights_on"));

        // Out through the race's menu: the recording becomes the last replay.
        ASSERT_TRUE(player.Key(kKeyEscape));
        ASSERT_TRUE(player.WaitForWindow("raceMenuWin")) << "no race menu";
        ASSERT_TRUE(player.Click(kRaceMenuExit));
        ASSERT_TRUE(player.WaitForScene("newGarage", 2)) << "no way out of the race";
        ASSERT_TRUE(player.Close());
        ASSERT_TRUE(game.Wait(std::chrono::seconds(60)));
        for (const std::string& line : game.Output())
            EXPECT_EQ(line.find("Failed to allocate audio channel"), std::string::npos) << line;
        EXPECT_EQ(player.Faults(), "");
    }

    ReplayData replay;
    ASSERT_TRUE(ReadReplay(replay, (run / "save" / "tester" / "LastReplay.qvr").c_str()));
    int own = -1;
    for (std::size_t u = 0; u < replay.users.size(); ++u)
        if (replay.users[u].slot == replay.info.recorderSlot)
            own = int(u);
    ASSERT_GE(own, 0) << "the player's car is not in the replay";
    const std::vector<Steered> stretches = SteeredStretches(replay, own);
    ASSERT_GE(stretches.size(), 2u) << "the two keys held are not in the replay";
    for (const Steered& s : stretches)
        std::printf("steered frames %d..%d: steering %+.3f rad, heading %+.3f rad\n", s.first, s.last, s.steering, s.turn);
    // Left first: the car turned left and its steering counted positive; then Right.
    EXPECT_GT(stretches[0].turn, 0.1f);
    EXPECT_GT(stretches[0].steering, 0.0f);
    EXPECT_LT(stretches[1].turn, -0.1f);
    EXPECT_LT(stretches[1].steering, 0.0f);
    // The lights: off from the start until the key, after the two turns; on from then on.
    const int frames = int(replay.states.size() / replay.users.size());
    int lightsFrom = -1;
    for (int f = 0; f < frames && lightsFrom < 0; ++f)
        if (replay.states[std::size_t(f) * replay.users.size() + std::size_t(own)].flags & kRecordLightsOn)
            lightsFrom = f;
    ASSERT_GE(lightsFrom, 0) << "the light key did not switch the lights on";
    EXPECT_GT(lightsFrom, stretches[1].last);
    for (int f = lightsFrom; f < frames; ++f)
        ASSERT_TRUE(replay.states[std::size_t(f) * replay.users.size() + std::size_t(own)].flags & kRecordLightsOn) << f;

    // The error log holds the start-up banner and nothing else.
    const std::vector<std::string> errors = ReadLines(run / "error.log");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("is starting"), std::string::npos) << errors[0];
    for (std::size_t i = 1; i < errors.size(); ++i)
        ADD_FAILURE() << "error.log: " << errors[i];
}

}  // namespace
