// The race scene online, against the protocol test server (a real process): carol logs in, joins a
// room the server made on the first course and the race scene loads her car there with its
// display from "ui.g". Then the race's own commands: chat macros under their quota, the paid
// emergency refuel with too little and just enough money, observing the next racer (the server
// tells the room who watches whom, and the player learns somebody watches her), a seat's loading
// state on the rank rows, and the keys: cancel while the chat input has the keys, the menu once
// the player finished, the name-tag key with and without Ctrl. An empty tank off the pit lane
// offers the refuel window. A time-attack room fetches its best runs as the race opens, never
// through a link planted in the replay folder.

#include "app/Registry.h"
#include "core/Clock.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/CarStatCache.h"
#include "game/CarStats.h"
#include "game/ClientConditions.h"
#include "game/DrivingControls.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "platform/AudioDevice.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "scenes/hud/RankWindow.h"
#include "device/InputEvent.h"
#include "scenes/race/RaceHud.h"
#include "scenes/race/RacingScene.h"
#include "scenes/race/RewardPodium.h"
#include "scenes/race/RewardWindow.h"
#include "tests/app/OnlineGarageFixture.h"
#include "tests/app/RaceSceneFixture.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "ui/EditWidget.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/TextFocus.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace scene_test;

// Sets the fuel of a racer's car (RaceSceneFuel.cpp, apart from the session's headers, whose wire
// records share names with the car data's).
bool SetRaceCarFuel(RaceSim& race, int slot, float fuel);

namespace {

class RaceSceneOnlineTest : public RaceSceneFixture {
protected:
    void SetUp() override
    {
        RaceSceneFixture::SetUp();
        ASSERT_TRUE(server.IsRunning());
    }

    // The network alone: the session's events reach the scene without drawing a frame.
    void Pump() { UpdateNetwork(GetMilliseconds()); }
    ScriptedProcess::Pump Pumper()
    {
        return [this] { Pump(); };
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
    {
        return PumpUntilDone(done, [&] { Pump(); }, ms);
    }
    void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // One whole frame: the network, the scene's update and its drawing.
    void Frame()
    {
        Pump();
        manager->Update(GetMilliseconds());
        manager->Render();
    }

    // carol logs in, joins a room the server made on course 1 and the race scene loads.
    RacingScene* EnterRace(const std::string& roomWords = "title=Hud course=1", const std::function<void()>& prepare = {})
    {
        LogInCarol(session, server, log, [this](const std::function<bool()>& done) { return PumpUntil(done); });
        const std::uint32_t roomId = MakeServerRoom(server, roomWords);
        session->JoinChannelDirect(roomId, u"", 2);
        EXPECT_TRUE(PumpUntil([&] { return session->Room().IsInRoom(); })) << server.All() << log.All();
        // In the room the car is told to the others, the player's own seat too.
        session->SendMyCarInfo();
        EXPECT_TRUE(PumpUntil([&] {
            const int mine = session->GetMySlot();
            return mine >= 0 && mine < kRoomSlotCount && session->GetRoomSlots()[mine].carId != 0;
        })) << server.All() << log.All();
        mySlot = session->GetMySlot();
        if (prepare)
            prepare();
        manager->ShowScene("racing", true);
        manager->Render();
        auto* race = dynamic_cast<RacingScene*>(manager->GetCurrentScene());
        EXPECT_NE(race, nullptr) << log.All();
        if (race) {
            EXPECT_TRUE(race->HasRacers()) << log.All();
            EXPECT_NE(race->GetHud(), nullptr) << log.All();
        }
        return race && race->GetHud() ? race : nullptr;
    }

    WindowManager* Windows() { return manager->GetWindowManager(); }
    template <class T>
    T* Find(const char* id)
    {
        return dynamic_cast<T*>(Windows()->FindWidget(id));
    }
    bool WindowOpen(const char* name)
    {
        Windows()->Draw();   // opening and closing take effect when drawn
        WindowWidget* window = Windows()->FindWindow(name);
        return window && (Windows()->IsWindowOpen(window) || Windows()->IsModalOpen(window));
    }
    // Whether the race's chat list holds a line ending in text.
    bool ChatHas(const std::u16string& text)
    {
        auto* list = Find<ListWidget>("chatList");
        for (int row = 0; list && row < list->GetRowCount(); ++row) {
            const std::u16string line = list->GetCellText(row, 0);
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                return true;
        }
        return false;
    }
    void SetMoney(int money)
    {
        ASSERT_TRUE(server.Command("player money=" + std::to_string(money)));
        ASSERT_TRUE(PumpUntil([&] { return session->GetMoney() == money; })) << server.All();
    }

    TestServer server{{"--accounts", TestserverAccounts()}};
    int mySlot = -1;
};

// Two macros 1500 ms apart: the second is refused with the quota line and only one reaches the
// server, whose chat line comes back to the race's list; after the quota the next one goes out.
TEST_F(RaceSceneOnlineTest, ChatMacrosKeepTheirQuota)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr);
    const char16_t* macros[CommunityModel::kChatMacroCount] = {u"Good luck!", u"Well driven"};
    session->StoreChatMacros(macros);

