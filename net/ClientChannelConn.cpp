#include "net/ClientChannelConn.h"

#include "core/Log.h"
#include "net/Cipher.h"
#include "net/GarageMessages.h"
#include "net/NetEvents.h"
#include "net/PlayerMessages.h"
#include "net/ProgressMessages.h"
#include "net/RaceMessages.h"

#include <array>
#include <vector>

namespace {

// --- Rows: player messages -------------------------------------------------------------------

bool OnChannelLoginResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    if (!DecodeChannelLoginResult(connection, result))
        return false;
    return connection.AcceptLoginResult(result, events);
}

bool OnPlayerInfoRow(ClientChannelConn& connection, NetEvents* events)
{
    PlayerInfo info;
    if (!DecodePlayerInfo(connection, info))
        return false;
    if (events)
        events->SetPlayerInfo(info);
    return true;
}

bool OnNewPlayerRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeNewPlayer(connection))
        return false;
    if (events)
        events->OnNewPlayer();
    return true;
}

bool OnCreatePlayerResultRow(ClientChannelConn& connection, NetEvents* events)
{
    char16_t name[kPlayerNameSize];
    bool accepted = false;
    if (!DecodeCreatePlayerResult(connection, name, accepted))
        return false;
    if (events)
        events->OnCreatePlayerResult(name, accepted);
    return true;
}

bool OnUdpServerRow(ClientChannelConn& connection, NetEvents*)
{
    NetAddress address;
    if (!DecodeUdpServer(connection, address))
        return false;
    if (ChannelReports* reports = connection.GetReports())
        reports->OnUdpServer(address, connection.GetUserNumber(), connection.GetCookie());
    return true;
}

// --- Rows: progress and file messages --------------------------------------------------------

bool OnStateGroupsRow(ClientChannelConn& connection, NetEvents* events)
{
    std::vector<StateGroupEntry> groups;
    if (!DecodeStateGroups(connection, groups))
        return false;
    if (events)
        events->SetStateGroups(groups);
    return true;
}

bool OnQuestInfoRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t group = 0, item = 0, state = 0;
    if (!DecodeQuestInfo(connection, group, item, state))
        return false;
    if (events)
        events->OnQuestInfo(static_cast<int>(group), static_cast<int>(item), static_cast<int>(state));
    return true;
}

bool OnValue1138Row(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t value = 0, small = 0;
    if (!DecodeValue1138(connection, value, small))
        return false;
    if (events)
        events->OnValue1138(value, small);
    return true;
}

bool OnQuestUpdateRow(ClientChannelConn& connection, NetEvents* events)
{
    QuestKey key;
    int count = 0;
    RewardRecord rewards[kMaxRewards];
    if (!DecodeQuestUpdate(connection, key, count, rewards))
        return false;
    if (events)
        events->OnQuestUpdate(key, count, rewards);
    return true;
}

bool OnRewardsRow(ClientChannelConn& connection, NetEvents* events)
{
    int count = 0;
    RewardRecord rewards[kMaxRewards];
    if (!DecodeRewards(connection, count, rewards))
        return false;
    if (events)
        events->OnRewardList(count, rewards);
    return true;
}

bool OnLicenseRecordsRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t category = 0;
    std::vector<LicenseRecord> records;
    if (!DecodeLicenseRecords(connection, category, records))
        return false;
    if (events)
        events->OnLicenseRecords(static_cast<int>(category), records);
    return true;
}

bool OnFileRequestRow(ClientChannelConn& connection, NetEvents* events)
{
    FileRequest request;
    if (!DecodeFileRequest(connection, request))
        return false;
    if (events)
        events->OnFileRequest(request);
    return true;
}

bool OnFileOfferRow(ClientChannelConn& connection, NetEvents* events)
{
    FileRequestEx offer;
    if (!DecodeFileOffer(connection, offer))
        return false;
    if (events)
        events->OnBestDownloadAnswer(offer);
    return true;
}

bool OnUploadFilesDoneRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeUploadFilesDone(connection))
        return false;
    if (events)
        events->OnUploadFilesDone();
    return true;
}

// --- Rows: seats and races ---------------------------------------------------------------------

