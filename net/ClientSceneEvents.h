#pragma once
// ClientSceneEvents: what the game session tells the scene that listens to it, one method per
// session event, each empty by default so that a scene overrides only the events it cares about.
//
// The session holds exactly one listener and calls it after it has changed its model; every
// scene of the game is one (scenes/ClientScene.h derives from it), and when no scene listens the
// application's null scene does, so an event never finds nobody:
//
//     class GarageScene : public ClientScene {
//         void OnRecv1062(std::uint8_t result, ...) override { ... }   // a car was bought
//     };
//
// Names ending in a message number are the answers to that channel message. Pointers and
// references passed in are valid only during the call. Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <vector>

struct CarControls;
struct CarSnapshot;

class ClientSceneEvents {
public:
    virtual ~ClientSceneEvents() = default;

    // Connections.
    // The login or the channel connection is established.
    virtual void OnConnected() {}
    // A connection closed while it was still connecting.
    virtual void OnConnectFailed() {}
    // A text for the player from community, club and room answers.
    virtual void ShowMessage(const char16_t* /*text*/, int /*flag*/) {}
    // A connection closed while no logout had been sent.
    virtual void OnServerLost() {}
    // After a lost server in launcher mode when the player did not ask to leave.
    virtual void OnDisconnected() {}
    // The channel connection closed after a logout.
    virtual void Quit() {}
    virtual void OnLoginChallengeResult(std::uint8_t /*status*/) {}
    virtual void OnPasswordResult(std::uint8_t /*result*/) {}
    virtual void OnSlot23(int /*a*/, int /*b*/, int /*c*/) {}
    virtual void OnChannelLoginResult(std::uint8_t /*result*/) {}
    // The UDP set-up after the channel login has ended.
    virtual void OnLoginComplete() {}

    // The player and the garage.
    virtual void OnPlayerInfo(const PlayerInfo& /*info*/) {}
    // The owned cars were replaced.
    virtual void OnRecv1060(int /*count*/, const OwnedCar* /*cars*/) {}
    virtual void OnCarPartsChanged(const std::vector<OwnedPart>& /*parts*/) {}
    virtual void OnSetChatMacrosFailed(std::uint8_t /*errorCode*/) {}
    virtual void OnSetChatMacrosOk() {}
    // Another player's profile.
    virtual void OnRecv1143(const PlayerProfile& /*profile*/) {}
    // The account has no player yet.
    virtual void OnNewPlayer() {}
    virtual void OnCreatePlayerResult(const char16_t* /*name*/, bool /*accepted*/) {}
    virtual void OnSlot34(int /*a*/, int /*b*/) {}

    // The lobby and the race room.
    // A page of the channel list.
    virtual void OnRecv1005(std::uint32_t /*gameMode*/, std::uint32_t /*page*/, std::uint32_t /*pageCount*/,
                            int /*count*/, const ChannelInfo* /*entries*/)
    {
    }
    virtual void OnEnterLobby(int /*count*/, const LobbyUser* /*users*/) {}
    virtual void OnJoinChannelResult(std::uint8_t /*result*/, const ChannelInfo& /*room*/, int /*ownerSeat*/,
                                     int /*ownSeat*/, int /*value*/)
    {
    }
    // 0: not created.
    virtual void OnCreateChannelResult(std::uint32_t /*roomId*/) {}
    virtual void OnTeamCountChanged(int /*teamCount*/) {}
    virtual void OnCourseChanged(int /*courseId*/, int /*stage*/, int /*laps*/) {}
    virtual void OnStageChanged(int /*stage*/, int /*laps*/) {}
    virtual void OnRoomFlagAChanged(int /*value*/) {}
    virtual void OnRoomFlagBChanged(int /*value*/) {}
    virtual void OnRoomFlagCChanged(int /*value*/) {}
    virtual void OnRoomValueChanged(int /*value*/) {}
    virtual void OnOwnerChanged(int /*seat*/) {}
    // A seat's state changed.
    virtual void OnRecv1102(int /*seat*/, int /*state*/) {}
    // The state of every free seat.
    virtual void OnRecv1103(int /*state*/) {}
    // A player moved from one seat to another.
    virtual void OnRecv1107(int /*fromSeat*/, int /*toSeat*/, const RoomSlot& /*slot*/) {}
    virtual void OnChannelAccessChanged(bool /*privateRoom*/, const char16_t* /*password*/) {}
    // The room's new title.
    virtual void OnRecv1109(const char16_t* /*title*/) {}
    // A seat's car: car id, owned flag, parts and decals as the seat holds them.
    virtual void OnSlotCarChanged(int /*seat*/, const RoomSlot& /*slot*/) {}
    virtual void OnRecv1104(int /*value*/) {}
    virtual void OnDrivingAidsChanged(int /*seat*/, const DrivingAids& /*aids*/) {}
    // The latency of all 14 seats.
    virtual void OnRecv1018(int /*seat*/, const std::uint32_t* /*latencies*/) {}
    // The best records of the room's course.
    virtual void OnRecv1169(std::uint32_t /*value*/, int /*count*/, const RaceRecord* /*records*/) {}
    // A line added to the chat history.
    virtual void OnChatMessage(int /*kind*/, const char16_t* /*sender*/, const char16_t* /*text*/) {}
    virtual void OnInvited(const char16_t* /*invitingPlayer*/, const ChannelRef& /*room*/) {}
    virtual void OnFollowPlayerInfo(std::uint8_t /*result*/, const char16_t* /*player*/, const ChannelRef& /*room*/) {}
    virtual void OnUserJoinedChannel(int /*mode*/, int /*seat*/, const RoomSlot& /*slot*/) {}
    virtual void OnUserLeftChannel(int /*seat*/) {}
    virtual void OnLeftChannel() {}
    virtual void OnSlotByteChanged(int /*seat*/, int /*ready*/) {}

