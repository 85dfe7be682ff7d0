#pragma once
// CommunityListener: what the game session tells a scene about chat and the community: chat
// lines and macros, other players' profiles, invitations, friends, mutes, clubs and mail. Each
// event is empty by default, so a scene overrides only those it cares about; the session
// reaches it through SessionListeners.
//
// Names ending in a message number are the answers to that channel message. Pointers and
// references passed in are valid only during the call. Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>

class CommunityListener {
public:
    virtual ~CommunityListener() = default;

    // A line added to the chat history.
    virtual void OnChatMessage(int /*kind*/, const char16_t* /*sender*/, const char16_t* /*text*/) {}
    virtual void OnSetChatMacrosFailed(std::uint8_t /*errorCode*/) {}
    virtual void OnSetChatMacrosOk() {}
    // Another player's profile.
    virtual void OnRecv1143(const PlayerProfile& /*profile*/) {}
    virtual void OnInvited(const char16_t* /*invitingPlayer*/, const ChannelRef& /*room*/) {}
    virtual void OnFollowPlayerInfo(std::uint8_t /*result*/, const char16_t* /*player*/, const ChannelRef& /*room*/) {}
    // 0 friends, 1 mutes, 2 club.
    virtual void OnCommunityChanged(int /*kind*/) {}
    virtual void OnClubInvitation(const char16_t* /*club*/, const char16_t* /*invitingPlayer*/) {}
    // A mail was sent (0) or not.
    virtual void OnRecv1042(int /*result*/) {}
    // A mail was added.
    virtual void OnRecv1043() {}
    // One page of the club list: the number of pages, the page (0-based), its clubs.
    virtual void OnClubList(int /*pageCount*/, int /*page*/, int /*count*/, const ClubEntry* /*clubs*/) {}
};
