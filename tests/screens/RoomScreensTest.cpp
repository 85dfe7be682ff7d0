// The race room as its windows show it: who may start, where the seat cards go, and the room
// window's cards on the session's model.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/session/GameSession.h"
#include "screens/NewChannelWindow.h"
#include "screens/RoomRules.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the room's start and seating rules with plain values, then drives a room window over a
// real session. In the window tests a ChannelFeed passes join, seat and ready messages to the
// session, and the window is refreshed before its card texts are read. The fixture loads no string
// table, and the expected labels are keys such as str_room_owner.
TEST(RoomRulesTest, TheOwnersStartFollowsReadinessModeAndCompany)
{
    struct Case {
        const char* what;
        RoomStartState room;
        bool starts;
    };
    // Offline, readiness is ignored. Online, everybody must be ready, and mode 1 also needs a
    // second player: {false, 1, 1, true} fails on the player count alone, while the same room in
    // mode 2 starts.
    const Case cases[] = {
        {"offline, alone", {true, 1, 1, true}, true},
        {"offline, a player not ready", {true, 1, 3, false}, true},
        {"online, everybody ready", {false, 1, 2, true}, true},
        {"online, a player not ready", {false, 1, 2, false}, false},
        {"online, alone in a race of players", {false, 1, 1, true}, false},
        {"online, alone in time attack", {false, 2, 1, true}, true},
        {"online time attack, a player not ready", {false, 2, 2, false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanStartRace(c.room), c.starts) << c.what;
}

TEST(RoomRulesTest, EightSeatsFillFourRowsFromTheLowerRight)
{
    // The checked places fit column 1 - seat % 2 and row seat / 2, with row 0 at the bottom: seat
    // 7 gives column 0, row 3.
    int column = -1, row = -1;
    ASSERT_TRUE(SeatCardPlace(8, 0, column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(SeatCardPlace(8, 1, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(SeatCardPlace(8, 7, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 3);
    // Valid seats run from 0 to one less than the room's size, so a seat equal to the size is
    // already refused.
    EXPECT_FALSE(SeatCardPlace(8, 8, column, row));
    EXPECT_FALSE(SeatCardPlace(4, 4, column, row)) << "a seat the room does not have";
    EXPECT_FALSE(SeatCardPlace(1, 0, column, row)) << "a room of one shows no card";
    EXPECT_FALSE(SeatCardPlace(8, -1, column, row));
}

RoomSlot Player(const char16_t* name, bool ready)
{
    RoomSlot slot;
    slot.state = kSlotTaken;
    std::u16string text(name);
    // The name must fit into slot.name, because std::copy does not check the room at the
    // destination.
    std::copy(text.begin(), text.end(), slot.name);
    slot.ready = ready ? 1 : 0;
    slot.carId = 7;
    return slot;
}

class NewChannelWindowTest : public ::testing::Test {
protected:
    NewChannelWindowTest()
    {
        const std::string root(TestSourcePath("/../net/data/lobby"));
        // The resource manager comes first because the catalogue is loaded by a path relative to
        // its root; the data root takes the full path.
        CreateResourceManager(root.c_str());
        IdCatalog::Load("Data/id.g");
        CreateDataRoot((root + "/Data").c_str());
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->Garage().SetPlayerName(u"Ann");
    }
    ~NewChannelWindowTest() override
    {
        // The session goes first, while the data root and resource manager it was created after
        // still exist.
        DestroyGameSession();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearConfigValues();
    }
    // An online room of limit seats: Ann in seat own, the owner in seat owner.
    void JoinRoom(int limit, int owner, int own)
    {
        ChannelInfo info;
        info.roomId = 5;
        info.playerLimit = static_cast<std::uint32_t>(limit);
        Wire().JoinResult(1, info, owner, own, 0);
    }

    LogCapture log;
    // Borrowed: the pointer is good only until DestroyGameSession.
    GameSession* session = nullptr;
    // What the channel server tells the session.
    ChannelFeed Wire() const { return ChannelFeed(*session); }
    NewChannelWindow window;
};

TEST_F(NewChannelWindowTest, CardsShowTheSeatsOfTheRoomWithOwnerAndReady)
{
    JoinRoom(8, 0, 1);
    Wire().UserJoined(1, 0, Player(u"Bo", true));
    Wire().UserJoined(1, 1, Player(u"Ann", false));
    window.Refresh();
    // Bo is both owner and ready, yet the card carries only the owner's label.
    EXPECT_EQ(window.GetCardText(0), u"Bo  str_room_owner");
    EXPECT_EQ(window.GetCardText(1), u"Ann");
    // Seats 2..7 of the room are open or closed as the session holds them; none is a player
    // (a closed seat shows no card).
    for (int card = 2; card < 8; ++card)
        EXPECT_TRUE(window.GetCardText(card).empty() || window.GetCardText(card) == u"str_room_seat_open") << card;
    // Ann readies: her card says so.
    Wire().SeatReady(1, 1);
    window.Refresh();
    EXPECT_EQ(window.GetCardText(1), u"Ann  str_room_ready");
}

TEST_F(NewChannelWindowTest, ARoomOfOneShowsNoCards)
{
    JoinRoom(1, 0, 0);
    Wire().UserJoined(1, 0, Player(u"Ann", true));
    window.Refresh();
    // Ann's seat is taken and ready, so the empty cards come from the room's size and not from an
    // empty seat.
    for (int card = 0; card < 8; ++card)
        EXPECT_TRUE(window.GetCardText(card).empty()) << card;
}

}  // namespace
