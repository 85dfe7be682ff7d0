#include "net/Network.h"

#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Text.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "net/ClientLoginConn.h"
#include "net/ClientUdpConn.h"
#include "net/CommunityMessages.h"
#include "net/GarageMessages.h"
#include "net/LobbyMessages.h"
#include "net/PlayerMessages.h"
#include "net/ProgressMessages.h"
#include "net/RaceMessages.h"

#include <cstring>
#include <string>

namespace {

// The login connection's reports, turned into the facade's state and the session's events.
class FacadeLoginReports final : public LoginReports {
public:
    void OnLoginConnected() override;
    void OnLoginDisconnected(bool logoutSent) override;
    void OnLoginChallenge(std::uint8_t status) override;
    void OnPasswordResult(std::uint8_t result) override;
    void OnChannelServerInfo(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie) override;
    bool ReadLauncherBlock(std::uint8_t* block) override;
};

// The channel connection's reports, likewise.
class FacadeChannelReports final : public ChannelReports {
public:
    void OnChannelConnected() override;
    void OnChannelDisconnected(bool logoutSent) override;
    void OnUdpServer(const NetAddress& address, std::uint32_t userNumber, std::uint32_t cookie) override;
};

// The facade's side of the UDP connection.
class FacadeUdpPeers final : public UdpPeers {
public:
    void OnUdpSetupDone() override { NotifyUdpSetupDone(); }
    bool IsSeatPeer(const NetAddress& sender) override;
    void OnUdpGreetAck(const NetAddress& sender) override { ::OnUdpGreetAck(sender); }
    void DeliverPeerCarState(const NetAddress& sender, const CarSnapshot& state) override
    {
        ::DeliverPeerCarState(sender, state);
    }
    void OnUdpClosed() override;
};

constexpr int kMaxGreetTries = 6;
constexpr std::uint32_t kGreetIntervalMs = 1000;

struct GreetEntry {
    int state = 0;                 // 0 not greeted yet, 1 answered, 2 no UDP path
    std::uint32_t nextGreetTime = 0;
    int tries = 0;
};

struct NetState {
    ClientLoginConn* loginConnection = nullptr;
    bool loginConnecting = false;
    ClientChannelConn* channelConnection = nullptr;
    bool channelConnecting = false;
    bool keepAliveStarted = false;        // the first UpdateNetwork pings at once
    std::uint32_t nextKeepAliveTime = 0;  // ms
    std::uint32_t lastUpdateTime = 0;     // ms, the now of the last UpdateNetwork
    bool logoutWaiting = false;           // LogoutAll waits for the servers to close
    std::uint32_t logoutDeadline = 0;     // ms
    NetEvents* events = nullptr;
    LauncherBlockReader launcherBlockReader = nullptr;
    BindingNameReader bindingNameReader = nullptr;
    UpdateTrace updateTrace = nullptr;
    ClientUdpConn* udpConnection = nullptr;
    bool udpClosed = false;               // closed; the next update deletes it
    GreetEntry greetings[kRoomSlotCount];
    std::uint32_t greetRoomId = 0;
};

NetState gNet;
FacadeLoginReports gLoginReports;
FacadeChannelReports gChannelReports;
FacadeUdpPeers gUdpPeers;

// A seat that holds a player (with or without a car yet).
bool IsTakenSeat(const RoomSlot& slot)
{
    return slot.state == kSlotTaken || slot.state == kSlotTakenQuiet;
}

bool IsSeatAddress(const RoomSlot& slot, const NetAddress& address)
{
    return slot.address == address.ip && slot.port == address.port;
}

NetAddress SeatAddress(const RoomSlot& slot)
{
    NetAddress address;
    address.ip = slot.address;
    address.port = static_cast<std::uint16_t>(slot.port);
    return address;
}

// Every peer is to be greeted anew.
void ClearGreetings()
{
    for (GreetEntry& entry : gNet.greetings)
        entry = GreetEntry();
    gNet.greetRoomId = 0;
}

void DestroyUdpConnection()
{
    delete gNet.udpConnection;
    gNet.udpConnection = nullptr;
    gNet.udpClosed = false;
    ClearGreetings();
}

// The room as the session describes it; no seats without a session.
RoomPeers CurrentRoom()
{
    return gNet.events ? gNet.events->GetRoomPeers() : RoomPeers();
}

bool FacadeUdpPeers::IsSeatPeer(const NetAddress& sender)
{
    const RoomPeers room = CurrentRoom();
    if (!room.seats || room.roomId == 0)
        return false;
    const RoomSlot* slots = room.seats;
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        if (IsTakenSeat(slots[seat]) && IsSeatAddress(slots[seat], sender))
            return true;
    }
    return false;
}

