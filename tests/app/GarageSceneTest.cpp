// The garage scene from the game's own definition ("newGarage" of ui.g) and texts, headless: the
// wait for an answer, the chat fade, the first window, the current car, the command table, the
// join results, the room the server did not make, and the car reward before the presents.

#include "app/Registry.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/IdCatalog.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "screens/garage/NewPartSelectionWindow.h"
#include "screens/lists/NewListWindow.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/CarStats.h"
#include "game/session/CommunityModel.h"
#include "game/session/GameSession.h"
#include "game/session/SessionHelpers.h"
#include "game/session/SessionModels.h"
#include "platform/AudioDevice.h"
#include "scenes/garage/GarageScene.h"
#include "screens/CarWidget.h"
#include "screens/GameWindows.h"
#include "screens/OptionWindow.h"
#include "screens/PreviewWidget.h"
#include "screens/RewardWidget.h"
#include "tests/app/GarageSceneFixture.h"
#include "tests/ui/LayoutCheck.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/ChannelFeed.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/CardWidget.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/PriceWidget.h"
#include "ui/SpinWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace scene_test;

namespace {

constexpr std::uint32_t kSampleCar = 101;

class GarageSceneTest : public GarageSceneFixture {
protected:
    GarageSceneTest() : GarageSceneFixture(kWithMissions) {}
};

TEST_F(GarageSceneTest, TheDefinitionHoldsEveryWindowAndTheMainMenuOpensFirst)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr) << log.All();
    EXPECT_EQ(session->GetListener(), garage);
    EXPECT_TRUE(Open("mainMenu"));
    EXPECT_FALSE(Find<Widget>("questBtn")->IsVisible());
    EXPECT_FALSE(Find<Widget>("communityBtn")->IsVisible());
    EXPECT_FALSE(log.Has("Could not find widget")) << log.All();
    // The main menu's buttons say what they do.
    EXPECT_NE(Find<Widget>("garageBtn"), nullptr);
    EXPECT_NE(Find<Widget>("quickRaceBtn"), nullptr);
    EXPECT_NE(Find<Widget>("exitBtn"), nullptr);
}

TEST_F(GarageSceneTest, ADefinitionWithoutARequiredWindowIsRefusedByName)
{
    DataNode root("__none__");
    const char* text = "scene\n    id newGarage\n    window ( id mainMenu )\n";
    ASSERT_TRUE(root.ParseBuffer(text, std::strlen(text)));
    auto* garage = new NewGarageScene();
    try {
        garage->Load(root.FirstChild(), Windows());
        ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Could not find widget 'preview'");
    }
    garage->Release();
}

TEST_F(GarageSceneTest, OnlineTheWaitBlocksInputAndOpensItsWindowInTheFrameThatReachesZero)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    ASSERT_FALSE(session->IsOffline());
    garage->Update(10000);   // the clock's start
    garage->ShowWaitResponse(5000);
    EXPECT_TRUE(manager->IsIgnoringInput());
    EXPECT_EQ(garage->GetWaitTimer(), 5000);
    for (int frame = 1; frame <= 5; ++frame) {
        garage->Update(10000 + 1000 * frame);
        EXPECT_EQ(ModalOpen("waitResponseWin"), frame == 5) << "frame " << frame;
        EXPECT_EQ(manager->IsIgnoringInput(), frame < 5) << "frame " << frame;
    }
    EXPECT_EQ(garage->GetWaitTimer(), NewGarageScene::kWaitExpired);
    // The late answer closes the window.
    garage->HideWaitResponse();
    EXPECT_FALSE(ModalOpen("waitResponseWin"));
    EXPECT_EQ(garage->GetWaitTimer(), NewGarageScene::kNotWaiting);
    // A stalled frame counts one second.
    garage->ShowWaitResponse(5000);
    garage->Update(10000 + 5000 + 6000);
    EXPECT_EQ(garage->GetWaitTimer(), 4000);
    EXPECT_FALSE(ModalOpen("waitResponseWin"));
    garage->HideWaitResponse();
    EXPECT_FALSE(manager->IsIgnoringInput());
}

TEST_F(GarageSceneTest, OfflineTheWaitChangesNothing)
{
    session->Offline().Start();
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    garage->ShowWaitResponse(5000);
    EXPECT_FALSE(manager->IsIgnoringInput());
    EXPECT_EQ(garage->GetWaitTimer(), NewGarageScene::kNotWaiting);
    for (std::uint32_t t = 1000; t <= 12000; t += 1000)
        garage->Update(t);
    EXPECT_FALSE(ModalOpen("waitResponseWin"));
}

TEST_F(GarageSceneTest, AChatLineStaysThirtySecondsThenFadesOverTwo)
{
    const struct {
        std::uint32_t after;
        float alpha;
    } cases[] = {{0, 1.0f}, {30000, 1.0f}, {31000, 0.5f}, {32000, 0.0f}, {90000, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(NewGarageScene::ChatAlpha(5000 + c.after, 5000), c.alpha) << c.after;
    // In the panel: the rows' colours follow the clock while the list is shown at its end.
    static std::uint32_t now = 1000;
    NewGarageScene::SetClock([] { return now; });
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    auto* chat = Find<ListWidget>("chatListInGarage");
    chat->SetVisible(true);
    Find<Widget>("newGarageChatWin")->SetVisible(true);
    Windows()->OpenWindow(Find<WindowWidget>("newGarageChatWin"));
    const float white[4] = {1, 1, 1, 1};
    garage->AddChatLine(u"hello", white);
    for (const auto& c : cases) {
        now = 1000 + c.after;
        garage->Update(now);
        EXPECT_FLOAT_EQ(chat->GetRowColor(0)[3], c.alpha) << c.after;
    }
    // "chatScroll" makes every line new again.
    EXPECT_TRUE(Act(garage, "chatScroll"));
    EXPECT_FLOAT_EQ(chat->GetRowColor(0)[3], 1.0f);
}

// The server's answers about the chat macros reach the options window the garage found at load.
TEST_F(GarageSceneTest, TheChatMacroAnswersReachTheOptionsWindow)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    ASSERT_NE(Find<OptionWindow>("newOptionWin"), nullptr);
    ChannelFeed(*session).SetChatMacrosFailed(9);
    EXPECT_TRUE(log.Contains("OptionWindow: refused chat macro out of range; number=9")) << log.All();
    EXPECT_FALSE(log.Contains("wrong widget Id(newOptionWin)")) << log.All();
}

TEST_F(GarageSceneTest, TheSessionsChatLinesReachTheGaragePanel)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    auto* chat = Find<ListWidget>("chatListInGarage");
    ASSERT_NE(chat, nullptr);
    const int before = chat->GetRowCount();
    GetCommunityModel()->AddChatMessage(0, u"bob", u"[bob]: see you at the harbour");
    ASSERT_EQ(chat->GetRowCount(), before + 1);
    EXPECT_EQ(std::u16string(chat->GetCellText(before, 0)), u"[bob]: see you at the harbour");
}

