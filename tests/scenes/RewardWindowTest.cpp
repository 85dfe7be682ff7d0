// The reward window over the game's own definition ("rewardWin" of ui.g) in an offline session:
// the prize broken into its parts from the own seat's record, nothing for an observer, the prize
// stamp opening once a second after the window, and the driver's experience gauge filling over
// five seconds with the level-up only when the next level is reached.

#include "core/DataNode.h"
#include "core/StringTable.h"
#include "game/RaceRewards.h"
#include "game/session/GameSession.h"
#include "scenes/race/RewardPodium.h"
#include "scenes/race/RewardWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ui_test;

namespace {

// The prize of the record the issue's figures come from: rate 75, base 1000, bonuses.
RaceReward SampleRecord(int slot)
{
    RaceReward record;
    record.slot = slot;
    record.rate = 75;
    record.basePoint = 1000;
    record.courseBonus = 20;
    record.lapBonus = 150;
    record.finishBonus = 10;
    record.sharePercent = 0;
    record.carClassBonus = 5;
    record.driftBonus = 120;
    record.price.money = 300;
    record.points = 2000;
    record.driverExp = 20;
    return record;
}

std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each level needs 10 x (2 + ... + level) experience in all: level 3 starts at 50, level 4 at 90.
std::unique_ptr<FontResources> FontsWithRewardTable()
{
    std::filesystem::create_directories("Resource/Data/string");
    std::ofstream("Resource/Data/reward.g", std::ios::trunc) << "driverExpValue 10\n";
    std::filesystem::copy_file(GameSourcePath("/Asset/Data/string/english.g"), "Resource/Data/string/english.g",
                               std::filesystem::copy_options::overwrite_existing);
    return std::make_unique<FontResources>(".");
}

class RewardWindowTest : public ::testing::Test {
protected:
    RewardWindowTest() : fonts(FontsWithRewardTable())
    {
        ClearStringTable();
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        RegisterWidgetClasses(classes);
        RegisterClass<RewardWindow>(classes, "rewardWindow");
        SetWidgetFactoryMap(&classes);
        hooks.SetScreen(1024, 768);
        uiText = ReadText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->StartOfflineRace();
        for (int seat = 0; seat < 4; ++seat) {
            RoomSlot record;
            record.state = kSlotTaken;
            std::u16string(1, char16_t(u'A' + seat)).copy(record.name, 1);
            session->Room().SeatPlayer(3, seat, record);
        }
    }
    ~RewardWindowTest() override
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
        ClearStringTable();
    }

    // The installed driver: level and experience, its contract running or run out.
    void InstallDriver(std::int32_t level, std::int32_t experience, std::int32_t expirations = 10)
    {
        StaffItem staff;
        staff.staffType = 1;
        staff.staffId = 1;
        staff.itemId = 7;
        staff.expirations = expirations;
        staff.isInstalled = 1;
        DriverInfo driver;
        driver.driverId = 7;
        driver.level = level;
        driver.experience = experience;
        session->SetStaffAndDrivers({staff}, {driver});
    }
    // The window made from its definition in the racing scene as that scene makes it.
    RewardWindow* Make()
    {
        DataNode* scene = hooks.GetById("scene", "racing");
        DataNode* definition = scene ? scene->FindChild("rewardWindow") : nullptr;
        EXPECT_NE(definition, nullptr);
        auto* window = new RewardWindow();
        if (!definition || !hooks.GetWindowManager()->LoadTopLevelWindow(definition, window))
            return nullptr;
        return window;
    }
    std::u16string Text(RewardWindow* window, const char* id)
    {
        auto* label = dynamic_cast<LabelWidget*>(window->FindWidget(id));
        EXPECT_NE(label, nullptr) << id;
        return label ? label->GetText() : u"<none>";
    }

    std::unique_ptr<FontResources> fonts;
    WidgetFactoryMap classes;
    LogCapture log;
    UiHooks hooks;
    std::string uiText;
    GameSession* session = nullptr;
};