void FacadeUdpPeers::OnUdpClosed()
{
    // The slot stays until the connection's next update has deleted it.
    gNet.udpClosed = true;
}

void Trace(const char* step)
{
    if (gNet.updateTrace)
        gNet.updateTrace(step);
}

// The channel connection requests may use: there and not ending.
ClientChannelConn* Channel()
{
    ClientChannelConn* channel = gNet.channelConnection;
    return channel && !channel->IsClosing() ? channel : nullptr;
}

// Closes a connection now, or at the end of its pump when it is the one pumping.
void Close(Connection* connection)
{
    if (!connection || connection->IsClosing())
        return;
    if (connection->IsPumping())
        connection->RequestClose();
    else
        connection->Disconnect();
}

// A logout the server has not answered by the deadline: the client closes the connection
// itself, and it is reported as closed after a logout.
void CloseUnansweredLogout(Connection* connection)
{
    if (!connection || connection->IsClosing() || !connection->IsLogoutSent())
        return;
    LogInfo("Connection[%d]: logout not answered in %u ms; closing", connection->GetId(), kLogoutWaitMs);
    Close(connection);
}

void FacadeLoginReports::OnLoginConnected()
{
    gNet.loginConnecting = false;
    if (gNet.events)
        gNet.events->OnConnected();
}

void FacadeLoginReports::OnLoginDisconnected(bool logoutSent)
{
    gNet.loginConnection = nullptr;
    const bool wasConnecting = gNet.loginConnecting;
    gNet.loginConnecting = false;
    if (!gNet.events)
        return;
    if (wasConnecting)
        gNet.events->OnConnectFailed();
    else
        gNet.events->OnLoginServerClosed(logoutSent);
}

void FacadeLoginReports::OnLoginChallenge(std::uint8_t status)
{
    if (gNet.events)
        gNet.events->OnLoginChallenge(status);
}

void FacadeLoginReports::OnPasswordResult(std::uint8_t result)
{
    if (gNet.events)
        gNet.events->OnPasswordResult(result);
}

void FacadeLoginReports::OnChannelServerInfo(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie)
{
    // A hand-over the socket layer refuses at once (logged there) is a failed connection, as a
    // connection refused later is.
    if (!ConnectChannelServer(userNumber, address, cookie) && gNet.events)
        gNet.events->OnConnectFailed();
}

bool FacadeLoginReports::ReadLauncherBlock(std::uint8_t* block)
{
    return gNet.launcherBlockReader && gNet.launcherBlockReader(block);
}

void FacadeChannelReports::OnChannelConnected()
{
    gNet.channelConnecting = false;
    if (gNet.events)
        gNet.events->OnConnected();
}

void FacadeChannelReports::OnChannelDisconnected(bool logoutSent)
{
    gNet.channelConnection = nullptr;
    const bool wasConnecting = gNet.channelConnecting;
    gNet.channelConnecting = false;
    if (!gNet.events)
        return;
    if (wasConnecting)
        gNet.events->OnConnectFailed();
    else
        gNet.events->OnChannelServerClosed(logoutSent);
}

void FacadeChannelReports::OnUdpServer(const NetAddress& address, std::uint32_t userNumber, std::uint32_t cookie)
{
    OpenUdpConnection(address, userNumber, cookie);
}

}  // namespace

bool StartNetwork()
{
    return InitNetwork();
}

void DestroyNetwork()
{
    delete gNet.loginConnection;
    gNet.loginConnection = nullptr;
    gNet.loginConnecting = false;
    delete gNet.channelConnection;
    gNet.channelConnection = nullptr;
    gNet.channelConnecting = false;
    DestroyUdpConnection();
    gNet.keepAliveStarted = false;
    gNet.nextKeepAliveTime = 0;
    gNet.lastUpdateTime = 0;
    gNet.logoutWaiting = false;
    WipeSessionKey();
}

