/*
 * Joins the server's messages, the session's models and the scenes. An incoming event first
 * updates the model it concerns (garage, community, room, race or progress) and only then reaches
 * the matching listener, so a scene that reads the session inside its callback finds the new
 * state. Requests and race reports go the other way, through the links that the offline model
 * hands out. A single process-wide instance exists between CreateGameSession and
 * DestroyGameSession.
 */
#include "game/session/GameSession.h"
#include "game/session/SessionLinks.h"

#include "core/Log.h"
#include "core/StringTable.h"
#include "core/OptionCatalogue.h"
#include "net/Network.h"
#include "game/session/SessionTimers.h"

#include "course/Course.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Owned here: CreateGameSession allocates it and DestroyGameSession deletes it, so holders of the
// pointer from GetGameSession must not delete it.
GameSession* gGameSession = nullptr;
// The chat kind of the client's own notices, and the hours from which the reminder asks for a
// break.
constexpr int kSystemChatKind = 2;
constexpr std::uint32_t kLongPlayHours = 3;

}  // namespace

const char16_t* GetSystemSenderName()
{
    return u"_qv_client_";
}

const char* GetMusicFolderName()
{
    return "music";
}

GameSession::GameSession(SessionTimers* sessionTimers, std::uint32_t deviceNowMs)
    : timers(sessionTimers), community(garage, room, offline, listeners, deviceNowMs),
      race(garage, room, offline, listeners)
{
    // The community and race models take the garage by reference in the initialiser list; the
    // garage gets its own links back to the room, the offline model and the listeners here, once
    // they all exist.
    garage.Attach(&room, &offline, &listeners);
    community.SetRoomCommands(&ownerCommands);
    OptionValue(kOptionForbiddenWord);
    // A session may run without timers, so each use checks for null. Only the play-hour timer
    // starts here; the midnight and session timers are armed by their own methods.
    if (timers)
        timers->SetTimer(kTimerPlayHour, kPlayHourMs);
}

GameSession::~GameSession()
{
    // Stops all three, including those armed after construction, so that none is left running for
    // a session that no longer exists.
    if (timers) {
        timers->KillTimer(kTimerPlayHour);
        timers->KillTimer(kTimerMidnight);
        timers->KillTimer(kTimerSession);
    }
}

void GameSession::ArmMidnightTimer()
{
    if (!timers)
        return;
    // One second before local midnight, so the day's counters turn before the date does.
    const std::uint32_t untilMidnight = timers->MsUntilMidnight();
    // With 5000 ms left the timer gets 4000. With 600 left it gets 0, since the unsigned
    // subtraction would otherwise wrap to 4294966896 and put the event weeks away.
    timers->SetTimer(kTimerMidnight, untilMidnight > 1000 ? untilMidnight - 1000 : 0);
}

// Connection events ------------------------------------------------------------------------------

void GameSession::OnConnected()
{
    listeners.Connection().OnConnected();
}

void GameSession::OnConnectFailed()
{
    listeners.Connection().OnConnectFailed();
}

void GameSession::OnLoginServerClosed(bool logoutSent)
{
    // A close that follows a logout is expected here and raises no event; on the channel
    // connection the same case ends in Quit.
    if (!logoutSent)
        listeners.Connection().OnServerLost();
}

void GameSession::OnChannelServerClosed(bool logoutSent)
{
    // Room, loading flag and downloads are cleared before the listener hears of the close, so a
    // scene that reacts at once does not find the session still in a room or loading.
    room.Leave();
    community.SetCourseLoading(false);
    race.AbandonBestDownloads();
    if (logoutSent)
        listeners.Connection().Quit();
    else
        listeners.Connection().OnServerLost();
}

void GameSession::OnLoginChallenge(std::uint8_t status)
{
    listeners.Connection().OnLoginChallengeResult(status);
}

void GameSession::OnPasswordResult(std::uint8_t result)
{
    listeners.Connection().OnPasswordResult(result);
}

void GameSession::OnChannelLoginResult(std::uint8_t result)
{
    listeners.Connection().OnChannelLoginResult(result);
}

void GameSession::OnNetworkReady()
{
    listeners.Connection().OnLoginComplete();
}

RoomPeers GameSession::GetRoomPeers() const
{
    RoomPeers peers;
    peers.roomId = room.GetRoomId();
    peers.seats = room.GetRoomSlots();
    peers.ownSeat = room.GetMySlot();
    return peers;
}

// The player and the garage ------------------------------------------------------------------------