TEST_F(RewardWindowTest, ThePrizeIsBrokenIntoItsPartsEachProductTruncated)
{
    const PrizeBreakdown prize = RewardWindow::Breakdown(SampleRecord(0));
    EXPECT_EQ(prize.teamRank, 1);
    // The record's 2000 points hold more than its bonuses: the rest is the base prize, so the
    // parts add up to what is paid.
    EXPECT_EQ(prize.basePrize, 2413);     // 2000 - 225 - (-675) - 0 - 37
    EXPECT_EQ(prize.courseBonus, 225);    // ((0.2 x 1000) x 1.5) x 0.75
    EXPECT_EQ(prize.finishBonus, -675);   // (1000 x 0.1) x 0.75 over 1000 x 0.75
    EXPECT_EQ(prize.teamBonus, 0);
    EXPECT_EQ(prize.carClassBonus, 37);   // 37.5 truncated
    EXPECT_EQ(prize.driftBonus, 120);
    EXPECT_EQ(prize.repairCharge, -300);
    EXPECT_EQ(prize.total, 1820);

    struct Case {
        const char* label;
        const char16_t* text;
    };
    const Case cases[] = {
        {"teamRankLabel", u"1"},        {"basePrizeLabel", u"2413"},   {"courseBonusLabel", u"225"},
        {"finishBonusLabel", u"-675"},    {"teamBonusLabel", u"0"},      {"carClassBonusLabel", u"37"},
        {"driftBonusLabel", u"120"},    {"repairChargeLabel", u"-300"}, {"totalPrizeLabel", u"1820"},
        {"jumpPrizeLabel", u""},
    };
    InstallDriver(3, 60);
    RewardWindow* window = Make();
    ASSERT_NE(window, nullptr);
    // The own seat (0) finished second; the winner's figures are not ours.
    RaceReward records[2] = {SampleRecord(2), SampleRecord(0)};
    records[0].basePoint = 5000;
    const bool levelUps[2] = {};
    window->Show(2, records, levelUps, DriverInfo());
    EXPECT_TRUE(window->HasOwnRecord());
    EXPECT_EQ(window->GetGainedExperience(), 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Text(window, c.label), c.text);
    }
    // The total shrinks to its number, left edge kept, and the money unit stands right behind it;
    // shown again, nothing moves further. (A font that measures nothing leaves the boxes alone.)
    const Rect total = window->FindWidget("totalPrizeLabel")->GetBounds();
    const Rect unit = window->FindWidget("totalPrizeMALabel")->GetBounds();
    EXPECT_FLOAT_EQ(total.min.x, 712.0f);
    EXPECT_GT(total.Width(), 0.0f);
    EXPECT_LE(total.Width(), 160.0f);
    if (total.Width() < 160.0f) {
        EXPECT_FLOAT_EQ(unit.min.x, total.max.x);
        EXPECT_FLOAT_EQ(0.5f * (total.min.y + total.max.y), 70.0f + 14.0f + RewardWindow::kNumberLift);
    }
    EXPECT_FLOAT_EQ(unit.Width(), 80.0f);
    window->Show(2, records, levelUps, DriverInfo());
    EXPECT_EQ(window->FindWidget("totalPrizeLabel")->GetBounds().min.y, total.min.y);
    EXPECT_EQ(window->FindWidget("totalPrizeMALabel")->GetBounds().min.x, unit.min.x);
}

// Records made by the points rule, as an offline race makes them: the window's parts add up to the
// money the race pays, and the base prize is the base at the room's rate.
TEST(RewardBreakdown, ThePartsAddUpToTheTotalPaid)
{
    struct Case {
        std::int32_t rate, base, finish, course, lap, share, carClass, drift, repair;
        std::int32_t basePrize, finishBonus;
    };
    const Case cases[] = {
        {100, 1000, 120, 20, 150, 100, 40, 0, 0, 1000, 200},        // a full race, solo share
        {90, 1000, 120, 20, 150, 100, 80, 350, 0, 900, 180},        // option A, an owned car
        {100, 700, 100, 30, 100, 100, 20, 0, 350, 700, 0},          // not the full distance
        {90, 333, 120, 35, 175, 0, 50, 77, 120, 299, 60},            // every product truncated
        {100, 0, 120, 20, 150, 100, 40, 0, 0, 0, 0},                 // no points at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " base " << c.base);
        RaceReward record;
        record.rate = c.rate;
        record.basePoint = c.base;
        record.finishBonus = c.finish;
        record.courseBonus = c.course;
        record.lapBonus = c.lap;
        record.sharePercent = c.share;
        record.carClassBonus = c.carClass;
        record.points = RaceRewardTotal(record);
        record.driftBonus = c.drift;
        record.price.money = c.repair;
        const PrizeBreakdown prize = RewardWindow::Breakdown(record);
        EXPECT_EQ(prize.basePrize, c.basePrize);
        EXPECT_EQ(prize.finishBonus, c.finishBonus);
        const std::int64_t parts = std::int64_t(prize.basePrize) + prize.courseBonus + prize.finishBonus +
                                   prize.teamBonus + prize.carClassBonus + prize.driftBonus + prize.repairCharge;
        EXPECT_EQ(parts, prize.total);
        EXPECT_EQ(prize.total, std::int64_t(c.drift) - c.repair + record.points);
    }
}

