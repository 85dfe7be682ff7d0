#pragma once
// RoomListener: what the game session tells a scene about the lobby and the race room: the
// channel list, the lobby's players, joining and leaving, the room's settings and its fourteen
// seats. Each event is empty by default, so a scene overrides only those it cares about; the
// session reaches it through SessionListeners.
//
// Names ending in a message number are the answers to that channel message. Pointers and
// references passed in are valid only during the call. Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>

class RoomListener {
public:
    virtual ~RoomListener() = default;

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
    // The room's byte E.
    virtual void OnRecv1104(int /*value*/) {}
    virtual void OnDrivingAidsChanged(int /*seat*/, const DrivingAids& /*aids*/) {}
    // The latency of all 14 seats.
    virtual void OnRecv1018(int /*seat*/, const std::uint32_t* /*latencies*/) {}
    // The best records of the room's course.
    virtual void OnRecv1169(std::uint32_t /*value*/, int /*count*/, const RaceRecord* /*records*/) {}
    virtual void OnUserJoinedChannel(int /*mode*/, int /*seat*/, const RoomSlot& /*slot*/) {}
    virtual void OnUserLeftChannel(int /*seat*/) {}
    virtual void OnLeftChannel() {}
    virtual void OnSlotByteChanged(int /*seat*/, int /*ready*/) {}
    // Timer 4: 30 seconds after the room owner's race scene started.
    virtual void OnTimer4() {}
};
