#include "net/Network.h"

#include "core/ConfigValue.h"
#include "core/Log.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "net/ClientLoginConn.h"
#include "net/GameSession.h"
#include "net/PlayerMessages.h"
#include "net/ProgressMessages.h"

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
};

NetState gNet;
FacadeLoginReports gLoginReports;
FacadeChannelReports gChannelReports;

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
    ConnectChannelServer(userNumber, address, cookie);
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
    gNet.keepAliveStarted = false;
    gNet.nextKeepAliveTime = 0;
    gNet.lastUpdateTime = 0;
    gNet.logoutWaiting = false;
    WipeSessionKey();
}

void UpdateNetwork(std::uint32_t now)
{
    gNet.lastUpdateTime = now;
    // The room's peers are greeted here once the client speaks UDP.
    Trace("greet");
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
    auto* connection = new ClientChannelConn(std::move(socket), &gChannelReports, GetGameSession());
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
    (void)userNumber;
    (void)cookie;
    const bool useUdp = DeclareConfigBool("useUDP", true)->GetBool();
    if (useUdp && address.port != 0) {
        // This client has no UDP connection of its own yet: like a local port that cannot be
        // bound, the set-up ends at once and the races go through the server.
        char text[NetAddress::kTextSize];
        LogInfo("UDP server; addr=%s; no UDP client, racing through the channel server", address.Format(text));
    }
    NotifyUdpSetupDone();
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
    options.autoshift = DeclareConfigBool("autoshift", true)->GetBool() ? 1 : 0;
    options.fullscreen = DeclareConfigBool("fullscreen", true)->GetBool() ? 1 : 0;
    options.windowWidth = static_cast<std::uint32_t>(DeclareConfigInt("windowWidth", 1024)->GetInt());
    options.windowHeight = static_cast<std::uint32_t>(DeclareConfigInt("windowHeight", 768)->GetInt());
    options.reflectionLevel = static_cast<std::uint32_t>(DeclareConfigInt("reflectionLevel", 1)->GetInt());
    options.shadowLevel = static_cast<std::uint32_t>(DeclareConfigInt("shadowLevel", 1)->GetInt());
    const std::string device = DeclareConfigString("axisControl", "unknown")->GetString();
    options.controllerKind = DeviceTypeFromName(device.c_str());
    if (gNet.bindingNameReader)
        gNet.bindingNameReader(device.c_str(), options.bindings);
    for (char* name : options.bindings)
        name[kBindingNameSize - 1] = '\0';
}

// --- Requests -------------------------------------------------------------------------------------

bool SendCreatePlayer(const char16_t* name)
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

bool ReceiveFileFromServer(std::FILE* file, std::uint32_t size)
{
    ClientChannelConn* channel = Channel();
    return channel && channel->ReceiveFile(file, size);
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