bool OnJoinChannelResultRow(ClientChannelConn& connection, NetEvents* events)
{
    JoinChannelResult join;
    if (!DecodeJoinChannelResult(connection, join))
        return false;
    if (events)
        events->OnJoinChannelResult(join.result, join.room, join.ownerSeat, join.ownSeat, join.value);
    return true;
}

bool OnUserJoinedChannelRow(ClientChannelConn& connection, NetEvents* events)
{
    int mode = 0, seat = 0;
    RoomSlot slot;
    if (!DecodeUserJoinedChannel(connection, mode, seat, slot))
        return false;
    if (events)
        events->UserJoinedCh(mode, seat, slot);
    return true;
}

bool OnUserLeftChannelRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    if (!DecodeUserLeftChannel(connection, seat))
        return false;
    if (events)
        events->UserLeftCh(seat);
    return true;
}

bool OnMatchStatusRow(ClientChannelConn& connection, NetEvents* events)
{
    int status = 0;
    if (!DecodeMatchStatus(connection, status))
        return false;
    if (events)
        events->OnValue1046(status);
    return true;
}

bool OnStartLoadingRow(ClientChannelConn& connection, NetEvents* events)
{
    bool flag = false;
    if (!DecodeStartLoading(connection, flag))
        return false;
    if (events)
        events->OnStartLoading(flag);
    return true;
}

bool OnBeginRaceRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceRecordList begin;
    if (!DecodeBeginRace(connection, begin))
        return false;
    if (events)
        events->OnBeginRace(begin.first, begin.second, begin.count, begin.records);
    return true;
}

bool OnEndRaceRow(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeEndRace(connection))
        return false;
    if (events)
        events->OnEndRace();
    return true;
}

bool OnCarStateRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    CarSnapshot state{};
    if (!DecodeCarState(connection, seat, state))
        return false;
    if (events)
        events->OnCarState(seat, state);
    return true;
}

bool OnCarInputRow(ClientChannelConn& connection, NetEvents* events)
{
    // Up to 99 records: too large for the stack of every frame's dispatch, kept for the run.
    static CarInputList inputs;
    if (!DecodeCarInput(connection, inputs))
        return false;
    if (events)
        events->OnCarInput(inputs.seat, inputs.count, inputs.inputs);
    return true;
}

bool OnLapUpdateRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0, lap = 0;
    std::uint32_t time = 0;
    if (!DecodeLapUpdate(connection, seat, lap, time))
        return false;
    if (events)
        events->OnLapUpdate(seat, lap, time);
    return true;
}

bool OnRaceEndingRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceEnding ending;
    if (!DecodeRaceEnding(connection, ending))
        return false;
    if (events)
        events->OnRaceEnding(ending);
    return true;
}

bool OnTimeSyncReplyRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t clientClock = 0, serverClock = 0;
    if (!DecodeTimeSyncReply(connection, clientClock, serverClock))
        return false;
    if (events)
        events->OnTimeSyncReply(clientClock, serverClock);
    return true;
}

bool OnSeatRaceValueRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0, viewed = 0;
    if (!DecodeSeatRaceValue(connection, seat, viewed))
        return false;
    if (events)
        events->OnSeatRaceValue(seat, viewed);
    return true;
}

bool OnSeatLoadedRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0;
    if (!DecodeSeatLoaded(connection, seat))
        return false;
    if (events)
        events->OnSeatLoaded(seat);
    return true;
}

bool OnValue1158Row(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t value = 0;
    if (!DecodeValue1158(connection, value))
        return false;
    if (events)
        events->OnValue1158(value);
    return true;
}

bool OnBeginRaceWithRecordsRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceRecordList begin;
    if (!DecodeBeginRaceWithRecords(connection, begin))
        return false;
    if (events)
        events->OnBeginRaceWithRecords(begin.first, begin.second, begin.count, begin.records);
    return true;
}

bool OnSignal1164Row(ClientChannelConn& connection, NetEvents* events)
{
    if (!DecodeSignal1164(connection))
        return false;
    if (events)
        events->OnSignal1164();
    return true;
}

bool OnJumpRow(ClientChannelConn& connection, NetEvents* events)
{
    JumpResult jump;
    if (!DecodeJump(connection, jump))
        return false;
    if (events)
        events->OnJumpResult(jump);
    return true;
}

