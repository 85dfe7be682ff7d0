#pragma once
// NetEvents: everything the network client tells the game session: the coming and going of its
// connections, and every channel message the channel connection's dispatch has decoded. The
// session implements it and hands itself over with SetNetEvents (net/Network.h); nothing in the
// network client knows the session otherwise, so the calls run one way: the session sends
// through net/Network.h, the network reports through this interface. Every operation does
// nothing by default, so a listener overrides only what it wants.
//
//     class Session : public NetEvents {
//         void OnPasswordResult(std::uint8_t result) override { ... }
//     };
//     SetNetEvents(&session);
//
// The operations named after the session's own keep its names (SetPlayerInfo, UserJoinedCh).
// Pointers and references passed in are valid only during the call. Called on the main thread,
// from inside UpdateNetwork.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <vector>

struct CarControls;
struct CarSnapshot;
struct RaceEnding;
struct StaffUpdate;

// The room's seats as the racing peers need them: valid until the session changes them.
struct RoomPeers {
    std::uint32_t roomId = 0;          // 0: in no room
    const RoomSlot* seats = nullptr;   // kRoomSlotCount seats; null: no room to greet
    int ownSeat = 0;
};

class NetEvents {
public:
    virtual ~NetEvents() = default;

    // Connections ------------------------------------------------------------------------------
    // A connection's socket has connected.
    virtual void OnConnected() {}
    // A connection ended before its socket connected.
    virtual void OnConnectFailed() {}
    // The login connection ended after it had connected; logoutSent tells whether the client
    // had said goodbye first.
    virtual void OnLoginServerClosed(bool /*logoutSent*/) {}
    // The login server's challenge arrived with status (1: go on; anything else ends the login).
    virtual void OnLoginChallenge(std::uint8_t /*status*/) {}
    // The login server's verdict on the password (1: accepted; 2 and 3 are refusals).
    virtual void OnPasswordResult(std::uint8_t /*result*/) {}
    // The channel connection ended after it had connected; logoutSent as above.
    virtual void OnChannelServerClosed(bool /*logoutSent*/) {}
    // The UDP set-up after the channel login has ended (registered, given up or not used).
    virtual void OnNetworkReady() {}

    // The room's seats for greeting the peers and placing their car states; an empty answer
    // (no seats) greets and places nothing.
    virtual RoomPeers GetRoomPeers() const { return RoomPeers(); }

    // Player messages ----------------------------------------------------------------------------
    virtual void OnChannelLoginResult(std::uint8_t /*result*/) {}
    virtual void SetPlayerInfo(const PlayerInfo& /*info*/) {}
    virtual void OnNewPlayer() {}
    virtual void OnCreatePlayerResult(const char16_t* /*name*/, bool /*accepted*/) {}

    // Progress and file messages ---------------------------------------------------------------
    virtual void SetStateGroups(const std::vector<StateGroupEntry>& /*groups*/) {}
    virtual void OnQuestInfo(int /*group*/, int /*item*/, int /*state*/) {}
    virtual void OnValue1138(std::uint32_t /*value*/, std::uint32_t /*smallValue*/) {}
    virtual void OnQuestUpdate(const QuestKey& /*key*/, int /*count*/, const RewardRecord* /*rewards*/) {}
    virtual void OnRewardList(int /*count*/, const RewardRecord* /*rewards*/) {}
    virtual void OnLicenseRecords(int /*category*/, const std::vector<LicenseRecord>& /*records*/) {}
    virtual void OnFileRequest(const FileRequest& /*request*/) {}
    virtual void OnBestDownloadAnswer(const FileRequestEx& /*answer*/) {}
    virtual void OnUploadFilesDone() {}
    // The end of a file reception the session started: complete, or failed.
    virtual void OnBestFileReceived() {}
    virtual void OnBestFileFailed() {}

