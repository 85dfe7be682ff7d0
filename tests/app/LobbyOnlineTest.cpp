// Two players meet in a race room online, against the protocol test server (a real process): one
// is this process's garage scene with the game's own lobby windows from "ui.g", driven by the
// actions its buttons fire; the other is lobbyclient, the game's network client and session
// without a window, scripted on its standard input. The garage player makes a room or finds the
// other's on the channel list (typing the password of a locked one), both get ready, the owner
// starts, and both reach the race's loading.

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
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/AudioDevice.h"
#include "scenes/garage/GarageScene.h"
#include "screens/NewChannelListWindow.h"
#include "screens/NewChannelWindow.h"
#include "tests/app/OnlineGarageFixture.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "screens/ChannelListWidget.h"
#include "screens/ListItemWidget.h"
#include "ui/ListWidget.h"
#include "ui/SpinWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace scene_test;

namespace {

// The other player: lobbyclient against the same server.
class OtherPlayer : public ScriptedProcess {
public:
    explicit OtherPlayer(std::uint16_t loginPort)
        : ScriptedProcess({LobbyclientPath(), "--data", LobbyclientData(), "--server", "127.0.0.1:" + std::to_string(loginPort)},
                          "ready")
    {
    }
    bool Do(const std::string& line, const Pump& pump) { return Command(line, pump, 10000); }
    bool Saw(const std::string& pattern, const Pump& pump) { return !Await(pattern, pump, 10000).empty(); }
};

class LobbyOnlineTest : public OnlineGarageFixture {
protected:
    std::unique_ptr<OtherPlayer> LogInAlice()
    {
        auto alice = std::make_unique<OtherPlayer>(server.LoginPort());
        EXPECT_TRUE(alice->IsStarted());
        EXPECT_TRUE(alice->Do("login user=alice password=wonderland", Pump()));
        EXPECT_TRUE(alice->Saw("event OnLoginComplete", Pump())) << alice->All() << server.All();
        EXPECT_TRUE(alice->Do("select item=100", Pump())) << alice->All();
        return alice;
    }

