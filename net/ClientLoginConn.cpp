/*
 * Runs the client's side of the login handshake as a chain of packet handlers. Login stores the
 * credentials and greets; ProcessPackets then hands each framed packet to its handler, and a
 * handler that returns false ends processing. The handlers depend on each other through members:
 * OnChallenge consumes the password and leaves a keyed cipher in pendingCipher, OnPasswordResult
 * moves that cipher onto the stream and sets passwordAccepted, and OnChannelServerInfo refuses to
 * work without that flag. Results go out through reports, which is tested for null before each
 * use.
 */
#include "net/ClientLoginConn.h"

#include "core/Log.h"

#include <cstring>

namespace {

// Copies text into a field of ClientLoginConn::kFieldSize bytes: at most 16 bytes of it, the
// rest zeros.
void CopyField(char* field, const char* text)
{
    std::memset(field, 0, ClientLoginConn::kFieldSize);
    // Null text leaves the field empty. The cut counts bytes, so it can split a multi-byte UTF-8
    // character; the 17th byte stays zero, and DeriveKey relies on that terminator.
    if (text)
        std::memcpy(field, text, strnlen(text, ClientLoginConn::kFieldSize - 1));
}

}  // namespace

ClientLoginConn::ClientLoginConn(std::unique_ptr<Socket> s, LoginReports* loginReports)
    : Connection(std::move(s), kRecvBufferSize, kSendBufferSize), reports(loginReports)
{
    // What leaves this connection includes the password field and the launcher block.
    wipeSentBytes = true;
}

ClientLoginConn::~ClientLoginConn()
{
    // Covers a connection that ends before OnChallenge has used and wiped the password.
    WipeSecret(password, sizeof password);
}

bool ClientLoginConn::Login(const char* user, const char* pass)
{
    // Both fields are filled before the greeting is queued, because OnChallenge answers from these
    // copies and not from the caller's strings.
    CopyField(userId, user);
    CopyField(password, pass);
    BeginSend(P_GREETING).WriteUint32(kGreetingValue);
    return EndSend();
}

void ClientLoginConn::DeriveKey(const std::uint8_t challenge[kChallengeSize], const char* secret,
                                std::uint8_t key[kSessionKeySize])
{
    const char* cursor = secret;
    // With the secret "abc", key bytes 0 to 2 use a, b and c, then the cursor meets the terminator
    // and byte 3 uses a again. With an empty secret the wrap lands on the terminator once more:
    // the XOR is with 0 and the cursor stays put, so it never runs past the string.
    for (int k = 0; k < kSessionKeySize; ++k) {
        if (*cursor == '\0')
            cursor = secret;
        key[k] = static_cast<std::uint8_t>(challenge[k] ^ static_cast<std::uint8_t>(*cursor));
        if (*cursor != '\0')
            ++cursor;
    }
}

void ClientLoginConn::OnConnected()
{
    if (reports)
        reports->OnLoginConnected();
}

void ClientLoginConn::OnDisconnected()
{
    if (reports)
        reports->OnLoginDisconnected(IsLogoutSent());
}

bool ClientLoginConn::ProcessPackets()
{
    std::uint16_t length;
    std::uint32_t sequence;
    std::uint16_t type;
    while (ReadPacketHeader(&length, &sequence, &type)) {
        bool go = true;
        switch (type) {
        case P_CHALLENGE:
            go = OnChallenge();
            break;
        case P_PASSWORD_RESULT:
            go = OnPasswordResult();
            break;
        case P_CHANNEL_SERVER_INFO:
            go = OnChannelServerInfo();
            break;
        default:
            go = HandleBuiltinPacket(type);
            break;
        }
        if (!go)
            return false;
    }
    return true;
}