void UpdateNetwork(std::uint32_t now)
{
    gNet.lastUpdateTime = now;
    Trace("greet");
    GreetRoomPeers(now);
    // Compared as a signed difference, so the keep-alive survives the clock's wrap.
    if (!gNet.keepAliveStarted || static_cast<std::int32_t>(now - gNet.nextKeepAliveTime) >= 0) {
        Trace("ping");
        if (gNet.loginConnection)
            gNet.loginConnection->SendPing(now);
        if (gNet.channelConnection)
            gNet.channelConnection->SendPing(now);
        gNet.nextKeepAliveTime = now + kKeepAliveMs;
        gNet.keepAliveStarted = true;
    }
    // A pump that ends its connection deletes it and clears the slot through its report.
    if (gNet.loginConnection) {
        Trace("login");
        gNet.loginConnection->Update(now);
    }
    if (gNet.channelConnection) {
        Trace("channel");
        gNet.channelConnection->Update(now);
    }
    if (ClientUdpConn* udp = gNet.udpConnection) {
        Trace("udp");
        // Without the channel server the registration means nothing: the connection goes.
        if (!Channel())
            udp->Close();
        udp->Update(now);   // deletes it when it was closed
        if (gNet.udpClosed) {
            gNet.udpConnection = nullptr;
            gNet.udpClosed = false;
            ClearGreetings();
        }
    }
    if (gNet.logoutWaiting && static_cast<std::int32_t>(now - gNet.logoutDeadline) >= 0) {
        gNet.logoutWaiting = false;
        CloseUnansweredLogout(gNet.loginConnection);
        CloseUnansweredLogout(gNet.channelConnection);
    }
}

void SetNetEvents(NetEvents* events)
{
    gNet.events = events;
}

// --- Connections --------------------------------------------------------------------------------

ClientLoginConn* ConnectLoginServer(const NetAddress& address, const char* userId, const char* password)
{
    if (gNet.loginConnection) {
        LogError("Already connected to login server.");
        return gNet.loginConnection;
    }
    char text[NetAddress::kTextSize];
    LogInfo("Connecting to login server; addr=%s", address.Format(text));
    std::unique_ptr<Socket> socket = Socket::Connect(address);
    if (!socket)
        return nullptr;
    auto* connection = new ClientLoginConn(std::move(socket), &gLoginReports);
    gNet.loginConnection = connection;
    if (!connection->Login(userId, password)) {
        delete connection;
        gNet.loginConnection = nullptr;
        return nullptr;
    }
    gNet.loginConnecting = true;
    return connection;
}

ClientLoginConn* GetLoginConnection()
{
    return gNet.loginConnection;
}

bool IsLoginConnecting()
{
    return gNet.loginConnecting;
}

ClientChannelConn* ConnectChannelServer(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie)
{
    if (gNet.channelConnection) {
        LogError("Already connected to channel server.");
        return gNet.channelConnection;
    }
    // The cookie lets anyone in as this player until it is used: it stays out of the log.
    char text[NetAddress::kTextSize];
    LogInfo("Connecting to channel server; userId=%u addr=%s", userNumber, address.Format(text));
    std::unique_ptr<Socket> socket = Socket::Connect(address);
    if (!socket)
        return nullptr;
    return OpenChannelConnection(std::move(socket), userNumber, cookie);
}

ClientChannelConn* OpenChannelConnection(std::unique_ptr<Socket> socket, std::uint32_t userNumber, std::uint32_t cookie)
{
    if (gNet.channelConnection) {
        LogError("Already connected to channel server.");
        return gNet.channelConnection;
    }
    auto* connection = new ClientChannelConn(std::move(socket), &gChannelReports, gNet.events);
    gNet.channelConnection = connection;
    if (!connection->Login(userNumber, cookie)) {
        delete connection;
        gNet.channelConnection = nullptr;
        return nullptr;
    }
    gNet.channelConnecting = true;
    return connection;
}

ClientChannelConn* GetChannelConnection()
{
    return gNet.channelConnection;
}

bool IsChannelConnecting()
{
    return gNet.channelConnecting;
}

bool HasChannelConnection()
{
    return Channel() != nullptr;
}