    // A button (or any widget with an action) pressed: its action goes up the window chain.
    void Press(const char* id)
    {
        Widget* widget = Windows()->FindWidget(id);
        ASSERT_NE(widget, nullptr) << id;
        ASSERT_TRUE(widget->IsEnabled()) << id;
        widget->FireAction();
        Frame();
    }
    // The channel list's item of a room title, -1 when not listed.
    int RowOf(const std::u16string& title)
    {
        auto* list = Find<ChannelListWidget>("channelList");
        for (int item = 0; list && item < list->GetItemCount(); ++item)
            if (list->GetItem(item)->GetEntryId() >= 0 && ItemText(item, "titleItem") == title)
                return item;
        return -1;
    }
    // The text of a child label of a channel list item.
    std::u16string ItemText(int item, const char* child)
    {
        auto* list = Find<ChannelListWidget>("channelList");
        auto* label = list && list->GetItem(item) ? dynamic_cast<LabelWidget*>(list->GetItem(item)->FindWidget(child)) : nullptr;
        return label ? std::u16string(label->GetText()) : u"";
    }
};

TEST_F(LobbyOnlineTest, CarolMakesARoomAliceJoinsBothReadyAndCarolStarts)
{
    ASSERT_TRUE(server.IsRunning());
    NewGarageScene* garage = ShowCarolsGarage();
    ASSERT_NE(garage, nullptr);
    auto alice = LogInAlice();

    // The main menu's online race opens the channel list, which asks for its first page at once.
    Press("onlineRaceBtn");
    ASSERT_TRUE(Open("newChannelListWin"));
    EXPECT_EQ(session->Room().GetGameMode(), 1u);
    EXPECT_FALSE(server.Await("packet port=channel type=1002", Pump()).empty()) << server.All();

    // The creation window: a title, four players, then "Make a room".
    Press("createChannelBtn");
    ASSERT_TRUE(Windows()->IsModalOpen(Find<WindowWidget>("newCreateChannelWin")));
    EXPECT_EQ(std::u16string(Find<EditWidget>("channelTitleEdit")->GetText()), u"F class race");
    Find<EditWidget>("channelTitleEdit")->SetText(u"Room A");
    Find<SpinWidget>("numPlayersSpin")->SelectValue("4");
    // Any car: alice's car has no figures on her side, so no grade range would hold it.
    Find<CheckWidget>("unlimitedChk")->isChecked = true;
    Press("createChannelOkBtn");
    ASSERT_TRUE(PumpUntil([&] { return Open("newChannelWin"); })) << server.All() << log.All();
    EXPECT_FALSE(Open("newChannelListWin"));
    EXPECT_FALSE(Open("mainMenu"));
    auto* room = Find<NewChannelWindow>("newChannelWin");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(session->GetPlayerLimit(), 4u);
    EXPECT_EQ(room->GetCardText(0), u"Carol  (host)");
    EXPECT_FALSE(room->IsStartEnabled()) << "alone in a race of players";
    // The room hears carol's latency once it opens, then every two seconds of frames.
    const char* kPing = "packet port=channel type=1017";
    EXPECT_FALSE(server.Await(kPing, Pump()).empty()) << server.All();
    const std::size_t pings = server.Reports(kPing).size();
    for (int frame = 0; frame < 2100 / 16; ++frame)
        Frame();
    // Waited out without further frames: only those two seconds may have sent it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (server.Reports(kPing).size() == pings && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(server.Reports(kPing).size(), pings) << server.All();

    // alice finds "Room A" on her list and joins: two cards.
    ASSERT_TRUE(alice->Do("list mode=1", Pump()));
    ASSERT_TRUE(alice->Saw("event OnRecv1005 mode=1 page=0 pages=1 count=1 room=1:Room_A:1/4", Pump())) << alice->All();
    ASSERT_TRUE(alice->Do("join id=1", Pump()));
    ASSERT_TRUE(alice->Saw("event OnJoinChannelResult 1 room=1 owner=0", Pump())) << alice->All() << server.All();
    ASSERT_TRUE(PumpUntil([&] { return room->GetCardText(1) == u"Alice"; })) << log.All();
    EXPECT_FALSE(room->IsStartEnabled()) << "alice is not ready";

    // alice gets ready: carol's start enables, and carol starts.
    ASSERT_TRUE(alice->Do("ready 1", Pump()));
    ASSERT_TRUE(PumpUntil([&] { return room->IsStartEnabled(); })) << log.All();
    EXPECT_EQ(room->GetCardText(1), u"Alice  (ready)");
    Press("startBtn");
    EXPECT_FALSE(server.Await("packet port=channel type=1045", Pump()).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPendingScene() == "racing"; })) << server.All() << log.All();
    EXPECT_TRUE(alice->Saw("event OnStartLoading", Pump())) << alice->All();
}

// The owner's start takes her to the track only on the server's start notice, like everyone in
// the room: a refused start leaves her in the room with nothing loading, and the next start
// switches once the notice came, with her still in the room (a switch on her own request would
// let the notice reach the race scene, which leaves the room, and the race would end on the main
// menu instead of the room).
TEST_F(LobbyOnlineTest, TheOwnersStartWaitsForTheServersNoticeAndKeepsTheRoom)
{
    ASSERT_TRUE(server.IsRunning());
    NewGarageScene* garage = ShowCarolsGarage();
    ASSERT_NE(garage, nullptr);
    auto alice = LogInAlice();
    Press("onlineRaceBtn");
    Press("createChannelBtn");
    Find<EditWidget>("channelTitleEdit")->SetText(u"Room B");
    Find<CheckWidget>("unlimitedChk")->isChecked = true;
    Press("createChannelOkBtn");
    ASSERT_TRUE(PumpUntil([&] { return Open("newChannelWin"); })) << server.All() << log.All();
    auto* room = Find<NewChannelWindow>("newChannelWin");
    ASSERT_TRUE(alice->Do("join id=1", Pump()));
    ASSERT_TRUE(alice->Saw("event OnJoinChannelResult 1 room=1 owner=0", Pump())) << alice->All() << server.All();
    ASSERT_TRUE(alice->Do("ready 1", Pump()));
    ASSERT_TRUE(PumpUntil([&] { return room->IsStartEnabled(); })) << log.All();

    // Refused: "not everyone is ready".
    ASSERT_TRUE(server.Command("match status=1"));
    Press("startBtn");
    EXPECT_FALSE(server.Await("packet port=channel type=1045", Pump()).empty()) << server.All();
    // The server's answer came before the answer to a later ping.
    ASSERT_TRUE(server.Command("send type=5 body=4d000000"));
    ASSERT_FALSE(server.Await("packet port=channel type=6 value=77", Pump()).empty()) << server.All();
    for (int n = 0; n < 5; ++n)
        Frame();
    EXPECT_EQ(manager->GetPendingScene(), "") << "to the track without a start";
    EXPECT_FALSE(session->Community().IsCourseLoading());
    EXPECT_TRUE(session->Room().IsInRoom());
    EXPECT_TRUE(Open("newChannelWin"));

    // Started: the notice switches the scene, and she is still the room's owner in it.
    ASSERT_TRUE(server.Command("match status=0"));
    Press("startBtn");
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPendingScene() == "racing"; })) << server.All() << log.All();
    EXPECT_TRUE(session->Community().IsCourseLoading());
    EXPECT_TRUE(session->Room().IsInRoom());
    EXPECT_TRUE(session->IsRoomOwner());
    EXPECT_TRUE(alice->Saw("event OnStartLoading", Pump())) << alice->All();
}