TEST_F(GarageSceneTest, TheFirstWindowFollowsTheSessionsState)
{
    const struct {
        const char* name;
        void (*prepare)(GameSession&);
        const char* window;
        bool missionKept;
        const char* beside = "";   // a second window open with the first
    } cases[] = {
        {"nothing", [](GameSession&) {}, "mainMenu", false},
        {"introduction with rewards",
         [](GameSession& s) {
             s.SetLicenseMission(1);
             RewardRecord reward;
             reward.reason = 2;
             s.Progress().AddRewards(1, &reward);
         },
         "mainMenu", false},
        {"introduction without rewards", [](GameSession& s) { s.SetLicenseMission(1); }, "newLicenseWin", true},
        {"licence test", [](GameSession& s) { s.SetLicenseMission(2); }, "newLicenseWin", true},
        // Back from the dealer's test drive: the dealer, and the main menu that leads on from it.
        {"test drive", [](GameSession& s) { s.SetTestDrive(kSampleCar, 4, 0); }, "newCarShopWin", false, "mainMenu"},
        // The time attack's ghost mode is no test drive.
        {"time attack", [](GameSession& s) { s.SetTestDriveStatus(1); }, "mainMenu", false},
        {"championship", [](GameSession& s) { s.SetChampionshipReturn(true); }, "championshipListWin", false},
        {"first licence", [](GameSession& s) { s.SetFirstLicenseGained(true); }, "newChannelListWin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session->SetLicenseMission(0);
        session->SetTestDriveStatus(0);
        session->SetTestDrive(0, 0, 0);
        session->SetChampionshipReturn(false);
        session->SetFirstLicenseGained(false);
        c.prepare(*session);
        NewGarageScene* garage = Show();
        ASSERT_NE(garage, nullptr);
        for (const char* window : {"mainMenu", "newLicenseWin", "newCarShopWin", "championshipListWin",
                                   "newChannelListWin", "newChannelWin"})
            EXPECT_EQ(Open(window), std::strcmp(window, c.window) == 0 || std::strcmp(window, c.beside) == 0) << window;
        EXPECT_EQ(session->GetLicenseMission() != 0, c.missionKept);
        EXPECT_FALSE(session->IsFirstLicenseGained());
    }
}

TEST_F(GarageSceneTest, TheNewQuestMarkShowsWhileAQuestWaitsAndOpensTheQuests)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    auto* mark = Find<ButtonWidget>("newQuestLabel");
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->IsVisible()) << "no quest waits";
    // A quest arrives: the mark comes up (and blinks), and a click shows the quests.
    session->Progress().MarkQuest(1u << 16 | 3u);
    garage->Update(1000);
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_NE(mark->GetAnimation(), nullptr);
    mark->FireAction();
    EXPECT_TRUE(Open("questWin"));
    // Read: the mark goes.
    session->Progress().ClearQuestMark(1u << 16 | 3u);
    garage->Update(1020);
    EXPECT_FALSE(mark->IsVisible());
}

TEST_F(GarageSceneTest, TheCurrentCarReadsNamePowerAndMassAndItsDriveCard)
{
    CarStat stat;
    stat.carId = static_cast<int>(kSampleCar);
    stat.carClass = 2;
    stat.power = 237.9f;
    stat.mass = 1300.6f;
    stat.drivetrain = 1;
    SetCarStat(static_cast<int>(kSampleCar), stat);
    session->SelectBasicCar(kSampleCar);
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    auto* label = Find<LabelWidget>("currentCarLabel");
    auto* card = Find<CardWidget>("currentCarEdt");
    EXPECT_EQ(label->GetText(), u"Sample Coupe, 237HP, 1300Kg");
    EXPECT_TRUE(card->IsVisible());
    EXPECT_NE(card->GetBackground(), nullptr);

    // A car the catalogue does not know: "str_nocar", no card, one line.
    session->SelectBasicCar(999);
    garage->UpdateCurrentCarLabel();
    EXPECT_EQ(label->GetText(), u"You have no car.");
    EXPECT_FALSE(card->IsVisible());
    EXPECT_TRUE(log.Has("can't find LocalString of car (id=999)")) << log.All();

    // The money display shows the session's money and cash.
    session->AddMoney(2500);
    garage->UpdateMoneyDisplay();
    EXPECT_EQ(Find<PriceWidget>("currentMA")->GetMoney(), static_cast<int>(session->GetMoney()));
}

TEST_F(GarageSceneTest, TheRaceTypeComesFromItsWord)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    const struct {
        const char* action;
        std::uint32_t type;
    } cases[] = {{"setRaceType", 1}, {"setRaceType quickRace", 3}, {"setRaceType timeAttackRace", 2},
                 {"setRaceType anything", 1}};
    for (const auto& c : cases) {
        session->Room().SetGameMode(99);
        EXPECT_TRUE(Act(garage, c.action));
        EXPECT_EQ(session->Room().GetGameMode(), c.type) << c.action;
    }
    EXPECT_FALSE(Act(garage, "noSuchCommand"));
}

