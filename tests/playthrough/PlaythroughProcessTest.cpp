// The game played through as a newcomer plays it, the real program under Xvfb with the build's
// data, driven by the key presses and clicks a player makes (the computer drives the player's car
// through the play-through switch): from an empty save folder, the logo skipped, a name entered,
// the licence centre and its first test to a medal, the garage, a toy bought in the tuning shop
// and fitted to the new car, a quick race against three AI cars to the finish, the results, the
// race's replay, its podium and prize, a second race, a race queen hired and a paint bought with the
// winnings, and out through the main menu's exit. Then started again, with money saved up: the
// profile is as it was left, and the dealer sells a second car. A second run races the city circuit, which every other car drives the other way round,
// goes on from the race to the tuning shop, buys a paint and kills the program
// (SIGKILL) the moment the purchase is confirmed; started again, the profile loads undamaged and
// holds the paint.
//
// Each scene's picture is kept in the run's folder "shots/" (NN_<scene>.png) for a person to
// look at; no screen may show a raw string-table key, a placeholder for a missing node or miss a
// sound (the game logs each one it meets).

#include "core/DataNode.h"
#include "car/PartTypes.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "net/RecordKinds.h"
#include "tests/playthrough/GameScreens.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

using namespace playthrough;

namespace {

// The windows, from Asset/Data/ui.g: the name window of a first start and the garage's own.
constexpr const char kNameWindow[] = "sorvandaWin";
constexpr const char kGarageWindow[] = "newGarageWin";
// The buttons, from Asset/Data/ui.g.
constexpr Point kLicenseToGarage = ButtonCentre(500, 196, 30, 92, 200, 28);       // licenseMenuWin.licenseExitBtn
constexpr Point kCarGradOk = ButtonCentre(262, 180, 200, 16, 100, 32);            // carGradWin.carGradOkBtn
constexpr Point kPresentOk = ButtonCentre(262, 220, 200, 16, 100, 28);            // presentWin.presentOkBtn
constexpr Point kMainMenuExit = ButtonCentre(16, 220, 12, 16, 160, 32);           // mainMenu.exitBtn
constexpr Point kConfirmExitOk = ButtonCentre(312, 300, 100, 16, 90, 28);         // newConfirmExitWin.confirmExitOkBtn
constexpr Point kWatchReplay = ButtonCentre(192, 134, 500, 458, 130, 28);         // resultsWin.watchReplayBtn
constexpr Point kTimeAttackMenuExit = ButtonCentre(362, 264, 50, 50, 200, 32);    // timeAttackMenuWin.timeAttackMenuExit
constexpr Point kReplayMenuBack = ButtonCentre(392, 254, 30, 18, 180, 30);        // replayMenuWin.exitBtn
constexpr Point kReplayFaster = ButtonCentre(112, 8, 696, 40, 32, 24);            // controlWin.fasterBtn
constexpr Point kRoomNextCourse = ButtonCentre(216, 8, 468, 560, 36, 28);         // newChannelWin.rightCourseSelectBtn
constexpr Point kRoomPrevCourse = ButtonCentre(216, 8, 296, 560, 36, 28);         // newChannelWin.leftCourseSelectBtn
constexpr Point kJackpotOk = {512, 517};                                           // the jackpot notice's OK
// The tuning shop: its "etc" category, the toy type and the list's first part.
constexpr Point kShopEtc = ButtonCentre(216, 8, 668, 680, 128, 26);               // newPartShopWin.etcPartBtn
constexpr Point kShopToys = ButtonCentre(216 + 8, 8 + 192, 216, 4, 50, 24);       // etcPartWin.toyTypeBtn
constexpr Point kShopFirstPart = {216 + 8 + 24 + 41, kScreenHeight - (8 + 8 + 4 + 172 - 43)};  // newPartListWin, first cell
// The winnings spent: a race queen from the staff agency (the list's first row under the race
// queens' header, its hire button and the dialog's OK), and a paint from the tuning shop's
// dress-up page (its paint type, the list's first paint).
constexpr Point kAgencyFirstQueen = {348, 135};                                    // agencyListWin, first row
constexpr Point kShopDressUp = ButtonCentre(216, 8, 8, 680, 128, 26);            // newPartShopWin.dressUpPartBtn
constexpr Point kShopPaints = ButtonCentre(216 + 8, 8 + 192, 232, 4, 72, 24);      // dressUpPartWin.paintTypeBtn
constexpr Point kShopSecondPaint = {kShopFirstPart.x, kShopFirstPart.y + 83};      // newPaintListWin, below the first
// The dealer's test drive: the licence centre left for the garage before any test, the dealer,
// its first car (the car list's first cell) and the car's test drive button.
constexpr Point kDealerTestDrive = ButtonCentre(216 + 376, 8 + 8, 16, 12, 120, 32);  // carDescWin.tryCarBtn

// What a profile holds that a player would miss if it were lost.
struct ProfileFacts {
    bool read = false;
    std::u16string name;
    std::uint32_t money = 0;
    std::string licenseStates;   // the medal digits of the licence tests
    std::size_t cars = 0;
    std::vector<std::int32_t> bestLaps;   // the class best laps of the first course, in order
    std::size_t fittedToys = 0;           // toys bought and fitted to a car
    std::size_t raceQueens = 0;           // race queens hired
    std::set<std::uint32_t> paints;       // the paints owned for the first car (the one driven)
    // Each owned car's wear word (high: damage %, low: km used), the first car first. A quick
    // race's jackpot may bring a further car: it arrives new, with its own paint.
    std::vector<std::uint32_t> carWear;
};

// The part types "toy" and "paint", the sample coupe's paints for sale "pearlWhite" and
// "racingRed" (Asset/Data/id.g).
constexpr std::uint32_t kPearlWhite = 1;
constexpr std::uint32_t kRacingRed = 2;
// The dealer's first car, the sample coupe, and what the player saved up for it.
constexpr std::uint32_t kSampleCoupePrice = 20000;
constexpr std::uint32_t kSavedUp = 25000;

ProfileFacts ReadProfile(const fs::path& path)
{
    ProfileFacts facts;
    DataNode tree("player");
    DataTextReport report;
    if (!tree.LoadFile(path.c_str(), &report) || report.damaged)
        return facts;
    ProfileData data;
    ProfileTables tables;
    OfflineProfile::ReadTree(tree, data, tables);
    facts.read = true;
    facts.name = data.info.name;
    facts.money = data.info.money;
    facts.licenseStates = data.stateGroups.empty() ? std::string() : data.stateGroups[0].digits;
    facts.cars = data.cars.size();
    for (const OwnedCar& car : data.cars)
        facts.carWear.push_back(car.flag);
    const auto ofAnotherCar = [&data](const OwnedPart& part) {
        for (std::size_t n = 1; n < data.cars.size(); ++n)
            if (part.parentId == data.cars[n].itemId)
                return true;
        return false;
    };
    for (const OwnedPart& part : data.parts) {
        facts.fittedToys += part.partType == kPartToy && part.parentId != 0 && part.partState == 0;
        if (part.partType == kPartPaint && !ofAnotherCar(part))
            facts.paints.insert(part.partId);
    }
    for (const StaffItem& staff : data.staff)
        facts.raceQueens += staff.staffType == kStaffRaceQueen;
    for (int carClass = 0; ProfileTables::IsBestLapSlot(carClass, 1); ++carClass) {
        ClassBestLap laps[kBestLapRanks];
        tables.GetClassBestLaps(carClass, 1, laps);
        for (const ClassBestLap& lap : laps)
            if (lap.lapTime > 0)
                facts.bestLaps.push_back(lap.lapTime);
    }
    return facts;
}

// From the empty save folder to the end of the quick race, on the room's first course or as many
// further on as nextCourses steps; the results are on the screen.
void PlayToTheRaceEnd(Player& player, const fs::path& run, int nextCourses = 0)
{
    GameProcess& game = player.Game();
    ASSERT_TRUE(game.WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout)) << "the game did not start";
    EXPECT_TRUE(player.Keep("01_logo"));

