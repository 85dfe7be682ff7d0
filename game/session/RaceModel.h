#pragma once
// RaceModel: a race as the session knows it: which seats have loaded, the last car state
// applied for each seat (so that late and doubled states are dropped), and the files of time
// attack: the last run the server may ask for, the uploads, and the best runs fetched before a
// race to race against. The game session holds one (game/session/GameSession.h) and hands it the race
// messages; it tells the race listeners itself about the transfers it runs.
//
//     if (race.AcceptCarState(seat, state.stamp))   // newer than the last one applied
//         listeners.Race().OnCarStateUpdate(seat, state);
//     race.StartBestDownloads();                    // OnRestartRace when all are done
//
// It reads the player's replay folder (GarageModel), the room's course, seats and game mode
// (RoomModel) and whether the game runs offline (OfflineModel); the transfers go through the
// channel connection (net/Network.h). Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <string>

class GarageModel;
class OfflineModel;
class RaceLink;
class RoomModel;
class SessionListeners;

class RaceModel {
public:
    // The largest best run the client downloads, in bytes.
    static constexpr std::uint32_t kMaxDownloadSize = 16u * 1024u * 1024u;
    // The best runs of time attack: 0 the player's own, 1 the car's.
    static constexpr int kBestRunKinds = 2;
    // A seat's states follow each other 40 ms apart (at most a second when its game stalls);
    // a stamp further ahead than this is not taken as the series' newest.
    static constexpr std::int32_t kMaxCarStampLeapMs = 10000;

    RaceModel(const GarageModel& player, const RoomModel& room, const OfflineModel& offline,
              SessionListeners& listeners);
    RaceModel(const RaceModel&) = delete;
    RaceModel& operator=(const RaceModel&) = delete;

    // Loading -----------------------------------------------------------------------------------
    // The seat has loaded the race (seat checked by the caller).
    void MarkSeatLoaded(int seat) { slotLoaded[seat] = 1; }
    // False (logged) for a bad seat.
    bool IsSlotLoaded(int seat) const;
    void ClearLoadedSeats();

    // Car states --------------------------------------------------------------------------------
    // Whether a state stamped stamp for seat (checked by the caller) is newer than the last one
    // applied for that seat; it becomes the last one when it is, unless it leaps more than
    // kMaxCarStampLeapMs ahead. The stamps are compared across their wrap; duplicates and late
    // ones are counted.
    bool AcceptCarState(int seat, std::uint32_t stamp);
    // The seat's states start a series of their own (a newcomer).
    void RestartSeat(int seat) { hasCarStamp[seat] = false; }
    // The seat was vacated: its series and its loaded mark go.
    void ClearSeat(int seat);
    // Every seat's states start afresh (a race begins, a room is joined).
    void ResetCarStamps();
    // Car states dropped as duplicates or late so far.
    std::uint32_t GetDroppedCarStates() const { return droppedCarStates; }
    // True the first time a race brings states or inputs for a seat that cannot have a car
    // there (out of range, the own seat, an observer's): said once, not 25 times a second.
    bool FirstBadCarSeat(int seat);

    // Files -------------------------------------------------------------------------------------
    // The server asks for the last time-attack run (kinds 0 and 1); the answer offers it and its
    // bytes follow, or says error 1 (no such file, another kind).
    void OnFileRequest(const FileRequest& request);
    // Asks the server to take the uploaded files; offline the answer comes at once.
    void UploadFiles();
    void OnUploadFilesDone();
    // Before a race: fetches the best runs to race against (in time attack, the own and the
    // car's best), one after the other; the listener's OnRestartRace follows when all are done,
    // whatever became of each.
    void StartBestDownloads();
    void RequestNextBestDownload();
    // A download starts only for the kind just asked for, only when no other is running and only
    // up to kMaxDownloadSize bytes; everything else is refused before a file is opened. The bytes
    // are written through the safe writer of the run's file (core/SafeFile.h).
    void OnBestDownloadAnswer(const FileRequestEx& answer);
    // The end of a download: complete, its temporary file has been renamed to the run's name;
    // otherwise it is gone and the run's file is as it was. Either way the next one is asked for.
    void OnBestFileReceived();
    void OnBestFileFailed();
    bool IsBestDownloadPending(int kind) const;
    // The channel connection went: a race waiting for best runs is released (OnRestartRace).
    void AbandonBestDownloads();

private:
    // The sides of the link: the wire one fetches the runs, the offline one has none to fetch.
    friend class WireRace;
    friend class OfflineRace;
    const RaceLink& Link() const;
    // The best runs to race against, asked for one after the other.
    void DownloadBestRuns();
    // Clears every download and releases the race waiting for them.
    void ReleaseBestDownloads();

    const GarageModel& player;
    const RoomModel& room;
    const OfflineModel& offline;
    SessionListeners& listeners;

    std::uint8_t slotLoaded[kRoomSlotCount] = {};
    // The time stamp of the last car state applied per seat.
    std::uint32_t lastCarStamp[kRoomSlotCount] = {};
    bool hasCarStamp[kRoomSlotCount] = {};
    std::uint32_t droppedCarStates = 0;
    // Seats (by their low byte, as the wire carries them) already said to have no car here.
    std::uint8_t badCarSeats[256] = {};

    bool pendingBestDownloads[kBestRunKinds] = {};
    // The best-run download asked for and not yet answered, and the one being received.
    bool downloadAsked = false;
    int downloadAskedKind = 0;
    bool downloadRunning = false;
    int downloadRunningKind = 0;
    std::string bestRunPaths[kBestRunKinds];   // where each kind's download goes when complete
    std::string transferName;                  // the running download's temporary file
};