    // Garage messages ----------------------------------------------------------------------------
    virtual void SetOwnedCars(int /*count*/, const OwnedCar* /*cars*/) {}
    virtual void OnBuyCarResult(std::uint8_t /*result*/, std::uint32_t /*carId*/, std::uint32_t /*itemId*/,
                                std::uint32_t /*wear*/, std::uint32_t /*paintPartId*/, std::uint32_t /*paintItemId*/)
    {
    }
    virtual void OnPresentResult(std::uint8_t /*result*/, const MailItem& /*gift*/, int /*value*/) {}
    virtual void OnOwnedParts(int /*page*/, bool /*lastPage*/, int /*count*/, const OwnedPart* /*parts*/) {}
    virtual void SetStaffAndDrivers(int /*staffCount*/, const StaffItem* /*staff*/, int /*driverCount*/,
                                    const DriverInfo* /*drivers*/)
    {
    }
    virtual void OnStaffUpdate(const StaffUpdate& /*update*/) {}
    virtual void SetItemList(const std::vector<ItemInfo>& /*items*/) {}
    virtual void OnPartResult(std::uint8_t /*result*/, std::uint32_t /*carId*/, std::uint32_t /*partType*/,
                              std::uint32_t /*partId*/, std::uint32_t /*itemId*/, std::uint32_t /*flag*/)
    {
    }
    virtual void OnBuyPartsResult(std::uint8_t /*result*/, int /*count*/, const OwnedPart* /*parts*/) {}
    virtual void OnGarageResult(int /*kind*/, int /*value*/) {}
    virtual void OnRepairResult(std::uint8_t /*result*/, std::uint32_t /*itemId*/) {}
    virtual void OnHireStaffResult(std::uint8_t /*result*/, int /*count*/, const StaffItem* /*staff*/) {}
    virtual void OnRenewStaffResult(std::uint8_t /*result*/, int /*count*/, const IdPair* /*entries*/) {}
    virtual void OnSeatPart(int /*seat*/, int /*partType*/, int /*partId*/) {}

    // Lobby and room messages ----------------------------------------------------------------------
    virtual void OnChannelList(std::uint32_t /*gameMode*/, std::uint32_t /*page*/, std::uint32_t /*pageCount*/,
                               int /*count*/, const ChannelInfo* /*entries*/)
    {
    }
    virtual void OnLobbyPlayers(std::uint32_t /*location*/, int /*count*/, const LobbyUser* /*users*/) {}
    virtual void OnCreateChannelResult(std::uint32_t /*roomId*/) {}
    virtual void OnLeftChannel(std::uint32_t /*roomId*/) {}
    // All 14 seats' latencies (those the message did not carry are 0).
    virtual void OnLatencies(const std::uint32_t* /*latencies*/) {}
    virtual void OnTeamCountChanged(int /*count*/) {}
    virtual void OnCourseChanged(int /*courseId*/, int /*stage*/, int /*laps*/) {}
    virtual void OnStageChanged(int /*stage*/, int /*laps*/) {}
    virtual void OnRoomFlagA(int /*value*/) {}
    virtual void OnRoomFlagB(int /*value*/) {}
    virtual void OnRoomFlagC(int /*value*/) {}
    virtual void OnRoomValue(int /*value*/) {}
    virtual void OnRoomByteE(int /*value*/) {}
    virtual void OnOwnerChanged(int /*seat*/) {}
    virtual void OnSeatState(int /*seat*/, int /*state*/) {}
    virtual void OnFreeSeatsState(int /*state*/) {}
    virtual void OnSeatMoved(int /*fromSeat*/, int /*toSeat*/, const RoomSlot& /*record*/) {}
    virtual void OnChannelAccess(bool /*privateRoom*/, const char16_t* /*password*/) {}
    virtual void OnRoomTitle(const char16_t* /*title*/) {}
    virtual void OnSeatCarChanged(int /*seat*/, const CarSetup& /*setup*/) {}
    virtual void OnSeatDrivingAids(int /*seat*/, const DrivingAids& /*aids*/) {}
    virtual void OnSeatReady(int /*seat*/, int /*ready*/) {}