    // No profile yet: the logo asks for the driver's name.
    ASSERT_TRUE(player.SkipLogo(true)) << "no name window on a first start";
    ASSERT_TRUE(player.WaitForWindow(kNameWindow)) << "the name window did not show";
    EXPECT_TRUE(player.Keep("02_name"));
    ASSERT_TRUE(player.Click(kNameEdit));
    ASSERT_TRUE(player.Type("tester"));
    ASSERT_TRUE(player.Key(kKeyReturn));
    ASSERT_TRUE(player.WaitForScene("license")) << "no licence centre after the name";

    // The licence centre: the first test, driven to its medal.
    ASSERT_TRUE(player.WaitForWindow("licenseSelectWin")) << "the licence centre's list did not show";
    EXPECT_TRUE(player.Keep("03_license_centre"));
    // Round its window the licence centre's own backdrop, not what the screen held before: its sky
    // above the window, its grass beside it.
    EXPECT_TRUE(player.Find(0, 0, 200, 140, [](int r, int, int b) { return b > 150 && b > r + 40; }, 2000))
        << "no sky round the licence centre";
    EXPECT_TRUE(player.Find(0, 430, 190, 620, [](int r, int g, int b) { return g > r + 30 && g > b + 30; }, 2000))
        << "no grass round the licence centre";
    ASSERT_TRUE(player.Click(kLicenseStart));
    ASSERT_TRUE(game.WaitForLine("LicenseScene: mission license.none01", kSceneTimeout)) << "the first test did not start";
    ASSERT_TRUE(game.WaitForLine("Car[0]: Passed checkpoint #", kLicenseTimeout)) << "the test car passed no checkpoint";
    EXPECT_TRUE(player.Keep("04_license_test"));
    ASSERT_TRUE(game.WaitForLine("LicenseTestComplete(1, ", kLicenseTimeout)) << "the first test did not end";
    EXPECT_TRUE(player.Keep("05_license_medal"));
    // The menu opens by itself once the result is kept; its "To the garage".
    ASSERT_TRUE(player.WaitForWindow("licenseMenuWin", kLicenseTimeout)) << "no menu after the test";
    EXPECT_TRUE(player.Keep("06_license_menu"));
    ASSERT_TRUE(player.Click(kLicenseToGarage));
    ASSERT_TRUE(player.WaitForScene("newGarage")) << "no garage after the licence centre";