TEST_F(LobbyOnlineTest, CarolFindsAlicesLockedRoomTypesItsPasswordGetsReadyAndAliceStarts)
{
    ASSERT_TRUE(server.IsRunning());
    NewGarageScene* garage = ShowCarolsGarage();
    ASSERT_NE(garage, nullptr);
    auto alice = LogInAlice();
    ASSERT_TRUE(alice->Do("create title=Locked password=abc limit=4", Pump()));
    ASSERT_TRUE(alice->Saw("event OnCreateChannelResult 1", Pump())) << alice->All();
    // A room for the first licences only, which carol's licence (3) does not enter.
    ASSERT_TRUE(server.Command("room title=Beginners licence=0-1"));

    Press("onlineRaceBtn");
    ASSERT_TRUE(PumpUntil([&] { return RowOf(u"Locked") >= 0 && RowOf(u"Beginners") >= 0; })) << server.All() << log.All();
    auto* list = Find<ChannelListWidget>("channelList");
    EXPECT_EQ(ItemText(RowOf(u"Locked"), "courseItem").substr(0, 3), u"1/4");
    EXPECT_NE(list->GetItem(RowOf(u"Locked"))->FindWidget("privateKeyImageItem")->GetBackground(), nullptr)
        << "the lock mark";

    // Out of her licence: refused here, nothing sent.
    list->SelectItem(RowOf(u"Beginners"));
    Press("joinChannelBtn");
    EXPECT_EQ(Message(), u"Your car does not fit this race room.");
    Windows()->CloseTopModal();
    Frame();

    // The locked room asks for its password; a wrong one is refused by the server.
    list->SelectItem(RowOf(u"Locked"));
    Press("joinChannelBtn");
    ASSERT_TRUE(Windows()->IsModalOpen(Find<WindowWidget>("newJoinPrivateChannelWin")));
    EXPECT_EQ(Find<LabelWidget>("joinPrivateTitleLabel")->GetText(), u"Locked");
    Find<EditWidget>("joinPrivatePasswordEdit")->SetText(u"abd");
    Press("joinPrivateOkBtn");
    ASSERT_TRUE(PumpUntil([&] { return Message() == u"The password is wrong."; })) << server.All() << log.All();
    EXPECT_EQ(server.All().find("room=2 result="), std::string::npos) << "the licence refusal sent nothing";
    while (Windows()->HasModal())
        Windows()->CloseTopModal();
    Frame();
    Press("joinChannelBtn");
    Find<EditWidget>("joinPrivatePasswordEdit")->SetText(u"abc");
    Press("joinPrivateOkBtn");
    ASSERT_TRUE(PumpUntil([&] { return Open("newChannelWin"); })) << server.All() << log.All();
    // The joiner's room stands alone, as the maker's does: no main menu or guide buttons beside it.
    EXPECT_FALSE(Open("mainMenu"));
    EXPECT_FALSE(Open("guideNoticeWin"));
    auto* room = Find<NewChannelWindow>("newChannelWin");
    ASSERT_TRUE(PumpUntil([&] { return room->GetCardText(1) == u"Carol"; })) << log.All();
    EXPECT_EQ(room->GetCardText(0), u"Alice  (host)");
    EXPECT_STREQ(room->GetStartKey(), "str_room_ready_btn");
    ASSERT_TRUE(room->IsStartEnabled());

    // Ready, and ready no more, and ready again: alice hears each.
    Press("startBtn");
    ASSERT_TRUE(alice->Saw("event OnSlotByteChanged 1 1", Pump())) << alice->All();
    ASSERT_TRUE(PumpUntil([&] { return std::string(room->GetStartKey()) == "str_room_notready"; }));
    Press("startBtn");
    ASSERT_TRUE(alice->Saw("event OnSlotByteChanged 1 0", Pump())) << alice->All();
    ASSERT_TRUE(PumpUntil([&] { return std::string(room->GetStartKey()) == "str_room_ready_btn"; }));
    Press("startBtn");
    ASSERT_TRUE(alice->Saw("event OnSlotByteChanged 1 1", Pump())) << alice->All();

    ASSERT_TRUE(alice->Do("start", Pump()));
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPendingScene() == "racing"; })) << server.All() << log.All();
}

}  // namespace

