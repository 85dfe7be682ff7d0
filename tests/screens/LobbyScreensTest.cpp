// The lobby's channel list over the game's own UI data, against the protocol test server (a real
// process): the refresh timing, a page change while a refresh is under way, the page label of an
// empty list, the creation window's checks in their order and the rooms it asks for. The scene's
// part, handing each page to the window, is played by a listener of the test's own. The rules
// apart from the window (which licences a room admits, a new room's inputs and request) run
// without a server.

#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/TestPaths.h"

#include "core/ConfigValue.h"
#include "core/IdCatalog.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/AbuseFilter.h"
#include "net/Network.h"
#include "game/session/ConnectionListener.h"
#include "game/session/RoomListener.h"
#include "game/session/SessionListeners.h"
#include "device/InputEvent.h"
#include "screens/ChannelListWidget.h"
#include "screens/ChannelPlayerWidget.h"
#include "screens/ListItemWidget.h"
#include "screens/NewChannelListWindow.h"
#include "screens/NewChannelWindow.h"
#include "screens/PlayerListItemWidget.h"
#include "screens/RoomRules.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/TestServer.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/SpinWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace screens_test;

namespace {

// Runs LicenceAdmits over ranges held in roomValueG and roomValueH, both ends included: 2-3 turns
// levels 1 and 4 away and lets 2 and 3 in. A low end of 0 sets no limit in the cases here: 0-0
// admits level 5, and 0-1 admits level 0.
TEST(LobbyRulesTest, ARoomAdmitsTheLicencesOfItsRangeAndAnyWithoutOne)
{
    struct Case {
        std::uint32_t low, high, level;
        bool admitted;
    };
    const Case cases[] = {
        {2, 3, 1, false}, {2, 3, 2, true}, {2, 3, 3, true}, {2, 3, 4, false}, {0, 0, 5, true}, {0, 1, 0, true},
    };
    for (const Case& c : cases) {
        ChannelInfo room;
        room.roomValueG = c.low;
        room.roomValueH = c.high;
        EXPECT_EQ(LicenceAdmits(room, c.level), c.admitted) << c.low << "-" << c.high << " level " << c.level;
    }
    // The count of licences to choose from is one more than the licence given, and it stays from 1
    // to 5 in these cases: 3 gives 4, 5 gives 5 and not 6, and -3 gives 1, so the choice is not
    // empty even for a bad licence.
    EXPECT_EQ(LicenseLimitCount(0), 1);
    EXPECT_EQ(LicenseLimitCount(3), 4);
    EXPECT_EQ(LicenseLimitCount(5), 5);
    EXPECT_EQ(LicenseLimitCount(-3), 1);
}

// Each row is built so that the first failing check can be told from the later ones. The order it
// pins down is password, empty title, title of spaces, then abusive words.
TEST(LobbyRulesTest, ANewRoomsInputsAreRefusedInTheirOrder)
{
    AbuseFilter filter;
    // The filter knows this one word only, so a refusal with str_channel_abuse can come from
    // nothing else in the titles below.
    filter.AddChatWord(u"darn");
    struct Case {
        bool privateRoom;
        const char16_t* password;
        const char16_t* title;
        const char* refusal;   // null: accepted
    };
    // The first row breaks two rules at once, and only the password is named. Spaces around a
    // title are accepted, as " Room A " shows; only a title made of nothing else is refused.
    const Case cases[] = {
        {true, u"", u"", "str_pwd_required"},  // before the title is looked at
        {false, u"", u"", "str_channel_title_required"},
        {false, u"", u"   ", "str_title_cannot_compose_only_spaces"},
        {false, u"", u"a darn room", "str_channel_abuse"},
        {true, u"abc", u"a darn room", "str_channel_abuse"},
        {true, u"abc", u" Room A ", nullptr},
        {false, u"", u"Room A", nullptr},
    };
    for (const Case& c : cases) {
        RoomCreation input;
        input.privateRoom = c.privateRoom;
        input.password = c.password;
        input.title = c.title;
        const char* refusal = CheckRoomCreation(input, filter);
        // A refusal is compared as text, so it need not be the same string object. Acceptance is
        // the null pointer itself.
        if (c.refusal)
            EXPECT_STREQ(refusal, c.refusal) << std::string(Utf16ToUtf8(c.title));
        else
            EXPECT_EQ(refusal, nullptr) << std::string(Utf16ToUtf8(c.title));
    }
}

// A listener playing the garage scene's part: each page of the list goes to the window.
class ForwardingScene : public SessionListener, public ConnectionListener, public RoomListener {
public:
    void OnLoginComplete() override { loggedIn = true; }
    void OnRecv1005(std::uint32_t mode, std::uint32_t page, std::uint32_t pages, int count,
                    const ChannelInfo* entries) override
    {
        // Counted before the window is looked at, so a page is counted even while there is no
        // window to take it.
        ++pagesSeen;
        // The pointer is null until SetUp has made the window and again from TearDown on, and a
        // page arriving then is only counted.
        if (!window)
            return;
        window->OnChannelListPage(mode, page, pages, count, entries);
        // Read after the window has handled the page, so the entry records what the page left
        // behind. A page that was dropped shows as an unchanged label together with the bits still
        // pending, as in "1/1 pending=2".
        shownAfter.push_back(Utf16ToUtf8(dynamic_cast<LabelWidget*>(window->FindWidget("pageOfChannelList"))->GetText()) +
                             " pending=" + std::to_string(window->GetPending()));
    }
    void OnCreateChannelResult(std::uint32_t id) override { created = id; }

    NewChannelListWindow* window = nullptr;
    bool loggedIn = false;
    int pagesSeen = 0;
    std::vector<std::string> shownAfter;   // the page label and pending bits after each page
    // Stays 0 until a creation result arrives. The tests wait for it to leave 0, so they rely on
    // the server giving a room an id other than 0.
    std::uint32_t created = 0;
};

// Logs dave in to a server process of the test's own and opens the lobby window on the result. A
// test drives the window with Update or Act, the window sends its request, and pumping the network
// brings the answer to the session, which passes it to the scene and so back to the window. Two
// clocks are kept apart: the milliseconds given to the window's Update and the network time in
// now.
class ChannelListServerTest : public ::testing::Test, public ScreenScope {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test's body, but TearDown still runs, with only part
        // of the set-up done.
        ASSERT_TRUE(server.IsRunning());
        // The window and its grid are classes of the game, so they are registered under the names
        // the UI data uses before MakeWindow builds anything from it.
        ClassFactory::Register(map, "newChannelListWindow", &CreateInstance<Widget, NewChannelListWindow>);
        ClassFactory::Register(map, "channelListWidget", &CreateInstance<Widget, ChannelListWidget>);
        // The licences' and courses' names.
        fs::copy_file(GameSourcePath("/Asset/Data/id.g"), "Resource/Data/id.g", fs::copy_options::overwrite_existing);
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        // The session is made the receiver of the network's events before the login connection is
        // opened, and the scene is put behind it, so the login's completion reaches loggedIn.
        StartNetwork();
        SetNetEvents(GetGameSession());
        GetGameSession()->SetNullScene(&scene);
        window = MakeWindow<NewChannelListWindow>("newChannelListWindow", "newChannelListWin");
        ASSERT_NE(window, nullptr) << log.All();
        // Handed over before any list is asked for, because the scene passes over pages while it
        // has no window.
        scene.window = window;
        // dave: licence 0, the sample car of his own.
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "dave", "driver"), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return scene.loggedIn; })) << log.All() << server.All();
        // Being logged in is not enough: the tests start once the login connection has gone too,
        // so that none of its traffic mixes with the list requests.
        ASSERT_TRUE(PumpUntil([] { return GetLoginConnection() == nullptr; }));
        // The lobby is one of ordinary races unless a test sets another mode after this, as the
        // quick race test does.
        GetGameSession()->Room().SetGameMode(kGameModeRace);
        GetGameSession()->SelectCar(300, 0);
    }
    void TearDown() override
    {
        IdCatalog::Clear();
        // Taken from the scene before the windows are cleared, so a page that still comes in
        // during the clean-up is not handed on.
        scene.window = nullptr;
        hooks.GetWindowManager()->Clear();
        // The session stays the events' receiver until the network is gone; the receiver is taken
        // away only after that.
        DestroyNetwork();
        SetNetEvents(nullptr);
    }
    // Network time moves on by 10 a call, however much real time has passed, and starts from 1000.
    // Thirty calls are thus 300 units of network time.
    void Pump() { UpdateNetwork(now += 10); }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { Pump(); }, ms, std::chrono::microseconds(200));
    }
    // Sends the window an action word as one of its own buttons would, with the window itself as
    // the sender. It suits words without arguments only, and the node lives no longer than the
    // call.
    bool Act(const char* word)
    {
        DataNode action(word);
        return window->HandleAction(window, &action);
    }
    // The list requests the server has had so far.
    int ListRequests()
    {
        const std::string all = server.All();
        int count = 0;
        // The search goes on one character after each match, so every mention is counted once. The
        // server's output is kept from its start, which is why the tests compare running totals,
        // first 1 and then 2, and not differences.
        for (std::size_t at = all.find("type=1002"); at != std::string::npos; at = all.find("type=1002", at + 1))
            ++count;
        return count;
    }
    // Pumps a little, so that a request sent would have been reported.
    void Settle()
    {
        // The server is another process, so pumping alone is not enough: the pauses give it at
        // least 60 ms of real time to receive and report. Tests that expect no request call this
        // before they look.
        for (int n = 0; n < 30; ++n) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The titles of the rooms the list's items show, in item order.
    std::vector<std::u16string> Titles()
    {
        std::vector<std::u16string> titles;
        auto* list = Child<ChannelListWidget>("channelList");
        // Without a list the loop does not run and the result is empty.
        for (int n = 0; list && n < list->GetItemCount(); ++n) {
            ListItemWidget* item = list->GetItem(n);
            // An item without a room has a negative entry id and is left out. The grid keeps its
            // eight items on a page with one room, and this is what makes the count of titles the
            // count of rooms.
            if (item->GetEntryId() >= 0)
                titles.push_back(dynamic_cast<LabelWidget*>(item->FindWidget("titleItem"))->GetText());
        }
        return titles;
    }
    std::u16string PageLabel() { return dynamic_cast<LabelWidget*>(window->FindWidget("pageOfChannelList"))->GetText(); }
    // Gives null when the widget is of another type than T. Most callers use the result at once,
    // so the id and the type must match the UI data.
    template <class T>
    T* Child(const char* id)
    {
        return dynamic_cast<T*>(window->FindWidget(id));
    }

    // Declared first among the members, so the process is started before the others are made and
    // ended after them. TearDown has closed the network by then.
    TestServer server{{"--accounts", TestserverAccounts()}};
    ForwardingScene scene;
    NewChannelListWindow* window = nullptr;
    std::uint32_t now = 1000;
};

