#pragma once
// The session's domains, each reached on its own: for the scenes, screens and game rules that
// read or change the garage, the room, the race, the community, the progress or the offline
// settings and need nothing else of the session. The operations that cross domains, talk to the
// servers under a name of their own or tell the listener stay on the session
// (game/session/GameSession.h).
//
//     if (const GarageModel* garage = GetGarageModel())
//         ShowStaff(garage->GetStaffList());
//
// Each is null while no session exists (before CreateGameSession and after DestroyGameSession).
// Main thread only.

class CommunityModel;
class GarageModel;
class OfflineModel;
class ProgressModel;
class RaceModel;
class RoomModel;

GarageModel* GetGarageModel();
RoomModel* GetRoomModel();
RaceModel* GetRaceModel();
CommunityModel* GetCommunityModel();
ProgressModel* GetProgressModel();
OfflineModel* GetOfflineModel();