    // The garage greets the car the first medal gave and the licence reward; then the car on
    // its stage, the garage window, back to the main menu.
    ASSERT_TRUE(player.WaitForWindow("carGradWin")) << "the new car was not greeted";
    EXPECT_TRUE(player.Keep("07_garage_new_car"));
    // The medal's car arrives new: none of its lifespan used, no damage.
    const ProfileFacts won = ReadProfile(run / "save" / "player.g");
    ASSERT_TRUE(won.read);
    ASSERT_EQ(won.carWear.size(), 1u);
    EXPECT_EQ(won.carWear[0], 0u) << "the won car arrived worn";
    ASSERT_TRUE(player.Click(kCarGradOk));
    ASSERT_TRUE(player.WaitForWindow("presentWin")) << "no licence reward";
    EXPECT_TRUE(player.Keep("08_garage_reward"));
    ASSERT_TRUE(player.Click(kPresentOk));
    ASSERT_TRUE(player.WaitForWindowGone("presentWin")) << "the reward stayed";
    EXPECT_TRUE(player.Keep("09_garage"));
    ASSERT_TRUE(player.Click(kMainMenuGarage));
    ASSERT_TRUE(player.WaitForWindow(kGarageWindow)) << "no garage window";
    EXPECT_TRUE(player.Keep("10_garage_window"));
    ASSERT_TRUE(player.Key(kKeyEscape));

    // The tuning shop: a toy for the roof of the new car, bought and fitted (300 of the money).
    ASSERT_TRUE(player.Click(kMainMenuPartShop));
    ASSERT_TRUE(player.WaitForWindow("newPartShopWin")) << "no tuning shop";
    ASSERT_TRUE(player.Click(kShopEtc));
    ASSERT_TRUE(player.Click(kShopToys));
    ASSERT_TRUE(player.Click(kShopFirstPart));
    EXPECT_TRUE(player.Keep("11_tuning_shop"));
    ASSERT_TRUE(player.Click(kShopBuy));
    ASSERT_TRUE(player.WaitForWindow("confirmBuyWin")) << "no purchase to confirm";
    ASSERT_TRUE(player.Click(kShopConfirmOk));
    ASSERT_TRUE(player.WaitForMessage()) << "no thanks for the purchase";
    EXPECT_TRUE(player.Keep("12_part_bought"));
    // The purchase is on disk at once: a game killed now would keep it.
    EXPECT_EQ(ReadProfile(run / "save" / "player.g").fittedToys, 1u) << "the purchase was not saved";
    // The thanks closed, the main menu goes on to the quick race (its room takes the shop's place).
    ASSERT_TRUE(player.Click(kInformOk));

