// The lobby's item grids: where a list places its items, which item types it makes, how the
// selection follows a room from page to page and the keyboard through the items, what an empty
// item looks like, and the seat items of a room with their menus. The lists are made from small
// definitions of the test's own over the game's UI data (the looks it registers).

#include "tests/screens/ScreensTestSupport.h"

#include "screens/ChannelListItemWidget.h"
#include "screens/ChannelListWidget.h"
#include "screens/PlayerListItemWidget.h"
#include "screens/RoomRules.h"
#include "device/InputEvent.h"
#include "tests/support/ChannelFeed.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// A channel item's children, the three marks with the looks they show when on.
constexpr const char* kChannelItem =
    "listItem\n"
    "    defaultItem ( listItemDef ( normal ( color \"#101010FF\" ), over ( color \"#202020FF\" ) ) )\n"
    "    backgroundItem ( listItemDef ( normal ( color \"#000000FF\" ), over ( color \"#000000FF\" ), select ( color \"#000000FF\" ) ) )\n"
    "    normalItem ( listItemDef ( normal ( color \"#111111FF\" ), over ( color \"#222222FF\" ), select ( color \"#333333FF\" ) ) )\n"
    "    unlimited ( listItemDef ( normal ( color \"#441111FF\" ), over ( color \"#442222FF\" ), select ( color \"#443333FF\" ) ) )\n"
    "    execiseItem ( listItemDef ( normal ( color \"#114411FF\" ), over ( color \"#224422FF\" ), select ( color \"#334433FF\" ) ) )\n"
    "    label ( id titleItem, bounds ( x 0, y 20, width 100, height 20 ), text \"\" )\n"
    "    label ( id courseItem, bounds ( x 0, y 0, width 100, height 20 ), text \"\" )\n"
    "    label ( id privateKeyImageItem, bounds ( x 180, y 20, width 10, height 10 ), text \"\", background ( color \"#FFFF00FF\" ) )\n"
    "    label ( id boosterImageItem, bounds ( x 180, y 10, width 10, height 10 ), text \"\", background ( color \"#00FFFFFF\" ) )\n"
    "    label ( id teamImageItem, bounds ( x 180, y 0, width 10, height 10 ), text \"\", background ( color \"#FF00FFFF\" ) )\n";

// Each test here builds a list with MakeList, puts a page of rooms into the game session with
// ShowRooms, and then has the list take the page over through Reset or RefreshById. What the list
// sends on is read back from hooks.actions, and what it complains about from log, both of which
// come with ScreenScope. Feeding the session does not by itself redraw the items, so the order
// page first, Reset second matters in the tests that look at item contents.
class ChannelListWidgetTest : public ::testing::Test, public ScreenScope {
protected:
    // A list of the given geometry and item type over the channel item above.
    std::unique_ptr<ChannelListWidget> MakeList(float width, float height, float itemW, float itemH, float margin,
                                                float gap, const char* type = "channel")
    {
        char text[512];
        // The one margin serves all four sides and the one gap both directions, so a test's
        // expected places follow from six numbers. The buffer is fixed, and snprintf cuts off what
        // does not fit, so a longer definition needs a larger buffer.
        std::snprintf(text, sizeof text,
                      "channelListWidget\n"
                      "    bounds ( x 0, y 0, width %g, height %g )\n"
                      "    itemType %s\n"
                      "    size ( x %g, y %g )\n"
                      "    margin ( left %g, right %g, top %g, bottom %g, columnGab %g, rowGab %g )\n"
                      "    selectAction ( selectChannel )\n",
                      width, height, type, itemW, itemH, margin, margin, margin, margin, gap, gap);
        definition = std::make_unique<DataNode>("ui");
        // The item goes in one level deeper, which makes it a child of the list and not a sibling.
        // The check is an EXPECT because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns the list.
        EXPECT_TRUE(definition->ParseText((std::string(text) + "    " + IndentedItem()).c_str()));
        auto list = std::make_unique<ChannelListWidget>();
        // The tree's root is the plain "ui" node; the list's own definition is its first child.
        list->Eval(definition->FirstChild());
        return list;
    }
    // Shifts the channel item's lines four spaces to the right, except the first, whose indent
    // MakeList puts in front. The constant itself can so stay written from the left edge.
    static std::string IndentedItem()
    {
        std::string item;
        for (const char* c = kChannelItem; *c; ++c) {
            item += *c;
            // The look ahead at c[1] keeps the last newline from being followed by four stray
            // spaces.
            if (*c == '\n' && c[1])
                item += "    ";
        }
        return item;
    }
    // The session's page of rooms, by id.
    void ShowRooms(const std::vector<std::uint32_t>& ids)
    {
        // The vector value-initialises its rooms, so a field not set below keeps its default.
        std::vector<ChannelInfo> rooms(ids.size());
        for (std::size_t n = 0; n < ids.size(); ++n) {
            rooms[n].roomId = ids[n];
            // Rooms made here come out as enabled items. A room left at its defaults does not, as
            // the third room of ARoomsMarksAndLooksFollowItsFlags shows.
            rooms[n].firstFlag = 1;
            rooms[n].playerLimit = 4;
            const std::u16string title = u"Room" + Utf8ToUtf16(std::to_string(ids[n]));
            // Copies the characters without a terminator, so the title ends where the untouched
            // rest of the field begins. Ids should stay short enough for "Room" plus the digits to
            // fit the field.
            std::copy(title.begin(), title.end(), rooms[n].title);
        }
        // With no ids this sends a count of 0, and data() may then be null; the count alone says
        // that the page is empty.
        ChannelFeed(*GetGameSession()).ChannelList(1, 0, 1, static_cast<int>(rooms.size()), rooms.data());
    }
    // Counts the "selectChannel" actions since the test began, as nothing here clears
    // hooks.actions. Expected values are therefore running totals: a second 1 means that no
    // further action was sent.
    int Selections() const
    {
        int n = 0;
        for (const std::string& action : hooks.actions)
            n += action == "selectChannel";
        return n;
    }