void OpenUdpConnection(const NetAddress& address, std::uint32_t userNumber, std::uint32_t cookie)
{
    DestroyUdpConnection();
    const bool useUdp = GetOption(kOptionUseUdp);
    if (useUdp && address.port != 0) {
        NetAddress local;
        local.port = static_cast<std::uint16_t>(GetOption(kOptionUdpPort));
        if (std::unique_ptr<Socket> socket = Socket::OpenDatagram(&local)) {
            auto* udp = new ClientUdpConn(std::move(socket), &gUdpPeers);
            udp->SetServer(address, userNumber, cookie);
            gNet.udpConnection = udp;
            return;
        }
        char text[NetAddress::kTextSize];
        LogInfo("UDP server; addr=%s; no local UDP socket, racing through the channel server", address.Format(text));
    }
    NotifyUdpSetupDone();
}

ClientUdpConn* GetUdpConnection()
{
    return gNet.udpConnection;
}

// --- Racing peers -------------------------------------------------------------------------------

void GreetRoomPeers(std::uint32_t now)
{
    ClientUdpConn* udp = gNet.udpConnection;
    const RoomPeers room = CurrentRoom();
    if (!udp || udp->IsClosed() || !room.seats)
        return;
    const std::uint32_t roomId = room.roomId;
    if (roomId != gNet.greetRoomId) {
        for (GreetEntry& entry : gNet.greetings)
            entry = GreetEntry();
        gNet.greetRoomId = roomId;
    }
    if (roomId == 0)
        return;
    const RoomSlot* slots = room.seats;
    const int own = room.ownSeat;
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        if (seat == own)
            continue;
        GreetEntry& entry = gNet.greetings[seat];
        if (!IsTakenSeat(slots[seat])) {
            entry = GreetEntry();
        } else if (slots[seat].port == 0) {
            entry.state = 2;
        } else if (entry.state == 0 && (entry.tries == 0 || static_cast<std::int32_t>(now - entry.nextGreetTime) > 0)) {
            if (entry.tries >= kMaxGreetTries) {
                entry.state = 2;
            } else {
                udp->SendGreet(SeatAddress(slots[seat]));
                ++entry.tries;
                entry.nextGreetTime = now + kGreetIntervalMs;
            }
        }
    }
}

void OnUdpGreetAck(const NetAddress& sender)
{
    const RoomPeers room = CurrentRoom();
    if (!room.seats || room.roomId == 0)
        return;
    const RoomSlot* slots = room.seats;
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        if (!IsTakenSeat(slots[seat]) || !IsSeatAddress(slots[seat], sender))
            continue;
        if (seat == room.ownSeat)
            LogError("OnUdpGreetAck: received P_UDP_GREET_ACK from ourselves?");
        else
            gNet.greetings[seat].state = 1;
    }
}

void DeliverPeerCarState(const NetAddress& sender, const CarSnapshot& state)
{
    const RoomPeers room = CurrentRoom();
    if (!room.seats)
        return;
    const RoomSlot* slots = room.seats;
    // Only driver seats have cars, and the own car is never fed from outside.
    for (int seat = 0; seat < kDriverSlotCount; ++seat) {
        if (seat != room.ownSeat && IsTakenSeat(slots[seat]) && IsSeatAddress(slots[seat], sender)) {
            gNet.events->OnCarState(seat, state);
            return;
        }
    }
}

void SendPeerCarState(const CarSnapshot& state)
{
    ClientChannelConn* channel = Channel();
    const RoomPeers room = CurrentRoom();
    if (!channel || !room.seats)
        return;
    const RoomSlot* slots = room.seats;
    const int own = room.ownSeat;
    ClientUdpConn* udp = gNet.udpConnection && !gNet.udpConnection->IsClosed() ? gNet.udpConnection : nullptr;
    std::uint32_t mask = 0;
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        if (seat == own || !IsTakenSeat(slots[seat]))
            continue;
        if (udp && gNet.greetings[seat].state == 1)
            udp->SendCarStateUpdate(SeatAddress(slots[seat]), state);
        else
            mask |= 1u << (seat & 31);
    }
    if (mask != 0)
        EncodeCarStateRelay(*channel, mask, state);
}

int GetPeerGreetState(int seat)
{
    return seat >= 0 && seat < kRoomSlotCount ? gNet.greetings[seat].state : 0;
}

