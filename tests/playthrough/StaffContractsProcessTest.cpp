// A hired driver's contract, played as a player plays it under Xvfb: the driver hired in the
// agency, then in the garage's management panel among the hired staff his contract renewed (the
// confirmation's OK) and at last he is dismissed. The saved profile follows each step: the price
// paid, the period added to the races left, and after the dismissal the player's own driver racing
// again.

#include "tests/playthrough/GameScreens.h"
#include "tests/playthrough/SavedProfile.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace playthrough;

namespace {

// The garage's car window, managing the car (its panel opens on the hired staff): dismissal and
// renewal.
constexpr Point kGarageFire = ButtonCentre(216 + 8, 8 + 8, 142, 12, 120, 32);          // garageDescWin.confirmFireStaffBtn
constexpr Point kGarageRenew = ButtonCentre(216 + 8, 8 + 8, 268, 12, 120, 32);         // garageDescWin.renewStaffBtn
// The hired staff list (myPartListWin's cells, 176 x 164 from 24, 4 of the list window at 4, 36 of
// the panel at 8, 232 of the garage window): two cells one over the other.
constexpr Point kStaffFirstCell = {216 + 8 + 4 + 24 + 44, kScreenHeight - (8 + 232 + 36 + 4 + 164 - 41)};
constexpr Point kStaffSecondCell = {kStaffFirstCell.x, kStaffFirstCell.y + 82};

// driver2 of Asset/Data/id.g: 9,000 for a contract of 7 races (staff.g).
constexpr std::int32_t kDriverType = 1;
constexpr std::int32_t kHiredDriverId = 2;
constexpr std::int32_t kContractRaces = 7;
constexpr std::uint32_t kDriverPrice = 9000;

TEST(StaffContractsXvfbTest, AHiredDriverIsRenewedThenDismissedAndTheOwnDriverRacesAgain)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_staff_xvfb test)";
    const fs::path run = MakeRunDirectory("staff");
    // A new player with the sample car and savings for a hire and a renewal.
    MakePlayer(run, 18000);
    if (HasFatalFailure())
        return;
    const fs::path profile = run / "save" / "player.g";
    Player player(run, "shots");
    GameProcess& game = player.Game();
    ASSERT_TRUE(game.WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout)) << "the game did not start";
    ASSERT_TRUE(player.SkipLogo(false)) << "no garage with the profile";
    ASSERT_TRUE(player.WaitForWindow("mainMenu")) << "no main menu";
    // Each change of the staff is saved at once; the profile is read once the save is said.
    constexpr const char kSaved[] = "Client: the garage change is saved";

    // The agency: driver2 hired.
    ASSERT_TRUE(player.Click(kMainMenuAgency));
    ASSERT_TRUE(player.WaitForWindow("newAgencyShopWin")) << "no agency";
    ASSERT_TRUE(player.Click(kAgencySecondDriver));
    ASSERT_TRUE(player.WaitForWindow("staffDescWin")) << "no driver's card";
    ASSERT_TRUE(player.Click(kAgencyHire));
    ASSERT_TRUE(player.WaitForWindow("confirmHireStaffWin")) << "no hire to confirm";
    int saves = player.Count(kSaved);
    ASSERT_TRUE(player.Click(kAgencyHireOk));
    ASSERT_TRUE(player.WaitForMessage()) << "the hire was not confirmed";
    ASSERT_TRUE(player.WaitForNth(kSaved, saves + 1, kSceneTimeout)) << "the hire was not saved";
    ASSERT_TRUE(player.Click(kInformOk));
    ASSERT_TRUE(player.WaitForWindowGone("informMessageWin")) << "the message stayed";
    const Kept hired = ReadKept(profile);
    ASSERT_TRUE(hired.read);
    const StaffItem* driver = FindStaff(hired, kDriverType, kHiredDriverId);
    ASSERT_NE(driver, nullptr) << "the driver was not hired";
    ASSERT_EQ(driver->expirations, kContractRaces);

    // The garage, managing the car: the hired staff, the hired driver chosen.
    ASSERT_TRUE(player.Click(kMainMenuGarage));
    ASSERT_TRUE(player.WaitForWindow("newGarageWin")) << "no garage window";
    ASSERT_TRUE(player.Click(kGarageManageCar));
    ASSERT_TRUE(player.WaitForWindow("myPartListWin")) << "no hired staff";
    EXPECT_TRUE(player.Keep("01_hired_staff"));
    ASSERT_TRUE(player.Click(kStaffSecondCell));
    ASSERT_TRUE(player.WaitForFrame());
    EXPECT_TRUE(player.Keep("02_second_cell"));
    ASSERT_TRUE(player.Click(kStaffFirstCell));
    ASSERT_TRUE(player.WaitForFrame());
    EXPECT_TRUE(player.Keep("02_first_cell"));

    // Renewed: the confirmation's OK pays his price and adds his period.
    ASSERT_TRUE(player.Click(kGarageRenew));
    ASSERT_TRUE(player.WaitForWindow("confirmBuyWin")) << "no renewal to confirm";
    EXPECT_TRUE(player.Keep("03_renew_confirmation"));
    saves = player.Count(kSaved);
    ASSERT_TRUE(player.Click(kGarageConfirmOk));
    ASSERT_TRUE(player.WaitForMessage()) << "the renewal was not confirmed";
    EXPECT_TRUE(player.Keep("04_renewed"));
    ASSERT_TRUE(player.WaitForNth(kSaved, saves + 1, kSceneTimeout)) << "the renewal was not saved";
    ASSERT_TRUE(player.Click(kInformOk));
    ASSERT_TRUE(player.WaitForWindowGone("informMessageWin")) << "the message stayed";
    EXPECT_TRUE(player.Keep("05_renewed_driver"));
    const Kept renewed = ReadKept(profile);
    ASSERT_TRUE(renewed.read);
    driver = FindStaff(renewed, kDriverType, kHiredDriverId);
    ASSERT_NE(driver, nullptr) << "the renewal lost the driver";
    EXPECT_EQ(driver->expirations, 2 * kContractRaces) << "the period was not added";
    EXPECT_EQ(driver->isInstalled, 1) << "the renewed driver no longer races";
    EXPECT_EQ(renewed.money, hired.money - kDriverPrice);

    // Dismissed: he leaves the profile and the own driver races again, nothing refunded.
    ASSERT_TRUE(player.Click(kGarageFire));
    ASSERT_TRUE(player.WaitForWindow("confirmBuyWin")) << "no dismissal to confirm";
    EXPECT_TRUE(player.Keep("06_fire_confirmation"));
    saves = player.Count(kSaved);
    ASSERT_TRUE(player.Click(kGarageConfirmOk));
    ASSERT_TRUE(player.WaitForNth(kSaved, saves + 1, kSceneTimeout)) << "the dismissal was not saved";
    ASSERT_TRUE(player.WaitForWindowGone("confirmBuyWin")) << "the confirmation stayed";
    EXPECT_TRUE(player.Keep("07_dismissed"));
    const Kept dismissed = ReadKept(profile);
    ASSERT_TRUE(dismissed.read);
    EXPECT_EQ(FindStaff(dismissed, kDriverType, kHiredDriverId), nullptr) << "the dismissed driver stayed";
    const StaffItem* own = FindStaff(dismissed, kDriverType, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->isInstalled, 1) << "nobody races after the dismissal";
    EXPECT_EQ(dismissed.money, renewed.money);
}

}  // namespace