TEST_F(RewardWindowTest, WithoutARecordOfTheOwnSeatTheLabelsStayEmptyAndNothingFills)
{
    InstallDriver(3, 60);
    RewardWindow* window = Make();
    ASSERT_NE(window, nullptr);
    const RaceReward records[2] = {SampleRecord(1), SampleRecord(2)};
    window->Show(2, records, nullptr, DriverInfo());
    EXPECT_FALSE(window->HasOwnRecord());
    EXPECT_EQ(Text(window, "totalPrizeLabel"), u"");
    EXPECT_EQ(Text(window, "basePrizeLabel"), u"");
    window->Show(0, nullptr, nullptr, DriverInfo());   // no records at all
    for (int i = 0; i < 15; ++i)
        window->Update(400);
    EXPECT_EQ(Text(window, "driverExpLabel"), u"10/40");
    EXPECT_FALSE(window->PlayedLevelUp());
}

TEST_F(RewardWindowTest, ThePrizeStampOpensOnTheThirdUpdateOf400MsOnce)
{
    InstallDriver(3, 60);
    RewardWindow* window = Make();
    ASSERT_NE(window, nullptr);
    const RaceReward records[1] = {SampleRecord(0)};
    window->Show(1, records, nullptr, DriverInfo());
    auto* stamp = dynamic_cast<WindowWidget*>(window->FindWidget("prizeWin"));
    auto* jumpStamp = dynamic_cast<WindowWidget*>(window->FindWidget("jumpPrizeWin"));
    ASSERT_NE(stamp, nullptr);
    ASSERT_NE(jumpStamp, nullptr);
    window->Update(400);
    window->Update(400);
    EXPECT_EQ(window->GetPrizeWindowOpenings(), 0);
    EXPECT_FALSE(stamp->IsVisible());
    window->Update(400);
    EXPECT_EQ(window->GetPrizeWindowOpenings(), 1);
    EXPECT_TRUE(stamp->IsVisible());
    for (int i = 0; i < 10; ++i)
        window->Update(400);
    EXPECT_EQ(window->GetPrizeWindowOpenings(), 1);
    EXPECT_FALSE(jumpStamp->IsVisible());
}

TEST_F(RewardWindowTest, TheExperienceGaugeFillsOverFiveSeconds)
{
    struct Case {
        const char* name;
        std::int32_t gain;
        const char16_t* half;   // at 2500 ms
        const char16_t* full;   // from 5000 ms
        bool levelUp;
    };
    const Case cases[] = {
        {"within the level", 20, u"20/40", u"30/40", false},
        {"to the next level", 35, u"27/40", u"45/40", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.GetWindowManager()->Clear();
        InstallDriver(3, 60);
        RewardWindow* window = Make();
        ASSERT_NE(window, nullptr);
        auto* gauge = dynamic_cast<Gauge2Widget*>(window->FindWidget("driverExpGauge"));
        ASSERT_NE(gauge, nullptr);
        EXPECT_FLOAT_EQ(gauge->GetMaxValue(), 40.0f);
        EXPECT_EQ(window->GetExperienceProgress(), 10);
        EXPECT_EQ(Text(window, "driverExpLabel"), u"10/40");
        RaceReward records[1] = {SampleRecord(0)};
        records[0].driverExp = c.gain;
        window->Show(1, records, nullptr, DriverInfo());
        window->Update(2500);
        EXPECT_EQ(Text(window, "driverExpLabel"), c.half);
        EXPECT_FALSE(window->PlayedLevelUp());
        window->Update(2500);
        EXPECT_EQ(Text(window, "driverExpLabel"), c.full);
        window->Update(1000);
        EXPECT_EQ(Text(window, "driverExpLabel"), c.full);
        EXPECT_EQ(window->PlayedLevelUp(), c.levelUp);
    }
}

TEST_F(RewardWindowTest, NoDriverHidesTheGaugeATopDriverShowsMaxARunOutContractFillsNothing)
{
    // Without a driver of one's own the gauge does not show at all.
    RewardWindow* none = Make();
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->FindWidget("driverExpGauge")->IsVisible());
    EXPECT_FALSE(none->FindWidget("driverExpTitle")->IsVisible());
    EXPECT_EQ(Text(none, "driverExpLabel"), u"");
    hooks.GetWindowManager()->Clear();

    InstallDriver(25, 100000);
    RewardWindow* top = Make();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Text(top, "driverExpLabel"), u"Max");
    EXPECT_EQ(top->GetExperienceProgress(), -1);
    hooks.GetWindowManager()->Clear();

    InstallDriver(3, 60, 0);
    RewardWindow* expired = Make();
    ASSERT_NE(expired, nullptr);
    const RaceReward records[1] = {SampleRecord(0)};
    expired->Show(1, records, nullptr, DriverInfo());
    expired->Update(6000);
    EXPECT_EQ(Text(expired, "driverExpLabel"), u"10/40");
}

}  // namespace