    // The session keeps two seconds between chat lines from its clock's start.
    while (GetMilliseconds() < 2100)
        PumpFor(50);
    race->SendChatMacro(0, 10000);
    race->SendChatMacro(1, 11500);
    EXPECT_FALSE(server.Await("packet port=channel type=1019", Pumper()).empty()) << server.All() << log.All();
    ASSERT_TRUE(PumpUntil([&] { return ChatHas(u"Good luck!"); })) << server.All();
    PumpFor(200);
    EXPECT_EQ(server.Reports("packet port=channel type=1019").size(), 1u) << server.All();
    EXPECT_TRUE(ChatHas(LookupString("str_chat_quota_exceed")));
    EXPECT_FALSE(ChatHas(u"Well driven"));

    // 2001 ms after the last one sent, a macro goes out again (the session's own two seconds
    // between any two chat lines passed too).
    PumpFor(2100);
    race->SendChatMacro(1, 12001);
    ASSERT_TRUE(PumpUntil([&] { return ChatHas(u"Well driven"); })) << server.All();
    EXPECT_EQ(server.Reports("packet port=channel type=1019").size(), 2u) << server.All();
}

// The refuel button with 499 money says the funds are short and pays nothing; with 500 the fee
// goes to the server and the refuel starts.
TEST_F(RaceSceneOnlineTest, TheEmergencyRefuelIsPaidOnlyWithTheFee)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr);
    auto* button = Find<Widget>("emergencyRefuelBtn");
    ASSERT_NE(button, nullptr);

    SetMoney(499);
    button->FireAction();
    EXPECT_TRUE(ChatHas(LookupString("str_insufficient_funds")));
    EXPECT_FALSE(race->IsRefuelling());
    PumpFor(100);
    EXPECT_TRUE(server.Reports("packet port=channel type=1080").empty()) << server.All();

    SetMoney(500);
    button->FireAction();
    EXPECT_TRUE(race->IsRefuelling());
    const std::string fee = server.Await("packet port=channel type=1080", Pumper());
    EXPECT_TRUE(TestServer::Matches(fee, "packet body=F4010000")) << fee;
}

// "observeNextBtn" tells the server which racer the player follows; the room hears it back. The
// observer icon shows only while another seat watches the player's own.
TEST_F(RaceSceneOnlineTest, ObservingIsToldToTheRoomAndBeingWatchedShowsTheIcon)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr);
    auto* icon = Find<Widget>("observerIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->IsVisible());
    ASSERT_TRUE(WindowOpen("observerIconWin"));

    Find<Widget>("observeNextBtn")->FireAction();
    const std::string told = server.Await("packet port=channel type=1132", Pumper());
    EXPECT_TRUE(TestServer::Matches(told, "packet viewed=" + std::to_string(mySlot))) << server.All();
    // The room's answer names the player's own seat: nobody else watches her.
    PumpFor(100);
    EXPECT_FALSE(icon->IsVisible());

    const int other = mySlot == 1 ? 2 : 1;
    ASSERT_TRUE(server.Command("racevalue seat=" + std::to_string(other) + " value=" + std::to_string(mySlot)));
    ASSERT_TRUE(PumpUntil([&] { return icon->IsVisible(); })) << server.All();
    ASSERT_TRUE(server.Command("racevalue seat=" + std::to_string(other) + " value=" + std::to_string(other)));
    ASSERT_TRUE(PumpUntil([&] { return !icon->IsVisible(); })) << server.All();
}