void GameSession::OnNewPlayer()
{
    listeners.Garage().OnNewPlayer();
}

void GameSession::OnCreatePlayerResult(const char16_t* name, bool accepted)
{
    // A refused name leaves the garage as it was, but the listener is told either way and must
    // look at accepted.
    if (accepted)
        garage.SetPlayerName(name);
    listeners.Garage().OnCreatePlayerResult(name, accepted);
}

void GameSession::SetPlayerInfo(const PlayerInfo& info)
{
    garage.SetPlayerInfo(info);
    // The club fields of the record are read only when hasClub is set.
    if (info.hasClub != 0)
        community.SetClub(info.clubName, info.clubGrade);
    garage.LoadDrivingAids();
    // Reports what the line above has just loaded; in the other order the aids held before the
    // load would go out.
    offline.Garage().ReportDrivingAids(garage.GetDrivingAids());
    listeners.Garage().OnPlayerInfo(info);
}

void GameSession::OnPresentResult(std::uint8_t result, const MailItem& gift, int value)
{
    listeners.Garage().OnPurchaseResult(result, gift, value);
}

void GameSession::OnValue1138(std::uint32_t value, std::uint32_t smallValue)
{
    listeners.Garage().OnRecv1138(value, smallValue);
}

// Chat and community -------------------------------------------------------------------------------

void GameSession::OnSetChatMacrosFailed(std::uint8_t errorCode)
{
    listeners.Community().OnSetChatMacrosFailed(errorCode);
}

void GameSession::OnSetChatMacrosOk()
{
    listeners.Community().OnSetChatMacrosOk();
}

void GameSession::OnPlayerProfile(const PlayerProfile& profile)
{
    listeners.Community().OnRecv1143(profile);
}

void GameSession::OnInvited(const char16_t* invitingPlayer, const ChannelRef& invitingRoom)
{
    listeners.Community().OnInvited(invitingPlayer, invitingRoom);
}

void GameSession::OnFollowInfo(std::uint8_t result, const char16_t* player, const ChannelRef& playerRoom)
{
    listeners.Community().OnFollowPlayerInfo(result, player, playerRoom);
}

void GameSession::OnClubList(int pageCount, int page, int count, const ClubEntry* clubs)
{
    listeners.Community().OnClubList(pageCount, page, count, clubs);
}

// The room as the server describes it ------------------------------------------------------------

void GameSession::OnJoinChannelResult(std::uint8_t result, const ChannelInfo& info, int ownerSeat, int ownSeat,
                                      int value)
{
    // Only result 1 means the room was entered. For other results the room, the stamps and the
    // location stay untouched, and the listener alone learns of the refusal.
    if (result == 1) {
        room.Join(info, ownerSeat, ownSeat);
        LogInfo("GameSession: grade range; by=joined min=%u max=%u wide=%d", static_cast<unsigned>(room.GetGradeMin()),
                static_cast<unsigned>(room.GetGradeMax()), room.IsWideRange() ? 1 : 0);
        // Stamps remembered from an earlier room must not decide which car states are accepted in
        // this one.
        race.ResetCarStamps();
        SetLocation(1);
    }
    listeners.Room().OnJoinChannelResult(result, info, ownerSeat, ownSeat, value);
}

void GameSession::OnTeamCountChanged(int count)
{
    room.SetTeamCount(count);
    listeners.Room().OnTeamCountChanged(count);
}

void GameSession::OnCourseChanged(int id, int newStage, int newLaps)
{
    room.SetCourse(id, newStage, newLaps);
    listeners.Room().OnCourseChanged(id, newStage, newLaps);
}

void GameSession::UserJoinedCh(int mode, int seat, const RoomSlot& record)
{
    // A record the room does not seat ends here: no stamp restart, no event and no chat line.
    if (!room.SeatPlayer(mode, seat, record))
        return;
    // A newcomer's states start a series of their own.
    race.RestartSeat(seat);
    // Mode 3 fills the seat silently. Other modes raise the event, and only mode 0 also writes the
    // join line to the chat.
    if (mode == 3)
        return;
    // Passes the seat as the room now holds it, not the record that came in.
    listeners.Room().OnUserJoinedChannel(mode, seat, room.GetRoomSlots()[seat]);
    if (mode == 0)
        AddSystemLine(kSystemLineKind, "str_join_channel", room.GetRoomSlots()[seat].name);
}