// Covers the refresh timer from the first frame on, and what a page of no rooms shows.
TEST_F(ChannelListServerTest, TheFirstRequestGoesOutOnTheFirstFrameAndTheNextAfterFiveSeconds)
{
    window->Show();
    // The room grid (a window of its own) shows with the list, every item of it.
    auto* grid = Child<ChannelListWidget>("channelList");
    ASSERT_TRUE(grid->IsShown());
    ASSERT_EQ(grid->GetItemCount(), 8);
    for (int n = 0; n < grid->GetItemCount(); ++n)
        EXPECT_TRUE(grid->GetItem(n)->IsShown()) << n;
    EXPECT_EQ(ListRequests(), 0);
    window->Update(16);
    // The server's report of the request and the arrival of its answer are separate events, so
    // each is waited for. Looking at the label after the first wait alone could be too early.
    ASSERT_TRUE(PumpUntil([&] { return ListRequests() == 1; })) << server.All();
    // An empty list: no pages, shown as the first of one.
    ASSERT_TRUE(PumpUntil([&] { return scene.pagesSeen == 1; }));
    EXPECT_EQ(PageLabel(), u"1/1");
    // The answer has taken the refresh bit away again.
    EXPECT_EQ(window->GetPending(), 0);
    // The five seconds run from the first request and not from Show: 16 and 4990 make 5006, yet
    // nothing may go out here. The 20 that follow bring the time since the request to 5010, and
    // the second request leaves.
    window->Update(4990);
    Settle();
    EXPECT_EQ(ListRequests(), 1);
    window->Update(20);
    ASSERT_TRUE(PumpUntil([&] { return ListRequests() == 2; })) << server.All();
}

// A refresh that falls due under a popup is put off, not lost.
TEST_F(ChannelListServerTest, NoRefreshGoesOutWhileAPopupIsShown)
{
    window->Show();
    window->Update(16);
    // Waits for the answer as well as the request, so nothing is still under way when the menu
    // opens and the count of 1 below is a settled one.
    ASSERT_TRUE(PumpUntil([&] { return ListRequests() == 1 && scene.pagesSeen == 1; })) << server.All();
    // A menu opens over the list: the list waits however long it stays.
    PopupMenuWindow menu;
    menu.Eval(hooks.GetById("popupMenuWindow", "channelPopup"));
    menu.Popup(100.0f, 400.0f);
    ASSERT_NE(hooks.GetWindowManager()->GetPopup(), nullptr);
    // Each of the two steps is longer than the five seconds, so a refresh is due twice over while
    // the menu is shown.
    window->Update(6000);
    window->Update(6000);
    Settle();
    EXPECT_EQ(ListRequests(), 1);
    // Gone: the next frame asks.
    hooks.GetWindowManager()->ClosePopup();
    // A single frame of 16 ms is enough, because the refresh has been due since the menu was open.
    // The five seconds do not start again when it closes.
    window->Update(16);
    ASSERT_TRUE(PumpUntil([&] { return ListRequests() == 2; })) << server.All();
}

// Two requests are put under way at once, and the order of their answers decides what may be
// shown. The pending bits are what tell the window that the first answer is out of date.
TEST_F(ChannelListServerTest, APageChangeDuringARefreshDropsTheRefreshAndShowsThePageAsked)
{
    // Nine rooms: two pages of eight.
    for (int n = 1; n <= 9; ++n)
        ASSERT_TRUE(server.Command("room title=Room" + std::to_string(n)));
    window->Show();
    window->Update(16);
    // The bit is set as soon as the request is made. Nothing is pumped between here and the page
    // change, so the answer cannot slip in between and the overlap is certain.
    EXPECT_EQ(window->GetPending(), NewChannelListWindow::kPendingRefresh);
    EXPECT_TRUE(Act("nextChannelList"));
    EXPECT_EQ(window->GetPending(), NewChannelListWindow::kPendingRefresh | NewChannelListWindow::kPendingPage);
    // The refresh's first page arrives first and is dropped; the page asked for is shown.
    ASSERT_TRUE(PumpUntil([&] { return scene.pagesSeen >= 2; })) << server.All() << log.All();
    // Exactly two entries: the indexes below need them, and a third would mean that one more
    // request had gone out.
    ASSERT_EQ(scene.shownAfter.size(), 2u);
    // Nine rooms make two pages, so a refresh that was taken would have set the label to "1/2". It
    // still says "1/1", the refresh bit is gone and the page bit, 2, is left for the answer that
    // follows.
    EXPECT_EQ(scene.shownAfter[0], "1/1 pending=2");
    EXPECT_EQ(scene.shownAfter[1], "2/2 pending=0");
    // Must hold before the first title is read below; an empty list would have none.
    ASSERT_EQ(Titles().size(), 1u);
    EXPECT_EQ(Titles()[0], u"Room9");
    // Back to the first page: eight rooms.
    EXPECT_TRUE(Act("prevChannelList"));
    ASSERT_TRUE(PumpUntil([&] { return scene.pagesSeen >= 3; })) << server.All();
    EXPECT_EQ(PageLabel(), u"1/2");
    EXPECT_EQ(Titles().size(), 8u);
}

// The checks of CheckRoomCreation seen through the window, followed by a creation that does go
// out. The second half builds on what the first leaves in the edits.
TEST_F(ChannelListServerTest, TheCreationWindowRefusesInOrderAndSendsNothingThen)
{
    window->Show();
    EXPECT_TRUE(Act("modalCreateChannelWin"));
    EXPECT_EQ(std::u16string(Child<EditWidget>("channelTitleEdit")->GetText()), u"F class race");
    // dave's licence 0: rooms from the first licence only, shown as the tutorial's.
    EXPECT_EQ(Child<SpinWidget>("entranceLimitSpin")->GetItemCount(), 1);
    EXPECT_EQ(Child<LabelWidget>("myEntranceLimit")->GetText(), u"Beginner");
    EXPECT_FALSE(Child<Widget>("channelPasswordEdit")->IsVisible());
    // Setting the field does not tell the window anything, so the action the check box would send
    // is sent by hand. The password edit appears only in answer to that action.
    Child<CheckWidget>("privateChk")->isChecked = true;
    EXPECT_TRUE(Act("privateGame"));
    EXPECT_TRUE(Child<Widget>("channelPasswordEdit")->IsVisible());
    const struct {
        const char16_t* password;
        const char16_t* title;
        const char* refusal;
    } cases[] = {
        {u"", u"", "str_pwd_required"},
        {u"abc", u"", "str_channel_title_required"},
        {u"abc", u"   ", "str_title_cannot_compose_only_spaces"},
    };
    // The log is not cleared between the rows. That works because each row expects a different
    // message.
    for (const auto& c : cases) {
        Child<EditWidget>("channelPasswordEdit")->SetText(c.password);
        Child<EditWidget>("channelTitleEdit")->SetText(c.title);
        EXPECT_FALSE(window->CreateChannel());
        EXPECT_TRUE(log.Has(std::string("NewChannelListWindow: ") + c.refusal)) << c.refusal << log.All();
    }
    // Given time to be reported first; without the wait, a creation request sent by mistake could
    // be missed.
    Settle();
    EXPECT_EQ(server.All().find("type=1007"), std::string::npos);

    // A team room: two teams and twelve players, whatever the player spin shows.
    Child<EditWidget>("channelTitleEdit")->SetText(u"Teams");
    // A count other than twelve is chosen on purpose, so that limit=12 in the request cannot have
    // come from the spin.
    Child<SpinWidget>("numPlayersSpin")->SelectValue("4");
    EXPECT_TRUE(Act("teamGame"));
    EXPECT_FALSE(Child<Widget>("numPlayersSpin")->IsVisible());
    // The password "abc" from the last refused row is still in its edit and the private box is
    // still set. That is why this creation passes the password check and why the room is private
    // at the end.
    EXPECT_TRUE(window->CreateChannel()) << log.All();
    const std::string created = server.Await("packet port=channel type=1007", [&] { Pump(); });
    EXPECT_NE(created.find("title=Teams limit=12"), std::string::npos) << created;
    // The server reports the request before its answer has come back, so the session is looked at
    // only once the room has its id.
    ASSERT_TRUE(PumpUntil([&] { return scene.created != 0; })) << server.All();
    EXPECT_EQ(GetGameSession()->GetTeamCount(), 2);
    EXPECT_TRUE(GetGameSession()->Room().IsPrivateRoom());
}

