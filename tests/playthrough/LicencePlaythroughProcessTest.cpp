// A licence test as a newcomer meets it in the real program under Xvfb: the first test driven
// to its medal (the computer drives the player's car through the play-through switch), then from
// its menu the demonstration watched whole, its controls on the screen, then the player's own
// ghost ticked and the test retried, driven by the player's keys this time (the throttle takes
// the wheel from the computer): the gold run pulls away from the car as a ghost. Each step's
// picture is kept in the run's folder "shots_licence/" for a person to look at.

#include "tests/playthrough/GameScreens.h"

#include <gtest/gtest.h>

using namespace playthrough;

namespace {

// The licence menu's buttons and boxes, from Asset/Data/ui.g (licenseMenuWin at 500, 196).
constexpr Point kViewDemo = ButtonCentre(500, 196, 30, 282, 200, 28);           // licenseMenuWin.licenseViewDemo
constexpr Point kRetry = ButtonCentre(500, 196, 30, 206, 200, 28);              // licenseMenuWin.licenseRetryMission
constexpr Point kPlayerGhostBox = ButtonCentre(500, 196, 256, 170, 220, 24);    // licenseMenuWin.playerGhost

// A car passing a checkpoint of the test, and the countdown's green light.
constexpr const char kCheckpoint[] = "Car[0]: Passed checkpoint #";
constexpr const char kGreenLight[] = "UpdateCountdown(0)";

}  // namespace

TEST(PlaythroughXvfbTest, TheLicenceDemonstrationIsWatchedAndTheBestRunDrivesBesideTheCar)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_xvfb test)";
    const fs::path run = MakeRunDirectory("licence");
    Player player(run, "shots_licence");
    GameProcess& game = player.Game();
    ASSERT_TRUE(StartAsNewcomer(player, "tester"));

    // The first test to its medal; its menu follows the result.
    ASSERT_TRUE(player.Click(kLicenseStart));
    ASSERT_TRUE(game.WaitForLine("license_none01.qvr; viewing=0", kSceneTimeout))
        << "the first test has no demonstration";
    ASSERT_TRUE(game.WaitForLine("LicenseTestComplete(1, 3)", kLicenseTimeout)) << "the first test did not end in gold";
    ASSERT_TRUE(player.WaitForWindow("licenseMenuWin", kLicenseTimeout)) << "no menu after the test";
    EXPECT_TRUE(player.Keep("01_license_menu"));

    // The demonstration, watched whole from the menu.
    const int checkpoints = player.Count(kCheckpoint);
    ASSERT_TRUE(player.Click(kViewDemo));
    ASSERT_TRUE(game.WaitForLine("license_none01.qvr; viewing=1", kSceneTimeout))
        << "the menu's demonstration did not start";
    ASSERT_TRUE(player.WaitForNth(kCheckpoint, checkpoints + 1, kLicenseTimeout)) << "the demonstration's car passed no checkpoint";
    EXPECT_TRUE(player.Keep("02_demonstration"));
    ASSERT_TRUE(player.WaitForNth("EndTest(success=1", 2, kLicenseTimeout)) << "the demonstration did not drive the test through";
    ASSERT_TRUE(player.WaitForWindow("licenseMenuWin", kLicenseTimeout)) << "no menu after the demonstration";
    EXPECT_TRUE(player.Keep("03_demonstration_menu"));

    // The player's own ghost ticked (the demonstration's goes off with it: one at a time), the test
    // again, the player on the throttle a moment after the start and then off it: the gold run
    // drives on ahead of the rolling car.
    ASSERT_TRUE(player.Click(kPlayerGhostBox));
    EXPECT_TRUE(player.Keep("04_player_ghost_ticked"));
    const int starts = player.Count(kGreenLight);
    ASSERT_TRUE(player.Click(kRetry));
    ASSERT_TRUE(game.WaitForLine("LicenseScene: ghosts; player=1 demo=0", kSceneTimeout)) << "the retry has no ghost";
    ASSERT_TRUE(player.WaitForNth(kGreenLight, starts + 1, kSceneTimeout)) << "the retry did not start";
    ASSERT_TRUE(player.HoldKeyUntil(kKeyUp, "LicenseScene: the player takes the wheel from the autopilot"))
        << "the throttle did not take the car from the computer";
    // The rolling car falls behind the gold run for a moment before the picture.
    Player::Pause(2500);
    EXPECT_TRUE(player.Keep("05_retry_with_player_ghost"));
    EXPECT_EQ(player.Faults(), "");
    ASSERT_TRUE(player.Close());
    ASSERT_TRUE(game.Wait(std::chrono::seconds(60)));
}