void GameSession::UserLeftCh(int seat)
{
    // The check must come first, because the seat indexes the slot array just below.
    if (!room.IsSeat(seat, "UserLeftCh"))
        return;
    // A copy, not a reference: the leaver's state and name are still needed for the chat line
    // after VacateSeat has changed the seat.
    const RoomSlot leaver = room.GetRoomSlots()[seat];
    if (!room.VacateSeat(seat))
        return;
    race.ClearSeat(seat);
    listeners.Room().OnUserLeftChannel(seat);
    if (leaver.state == kSlotTaken)
        AddSystemLine(kSystemLineKind, "str_exit_channel", leaver.name);
}

void GameSession::OnBestRecords(std::uint32_t value, int count, const RaceRecord* records)
{
    listeners.Room().OnRecv1169(value, count, records);
}

void GameSession::DeliverPendingRewards(int reason)
{
    const std::vector<RewardRecord> rewards = progress.TakePendingRewards(reason);
    // The listener gets a pointer into this local vector, so it must copy whatever it wants to
    // keep after the call. With nothing pending there is no event.
    if (!rewards.empty())
        listeners.Progress().OnRewards(reason, static_cast<int>(rewards.size()), rewards.data());
}

bool GameSession::ShowPendingRewards(int kind)
{
    const std::vector<RewardRecord> rewards = progress.TakePendingRewards(kind);
    // The result tells the caller whether a reward event was raised, which DeliverPendingRewards
    // does not report.
    if (rewards.empty())
        return false;
    listeners.Progress().OnRewards(kind, static_cast<int>(rewards.size()), rewards.data());
    return true;
}

// Race messages ------------------------------------------------------------------------------------

void GameSession::OnValue1046(int status)
{
    // The start was refused or waits for a match: no course is loading.
    community.SetCourseLoading(false);
    listeners.Race().OnRecv1046(status);
}

void GameSession::OnStartLoading(bool)
{
    // Without a room there is no race to load: the garage would start one with nobody.
    if (!room.IsInRoom()) {
        LogError("GameSession: start loading outside a room; ignored");
        return;
    }
    BeginCourseLoading();
}

void GameSession::OnSeatLoaded(int seat)
{
    // An invalid seat neither marks anything loaded nor reaches the listener.
    if (!room.IsSeat(seat, "OnSeatLoaded"))
        return;
    race.MarkSeatLoaded(seat);
    listeners.Race().OnRecv1146(seat);
}

void GameSession::OnBeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records)
{
    // All three forms of the race start clear the stamps before the listener runs, so the first
    // car states of the new race are not measured against the last race's.
    race.ResetCarStamps();
    listeners.Race().OnBeginRace(start, time, count, records);
}

void GameSession::OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records)
{
    race.ResetCarStamps();
    listeners.Race().OnBeginRaceWithRecords(start, time, count, records);
}

void GameSession::OnBeginRaceShort(std::uint32_t start)
{
    race.ResetCarStamps();
    listeners.Race().OnBeginRaceShort(start);
}

void GameSession::OnEndRace()
{
    community.SetCourseLoading(false);
    listeners.Race().OnEndRace();
}

void GameSession::OnRaceEnding(const RaceEnding& ending)
{
    // The race is over for this player once its ending arrives: back in the room, a loading
    // flag still set would read as the next start and send the player to the track alone.
    community.SetCourseLoading(false);
    garage.SetPlayerStats(ending.stats);
    // The own seat's prize and driver are settled here, whether or not a reward window shows
    // them. The record's numbers are the whole prize (online the server's, offline the rules'):
    // paid once, and a repair charge above the prize takes the balance to zero at most.
    const int mySeat = room.GetMySlot();
    // Keeps the loops below within the driver seats whatever count arrives; a negative one becomes
    // 0 and settles no seat.
    const int count = std::clamp(ending.count, 0, kDriverSlotCount);
    // The next race starts in the order this one finished, and every driver but the owner has
    // to ready up again.
    for (int i = 0; i < count; ++i) {
        // The index in rewards is the finishing place: if rewards[0].slot is 3, seat 3 gets
        // gridOrder 0 and starts first. Entries naming no driver seat are skipped.
        const int seat = ending.rewards[i].slot;
        if (seat >= 0 && seat < kDriverSlotCount)
            room.GetSeatForChange(seat)->gridOrder = i;
    }
    for (int seat = 0; seat < kDriverSlotCount; ++seat)
        if (RoomSlot* record = room.GetSeatForChange(seat))
            record->ready = seat == room.GetOwnerSlot() ? 1 : 0;
    // An observer skips the whole loop and so is neither paid nor charged.
    for (int i = 0; i < count && !room.IsObserver(); ++i) {
        if (ending.rewards[i].slot != mySeat)
            continue;
        // Signed, because a repair charge can push the total below zero.
        const std::int64_t prize = ending.rewards[i].TotalPrize();
        const std::int64_t balance = garage.GetMoney();
        if (prize < 0)
            LogInfo("race charge above the prize; prize=%lld money=%lld", static_cast<long long>(prize),
                    static_cast<long long>(balance));
        // The charge is capped at the balance. A prize of -300 takes 1000 to 700, but takes 100
        // only to 0; a balance already below zero is left as it is by a charge. A positive prize
        // is added whole.
        garage.AddMoney(std::max(prize, -std::max<std::int64_t>(balance, 0)));
        // The driver changes only when one is installed and the record carries a level above 0;
        // otherwise the installed driver keeps its data.
        if (garage.GetInstalledDriverInfo() && ending.driver.level > 0)
            garage.UpdateInstalledDriver(ending.driver);
        // Ends the search at the first entry for the own seat, so a second entry for it cannot pay
        // again.
        break;
    }
    // Comes last, and for observers too, so the result screens read the balance, driver and grid
    // order already settled.
    listeners.Race().OnRaceEnding(ending.count, ending.rewards, ending.levelUps, ending.driver, ending.listCount,
                                  ending.lists);
}