TEST_F(GarageSceneTest, TheNoticeCheckStoresTheRevisionOnlyWhenSet)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    SetOption(kOptionNoticeRev, "0");
    Windows()->OpenModalByName("noticeWin");
    EXPECT_TRUE(Act(garage, "closeNoticeWin"));
    EXPECT_STREQ(GetOption(kOptionNoticeRev), "0");
    EXPECT_FALSE(ModalOpen("noticeWin"));
    Windows()->OpenModalByName("noticeWin");
    Find<CheckWidget>("noticeCheck")->isChecked = true;
    EXPECT_TRUE(Act(garage, "closeNoticeWin"));
    EXPECT_STREQ(GetOption(kOptionNoticeRev), "10005");
    EXPECT_FALSE(ModalOpen("noticeWin"));
}

TEST_F(GarageSceneTest, AnEditsActionOnlyFocusesItButSoundsStillPlay)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    auto* edit = Find<EditWidget>("inputTextEdit");
    session->Room().SetGameMode(1);
    EXPECT_TRUE(Act(garage, "setRaceType quickRace", edit));
    EXPECT_EQ(session->Room().GetGameMode(), 1u);
    EXPECT_EQ(edit->GetState(), 1);
    edit->SetState(0);
    EXPECT_TRUE(Act(garage, "play2d sound.click", edit));
    EXPECT_EQ(edit->GetState(), 0);
    // The garage chat's own edit is obeyed.
    EXPECT_TRUE(Act(garage, "setRaceType quickRace", Find<EditWidget>("chatEditInGarage")));
    EXPECT_EQ(session->Room().GetGameMode(), 3u);
}

TEST_F(GarageSceneTest, AQuickRaceMakesTheOfflineRoomAndOpensIt)
{
    CarStat stat;
    stat.carId = static_cast<int>(kSampleCar);
    stat.carClass = 2;
    stat.power = 237.9f;
    stat.mass = 1300.6f;
    SetCarStat(static_cast<int>(kSampleCar), stat);
    session->SelectBasicCar(kSampleCar);
    session->Offline().Start();
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(Act(garage, "setRaceType quickRace"));
    EXPECT_TRUE(Act(garage, "createQuickRace"));
    const RoomModel& room = session->Room();
    EXPECT_TRUE(room.IsInRoom());
    EXPECT_EQ(room.GetPlayerLimit(), 12u);
    EXPECT_EQ(room.GetGameMode(), 3u);
    EXPECT_EQ(room.GetRoomFlagA(), 1);
    EXPECT_EQ(room.GetRoomFlagB(), 1);
    EXPECT_EQ(room.GetRoomFlagC(), 1);
    EXPECT_EQ(room.GetRoomFlagD(), 0);
    EXPECT_EQ(room.GetGradeMin(), 0u);
    EXPECT_EQ(room.GetGradeMax(), 1000000u);
    EXPECT_GT(room.GetCourseId(), 0u);
    EXPECT_EQ(static_cast<int>(room.GetCourseId()), session->GetFirstCycleCourse());
    EXPECT_EQ(std::u16string(room.GetRoomTitle()), u"Quick race");
    EXPECT_TRUE(Open("newChannelWin"));
    EXPECT_FALSE(Open("mainMenu"));
    EXPECT_TRUE(log.Has("Created channel; chanId=1")) << log.All();
}

TEST_F(GarageSceneTest, ARoomTheServerDidNotMakeLeavesTheLobbyAndSaysSo)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    Windows()->OpenWindowByName("newChannelListWin");
    garage->OnCreateChannelResult(0);
    EXPECT_FALSE(Open("newChannelWin"));
    EXPECT_TRUE(Open("newChannelListWin"));
    EXPECT_EQ(Message(), u"The race room could not be made.");
    EXPECT_TRUE(ModalOpen("informMessageWin"));
}

TEST_F(GarageSceneTest, EachJoinResultHasItsAnswer)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    const struct {
        int code;
        const char16_t* message;   // null: no message
    } cases[] = {
        {1, nullptr},
        {2, u"You cannot join this race room."},
        {3, u"The race room is full."},
        {4, u"The password is wrong."},
        {5, u"The race has already started."},
        {6, u"You may not join this race room."},
        {7, nullptr},
        {8, u"This race room takes no observers."},
        {9, u"Your car does not fit this race room."},
        {10, u"Your car is too strong for this race room."},
        {99, nullptr},
    };
    ChannelInfo room;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        while (Windows()->HasModal())
            Windows()->CloseTopModal();
        Find<ListWidget>("informMessageList")->Clear();
        garage->ShowWaitResponse(5000);
        garage->OnJoinChannelResult(static_cast<std::uint8_t>(c.code), room, 0, 0, 0);
        if (c.message) {
            EXPECT_EQ(Message(), c.message);
            EXPECT_EQ(garage->GetWaitTimer(), NewGarageScene::kNotWaiting);
        } else {
            EXPECT_EQ(Message(), u"");
        }
        // Joined: the wait starts again for the room's seats.
        if (c.code == 1) {
            EXPECT_EQ(garage->GetWaitTimer(), 5000);
            EXPECT_FALSE(Open("newChannelListWin"));
        }
    }
    EXPECT_TRUE(log.Has("unknown join channel result=99")) << log.All();
}

TEST_F(GarageSceneTest, ACarRewardShowsItsCarFirstAndThePresentsAfterOkay)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    RewardRecord rewards[2];
    rewards[0].kind = 1;
    rewards[1].kind = 3;
    rewards[1].payload[1] = 77;
    garage->OnRewards(19, 2, rewards);
    EXPECT_TRUE(Open("carGradWin"));
    EXPECT_FALSE(ModalOpen("presentWin"));
    EXPECT_EQ(ExclusiveCarWidget::Get(), Find<CarWidget>("displayGradCar"));
    EXPECT_TRUE(IsRewardCarShowing());
    EXPECT_FALSE(Find<Widget>("logoutBtn")->IsEnabled());
    EXPECT_EQ(Find<LabelWidget>("presentTitle")->GetText(), u"Jackpot!");
    EXPECT_TRUE(Act(garage, "carGradWinOkay"));
    EXPECT_FALSE(Open("carGradWin"));
    EXPECT_TRUE(ModalOpen("presentWin"));
    EXPECT_EQ(ExclusiveCarWidget::Get(), nullptr);
    EXPECT_FALSE(IsRewardCarShowing());
    EXPECT_TRUE(Find<Widget>("logoutBtn")->IsEnabled());
}

