#include "net/Network.h"

#include "core/Log.h"
#include "net/Cipher.h"
#include "net/ClientLoginConn.h"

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

struct NetState {
    ClientLoginConn* loginConnection = nullptr;
    bool loginConnecting = false;
    bool keepAliveStarted = false;        // the first UpdateNetwork pings at once
    std::uint32_t nextKeepAliveTime = 0;  // ms
    NetEvents* events = nullptr;
    ChannelConnectHook channelConnectHook = nullptr;
    LauncherBlockReader launcherBlockReader = nullptr;
};

NetState gNet;
FacadeLoginReports gLoginReports;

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
    gNet.keepAliveStarted = false;
    gNet.nextKeepAliveTime = 0;
    WipeSessionKey();
}

void UpdateNetwork(std::uint32_t now)
{
    // Compared as a signed difference, so the keep-alive survives the clock's wrap.
    if (!gNet.keepAliveStarted || static_cast<std::int32_t>(now - gNet.nextKeepAliveTime) >= 0) {
        if (gNet.loginConnection)
            gNet.loginConnection->SendPing(now);
        gNet.nextKeepAliveTime = now + kKeepAliveMs;
        gNet.keepAliveStarted = true;
    }
    // A pump that ends the connection deletes it and clears the slot through its report.
    if (gNet.loginConnection)
        gNet.loginConnection->Update(now);
}

void SetNetEvents(NetEvents* events)
{
    gNet.events = events;
}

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

void ConnectChannelServer(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie)
{
    char text[NetAddress::kTextSize];
    LogInfo("Connecting to channel server; userId=%u addr=%s", userNumber, address.Format(text));
    if (gNet.channelConnectHook)
        gNet.channelConnectHook(userNumber, address, cookie);
}

void SetChannelConnectHook(ChannelConnectHook hook)
{
    gNet.channelConnectHook = hook;
}

void SetLauncherBlockReader(LauncherBlockReader reader)
{
    gNet.launcherBlockReader = reader;
}