    // A quick race against three AI cars.
    ASSERT_TRUE(player.Click(kMainMenuQuickRace));
    ASSERT_TRUE(game.WaitForLine("Created channel; chanId=1", kSceneTimeout)) << "no quick race room";
    ASSERT_TRUE(player.WaitForWindow("newChannelWin")) << "the room did not show";
    for (int step = 0; step < nextCourses; ++step)
        ASSERT_TRUE(player.Click(kRoomNextCourse));
    EXPECT_TRUE(player.Keep("13_quick_race_room"));
    // The starting grid: the player's seat, car and its power.
    ASSERT_TRUE(player.Click(kRoomStartGrid));
    ASSERT_TRUE(player.WaitForWindow("startGridWin")) << "no starting grid";
    EXPECT_TRUE(player.Keep("13_start_grid"));
    ASSERT_TRUE(player.Click(kStartGridClose));
    ASSERT_TRUE(player.WaitForWindowGone("startGridWin")) << "the starting grid stayed";
    ASSERT_TRUE(player.Click(kRoomStart));
    ASSERT_TRUE(player.WaitForScene("racing")) << "the race did not load";
    ASSERT_TRUE(game.WaitForLine("opponents=3", kSceneTimeout));
    // The race as its leader crosses the line.
    ASSERT_TRUE(game.WaitForLine("]: Completed lap #1", kRaceTimeout)) << "no lap was completed";
    EXPECT_TRUE(player.Keep("14_race"));
    ASSERT_TRUE(game.WaitForLine("RacingScene: results shown", kRaceTimeout)) << "the race did not finish";
    ASSERT_TRUE(player.WaitForWindow("resultsWin")) << "the results did not show";
    EXPECT_TRUE(player.Keep("15_results"));
}