TEST_F(GarageSceneTest, RewardsWithoutACarOpenThePresentsAndNoneChangeNothing)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    // Count 0: not even the money display moves.
    session->AddMoney(500);
    const int shown = Find<PriceWidget>("currentMA")->GetMoney();
    RewardRecord reward;
    reward.kind = 1;
    reward.payload[0] = 1500;
    garage->OnRewards(2, 0, &reward);
    EXPECT_FALSE(ModalOpen("presentWin"));
    EXPECT_EQ(Find<PriceWidget>("currentMA")->GetMoney(), shown);
    garage->OnRewards(2, 1, &reward);
    EXPECT_TRUE(ModalOpen("presentWin"));
    EXPECT_FALSE(Open("carGradWin"));
    // The window lists what was given, not only why.
    std::vector<RewardWidget*> listed;
    for (Widget* child : Find<RewardListWidget>("presentRewards")->GetChildren())
        if (auto* entry = dynamic_cast<RewardWidget*>(child))
            listed.push_back(entry);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0]->GetIcon(), nullptr);
    EXPECT_NE(listed[0]->GetText().find(u"1500"), std::u16string::npos) << Utf16ToUtf8(listed[0]->GetText());
    EXPECT_EQ(Find<PriceWidget>("currentMA")->GetMoney(), static_cast<int>(session->GetMoney()));
    // An unknown reason is said once and shows nothing more.
    Windows()->CloseTopModal();
    garage->OnRewards(7, 1, &reward);
    EXPECT_FALSE(ModalOpen("presentWin"));
    EXPECT_TRUE(log.Has("Unknown reward reason: 7")) << log.All();
}

TEST_F(GarageSceneTest, TheConfirmationCarriesItsActionsAndPrice)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    Price price;
    price.money = 1234;
    garage->OpenConfirmWindow(u"Sure?", "setRaceType quickRace", "closeModal", &price);
    EXPECT_TRUE(ModalOpen("newConfirmWin"));
    EXPECT_EQ(Find<LabelWidget>("confirmLabel")->GetText(), u"Sure?");
    EXPECT_TRUE(Find<Widget>("priceMA")->IsVisible());
    EXPECT_EQ(Find<PriceWidget>("priceMA")->GetMoney(), 1234);
    // The OK button's action reaches the scene.
    session->Room().SetGameMode(1);
    Find<Widget>("confirmOkayBtn")->FireAction();
    EXPECT_EQ(session->Room().GetGameMode(), 3u);
    Find<Widget>("confirmCancelBtn")->FireAction();
    EXPECT_FALSE(ModalOpen("newConfirmWin"));
    garage->OpenConfirmWindow(u"Sure?", "closeModal", "closeModal", nullptr);
    EXPECT_FALSE(Find<Widget>("priceMA")->IsVisible());
}

}  // namespace

namespace {

// The garage window's local checks answer before anything is asked of the session.
class GarageWindowSceneTest : public GarageSceneTest {
protected:
    bool WindowAct(const char* text)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return Find<NewGarageWindow>("newGarageWin")->HandleAction(nullptr, root.FirstChild());
    }
};

TEST_F(GarageWindowSceneTest, SellingCreditsMoneyOnlyForACarTheSessionSold)
{
    session->Offline().Start();
    session->AddOwnedCar(OwnedCar{kSampleCar, 5, 0, 0}, false);
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(WindowAct("selectCar 5 101"));
    const std::int64_t before = session->GetMoney();
    // The only car: the confirmation refuses, and a "sellCar" sent anyway sells nothing.
    EXPECT_TRUE(WindowAct("confirmSellCar"));
    EXPECT_EQ(Message(true), u"You cannot sell your only car.");
    EXPECT_TRUE(WindowAct("sellCar"));
    EXPECT_EQ(session->GetMoney(), before);
    EXPECT_EQ(session->GetOwnedCarCount(), 1);
    EXPECT_TRUE(log.Has("NewGarageWindow: the car was not sold; itemId=5")) << log.All();
}

TEST_F(GarageWindowSceneTest, TheNextSlotIsRefusedWithItsPriceOrTheLimit)
{
    session->Offline().Start();
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    const struct {
        std::uint32_t extensions;
        const char16_t* message;
    } cases[] = {{2, u"18000 more money is needed."}, {14, u"The garage cannot grow any more."}};
    for (const auto& c : cases) {
        PlayerInfo info;
        info.garageSlots = c.extensions;
        info.money = 0;
        ChannelFeed(*session).PlayerInfo(info);
        while (Windows()->HasModal())
            Windows()->CloseTopModal();
        EXPECT_TRUE(WindowAct("confirmBuySlots"));
        EXPECT_EQ(Message(true), c.message) << c.extensions;
        EXPECT_FALSE(ModalOpen("confirmBuyWin"));
    }
}

TEST_F(GarageWindowSceneTest, InBothModesTheButtonsOfTheGarageWindowStandApart)
{
    session->Offline().Start();
    session->AddOwnedCar(OwnedCar{kSampleCar, 5, 0, 0}, false);
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(Act(garage, "modeless newGarageWin"));
    EXPECT_TRUE(WindowAct("selectCar 5 101"));
    auto* details = Find<WindowWidget>("garageDescWin");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(layout_check::Overlaps(layout_check::ShownControls(details)), "") << "the garage";
    // Managing the car: its own buttons, "Back" among them, beside "Main menu".
    EXPECT_TRUE(WindowAct("manageCar"));
    ASSERT_TRUE(Find<Widget>("returnCarBtn")->IsShown());
    ASSERT_TRUE(Find<Widget>("garageBackBtn")->IsShown());
    EXPECT_EQ(layout_check::Overlaps(layout_check::ShownControls(details)), "") << "managing the car";
    // The part chooser stands alone where the car grid was.
    EXPECT_FALSE(Find<Widget>("shutterWin")->IsShown());
    EXPECT_TRUE(WindowAct("returnCar"));
    EXPECT_TRUE(Find<Widget>("shutterWin")->IsShown());
}

