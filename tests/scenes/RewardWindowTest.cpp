// The reward window over the game's own definition ("rewardWin" of ui.g) in an offline session:
// the prize broken into its parts from the own seat's record, nothing for an observer, the prize
// stamp opening once a second after the window, and the driver's experience gauge filling over
// five seconds with the level-up only when the next level is reached.

#include "core/DataNode.h"
#include "core/StringTable.h"
#include "net/GameSession.h"
#include "scenes/race/RewardWindow.h"
#include "tests/support/LogCapture.h"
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

using namespace ui_test;

namespace {

// The prize of the record the figures come from: rate 75, base 1000, bonuses.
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
    std::filesystem::copy_file(GAME_SOURCE_DIR "/Asset/Data/string/english.g", "Resource/Data/string/english.g",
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
        uiText = ReadText(GAME_SOURCE_DIR "/Asset/Data/ui.g");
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
    EXPECT_EQ(prize.basePrize, 1000);
    EXPECT_EQ(prize.courseBonus, 225);    // ((0.2 x 1000) x 1.5) x 0.75
    EXPECT_EQ(prize.finishBonus, 75);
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
        {"teamRankLabel", u"1"},        {"basePrizeLabel", u"1000"},   {"courseBonusLabel", u"225"},
        {"finishBonusLabel", u"75"},    {"teamBonusLabel", u"0"},      {"carClassBonusLabel", u"37"},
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