TEST(PlaythroughXvfbTest, ANewPlayersCareerIsKeptAsLeft)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_xvfb test)";
    const fs::path run = MakeRunDirectory("career");
    ProfileFacts left;
    {
        Player player(run, "shots");
        PlayToTheRaceEnd(player, run);
        if (HasFatalFailure())
            return;
        GameProcess& game = player.Game();
        // The race's replay from the results, then back to the garage through its menu.
        ASSERT_TRUE(player.Click(kWatchReplay));
        ASSERT_TRUE(player.WaitForScene("replay")) << "no replay";
        // The replay from its start, its controls shown.
        ASSERT_TRUE(player.WaitForWindow("controlWin")) << "no replay controls";
        EXPECT_TRUE(player.Keep("16_replay"));
        // Played at 4x: two steps faster (1x, 2x, 4x).
        ASSERT_TRUE(player.Click(kReplayFaster));
        ASSERT_TRUE(player.Click(kReplayFaster));
        EXPECT_TRUE(player.Keep("17_replay_4x"));
        ASSERT_TRUE(player.Key(kKeyEscape));
        ASSERT_TRUE(player.WaitForWindow("replayMenuWin")) << "no replay menu";
        EXPECT_TRUE(player.Keep("18_replay_menu"));
        // Back from the replay: the podium and the prize the results led to before the replay.
        ASSERT_TRUE(player.Click(kReplayMenuBack));
        ASSERT_TRUE(game.WaitForLine("ReplayScene: rewards shown", kSceneTimeout)) << "no prize window after the replay";
        ASSERT_TRUE(player.WaitForWindow("rewardWin")) << "the prize window did not show";
        EXPECT_TRUE(player.Keep("18_replay_rewards"));
        ASSERT_TRUE(player.Click(kRewardContinue));
        ASSERT_TRUE(player.WaitForScene("newGarage", 2)) << "no way back from the replay";
        // Back in the garage's quick race room; out of it to the main menu.
        ASSERT_TRUE(player.WaitForWindow("newChannelWin")) << "the room did not show again";
        EXPECT_TRUE(player.Keep("19_garage_room_again"));
        // A race may also have brought a jackpot, whose notice waits over the room: its OK.
        // Without one the click lands on the room's stage, which a left click leaves alone.
        ASSERT_TRUE(player.Click(kJackpotOk));
        // A second quick race, on the second circuit: the room's course button steps on to it.
        ASSERT_TRUE(player.Click(kRoomNextCourse));
        EXPECT_TRUE(player.Keep("20_room_second_course"));
        ASSERT_TRUE(player.Click(kRoomStart));
        ASSERT_TRUE(player.WaitForScene("racing", 2)) << "the second race did not load";
        ASSERT_TRUE(game.WaitForLine("RaceSim: race on course.pineValley", kSceneTimeout)) << "not on the second course";
        const int laps = player.Count("]: Completed lap #1");
        ASSERT_TRUE(player.WaitForNth("]: Completed lap #1", laps + 1, kRaceTimeout)) << "no lap of the second race";
        EXPECT_TRUE(player.Keep("21_race_second_course"));
        ASSERT_TRUE(player.WaitForNth("RacingScene: results shown", 2, kRaceTimeout)) << "the second race did not finish";
        ASSERT_TRUE(player.WaitForWindow("resultsWin")) << "the second race's results did not show";
        EXPECT_TRUE(player.Keep("22_results_second_course"));
        // On through the prize window to the room.
        ASSERT_TRUE(player.Click(kResultsContinue));
        ASSERT_TRUE(player.WaitForNth("RacingScene: rewards shown", 1, kSceneTimeout)) << "no prize window";
        ASSERT_TRUE(player.WaitForWindow("rewardWin")) << "the prize window did not show";
        ASSERT_TRUE(player.Click(kRewardContinue));
        ASSERT_TRUE(player.WaitForScene("newGarage", 3)) << "no way back from the second race";
        ASSERT_TRUE(player.WaitForWindow("newChannelWin")) << "the room did not show after the second race";
        ASSERT_TRUE(player.Click(kJackpotOk));
        // Back past the first circuit the owner's arrows reach the random course, last of the list.
        ASSERT_TRUE(player.Click(kRoomPrevCourse));
        ASSERT_TRUE(player.Click(kRoomPrevCourse));
        EXPECT_TRUE(player.Keep("22_room_random_course"));
        ASSERT_TRUE(player.Click(kRoomLeave));
        ASSERT_TRUE(player.WaitForWindow("mainMenu")) << "no main menu after the room";
        EXPECT_TRUE(player.Keep("23_garage_main_menu"));
        // The winnings spent: a race queen hired from the agency, then a paint bought.
        ASSERT_TRUE(player.Click(kMainMenuAgency));
        ASSERT_TRUE(player.WaitForWindow("newAgencyShopWin")) << "no agency";
        ASSERT_TRUE(player.Click(kAgencyFirstQueen));
        ASSERT_TRUE(player.WaitForWindow("staffDescWin")) << "no race queen's card";
        EXPECT_TRUE(player.Keep("24_agency"));
        ASSERT_TRUE(player.Click(kAgencyHire));
        ASSERT_TRUE(player.WaitForWindow("confirmHireStaffWin")) << "no hire to confirm";
        ASSERT_TRUE(player.Click(kAgencyHireOk));
        ASSERT_TRUE(player.WaitForMessage()) << "the hire was not confirmed";
        EXPECT_TRUE(player.Keep("25_race_queen_hired"));
        ASSERT_TRUE(player.Click(kInformOk));
        // The licence's car came with one of its paints (drawn at random): the other one.
        const ProfileFacts before = ReadProfile(run / "save" / "player.g");
        ASSERT_TRUE(before.read);
        const bool haveWhite = before.paints.count(kPearlWhite) != 0;
        ASSERT_TRUE(player.Click(kMainMenuPartShop));
        ASSERT_TRUE(player.WaitForWindow("newPartShopWin")) << "no tuning shop";
        ASSERT_TRUE(player.Click(kShopDressUp));
        ASSERT_TRUE(player.Click(kShopPaints));
        ASSERT_TRUE(player.Click(haveWhite ? kShopSecondPaint : kShopFirstPart));
        EXPECT_TRUE(player.Keep("26_paint_shop"));
        ASSERT_TRUE(player.Click(kShopBuy));
        ASSERT_TRUE(player.WaitForWindow("confirmBuyWin")) << "no purchase to confirm";
        ASSERT_TRUE(player.Click(kShopConfirmOk));
        ASSERT_TRUE(player.WaitForMessage()) << "no thanks for the paint";
        EXPECT_TRUE(player.Keep("27_paint_bought"));
        ASSERT_TRUE(player.Click(kInformOk));
        // Out through the main menu's exit.
        ASSERT_TRUE(player.Click(kMainMenuExit));
        ASSERT_TRUE(player.WaitForWindow("newConfirmExitWin")) << "no exit to confirm";
        EXPECT_TRUE(player.Keep("28_exit_confirm"));
        ASSERT_TRUE(player.Click(kConfirmExitOk));
        const std::optional<int> status = game.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(status && WIFEXITED(*status)) << "the game did not close from its menu";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_EQ(player.Faults(), "");
        // Nothing of a missing sound filter, a sound without a channel or a keyboard anchor
        // missing, in the error log or the game's whole output.
        std::vector<std::string> lines = ReadLines(run / "error.log");
        lines.insert(lines.end(), game.Output().begin(), game.Output().end());
        for (const std::string& line : lines)
            for (const char* fault : {"Failed to find filter", "Failed to allocate audio channel", "failed to validate anchor"})
                EXPECT_EQ(line.find(fault), std::string::npos) << line;
        left = ReadProfile(run / "save" / "player.g");
    }
    ASSERT_TRUE(left.read) << "no profile after the play-through";
    EXPECT_EQ(left.name, u"tester");
    // The medal's 1,000 and the two races' prizes, less the toy (300), the race queen (1,500) and
    // the paint (500). Where the computer placed the car varies, but even last of four is paid.
    constexpr std::uint32_t kMedal = 1000, kSpent = 300 + 1500 + 500, kLastOfFour = 500;
    EXPECT_GE(left.money + kSpent, kMedal + 2 * kLastOfFour) << "the races paid less than finishing last pays";
    EXPECT_NE(left.licenseStates.find_first_not_of('0'), std::string::npos) << "no licence medal kept";
    EXPECT_FALSE(left.bestLaps.empty()) << "the race's lap was not kept among the best laps";
    EXPECT_EQ(left.fittedToys, 1u) << "the toy bought in the tuning shop is not on the car";
    EXPECT_EQ(left.raceQueens, 1u) << "no race queen was hired with the winnings";
    EXPECT_TRUE(left.paints.count(kPearlWhite) && left.paints.count(kRacingRed)) << "no paint was bought with the winnings";
    // Two races wore the car: kilometres of its lifespan used. A car a jackpot brought is new.
    ASSERT_GE(left.carWear.size(), 1u);
    EXPECT_GT(left.carWear[0] & 0xFFFFu, 0u) << "the races did not wear the car";
    for (std::size_t n = 1; n < left.carWear.size(); ++n)
        EXPECT_EQ(left.carWear[n], 0u) << "a car that was not driven is worn";

    // Between the two starts the player saves up for a second car (the profile tool adds the
    // money, as more races' winnings would).
    const std::string tool = std::string("cd '") + run.string() + "' && '" + ProfileToolPath() + "'";
    ASSERT_EQ(std::system((tool + " give-money " + std::to_string(kSavedUp) + " save/player.g >/dev/null").c_str()), 0);
    // Started again: straight to the garage with everything as it was left; the dealer sells the
    // second car.
    Player again(run, "shots_again");
    ASSERT_TRUE(again.Game().WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout));
    ASSERT_TRUE(again.SkipLogo(false)) << "a second start does not reach the garage";
    ASSERT_TRUE(again.WaitForWindow("mainMenu")) << "no main menu after the restart";
    EXPECT_TRUE(again.Keep("01_garage_after_restart"));
    EXPECT_GT(again.LitShare(), 0.2);
    ASSERT_TRUE(again.Click(kMainMenuCarDealer));
    ASSERT_TRUE(again.WaitForWindow("newCarShopWin")) << "no dealer";
    ASSERT_TRUE(again.Click(kDealerFirstCar));
    ASSERT_TRUE(again.WaitForWindow("carDescWin")) << "no car's description";
    ASSERT_TRUE(again.Click(kDealerBuy));
    ASSERT_TRUE(again.WaitForWindow("paintWin")) << "no paint to choose";
    ASSERT_TRUE(again.Click(kDealerPaintOk));
    ASSERT_TRUE(again.WaitForMessage()) << "the purchase was not confirmed";
    EXPECT_TRUE(again.Keep("02_car_bought"));
    EXPECT_EQ(again.WhiteRows(kMessageList[0], kMessageList[1], kMessageList[2], kMessageList[3]), 0)
        << "the purchase's message shows a blank white bar";
    ASSERT_TRUE(again.Click(kInformOk));
    ASSERT_TRUE(again.Close());
    ASSERT_TRUE(again.Game().Wait(std::chrono::seconds(60)));
    const ProfileFacts kept = ReadProfile(run / "save" / "player.g");
    ASSERT_TRUE(kept.read);
    EXPECT_EQ(kept.name, left.name);
    EXPECT_EQ(kept.money, left.money + kSavedUp - kSampleCoupePrice) << "the dealer took another price";
    EXPECT_EQ(kept.licenseStates, left.licenseStates);
    EXPECT_EQ(kept.cars, left.cars + 1) << "no second car in the garage";
    EXPECT_EQ(kept.bestLaps, left.bestLaps);
    EXPECT_EQ(kept.fittedToys, left.fittedToys);
    EXPECT_EQ(kept.raceQueens, left.raceQueens);
    EXPECT_EQ(kept.paints, left.paints);
    EXPECT_EQ(again.Faults(), "");
}