// "Details" beside the car's title opens the shown car's information; managing the car among the
// hired staff, it opens the chosen member's card from the session's record.
TEST_F(GarageWindowSceneTest, DetailsShowTheCarOrTheChosenHiredStaffMember)
{
    StaffItem member;
    SafeWcscpy(member.name, kStaffNameSize, u"Speedy");
    member.staffType = kStaffDriver;
    member.staffId = 1;
    member.itemId = 31;
    DriverInfo driver;
    driver.driverId = 31;
    driver.level = 3;
    driver.strength = 9;
    session->SetStaffAndDrivers({member}, {driver});
    session->Offline().Start();
    session->AddOwnedCar(OwnedCar{kSampleCar, 5, 0, 0}, false);
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(Act(garage, "modeless newGarageWin"));
    EXPECT_TRUE(WindowAct("selectCar 5 101"));
    Widget* details = Find<Widget>("garageInfoBtn");
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->IsShown());
    // The garage's own staff card (the agency has one of the same name).
    auto* card = dynamic_cast<WindowWidget*>(Find<NewGarageWindow>("newGarageWin")->FindWidget("staffInfoWin"));
    ASSERT_NE(card, nullptr);
    details->FireAction();
    EXPECT_TRUE(ModalOpen("carInfoWin"));
    EXPECT_FALSE(Windows()->IsModalOpen(card));
    Windows()->CloseTopModal();

    EXPECT_TRUE(WindowAct("manageCar"));
    auto* panel = Find<NewPartSelectionWindow>("newPartSelectionWin");
    ASSERT_NE(panel, nullptr);
    DataNode staff("selectStaff");
    EXPECT_TRUE(panel->HandleAction(nullptr, &staff));
    ASSERT_EQ(panel->staffType, kStaffDriver) << log.All();
    ASSERT_EQ(panel->selection, 1);
    ASSERT_TRUE(details->IsShown());
    details->FireAction();
    Windows()->Draw();   // a window opens when drawn
    EXPECT_TRUE(Windows()->IsModalOpen(card));
    const auto text = [&](const char* id) {
        auto* label = dynamic_cast<LabelWidget*>(card->FindWidget(id));
        return label ? label->GetText() : std::u16string(u"<none>");
    };
    EXPECT_EQ(text("driverName"), u"Speedy");
    EXPECT_EQ(text("driverLevel"), u"3");
    EXPECT_EQ(text("driverStrength"), u"9");
}

// The garage's hired staff: the own driver (permanent), a hired driver who races and a race queen.
class GarageStaffSceneTest : public GarageWindowSceneTest {
protected:
    static constexpr std::int32_t kOwnDriverItem = 30;
    static constexpr std::int32_t kHiredDriverItem = 31;
    static constexpr std::int32_t kQueenItem = 32;

    void SetUp() override
    {
        const auto member = [](const char16_t* name, int type, int id, int item, int races, bool installed,
                               bool permanent) {
            StaffItem staff;
            SafeWcscpy(staff.name, kStaffNameSize, name);
            staff.staffType = type;
            staff.staffId = id;
            staff.itemId = item;
            staff.expirations = races;
            staff.isInstalled = installed ? 1 : 0;
            staff.permanence = permanent ? 1 : 0;
            return staff;
        };
        DriverInfo own;
        own.driverId = kOwnDriverItem;
        DriverInfo hired;
        hired.driverId = kHiredDriverItem;
        session->SetStaffAndDrivers({member(u"Kenji", kStaffDriver, 1, kOwnDriverItem, 0, false, true),
                                     member(u"Lena", kStaffDriver, 2, kHiredDriverItem, 3, true, false),
                                     member(u"Mina", kStaffRaceQueen, 1, kQueenItem, 2, false, false)},
                                    {own, hired});
        session->Offline().Start();
        session->AddOwnedCar(OwnedCar{kSampleCar, 5, 0, 0}, false);
        SetMoney(20000);
        garage = Show();
        ASSERT_NE(garage, nullptr);
        EXPECT_TRUE(Act(garage, "modeless newGarageWin"));
        EXPECT_TRUE(WindowAct("selectCar 5 101"));
        EXPECT_TRUE(WindowAct("manageCar"));
        panel = Find<NewPartSelectionWindow>("newPartSelectionWin");
        ASSERT_NE(panel, nullptr);
    }

    void SetMoney(std::int64_t money)
    {
        PlayerInfo info;
        info.money = static_cast<std::uint32_t>(money);
        ChannelFeed(*session).PlayerInfo(info);
    }
    // The staff list points at a member, as its selected row does.
    void Choose(int type, int id)
    {
        panel->category = NewPartSelectionWindow::kStaffCategory;
        EXPECT_TRUE(WindowAct(("setStaff " + std::to_string(EncodeStaffItemId(type, id))).c_str()));
    }
    // The garage window's own widgets (the agency and the shops have some of the same names).
    Widget* Own(const char* id) { return Find<NewGarageWindow>("newGarageWin")->FindWidget(id); }
    bool Shown(const char* id) { return Own(id)->IsShown(); }
    std::u16string Text(const char* id)
    {
        auto* label = dynamic_cast<LabelWidget*>(Own(id));
        return label ? label->GetText() : u"<none>";
    }
    bool ConfirmOpen()
    {
        Windows()->Draw();
        return Windows()->IsModalOpen(dynamic_cast<WindowWidget*>(Own("confirmBuyWin")));
    }
    void CloseModals()
    {
        while (Windows()->HasModal())
            Windows()->CloseTopModal();
    }