// In a room carol owns beside a silent bot: the owner's loading timer shows every racer's
// loading state and a kick button on the rows of the others; the server's word that a seat loaded
// clears that seat's row, and the kick of another seat goes to the server, which empties it.
TEST_F(RaceSceneOnlineTest, LoadingRowsClearWhenASeatLoadedAndTheKickEmptiesTheSeat)
{
    RacingScene* race = EnterRace("title=Hud course=1 bots=3,5 botcar=101 owner=guest");
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(session->IsRoomOwner());
    RaceProgress& progress = race->GetRace().Progress();
    ASSERT_NE(progress.Find(3), nullptr) << log.All();
    ASSERT_NE(progress.Find(5), nullptr) << log.All();
    RankWindow* rank = race->GetHud()->GetRankWindow();
    // Before the timer the rows show the loading state without kick buttons.
    const int botRow = progress.Find(3)->rank;
    EXPECT_TRUE(rank->GetState(botRow)->IsVisible());
    EXPECT_FALSE(rank->GetKick(botRow)->IsVisible());

    race->OnTimer4();
    for (int slot : {mySlot, 3, 5}) {
        const int row = progress.Find(slot)->rank;
        LabelWidget* state = rank->GetState(row);
        EXPECT_TRUE(state->IsVisible()) << slot;
        EXPECT_EQ(std::u16string(state->GetText()), LookupString("str_on_load")) << slot;
        // Nobody kicks himself.
        EXPECT_EQ(rank->GetKick(row)->IsVisible(), slot != mySlot) << slot;
    }

    // Seat 3 loaded: its row clears, the others keep theirs.
    ASSERT_TRUE(server.Command("seatloaded seat=3"));
    ASSERT_TRUE(PumpUntil([&] { return !rank->GetState(botRow)->IsVisible(); })) << server.All();
    EXPECT_FALSE(rank->GetKick(botRow)->IsVisible());
    const int otherRow = progress.Find(5)->rank;
    EXPECT_TRUE(rank->GetState(otherRow)->IsVisible());

    // The kick button of seat 5's row: pressed, it hides and the seat is asked empty.
    Widget* kick = rank->GetKick(otherRow);
    const Rect& k = kick->GetBounds();
    const Rect& w = rank->GetBounds();
    InputEvent click;
    click.type = InputEvent::kButtonDown;
    click.button = InputEvent::kLeft;
    click.x = w.min.x + (k.min.x + k.max.x) * 0.5f;
    click.y = w.min.y + (k.min.y + k.max.y) * 0.5f;
    EXPECT_TRUE(rank->HandleMouse(click));
    EXPECT_EQ(rank->GetClickedRow(), otherRow);
    EXPECT_FALSE(kick->IsVisible());
    const std::string asked = server.Await("packet port=channel type=1102", Pumper());
    EXPECT_TRUE(TestServer::Matches(asked, "packet body=0501")) << server.All();
    EXPECT_FALSE(server.Await("room kicked=5", Pumper()).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return session->GetRoomSlots()[5].state != kSlotTaken; })) << server.All();
    // The kicked racer's row goes at once, though the race has not counted down yet.
    ASSERT_TRUE(PumpUntil([&] { return progress.Find(5) == nullptr; })) << server.All();
    EXPECT_EQ(rank->GetRowCount(), 2);
    EXPECT_FALSE(rank->GetNameLabel(2)->IsVisible());
}