// The label has to follow the session when the car changes behind the open window.
TEST_F(ChannelListServerTest, ACarChangedWhileTheCreationWindowIsOpenIsNamedThere)
{
    window->Show();
    EXPECT_TRUE(Act("modalCreateChannelWin"));
    // A window asked for by an action opens with the next drawn frame, so one is drawn before the
    // label is read.
    hooks.GetWindowManager()->Draw();
    auto* label = Child<LabelWidget>("selectedCarLabel");
    const std::u16string before = label->GetText();
    const int turbo = IdCatalog::IdOf("car", "car.sampleTurbo");
    // An id of 0 would mean the catalogue has no such car, and the rest would compare nothing of
    // use.
    ASSERT_GT(turbo, 0);
    // The session is changed first and the window told afterwards, because the notice carries no
    // car and the window has to find it for itself.
    GetGameSession()->SelectBasicCar(static_cast<std::uint32_t>(turbo));
    window->OnCurrentCarChanged();
    EXPECT_EQ(label->GetText(), std::u16string(LookupString("car.sampleTurbo")));
    // Without this the test would also pass if the label had named that car from the start.
    EXPECT_NE(label->GetText(), before);
    // The time attack window is not shown: left alone.
    EXPECT_EQ(Child<LabelWidget>("taSelectedCarLabel")->GetText(), u"");
}

TEST_F(ChannelListServerTest, OpeningTheListPutsTheOwnDriverBackWhenNoHiredOneIsLeft)
{
    // The own driver is the permanent one, and his races are given as 0 and must not count against
    // him. The item id is kept apart from the staff id, so driver 5 is item 905 and a mix-up of
    // the two would show.
    auto member = [](int id, int races, bool permanent, bool installed) {
        StaffItem item;
        item.staffType = 1;
        item.staffId = id;
        item.itemId = 900 + id;
        item.expirations = races;
        item.permanence = permanent ? 1 : 0;
        item.isInstalled = installed ? 1 : 0;
        return item;
    };
    // In the second row driver 5 has no race left, so the permanent driver 2 takes his place and
    // the player is told. In the third there is nobody to take over, so driver 5 stays although
    // his races are used up.
    const struct {
        const char* what;
        std::vector<StaffItem> staff;
        int installed;   // the driver installed afterwards
        const char* line;
    } cases[] = {
        {"a hired driver with races left", {member(2, 0, true, false), member(5, 3, false, true)}, 5, nullptr},
        {"a hired driver's races used up", {member(5, 0, false, true), member(2, 0, true, false)}, 2,
         "NewChannelListWindow: str_change_default_driver"},
        {"no driver of one's own", {member(5, 0, false, true)}, 5, "There isn't a default driver."},
    };
    for (const auto& c : cases) {
        GetGameSession()->SetStaffAndDrivers(c.staff, {});
        // The rows share one log, so a line from the row before would otherwise count for this
        // one.
        log.Clear();
        window->Show();
        const StaffItem* driver = GetGameSession()->GetInstalledDriver();
        ASSERT_NE(driver, nullptr) << c.what;
        EXPECT_EQ(driver->staffId, c.installed) << c.what;
        if (c.line)
            EXPECT_TRUE(log.Has(c.line)) << c.what << log.All();
        else
            EXPECT_FALSE(log.Has("NewChannelListWindow: str_change_default_driver")) << c.what;
        // Hidden again so that the next row's Show is a real opening, which is when the drivers
        // are looked at.
        window->Hide();
    }
}

// The race type refuses the room here. The title is a good one, so the refusal cannot be the
// title's.
TEST_F(ChannelListServerTest, AQuickRaceLobbyMakesNoRoomHere)
{
    GetGameSession()->Room().SetGameMode(kGameModeQuickRace);
    window->Show();
    EXPECT_TRUE(Act("modalCreateChannelWin"));
    Child<EditWidget>("channelTitleEdit")->SetText(u"Mine");
    EXPECT_FALSE(window->CreateChannel());
    EXPECT_TRUE(log.Has("NewChannelListWindow: no room of this race type is made here; raceType=3")) << log.All();
    // The same wait as in the creation test: only after it does a missing request in the server's
    // output mean that none was sent.
    Settle();
    EXPECT_EQ(server.All().find("type=1007"), std::string::npos);
}

}  // namespace

namespace {

// The race room and its seat cards from the game's own definition, on the session's room model.
class RoomWindowTest : public ::testing::Test, public ScreenScope {
protected:
    // Needs no server: the tests feed the session directly through Wire and then have the window
    // show or refresh.
    void SetUp() override
    {
        ClassFactory::Register(map, "newChannelWindow", &CreateInstance<Widget, NewChannelWindow>);
        ClassFactory::Register(map, "channelListWidget", &CreateInstance<Widget, ChannelListWidget>);
        window = MakeWindow<NewChannelWindow>("newChannelWindow", "newChannelWin");
        ASSERT_NE(window, nullptr) << log.All();
        // Kept as a plain pointer, so a test class that replaces the session has to do it before
        // this runs.
        session = GetGameSession();
        session->Garage().SetPlayerName(u"Ann");
        // Making the window may already have recorded actions, and the tests want only those they
        // cause.
        hooks.actions.clear();
    }
    void TearDown() override { hooks.GetWindowManager()->Clear(); }
    // An online room of limit seats and race type: Ann in seat own, the owner in seat owner.
    void JoinRoom(int limit, int owner, int own, std::uint32_t type = kGameModeRace)
    {
        ChannelInfo info;
        info.roomId = 5;
        info.gameMode = type;
        info.playerLimit = static_cast<std::uint32_t>(limit);
        // The owner's seat comes before the own one, both counted from 0: JoinRoom(4, 0, 1) puts
        // Ann in seat 1 of a room that seat 0 owns. This only enters the room; the seats are
        // filled afterwards with UserJoined and SeatState. The session's game mode is set
        // separately by the tests that need it.
        Wire().JoinResult(1, info, owner, own, 0);
    }
    static RoomSlot Player(const char16_t* name, bool ready)
    {
        RoomSlot slot;
        slot.state = kSlotTaken;
        std::u16string text(name);
        // Copies the characters alone, without a check of the length, so a name must fit
        // slot.name. The longest used in these tests has sixteen characters.
        std::copy(text.begin(), text.end(), slot.name);
        slot.ready = ready ? 1 : 0;
        // The car whose figures the starting grid test puts into the stat cache.
        slot.carId = 101;
        return slot;
    }
    bool Saw(const std::string& action) const
    {
        return std::find(hooks.actions.begin(), hooks.actions.end(), action) != hooks.actions.end();
    }

