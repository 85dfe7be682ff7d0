#pragma once
// OfflineModel: whether the game runs without servers, and the settings of an offline race
// (how many AI opponents, how hard they drive, which cars they may take). The game session
// holds one (game/session/GameSession.h); the offline race screens set it and the race reads it.
// It is the one place that knows the mode: each model asks it for its link
// (game/session/SessionLinks.h) and gets the offline answers or the wire, so no model branches
// on the mode itself.
//
//     offline.Start();
//     offline.SetAiCount(5);      // 0..11, clamped
//     offline.Garage().BuyCar(garage, carId, paintPartId, flag);
//
// Main thread only.

#include <cstdint>

class CommunityLink;
class ConnectionLink;
class GarageLink;
class ProgressLink;
class RaceLink;
class RoomLink;

class OfflineModel {
public:
    static constexpr int kMaxAiCount = 11;

    bool IsOffline() const { return offline; }
    // Offline for the rest of the run.
    void Start() { offline = true; }
    // Online again (a login): an offline player's profile is closed first.
    void Stop();

    // The side of each model's link for the mode now: offline the answers made here, else the wire.
    const GarageLink& Garage() const;
    const CommunityLink& Community() const;
    const RoomLink& Room() const;
    const RaceLink& Race() const;
    const ProgressLink& Progress() const;
    const ConnectionLink& Connection() const;

    void SetAiCount(int n);          // 0..11
    void SetAiDifficulty(int n);     // 1..3
    void SetAiCarLimit(int n);       // 1..4
    std::uint32_t GetAiCount() const { return aiCount; }
    std::uint32_t GetAiDifficulty() const { return aiDifficulty; }
    std::uint32_t GetAiCarLimit() const { return aiCarLimit; }

private:
    bool offline = false;
    std::uint32_t aiCount = 1;        // opponents
    std::uint32_t aiDifficulty = 2;   // 1 easy .. 3 hard
    std::uint32_t aiCarLimit = 2;     // 1..4
};
