#pragma once
// GameCarIconMaker: the race room's car icon maker (game/session/RoomModel.h) that draws each
// seat's car on the render device (game/CarIcon.h). The client gives one to the session's room
// at start-up, once the device runs.
//
//   static GameCarIconMaker icons;
//   GetGameSession()->Room().SetIconMaker(&icons);
//
// Main thread only.

#include "game/session/RoomModel.h"

class GameCarIconMaker final : public CarIconMaker {
public:
    Texture* MakeCarIcon(std::uint32_t carId, const std::uint32_t* parts, const SeatDecal* decals) override;
};