    // Races.
    virtual void OnStartLoading() {}
    // The room's match status.
    virtual void OnRecv1046(int /*status*/) {}
    // A seat finished loading.
    virtual void OnRecv1146(int /*seat*/) {}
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
    virtual void OnRaceEnding(int /*count*/, const RaceReward* /*results*/, const bool* /*levelUps*/,
                              const DriverInfo& /*driver*/, int /*listCount*/, const ByteList* /*lists*/)
    {
    }
    // Another seat's car state, by UDP or through the server.
    virtual void OnCarStateUpdate(int /*seat*/, const CarSnapshot& /*state*/) {}
    // Another seat's input records.
    virtual void OnCarInput(int /*seat*/, int /*count*/, const CarControls* /*inputs*/) {}
    virtual void OnLapUpdate(int /*seat*/, int /*lap*/, std::uint32_t /*time*/) {}
    virtual void OnJumpResult(const JumpResult& /*jump*/) {}
    virtual void OnTimeSyncReply(std::uint32_t /*clientClock*/, std::uint32_t /*serverClock*/) {}
    virtual void OnSlotRaceValue(int /*seat*/, int /*value*/) {}
    // A lap time of time attack.
    virtual void OnRecv1158(std::uint32_t /*time*/) {}

    // Shops, staff and the calendar.
    virtual void OnShopItems(const std::vector<ItemInfo>& /*items*/, const char* /*shopName*/) {}
    // A car purchase.
    virtual void OnRecv1062(std::uint8_t /*result*/, int /*carId*/, std::uint32_t /*itemId*/,
                            std::uint32_t /*paintPartId*/, std::uint32_t /*paintItemId*/)
    {
    }
    // A part change.
    virtual void OnRecv1073(std::uint8_t /*result*/, int /*carId*/, int /*partType*/, int /*partId*/,
                            std::uint32_t /*itemId*/)
    {
    }
    // A part purchase.
    virtual void OnRecv1075(std::uint8_t /*result*/, int /*count*/, const OwnedPart* /*parts*/) {}
    // A garage extension.
    virtual void OnRecv1077(int /*kind*/, int /*value*/) {}
    virtual void OnRepairResult(std::uint8_t /*result*/, std::uint32_t /*itemId*/) {}
    // A gift's purchase.
    virtual void OnPurchaseResult(std::uint8_t /*result*/, const MailItem& /*gift*/, int /*value*/) {}
    virtual void OnStaffData(std::uint8_t /*result*/, int /*count*/, const StaffItem* /*staff*/) {}
    // A contract renewal.
    virtual void OnRecv1086(std::uint8_t /*result*/, int /*count*/, const IdPair* /*entries*/) {}
    virtual void OnDayPassed() {}
    virtual void OnRecv1138(std::uint32_t /*a*/, std::uint32_t /*b*/) {}

    // Progress.
    virtual void OnQuestInfo(int /*group*/, int /*item*/, int /*state*/) {}
    virtual void OnQuestUpdate(const QuestKey& /*key*/, int /*count*/, const RewardRecord* /*rewards*/) {}
    virtual void OnSlot92(int /*a*/, int /*b*/) {}
    // kind: 1 quest, 2 mission, 19 present, 20 championship.
    virtual void OnRewards(int /*kind*/, int /*count*/, const RewardRecord* /*rewards*/) {}
    // The licence records of a category.
    virtual void OnRecv1153(int /*category*/, const std::vector<LicenseRecord>& /*records*/) {}

    // Community and mail.
    // 0 friends, 1 mutes, 2 club.
    virtual void OnCommunityChanged(int /*kind*/) {}
    virtual void OnClubInvitation(const char16_t* /*club*/, const char16_t* /*invitingPlayer*/) {}
    // A mail was sent (0) or not.
    virtual void OnRecv1042(int /*result*/) {}
    // A mail was added.
    virtual void OnRecv1043() {}
    virtual void OnClubList(int /*pageSize*/, int /*page*/, int /*count*/, const ClubEntry* /*clubs*/) {}

    // Files.
    virtual void OnUploadFilesDone() {}
    virtual void OnFileRequested(const FileRequest& /*request*/) {}
    // The time-attack downloads are done, or an offline restart.
    virtual void OnRestartRace() {}
    virtual void OnRecv1164() {}

    // Timer 4: 30 seconds after the room owner's race scene started.
    virtual void OnTimer4() {}
    // Called by a scene on itself around a request it waits for: sent (105), answered (106).
    virtual void OnSlot105() {}
    virtual void OnSlot106() {}
};