// Cancel while the chat input has the keys leaves the chat, not opening the menu; the menu key in
// the finished state ends the race; the name-tag key steps only without Ctrl.
TEST_F(RaceSceneOnlineTest, TheRaceKeys)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr);
    KeyMessage backQuote;
    backQuote.message = kWmKeyDown;
    backQuote.wParam = kVkOem3;
    // While loading no key is the race's.
    ASSERT_EQ(race->GetFlow().GetState(), kRaceLoading);
    EXPECT_FALSE(race->OnKey(backQuote));
    EXPECT_EQ(race->GetNameTagMode(), 0);
    // The flow leaves the loading by its own clock, after a few frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (race->GetFlow().GetState() == kRaceLoading && std::chrono::steady_clock::now() < end) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(race->GetFlow().GetState(), kRaceLoading);

    struct Case {
        bool ctrl, shift;
        int mode;   // after the key
    } cases[] = {{true, false, 0}, {false, true, 0}, {true, true, 0}, {false, false, 1}, {false, false, 2},
                 {true, false, 2}, {false, false, 0}};
    for (const Case& c : cases) {
        SetVirtualKeyDown(kVkControl, c.ctrl);
        SetVirtualKeyDown(kVkShift, c.shift);
        race->OnKey(backQuote);
        SetVirtualKeyDown(kVkControl, false);
        SetVirtualKeyDown(kVkShift, false);
        EXPECT_EQ(race->GetNameTagMode(), c.mode) << "ctrl " << c.ctrl << " shift " << c.shift;
    }

    // Cancel with the chat input focused: the typed text goes, the menu stays shut.
    auto* chat = Find<EditWidget>("chatInput");
    ASSERT_NE(chat, nullptr);
    race->FocusChatEdit(0);
    chat->SetText(u"half a line");
    ASSERT_TRUE(IsTextFocus(chat));
    EXPECT_TRUE(race->HandleCancel(kUiMainMenu));
    EXPECT_FALSE(IsTextFocus(chat));
    EXPECT_EQ(std::u16string(chat->GetText()), u"");
    EXPECT_FALSE(race->IsMenuOpen());
    EXPECT_FALSE(WindowOpen("raceMenuWin"));
    PumpFor(100);
    EXPECT_TRUE(server.Reports("packet port=channel type=1019").empty()) << server.All();
    // Cancel again opens the menu, and again closes it.
    EXPECT_TRUE(race->HandleCancel(kUiMainMenu));
    EXPECT_TRUE(race->IsMenuOpen());
    EXPECT_TRUE(WindowOpen("raceMenuWin"));
    EXPECT_TRUE(race->HandleCancel(kUiMainMenu));
    EXPECT_FALSE(race->IsMenuOpen());

    // Finished: the menu key ends the race instead of opening the menu.
    race->OnLocalFinished(race->GetSimulatedTime() + 60000);
    ASSERT_EQ(race->GetFlow().GetState(), kRaceFinished);
    race->ToggleRaceMenu(!race->IsMenuOpen());
    EXPECT_EQ(race->GetFlow().GetState(), kRaceEnded);
    EXPECT_EQ(race->GetFlow().GetFinishDeadline(), race->GetSimulatedTime()) << "the wait for the end is over";
    EXPECT_FALSE(race->IsMenuOpen());
    EXPECT_FALSE(WindowOpen("raceMenuWin"));
}

// The tank running dry off the pit lane offers the paid refuel: the window with its button, the
// hint hidden; with fuel in the tank it stays shut.
TEST_F(RaceSceneOnlineTest, AnEmptyTankOffersTheRefuel)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr);
    // The server begins the race once the car reports loaded; the cars then run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (race->GetFlow().GetState() != kRaceRacing && std::chrono::steady_clock::now() < end)
        Frame();
    ASSERT_EQ(race->GetFlow().GetState(), kRaceRacing) << server.All();
    EXPECT_FALSE(WindowOpen("emergencyRefuelWin"));
    ASSERT_TRUE(SetRaceCarFuel(race->GetRace(), mySlot, 0.0f));
    RaceSimGauges gauges;
    ASSERT_TRUE(race->GetRace().GetGauges(mySlot, gauges));
    ASSERT_NE(gauges.controlMode, 3);
    ASSERT_NE(gauges.controlMode, 4);
    Frame();
    Frame();
    ASSERT_TRUE(race->GetRace().GetGauges(mySlot, gauges));
    ASSERT_EQ(gauges.fuel, 0.0f);
    EXPECT_TRUE(WindowOpen("emergencyRefuelWin"));
    EXPECT_TRUE(Find<Widget>("emergencyRefuelBtn")->IsVisible());
    EXPECT_FALSE(Find<Widget>("emergencyRefuelText")->IsVisible());
    EXPECT_TRUE(IsUiInputEnabled()) << "the button wants the pointer";

    // Some fuel again: the offer goes.
    ASSERT_TRUE(SetRaceCarFuel(race->GetRace(), mySlot, 0.5f));
    Frame();
    Frame();
    EXPECT_FALSE(WindowOpen("emergencyRefuelWin"));
    EXPECT_FALSE(IsUiInputEnabled()) << "the race has its keys again";
}