void GameSession::OnCarState(int seat, const CarSnapshot& state)
{
    // States come 25 times a second: a seat that cannot have a car is said once a race.
    if (seat < 0 || seat >= kRoomSlotCount) {
        if (race.FirstBadCarSeat(seat))
            LogError("GameSession: seat out of range; what=%s seat=%d", "OnCarState", seat);
        return;
    }
    if (seat == room.GetMySlot()) {
        if (race.FirstBadCarSeat(seat))
            LogError("received car update for ourselves; slotNum=%d", seat);
        return;
    }
    if (seat >= kObserverSlot) {
        if (race.FirstBadCarSeat(seat))
            LogError("received car update for an observer seat; slotNum=%d", seat);
        return;
    }
    // Only a state whose stamp the race model accepts reaches the scene; a refused one is dropped
    // without a log line, being no error.
    if (race.AcceptCarState(seat, state.stamp))
        listeners.Race().OnCarStateUpdate(seat, state);
}

void GameSession::OnCarInput(int seat, int count, const CarControls* inputs)
{
    // Filters like OnCarState and shares its FirstBadCarSeat record, but inputs carry no stamp
    // here, so they are passed on in the order they arrive.
    if (seat < 0 || seat >= kRoomSlotCount) {
        if (race.FirstBadCarSeat(seat))
            LogError("GameSession: seat out of range; what=%s seat=%d", "OnCarInput", seat);
        return;
    }
    if (seat == room.GetMySlot()) {
        if (race.FirstBadCarSeat(seat))
            LogError("received car input for ourselves; slotNum=%d", seat);
        return;
    }
    listeners.Race().OnCarInput(seat, count, inputs);
}

void GameSession::OnLapUpdate(int seat, int lap, std::uint32_t time)
{
    listeners.Race().OnLapUpdate(seat, lap, time);
}

void GameSession::OnJumpResult(const JumpResult& jump)
{
    listeners.Race().OnJumpResult(jump);
}

void GameSession::OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock)
{
    listeners.Race().OnTimeSyncReply(clientClock, serverClock);
}

void GameSession::OnSeatRaceValue(int seat, int value)
{
    listeners.Race().OnSlotRaceValue(seat, value);
}

void GameSession::OnValue1158(std::uint32_t time)
{
    listeners.Race().OnRecv1158(time);
}

void GameSession::OnSignal1164()
{
    listeners.Race().OnRecv1164();
}

// Progress -----------------------------------------------------------------------------------------

void GameSession::OnLicenseRecords(int category, const std::vector<LicenseRecord>& records)
{
    // The screens hear of the records only if the progress model took them.
    if (progress.SetLicenseRecords(category, records))
        listeners.Progress().OnRecv1153(category, records);
}

// Timers -------------------------------------------------------------------------------------------

void GameSession::OnPlayHour()
{
    // Counted up before use, so the first firing reports 1. Hours 1 and 2 use the plain text, and
    // from 3 on the long-play text.
    ++playHours;
    const char* key = playHours < kLongPlayHours ? "str_playtime" : "str_long_playtime";
    AddChatMessagef(kSystemChatKind, GetSystemSenderName(), LookupString(key), {playHours});
}