    // Room and race messages -----------------------------------------------------------------------
    virtual void OnJoinChannelResult(std::uint8_t /*result*/, const ChannelInfo& /*room*/, int /*ownerSeat*/,
                                     int /*ownSeat*/, int /*value*/)
    {
    }
    virtual void UserJoinedCh(int /*mode*/, int /*seat*/, const RoomSlot& /*record*/) {}
    virtual void UserLeftCh(int /*seat*/) {}
    virtual void OnValue1046(int /*status*/) {}
    virtual void OnStartLoading(bool /*flag*/) {}
    virtual void OnBeginRace(std::uint32_t /*start*/, std::uint32_t /*time*/, int /*count*/,
                             const RaceRecord* /*records*/)
    {
    }
    virtual void OnBeginRaceWithRecords(std::uint32_t /*start*/, std::uint32_t /*time*/, int /*count*/,
                                        const RaceRecord* /*records*/)
    {
    }
    virtual void OnBeginRaceShort(std::uint32_t /*start*/) {}
    virtual void OnEndRace() {}
    // Another seat's car state, through the channel server or by UDP from that seat's peer.
    virtual void OnCarState(int /*seat*/, const CarSnapshot& /*state*/) {}
    virtual void OnCarInput(int /*seat*/, int /*count*/, const CarControls* /*inputs*/) {}
    virtual void OnLapUpdate(int /*seat*/, int /*lap*/, std::uint32_t /*time*/) {}
    virtual void OnRaceEnding(const RaceEnding& /*ending*/) {}
    virtual void OnTimeSyncReply(std::uint32_t /*clientClock*/, std::uint32_t /*serverClock*/) {}
    virtual void OnSeatRaceValue(int /*seat*/, int /*value*/) {}
    virtual void OnSeatLoaded(int /*seat*/) {}
    virtual void OnValue1158(std::uint32_t /*time*/) {}
    virtual void OnSignal1164() {}
    virtual void OnJumpResult(const JumpResult& /*jump*/) {}
    virtual void OnBestRecords(std::uint32_t /*value*/, int /*count*/, const RaceRecord* /*records*/) {}

    // Chat and community messages ----------------------------------------------------------------
    virtual void OnChatReceived(int /*location*/, int /*type*/, const char16_t* /*sender*/, const char16_t* /*text*/) {}
    virtual void OnChatMacros(int /*count*/, const ChatMacroRecord* /*macros*/) {}
    virtual void OnSetChatMacrosFailed(std::uint8_t /*errorCode*/) {}
    virtual void OnSetChatMacrosOk() {}
    // Both the club list and a search's result.
    virtual void OnClubList(int /*pageCount*/, int /*page*/, int /*count*/, const ClubEntry* /*clubs*/) {}
    virtual void OnCreateClubResult(int /*error*/, const char16_t* /*clubName*/) {}
    virtual void OnJoinClubResult(int /*error*/, const char16_t* /*clubName*/) {}
    virtual void OnClubDisbanded() {}
    virtual void OnCommunityList(int /*kind*/, int /*count*/, const CommunityMember* /*members*/) {}
    virtual void OnFriendStatus(std::uint32_t /*playerId*/, int /*online*/) {}
    // member is meaningful only when result is 0.
    virtual void OnEditCommunityResult(int /*result*/, int /*kind*/, int /*operation*/, const CommunityMember& /*member*/) {}
    virtual void OnClubInvitation(const char16_t* /*clubName*/, const char16_t* /*inviter*/) {}
    virtual void OnClubDescription(const char16_t* /*text*/) {}
    virtual void OnSendMailResult(int /*result*/) {}
    virtual void OnMail(const MailItem& /*mail*/) {}
    virtual void OnMailGift(const MailItem& /*mail*/, const OwnedCar& /*car*/, const OwnedPart& /*part*/) {}
    virtual void OnInviteResult(int /*result*/, const char16_t* /*name*/) {}
    virtual void OnInvited(const char16_t* /*invitingPlayer*/, const ChannelRef& /*room*/) {}
    virtual void OnFollowInfo(std::uint8_t /*result*/, const char16_t* /*player*/, const ChannelRef& /*room*/) {}
    virtual void OnPlayerLocation(const char16_t* /*name*/, int /*location*/, const char16_t* /*roomTitle*/) {}
    virtual void OnWhisperResult(int /*result*/, const char16_t* /*target*/, const char16_t* /*text*/) {}
    virtual void OnWhisperFrom(const char16_t* /*sender*/, const char16_t* /*text*/) {}
    virtual void OnPlayerProfile(const PlayerProfile& /*profile*/) {}
    virtual void OnServerNotice(const char16_t* /*text*/) {}
};