// The server's race ending (the records, the level-up flags, the driver's record, the race-queen
// groups) followed by the player's info: the session pays the own record's prize, and the balance
// the server sends after it is what the player has. The reward window's podium takes the own car
// with its driver on the gold step, the groups' race queens and the level-up at the driver.
TEST_F(RaceSceneOnlineTest, TheRaceEndingsPrizeGivesWayToTheServersBalance)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr);
    const std::int64_t before = session->GetMoney();
    const std::int64_t balance = before + 777;
    // The winner's seat is empty by now (skipped on the podium); the player's record, second, is
    // the one whose level rose.
    const int emptySeat = mySlot == 7 ? 8 : 7;
    ASSERT_EQ(session->GetRoomSlots()[emptySeat].state, kSlotOpen);
    ASSERT_TRUE(server.Command("raceending seats=" + std::to_string(emptySeat) + "," + std::to_string(mySlot) +
                               " prize=500 levelups=0,1 driver=3,4,90 queens=1+2,2 money=" + std::to_string(balance)))
        << server.All();
    ASSERT_TRUE(PumpUntil([&] { return session->GetMoney() == balance; })) << server.All() << log.All();
    PumpFor(100);
    EXPECT_EQ(session->GetMoney(), balance) << "the server's balance stands";

    auto* window = dynamic_cast<RewardWindow*>(Windows()->FindWindow("rewardWin"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->HasOwnRecord());
    RewardPodium* podium = window->GetPodium();
    ASSERT_NE(podium, nullptr);
    EXPECT_NE(podium->GetCar(0), nullptr) << log.All();
    EXPECT_EQ(podium->GetCar(1), nullptr);
    // The driver, two queens by the gold step and one by the silver.
    EXPECT_EQ(podium->GetStaff().size(), 4u) << log.All();
    EXPECT_EQ(podium->GetStartedEffects(), (std::vector<std::string>{"levelUp", "podiumSparkle"}));

    // A bad script is refused by the server and changes nothing.
    EXPECT_FALSE(server.Command("raceending seats=1,2 queens=1+2+3+4+5"));
    EXPECT_FALSE(server.Command("raceending seats=99"));
}