TEST(PlaythroughXvfbTest, AGameKilledAfterTheRaceStartsAgainWithAnUndamagedProfile)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_xvfb test)";
    const fs::path run = MakeRunDirectory("killed");
    ProfileFacts before;
    {
        Player player(run, "shots");
        // The race on the city circuit, raced both ways round: the room's third course.
        PlayToTheRaceEnd(player, run, 2);
        if (HasFatalFailure())
            return;
        // Every other seat drove the other way round, and every car's laps counted.
        EXPECT_EQ(player.Count("RaceSim: race on course.nightCity"), 1) << "not on the city circuit";
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_GE(player.Count("Car[" + std::to_string(slot) + "]: Completed lap #1"), 1) << "slot " << slot;
        // The results' continue: the prize window, the race's last save point.
        ASSERT_TRUE(player.Click(kResultsContinue));
        ASSERT_TRUE(player.Game().WaitForLine("RacingScene: rewards shown", kSceneTimeout)) << "no prize window";
        // The podium's camera flies in from beside the winner's car as the window shows.
        EXPECT_TRUE(player.Game().WaitForLine("RewardWindow: the camera flies in", kSceneTimeout));
        EXPECT_TRUE(player.Keep("16_rewards_flight"));
        ASSERT_TRUE(player.WaitForWindow("rewardWin")) << "the prize window did not show";
        EXPECT_TRUE(player.Keep("16_rewards"));
        // On to the garage's room, out of it, and a paint from the tuning shop with the prize.
        ASSERT_TRUE(player.Click(kRewardContinue));
        ASSERT_TRUE(player.WaitForScene("newGarage", 2)) << "no way back from the race";
        ASSERT_TRUE(player.WaitForWindow("newChannelWin")) << "the room did not show again";
        ASSERT_TRUE(player.Click(kJackpotOk));
        ASSERT_TRUE(player.Click(kRoomLeave));
        ASSERT_TRUE(player.WaitForWindow("mainMenu")) << "no main menu after the room";
        before = ReadProfile(run / "save" / "player.g");
        ASSERT_TRUE(before.read) << "no profile was saved after the race";
        const bool haveWhite = before.paints.count(kPearlWhite) != 0;
        ASSERT_TRUE(player.Click(kMainMenuPartShop));
        ASSERT_TRUE(player.WaitForWindow("newPartShopWin")) << "no tuning shop";
        ASSERT_TRUE(player.Click(kShopDressUp));
        ASSERT_TRUE(player.Click(kShopPaints));
        ASSERT_TRUE(player.Click(haveWhite ? kShopSecondPaint : kShopFirstPart));
        ASSERT_TRUE(player.Click(kShopBuy));
        ASSERT_TRUE(player.WaitForWindow("confirmBuyWin")) << "no purchase to confirm";
        const int saves = player.Count("Client: the garage change is saved");
        ASSERT_TRUE(player.Click(kShopConfirmOk));
        // Killed as soon as the purchase is on disk, before any later save point.
        ASSERT_TRUE(player.WaitForNth("Client: the garage change is saved", saves + 1, kSceneTimeout))
            << "the paint was not bought";
        ASSERT_EQ(::kill(player.Game().Pid(), SIGKILL), 0);
        const std::optional<int> status = player.Game().Wait(std::chrono::seconds(30));
        ASSERT_TRUE(status && WIFSIGNALED(*status));
        EXPECT_EQ(player.Faults(), "");
    }
    // What was saved before the kill: the name and the licence medal at least.
    ASSERT_TRUE(before.read) << "no profile was saved before the kill";
    EXPECT_EQ(before.name, u"tester");
    EXPECT_NE(before.licenseStates.find_first_not_of('0'), std::string::npos);

    Player again(run, "shots_again");
    ASSERT_TRUE(again.Game().WaitForLine("Client: first frame drawn; scene=logo", kStartTimeout));
    ASSERT_TRUE(again.SkipLogo(false)) << "the profile did not load after the kill";
    ASSERT_TRUE(again.WaitForWindow("mainMenu")) << "no main menu after the kill";
    EXPECT_TRUE(again.Keep("01_garage_after_kill"));
    ASSERT_TRUE(again.Close());
    ASSERT_TRUE(again.Game().Wait(std::chrono::seconds(60)));
    const ProfileFacts after = ReadProfile(run / "save" / "player.g");
    ASSERT_TRUE(after.read) << "the profile was damaged";
    EXPECT_EQ(after.name, before.name);
    // The paint bought just before the kill is kept, and paid for.
    EXPECT_EQ(after.paints.size(), before.paints.size() + 1) << "the purchase before the kill was lost";
    EXPECT_TRUE(after.paints.count(kPearlWhite) && after.paints.count(kRacingRed));
    // The paint the car did not come with: racing red costs 800, pearl white 500.
    const std::uint32_t price = before.paints.count(kPearlWhite) != 0 ? 800u : 500u;
    EXPECT_EQ(after.money + price, before.money);
    EXPECT_EQ(after.licenseStates, before.licenseStates);
    EXPECT_EQ(after.cars, before.cars);
    EXPECT_EQ(after.bestLaps, before.bestLaps);
    EXPECT_EQ(after.fittedToys, before.fittedToys);
    EXPECT_EQ(again.Faults(), "");
    // Nothing set aside as damaged.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(run / "save"))
        EXPECT_NE(entry.path().extension(), ".bad") << entry.path() << " was set aside";
}