bool OnBeginRaceShortRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t start = 0;
    if (!DecodeBeginRaceShort(connection, start))
        return false;
    if (events)
        events->OnBeginRaceShort(start);
    return true;
}

bool OnBestRecordsRow(ClientChannelConn& connection, NetEvents* events)
{
    RaceRecordList best;
    if (!DecodeBestRecords(connection, best))
        return false;
    if (events)
        events->OnBestRecords(best.first, best.count, best.records);
    return true;
}

// --- Rows: garage, shop and staff messages ---------------------------------------------------

bool OnOwnedCarsRow(ClientChannelConn& connection, NetEvents* events)
{
    int count = 0;
    OwnedCar cars[kMaxOwnedCars];
    if (!DecodeOwnedCars(connection, count, cars))
        return false;
    if (events)
        events->SetOwnedCars(count, cars);
    return true;
}

bool OnBuyCarResultRow(ClientChannelConn& connection, NetEvents* events)
{
    BuyCarResult bought;
    if (!DecodeBuyCarResult(connection, bought))
        return false;
    if (events)
        events->OnBuyCarResult(bought.result, bought.carId, bought.itemId, bought.wear, bought.paintPartId,
                               bought.paintItemId);
    return true;
}

bool OnPresentResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    MailItem gift;
    std::uint32_t value = 0;
    if (!DecodePresentResult(connection, result, gift, value))
        return false;
    if (events)
        events->OnPresentResult(result, gift, static_cast<int>(value));
    return true;
}

bool OnOwnedPartsRow(ClientChannelConn& connection, NetEvents* events)
{
    int page = 0, count = 0;
    bool lastPage = false;
    OwnedPart parts[kMaxOwnedPartsPage];
    if (!DecodeOwnedParts(connection, page, lastPage, count, parts))
        return false;
    if (events)
        events->OnOwnedParts(page, lastPage, count, parts);
    return true;
}

bool OnStaffListRow(ClientChannelConn& connection, NetEvents* events)
{
    std::vector<StaffItem> staff;
    int driverCount = 0;
    DriverInfo drivers[kMaxDrivers];
    if (!DecodeStaffList(connection, staff, driverCount, drivers))
        return false;
    if (events)
        events->SetStaffAndDrivers(static_cast<int>(staff.size()), staff.data(), driverCount, drivers);
    return true;
}

bool OnStaffUpdateRow(ClientChannelConn& connection, NetEvents* events)
{
    StaffUpdate update;
    if (!DecodeStaffUpdate(connection, update))
        return false;
    if (events)
        events->OnStaffUpdate(update);
    return true;
}

bool OnItemListRow(ClientChannelConn& connection, NetEvents* events)
{
    std::vector<ItemInfo> items;
    if (!DecodeItemList(connection, items))
        return false;
    if (events)
        events->SetItemList(items);
    return true;
}

bool OnPartResultRow(ClientChannelConn& connection, NetEvents* events)
{
    PartResult part;
    if (!DecodePartResult(connection, part))
        return false;
    if (events)
        events->OnPartResult(part.result, part.carId, part.partType, part.partId, part.itemId, part.flag);
    return true;
}

bool OnBuyPartsResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    int count = 0;
    OwnedPart parts[kMaxBoughtParts];
    if (!DecodeBuyPartsResult(connection, result, count, parts))
        return false;
    if (events)
        events->OnBuyPartsResult(result, count, parts);
    return true;
}

bool OnGarageResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint32_t kind = 0, value = 0;
    if (!DecodeGarageResult(connection, kind, value))
        return false;
    if (events)
        events->OnGarageResult(static_cast<int>(kind), static_cast<int>(value));
    return true;
}

bool OnRepairResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    std::uint32_t itemId = 0;
    if (!DecodeRepairResult(connection, result, itemId))
        return false;
    if (events)
        events->OnRepairResult(result, itemId);
    return true;
}

bool OnHireStaffResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    int count = 0;
    StaffItem staff[kMaxHiredStaff];
    if (!DecodeHireStaffResult(connection, result, count, staff))
        return false;
    if (events)
        events->OnHireStaffResult(result, count, staff);
    return true;
}