    NewGarageScene* garage = nullptr;
    NewPartSelectionWindow* panel = nullptr;
};

// Parts show the part button, staff the staff buttons; the own driver can only be chosen to race.
TEST_F(GarageStaffSceneTest, TheManagementButtonsFollowTheCategoryAndTheChosenMember)
{
    const struct {
        const char* what;
        int category;   // a part type, or -1 for the staff with (type, id)
        int type, id;
        bool usePart, useStaff, fire, renew;
    } cases[] = {
        {"a fitted part", 14, 0, 0, true, false, false, false},
        {"a booster (used up in races)", 36, 0, 0, false, false, false, false},
        {"the own driver", -1, kStaffDriver, 1, false, true, false, false},
        {"a hired driver", -1, kStaffDriver, 2, false, true, true, true},
        {"a race queen", -1, kStaffRaceQueen, 1, false, false, true, true},
    };
    auto* details = Find<WindowWidget>("garageDescWin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.category >= 0) {
            panel->category = c.category;
            panel->staffType = NewPartSelectionWindow::kNoStaff;
            EXPECT_TRUE(WindowAct("setPart 1"));
        } else {
            Choose(c.type, c.id);
        }
        EXPECT_EQ(Shown("usePartBtn"), c.usePart);
        EXPECT_EQ(Shown("useStaffBtn"), c.useStaff);
        EXPECT_EQ(Shown("confirmFireStaffBtn"), c.fire);
        EXPECT_EQ(Shown("renewStaffBtn"), c.renew);
        EXPECT_TRUE(Shown("returnCarBtn"));
        EXPECT_TRUE(Shown("confirmRepairCar"));
        EXPECT_FALSE(Shown("manageCarBtn"));
        // Each button and text stands apart from the others.
        EXPECT_EQ(layout_check::Overlaps(layout_check::ShownControls(details)), "");
        // A member takes the place of the car's title and figures; a part gives it back.
        EXPECT_EQ(Shown("staffTitleWin"), c.category < 0);
        EXPECT_EQ(Shown("carTitleWin"), c.category >= 0);
    }
    // Back in the garage: the car's buttons alone.
    EXPECT_TRUE(WindowAct("returnCar"));
    for (const char* id : {"usePartBtn", "useStaffBtn", "confirmFireStaffBtn", "renewStaffBtn", "returnCarBtn"})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_TRUE(Shown("manageCarBtn"));
}

TEST_F(GarageStaffSceneTest, TheChosenMemberShowsNameSkillsAndTheRacesLeft)
{
    Choose(kStaffDriver, 2);
    EXPECT_EQ(Text("staffNameLabel"), u"Lena");
    EXPECT_EQ(Text("staffExpirationLabel"), u"3 races left");
    EXPECT_NE(Text("staffStatLabel").find(u"Stamina"), std::u16string::npos) << Utf16ToUtf8(Text("staffStatLabel"));
    // The own driver has no contract to run out.
    Choose(kStaffDriver, 1);
    EXPECT_EQ(Text("staffNameLabel"), u"Kenji");
    EXPECT_FALSE(Shown("staffExpirationLabel"));
    // A member the session does not list leaves the panel as it was.
    Choose(kStaffDriver, 3);
    EXPECT_EQ(Text("staffNameLabel"), u"Kenji");
    EXPECT_TRUE(log.Has("Cannot find staff in my staffs: staffType=1 staffId=3")) << log.All();
}

// Renewing offline: the confirmation names the period and the price, OK pays it and adds the
// period to the races left; without the money it is refused before anything is asked.
TEST_F(GarageStaffSceneTest, ARenewalPaysThePriceAndAddsThePeriod)
{
    Choose(kStaffDriver, 2);   // driver2: 9,000 for 7 races (Data/staff.g)
    EXPECT_TRUE(WindowAct("confirmRenewStaff"));
    ASSERT_TRUE(ConfirmOpen());
    EXPECT_EQ(Text("confirmMsgLabel"), u"Renew the contract for 7 more races?");
    EXPECT_EQ(Text("confirmMoneyLabel"), u"9,000");
    Own("confirmOkayBtn")->FireAction();
    EXPECT_FALSE(ConfirmOpen());
    EXPECT_EQ(Message(), u"The contract is renewed.");
    EXPECT_EQ(session->GetMoney(), 11000);
    EXPECT_EQ(session->FindStaff(kStaffDriver, 2)->expirations, 3 + 7);
    EXPECT_EQ(Text("staffExpirationLabel"), u"10 races left");
    EXPECT_EQ(session->GetInstalledDriverId(), 2) << "the renewed driver keeps his seat";
    CloseModals();

    // 11,000 left: a second renewal is refused here, and one sent anyway is refused by the
    // answer; the money stays and never goes below nothing.
    SetMoney(5000);
    EXPECT_TRUE(WindowAct("confirmRenewStaff"));
    EXPECT_FALSE(ConfirmOpen());
    EXPECT_EQ(Message(), u"You do not have enough money.");
    CloseModals();
    EXPECT_TRUE(WindowAct("renewStaff"));
    EXPECT_EQ(Message(), u"The contract could not be renewed.");
    EXPECT_EQ(session->GetMoney(), 5000);
    EXPECT_EQ(session->FindStaff(kStaffDriver, 2)->expirations, 10);
    EXPECT_TRUE(log.Has("Failed to renew the period of employment")) << log.All();
    CloseModals();

    // The own driver is never renewed.
    Choose(kStaffDriver, 1);
    EXPECT_TRUE(WindowAct("renewStaff"));
    EXPECT_TRUE(log.Has("Cannot renew staff[type=1, id=1]")) << log.All();
    EXPECT_EQ(session->GetMoney(), 5000);
}