    // The tree the current list was made from. It lives in the fixture so that it outlasts a list
    // held by a test body, but the next MakeList call replaces and frees it, so a test should be
    // done with one list before it makes another.
    std::unique_ptr<DataNode> definition;
};

TEST_F(ChannelListWidgetTest, ItemsFillColumnsTopDownThenColumnByColumn)
{
    // Inside the margins there are 410 by 180 units. Two columns take 200 + 5 + 200 = 405 and four
    // rows take 4 * 40 + 3 * 5 = 175, which gives the 8 items; a third column or a fifth row would
    // not fit.
    auto list = MakeList(430, 200, 200, 40, 10, 5);
    // This has to stop the test, because the loop below reaches for items up to index 7.
    ASSERT_EQ(list->GetItemCount(), 8) << log.All();
    struct Case {
        int item;
        Rect bounds;
    };
    // The y axis points up, so item 0 touches the top margin: 200 - 10 = 190 down to 150. Each
    // further row is 40 + 5 = 45 lower, which puts item 3 at 150 - 135 = 15. Item 4 opens the
    // second column at x = 10 + 200 + 5 = 215.
    const Case cases[] = {
        {0, Rect(10, 150, 210, 190)},
        {1, Rect(10, 105, 210, 145)},
        {3, Rect(10, 15, 210, 55)},
        {4, Rect(215, 150, 415, 190)},
        {7, Rect(215, 15, 415, 55)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const Rect& bounds = list->GetItem(c.item)->GetBounds();
        EXPECT_FLOAT_EQ(bounds.min.x, c.bounds.min.x);
        EXPECT_FLOAT_EQ(bounds.min.y, c.bounds.min.y);
        EXPECT_FLOAT_EQ(bounds.max.x, c.bounds.max.x);
        EXPECT_FLOAT_EQ(bounds.max.y, c.bounds.max.y);
    }
}

TEST_F(ChannelListWidgetTest, AListThatCannotPlaceItemsMakesNoneAndSaysWhy)
{
    struct Case {
        const char* what;
        float itemW, itemH, gap;
        const char* type;
        const char* line;
    };
    // In the last two cases the step from one row to the next is zero, 0 + 0 and 10 - 10, so
    // filling a column would never come to its end. The list has to refuse such sizes before it
    // starts placing.
    const Case cases[] = {
        {"an unknown item type", 200, 40, 5, "car", "Cann't know list item type."},
        {"no height and no gap", 200, 0, 0, "channel",
         "ChannelListWidget: an item size and gap that do not move on; id="},
        {"a gap that eats the height", 200, 10, -10, "channel",
         "ChannelListWidget: an item size and gap that do not move on; id="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two cases expect the same line, so without the clearing the third would pass on
        // what the second had logged.
        log.Clear();
        auto list = MakeList(430, 200, c.itemW, c.itemH, 10, c.gap, c.type);
        EXPECT_EQ(list->GetItemCount(), 0);
        // Only the beginning is compared, since the list's id follows in the real line.
        EXPECT_TRUE(log.HasPrefix(c.line)) << log.All();
    }
}

TEST_F(ChannelListWidgetTest, TheChosenRoomFollowsItsPlaceAndVanishesWithIt)
{
    auto list = MakeList(430, 200, 200, 40, 10, 5);
    ShowRooms({11, 12, 13});
    list->Reset();
    // A click on the second room: its item's copy of "selectAction" goes on to the window.
    EXPECT_FALSE(list->HandleAction(list->GetItem(1), list->GetItem(1)->GetData()->FirstChild()));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(list->GetSelectedId(), 12);
    EXPECT_TRUE(list->GetItem(1)->IsSelected());

    // A new page with room 12 first: still chosen, in its new place.
    ShowRooms({12, 14});
    // RefreshById looks for the chosen id, 12, and not for the chosen index. The index moves from
    // 1 to 0, and item 1, now showing room 14, loses its mark. The choice itself is unchanged, so
    // no action goes out.
    list->RefreshById();
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_TRUE(list->GetItem(0)->IsSelected());
    EXPECT_FALSE(list->GetItem(1)->IsSelected());
    EXPECT_EQ(Selections(), 0);

    // A page without it: nothing chosen, and the window hears so once.
    ShowRooms({14, 15});
    // Room 12 is gone, so the index falls to -1 and one "selectChannel" tells the window that its
    // choice no longer holds.
    list->RefreshById();
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    for (int n = 0; n < list->GetItemCount(); ++n)
        EXPECT_FALSE(list->GetItem(n)->IsSelected()) << n;
    EXPECT_EQ(Selections(), 1);
    // Nothing is chosen any more, so a further refresh has nothing to lose and the total stays at
    // 1.
    list->RefreshById();
    EXPECT_EQ(Selections(), 1);
}

TEST_F(ChannelListWidgetTest, AClickChoosesARoomAndADoubleClickSendsTheItemsOwnAction)
{
    auto list = MakeList(430, 200, 200, 40, 10, 5);
    ShowRooms({31, 32});
    list->Reset();
    ListItemWidget* item = list->GetItem(1);
    // The action to send is the child; the node around it is only its holder, which is why
    // "joinChannel" is the name looked for below.
    auto* join = new DataNode("__none__");
    join->AppendChild(new DataNode("joinChannel"));
    item->SetAction(join);
    // Item 1 stands at (10, 105)-(210, 145) in the list.
    InputEvent press;
    press.type = InputEvent::kButtonDown;
    press.button = InputEvent::kLeft;
    press.clickCount = 1;
    press.x = 50.0f;
    press.y = 120.0f;
    // The item takes the press although it chooses nothing yet; the choice is made when the button
    // comes up over it.
    EXPECT_TRUE(item->HandleMouse(press));
    EXPECT_EQ(Selections(), 0) << "chosen on the release";
    InputEvent release = press;
    release.type = InputEvent::kButtonUp;
    EXPECT_TRUE(item->HandleMouse(release));
    EXPECT_EQ(Selections(), 1);
    EXPECT_EQ(list->GetSelectedId(), 32);
    EXPECT_TRUE(item->IsSelected());
    // A press outside the item is not its business.
    InputEvent outside = press;
    // Item 1 begins at y = 105, so 10 is well below it while x is still inside.
    outside.y = 10.0f;
    EXPECT_FALSE(item->HandleMouse(outside));
    // The double click: the item's own action ("joinChannel" in the game's list).
    press.clickCount = 2;
    // Unlike the choice, the item's own action goes out on the press of the second click: it is
    // looked for before the second release is sent.
    EXPECT_TRUE(item->HandleMouse(press));
    EXPECT_NE(std::find(hooks.actions.begin(), hooks.actions.end(), "joinChannel"), hooks.actions.end());
    release.clickCount = 2;
    item->HandleMouse(release);
}

TEST_F(ChannelListWidgetTest, ItemsPastTheLastRoomAreEmptyAndDisabled)
{
    auto list = MakeList(430, 200, 200, 40, 10, 5);
    // Two rooms for eight items: items 0 and 1 are filled, and item 2 is the first empty one.
    ShowRooms({21, 22});
    list->Reset();
    auto* item = dynamic_cast<ChannelListItemWidget*>(list->GetItem(1));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_EQ(item->GetEntryId(), 22);
    EXPECT_EQ(item->GetLookSet(), ChannelListItemWidget::kLookNormal);
    EXPECT_EQ(dynamic_cast<LabelWidget*>(item->FindWidget("titleItem"))->GetText(), u"Room22");
    auto* empty = dynamic_cast<ChannelListItemWidget*>(list->GetItem(2));
    EXPECT_FALSE(empty->IsEnabled());
    EXPECT_EQ(empty->GetEntryId(), -1);
    EXPECT_EQ(empty->GetLookSet(), ChannelListItemWidget::kLookEmpty);
    EXPECT_EQ(dynamic_cast<LabelWidget*>(empty->FindWidget("titleItem"))->GetText(), u"");
    // The definition gives this label a yellow background, so a null one shows that the empty item
    // took the mark away and not that it never had one.
    EXPECT_EQ(empty->FindWidget("privateKeyImageItem")->GetBackground(), nullptr);
}

TEST_F(ChannelListWidgetTest, ARoomsMarksAndLooksFollowItsFlags)
{
    auto list = MakeList(430, 200, 200, 40, 10, 5);
    // The first room has the key and the unlimited look, the second has flags for both special
    // looks at once to show which one wins, and the third keeps its defaults.
    std::vector<ChannelInfo> rooms(3);
    rooms[0].roomId = 1;
    rooms[0].privateRoom = 1;
    rooms[0].wideRange = 1;
    rooms[1].roomId = 2;
    rooms[1].roomFlagD = 1;
    rooms[1].teamCount = 2;
    rooms[1].roomFlagA = 1;
    rooms[1].wideRange = 1;
    rooms[2].roomId = 3;
    ChannelFeed(*GetGameSession()).ChannelList(1, 0, 1, 3, rooms.data());
    list->Reset();
    auto item = [&](int n) { return dynamic_cast<ChannelListItemWidget*>(list->GetItem(n)); };
    // A mark is on when its label has a background; the label itself is there in either case. An
    // unknown id would make this lambda read through null.
    auto mark = [&](int n, const char* id) { return item(n)->FindWidget(id)->GetBackground() != nullptr; };
    EXPECT_TRUE(mark(0, "privateKeyImageItem"));
    EXPECT_FALSE(mark(0, "boosterImageItem"));
    EXPECT_FALSE(mark(0, "teamImageItem"));
    EXPECT_EQ(item(0)->GetLookSet(), ChannelListItemWidget::kLookUnlimited);
    EXPECT_FALSE(mark(1, "privateKeyImageItem"));
    EXPECT_TRUE(mark(1, "boosterImageItem"));
    EXPECT_TRUE(mark(1, "teamImageItem"));
    EXPECT_EQ(item(1)->GetLookSet(), ChannelListItemWidget::kLookExercise) << "exercise before unlimited";
    EXPECT_EQ(item(2)->GetLookSet(), ChannelListItemWidget::kLookNormal);
    EXPECT_FALSE(item(2)->IsEnabled()) << "a room that is not joinable";
    // The rooms have course 0, which no data knows: said once per item.
    EXPECT_TRUE(log.Has("failed to find course data; courseId=0")) << log.All();
}

// The limit is the number of rooms in the session's page, not the eight items of the list. The
// item asks the session at each call, so the second ShowRooms takes effect without a Reset.
TEST_F(ChannelListWidgetTest, EntryIndicesAreClampedToTheRoomsListed)
{
    auto list = MakeList(430, 200, 200, 40, 10, 5);
    const ListItemWidget* item = list->GetItem(0);
    ShowRooms({1, 2, 3, 4, 5});
    // With five rooms the valid indices are 0 to 4, so 7 becomes 4 and -1 becomes 0.
    EXPECT_EQ(item->ClampEntryIndex(7), 4);
    EXPECT_EQ(item->ClampEntryIndex(-1), 0);
    EXPECT_EQ(item->ClampEntryIndex(3), 3);
    ShowRooms({});
    // With no rooms there is no valid index to clamp to, so even 0 gives -1.
    for (int index : {-1, 0, 3, 7})
        EXPECT_EQ(item->ClampEntryIndex(index), -1) << index;
}

TEST_F(ChannelListWidgetTest, KeyboardStepsWrapAndNeverReachBelowTheFirstItem)
{
    auto list = MakeList(430, 200, 200, 40, 10, 5);
    // Eight rooms fill the eight items exactly, so the last room and the last item are both index
    // 7 and the wrap is the same for either.
    ShowRooms({1, 2, 3, 4, 5, 6, 7, 8});
    list->Reset();
    // A move of nothing is not handled, and the steps below still start from no selection.
    EXPECT_FALSE(list->HandleAnchorMove(0, 0));
    // From no selection a step back takes the last item (not index -2).
    ASSERT_TRUE(list->HandleAnchorMove(0, -1));
    EXPECT_EQ(list->GetSelectedIndex(), 7);
    EXPECT_TRUE(list->GetItem(7)->IsSelected());
    // One step on from 7 would be 8, past the end, so it wraps to 0; the step back after it wraps
    // from 0 to 7 again.
    ASSERT_TRUE(list->HandleAnchorMove(0, 1));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    ASSERT_TRUE(list->HandleAnchorMove(0, -1));
    EXPECT_EQ(list->GetSelectedIndex(), 7);
    list->Reset();
    ASSERT_TRUE(list->HandleAnchorMove(0, 1));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->GetSelectedId(), 1);
}

// Seat items of a room: which are shown, their looks and the menus a right click opens.
constexpr const char* kPlayerList =
    "channelListWidget\n"
    "    bounds ( x 0, y 0, width 200, height 600 )\n"
    "    itemType player\n"
    "    size ( x 200, y 50 )\n"
    "    listItem\n"
    "        label ( id playerNameItem, bounds ( x 0, y 0, width 100, height 20 ), text \"\" )\n"
    "        label ( id gridPosItem, bounds ( x 100, y 0, width 20, height 20 ), text \"\" )\n"
    "        ownerPopup ( popupMenu ( x 0, y 0 ) )\n"
    "        memberPopup ( popupMenu ( x 0, y 0 ) )\n"
    "        openClosePopup ( popupMenu ( x 0, y 0 ) )\n"
    "        teamListDef ( normal ( color \"#000010FF\" ), over ( color \"#000020FF\" ) )\n"
    "        teamListDef ( normal ( color \"#001000FF\" ), over ( color \"#002000FF\" ) )\n"
    "        teamListDef ( normal ( color \"#100000FF\" ), over ( color \"#200000FF\" ) )\n"
    "        teamListDef ( normal ( color \"#101000FF\" ), over ( color \"#202000FF\" ) )\n"
    "        teamListDef ( normal ( color \"#101010FF\" ), over ( color \"#202020FF\" ) )\n";

// Fixture for the seat items: one list built from kPlayerList and a session whose room is filled
// by JoinRoom and Wire. Seats do not follow the session by themselves; a test first sends the
// room's state and then calls ShowEntry on the seat it looks at. Deriving from the channel fixture
// shares its helpers and tree but does not run its tests again.
class PlayerListItemTest : public ChannelListWidgetTest {
protected:
    void SetUp() override
    {
        definition = std::make_unique<DataNode>("ui");
        ASSERT_TRUE(definition->ParseText(kPlayerList));
        list = std::make_unique<ChannelListWidget>();
        list->Eval(definition->FirstChild());
        // The definition has neither margin nor gap, so 600 / 50 = 12 seats stand in one column. A
        // failed ASSERT in SetUp keeps the test body from running on a list without seats.
        ASSERT_EQ(list->GetItemCount(), 12) << log.All();
        session = GetGameSession();
        // The local player is Ann, the name the tests also give to the player in seat 0.
        session->Garage().SetPlayerName(u"Ann");
    }
    // Puts the local player into a room of limit seats; owner and own are seat numbers. Equal
    // numbers make the local player the owner, while owner 1 with own 0 makes an ordinary member.
    void JoinRoom(int limit, int owner, int own, std::uint32_t type = kGameModeRace)
    {
        ChannelInfo info;
        info.roomId = 5;
        info.gameMode = type;
        info.playerLimit = static_cast<std::uint32_t>(limit);
        Wire().JoinResult(1, info, owner, own, 0);
    }
    // A taken seat with the given name. The name is copied without a terminator, so it relies on
    // the rest of the slot's name being blank and has to be short enough for the field.
    static RoomSlot Player(const char16_t* name)
    {
        RoomSlot slot;
        slot.state = kSlotTaken;
        std::u16string text(name);
        std::copy(text.begin(), text.end(), slot.name);
        slot.carId = 101;
        return slot;
    }
    // Gives null when the item is not a seat item. The tests use the result unchecked, relying on
    // the list's item type being player and on n being below 12.
    PlayerListItemWidget* Seat(int n) { return dynamic_cast<PlayerListItemWidget*>(list->GetItem(n)); }

    // Declared in the derived fixture, so it is destroyed before the base's definition, the tree
    // it was made from.
    std::unique_ptr<ChannelListWidget> list;
    // Null until SetUp has run, and not owned here. Wire dereferences it, so neither Wire nor
    // JoinRoom may be used earlier.
    GameSession* session = nullptr;
    // What the channel server tells the session.
    ChannelFeed Wire() const { return ChannelFeed(*session); }
};

TEST_F(PlayerListItemTest, SeatsPastTheRoomAreHiddenAndClosedSeatsLookClosed)
{
    JoinRoom(8, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann"));
    Wire().SeatState(1, static_cast<int>(kSlotOpen));
    Wire().SeatState(2, static_cast<int>(kSlotClosed));
    // Goes over all twelve items although the room has eight seats, so that the surplus ones learn
    // that they have nothing to show.
    for (int n = 0; n < 12; ++n)
        Seat(n)->ShowEntry(n);
    EXPECT_FALSE(Seat(9)->IsVisible()) << "seat 9 of a room of 8";
    EXPECT_TRUE(Seat(0)->IsVisible());
    EXPECT_EQ(Seat(0)->GetLookSet(), 0);
    EXPECT_EQ(Seat(1)->GetLookSet(), 0) << "an open seat of a room without teams";
    EXPECT_EQ(Seat(2)->GetLookSet(), PlayerListItemWidget::kClosedLook);
    EXPECT_EQ(dynamic_cast<LabelWidget*>(Seat(0)->FindWidget("playerNameItem"))->GetText(), u"Ann");
    // The entry id of a seat is its seat number, not the room's id, which JoinRoom sets to 5.
    EXPECT_EQ(Seat(0)->GetEntryId(), 0);
    EXPECT_EQ(Seat(0)->GetSelectedEntry(), -1);
    // Seat 3 exists in this room, yet the answer is -1: seat items do not offer a range of entries
    // as the room items do.
    EXPECT_EQ(Seat(0)->ClampEntryIndex(3), -1);
}

TEST_F(PlayerListItemTest, ALatencyNotHeardYetShowsTheGaugesOwnLowEnd)
{
    // A gauge of five steps whose own low end is the far one (500 ms): a seat nobody measured
    // yet must not read as the best line.
    const std::string text = std::string(kPlayerList) +
                             "        gauge ( id pingGaugeItem, bounds ( x 120, y 0, width 40, height 20 ), properties ( step 5, "
                             "value ( low 500, high 0 ), color ( low \"#00FF00FF\", high \"#FF0000FF\" ) ) )\n";
    // Declared before the list made from it, so it is destroyed after that list.
    DataNode ui("ui");
    ASSERT_TRUE(ui.ParseText(text.c_str()));
    ChannelListWidget seats;
    seats.Eval(ui.FirstChild());
    auto* item = dynamic_cast<PlayerListItemWidget*>(seats.GetItem(1));
    ASSERT_NE(item, nullptr);
    auto* gauge = dynamic_cast<GaugeWidget*>(item->FindWidget("pingGaugeItem"));
    ASSERT_NE(gauge, nullptr);
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann"));
    Wire().UserJoined(0, 1, Player(u"Bo"));
    // What the gauge shows at its own low end, and at a plain 0.
    gauge->SetValue(500.0f);
    // Taken from the gauge itself, so the test does not depend on how many steps are lit at the
    // low end.
    const int atLow = gauge->GetLit();
    gauge->SetValue(0.0f);
    // If both ends lit the same number of steps, the case of latency 0 below could not tell them
    // apart. The gauge is also left at 0 here, so that case passes only if ShowEntry really sets
    // it anew.
    ASSERT_NE(gauge->GetLit(), atLow);
    struct Case {
        std::uint32_t latency;
        int lit;
    };
    // The low end is 500 and the high end 0, so the share lit is (500 - latency) / 500 of five
    // steps. For 120 that is 3.8, shown as 4, and for 450 it is 0.5, shown as 1. By the same sum a
    // 0 taken literally would light the full gauge, so it has to be treated as not measured.
    for (const Case& c : {Case{0, atLow}, Case{120, 4}, Case{450, 1}}) {
        std::uint32_t latencies[kRoomSlotCount] = {};
        // The array is indexed by seat, and Bo sits in seat 1; the other seats stay at 0.
        latencies[1] = c.latency;
        session->Room().SetLatencies(latencies);
        // The new latency reaches the gauge only when the seat is shown again.
        item->ShowEntry(1);
        EXPECT_EQ(gauge->GetLit(), c.lit) << c.latency;
    }
}

TEST_F(PlayerListItemTest, TheMenuOfASeatFitsWhoAsks)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        int owner, own, seat;
        const char* menu;   // null: none
    };
    // The seats are the same in each case: Ann, the local player, in 0, Bo in 1, an open seat in 2
    // and a closed one in 3. Only the game mode, the owner and the seat asked vary. Time attack
    // repeats the first case with another mode, so the mode alone takes the menu away.
    const Case cases[] = {
        {"the owner on another player", kGameModeRace, 0, 0, 1, "ownerPopup"},
        {"the owner on an open seat", kGameModeRace, 0, 0, 2, "openClosePopup"},
        {"the owner on a closed seat", kGameModeRace, 0, 0, 3, "openClosePopup"},
        {"the owner on the own seat", kGameModeRace, 0, 0, 0, nullptr},
        {"the owner in time attack", kGameModeTimeAttack, 0, 0, 1, nullptr},
        {"a member on another player", kGameModeRace, 1, 0, 1, "memberPopup"},
        {"a member on the own seat", kGameModeRace, 1, 0, 0, nullptr},
        {"a member on an open seat", kGameModeRace, 1, 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->Room().SetGameMode(c.type);
        // The cases share one session, so each joins anew and sends all four seats again before it
        // asks.
        JoinRoom(4, c.owner, c.own, c.type);
        Wire().UserJoined(1, 0, Player(u"Ann"));
        Wire().UserJoined(0, 1, Player(u"Bo"));
        Wire().SeatState(2, static_cast<int>(kSlotOpen));
        Wire().SeatState(3, static_cast<int>(kSlotClosed));
        // The menu is chosen for the entry shown, so ShowEntry has to come after the room's state
        // and before GetPopupAction.
        Seat(c.seat)->ShowEntry(c.seat);
        DataNode* menu = Seat(c.seat)->GetPopupAction();
        if (c.menu) {
            ASSERT_NE(menu, nullptr);
            EXPECT_STREQ(menu->Name(), c.menu);
        } else {
            EXPECT_EQ(menu, nullptr);
        }
    }
}

TEST_F(PlayerListItemTest, ARightClickChoosesTheSeatThenSendsItsMenuWithThePointer)
{
    session->Room().SetGameMode(kGameModeRace);
    // The local player owns the room and Bo is another player, so seat 1 has the owner's menu to
    // send.
    JoinRoom(4, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann"));
    Wire().UserJoined(0, 1, Player(u"Bo"));
    PlayerListItemWidget* bo = Seat(1);
    bo->ShowEntry(1);
    // Seat 1 stands at (0, 500)-(200, 550) in the list.
    InputEvent click;
    // The release of the right button alone is enough; no press is sent before it.
    click.type = InputEvent::kButtonUp;
    click.button = InputEvent::kRight;
    click.clickCount = 1;
    click.x = 20.0f;
    click.y = 520.0f;
    EXPECT_TRUE(bo->HandleMouse(click));
    ASSERT_FALSE(hooks.actions.empty());
    // rfind with position 0 can match only at the start, so this asks whether the last action
    // begins with "popupMenu".
    EXPECT_EQ(hooks.actions.back().rfind("popupMenu", 0), 0u) << hooks.actions.back();
    // The pointer's place went into the menu's node, in screen units (the list stands at 0, 0).
    const DataNode* first = bo->GetPopupAction()->FirstChild();
    ASSERT_NE(first, nullptr);
    // The definition has x 0 and y 0 here, so 20 and 520 can only have been written by the click.
    // The default of -1 would show up if the value were missing altogether.
    EXPECT_FLOAT_EQ(first->GetFloat("x", -1.0f), 20.0f);
    EXPECT_FLOAT_EQ(first->GetFloat("y", -1.0f), 520.0f);
}

}  // namespace