bool OnRenewStaffResultRow(ClientChannelConn& connection, NetEvents* events)
{
    std::uint8_t result = 0;
    int count = 0;
    IdPair entries[kMaxRenewals];
    if (!DecodeRenewStaffResult(connection, result, count, entries))
        return false;
    if (events)
        events->OnRenewStaffResult(result, count, entries);
    return true;
}

bool OnSeatPartRow(ClientChannelConn& connection, NetEvents* events)
{
    int seat = 0, partType = 0, partId = 0;
    if (!DecodeSeatPart(connection, seat, partType, partId))
        return false;
    if (events)
        events->OnSeatPart(seat, partType, partId);
    return true;
}

// --- The table -------------------------------------------------------------------------------

struct Row {
    std::uint16_t type;
    ClientChannelConn::Handler handler;
};

// Every server message the client takes, by type. Lobby, room, garage and community messages
// join as their codecs arrive; until then such a type closes the connection like any other type
// without a row.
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
    {P_JOIN_CHANNEL_RESULT, &OnJoinChannelResultRow},
    {P_USER_JOINED_CHANNEL, &OnUserJoinedChannelRow},
    {P_USER_LEFT_CHANNEL, &OnUserLeftChannelRow},
    {P_MATCH_STATUS, &OnMatchStatusRow},
    {P_START_LOADING, &OnStartLoadingRow},
    {P_BEGIN_RACE, &OnBeginRaceRow},
    {P_END_RACE, &OnEndRaceRow},
    {P_CAR_STATE, &OnCarStateRow},
    {P_CAR_INPUT, &OnCarInputRow},
    {P_LAP_UPDATE, &OnLapUpdateRow},
    {P_RACE_ENDING, &OnRaceEndingRow},
    {P_TIME_SYNC_REPLY, &OnTimeSyncReplyRow},
    {P_SEAT_RACE_VALUE, &OnSeatRaceValueRow},
    {P_SEAT_LOADED, &OnSeatLoadedRow},
    {P_VALUE_1158, &OnValue1158Row},
    {P_BEGIN_RACE_WITH_RECORDS, &OnBeginRaceWithRecordsRow},
    {P_SIGNAL_1164, &OnSignal1164Row},
    {P_JUMP, &OnJumpRow},
    {P_BEGIN_RACE_SHORT, &OnBeginRaceShortRow},
    {P_BEST_RECORDS, &OnBestRecordsRow},
    // Garage, shop and staff.
    {P_OWNED_CARS, &OnOwnedCarsRow},
    {P_BUY_CAR_RESULT, &OnBuyCarResultRow},
    {P_PRESENT_RESULT, &OnPresentResultRow},
    {P_OWNED_PARTS, &OnOwnedPartsRow},
    {P_STAFF_LIST, &OnStaffListRow},
    {P_STAFF_UPDATE, &OnStaffUpdateRow},
    {P_ITEM_LIST, &OnItemListRow},
    {P_PART_RESULT, &OnPartResultRow},
    {P_BUY_PARTS_RESULT, &OnBuyPartsResultRow},
    {P_GARAGE_RESULT, &OnGarageResultRow},
    {P_REPAIR_RESULT, &OnRepairResultRow},
    {P_HIRE_STAFF_RESULT, &OnHireStaffResultRow},
    {P_RENEW_STAFF_RESULT, &OnRenewStaffResultRow},
    {P_SEAT_PART, &OnSeatPartRow},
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

ClientChannelConn::ClientChannelConn(std::unique_ptr<Socket> s, ChannelReports* channelReports, NetEvents* netEvents)
    : Connection(std::move(s), kRecvBufferSize, kSendBufferSize), reports(channelReports), events(netEvents)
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

bool ClientChannelConn::AcceptLoginResult(std::uint8_t result, NetEvents* netEvents)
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
    if (netEvents)
        netEvents->OnChannelLoginResult(result);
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
    if (events)
        events->OnBestFileReceived();
}

void ClientChannelConn::OnFileReceiveFailed()
{
    if (events)
        events->OnBestFileFailed();
}

bool ClientChannelConn::ProcessPackets()
{
    std::uint16_t length;
    std::uint32_t sequence;
    std::uint16_t type;
    while (ReadPacketHeader(&length, &sequence, &type)) {
        const Handler handler = FindHandler(type);
        const bool go = handler ? handler(*this, events) : HandleBuiltinPacket(type);
        if (!go)
            return false;
    }
    return true;
}