namespace {

TEST_F(LobbyOnlineTest, CarolWatchesAlicesRoomFromAnObserverSeat)
{
    ASSERT_TRUE(server.IsRunning());
    NewGarageScene* garage = ShowCarolsGarage();
    ASSERT_NE(garage, nullptr);
    auto alice = LogInAlice();
    ASSERT_TRUE(alice->Do("create title=Show limit=2", Pump()));
    ASSERT_TRUE(alice->Saw("event OnCreateChannelResult 1", Pump())) << alice->All();

    Press("onlineRaceBtn");
    ASSERT_TRUE(PumpUntil([&] { return RowOf(u"Show") >= 0; })) << server.All() << log.All();
    EXPECT_FALSE(Find<Widget>("observeChannelBtn")->IsEnabled()) << "nothing chosen yet";
    auto* list = Find<ChannelListWidget>("channelList");
    list->SelectItem(RowOf(u"Show"));
    Frame();
    DataNode select("selectChannel");
    Find<NewChannelListWindow>("newChannelListWin")->HandleAction(list, &select);
    ASSERT_TRUE(Find<Widget>("observeChannelBtn")->IsEnabled());
    Press("observeChannelBtn");
    ASSERT_TRUE(PumpUntil([&] { return Open("newChannelWin"); })) << server.All() << log.All();
    auto* room = Find<NewChannelWindow>("newChannelWin");
    ASSERT_TRUE(PumpUntil([&] { return room->GetCardText(0) == u"Alice  (host)"; })) << log.All();
    EXPECT_TRUE(session->IsObserver());
    EXPECT_FALSE(room->IsStartEnabled()) << "a watcher neither starts nor gets ready";
    EXPECT_EQ(Find<LabelWidget>("taNumOfObserverLabel")->GetText(), u"1 watching");
    // The race she starts is watched from here.
    ASSERT_TRUE(alice->Do("start", Pump()));
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPendingScene() == "racing"; })) << server.All() << log.All();
}

}  // namespace

namespace {

TEST_F(LobbyOnlineTest, TheDebugScenesLobbyButtonOpensTheSameChannelListOnline)
{
    ASSERT_TRUE(server.IsRunning());
    ASSERT_NE(ShowCarolsGarage(), nullptr);
    manager->ShowScene("debug", true);
    manager->Render();
    Scene* debug = manager->GetCurrentScene();
    ASSERT_NE(debug, nullptr);
    ASSERT_EQ(debug->GetId(), "debug");
    DataNode lobby("lobby");
    EXPECT_TRUE(debug->OnAction(nullptr, &lobby));
    Frame();
    ASSERT_TRUE(Open("newChannelListWin")) << log.All();
    EXPECT_FALSE(server.Await("packet port=channel type=1002", Pump()).empty()) << server.All();
    Press("createChannelBtn");
    Find<EditWidget>("channelTitleEdit")->SetText(u"Debug room");
    Press("createChannelOkBtn");
    ASSERT_TRUE(PumpUntil([&] { return Open("newChannelWin"); })) << server.All() << log.All();
    EXPECT_EQ(Find<NewChannelWindow>("newChannelWin")->GetCardText(0), u"Carol  (host)");
}

}  // namespace