// Dismissing: the member goes; a racing driver's seat goes to the own driver, who can never be
// dismissed himself.
TEST_F(GarageStaffSceneTest, ADismissedDriversSeatGoesToTheOwnDriver)
{
    Choose(kStaffRaceQueen, 1);
    EXPECT_TRUE(WindowAct("confirmFireStaff"));
    ASSERT_TRUE(ConfirmOpen());
    EXPECT_EQ(Text("confirmMsgLabel"), LookupString("str_confirm_fire"));
    Own("confirmOkayBtn")->FireAction();
    EXPECT_FALSE(ConfirmOpen());
    EXPECT_EQ(session->FindStaff(kStaffRaceQueen, 1), nullptr);
    EXPECT_EQ(session->GetInstalledDriverId(), 2) << "a race queen's going leaves the driver";

    Choose(kStaffDriver, 2);
    EXPECT_TRUE(WindowAct("confirmFireStaff"));
    Own("confirmOkayBtn")->FireAction();
    EXPECT_EQ(session->FindStaff(kStaffDriver, 2), nullptr);
    EXPECT_EQ(session->GetStaffAttributes(kHiredDriverItem), nullptr);
    EXPECT_EQ(session->GetInstalledDriverId(), 1);
    // The list now points at the own driver: no dismissal offered.
    EXPECT_FALSE(Shown("confirmFireStaffBtn"));

    Choose(kStaffDriver, 1);
    EXPECT_TRUE(WindowAct("confirmFireStaff"));
    EXPECT_EQ(Message(true), u"Your own driver stays with the garage and cannot be dismissed.");
    EXPECT_FALSE(ConfirmOpen());
    CloseModals();
    EXPECT_TRUE(WindowAct("fireStaff"));
    EXPECT_TRUE(log.Has("Cannot fire staff[type=1, id=1]")) << log.All();
    EXPECT_NE(session->FindStaff(kStaffDriver, 1), nullptr);
    // A member no longer hired is nobody to dismiss.
    Choose(kStaffRaceQueen, 1);
    EXPECT_TRUE(WindowAct("fireStaff"));
    EXPECT_TRUE(log.Has("Cannot get staff information in my staffs[type=0, id=1].")) << log.All();
}

TEST_F(GarageWindowSceneTest, ADecalSlotOutsideTheLocationsIsRefused)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    for (const char* action : {"clickDecal 144", "clickDecal -1", "removeDecal 500", "removeDecal 144"}) {
        EXPECT_TRUE(WindowAct(action)) << action;
        EXPECT_FALSE(ModalOpen("confirmBuyWin")) << action;
    }
    EXPECT_TRUE(log.Has("NewGarageWindow: decal slot out of range; action=clickDecal slot=144")) << log.All();
    EXPECT_TRUE(log.Has("NewGarageWindow: decal slot out of range; action=removeDecal slot=500")) << log.All();
}

// --- Guides, car change and licence centre -----------------------------------------------------

// The replay list lists the player's replays where the races keep them (the save folder's replay
// folder), by file name in name order, other files left out; the first row is chosen and "replay"
// plays the chosen one. Without a row the scene stays, with one log line.
TEST_F(GarageSceneTest, TheReplayListShowsThePlayersReplaysAndPlaysTheChosenOne)
{
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    ASSERT_TRUE(session->MakeSaveFolder());
    char first[260];
    char second[260];
    ASSERT_TRUE(session->MakeNamedReplayPath(first, sizeof first, "R\xc3\xa9gis lap"));
    ASSERT_TRUE(session->MakeNamedReplayPath(second, sizeof second, "Harbour 2007"));
    const std::filesystem::path folder = std::filesystem::path(first).parent_path();
    // Only this test's files: what other runs left in the folder goes first.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(session->MakeSaveFolder());
    const std::string other = (folder / "notes.txt").string();
    for (const std::string& path : {std::string(first), std::string(second), other})
        std::ofstream(path) << "x";

    EXPECT_TRUE(Act(garage, "modal newReplayListWin"));
    auto* list = Find<ListWidget>("replayList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 2) << folder;
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"Harbour 2007.qvr");
    EXPECT_EQ(std::u16string(list->GetCellText(1, 0)), u"R\u00e9gis lap.qvr");
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    list->SelectRow(1);
    EXPECT_TRUE(Act(garage, "showScene replay"));
    ASSERT_NE(session->GetReplayToPlay(), nullptr);
    EXPECT_EQ(std::string(session->GetReplayToPlay()), first);

    std::filesystem::remove_all(folder);
    EXPECT_TRUE(Act(garage, "modal newReplayListWin"));
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_TRUE(Act(garage, "showScene replay"));
    EXPECT_TRUE(log.Has("First, select a file in list")) << log.All();
}

TEST_F(GarageSceneTest, UnreadGuidesWaitAsNoticesAndAGuideReadIsShownAndRemembered)
{
    NewGarageScene* scene = Show();
    ASSERT_NE(scene, nullptr);
    auto* notices = Find<GuideNoticeWindow>("guideNoticeWin");
    ASSERT_NE(notices, nullptr);
    EXPECT_TRUE(Open("guideNoticeWin"));
    EXPECT_EQ(notices->GetShownCount(), 3);
    EXPECT_TRUE(Act(scene, "showGuideWin license"));
    EXPECT_EQ(Message(), LookupString("guide_license"));
    EXPECT_TRUE(session->Garage().GetGuideState().Bits().Test(2));
    GuideState saved;
    saved.SetFromText(GetOption(kOptionGuideState));
    EXPECT_TRUE(saved.Bits().Test(2));
    EXPECT_EQ(notices->GetShownCount(), 2);
    EXPECT_TRUE(Act(scene, "showGuideWin nonsense"));
    EXPECT_TRUE(log.Has("NewGarageScene: unknown guide; showGuideWin=nonsense")) << log.All();
    EXPECT_EQ(notices->GetShownCount(), 2);
}

TEST_F(GarageSceneTest, WithGuidesSwitchedOffNoNoticeWaits)
{
    SetOption(kOptionShowGuide, false);
    NewGarageScene* scene = Show();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(Open("guideNoticeWin"));
    EXPECT_EQ(Find<GuideNoticeWindow>("guideNoticeWin")->GetShownCount(), 0);
}

