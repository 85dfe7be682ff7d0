#pragma once
// OfflineRules: the game rules the session's offline answers follow. In offline play the session
// answers the race's reports itself, and the answers need the reward rules, the best-lap table
// and the profile, which live above the network layer (game/). The application installs the
// game's implementation at start-up; without one the session answers with what it holds alone.
//
//     SetOfflineRules(&rules);            // the application, once
//     GetGameSession()->ReportLap(lap, time);   // offline: the rules record the lap
//
// Main thread only.

#include "net/ProtocolFields.h"
#include "net/ProtocolRecords.h"

#include <cstdint>

class OfflineRules {
public:
    virtual ~OfflineRules() = default;
    // The local player finished a lap of an offline race.
    virtual void OnOfflineLap(std::int32_t lapMs) = 0;
    // An offline race ended: count seats in finishing order, the player's drift score and the
    // price of the race's base car.
    virtual void OnOfflineRaceEnd(int count, const int* seats, int driftScore, const Price& basePrice) = 0;
    // The session leaves offline play for a login: the profile is saved now and no later save
    // (the shut-down's) may write the online player into it.
    virtual void OnLeaveOffline() {}
    // The three best laps of the selected car's class on the room's course, fastest first (a
    // record per lap: its time, the car id, the car's display name); how many hold a lap.
    virtual int GetBestRecords(RaceRecord* /*records*/, int /*size*/) { return 0; }
    // The rewards of a licence mission whose medal rose from oldMedal to newMedal, at most 10
    // into rewards; their count (none without the game's tables).
    virtual int GetLicenseRewards(int /*mission*/, int /*oldMedal*/, int /*newMedal*/, RewardRecord* /*rewards*/)
    {
        return 0;
    }
};

// Null uninstalls.
void SetOfflineRules(OfflineRules* rules);
OfflineRules* GetOfflineRules();

// An offline purchase, sale, fitting, repair or staff change marks the profile as due a save; the
// application takes the mark once the frame that made the change is over (the money paid with
// it included) and saves.
void MarkOfflineGarageChange();
bool TakeOfflineGarageChange();
