// The garage's screens visited in English by a newcomer with the real program under Xvfb, by
// clicks and key taps: the dealer refusing a car the player cannot pay for, then left by Escape,
// the options with a driving control bound by a quick tap, the music window, the community
// window's friends and mail, then left by Escape, the licence window and the empty car change (left
// by Escape, by Return and by its cancel button); started
// again with a car and money saved up, the tuning shop's decal placed by a click on its place on
// the car. Each screen is kept in "shots/" for a person to look at, and the messages are probed
// the way a player reads them: no message row drawn as a blank white bar, no format that failed
// to take its words.

#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "game/OfflineProfile.h"
#include "game/PartRules.h"
#include "game/ProfileTables.h"
#include "tests/playthrough/GameScreens.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

using namespace playthrough;

namespace {

// The buttons, from Asset/Data/ui.g.
constexpr Point kDealerPaintCancel = ButtonCentre(216 + 376, 8 + 232, 216, 8, 100, 28);  // paintWin.paintWinCancelBtn
// The status bar's buttons and the options window's tabs (six tabs of 124 with 3 between, from 4).
constexpr Point kMainMenuCommunity = ButtonCentre(16, 220, 12, 376, 160, 32);            // mainMenu.communityMenuBtn
constexpr Point kStatusOptions = ButtonCentre(0, 728, 820, 6, 64, 28);                    // statusBar.optionBtn
constexpr Point kStatusReplays = ButtonCentre(0, 728, 572, 6, 80, 28);                    // statusBar.garageReplaysBtn
constexpr Point kReplayListCancel = ButtonCentre(312, 220, 210, 16, 90, 28);              // newReplayListWin.replayCancelBtn
// Inside the replay list's first row (the list from 16, 56 of its window, 248 high, rows from its top).
constexpr int kReplayFirstRow[4] = {312 + 24, kScreenHeight - (220 + 56 + 248) + 6, 312 + 24 + 224, kScreenHeight - (220 + 56 + 248) + 17};
constexpr Point OptionTab(int n) { return {112 + 12 + 4 + n * 127 + 62, kScreenHeight - (56 + 70 + 520 + 13)}; }
// The driving page's cells: a row every 28 from the top one, the first binding 150 from the left.
constexpr Point kHornFirstBinding = {112 + 12 + 150 + 55, 137 + 9 * 28};                   // newControlOptionWin, "horn"
constexpr Point kOptionsApply = ButtonCentre(112, 56, 416, 8, 120, 30);                    // newOptionWin.applyOptionsBtn
constexpr Point kCarChangeCancel = {760, 631};                                              // carChangeWin's cancel
// The community window's mail pane (its list and the letter being written share one place).
constexpr Point kMailWrite = ButtonCentre(216 + 400, 8 + 60, 8, 10, 120, 32);             // mailListWin.mailWriteBtn
constexpr Point kMailTo = ButtonCentre(216 + 400, 8 + 60, 110, 580, 274, 24);             // mailWriteWin.mailToEdit
constexpr Point kMailWriteBack = ButtonCentre(216 + 400, 8 + 60, 264, 10, 120, 32);       // mailWriteWin.mailWriteBackBtn
constexpr Point kMainMenuLicence = ButtonCentre(16, 220, 12, 216, 160, 32);               // mainMenu.licenseMenuBtn
constexpr Point kLicenceBack = ButtonCentre(216, 8, 634, 16, 150, 36);                   // newLicenseWin.licenseCloseBtn
constexpr Point kMainMenuCarChange = ButtonCentre(16, 220, 12, 176, 160, 32);             // mainMenu.carChangeMenuBtn
constexpr Point kOptionsCustomMusic = ButtonCentre(112 + 12, 56 + 70, 16, 280, 200, 28);  // optPageGame.customMusicBtn

// The tuning shop's decal category, the strip page's first decal (the list's top left cell) and
// the car's stage, where the empty decal places blink in yellow (Car/Decal/_Ablink).
constexpr Point kShopDecals = ButtonCentre(216, 8, 536, 680, 128, 26);                    // newPartShopWin.decalPartBtn
constexpr Point kShopFirstDecal = {216 + 8 + 24 + 41, kScreenHeight - (8 + 8 + 20 + 164 - 41)};  // newStripDecalListWin
// The stage down to the lift's top, turned as the drag below turns it: the lift's mirror shows the
// places too, upside down under the car, and a click there picks nothing.
constexpr int kShopStage[4] = {216 + 8, kScreenHeight - (8 + 232 + 440), 216 + 8 + 784, 370};
constexpr Point kStageFloorLeft = {300, 480};
// The empty place's yellow, lit on the car's side and laid half see-through over its paint:
// far more green than the red paint, far less blue than the grey floor.
bool EmptyPlaceYellow(int r, int g, int b) { return r > 80 && g > 40 && 2 * g > r && 20 * b < 9 * r; }

// The decals the saved profile has fitted to its first car: their locations.
std::vector<int> DecalsOnTheCar(const fs::path& path)
{
    std::vector<int> locations;
    DataNode tree("player");
    DataTextReport report;
    if (!tree.LoadFile(path.c_str(), &report) || report.damaged)
        return locations;
    ProfileData data;
    ProfileTables tables;
    OfflineProfile::ReadTree(tree, data, tables);
    if (data.cars.empty())
        return locations;
    for (const OwnedPart& part : data.parts)
        if (part.partType == kPartDecal && part.parentId == data.cars[0].itemId)
            locations.push_back(int(part.flag & 0xFFFFu));
    return locations;
}

bool LoggedFormatFault(Player& player)
{
    return player.Count("format does not match") > 0;
}

TEST(PlaythroughXvfbTest, TheGarageScreensSpeakPlainlyAndTakeAKeyTap)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_garage_xvfb test)";
    const fs::path run = MakeRunDirectory("garage_visit");
    // This visit is played in English: every label it passes must have its English text.
    std::ofstream(run / "clientconfig.g") << "language english\n";
    Player player(run, "shots");
    GameProcess& game = player.Game();
    ASSERT_TRUE(StartAsNewcomer(player, "visitor"));
    ASSERT_TRUE(LeaveLicenceCentreForGarage(player));

    // The dealer: a newcomer's empty purse buys no car, and the refusal reads as text.
    ASSERT_TRUE(player.Click(kMainMenuCarDealer));
    ASSERT_TRUE(player.WaitForWindow("newCarShopWin")) << "no dealer";
    ASSERT_TRUE(player.Click(kDealerFirstCar));
    ASSERT_TRUE(player.WaitForWindow("carDescWin")) << "no car's description";
    EXPECT_TRUE(player.Keep("01_dealer"));
    ASSERT_TRUE(player.Click(kDealerBuy));
    ASSERT_TRUE(player.WaitForWindow("paintWin")) << "no paint to choose";
    EXPECT_TRUE(player.Keep("02_dealer_paint"));
    ASSERT_TRUE(player.Click(kDealerPaintOk));
    ASSERT_TRUE(player.WaitForMessage()) << "no refusal";
    EXPECT_TRUE(player.Keep("03_dealer_refusal"));
    EXPECT_EQ(player.WhiteRows(kMessageList[0], kMessageList[1], kMessageList[2], kMessageList[3]), 0)
        << "the refusal shows a blank white bar";
    EXPECT_GT(player.LitShare(), 0.2);
    ASSERT_TRUE(player.Click(kInformOk));
    ASSERT_TRUE(player.WaitForWindowGone("informMessageWin")) << "the refusal stayed";
    ASSERT_TRUE(player.Click(kDealerPaintCancel));
    ASSERT_TRUE(player.WaitForWindowGone("paintWin")) << "the paint stayed";
    // Escape leaves the dealer for the main menu; it does not ask to leave the game.
    ASSERT_TRUE(player.Key(kKeyEscape));
    ASSERT_TRUE(player.WaitForWindowGone("newCarShopWin")) << "Escape left the dealer open";
    EXPECT_EQ(player.Count(Player::WindowShown("newConfirmExitWin")), 0) << "Escape in the dealer asked to leave the game";

    // The options: the driving controls, a control bound by a tap of a key.
    ASSERT_TRUE(player.Click(kStatusOptions));
    ASSERT_TRUE(player.WaitForWindow("newOptionWin")) << "no options";
    EXPECT_TRUE(player.Keep("04_options"));
    ASSERT_TRUE(player.Click(OptionTab(2)));
    ASSERT_TRUE(player.WaitForWindow("newControlOptionWin")) << "no driving controls";
    EXPECT_TRUE(player.Keep("05_options_driving"));
    // The horn's first binding waits for a key; a tap (down and up between two frames) is caught.
    ASSERT_TRUE(player.Click(kHornFirstBinding));
    ASSERT_TRUE(player.WaitForLineSince("OptionWindow: waiting for a key to bind; action=horn", 0, kSceneTimeout))
        << "the horn's binding does not wait for a key";
    ASSERT_TRUE(player.Key('k'));
    ASSERT_TRUE(player.WaitForLineSince("OptionWindow: binding caught; action=horn column=0", 0, kSceneTimeout))
        << "the tapped key was not caught";
    ASSERT_TRUE(player.WaitForFrame());
    EXPECT_TRUE(player.Keep("05_options_key_caught"));
    ASSERT_TRUE(player.Click(kOptionsApply));
    // Applied: the bindings' file written (through a rename: read whole or not at all).
    bool caught = false;
    for (const Clock::time_point until = Clock::now() + kSceneTimeout; !caught && Clock::now() < until;) {
        for (const std::string& line : ReadLines(run / "input.g"))
            caught = caught || (line.rfind("horn ", 0) == 0 && line.find("keyboard button k") != std::string::npos);
        if (!caught)
            player.Count("\x01");
    }
    EXPECT_TRUE(caught) << "the tapped key was not bound to the horn";
    // The music window from the game page.
    ASSERT_TRUE(player.Click(OptionTab(1)));
    ASSERT_TRUE(player.WaitForWindow("optPageGame")) << "no game page";
    ASSERT_TRUE(player.Click(kOptionsCustomMusic));
    ASSERT_TRUE(player.WaitForWindow("customMusicWin")) << "no music window";
    EXPECT_TRUE(player.Keep("06_music"));
    ASSERT_TRUE(player.Key(kKeyEscape));
    ASSERT_TRUE(player.WaitForWindowGone("customMusicWin")) << "Escape left the music window open";
    ASSERT_TRUE(player.Key(kKeyEscape));
    ASSERT_TRUE(player.WaitForWindowGone("newOptionWin")) << "Escape left the options open";

    // The community window: the friends, then the mail: a letter begun and left.
    ASSERT_TRUE(player.Click(kMainMenuCommunity));
    ASSERT_TRUE(player.WaitForWindow("newCommunityWin")) << "no community window";
    EXPECT_TRUE(player.Keep("07_community"));
    ASSERT_TRUE(player.Click(kMailWrite));
    ASSERT_TRUE(player.WaitForWindow("mailWriteWin")) << "no letter to write";
    ASSERT_TRUE(player.Click(kMailTo));
    ASSERT_TRUE(player.Type("friend"));
    ASSERT_TRUE(player.WaitForFrame());
    EXPECT_TRUE(player.Keep("07_mail_write"));
    ASSERT_TRUE(player.Click(kMailWriteBack));
    ASSERT_TRUE(player.WaitForWindow("mailListWin")) << "no way back to the mail list";
    EXPECT_TRUE(player.Keep("07_mail_list"));
    // Escape backs out of the community window as its main-menu button does, leaving the main
    // menu, whose buttons go on taking clicks.
    ASSERT_TRUE(player.Key(kKeyEscape));
    ASSERT_TRUE(player.WaitForWindowGone("newCommunityWin")) << "Escape left the community window open";

    // The licence window from the main menu, then the car change, which a newcomer finds empty.
    ASSERT_TRUE(player.Click(kMainMenuLicence));
    ASSERT_TRUE(player.WaitForWindow("newLicenseWin")) << "no licence window";
    EXPECT_TRUE(player.Keep("07_licence_window"));
    EXPECT_GT(player.LitShare(), 0.2);
    ASSERT_TRUE(player.Click(kLicenceBack));
    ASSERT_TRUE(player.WaitForWindowGone("newLicenseWin")) << "the licence window stayed";
    // The empty car change closes each way it closes with cars listed: Escape (its cancel),
    // Return (its change button, with nothing chosen) and a click on its cancel button.
    const struct {
        const char* way;
        std::function<bool()> close;
    } kWaysOut[] = {
        {"Escape", [&] { return player.Key(kKeyEscape); }},
        {"Return", [&] { return player.Key(kKeyReturn); }},
        {"its cancel button", [&] { return player.Click(kCarChangeCancel); }},
    };
    for (const auto& out : kWaysOut) {
        ASSERT_TRUE(player.Click(kMainMenuCarChange));
        ASSERT_TRUE(player.WaitForWindow("carChangeWin")) << "no car change before " << out.way;
        if (&out == &kWaysOut[0]) {
            EXPECT_TRUE(player.Keep("07_car_change"));
            EXPECT_EQ(player.WhiteRows(kMessageList[0], kMessageList[1], kMessageList[2], kMessageList[3]), 0);
        }
        ASSERT_TRUE(out.close());
        ASSERT_TRUE(player.WaitForWindowGone("carChangeWin")) << out.way << " left the empty car change open";
    }

    // A quick race's room and its starting grid: the player's seat with the car's power.
    ASSERT_TRUE(player.Click(kMainMenuQuickRace));
    ASSERT_TRUE(game.WaitForLine("Created channel; chanId=", kSceneTimeout)) << "no quick race room";
    // A newcomer has no car yet: the room offers the car change first.
    ASSERT_TRUE(player.WaitForWindow("carChangeWin")) << "the room offers no car change";
    ASSERT_TRUE(player.Key(kKeyEscape));
    // ... and says so when it is closed without one, by Escape as by the cancel button.
    ASSERT_TRUE(player.WaitForMessage()) << "the room does not say it has no car";
    EXPECT_TRUE(player.Keep("08_room_without_a_car"));
    EXPECT_EQ(player.WhiteRows(kMessageList[0], kMessageList[1], kMessageList[2], kMessageList[3]), 0);
    ASSERT_TRUE(player.Click(kInformOk));
    ASSERT_TRUE(player.WaitForWindowGone("informMessageWin")) << "the message stayed";
    ASSERT_TRUE(player.Click(kRoomStartGrid));
    ASSERT_TRUE(player.WaitForWindow("startGridWin")) << "no starting grid";
    EXPECT_TRUE(player.Keep("09_start_grid"));
    ASSERT_TRUE(player.Click(kStartGridClose));
    ASSERT_TRUE(player.WaitForWindowGone("startGridWin")) << "the starting grid stayed";

    EXPECT_FALSE(LoggedFormatFault(player)) << "a message's format did not take its words";
    // Keys pressed where no keyboard grid was ever walked lose nothing.
    EXPECT_EQ(player.Count("failed to validate anchor!"), 0);
    ASSERT_TRUE(player.Close());
    ASSERT_TRUE(game.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(player.Faults(), "");

    // Between two starts the player comes by a car and saves up (the profile tool gives them, as
    // a licence and races would).
    const std::string tool = std::string("cd '") + run.string() + "' && '" + ProfileToolPath() + "'";
    ASSERT_EQ(std::system((tool + " give-car car.sample save/player.g >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + " give-money 20000 save/player.g >/dev/null").c_str()), 0);
    ASSERT_TRUE(DecalsOnTheCar(run / "save" / "player.g").empty());
    // Two replays kept in the player's folder (the list reads names only).
    fs::create_directories(run / "save" / "visitor");
    for (const char* name : {"Harbour sprint.qvr", "Pine valley dusk.qvr"})
        std::ofstream(run / "save" / "visitor" / name) << "x";
    Player again(run, "shots_decal");
    ASSERT_TRUE(again.Game().WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout));
    ASSERT_TRUE(again.SkipLogo(false)) << "a second start does not reach the garage";
    ASSERT_TRUE(again.WaitForWindow("mainMenu")) << "no main menu";

    // The status bar's replays: the player's two, the first picked and readable on its bar.
    ASSERT_TRUE(again.Click(kStatusReplays));
    ASSERT_TRUE(again.WaitForWindow("newReplayListWin")) << "no replay list";
    EXPECT_TRUE(again.Keep("09_replays"));
    const auto dark = [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; };
    const auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_TRUE(again.Find(kReplayFirstRow[0], kReplayFirstRow[1], kReplayFirstRow[2], kReplayFirstRow[3], light, 200))
        << "the first replay is not picked";
    EXPECT_TRUE(again.Find(kReplayFirstRow[0], kReplayFirstRow[1], kReplayFirstRow[2], kReplayFirstRow[3], dark, 20))
        << "the picked replay's name does not show on its bar";
    ASSERT_TRUE(again.Click(kReplayListCancel));
    ASSERT_TRUE(again.WaitForWindowGone("newReplayListWin")) << "the replay list stayed";

    // The tuning shop's decals: one chosen, the car shows its empty places; a click on one puts
    // the decal there, and buying it fits it to the car.
    ASSERT_TRUE(again.Click(kMainMenuPartShop));
    ASSERT_TRUE(again.WaitForWindow("newPartShopWin")) << "no tuning shop";
    ASSERT_TRUE(again.Click(kShopDecals));
    ASSERT_TRUE(again.WaitForWindow("decalPartWin")) << "no decals";
    ASSERT_TRUE(again.Click(kShopFirstDecal));
    EXPECT_TRUE(again.Keep("10_decal_places"));
    // The stage shows the car from behind: turned by a drag along the floor to show its side.
    ASSERT_TRUE(again.Drag(kStageFloorLeft, {kStageFloorLeft.x + 220, kStageFloorLeft.y}));
    // Looked at until an empty place shows where it showed on the picture before: the stage has
    // come to rest.
    std::optional<Point> place, before;
    for (const Clock::time_point until = Clock::now() + kSceneTimeout; Clock::now() < until;) {
        ASSERT_TRUE(again.Keep("10_decal_chosen"));
        before = place;
        place = again.Find(kShopStage[0], kShopStage[1], kShopStage[2], kShopStage[3], EmptyPlaceYellow);
        if (place && before && std::abs(place->x - before->x) <= 1 && std::abs(place->y - before->y) <= 1)
            break;
        again.Count("\x01");
    }
    ASSERT_TRUE(place) << "no empty decal place shows on the car";
    std::printf("the empty decal place clicked at (%d, %d)\n", place->x, place->y);
    ASSERT_TRUE(again.Click(*place));
    ASSERT_TRUE(again.WaitForNth("NewPartShopWindow: decal place clicked; location=", 1, kSceneTimeout))
        << "the click found no decal place";
    ASSERT_TRUE(again.WaitForFrame());
    ASSERT_TRUE(again.Keep("11_decal_placed"));
    // The place now shows the decal, no longer the empty place's yellow.
    const std::optional<Point> still = again.Find(place->x - 12, place->y - 12, place->x + 12, place->y + 12, EmptyPlaceYellow, 200);
    EXPECT_FALSE(still) << "the clicked place still shows empty";
    ASSERT_TRUE(again.Click(kShopBuy));
    ASSERT_TRUE(again.WaitForWindow("confirmBuyWin")) << "no purchase to confirm";
    ASSERT_TRUE(again.Click(kShopConfirmOk));
    ASSERT_TRUE(again.WaitForMessage()) << "no word on the purchase";
    EXPECT_TRUE(again.Keep("12_decal_bought"));
    EXPECT_EQ(again.WhiteRows(kMessageList[0], kMessageList[1], kMessageList[2], kMessageList[3]), 0);
    ASSERT_TRUE(again.Click(kInformOk));
    const std::vector<int> decals = DecalsOnTheCar(run / "save" / "player.g");
    ASSERT_EQ(decals.size(), 1u) << "the decal placed on the car was not bought onto it";
    EXPECT_LT(decals[0], kDecalSlotCount);
    EXPECT_EQ(again.Count("First, select decal!"), 0);
    EXPECT_FALSE(LoggedFormatFault(again));
    ASSERT_TRUE(again.Close());
    ASSERT_TRUE(again.Game().Wait(std::chrono::seconds(60)));
    EXPECT_EQ(again.Faults(), "");
}

}  // namespace
