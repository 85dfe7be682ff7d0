#pragma once
// What the game without servers tells the session in their place: the profile it loaded, the
// seats its computer drivers take and leave, a race's results and the rewards it draws. Each
// reaches the update the server's message reaches online (there only the channel connection's
// dispatch calls those), so the screens hear the same events either way. The offline requests'
// own answers are the links' offline sides (game/session/SessionLinks.h), beside these.
//
//     OfflineAnswers::TakeSeat(*session, 1, seat, aiDriver);   // at the front of the grid
//
// Main thread only.

#include "net/ProtocolRecords.h"

#include <vector>

class GameSession;
struct RaceEnding;

class OfflineAnswers {
public:
    // The profile, as the channel login's messages would bring it.
    static void LoadPlayer(GameSession& session, const PlayerInfo& info);
    static void LoadStateGroups(GameSession& session, const std::vector<StateGroupEntry>& groups);
    static void LoadItemList(GameSession& session, const std::vector<ItemInfo>& items);
    // kind 0 friends, 1 mutes.
    static void LoadCommunityList(GameSession& session, int kind, int count, const CommunityMember* members);
    // A seat taken with the server's join modes (1: at the front of the grid; 3: quietly).
    static void TakeSeat(GameSession& session, int mode, int seat, const RoomSlot& record);
    static void LeaveSeat(GameSession& session, int seat);
    // Applied at once; the garage shows them when it opens.
    static void GiveRewards(GameSession& session, int count, const RewardRecord* rewards);
    static void EndRace(GameSession& session, const RaceEnding& ending);
};