// Name-tag mode 1 (one press of the name-tag key): each of the two bots' cars on the grid gets a
// border tag, its name rendered into a texture of its own once; the player's own car none.
TEST_F(RaceSceneOnlineTest, NameTagModeOneDrawsTheOtherRacersBorderTags)
{
    RacingScene* race = EnterRace("title=Tags course=1 bots=3,5 botcar=101 owner=guest");
    ASSERT_NE(race, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (race->GetFlow().GetState() == kRaceLoading && std::chrono::steady_clock::now() < end) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(race->GetFlow().GetState(), kRaceLoading);
    Frame();
    EXPECT_EQ(race->GetBorderTagsDrawn(), 0) << "mode 0 draws tags above the cars";
    EXPECT_EQ(race->GetBorderTag(3), nullptr);

    KeyMessage backQuote;
    backQuote.message = kWmKeyDown;
    backQuote.wParam = kVkOem3;
    race->OnKey(backQuote);
    ASSERT_EQ(race->GetNameTagMode(), 1);
    Frame();
    EXPECT_EQ(race->GetBorderTagsDrawn(), 2) << log.All();
    for (int slot : {3, 5}) {
        const NameTag* tag = race->GetBorderTag(slot);
        ASSERT_NE(tag, nullptr) << slot;
        EXPECT_TRUE(tag->HasTexture()) << slot;
        EXPECT_GT(tag->GetTagWidth(), 0.0f) << slot;
    }
    EXPECT_EQ(race->GetBorderTag(mySlot), nullptr);
    const NameTag* first = race->GetBorderTag(3);
    Frame();
    EXPECT_EQ(race->GetBorderTag(3), first) << "made once";
}

// A time-attack room: as the race opens the session fetches the best runs from the server into the
// player's replay folder. Links planted at the old scratch name and at the run's temporary name
// point at a file outside the run directory: the server's bytes reach neither target, the links
// stay links and the run arrives whole under its own name.
TEST_F(RaceSceneOnlineTest, TheTimeAttacksBestRunsNeverWriteThroughALink)
{
    namespace fs = std::filesystem;
    const fs::path outside = fs::absolute("outside-of-the-run");
    fs::remove_all(outside);
    fs::create_directories(outside);
    const std::string theirs = "the file a link points at\n";
    const auto writeText = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    const auto readText = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    writeText(outside / "target", theirs);
    std::string served(6144, '\0');
    for (std::size_t i = 0; i < served.size(); ++i)
        served[i] = static_cast<char>('a' + (i * 7) % 26);
    writeText(outside / "served.qvr", served);
    ASSERT_TRUE(server.Command("bestfile kind=0 path=" + (outside / "served.qvr").string()));
    ASSERT_TRUE(server.Command("bestfile kind=1 none"));

    LogInCarol(session, server, log, [this](const std::function<bool()>& done) { return PumpUntil(done); });
    const std::uint32_t roomId = MakeServerRoom(server, "title=Clock course=1 mode=2");
    // The lobby's list tells the session a room's mode as the player joins it from there.
    session->Room().SetGameMode(kGameModeTimeAttack);
    session->JoinChannelDirect(roomId, u"", 2);
    ASSERT_TRUE(PumpUntil([&] { return session->Room().IsInRoom(); })) << server.All() << log.All();
    session->SendMyCarInfo();
    ASSERT_TRUE(PumpUntil([&] {
        const int seat = session->GetMySlot();
        return seat >= 0 && seat < kRoomSlotCount && session->GetRoomSlots()[seat].carId != 0;
    })) << server.All() << log.All();
    char mine[512];
    session->MakeMyBestReplayPath(mine, sizeof mine, 1, static_cast<int>(session->GetRoomSlots()[session->GetMySlot()].carId));
    const fs::path run = fs::absolute(mine);
    fs::remove(run);
    fs::create_directories(run.parent_path());
    const fs::path links[] = {run.parent_path() / "Transfer.tmp", fs::path(run.string() + ".tmp")};
    for (const fs::path& link : links) {
        fs::remove(link);
        fs::create_symlink(outside / "target", link);
    }

    manager->ShowScene("racing", true);
    manager->Render();
    ASSERT_NE(dynamic_cast<RacingScene*>(manager->GetCurrentScene()), nullptr) << log.All();
    // The race opens: clock sync, then the transfer window while the runs come down.
    const auto arrived = [&] { return fs::is_regular_file(fs::symlink_status(run)) && fs::file_size(run) == served.size(); };
    for (int frame = 0; frame < 2000 && !(arrived() && !WindowOpen("taTransferWin")); ++frame) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(arrived()) << log.All() << server.All();
    EXPECT_TRUE(readText(run) == served) << "the run holds what the server sent";
    EXPECT_EQ(readText(outside / "target"), theirs);
    for (const fs::path& link : links)
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    fs::remove_all(outside);
    for (const fs::path& link : links)
        fs::remove(link);
    fs::remove(run);
}

}  // namespace