void NotifyUdpSetupDone()
{
    if (ClientChannelConn* channel = Channel())
        EncodeUdpDone(*channel);
    if (gNet.events)
        gNet.events->OnNetworkReady();
}

void DisconnectAll()
{
    Close(gNet.loginConnection);
    Close(gNet.channelConnection);
    if (gNet.udpConnection)
        gNet.udpConnection->Close();
}

void LogoutAll()
{
    if (gNet.loginConnection && !gNet.loginConnection->IsClosing())
        gNet.loginConnection->SendLogout();
    if (ClientChannelConn* channel = Channel()) {
        if (!channel->IsLogoutSent()) {
            PlayerOptions options;
            BuildPlayerOptions(options);
            EncodePlayerOptions(*channel, options);
        }
        channel->SendLogout();
    }
    if (gNet.udpConnection)
        gNet.udpConnection->Close();
    if (gNet.loginConnection || gNet.channelConnection) {
        gNet.logoutWaiting = true;
        gNet.logoutDeadline = gNet.lastUpdateTime + kLogoutWaitMs;
    }
}

// --- Player options -------------------------------------------------------------------------------

std::uint32_t DeviceTypeFromName(const char* name)
{
    struct Kind {
        const char* name;
        std::uint32_t code;
    };
    static constexpr Kind kKinds[] = {
        {"keyboard", 'K'}, {"mouse", 'M'}, {"gamepad", 'G'}, {"joystick", 'J'}, {"wheel", 'W'},
    };
    for (const Kind& kind : kKinds) {
        if (name && std::strcmp(name, kind.name) == 0)
            return kind.code;
    }
    return 'N';
}

void SetBindingNameReader(BindingNameReader reader)
{
    gNet.bindingNameReader = reader;
}

void BuildPlayerOptions(PlayerOptions& options)
{
    options = PlayerOptions();
    options.autoshift = GetOption(kOptionAutoshift) ? 1 : 0;
    options.fullscreen = GetOption(kOptionFullscreen) ? 1 : 0;
    options.windowWidth = static_cast<std::uint32_t>(GetOption(kOptionWindowWidth));
    options.windowHeight = static_cast<std::uint32_t>(GetOption(kOptionWindowHeight));
    options.reflectionLevel = static_cast<std::uint32_t>(GetOption(kOptionReflectionLevel));
    options.shadowLevel = static_cast<std::uint32_t>(GetOption(kOptionShadowLevel));
    const std::string device = GetOption(kOptionAxisControl);
    options.controllerKind = DeviceTypeFromName(device.c_str());
    if (gNet.bindingNameReader)
        gNet.bindingNameReader(device.c_str(), options.bindings);
    for (char* name : options.bindings)
        name[kBindingNameSize - 1] = '\0';
}

// --- Requests -------------------------------------------------------------------------------------

// --- Garage requests ----------------------------------------------------------------------------

bool SendBuyCar(const std::uint8_t (&digest)[16], std::uint8_t carId, std::uint32_t paintPartId, std::uint8_t flag)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeBuyCar(*channel, digest, carId, paintPartId, flag);
}

bool SendPresentCar(const char16_t* receiver, const char16_t* title, const char16_t* message,
                    const std::uint8_t (&digest)[16], std::uint8_t carId, std::uint32_t value, std::uint8_t flag)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodePresentCar(*channel, receiver, title, message, digest, carId, value, flag);
}

bool SendSellCar(std::uint32_t itemId)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeSellCar(*channel, itemId);
}

bool SendItemListRequest()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeItemListRequest(*channel);
}

bool SendBuyParts(std::uint32_t carId, const std::uint8_t (&digest)[16], int count, const OwnedPart* parts)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeBuyParts(*channel, carId, digest, count, parts);
}

bool SendBuyGarageSlot(std::uint8_t extensions)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeBuyGarageSlot(*channel, extensions);
}

bool SendRepairCar(std::uint32_t itemId, std::uint8_t carClass)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRepairCar(*channel, itemId, carClass);
}

bool SendPayFee(std::uint32_t amount)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodePayFee(*channel, amount);
}

bool SendHireStaff(const std::uint8_t (&digest)[16], int count, const StaffItem* staff)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeHireStaff(*channel, digest, count, staff);
}

bool SendRemoveStaff(const StaffItem& staff)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRemoveStaff(*channel, staff);
}

