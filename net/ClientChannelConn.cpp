#include "net/ClientChannelConn.h"

#include "core/Log.h"
#include "net/Cipher.h"
#include "net/GameSession.h"
#include "net/PlayerMessages.h"
#include "net/ProgressMessages.h"

#include <array>
#include <vector>

namespace {

// --- Rows: player messages -------------------------------------------------------------------

bool OnChannelLoginResultRow(ClientChannelConn& connection, GameSession* session)
{
    std::uint8_t result = 0;
    if (!DecodeChannelLoginResult(connection, result))
        return false;
    return connection.AcceptLoginResult(result, session);
}

bool OnPlayerInfoRow(ClientChannelConn& connection, GameSession* session)
{
    PlayerInfo info;
    if (!DecodePlayerInfo(connection, info))
        return false;
    if (session)
        session->SetPlayerInfo(info);
    return true;
}

bool OnNewPlayerRow(ClientChannelConn& connection, GameSession* session)
{
    if (!DecodeNewPlayer(connection))
        return false;
    if (session)
        session->OnNewPlayer();
    return true;
}

bool OnCreatePlayerResultRow(ClientChannelConn& connection, GameSession* session)
{
    char16_t name[kPlayerNameSize];
    bool accepted = false;
    if (!DecodeCreatePlayerResult(connection, name, accepted))
        return false;
    if (session)
        session->OnCreatePlayerResult(name, accepted);
    return true;
}

bool OnUdpServerRow(ClientChannelConn& connection, GameSession*)
{
    NetAddress address;
    if (!DecodeUdpServer(connection, address))
        return false;
    if (ChannelReports* reports = connection.GetReports())
        reports->OnUdpServer(address, connection.GetUserNumber(), connection.GetCookie());
    return true;
}

// --- Rows: progress and file messages --------------------------------------------------------

bool OnStateGroupsRow(ClientChannelConn& connection, GameSession* session)
{
    std::vector<StateGroupEntry> groups;
    if (!DecodeStateGroups(connection, groups))
        return false;
    if (session)
        session->SetStateGroups(groups);
    return true;
}

bool OnQuestInfoRow(ClientChannelConn& connection, GameSession* session)
{
    std::uint32_t group = 0, item = 0, state = 0;
    if (!DecodeQuestInfo(connection, group, item, state))
        return false;
    if (session)
        session->OnQuestInfo(static_cast<int>(group), static_cast<int>(item), static_cast<int>(state));
    return true;
}

bool OnValue1138Row(ClientChannelConn& connection, GameSession* session)
{
    std::uint32_t value = 0, small = 0;
    if (!DecodeValue1138(connection, value, small))
        return false;
    if (session)
        session->OnValue1138(value, small);
    return true;
}

bool OnQuestUpdateRow(ClientChannelConn& connection, GameSession* session)
{
    QuestKey key;
    int count = 0;
    RewardRecord rewards[kMaxRewards];
    if (!DecodeQuestUpdate(connection, key, count, rewards))
        return false;
    if (session)
        session->OnQuestUpdate(key, count, rewards);
    return true;
}

bool OnRewardsRow(ClientChannelConn& connection, GameSession* session)
{
    int count = 0;
    RewardRecord rewards[kMaxRewards];
    if (!DecodeRewards(connection, count, rewards))
        return false;
    if (session)
        session->OnRewardList(count, rewards);
    return true;
}

bool OnLicenseRecordsRow(ClientChannelConn& connection, GameSession* session)
{
    std::uint32_t category = 0;
    std::vector<LicenseRecord> records;
    if (!DecodeLicenseRecords(connection, category, records))
        return false;
    if (session)
        session->OnLicenseRecords(static_cast<int>(category), records);
    return true;
}

bool OnFileRequestRow(ClientChannelConn& connection, GameSession* session)
{
    FileRequest request;
    if (!DecodeFileRequest(connection, request))
        return false;
    if (session)
        session->OnFileRequest(request);
    return true;
}

bool OnFileOfferRow(ClientChannelConn& connection, GameSession* session)
{
    FileRequestEx offer;
    if (!DecodeFileOffer(connection, offer))
        return false;
    if (session)
        session->OnBestDownloadAnswer(offer);
    return true;
}

bool OnUploadFilesDoneRow(ClientChannelConn& connection, GameSession* session)
{
    if (!DecodeUploadFilesDone(connection))
        return false;
    if (session)
        session->OnUploadFilesDone();
    return true;
}

// --- The table -------------------------------------------------------------------------------

struct Row {
    std::uint16_t type;
    ClientChannelConn::Handler handler;
};

// Every server message the client takes, by type. Lobby, room, garage, race and community
// messages join as their codecs arrive; until then such a type closes the connection like any
// other type without a row.
constexpr Row kRows[] = {
    {P_CHANNEL_LOGIN_RESULT, &OnChannelLoginResultRow},
    {P_PLAYER_INFO, &OnPlayerInfoRow},
    {P_NEW_PLAYER, &OnNewPlayerRow},
    {P_CREATE_PLAYER_RESULT, &OnCreatePlayerResultRow},
    {P_UDP_SERVER, &OnUdpServerRow},
    {P_STATE_GROUPS, &OnStateGroupsRow},
    {P_QUEST_INFO, &OnQuestInfoRow},
    {P_VALUE_1138, &OnValue1138Row},
    {P_QUEST_UPDATE, &OnQuestUpdateRow},
    {P_REWARDS, &OnRewardsRow},
    {P_LICENSE_RECORDS, &OnLicenseRecordsRow},
    {P_FILE_REQUEST, &OnFileRequestRow},
    {P_FILE_OFFER, &OnFileOfferRow},
    {P_UPLOAD_FILES_DONE, &OnUploadFilesDoneRow},
};

using Table = std::array<ClientChannelConn::Handler, ClientChannelConn::kTypeCount>;

constexpr Table MakeTable()
{
    Table table{};
    for (const Row& row : kRows)
        table[row.type - ClientChannelConn::kFirstType] = row.handler;
    return table;
}

constexpr Table kTable = MakeTable();

}  // namespace