void GameSession::OnMidnight()
{
    // The garage turns its day first, so listeners refreshing in OnDayPassed read the new day's
    // values.
    garage.PassDay();
    listeners.Garage().OnDayPassed();
}

void GameSession::OnTimer4()
{
    listeners.Room().OnTimer4();
}

void GameSession::ArmOwnerTimer()
{
    // Only the room's owner runs this timer; for anybody else the call does nothing.
    if (timers && room.IsRoomOwner())
        timers->SetTimer(kTimerSession, kSessionTimerMs);
}

// Mode ---------------------------------------------------------------------------------------------

void GameSession::StartOfflineRace()
{
    // Offline mode stays on until Login stops it.
    offline.Start();
    room.EnterOffline();
    garage.LoadDrivingAids();
}

void GameSession::RequestExit()
{
    // Set before the link is called, so anything that call triggers in this session already sees
    // that the player asked to leave.
    exitRequested = true;
    room.Leave();
    offline.Connection().RequestExit(*this);
}

bool GameSession::Login(const NetAddress& address, const char* loginId, const char* password)
{
    // Offline mode ends before the connection is tried and is not restored on failure; the login
    // id also stays stored then.
    offline.Stop();
    garage.SetLoginId(loginId);
    if (!ConnectLoginServer(address, loginId ? loginId : "", password ? password : "")) {
        LogError("GameSession: the login server cannot be called; addr=%s", address.ToString().c_str());
        return false;
    }
    // True means only that the call was started. Whether the login succeeds arrives later through
    // the connection events.
    return true;
}

bool GameSession::Logout()
{
    // The room is left before the logout goes out. The result is true in every case and says
    // nothing about the connection.
    room.Leave();
    offline.Connection().Logout(*this);
    return true;
}

void GameSession::SetReplayToPlay(const char* path)
{
    // Null clears the replay. An empty path still counts as one to play, which is why the flag is
    // kept beside the string.
    hasReplayToPlay = path != nullptr;
    replayToPlay = path ? path : "";
}

// Creation -----------------------------------------------------------------------------------------

void CreateGameSession(SessionTimers* timers, std::uint32_t deviceNowMs)
{
    // A second call keeps the existing session and ignores both arguments.
    if (gGameSession)
        return;
    // The pointer is set before the calls below, so code they reach can already use
    // GetGameSession; during the constructor itself it is still null.
    gGameSession = new GameSession(timers, deviceNowMs);
    gGameSession->ArmMidnightTimer();
    gGameSession->LoadMessageColours();
    gGameSession->LoadLapFactors();
}

GameSession* GetGameSession()
{
    // Null before CreateGameSession and again after DestroyGameSession.
    return gGameSession;
}

void DestroyGameSession()
{
    delete gGameSession;
    // Without this reset the guard in CreateGameSession would see the old pointer and never build
    // a new session.
    gGameSession = nullptr;
}

// Race reports -------------------------------------------------------------------------------------

void GameSession::ReportLoaded()
{
    // Takes no observer check, unlike the jump and lap reports. The session passes itself along so
    // that the link can call its handlers.
    offline.Race().ReportLoaded(*this);
}

void GameSession::MakeReplayFileName(char* out, std::size_t size) const
{
    garage.MakeReplayFileName(out, size);
}

void GameSession::ReportJump(const JumpResult& jump)
{
    // An observer has no race of their own to report; the lap report keeps the same rule.
    if (IsObserver())
        return;
    offline.Race().ReportJump(*this, jump);
}

void GameSession::ReportLap(int lap, std::uint32_t time)
{
    if (IsObserver())
        return;
    offline.Race().ReportLap(*this, lap, time);
}

void GameSession::NotifyCountdownEnd()
{
    // One client per room, the owner, sends this, so the end of the countdown is not announced
    // once by each player.
    if (!room.IsRoomOwner())
        return;
    offline.Race().NotifyCountdownEnd();
}

void GameSession::RequestBestRecords()
{
    offline.Race().RequestBestRecords(*this);
}

void GameSession::EndRace(int count, const int* seats, int driftScore, const Price& basePrice)
{
    // A negative count becomes 0 and a large one is cut to the number of driver seats; seats must
    // hold at least that many entries.
    count = std::clamp(count, 0, kDriverSlotCount);
    offline.Race().EndRace(*this, count, seats, driftScore, basePrice);
}
