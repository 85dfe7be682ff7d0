/*
 * Looks up the session afresh on each call and hands out the address of one of its domains, or
 * null when there is none.
 */
#include "game/session/SessionModels.h"

#include "game/session/GameSession.h"

namespace {

// Model is deduced from the accessor passed in.
template <typename Model>
Model* Reach(Model& (GameSession::*domain)())
{
    GameSession* session = GetGameSession();
    return session ? &(session->*domain)() : nullptr;
}

}  // namespace

GarageModel* GetGarageModel() { return Reach(&GameSession::Garage); }
RoomModel* GetRoomModel() { return Reach(&GameSession::Room); }
RaceModel* GetRaceModel() { return Reach(&GameSession::Race); }
CommunityModel* GetCommunityModel() { return Reach(&GameSession::Community); }
ProgressModel* GetProgressModel() { return Reach(&GameSession::Progress); }
OfflineModel* GetOfflineModel() { return Reach(&GameSession::Offline); }
