#pragma once
// ClientLoginConn: the client's connection to the login server, the first of its two hops into
// the game.
//
// The handshake: the client greets (P_GREETING 28); the server answers with a status and a
// 16-byte challenge (P_CHALLENGE); the client derives the session key as the challenge XOR the
// player's secret repeated (its first 16 bytes), keys an Rc4Cipher with it, and sends its
// account name and the 17-byte password field enciphered with that cipher (P_LOGIN), or in
// launcher mode the launcher's 60-byte block as it came (P_LAUNCHER_LOGIN). The server answers
// with a result (P_PASSWORD_RESULT): 1 installs the cipher on the stream both ways, anything
// else makes the client log out. Then the server names the channel server, the account number
// and a cookie (P_CHANNEL_SERVER_INFO), which the client takes there (ConnectChannelServer)
// while it logs out of the login server.
//
//     ClientLoginConn* login = ConnectLoginServer(address, "name", "password");   // net/Network.h
//
// Names and passwords are UTF-8, cut at 16 bytes. The password, the challenge, the key and the
// cookie never reach a log record, and each is wiped once used. The facade (net/Network.h)
// owns the connection and pumps it; its reports go to the session through NetEvents.

#include "net/Connection.h"

#include <cstdint>
#include <memory>

// The login packets.
enum LoginPacketType : std::uint16_t {
    P_LOGIN = 2000,
    P_PASSWORD_RESULT = 2001,
    P_CHANNEL_SERVER_INFO = 2002,
    P_LAUNCHER_LOGIN = 2003,
};

// What the login connection reports while it lives; the facade implements it.
class LoginReports {
public:
    virtual ~LoginReports() = default;
    virtual void OnLoginConnected() = 0;
    virtual void OnLoginDisconnected(bool logoutSent) = 0;
    virtual void OnLoginChallenge(std::uint8_t status) = 0;
    virtual void OnPasswordResult(std::uint8_t result) = 0;
    virtual void OnChannelServerInfo(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie) = 0;
    // Fills the launcher's credential block and answers true in launcher mode; false otherwise.
    virtual bool ReadLauncherBlock(std::uint8_t* block) = 0;
};

class ClientLoginConn : public Connection {
public:
    static constexpr std::uint32_t kRecvBufferSize = 4096;
    static constexpr std::uint32_t kSendBufferSize = 4096;
    // The value P_GREETING carries.
    static constexpr std::uint32_t kGreetingValue = 28;
    // Bytes of the name and password fields (16 bytes of text and a terminator).
    static constexpr int kFieldSize = 17;
    static constexpr int kChallengeSize = 16;
    // The launcher's credential block, and where its secret text begins.
    static constexpr int kLauncherBlockSize = 60;
    static constexpr int kLauncherSecretOffset = 28;

    // reports may be null (nobody listens).
    ClientLoginConn(std::unique_ptr<Socket> socket, LoginReports* reports);
    ~ClientLoginConn() override;

    // Keeps the name and the password (each cut to 16 bytes) and queues P_GREETING; it leaves
    // once the socket has connected. True when the packet was queued.
    bool Login(const char* userId, const char* password);

    // The session key of a challenge and a secret: the challenge XOR the secret repeated
    // without its terminator; an empty secret leaves the challenge.
    static void DeriveKey(const std::uint8_t challenge[kChallengeSize], const char* secret,
                          std::uint8_t key[kSessionKeySize]);

    // The password result 1 arrived (and the channel server may now be named).
    bool IsPasswordAccepted() const { return passwordAccepted; }

protected:
    void OnConnected() override;
    void OnDisconnected() override;
    bool ProcessPackets() override;

private:
    bool OnChallenge();
    bool OnPasswordResult();
    bool OnChannelServerInfo();

    LoginReports* reports;
    char userId[kFieldSize] = {};
    char password[kFieldSize] = {};            // zeroed once used
    std::unique_ptr<Rc4Cipher> pendingCipher;  // keyed by the challenge, until the result 1
    bool passwordAccepted = false;
};