// The notices stand under the main menu: the quick race's room takes the menu's place and the
// notices go with it, also when the garage comes back to the room after a race; leaving the
// room brings both back.
TEST_F(GarageSceneTest, TheGuideNoticesHideWhileTheRoomTakesTheMainMenusPlace)
{
    session->SelectBasicCar(kSampleCar);
    session->Offline().Start();
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    ASSERT_TRUE(Open("mainMenu"));
    ASSERT_TRUE(Open("guideNoticeWin"));
    EXPECT_TRUE(Act(garage, "setRaceType quickRace"));
    EXPECT_TRUE(Act(garage, "createQuickRace"));
    garage->Update(1000);
    EXPECT_TRUE(Open("newChannelWin"));
    EXPECT_FALSE(Open("mainMenu"));
    EXPECT_FALSE(Open("guideNoticeWin")) << "the notices stay beside the room";

    // Back from the race: the garage opens on the room.
    garage = Show();
    ASSERT_NE(garage, nullptr);
    garage->Update(2000);
    EXPECT_TRUE(Open("newChannelWin"));
    EXPECT_FALSE(Open("guideNoticeWin")) << "the notices open beside the room";

    EXPECT_TRUE(Act(garage, "leaveRoom"));
    garage->Update(3000);
    EXPECT_TRUE(Open("mainMenu"));
    EXPECT_TRUE(Open("guideNoticeWin"));
    EXPECT_EQ(Find<GuideNoticeWindow>("guideNoticeWin")->GetShownCount(), 3);
}

// Every spin of the garage's windows has its items in the data: the room creation's licence
// limit is filled from the player's licence when it opens, but it must not load empty.
TEST_F(GarageSceneTest, NoSpinOfTheGaragesWindowsLoadsWithoutItems)
{
    ASSERT_NE(Show(), nullptr);
    EXPECT_FALSE(log.Contains("has no item")) << log.All();
    auto* spin = Find<SpinWidget>("entranceLimitSpin");
    ASSERT_NE(spin, nullptr);
    ASSERT_GE(spin->GetItemCount(), 1);
    EXPECT_STREQ(spin->GetItemValue(0), "0");
}

TEST_F(GarageSceneTest, TheMainMenuOpensTheCarChangeAndTheLicenceCentre)
{
    NewGarageScene* scene = Show();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Act(scene, "modalCarChangeWin"));
    EXPECT_TRUE(ModalOpen("carChangeWin"));
    EXPECT_TRUE(Act(scene, "closeCarChangeWin"));
    EXPECT_FALSE(ModalOpen("carChangeWin"));
    EXPECT_TRUE(Act(scene, "modeless newLicenseWin"));
    EXPECT_TRUE(Open("newLicenseWin"));
    EXPECT_EQ(Find<NewLicenseWindow>("newLicenseWin")->GetMissions().size(), 3u);
}

}  // namespace

namespace {

// The main menu's "Race online": logged in, the channel list of race rooms; offline (a profile
// of this machine, no launcher to log in for the player) the login scene, the way online.
TEST_F(GarageSceneTest, RaceOnlineOpensTheRoomsOnlineAndTheLoginOffline)
{
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        if (offline)
            session->Offline().Start();
        NewGarageScene* garage = Show();
        ASSERT_NE(garage, nullptr);
        Widget* button = Windows()->FindWidget("onlineRaceBtn");
        ASSERT_NE(button, nullptr);
        button->FireAction();
        EXPECT_EQ(Open("newChannelListWin"), !offline);
        EXPECT_EQ(manager->GetPendingScene(), offline ? "login" : "");
        EXPECT_EQ(session->Room().GetGameMode(), 1u);
    }
}

}  // namespace

namespace {

// The status bar's "Replays" lists the replays of the player's save folder, whatever the game's
// current folder holds under the same name, sorted, the first picked; "Play" hands the picked
// file to the replay scene, and with nothing to pick nothing is handed on.
TEST_F(GarageSceneTest, TheReplayListShowsThePlayersSavedReplaysAndPlaysThePickedOne)
{
    std::filesystem::remove_all("save");
    const std::string stray = session->Garage().GetReplayFolderName();
    std::filesystem::remove_all(stray);
    std::filesystem::create_directories(stray);
    std::ofstream(stray + "/stray.qvr") << "not the player's";
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr);
    auto* list = Find<ListWidget>("replayList");
    ASSERT_NE(list, nullptr);
    Widget* replays = Find<Widget>("garageReplaysBtn");
    ASSERT_NE(replays, nullptr);

    // No save folder yet: an empty list, and Play goes nowhere.
    replays->FireAction();
    EXPECT_TRUE(ModalOpen("newReplayListWin"));
    EXPECT_EQ(list->GetRowCount(), 0);
    Find<Widget>("replayPlayBtn")->FireAction();
    EXPECT_EQ(session->GetReplayToPlay(), nullptr);
    EXPECT_TRUE(log.Has("First, select a file in list")) << log.All();
    Find<Widget>("replayCancelBtn")->FireAction();

    ASSERT_TRUE(session->MakeSaveFolder());
    const std::string folder = "save/" + stray;
    for (const char* name : {"b race.qvr", "a race.qvr", "notes.txt"})
        std::ofstream(folder + "/" + name) << "replay";
    replays->FireAction();
    EXPECT_TRUE(ModalOpen("newReplayListWin"));
    ASSERT_EQ(list->GetRowCount(), 2) << log.All();
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"a race.qvr");
    EXPECT_EQ(std::u16string(list->GetCellText(1, 0)), u"b race.qvr");
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    list->SelectRow(1);
    Find<Widget>("replayPlayBtn")->FireAction();
    ASSERT_NE(session->GetReplayToPlay(), nullptr);
    EXPECT_EQ(std::string(session->GetReplayToPlay()), folder + "/b race.qvr");
    EXPECT_EQ(manager->GetPendingScene(), "replay");
    std::filesystem::remove_all("save");
    std::filesystem::remove_all(stray);
}

}  // namespace