bool SendRenewStaff(int count, const IdPair* entries)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRenewStaff(*channel, count, entries);
}

bool SendInstallPart(std::uint32_t carItemId, int count, const PartChange* changes)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeInstallPart(*channel, carItemId, count, changes);
}

bool SendUseBoosters(int count, const IdPair* entries)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeUseBoosters(*channel, count, entries);
}

bool SendCarWear(std::uint32_t itemId, std::uint32_t wear)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeCarWear(*channel, itemId, wear);
}

bool SendInstallStaff(std::uint8_t staffType, std::uint32_t itemId)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeInstallStaff(*channel, staffType, itemId);
}

bool SendRemoveItem(std::uint32_t itemId)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRemoveItem(*channel, itemId);
}

bool SendChangePart(std::uint8_t partType, std::uint8_t partId)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeChangePart(*channel, partType, partId);
}

// --- The lobby and the race room ---------------------------------------------------------------

bool SendChannelListRequest(std::uint8_t gameMode, std::uint16_t page)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeChannelListRequest(*channel, gameMode, page);
}

bool SendLobbyPlayersRequest(std::uint16_t location)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeLobbyPlayersRequest(*channel, location);
}

bool SendCreateChannel(const ChannelSettings& settings)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeCreateChannel(*channel, settings);
}

bool SendAutoJoinA(const ValuePair& pair)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeAutoJoinA(*channel, pair);
}

bool SendAutoJoinB(const ValuePair& pair)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeAutoJoinB(*channel, pair);
}

bool SendJoinChannel(std::uint32_t roomId, const char16_t* password, std::uint8_t value, const CarSummary& car)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeJoinChannel(*channel, roomId, password, value, car);
}

bool SendLeaveChannel()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeLeaveChannel(*channel);
}

bool SendReportLatency(std::uint8_t seat, std::uint32_t latency)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeReportLatency(*channel, seat, latency);
}

bool SendMyCarInfo(const CarSummary& car, std::int32_t valueA, std::int32_t valueB, std::uint32_t gradeMin,
                   std::uint32_t gradeMax)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeMyCarInfo(*channel, car, valueA, valueB, gradeMin, gradeMax);
}

bool SendCourse(std::uint8_t courseId, std::uint8_t stage, std::uint8_t laps)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeCourse(*channel, courseId, stage, laps);
}

bool SendStage(std::uint8_t stage, std::uint8_t laps)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeStage(*channel, stage, laps);
}

bool SendRoomFlagB(bool value)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRoomFlagB(*channel, value);
}

bool SendRoomText(const char16_t* text)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRoomText(*channel, text);
}

bool SendSeatState(std::uint8_t seat, std::uint8_t state)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeSeatState(*channel, seat, state);
}

bool SendFreeSeatsState(std::uint8_t state)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeFreeSeatsState(*channel, state);
}

bool SendBanPlayer(const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeBanPlayer(*channel, name);
}

bool SendRoomTitle(const char16_t* title)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRoomTitle(*channel, title);
}

bool SendReady(std::uint8_t ready)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeReady(*channel, ready);
}

bool SendPlayerName(const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeCreatePlayer(*channel, name);
}

bool SendDrivingAids(const DrivingAids& aids)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeDrivingAids(*channel, aids);
}

bool SendConditionDone(std::uint8_t conditionId)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeConditionDone(*channel, conditionId);
}

bool SendLicenseResult(std::uint8_t mission, std::uint8_t state, std::uint32_t time)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeLicenseResult(*channel, mission, state, time);
}

bool SendQuestStep(const QuestKey& key, std::uint8_t rewardOption)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeQuestStep(*channel, key, rewardOption);
}

bool SendLicenseRecordsRequest(std::uint16_t category)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeLicenseRecordsRequest(*channel, category);
}

bool SendFileRequest(const FileRequest& request)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeFileRequest(*channel, request);
}

bool SendFileOffer(const FileRequestEx& offer)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeFileOffer(*channel, offer);
}

bool SendUploadFiles()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeUploadFiles(*channel);
}

bool SendStartLoadingRequest()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeStartLoadingRequest(*channel);
}

bool SendLoaded()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeLoaded(*channel);
}

bool SendContact(bool withCar)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeContact(*channel, withCar);
}

