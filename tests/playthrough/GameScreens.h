#pragma once
// Where the game's buttons are on its 1024 x 768 screen (from Asset/Data/ui.g), for the screens
// more than one play-through visits, and a newcomer's first steps: the name window, the licence
// centre and the garage.

#include "tests/playthrough/GamePlayer.h"

#include <gtest/gtest.h>

namespace playthrough {

constexpr Point kNameEdit = ButtonCentre(312, 280, 50, 80, 300, 22);                   // sorvandaWin.nameEdit
constexpr Point kLicenseStart = ButtonCentre(212, 150, 170, 20, 120, 28);              // licenseSelectWin.licenseStartBtn
constexpr Point kLicenseCentreToGarage = ButtonCentre(212, 150, 310, 20, 120, 28);     // licenseSelectWin.licenseGarageBtn
constexpr Point kMainMenuQuickRace = ButtonCentre(16, 220, 12, 56, 160, 32);           // mainMenu.quickRaceBtn
constexpr Point kMainMenuGarage = ButtonCentre(16, 220, 12, 96, 160, 32);              // mainMenu.garageBtn
constexpr Point kMainMenuCarDealer = ButtonCentre(16, 220, 12, 256, 160, 32);          // mainMenu.carShopBtn
constexpr Point kMainMenuAgency = ButtonCentre(16, 220, 12, 336, 160, 32);             // mainMenu.agencyBtn
constexpr Point kDealerFirstCar = {216 + 8 + 24 + 52, kScreenHeight - (8 + 8 + 8 + 200 - 50)};  // carListWindow, first cell
constexpr Point kDealerBuy = ButtonCentre(216 + 376, 8 + 8, 148, 12, 120, 32);          // carDescWin.buyCarBtn
constexpr Point kDealerPaintOk = ButtonCentre(216 + 376, 8 + 232, 100, 8, 100, 28);     // paintWin.paintWinBuyBtn
// The tuning shop from the main menu, the buy button of the chosen part's panel and the
// confirmation's OK.
constexpr Point kMainMenuPartShop = ButtonCentre(16, 220, 12, 296, 160, 32);           // mainMenu.partShopBtn
constexpr Point kShopBuy = {935, 725};                                                 // the part panel's confirmBuyPartBtn
constexpr Point kShopConfirmOk = ButtonCentre(216 + 200, 8 + 300, 100, 16, 90, 28);    // confirmBuyWin.confirmOkayBtn
constexpr Point kInformOk = ButtonCentre(312, 300, 160, 16, 80, 28);                   // informMessageWin.informOkBtn
// The message windows' lists, where a row would show as a white bar (left, top, right, bottom).
constexpr int kMessageList[4] = {312 + 16, kScreenHeight - (300 + 56 + 80), 312 + 16 + 368, kScreenHeight - (300 + 56)};
constexpr Point kRoomStart = ButtonCentre(216, 8, 520, 16, 120, 36);                   // newChannelWin.startBtn
constexpr Point kRoomLeave = ButtonCentre(216, 8, 656, 16, 120, 36);                   // newChannelWin.leaveRoomBtn
constexpr Point kRoomStartGrid = ButtonCentre(216, 8, 16, 16, 160, 36);                // newChannelWin.startGridBtn
constexpr Point kStartGridClose = ButtonCentre(216 + 112, 8 + 136, 228, 16, 120, 32);  // startGridWin.startGridCloseBtn
constexpr Point kRaceMenuExit = ButtonCentre(362, 224, 50, 90, 200, 32);               // raceMenuWin.raceMenuExit
constexpr Point kResultsContinue = ButtonCentre(192, 134 + 8, 508, 10, 116, 30);       // resultsWin.continueBtn
constexpr Point kRewardContinue = ButtonCentre(16, 130, 852, 8, 124, 28);              // rewardWin.rewardContinueBtn
// The staff agency: driver2's row (below the race queens and the own driver), hiring and its OK.
constexpr Point kAgencySecondDriver = {348, 263};                                      // agencyListWin, driver2's row
constexpr Point kAgencyHire = ButtonCentre(216 + 248, 8 + 8, 154, 12, 130, 32);        // staffDescWin.hireStaffBtn
constexpr Point kAgencyHireOk = ButtonCentre(216 + 200, 8 + 280, 100, 16, 90, 28);     // confirmHireStaffWin's OK
// The garage's car window: managing the car, and its confirmation's OK.
constexpr Point kGarageManageCar = ButtonCentre(216 + 8, 8 + 8, 16, 12, 120, 32);      // garageDescWin.manageCarBtn
constexpr Point kGarageConfirmOk = ButtonCentre(216 + 200, 8 + 300, 100, 16, 90, 28);  // confirmBuyWin.confirmOkayBtn

// A first start: past the logo, the driver's name typed into the name window, in the licence
// centre.
inline ::testing::AssertionResult StartAsNewcomer(Player& player, const char* name)
{
    if (!player.Game().WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout))
        return ::testing::AssertionFailure() << "the game did not start";
    if (!player.SkipLogo(true) || !player.WaitForWindow("sorvandaWin"))
        return ::testing::AssertionFailure() << "no name window on a first start";
    if (!player.Click(kNameEdit) || !player.Type(name) || !player.Key(kKeyReturn))
        return ::testing::AssertionFailure() << "the name window did not take the name";
    if (!player.WaitForScene("license") || !player.WaitForWindow("licenseSelectWin"))
        return ::testing::AssertionFailure() << "no licence centre after the name";
    return ::testing::AssertionSuccess();
}

// From the licence centre to the garage, its main menu ready.
inline ::testing::AssertionResult LeaveLicenceCentreForGarage(Player& player)
{
    if (!player.Click(kLicenseCentreToGarage) || !player.WaitForScene("newGarage") || !player.WaitForWindow("mainMenu"))
        return ::testing::AssertionFailure() << "no garage from the licence centre";
    return ::testing::AssertionSuccess();
}

}  // namespace playthrough