    NewChannelWindow* window = nullptr;
    GameSession* session = nullptr;
    // What the channel server tells the session.
    ChannelFeed Wire() const { return ChannelFeed(*session); }
};

// Fixes the whole layout for a full grid: margins of 16, gaps of 8 between rows, and seat 0 in the
// lower right corner.
TEST_F(RoomWindowTest, EightSeatsShowEightCardsInFourRowsFromTheLowerRight)
{
    JoinRoom(8, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    for (int seat = 1; seat < 8; ++seat)
        Wire().SeatState(seat, static_cast<int>(kSlotOpen));
    window->Show();
    const ChannelPlayerWidget* first = window->GetCard(0);
    ASSERT_NE(first, nullptr);
    const float w = first->GetWidth(), h = first->GetHeight();
    // Cards without a width would all lie at the margins and make the positions below meaningless.
    ASSERT_GT(w, 0.0f);
    float lowest = 1e9f;
    for (int card = 0; card < 8; ++card) {
        SCOPED_TRACE(card);
        EXPECT_TRUE(window->IsCardShown(card));
        // Heights are measured upwards, so max.y is a card's top edge. Cards 6 and 7 touch the top
        // margin at height - 16, and each row below is h + 8 lower: cards 0 and 1 have 3 - 0 = 3
        // rows above them and end at height - 16 - 3 * (h + 8).
        const Rect& bounds = window->GetCard(card)->GetBounds();
        // The first card of a row on the right, the second on the left.
        EXPECT_FLOAT_EQ(bounds.min.x, card % 2 == 0 ? window->GetWidth() - 16.0f - w : 16.0f);
        // Rows from the bottom up, two cards a row.
        EXPECT_FLOAT_EQ(bounds.max.y, window->GetHeight() - 16.0f - (h + 8.0f) * static_cast<float>(3 - card / 2));
        lowest = std::min(lowest, bounds.min.y);
    }
    EXPECT_FLOAT_EQ(window->GetCard(0)->GetBounds().min.y, lowest);
    // The window has twelve cards whatever the room's size; those past the last seat are hidden,
    // not removed.
    for (int card = 8; card < 12; ++card)
        EXPECT_FALSE(window->IsCardShown(card)) << card;
    EXPECT_EQ(window->GetCard(0)->GetName(), u"Ann  (host)");
    EXPECT_TRUE(window->GetCard(0)->IsOwner());
}

TEST_F(RoomWindowTest, AnOddRoomPlacesEveryCardItShowsTheLastAloneAtTheTopRight)
{
    // The three sizes go through the same window one after the other, so cards left over from the
    // size before must not disturb the next layout.
    for (int seats : {3, 5, 11}) {
        SCOPED_TRACE(seats);
        JoinRoom(seats, 0, 0);
        Wire().UserJoined(1, 0, Player(u"Ann", true));
        for (int seat = 1; seat < seats; ++seat)
            Wire().SeatState(seat, static_cast<int>(kSlotOpen));
        window->Show();
        float highest = -1e9f;
        for (int card = 0; card < seats; ++card) {
            SCOPED_TRACE(card);
            ASSERT_TRUE(window->IsCardShown(card));
            const Rect& a = window->GetCard(card)->GetBounds();
            // Inside the window, clear of the corner where an unplaced card sits.
            EXPECT_GT(a.min.y, 0.0f);
            EXPECT_LE(a.max.y, window->GetHeight());
            // Compares a card with the earlier ones only, which covers each pair once. By then the
            // earlier cards have been found shown.
            for (int other = 0; other < card; ++other) {
                const Rect& b = window->GetCard(other)->GetBounds();
                // The comparisons are strict, so cards that merely share an edge do not count as
                // overlapping.
                const bool overlap = a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
                EXPECT_FALSE(overlap) << "card " << other;
            }
            highest = std::max(highest, a.max.y);
        }
        // With an odd number of seats the last index is even, 10 for eleven seats, and so falls
        // into the right column of the top row with nobody beside it.
        const Rect& last = window->GetCard(seats - 1)->GetBounds();
        EXPECT_FLOAT_EQ(last.max.y, highest);
        EXPECT_FLOAT_EQ(last.min.x, window->GetWidth() - 16.0f - last.Width());
        for (int card = seats; card < 12; ++card)
            EXPECT_FALSE(window->IsCardShown(card)) << card;
    }
}

TEST_F(RoomWindowTest, AFullLengthNameAndItsHostMarkFitTheirCard)
{
    // Sixteen Latin characters, the most a name has, and a long Hangul name.
    for (const char16_t* name : {u"Speedmaster_2026", u"Rallyechampion99", u"번개처럼달리는왕"}) {
        JoinRoom(4, 0, 0);
        Wire().UserJoined(1, 0, Player(name, true));
        window->Show();
        const ChannelPlayerWidget* card = window->GetCard(0);
        // The owner's card is the hard case, since the host mark is added to the name and makes
        // the text longer. Without it the fit below would prove less.
        ASSERT_TRUE(card->IsOwner());
        EXPECT_TRUE(card->NameFits()) << Utf16ToUtf8(card->GetName());
    }
    // The own-car mark, at the right of an odd seat's card and mirrored on an even one's, stays
    // clear of the name.
    for (int seat : {0, 1}) {
        const Rect& name = window->GetCard(seat)->GetNameRect();
        const Rect& mark = window->GetCard(seat)->GetMyCarRect();
        // Either order is accepted, because the mark lies on different sides of the two cards.
        // What matters is that one ends before the other begins.
        EXPECT_TRUE(name.max.x <= mark.min.x || mark.max.x <= name.min.x) << seat;
    }
}

TEST_F(RoomWindowTest, ARoomOfOneSeatShowsNoCard)
{
    JoinRoom(1, 0, 0, kGameModeTimeAttack);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    for (int card = 0; card < 12; ++card)
        EXPECT_FALSE(window->IsCardShown(card)) << card;
}

// Takes the owner's button through its conditions one at a time: another player must be there, and
// that player must be ready.
TEST_F(RoomWindowTest, TheOwnersStartWaitsForReadyPlayersAndCompany)
{
    // With no car chosen the button would be off for that reason alone, and the checks on company
    // and readiness would show nothing.
    session->SelectBasicCar(101);
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    EXPECT_FALSE(window->IsStartEnabled()) << "alone in a race of players";
    Wire().UserJoined(0, 1, Player(u"Bo", false));
    // The feed changes only the session. The window takes the change over when it is refreshed,
    // which is why a Refresh stands before each look at the button.
    window->Refresh();
    EXPECT_FALSE(window->IsStartEnabled()) << "Bo is not ready";
    EXPECT_FALSE(window->GetCard(1)->lit);
    Wire().SeatReady(1, 1);
    window->Refresh();
    EXPECT_TRUE(window->IsStartEnabled());
    EXPECT_TRUE(window->GetCard(1)->lit);
    EXPECT_STREQ(window->GetStartKey(), "str_room_start");
}

// The button of a player who is not the owner has two meanings, and only one of them needs a car.
TEST_F(RoomWindowTest, AReadyPlayerTakesItBackWithACarOutOfRange)
{
    JoinRoom(4, 0, 1);
    Wire().UserJoined(1, 0, Player(u"Bo", true));
    RoomSlot mine = Player(u"Ann", true);
    Wire().UserJoined(1, 1, mine);
    // No car chosen: getting ready would be refused, taking it back is not.
    ASSERT_EQ(session->GetSelectedCarId(), 0u);
    window->Show();
    // The player is ready, so the button offers to take that back and stays usable without a car.
    EXPECT_STREQ(window->GetStartKey(), "str_room_notready");
    EXPECT_TRUE(window->IsStartEnabled());
    Wire().SeatReady(1, 0);
    window->Refresh();
    EXPECT_STREQ(window->GetStartKey(), "str_room_ready_btn");
    EXPECT_FALSE(window->IsStartEnabled());
    // The button is off, but the call is made all the same: the window checks the car again itself
    // and logs why it refuses.
    EXPECT_FALSE(window->StartOrReady());
    EXPECT_TRUE(log.Has("NewChannelWindow: str_must_select_ch_car")) << log.All();
}

// The window's own Update runs the countdown, so the steps below are exact and do not depend on
// real time.
TEST_F(RoomWindowTest, AMatchWaitCountsTwentySecondsDownAndClosesItself)
{
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    // The reason 4 opens the waiting window and starts its countdown.
    window->OnGameStartFailed(4);
    hooks.GetWindowManager()->Draw();
    EXPECT_TRUE(hooks.GetWindowManager()->IsModalOpen(dynamic_cast<WindowWidget*>(window->FindWidget("newWaitingMatchWin"))));
    auto* counter = dynamic_cast<LabelWidget*>(window->FindWidget("waitingMatchCounterLabel"));
    // Seconds left are shown rounded up. After 16 ms the label still says 20, after 1016 it says
    // 19, and after 19516 the 484 ms left show as 1. The last 600 pass the twenty seconds at
    // 20116, and the countdown ends.
    window->Update(16);
    EXPECT_EQ(counter->GetText(), u"20");
    window->Update(1000);
    EXPECT_EQ(counter->GetText(), u"19");
    window->Update(18500);
    EXPECT_EQ(counter->GetText(), u"1");
    window->Update(600);
    EXPECT_EQ(window->GetMatchCountdown(), NewChannelWindow::kNoCountdown);
    // Closing, like opening, is looked at after a frame has been drawn.
    hooks.GetWindowManager()->Draw();
    EXPECT_FALSE(hooks.GetWindowManager()->IsModalOpen(dynamic_cast<WindowWidget*>(window->FindWidget("newWaitingMatchWin"))));
}

TEST_F(RoomWindowTest, WinRateImagesCountTheStartsNotAboveTheRate)
{
    ChannelPlayerWidget* card = window->GetCard(3);
    ASSERT_NE(card, nullptr);
    // The index is the number of starts that the rate has reached. One start lies at 0, so -5
    // gives 0 and 0 gives 1. A second lies above 29 and not above 45, and no third is met up to
    // 100.
    const struct {
        int rate, index;
    } cases[] = {{-5, 0}, {0, 1}, {29, 1}, {45, 2}, {100, 2}};
    for (const auto& c : cases) {
        card->SetWinRate(c.rate);
        EXPECT_EQ(card->GetWinRateIndex(), c.index) << c.rate;
    }
}

TEST_F(RoomWindowTest, ANamelessCardMovesButOpensNoMenu)
{
    ChannelPlayerWidget* card = window->GetCard(3);
    ASSERT_NE(card, nullptr);
    // The card without a name stands for a seat with nobody in it.
    card->Clear();
    InputEvent press;
    press.type = InputEvent::kButtonDown;
    press.button = InputEvent::kRight;
    press.x = 10.0f;
    press.y = 10.0f;
    EXPECT_FALSE(card->HandleMouse(press));
    press.button = InputEvent::kLeft;
    EXPECT_FALSE(card->HandleMouse(press));
    // "movePlayer" stays in the room window, which handles it; no menu was asked for.
    for (const std::string& action : hooks.actions)
        EXPECT_EQ(action.rfind("popupPlayer", 0), std::string::npos) << action;
    // -1 means that no seat has been remembered for a menu.
    EXPECT_EQ(window->GetPopupSeat(), -1);
    // Only the name changes before the same right press is repeated, which shows that the name
    // decides. The button has to be set again because the left one was tried last.
    card->SetName(u"Bo");
    press.button = InputEvent::kRight;
    card->HandleMouse(press);
    // The room window takes the menu request for seat 3.
    EXPECT_EQ(window->GetPopupSeat(), 3);
}

// Sends the click the whole way from the screen to the menu, where the test before hands it to the
// card directly. It would catch a menu that opens and is closed again by its own click.
TEST_F(RoomWindowTest, ARightClickOnAPlayersCardThroughTheWindowManagerOpensThePlayerMenu)
{
    JoinRoom(5, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    Wire().UserJoined(0, 1, Player(u"Bo", false));
    WindowManager* manager = hooks.GetWindowManager();
    manager->OpenWindow(window);
    manager->Draw();   // the window opens with the frame
    // The session already holds both players; the refresh after the opening brings the cards up to
    // date before they are aimed at.
    window->Refresh();
    ASSERT_TRUE(window->IsCardShown(1));
    // The middle of Bo's card on the screen.
    float ox = 0.0f, oy = 0.0f;
    // A card's bounds are relative to its parent. The parent's origin on the screen is added to
    // get the point the window manager expects.
    window->GetCard(1)->GetParentOrigin(ox, oy);
    const Vector2 centre = window->GetCard(1)->GetBounds().Center();
    InputEvent event;
    event.x = centre.x + ox;
    event.y = centre.y + oy;
    // The pointer is moved to the spot before the press, as it would be with a real mouse.
    event.type = InputEvent::kMove;
    manager->OnMouse(event);
    event.type = InputEvent::kButtonDown;
    event.button = InputEvent::kRight;
    event.clickCount = 1;
    manager->OnMouse(event);
    // As the window system sends it: the release is part of the click.
    event.type = InputEvent::kButtonUp;
    manager->OnMouse(event);
    manager->Draw();
    // Looked at after the release and one more frame, so the menu has had to survive both.
    EXPECT_EQ(window->GetPopupSeat(), 1);
    ASSERT_NE(window->GetPlayerMenu(), nullptr);
    EXPECT_EQ(manager->GetPopup(), window->GetPlayerMenu()) << log.All();
    EXPECT_TRUE(window->GetPlayerMenu()->IsShown());
    // The menu hangs from the pointer, on the screen.
    const Rect& menu = window->GetPlayerMenu()->GetBounds();
    EXPECT_FLOAT_EQ(menu.min.x, event.x);
    // Heights are measured upwards, so max.y is the menu's top edge and the menu extends down from
    // the pointer. The next check makes sure that it does not leave the screen at the bottom.
    EXPECT_FLOAT_EQ(menu.max.y, event.y);
    EXPECT_GE(menu.min.y, 0.0f);
    manager->ClosePopup();
}

// The room's starting grid, from its button: a list item per seat of the room (the rest hidden),
// each driver with his place and the power of his car as tuned; a right click on a driver opens
// the player menu at the pointer, the owner's right click on a free seat closes it.
TEST_F(RoomWindowTest, TheStartingGridListsTheRoomsSeatsAndItsRightClickActsOnTheSeat)
{
    // Without a car to build here, the car's figures from the stat cache.
    CarStat stat;
    // The id must be the one Player gives to each seat, or the grid would look up a car without
    // figures.
    stat.carId = 101;
    stat.power = 231.0f;
    SetCarStat(101, stat);
    JoinRoom(5, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    RoomSlot bo = Player(u"Bo", false);
    Wire().UserJoined(0, 1, bo);
    Wire().SeatState(2, static_cast<int>(kSlotOpen));
    WindowManager* manager = hooks.GetWindowManager();
    manager->OpenWindow(window);
    manager->Draw();
    window->Refresh();
    // The grid window is opened by its action, not shown directly, and it appears with the frame
    // drawn next.
    DataNode open("openStartGridWin");
    ASSERT_TRUE(window->HandleAction(window, &open));
    manager->Draw();
    auto* list = dynamic_cast<ChannelListWidget*>(window->FindWidget("seatList"));
    ASSERT_NE(list, nullptr) << log.All();
    ASSERT_EQ(list->GetItemCount(), 12);
    ASSERT_TRUE(window->FindWidget("startGridWin")->IsShown());
    // The list has its twelve items for any room; here the five of the room's seats are visible
    // and the other seven hidden.
    for (int seat = 0; seat < 12; ++seat)
        EXPECT_EQ(list->GetItem(seat)->IsVisible(), seat < 5) << seat;
    ListItemWidget* boItem = list->GetItem(1);
    EXPECT_EQ(dynamic_cast<LabelWidget*>(boItem->FindWidget("playerNameItem"))->GetText(), u"Bo");
    // Checked apart from the label, so a wrong figure can be told from a wrong text: 231.0 becomes
    // the whole number 231, and the item adds the unit.
    EXPECT_EQ(PlayerListItemWidget::SeatCarPower(bo), 231);
    EXPECT_EQ(dynamic_cast<LabelWidget*>(boItem->FindWidget("carPower"))->GetText(), u"231 PS");

    // A full right click on the middle of an item: move, press, release and a frame. The event is
    // returned because its position is where the menu is expected to hang.
    auto rightClick = [&](ListItemWidget* item) {
        float ox = 0.0f, oy = 0.0f;
        item->GetParentOrigin(ox, oy);
        const Vector2 centre = item->GetBounds().Center();
        InputEvent event;
        event.x = centre.x + ox;
        event.y = centre.y + oy;
        event.type = InputEvent::kMove;
        manager->OnMouse(event);
        event.type = InputEvent::kButtonDown;
        event.button = InputEvent::kRight;
        event.clickCount = 1;
        manager->OnMouse(event);
        event.type = InputEvent::kButtonUp;
        manager->OnMouse(event);
        manager->Draw();
        return event;
    };
    const InputEvent onBo = rightClick(boItem);
    EXPECT_EQ(window->GetPopupSeat(), 1);
    ASSERT_NE(window->GetPlayerMenu(), nullptr);
    EXPECT_EQ(manager->GetPopup(), window->GetPlayerMenu()) << log.All();
    EXPECT_FLOAT_EQ(window->GetPlayerMenu()->GetBounds().min.x, onBo.x);
    // The click on the free seat should start with no menu open.
    manager->ClosePopup();
    // The free seat: closed by the owner's right click, opened again by the next.
    // (offline, the seat's change is heard at once)
    session->Offline().Start();
    rightClick(list->GetItem(2));
    // The seat was set open at the start, so the first click must close it and the second, on the
    // same item, open it again.
    EXPECT_EQ(session->GetRoomSlots()[2].state, kSlotClosed);
    rightClick(list->GetItem(2));
    EXPECT_EQ(session->GetRoomSlots()[2].state, kSlotOpen);
    // Ends the offline play the test started, so that it does not go on behind the clean-up.
    session->Offline().Stop();
}

// The mark's edges swap when it is mirrored. On a card 100 wide, a mark from 70 to 90 on the odd
// seat would lie from 10 to 30 on the even one, at the same height.
TEST_F(RoomWindowTest, AnEvenSeatMirrorsTheOwnCarMark)
{
    const ChannelPlayerWidget* odd = window->GetCard(1);
    const ChannelPlayerWidget* even = window->GetCard(2);
    const float w = odd->GetWidth();
    EXPECT_FLOAT_EQ(even->GetMyCarRect().min.x, w - odd->GetMyCarRect().max.x);
    EXPECT_FLOAT_EQ(even->GetMyCarRect().max.x, w - odd->GetMyCarRect().min.x);
    EXPECT_FLOAT_EQ(even->GetMyCarRect().min.y, odd->GetMyCarRect().min.y);
}

}  // namespace

namespace {

TEST_F(RoomWindowTest, APlayerMenuForASeatOutsideThePlayerSeatsIsIgnored)
{
    // Seats 0 to 11 are player seats, so 11 is the last accepted and 12 the first refused. The
    // very long number does not fit an int and must be refused too, not be cut down to some seat
    // that exists.
    const struct {
        const char* text;
        int seat;   // the seat remembered afterwards
        bool logged;
    } cases[] = {
        {"popupPlayer 12 10 10", -1, true},
        {"popupPlayer -1 10 10", -1, true},
        {"popupPlayer 999999999999 1 1", -1, true},
        {"popupPlayer 3 10 10", 3, false},
        {"popupPlayer 11 10 10", 11, false},
    };
    for (const auto& c : cases) {
        // The text is read into a holder node: its first child is the action word, and that node's
        // first child is the seat.
        DataNode root("__none__");
        ASSERT_TRUE(root.ParseBuffer(c.text, std::strlen(c.text)));
        // Cleared because a refusal of the row before would satisfy a search for the start of the
        // message.
        log.Clear();
        window->HandleAction(window, root.FirstChild());
        if (c.seat >= 0) {
            EXPECT_EQ(window->GetPopupSeat(), c.seat) << c.text;
        }
        // The seat in the message is the text as it was written, so even the number too long for
        // an int is found in the log unchanged.
        EXPECT_EQ(log.Has(std::string("NewChannelWindow: popupPlayer for no player seat; seat=") +
                          root.FirstChild()->ChildName(0, "")),
                  c.logged)
            << c.text << log.All();
    }
}

}  // namespace

namespace {

// The menu item's enabled flag; false for an item the menu does not have.
bool MenuItemEnabled(const PopupMenuWindow* menu, const char* id)
{
    for (const PopupMenuWindow::MenuItem& item : menu->GetItems())
        if (item.id == id)
            return item.enabled;
    return false;
}

TEST_F(RoomWindowTest, TheMenuOnOnesOwnCardHoldsNoWhisperFriendMuteNorOwnerPowers)
{
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    Wire().UserJoined(0, 1, Player(u"Bo", false));
    window->Show();
    // Fetched once and used for all the rows: the same menu serves each card, and opening it for a
    // seat only sets its items' flags anew.
    const PopupMenuWindow* menu = window->GetPlayerMenu();
    ASSERT_NE(menu, nullptr) << "the registered channelPopup";
    struct Case {
        const char* what;
        int owner;   // the room owner's seat; Ann sits in seat 0
        int seat;
        bool whisper, kick;
    };
    // Two separate questions decide the flags. Whisper, friend and mute need the card to be
    // somebody else's; kick and ban need that and Ann as the owner as well.
    const Case cases[] = {
        {"the owner on her own card", 0, 0, false, false},
        {"the owner on another player's card", 0, 1, true, true},
        {"a member on another player's card", 1, 1, true, false},
        {"a member on her own card", 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JoinRoom(4, c.owner, 0);
        Wire().UserJoined(1, 0, Player(u"Ann", true));
        Wire().UserJoined(0, 1, Player(u"Bo", false));
        DataNode action("popupPlayer");
        // The seat is followed by the pointer's position, in the order the card's own request
        // uses.
        action.ParseTextf("%d 100 200", c.seat);
        EXPECT_TRUE(window->HandleAction(window, &action));
        EXPECT_EQ(window->GetPopupSeat(), c.seat);
        EXPECT_TRUE(MenuItemEnabled(menu, "playerInfo"));
        for (const char* id : {"whisper", "addFriend", "addMute"})
            EXPECT_EQ(MenuItemEnabled(menu, id), c.whisper) << id;
        for (const char* id : {"kick", "ban"})
            EXPECT_EQ(MenuItemEnabled(menu, id), c.kick) << id;
        EXPECT_FALSE(MenuItemEnabled(menu, "changeChOwner")) << "no request passes the room on";
        hooks.GetWindowManager()->ClosePopup();
    }
    // A word the menu does not know still counts as handled, so it is not passed on, and it leaves
    // a line in the log.
    DataNode unknown("popupMessage");
    unknown.ParseText("dance");
    EXPECT_TRUE(window->HandleAction(window, &unknown));
    EXPECT_TRUE(log.Has("unknown popup message dance")) << log.All();
}

TEST_F(RoomWindowTest, TheQuickRacesSettingsShowTheSessionsOpponentsAndSetThem)
{
    // Set before the window is shown, since it is the session's number that the spin must take
    // over and not the other way round.
    session->SetAiCount(3);
    session->Room().SetGameMode(kGameModeQuickRace);
    JoinRoom(4, 0, 0, kGameModeQuickRace);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    auto* spin = dynamic_cast<SpinWidget*>(window->FindWidget("numAIsSpin"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetItemCount(), 11);
    EXPECT_STREQ(spin->GetItemValue(spin->GetSelection()), "3");
    EXPECT_TRUE(dynamic_cast<WindowWidget*>(window->FindWidget("normalRaceSettingsWin"))->IsVisible());
    EXPECT_FALSE(dynamic_cast<WindowWidget*>(window->FindWidget("itemSettingsWin"))->IsVisible());
    // SelectValue stands for the player's turn of the spin. The action that goes with it is sent
    // by hand, with the spin as its sender, and only then is the session's number checked.
    spin->SelectValue("5");
    DataNode change("changeNumAIs");
    EXPECT_TRUE(window->HandleAction(spin, &change));
    EXPECT_EQ(session->Offline().GetAiCount(), 5u);
}

TEST_F(RoomWindowTest, DrivingAidsFromTheSpinsBecomeSettingsAndTheSessions)
{
    session->Room().SetGameMode(kGameModeQuickRace);
    JoinRoom(4, 0, 0, kGameModeQuickRace);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    // The four spins here are those of the quick race; the other race types have a set of their
    // own.
    dynamic_cast<SpinWidget*>(window->FindWidget("tractionControlSpin"))->SelectValue("2");
    dynamic_cast<SpinWidget*>(window->FindWidget("autoShiftSpin"))->SelectValue("on");
    dynamic_cast<SpinWidget*>(window->FindWidget("absSpin"))->SelectValue("off");
    dynamic_cast<SpinWidget*>(window->FindWidget("steerAidSpin"))->SelectValue("1");
    // Reads the spins and writes each choice twice: to the session, where "on" and "off" become 1
    // and 0, and to the settings, where they are true and false.
    window->ApplyDrivingAids();
    const DrivingAids& aids = session->GetDrivingAids();
    EXPECT_EQ(aids.tractionControl, 2);
    EXPECT_EQ(aids.autoshift, 1);
    EXPECT_EQ(aids.abs, 0);
    EXPECT_EQ(aids.steerAid, 1);
    EXPECT_EQ(aids.stabilityControl, 0);
    EXPECT_EQ(GetConfigValue("tractionControl")->GetInt(), 2);
    EXPECT_TRUE(GetConfigValue("autoshift")->GetBool());
    EXPECT_FALSE(GetConfigValue("abs")->GetBool());
    EXPECT_EQ(GetConfigValue("steerAid")->GetInt(), 1);
}

// Owned consumables: two boosters (36/5), one of kind 38 (id 7), three of kind 39 (id 9).
void OwnItems(GameSession* session)
{
    // The spins name an item by a letter for its kind and the part's id, so these three appear as
    // B5, G7 and T9. N0 stands for an empty slot.
    std::vector<OwnedPart> parts(3);
    parts[0].itemId = 1;
    parts[0].partType = 36;
    parts[0].partId = 5;
    // Holds how many of the item are owned.
    parts[0].flag = 2;
    parts[1].itemId = 2;
    parts[1].partType = 38;
    parts[1].partId = 7;
    parts[1].flag = 1;
    parts[2].itemId = 3;
    parts[2].partType = 39;
    parts[2].partId = 9;
    parts[2].flag = 3;
    session->Garage().SetOwnedParts(parts);
}

// A missing spin gives an empty list, which no expectation for an offered choice would match.
std::vector<std::string> SpinValues(Widget* window, const char* id)
{
    std::vector<std::string> values;
    auto* spin = dynamic_cast<SpinWidget*>(window->FindWidget(id));
    for (int n = 0; spin && n < spin->GetItemCount(); ++n)
        values.push_back(spin->GetItemValue(n));
    return values;
}

std::string SpinValue(Widget* window, const char* id)
{
    auto* spin = dynamic_cast<SpinWidget*>(window->FindWidget(id));
    // Gives an empty text both for a missing spin and for one with nothing selected. An empty slot
    // reads "N0", so the two are not confused.
    return spin && spin->GetSelection() >= 0 ? spin->GetItemValue(spin->GetSelection()) : "";
}

TEST_F(RoomWindowTest, ItemSpinsOfferTheOwnedItemsOneKindASlot)
{
    OwnItems(session);
    struct Case {
        const char* what;
        bool booster;               // room flag D
        const char* stored1;        // null: nothing stored
        const char* stored2;
        const char* shown1;
        const char* shown2;
        std::vector<std::string> offered1;
    };
    // A kind taken by one slot is not offered in the other: with T9 in the second, the first
    // offers N0, B5 and G7. A stored choice that cannot stand becomes N0, as G5 does when only G7
    // is owned. In the last row the stored B5 falls away because the room allows no boosters, and
    // G7 is held by the second slot.
    const Case cases[] = {
        {"no boosters in this room", false, nullptr, nullptr, "N0", "N0", {"N0", "G7", "T9"}},
        {"boosters allowed", true, nullptr, nullptr, "N0", "N0", {"N0", "B5", "G7", "T9"}},
        {"a kind no longer owned", true, "G5", "T9", "N0", "T9", {"N0", "B5", "G7"}},
        {"one kind in both slots keeps the first", true, "T9", "T9", "T9", "N0", {"N0", "B5", "G7", "T9"}},
        {"no item at all", true, "Q!", "7", "N0", "N0", {"N0", "B5", "G7", "T9"}},
        {"the booster where none is allowed", false, "B5", "G7", "N0", "G7", {"N0", "T9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelInfo info;
        info.roomId = 5;
        info.gameMode = kGameModeRace;
        info.playerLimit = 4;
        info.roomFlagD = c.booster ? 1 : 0;
        Wire().JoinResult(1, info, 0, 0, 0);
        Wire().UserJoined(1, 0, Player(u"Ann", true));
        // Wipes the choices of the row before, so a row that stores nothing really starts without
        // any.
        ClearConfigValues();
        if (c.stored1)
            GetConfigValue("itemSlot1")->SetString(c.stored1);
        if (c.stored2)
            GetConfigValue("itemSlot2")->SetString(c.stored2);
        window->Show();
        EXPECT_EQ(SpinValue(window, "itemSlot1Spin"), c.shown1);
        EXPECT_EQ(SpinValue(window, "itemSlot2Spin"), c.shown2);
        EXPECT_EQ(SpinValues(window, "itemSlot1Spin"), c.offered1);
        // The stored choices are taken over when the window opens, so each row needs an opening of
        // its own.
        window->Hide();
    }
    EXPECT_TRUE(log.Has("NewChannelWindow: an item choice that is no item; itemSlot1=Q!")) << log.All();
    // The description is that of the last row, where the room allows no boosters.
    EXPECT_EQ(LookupString("str_use_item_except_nitro"),
              std::u16string(dynamic_cast<LabelWidget*>(window->FindWidget("itemSlotDesc"))->GetText()));
}

TEST_F(RoomWindowTest, ChoosingAnItemTakesItsKindOutOfTheOtherSlot)
{
    OwnItems(session);
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    auto* first = dynamic_cast<SpinWidget*>(window->FindWidget("itemSlot1Spin"));
    first->SelectValue("G7");
    // Slots are counted from 1. The call saves the new choice and builds the other slot's list
    // again without that kind.
    window->OnItemSlotChanged(1);
    EXPECT_STREQ(GetConfigValue("itemSlot1")->GetString(), "G7");
    const std::vector<std::string> second = SpinValues(window, "itemSlot2Spin");
    EXPECT_EQ(std::count(second.begin(), second.end(), "G7"), 0);
    // Only the chosen kind goes; the others must still be offered, and once each.
    EXPECT_EQ(std::count(second.begin(), second.end(), "T9"), 1);
    window->OnItemSlotChanged(3);   // no such slot: nothing changes
    EXPECT_STREQ(GetConfigValue("itemSlot1")->GetString(), "G7");
}

TEST_F(RoomWindowTest, TheOwnerReadsTheRaceLengthFromTheSpinOthersFromTheLabel)
{
    // The game's data: the race stages of lap.g.
    CreateDataRoot(GameRunPath("/Resource/Data"));
    // The session was made before this data root existed, so the stages are read now, and before
    // the window is shown.
    session->LoadLapFactors();
    // A failed assertion leaves the test at once. The destructor takes the data root down on that
    // way out too.
    struct DataScope {
        ~DataScope() { DestroyDataRoot(); }
    } data;
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    auto* spin = dynamic_cast<SpinWidget*>(window->FindWidget("currentLapsSpin"));
    auto* label = dynamic_cast<LabelWidget*>(window->FindWidget("currentLapsLabel"));
    ASSERT_EQ(spin->GetItemCount(), session->GetStageCount());
    ASSERT_GT(spin->GetItemCount(), 0) << "the stages of lap.g";
    EXPECT_EQ(spin->FindItemByText(u"1"), 0) << "stages counted from 1";
    EXPECT_TRUE(spin->IsVisible());
    EXPECT_FALSE(label->IsVisible()) << "the owner has the spin";
    // Shows that the session's current stage was among the spin's items when the window selected
    // it.
    EXPECT_FALSE(log.HasPrefix("SpinWidget(currentLapsSpin) has no item")) << log.All();
    // Bo's room: the label says the laps.
    JoinRoom(4, 1, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    Wire().UserJoined(0, 1, Player(u"Bo", true));
    window->Refresh();
    // The owner and the others see one or the other, never both: the spin goes as the label comes.
    EXPECT_FALSE(spin->IsVisible());
    EXPECT_TRUE(label->IsVisible());
    EXPECT_EQ(label->GetText(), Utf8ToUtf16(std::to_string(session->GetLapCount())) + u" " + LookupString("str_num_laps"));
}

TEST_F(RoomWindowTest, AnOpenSeatsCardHasItsOwnLookAndATakenOneTheNormal)
{
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    Wire().SeatState(1, static_cast<int>(kSlotOpen));
    window->Show();
    const ChannelPlayerWidget* open = window->GetCard(1);
    ASSERT_TRUE(window->IsCardShown(1));
    // The look is kept as a pointer and compared by identity after Bo has taken the seat. The last
    // check makes sure that the difference is not simply a card without any background.
    WidgetDrawable* openLook = open->GetBackground();
    ASSERT_NE(openLook, nullptr);
    Wire().UserJoined(0, 1, Player(u"Bo", false));
    window->Refresh();
    EXPECT_NE(window->GetCard(1)->GetBackground(), openLook);
    EXPECT_NE(window->GetCard(1)->GetBackground(), nullptr);
}

}  // namespace

namespace {

TEST_F(RoomWindowTest, ATimeAttacksGhostIsTheCarsBestUntilChosenOtherwise)
{
    // The value 2 is the car's best, the last of the choices tried below.
    EXPECT_EQ(session->GetTestDriveStatus(), 2u) << "set when the window was made";
    session->Room().SetGameMode(kGameModeTimeAttack);
    JoinRoom(1, 0, 0, kGameModeTimeAttack);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    EXPECT_TRUE(dynamic_cast<WindowWidget*>(window->FindWidget("timeAttackRaceSettingsWin"))->IsVisible());
    auto* spin = dynamic_cast<SpinWidget*>(window->FindWidget("raceReplayNameSpin"));
    struct Case {
        const char* value;
        std::uint32_t mode;
    };
    // The order matters: starting from 2, the steps lead to 1, 0 and back to 2, so each one has to
    // change the value to pass.
    for (const Case& c : {Case{"myBest", 1}, Case{"none", 0}, Case{"carBest", 2}}) {
        spin->SelectValue(c.value);
        DataNode change("changeRaceReplay");
        EXPECT_TRUE(window->HandleAction(spin, &change));
        EXPECT_EQ(session->GetTestDriveStatus(), c.mode) << c.value;
    }
}

TEST_F(RoomWindowTest, ARecordsAnswerShowsAsManyRowsAsItHolds)
{
    JoinRoom(1, 0, 0, kGameModeTimeAttack);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    RaceRecord records[3];
    const char16_t* names[3] = {u"Ann", u"Bo", u"Cy"};
    for (int n = 0; n < 3; ++n) {
        // Gives 61000, 62000 and 63000, in rising order with the best first.
        records[n].first = static_cast<std::uint32_t>(61000 + n * 1000);
        std::u16string name(names[n]);
        std::copy(name.begin(), name.end(), records[n].name);
    }
    auto shown = [&](int n) {
        return window->FindWidget("bestDriver" + std::to_string(n))->IsVisible();
    };
    // The array holds three records but the count says one, so rows beyond the count must stay
    // hidden even though there is data for them.
    window->ShowBestRecords(60500, 1, records);
    hooks.GetWindowManager()->Draw();
    EXPECT_TRUE(hooks.GetWindowManager()->IsModalOpen(dynamic_cast<WindowWidget*>(window->FindWidget("chBestRecordsWin"))));
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_EQ(dynamic_cast<LabelWidget*>(window->FindWidget("bname0"))->GetText(), u"Ann");
    EXPECT_FALSE(dynamic_cast<LabelWidget*>(window->FindWidget("bmyrecord"))->GetText().empty());
    hooks.GetWindowManager()->CloseTopModal();
    // More rows than before, so the two hidden by the first answer must come back. An own record
    // of 0 means that there is none and leaves its label empty.
    window->ShowBestRecords(0, 3, records);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(1));
    EXPECT_TRUE(shown(2));
    EXPECT_EQ(dynamic_cast<LabelWidget*>(window->FindWidget("bname2"))->GetText(), u"Cy");
    EXPECT_TRUE(dynamic_cast<LabelWidget*>(window->FindWidget("bmyrecord"))->GetText().empty()) << "no own record";
}

}  // namespace

namespace {

// --- The settings of each race type, and what a ready player may no longer change ------------------

TEST_F(RoomWindowTest, TheTimeAttackAndTheOnlineRaceTakeTheAidsFromTheirOwnSpins)
{
    struct Case {
        std::uint32_t type;
        const char* settings;   // the window holding the race type's aid spins
    };
    // The two settings windows hold spins of the same names, and the race type decides which set
    // counts.
    for (const Case& c : {Case{kGameModeTimeAttack, "timeAttackRaceSettingsWin"}, Case{kGameModeRace, "itemSettingsWin"}}) {
        session->Room().SetGameMode(c.type);
        JoinRoom(4, 0, 0, c.type);
        Wire().UserJoined(1, 0, Player(u"Ann", true));
        // Starting values that differ from those chosen below, so aids that were never applied
        // cannot pass for the new ones.
        DrivingAids start;
        start.tractionControl = 1;
        start.autoshift = 1;
        start.abs = 1;
        start.steerAid = 0;
        session->SetDrivingAids(start);
        window->Show();
        Widget* settings = window->FindWidget(c.settings);
        ASSERT_NE(settings, nullptr) << c.settings;
        EXPECT_TRUE(settings->IsVisible()) << c.settings;
        // The spins show the session's aids when the room opens.
        EXPECT_EQ(SpinValue(settings, "taTractionControlSpin"), "1") << c.settings;
        EXPECT_EQ(SpinValue(settings, "taAbsSpin"), "on") << c.settings;
        // Looked up under the settings window and not from the room window, where the same id
        // could lead to the other race type's spin.
        dynamic_cast<SpinWidget*>(settings->FindWidget("taTractionControlSpin"))->SelectValue("3");
        dynamic_cast<SpinWidget*>(settings->FindWidget("taAutoShiftSpin"))->SelectValue("off");
        dynamic_cast<SpinWidget*>(settings->FindWidget("taAbsSpin"))->SelectValue("off");
        dynamic_cast<SpinWidget*>(settings->FindWidget("taSteerAidSpin"))->SelectValue("2");
        window->ApplyDrivingAids();
        const DrivingAids& aids = session->GetDrivingAids();
        EXPECT_EQ(aids.tractionControl, 3) << c.settings;
        EXPECT_EQ(aids.autoshift, 0) << c.settings;
        EXPECT_EQ(aids.abs, 0) << c.settings;
        EXPECT_EQ(aids.steerAid, 2) << c.settings;
        window->Hide();
    }
}

TEST_F(RoomWindowTest, AReadyPlayerCannotChangeAidsItemsShopOrGhostTheOwnerAlways)
{
    // Ann sits in seat 1 and Bo owns the room from seat 0, so she is an ordinary player until the
    // last step.
    JoinRoom(4, 0, 1);
    Wire().UserJoined(1, 0, Player(u"Bo", true));
    Wire().UserJoined(1, 1, Player(u"Ann", false));
    window->Show();
    // Taken from the settings of several race types. The lock applies to each of them, whether or
    // not its window is the one shown.
    const char* const locked[] = {"itemSlot1Spin", "itemSlot2Spin", "buyItemBtn", "raceReplayNameSpin",
                                  "taTractionControlSpin", "taAbsSpin", "tractionControlSpin", "steerAidSpin"};
    for (const char* id : locked) {
        // Stops the test for a missing widget, so the later loops can use the pointers without
        // looking again.
        ASSERT_NE(window->FindWidget(id), nullptr) << id;
        EXPECT_TRUE(window->FindWidget(id)->IsEnabled()) << id << " before ready";
    }
    Wire().SeatReady(1, 1);
    window->Refresh();
    for (const char* id : locked)
        EXPECT_FALSE(window->FindWidget(id)->IsEnabled()) << id << " while ready";
    Wire().SeatReady(1, 0);
    window->Refresh();
    for (const char* id : locked)
        EXPECT_TRUE(window->FindWidget(id)->IsEnabled()) << id << " ready taken back";
    // The owner's seat is always ready, and the owner may change everything.
    Wire().Owner(1);
    window->Refresh();
    for (const char* id : locked)
        EXPECT_TRUE(window->FindWidget(id)->IsEnabled()) << id << " as the owner";
}

// The choice of rivals is put off by one frame, so that the indicator is really seen before the
// work begins.
TEST_F(RoomWindowTest, TheRivalsCarsChoiceShowsTheIndicatorOneFrameBeforeTheChoice)
{
    session->Room().SetGameMode(kGameModeQuickRace);
    session->SetAiCarLimit(1);
    JoinRoom(4, 0, 0, kGameModeQuickRace);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window->Show();
    auto* spin = dynamic_cast<SpinWidget*>(window->FindWidget("aiCarLimitSpin"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(SpinValue(window, "aiCarLimitSpin"), "1");
    Widget* loading = window->FindWidget("aiLoading");
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->IsVisible());
    spin->SelectValue("3");
    DataNode change("changeAiCarLimit");
    EXPECT_TRUE(window->HandleAction(spin, &change));
    // The new limit reaches the session at once; it is only the choice of the cars that waits.
    EXPECT_EQ(session->Offline().GetAiCarLimit(), 3u);
    EXPECT_TRUE(loading->IsVisible());
    // Each call stands for one drawn frame. The first shows the indicator, and it is gone by the
    // end of the second.
    window->DrawContent();
    EXPECT_TRUE(loading->IsVisible()) << "on screen for the first frame";
    window->DrawContent();
    EXPECT_FALSE(loading->IsVisible()) << "gone once the rivals are chosen";
    // The opponents' count shows it too.
    DataNode count("changeNumAIs");
    EXPECT_TRUE(window->HandleAction(spin, &count));
    EXPECT_TRUE(loading->IsVisible());
}

// A room on the lobby tests' courses: harbour, random, twin and pines.
class RandomCourseRoomTest : public RoomWindowTest {
protected:
    // The order counts: the courses' files, the catalogue and the data root must be in place
    // before the session is made, and the new session before the base class stores its pointer and
    // builds the window on it.
    void SetUp() override
    {
        for (const char* file : {"id.g", "course.g"})
            fs::copy_file(fs::path(GameSourcePath("/tests/net/data/lobby/Data")) / file, fs::path("Resource/Data") / file,
                          fs::copy_options::overwrite_existing);
        IdCatalog::Load("Data/id.g");
        CreateDataRoot("Resource/Data");
        // The session reads the courses when it is made.
        DestroyGameSession();
        CreateGameSession(nullptr, 0);
        RoomWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The windows go first, while the catalogue they take names from is still loaded.
        RoomWindowTest::TearDown();
        IdCatalog::Clear();
        // Removed so that tests run later in the same folder do not find these courses.
        for (const char* file : {"id.g", "course.g"})
            fs::remove(fs::path("Resource/Data") / file);
    }
};

TEST_F(RandomCourseRoomTest, TheOwnersStartOnTheRandomCourseRacesADrawnCourseAndComesBackToIt)
{
    session->Room().SetGameMode(kGameModeTimeAttack);
    JoinRoom(1, 0, 0, kGameModeTimeAttack);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    session->SelectBasicCar(7);
    // Course 4 is the random one of these courses, the one the room must come back to.
    session->Room().SetCourse(4, 0, 1);
    // The cycle the draw is made from is built again after the course has been set and before the
    // start.
    session->Room().RebuildCourseCycle(true, 0);
    window->Show();
    ASSERT_TRUE(window->IsStartEnabled());
    // The start itself makes the draw, so the course is read straight after it. It must be one of
    // the real courses 1 to 3 and not the random entry 4.
    ASSERT_TRUE(window->StartOrReady());
    const std::uint32_t drawn = session->GetCourseId();
    EXPECT_TRUE(drawn == 1 || drawn == 2 || drawn == 3) << drawn;
    // Back in the garage after the race: the room stands on the random course again.
    window->ResetPlayedRandomCourse();
    EXPECT_EQ(session->GetCourseId(), 4u);
}

// Which course will be driven is not known before the start, so nothing that belongs to a single
// course may be shown or asked for.
TEST_F(RandomCourseRoomTest, TheRandomCourseShowsNoDifficultyLengthOrLapsAndAsksNoRecords)
{
    session->Room().SetGameMode(kGameModeTimeAttack);
    JoinRoom(1, 0, 0, kGameModeTimeAttack);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    session->Room().SetCourse(4, 0, 1);
    window->Show();
    EXPECT_TRUE(dynamic_cast<LabelWidget*>(window->FindWidget("courseDifficultyLabel"))->GetText().empty());
    EXPECT_TRUE(dynamic_cast<LabelWidget*>(window->FindWidget("courseLengthLabel"))->GetText().empty());
    EXPECT_FALSE(window->FindWidget("numLapInfoLabel")->IsVisible());
    DataNode records("getRecords");
    // The request counts as handled, yet no records window opens for it.
    EXPECT_TRUE(window->HandleAction(window, &records));
    EXPECT_FALSE(hooks.GetWindowManager()->IsModalOpen(dynamic_cast<WindowWidget*>(window->FindWidget("chBestRecordsWin"))));
}

}  // namespace