TEST(PlaythroughXvfbTest, TheDealersTestDriveComesBackToTheDealerAndTheMainMenu)
{
    if (!HasXServer())
        GTEST_SKIP() << "needs an X server (the playthrough_testdrive_xvfb test)";
    const fs::path run = MakeRunDirectory("testdrive");
    Player player(run, "shots");
    GameProcess& game = player.Game();
    ASSERT_TRUE(StartAsNewcomer(player, "driver"));
    ASSERT_TRUE(LeaveLicenceCentreForGarage(player));
    // The dealer: the first car, and its test drive.
    ASSERT_TRUE(player.Click(kMainMenuCarDealer));
    ASSERT_TRUE(player.WaitForWindow("newCarShopWin")) << "no dealer";
    ASSERT_TRUE(player.Click(kDealerFirstCar));
    ASSERT_TRUE(player.WaitForWindow("carDescWin")) << "no car's description";
    EXPECT_TRUE(player.Keep("01_dealer"));
    ASSERT_TRUE(player.Click(kDealerTestDrive));
    ASSERT_TRUE(player.WaitForScene("racing")) << "the test drive did not start";
    // A test drive is a time attack: laps go on until the driver leaves by the time attack's menu.
    ASSERT_TRUE(game.WaitForLine("OnTimeAttackLapUpdate(", kRaceTimeout)) << "no lap of the test drive";
    ASSERT_TRUE(player.Key(kKeyEscape));
    ASSERT_TRUE(player.WaitForWindow("timeAttackMenuWin")) << "no time attack menu";
    ASSERT_TRUE(player.Click(kTimeAttackMenuExit));
    ASSERT_TRUE(player.WaitForScene("newGarage", 2)) << "no way back from the test drive";
    // Back at the dealer, with the main menu beside it: its quick race sets up a room (the
    // test drive's room and its race are over, nothing of them is left for the next room).
    ASSERT_TRUE(player.WaitForWindow("newCarShopWin")) << "not back at the dealer";
    ASSERT_TRUE(player.WaitForWindow("mainMenu")) << "no main menu beside the dealer";
    EXPECT_TRUE(player.Keep("02_dealer_after_the_drive"));
    const int rooms = player.Count("Created channel; chanId=");
    const int races = player.Count("SceneManager: scene loaded; name=racing");
    ASSERT_TRUE(player.Click(kMainMenuQuickRace));
    EXPECT_TRUE(player.WaitForNth("Created channel; chanId=", rooms + 1, kSceneTimeout)) << "the main menu is gone";
    // The newcomer still owns no car after the drive: the room opens and offers the car change,
    // and waits there; no race starts by itself.
    EXPECT_TRUE(player.WaitForWindow("newChannelWin")) << "no quick race room";
    EXPECT_TRUE(player.WaitForWindow("carChangeWin")) << "the room offers no car";
    Player::Pause(1000);
    EXPECT_TRUE(player.Keep("03_quick_race_room"));
    EXPECT_EQ(player.Count("SceneManager: scene loaded; name=racing"), races) << "a race started without a car";
    EXPECT_EQ(player.Count("RaceSetup: no car in the player's seat"), 0);
    ASSERT_TRUE(player.Close());
    ASSERT_TRUE(game.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(player.Faults(), "");
    // Nothing in the error log of a room without a car or a race without a course.
    for (const std::string& line : ReadLines(run / "error.log")) {
        EXPECT_EQ(line.find("Unable to make ChSlot"), std::string::npos) << line;
        EXPECT_EQ(line.find("failed to find course data"), std::string::npos) << line;
    }
}

}  // namespace
