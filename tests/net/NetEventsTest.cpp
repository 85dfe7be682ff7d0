// The network client knows the game session only as NetEvents: any implementation of it gets the
// peers' car states and greetings placed by its own room's seats, and without one nothing is
// placed and nothing breaks.

#include "car/CarSnapshot.h"
#include "game/session/GameSession.h"
#include "net/NetEvents.h"
#include "net/Network.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

NetAddress PeerAddress(std::uint16_t port)
{
    NetAddress address;
    address.ip = 0x7F000001u;
    address.port = port;
    return address;
}

// A room of its own: seat n's peer listens on port 4000 + n; the own seat is 2.
class SeatEvents : public NetEvents {
public:
    SeatEvents()
    {
        for (int seat = 0; seat < kRoomSlotCount; ++seat) {
            seats[seat].state = kSlotTaken;
            seats[seat].address = PeerAddress(0).ip;
            seats[seat].port = static_cast<std::uint32_t>(4000 + seat);
        }
    }
    RoomPeers GetRoomPeers() const override
    {
        RoomPeers peers;
        peers.roomId = roomId;
        peers.seats = seats;
        peers.ownSeat = 2;
        return peers;
    }
    void OnCarState(int seat, const CarSnapshot& state) override
    {
        delivered.push_back(seat);
        stamps.push_back(state.stamp);
    }

    std::uint32_t roomId = 8;
    RoomSlot seats[kRoomSlotCount];
    std::vector<int> delivered;
    std::vector<std::uint32_t> stamps;
};

class NetEventsTest : public ::testing::Test {
protected:
    NetEventsTest() { SetNetEvents(&events); }
    ~NetEventsTest() override
    {
        SetNetEvents(nullptr);
        DestroyNetwork();   // the greeting table starts afresh for the next test
    }

    LogCapture log;
    SeatEvents events;
};

TEST_F(NetEventsTest, PeerCarStatesReachTheEventsByTheSeatOfTheirAddress)
{
    ASSERT_EQ(GetGameSession(), nullptr);
    CarSnapshot state{};
    state.stamp = 77;
    DeliverPeerCarState(PeerAddress(4004), state);
    // The own seat, an observer seat and an address of no seat feed nothing.
    DeliverPeerCarState(PeerAddress(4002), state);
    DeliverPeerCarState(PeerAddress(4012), state);
    DeliverPeerCarState(PeerAddress(5000), state);
    EXPECT_EQ(events.delivered, std::vector<int>{4});
    EXPECT_EQ(events.stamps, std::vector<std::uint32_t>{77});

    SetNetEvents(nullptr);
    DeliverPeerCarState(PeerAddress(4004), state);
    EXPECT_EQ(events.delivered.size(), 1u);
}

TEST_F(NetEventsTest, GreetingAnswersMarkTheSeatsOfTheEventsRoomOnly)
{
    OnUdpGreetAck(PeerAddress(4005));
    EXPECT_EQ(GetPeerGreetState(5), 1);
    EXPECT_EQ(GetPeerGreetState(6), 0);
    OnUdpGreetAck(PeerAddress(4002));
    EXPECT_EQ(GetPeerGreetState(2), 0);
    EXPECT_TRUE(log.Has("OnUdpGreetAck: received P_UDP_GREET_ACK from ourselves?")) << log.All();

    // Outside a room an answer marks nothing.
    events.roomId = 0;
    OnUdpGreetAck(PeerAddress(4007));
    EXPECT_EQ(GetPeerGreetState(7), 0);
}

}  // namespace