bool ClientLoginConn::OnChallenge()
{
    PacketBuffer& in = BeginRecv(P_CHALLENGE);
    // Taken before the first read, so that the wipe after EndRecv knows where the body began, even
    // when the read failed.
    std::uint8_t* body = in.ReadPointer();
    const std::uint8_t status = in.ReadUint8();
    std::uint8_t challenge[kChallengeSize];
    in.ReadBytes(challenge, kChallengeSize);
    const bool read = EndRecv();
    // The challenge stays in the receive buffer after it is read; it goes now.
    WipeSecret(body, static_cast<std::size_t>(in.ReadPointer() - body));
    if (!read) {
        WipeSecret(challenge, sizeof challenge);
        return false;
    }
    if (reports)
        reports->OnLoginChallenge(status);
    // The status is reported first, so the listener hears of a refusal too; nothing derived from
    // the password has been sent by then.
    if (status != 1) {
        WipeSecret(challenge, sizeof challenge);
        return false;
    }

    // The secret: the launcher's key text in launcher mode (bounded by its block), else the
    // password.
    std::uint8_t block[kLauncherBlockSize] = {};
    const bool launcher = reports && reports->ReadLauncherBlock(block);
    // 60 - 28 + 1 = 33 bytes: the copy fills at most 32, so the text is terminated even if the
    // block holds no zero.
    char launcherSecret[kLauncherBlockSize - kLauncherSecretOffset + 1] = {};
    if (launcher)
        std::memcpy(launcherSecret, block + kLauncherSecretOffset, kLauncherBlockSize - kLauncherSecretOffset);
    const char* secret = launcher ? launcherSecret : password;

    std::uint8_t key[kSessionKeySize];
    // secret points into launcherSecret or password, so the key must be derived before either is
    // wiped.
    DeriveKey(challenge, secret, key);
    SetSessionKey(key);
    pendingCipher = std::make_unique<Rc4Cipher>();
    pendingCipher->SetKey(key);
    WipeSecret(key, sizeof key);
    WipeSecret(challenge, sizeof challenge);
    WipeSecret(launcherSecret, sizeof launcherSecret);

    if (launcher) {
        BeginSend(P_LAUNCHER_LOGIN).WriteBytes(block, kLauncherBlockSize);
        WipeSecret(block, sizeof block);
        WipeSecret(password, sizeof password);
        EndSend();
        return true;
    }
    std::uint8_t field[kFieldSize];
    std::memcpy(field, password, kFieldSize);
    WipeSecret(password, sizeof password);
    // Enciphers a copy of all 17 bytes, padding included, with the same cipher object that
    // OnPasswordResult later installs. RC4 is a stream cipher, so the object's state matters: do
    // not swap it for a freshly keyed one.
    pendingCipher->Encrypt(field, kFieldSize);
    PacketBuffer& out = BeginSend(P_LOGIN);
    out.WriteString(userId);
    out.WriteBytes(field, kFieldSize);
    WipeSecret(field, sizeof field);
    EndSend();
    return true;
}

bool ClientLoginConn::OnPasswordResult()
{
    PacketBuffer& in = BeginRecv(P_PASSWORD_RESULT);
    const std::uint8_t result = in.ReadUint8();
    if (!EndRecv())
        return false;
    if (reports)
        reports->OnPasswordResult(result);
    if (result == 1) {
        // Without a challenge answered there is no key: the stream keeps what it has.
        if (pendingCipher) {
            // The move empties pendingCipher, so a repeated result 1 installs nothing.
            SetCipher(std::move(pendingCipher));
            passwordAccepted = true;
        }
    } else {
        SendLogout();
    }
    return true;
}

bool ClientLoginConn::OnChannelServerInfo()
{
    PacketBuffer& in = BeginRecv(P_CHANNEL_SERVER_INFO);
    std::uint8_t* body = in.ReadPointer();
    NetAddress address;
    address.ip = in.ReadUint32();
    address.port = in.ReadUint16();
    const std::uint32_t userNumber = in.ReadUint32();
    std::uint32_t cookie = in.ReadUint32();
    const bool read = EndRecv();
    WipeSecret(body, static_cast<std::size_t>(in.ReadPointer() - body));
    if (!read) {
        WipeSecret(&cookie, sizeof cookie);
        return false;
    }
    if (!passwordAccepted) {
        // Only a server that accepted our password may send us on.
        LogError("Connection[%d]: channel server named before the password was accepted; closing", GetId());
        WipeSecret(&cookie, sizeof cookie);
        return false;
    }
    // The listener gets the cookie by value, before the local copy is wiped and the logout is
    // sent.
    if (reports)
        reports->OnChannelServerInfo(userNumber, address, cookie);
    WipeSecret(&cookie, sizeof cookie);
    SendLogout();
    return true;
}