bool SendLap(std::uint8_t lap, std::uint32_t time)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeLap(*channel, lap, time);
}

bool SendRaceResult(int count, const std::uint8_t* seats, std::uint16_t driftScore, const Price& repairPrice)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRaceResult(*channel, count, seats, driftScore, repairPrice);
}

bool SendTimeSync(std::uint32_t clientClock)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeTimeSync(*channel, clientClock);
}

bool SendRaceValue(std::uint8_t viewedSeat)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeRaceValue(*channel, viewedSeat);
}

bool SendCountdownEnd()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeCountdownEnd(*channel);
}

bool SendJump(const JumpResult& jump)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeJump(*channel, jump);
}

bool SendBestRecordsRequest(std::uint8_t carId, std::uint8_t courseId)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeBestRecordsRequest(*channel, carId, courseId);
}

std::uint32_t GetChannelLatency()
{
    return gNet.channelConnection ? gNet.channelConnection->GetLatency() : 0;
}

// --- Files ----------------------------------------------------------------------------------------

void SendFileToServer(std::FILE* file, std::uint32_t size)
{
    if (ClientChannelConn* channel = Channel())
        channel->SendFile(file, size, true);
    else if (file)
        std::fclose(file);
}

bool ReceiveFileFromServer(std::unique_ptr<SafeFileWriter> file, std::uint32_t size)
{
    ClientChannelConn* channel = Channel();
    return channel && channel->ReceiveFile(std::move(file), size);
}

void AbortFileFromServer()
{
    if (ClientChannelConn* channel = Channel())
        channel->AbortFileReceive();
}

float GetFileReceiveProgress()
{
    return gNet.channelConnection ? gNet.channelConnection->GetFileReceiveProgress() : 1.0f;
}

float GetFileSendProgress()
{
    return gNet.channelConnection ? gNet.channelConnection->GetFileSendProgress() : 1.0f;
}

// --- Hooks ----------------------------------------------------------------------------------------

void SetLauncherBlockReader(LauncherBlockReader reader)
{
    gNet.launcherBlockReader = reader;
}

void SetUpdateTrace(UpdateTrace trace)
{
    gNet.updateTrace = trace;
}

// --- Chat and community requests ------------------------------------------------------------------

bool SendChat(std::uint8_t location, std::uint8_t type, const char16_t* text)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeChat(*channel, location, type, text);
}

bool SendChatMacros(int count, const std::uint8_t* numbers, const char16_t* const* texts)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeSetChatMacros(*channel, count, numbers, texts);
}

bool SendClubListRequest(std::uint16_t page, std::uint16_t count)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeClubListRequest(*channel, page, count);
}

bool SendClubSearch(std::uint16_t page, std::uint16_t count, const char16_t* keyword)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeClubSearch(*channel, page, count, keyword);
}

bool SendCreateClub(const char16_t* name, const char16_t* introduction)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeCreateClub(*channel, name, introduction);
}

bool SendJoinClub(const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeJoinClub(*channel, name);
}

bool SendLeaveClub()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeLeaveClub(*channel);
}

bool SendDisbandClub()
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeDisbandClub(*channel);
}

bool SendEditCommunity(std::uint8_t kind, std::uint8_t operation, const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeEditCommunity(*channel, kind, operation, name);
}

bool SendClubDescription(const char16_t* text)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeClubDescription(*channel, text);
}

bool SendMailMessage(const char16_t* receiver, const char16_t* title, const char16_t* text)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeSendMail(*channel, receiver, title, text);
}

bool SendMailAction(std::uint16_t action, std::uint32_t mailId)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeMailAction(*channel, action, mailId);
}

bool SendInvite(const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeInvite(*channel, name);
}

bool SendFollow(const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeFollow(*channel, name);
}

bool SendWhere(const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeWhere(*channel, name);
}

bool SendWhisper(const char16_t* receiver, const char16_t* text)
{
    ClientChannelConn* channel = Channel();
    return channel && EncodeWhisper(*channel, receiver, text);
}

bool SendProfileRequest(const char16_t* name)
{
    ClientChannelConn* channel = Channel();
    if (!channel)
        return false;
    char16_t lowered[kPlayerNameSize];
    SafeWcscpyLower(lowered, kPlayerNameSize, name);
    return EncodeProfileRequest(*channel, lowered);
}