ClientChannelConn::ClientChannelConn(std::unique_ptr<Socket> s, ChannelReports* channelReports, GameSession* gameSession)
    : Connection(std::move(s), kRecvBufferSize, kSendBufferSize), reports(channelReports), session(gameSession)
{
}

ClientChannelConn::~ClientChannelConn()
{
    WipeSecret(&cookie, sizeof cookie);
}

bool ClientChannelConn::Login(std::uint32_t user, std::uint32_t loginCookie)
{
    userNumber = user;
    cookie = loginCookie;
    PacketBuffer& out = BeginSend(P_CHANNEL_LOGIN);
    out.WriteUint32(userNumber);
    out.WriteUint32(cookie);
    return EndSend();
}

ClientChannelConn::Handler ClientChannelConn::FindHandler(std::uint16_t type)
{
    const int index = type - kFirstType;
    if (index < 0 || index >= kTypeCount)
        return nullptr;
    return kTable[static_cast<std::size_t>(index)];
}

bool ClientChannelConn::AcceptLoginResult(std::uint8_t result, GameSession* gameSession)
{
    if (result == 1) {
        if (loggedIn) {
            // The key was wiped with the first acceptance; a second one cannot be honoured.
            LogError("Connection[%d]: channel login accepted twice; closing", GetId());
            return false;
        }
        auto cipher = std::make_unique<Rc4Cipher>();
        cipher->SetKey(SessionKey());
        SetCipher(std::move(cipher));
        WipeSessionKey();
        loggedIn = true;
    }
    if (gameSession)
        gameSession->OnChannelLoginResult(result);
    return true;
}

void ClientChannelConn::OnConnected()
{
    if (reports)
        reports->OnChannelConnected();
}

void ClientChannelConn::OnDisconnected()
{
    if (reports)
        reports->OnChannelDisconnected(IsLogoutSent());
}

void ClientChannelConn::OnFileReceived()
{
    if (session)
        session->OnBestFileReceived();
}

void ClientChannelConn::OnFileReceiveFailed()
{
    if (session)
        session->OnBestFileFailed();
}

bool ClientChannelConn::ProcessPackets()
{
    std::uint16_t length;
    std::uint32_t sequence;
    std::uint16_t type;
    while (ReadPacketHeader(&length, &sequence, &type)) {
        const Handler handler = FindHandler(type);
        const bool go = handler ? handler(*this, session) : HandleBuiltinPacket(type);
        if (!go)
            return false;
    }
    return true;
}