// Who stands on the podium: the first three records whose seat is taken, in results order; in a
// team race only the winner's team.
TEST(RewardPodiumPlaces, TheFirstThreeTakenSeatsOfTheWinnersTeam)
{
    RoomSlot slots[kDriverSlotCount];
    for (int seat = 0; seat < 6; ++seat)
        slots[seat].state = kSlotTaken;
    slots[4].state = kSlotOpen;   // a seat left before the race ended
    const int teams[kDriverSlotCount] = {0, 1, 0, 1, 0, 1};
    struct Case {
        const char* what;
        std::vector<int> order;   // seats in results order
        int teamCount;
        std::vector<int> expected;  // indexes into the order
    };
    const Case cases[] = {
        {"solo", {3, 1, 4, 0, 2}, 1, {0, 1, 3}},
        {"two cars only", {5, 2}, 0, {0, 1}},
        {"team of the winner", {1, 0, 2, 3, 5, 4}, 2, {0, 3, 4}},
        {"a team short of three", {0, 1, 4, 3}, 2, {0}},
        {"a seat out of range", {12, 2, 0, 1}, 1, {1, 2, 3}},
        {"nothing", {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RaceReward> records(c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i)
            records[i].slot = c.order[i];
        EXPECT_EQ(RewardWindow::ChoosePodium(int(records.size()), records.data(), slots, c.teamCount, teams),
                  c.expected);
    }
}

TEST(RewardPodiumPlaces, RaceQueensJoinTheirStepByName)
{
    const std::pair<const char*, int> cases[] = {{"gold1", 0}, {"goldX", 0}, {"silver2", 1}, {"bronze", 2},
                                                 {"gol", -1},  {"Silver1", -1}, {"queen", -1}};
    for (const auto& [name, place] : cases)
        EXPECT_EQ(RewardPodium::QueenPlaceOf(name), place) << name;
}

// The stage's places come from the window's definition; a fifth race queen by the gold step is
// one too many.
TEST(RewardPodiumPlaces, TheStageNamesItsPlacesAndAtMostFourQueensAStep)
{
    const char* text = R"(stage
    camera ( pos ( x 0, y -19, z 7.5 ), target ( x 0, y 0, z 1 ), fov 40 )
    mesh
        file Stage/Podium/podium.nod
        cars ( gold carGold, silver carSilver, bronze carBronze )
        drivers ( gold driverGold, silver driverSilver, bronze driverBronze )
        raceQueens ( gold1, gold2, silver1, gold3, gold4, bronze1, gold5, other )
)";
    DataNode root;
    ASSERT_TRUE(root.ParseText(text));
    RewardPodium podium;
    EXPECT_TRUE(podium.Load(root.FindChild("stage")));
    EXPECT_EQ(podium.GetQueenLocatorNames(0), (std::vector<std::string>{"gold1", "gold2", "gold3", "gold4"}));
    EXPECT_EQ(podium.GetQueenLocatorNames(1), (std::vector<std::string>{"silver1"}));
    EXPECT_EQ(podium.GetQueenLocatorNames(2), (std::vector<std::string>{"bronze1"}));
    ASSERT_NE(podium.GetCamera(), nullptr);
    EXPECT_FLOAT_EQ(podium.GetFov(), 40.0f);
}