// A time attack (room mode 2): the first lap the session answers is a new record and opens
// "taNewRecordWin" with its time, and the records board lists it as the player's own; a slower
// lap opens nothing. Leaving from the race menu keeps the laps and uploads the files (the server
// hears the upload) with "taTransferWin" open; the server's answer takes the player out of the room.
TEST_F(RaceSceneOnlineTest, ATimeAttackRecordOpensItsWindowAndLeavingUploadsTheFiles)
{
    RacingScene* race =
        EnterRace("title=Attack mode=2 course=1", [&] { session->Room().SetGameMode(kGameModeTimeAttack); });
    ASSERT_NE(race, nullptr);
    ASSERT_EQ(session->Room().GetGameMode(), kGameModeTimeAttack);
    EXPECT_FALSE(WindowOpen("taNewRecordWin"));
    race->OnLapUpdate(mySlot, 1, 70000);
    EXPECT_TRUE(WindowOpen("taNewRecordWin"));
    auto* time = Find<LabelWidget>("taNewTimeLabel");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(std::u16string(time->GetText()), u"1:10.000");
    WindowWidget* records = Windows()->FindWindow("bestRecordsWin");
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(std::u16string(dynamic_cast<LabelWidget*>(records->FindWidget("bmyrecord"))->GetText()), u"1:10.000");
    EXPECT_EQ(std::u16string(dynamic_cast<LabelWidget*>(records->FindWidget("brecord0"))->GetText()), u"1:10.000");
    Windows()->CloseWindow(Windows()->FindWindow("taNewRecordWin"));
    race->OnLapUpdate(mySlot, 2, 71000);
    EXPECT_FALSE(WindowOpen("taNewRecordWin")) << "a slower lap is no record";
    EXPECT_TRUE(server.Reports("packet port=channel type=1156").empty());

    auto* exit = Find<Widget>("raceMenuExit");
    ASSERT_NE(exit, nullptr);
    exit->FireAction();
    EXPECT_FALSE(server.Await("packet port=channel type=1156", Pumper()).empty()) << server.All() << log.All();
    EXPECT_EQ(race->GetFlow().GetState(), kRaceTransferOut);
    EXPECT_TRUE(log.Contains("UploadFiles")) << log.All();
    EXPECT_TRUE(PumpUntil([&] { return !session->Room().IsInRoom(); })) << server.All() << log.All();
}

// The start countdown reaching zero is told to the server by the room's owner only: carol owns a
// room she joins first; where a bot took the room before her, the bot owns it.
class CountdownEndTest : public RaceSceneOnlineTest {
protected:
    // Joins a room of those words and runs the race's frames to the start signal, which is due as
    // soon as the race begins (its begin time 5 s in the past).
    void RunToTheStart(const std::string& roomWords)
    {
        ASSERT_TRUE(server.Command("begin race at=-5000"));
        RacingScene* race = EnterRace(roomWords);
        ASSERT_NE(race, nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (race->GetFlow().GetState() != kRaceRacing && std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(race->GetFlow().GetState(), kRaceRacing) << server.All() << log.All();
    }
};

TEST_F(CountdownEndTest, TheOwnerTellsTheServer)
{
    RunToTheStart("title=Mine course=1");
    ASSERT_TRUE(session->Room().IsRoomOwner());
    EXPECT_FALSE(server.Await("packet port=channel type=1163", Pumper()).empty()) << server.All();
}

TEST_F(CountdownEndTest, AGuestTellsNothing)
{
    RunToTheStart("title=Theirs course=1 bots=3 botcar=101");
    ASSERT_FALSE(session->Room().IsRoomOwner());
    // The lap report goes out after the start; the server reads the stream in order.
    session->ReportLap(1, 1000);
    ASSERT_FALSE(server.Await("packet port=channel type=1056", Pumper()).empty()) << server.All();
    EXPECT_TRUE(server.Reports("packet port=channel type=1163").empty()) << server.All();
}

// The finish window opens at the player's own finish, another racer's finish opens nothing.
TEST_F(RaceSceneOnlineTest, TheFinishWindowOpensAtThePlayersOwnFinish)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr);
    race->OnRacerFinished(mySlot == 0 ? 1 : 0);
    EXPECT_FALSE(WindowOpen("endingCountWin"));
    race->OnRacerFinished(mySlot);
    EXPECT_TRUE(WindowOpen("endingCountWin"));
}
