#pragma once
// GameSession: the client's model of everything the servers have told it, and of the same things
// when the game runs offline, and the scene that is told about every change. It composes one
// model per domain, which hold the state (game/session/): the player and the garage
// (GarageModel), the lobby and the race room (RoomModel), the race and its files (RaceModel),
// chat and the community (CommunityModel), quest and licence progress (ProgressModel) and the
// offline race settings (OfflineModel). Its operations are thin calls into them: each changes a
// model and then tells the listening scene's domain (game/session/SessionListeners.h). New
// operations belong in their domain's model, with a call here only where the network or the
// scenes name them on the session.
//
// One instance lives for the whole run, reached through GetGameSession. The network client
// knows it only as NetEvents (net/NetEvents.h) and calls those operations as messages arrive;
// the session sends through net/Network.h. A scene becomes the listener when it is loaded
// (SetListener) and gives the role back when it is destroyed (RemoveListener); then the
// application's null scene listens, or, before the application has handed one over, nobody.
//
//     StartNetwork();
//     CreateGameSession(&windowTimers, device.GetTimeMs());   // arms timers 2 and 3
//     GetGameSession()->SetNullScene(nullScene);
//     SetNetEvents(GetGameSession());
//     ...
//     DestroyGameSession();
//
// The tables the session reads at creation: "msgColor" (the ten chat colours), "lap" (lap factors
// by car grade and by race stage; "Cannot find file[lap.g]" without it), "channel" (channel
// weights and the grade restriction curve), the courses of the ID catalog ("course") and the
// state groups ("stateGroup"). Main thread only; window timers arrive on it too.

#include "core/Format.h"
#include "net/GarageMessages.h"
#include "net/NetEvents.h"
#include "net/ProtocolRecords.h"
#include "net/RaceMessages.h"
#include "game/session/SessionHelpers.h"
#include "game/session/CommunityModel.h"
#include "game/session/GarageModel.h"
#include "game/session/OfflineModel.h"
#include "game/session/ProgressModel.h"
#include "game/session/RaceModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionListeners.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class Course;
struct NetAddress;
class SessionTimers;
class Texture;

// The sender of the client's own chat lines.
const char16_t* GetSystemSenderName();
// The folder of the player's own music.
const char* GetMusicFolderName();

class GameSession : public NetEvents {
public:
    // Arms timer 2 (the hourly notice); reads the courses and the channel tables. timers may be
    // null (no timers); deviceNowMs is the device clock now.
    GameSession(SessionTimers* timers, std::uint32_t deviceNowMs);
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The rest of creation (CreateGameSession): timer 3, the chat colours and the lap factors.
    void ArmMidnightTimer();
    void LoadMessageColours() { community.LoadMessageColours(); }
    void LoadLapFactors() { room.LoadLapFactors(); }

    // The domains ---------------------------------------------------------------------------------
    // What one domain answers alone is asked of it, not of the session; the scenes and screens
    // reach a domain through game/session/SessionModels.h.
    GarageModel& Garage() { return garage; }
    const GarageModel& Garage() const { return garage; }
    RoomModel& Room() { return room; }
    const RoomModel& Room() const { return room; }
    RaceModel& Race() { return race; }
    const RaceModel& Race() const { return race; }
    CommunityModel& Community() { return community; }
    const CommunityModel& Community() const { return community; }
    ProgressModel& Progress() { return progress; }
    const ProgressModel& Progress() const { return progress; }
    OfflineModel& Offline() { return offline; }
    const OfflineModel& Offline() const { return offline; }

    // Listener ---------------------------------------------------------------------------------
    // The scene that listens when no other does (the application's null scene; not owned). Null:
    // nobody listens then.
    void SetNullScene(SessionListener* scene) { listeners.SetNullScene(scene); }
    SessionListener* GetNullScene() const { return listeners.GetNullScene(); }
    void SetListener(SessionListener* scene) { listeners.SetListener(scene); }
    // The null scene listens again when scene held the role; otherwise nothing changes.
    void RemoveListener(SessionListener* scene) { listeners.RemoveListener(scene); }
    SessionListener* GetListener() const { return listeners.GetListener(); }
    // The listener's domains, for the session's models and for the scenes that tell themselves
    // (OnSlot105, OnSlot106).
    const SessionListeners& Listeners() const { return listeners; }

    // The lobby and the race room (RoomModel) ---------------------------------------------------------
    // Lobby: the location (0 the garage lobby, 1 the race-room lobby; a change adds the chat line
    // "str_join_lobby_msg"), the channel list, the lobby's players.
    void SetLocation(std::uint32_t location);
    void RequestChannelList(std::uint8_t gameMode, std::uint16_t page);
    // Offline: eight made-up players.
    void RequestLobbyPlayers(std::uint16_t location);
    const ChannelInfo* FindChannel(std::uint32_t id) const { return room.FindChannel(id); }
    // A room of the channel list (unknown ids and passwords over 5 characters are refused, logged).
    void JoinChannel(std::uint32_t id, const char16_t* password, std::uint8_t value);
    // The same without looking at the channel list.
    void JoinChannelDirect(std::uint32_t id, const char16_t* password, std::uint8_t value);
    void RequestAutoJoinA();
    void RequestAutoJoinB();
    // The player's own room: seat 0 the player; online the server answers, offline it is room 1.
    void CreateChannel(const ChannelSettings& settings);
    void LeaveChannel();
    // The player's own seat record (state 2, ready, the selected car, the installed driver, the
    // rates from the statistics, the driving aids); a zeroed seat without a selected car.
    RoomSlot MakeChSlot(int gridOrder) const;
    void ReportLatency();
    void SendReady(bool ready);
    int GetPlayerCount() const { return room.GetPlayerCount(); }
    // A course id beyond the table is ignored (logged; the course stays); laps follow the course,
    // the selected car's grade and the stage. Offline the change is heard at once.
    void SetCourse(std::uint32_t id);
    void SetRaceStage(int stage);
    void SetRoomFlagB(bool value);
    void SendRoomText(const char16_t* text);
    // The owner's requests; nothing unless the player owns the room.
    void SetSeatState(int seat, int state);
    // State 0 (closed) or 1 (open) only.
    void SetFreeSeatsState(int state);
    void KickPlayer(const char16_t* name);
    // 12 and above: that observer seat; else the driver at that place counted from the back.
    void KickByRank(int position);
    void BanPlayer(const char16_t* name);
    // The owner's rename: titles of 1 to 31 characters go on to SetRoomTitle.
    void RenameTitle(const char16_t* title);
    void SendMyCarInfo();
    // The owner starts the race: online 1045, offline the course loading at once. Anybody else
    // is refused with a log line.
    void InitiateCourseLoading();
    // Whether the own seat drives the second side of a dual-mode course (set when loading starts).
    bool IsOnDualSecondTeam() const { return dualSecondTeam; }
    void RebuildCourseCycle(bool allowDual);
    void CycleCourse(int how);
    // The owner starts on the random course: a real course of the cycle becomes the room's (false
    // when the room's course is not the random course). After that race the owner's room goes
    // back to the random course (TakeBackRandomCourse; nothing for anybody else).
    bool DrawRandomCourse();
    void TakeBackRandomCourse();

    // Window timers ------------------------------------------------------------------------------
    // Timer 2: another hour of play.
    void OnPlayHour();
    // Timer 3: a day passed; staff contracts lose a day (those at 0 stay listed).
    void OnMidnight();
    // Timer 4: passed on to the listener.
    void OnTimer4();
    // Arms timer 4 for 30 seconds when the player owns the room.
    void ArmOwnerTimer();
    std::uint32_t GetPlayHours() const { return playHours; }

    // Mode -------------------------------------------------------------------------------------
    bool IsOffline() const { return offline.IsOffline(); }
    // Offline for the rest of the run: no room, title "Offline Race", the player owns seat 0.
    void StartOfflineRace();
    // The driving aids and the guide state from the settings.
    void LoadDrivingAids() { garage.LoadDrivingAids(); }
    // The player asked to leave (the "exit" action): no room any more and the connections close,
    // each reporting its end; offline the listener's OnServerLost follows at once.
    void RequestExit();

    // Requests ----------------------------------------------------------------------------------
    // Every request checks what it can first, then hands the rest to its link
    // (game/session/SessionLinks.h, the side OfflineModel picks): online the message goes to the
    // network and the answer arrives as an event; offline the answer comes at once through the
    // same update the server's answer would reach. False (logged) when a message could not be queued, so no
    // screen waits for an answer that cannot come.
    //
    // The login: an offline run saves its profile and lets go of it first (the online player is
    // never written into it), then the session is online, the account name (16 characters) is
    // kept and the login server is called. The password is not kept.
    bool Login(const NetAddress& address, const char* loginId, const char* password);
    // Leaves the room; online the orderly logout (player options, then the logout, the servers
    // close), offline the listener's Quit.
    bool Logout();
    bool IsExitRequested() const { return exitRequested; }
    void SetReplayToPlay(const char* path);
    // Null when none.
    const char* GetReplayToPlay() const { return hasReplayToPlay ? replayToPlay.c_str() : nullptr; }

    // The race room (RoomModel) -------------------------------------------------------------------
    const char16_t* GetRoomTitle() const { return room.GetRoomTitle(); }
    std::uint32_t GetPlayerLimit() const { return room.GetPlayerLimit(); }
    int GetTeamCount() const { return room.GetTeamCount(); }
    int GetSlotTeam(int seat) const { return room.GetSlotTeam(seat); }
    const RoomSlot* GetRoomSlots() const { return room.GetRoomSlots(); }
    int GetMySlot() const { return room.GetMySlot(); }
    int GetOwnerSlot() const { return room.GetOwnerSlot(); }
    bool IsRoomOwner() const { return room.IsRoomOwner(); }
    bool IsObserver() const { return room.IsObserver(); }
    std::uint32_t GetCourseId() const { return room.GetCourseId(); }
    const Course* GetCourse() const { return room.GetCourse(); }
    std::uint32_t GetLapCount() const { return room.GetLapCount(); }
    int GetRoomFlagA() const { return room.GetRoomFlagA(); }
    int GetRoomFlagC() const { return room.GetRoomFlagC(); }
    int GetRoomFlagD() const { return room.GetRoomFlagD(); }
    std::uint32_t GetRoomValue() const { return room.GetRoomValue(); }
    std::uint32_t GetSlotLatency(int seat) const { return room.GetSlotLatency(seat); }
    Texture* GetSlotCarIcon(int seat) const { return room.GetSlotCarIcon(seat); }
    bool IsSlotLoaded(int seat) const { return race.IsSlotLoaded(seat); }
    void ClearLoadedSeats() { race.ClearLoadedSeats(); }
    bool GetMyReady() const { return room.GetMyReady(); }
    int GetChannelCount() const { return room.GetChannelCount(); }
    const ChannelInfo* GetChannelListEntry(int n) const { return room.GetChannelListEntry(n); }
    int GetFirstCycleCourse() const { return room.GetFirstCycleCourse(); }

    // Lap counts and grade ranges (RoomModel) ---------------------------------------------------------
    int ComputeLapCount(int courseId, int carGrade, int stage) const
    {
        return room.ComputeLapCount(courseId, carGrade, stage);
    }
    int ComputeCourseLaps(const Course* course, int stage, int carGrade) const
    {
        return room.ComputeCourseLaps(course, stage, carGrade);
    }
    int GetRoomLapCount(int carGrade) const { return room.GetRoomLapCount(carGrade); }
    int GetMaxLapCount(int carGrade) const { return room.GetMaxLapCount(carGrade); }
    int GetStageCount() const { return room.GetStageCount(); }
    bool IsDualSecondTeam(int seat) const { return room.IsDualSecondTeam(seat); }
    bool IsSameDualTeam(int a, int b) const { return room.IsSameDualTeam(a, b); }
    void GetGridPosition(int seat, int& position, bool& secondTeam) const
    {
        room.GetGridPosition(seat, position, secondTeam);
    }

    // The player (GarageModel) -----------------------------------------------------------------------
    const char16_t* GetPlayerName() const { return garage.GetPlayerName(); }
    std::uint32_t GetExtraGarageSlots() const { return garage.GetExtraGarageSlots(); }
    const std::vector<OwnedCar>& GetOwnedCars() const { return garage.GetOwnedCars(); }
    const std::vector<OwnedPart>& GetOwnedParts() const { return garage.GetOwnedParts(); }
    const std::vector<StaffItem>& GetStaffList() const { return garage.GetStaffList(); }
    const std::vector<DriverInfo>& GetDrivers() const { return garage.GetDrivers(); }
    const std::vector<ItemInfo>& GetShopItems() const { return garage.GetShopItems(); }
    bool IsItemListLoaded() const { return garage.IsItemListLoaded(); }
    std::int64_t GetMoney() const { return garage.GetMoney(); }
    std::int64_t GetCash() const { return garage.GetCash(); }
    void AddMoney(std::int64_t amount) { garage.AddMoney(amount); }
    void SpendMoney(std::int64_t amount) { garage.SpendMoney(amount); }
    void SpendCash(std::int64_t amount) { garage.SpendCash(amount); }
    const DrivingAids& GetDrivingAids() const { return garage.GetDrivingAids(); }
    std::uint32_t GetSelectedCarItemId() const { return garage.GetSelectedCarItemId(); }
    std::uint32_t GetSelectedCarId() const { return garage.GetSelectedCarId(); }
    std::uint32_t GetLicenseLevel() const { return garage.GetLicenseLevel(); }
    std::uint32_t GetNextLicenseLevel() const { return garage.GetNextLicenseLevel(); }
    void SetTestDriveStatus(std::uint32_t status) { garage.SetTestDriveStatus(status); }
    std::uint32_t GetTestDriveStatus() const { return garage.GetTestDriveStatus(); }
    void SetTestDrive(std::uint32_t carId, std::uint32_t makerIndex, std::uint32_t carItemId)
    {
        garage.SetTestDrive(carId, makerIndex, carItemId);
    }

    // Progress (ProgressModel) ------------------------------------------------------------------------
    int GetGroupState(int group, int n) const { return progress.GetGroupState(group, n); }
    bool HasQuestMarks() const { return progress.HasQuestMarks(); }
    void SetLicenseMission(std::uint32_t mission) { progress.SetLicenseMission(mission); }
    std::uint32_t GetLicenseMission() const { return progress.GetLicenseMission(); }
    void SetLicenseViewDemo(bool on) { progress.SetLicenseViewDemo(on); }
    bool GetLicenseViewDemo() const { return progress.GetLicenseViewDemo(); }
    int GetLicenseMissionCategory() const { return progress.GetLicenseMissionCategory(); }
    bool HasPendingRewards(int kind) const { return progress.HasPendingRewards(kind); }
    // The rewards of a reason (2 missions, 19 presents, 20 championships) that waited for the
    // garage go to the listener's OnRewards and are forgotten; nothing waits, nothing is said.
    void DeliverPendingRewards(int reason);
    bool HasNewQuest() const { return progress.HasQuestMarks(); }
    // Kind 19, 2 or 20: the waiting rewards of that kind go to the listener's OnRewards once;
    // false when none waited (or another kind).
    bool ShowPendingRewards(int kind);
    // Offline championship races: id -1 ends championship mode; any other id starts it with that
    // race (the race's end pays its prize and medal, the garage reopens the championship list).
    void SetChampionshipRace(int id, int raceIndex) { progress.SetChampionshipRace(id, raceIndex); }
    // The garage's first window after a championship race, and after the first licence.
    void SetChampionshipReturn(bool on) { championshipReturn = on; }
    bool IsChampionshipReturn() const { return championshipReturn || progress.IsChampionshipActive(); }
    void SetFirstLicenseGained(bool on) { firstLicenseGained = on; }
    bool IsFirstLicenseGained() const { return firstLicenseGained; }
    // Joins any room of individual races that has a seat (the lobby's quick join).
    void QuickJoinIndividual() { RequestAutoJoinA(); }
    // Licence results and quests (game/session/GameSessionProgress.cpp) --------------------------------------
    // Whether the quest's key waits for the quest window (a watched state reached, not yet seen).
    bool IsQuestUnmarked(std::uint32_t key) const { return progress.IsQuestUnmarked(key); }
    void ClearQuestMark(std::uint32_t key) { progress.ClearQuestMark(key); }
    // The quest window claims a quest's rewards (channel packet 1147; online only).
    void ReportQuestStep(const QuestKey& key, int rewardOption);
    // Each reward in order: money, licence level, car, part, car and part unlocks.
    void ApplyRewards(int count, const RewardRecord* rewards);
    // What a reward gives, in the player's language (money, licence, car, part, unlocks,
    // extension points; "str_reward_unknown" for the rest). At most 255 characters.
    std::u16string DescribeReward(const RewardRecord& reward) const;
    // The category's records: at once when they are fresh or offline, else channel packet 1152.
    void RequestLicenseRecords(int category);
    // A mission's time in its category's records (0 when none; logged while they wait for a
    // refresh), and the best time of this run of the game (0 when none).
    std::int32_t GetLicenseRecord(int category, int mission) const { return progress.GetLicenseRecord(category, mission); }
    std::int32_t GetLicenseBest(int category, int mission) const { return progress.GetLicenseBest(category, mission); }
    bool UpdateLicenseRecord(int category, int mission, std::int32_t time)
    {
        return progress.UpdateLicenseRecord(category, mission, time);
    }
    bool UpdateLicenseBest(int category, int mission, std::int32_t time)
    {
        return progress.UpdateLicenseBest(category, mission, time);
    }
    // A licence run's result: a better medal is kept in state group 0, the result goes to the
    // server (channel packet 1145) and, offline, the licence rewards come back at once as
    // OnQuestUpdate. Medal 0 is reported but makes no record. The record update's result.
    bool ReportLicenseResult(int category, int mission, int medal, std::int32_t time);

    // Replay files (GarageModel) and their transfers (RaceModel) -------------------------------------
    bool MakeSaveFolder() { return garage.MakeSaveFolder(); }
    void MakeTimeAttackLastPath(char* out, std::size_t size) const { garage.MakeTimeAttackLastPath(out, size); }
    void MakeMyBestReplayPath(char* out, std::size_t size, int courseId, int carId) const
    {
        garage.MakeMyBestReplayPath(out, size, courseId, carId);
    }
    void MakeCarBestReplayPath(char* out, std::size_t size, int courseId, int carId) const
    {
        garage.MakeCarBestReplayPath(out, size, courseId, carId);
    }
    void MakeTempReplayPath(char* out, std::size_t size) const { garage.MakeTempReplayPath(out, size); }
    void MakeLastReplayPath(char* out, std::size_t size) const { garage.MakeLastReplayPath(out, size); }
    void MakeLicenseReplayPath(char* out, std::size_t size, int missionId) const
    {
        garage.MakeLicenseReplayPath(out, size, missionId);
    }
    bool MakeNamedReplayPath(char* out, std::size_t size, const char* name) const
    {
        return garage.MakeNamedReplayPath(out, size, name);
    }
    void ListReplayFiles(std::vector<std::string>& paths) const { garage.ListReplayFiles(paths); }
    void UploadFiles() { race.UploadFiles(); }
    void StartBestDownloads() { race.StartBestDownloads(); }
    void RequestNextBestDownload() { race.RequestNextBestDownload(); }

    // Chat (CommunityModel) ------------------------------------------------------------------------------
    void AddChatMessage(int kind, const char16_t* sender, const char16_t* text)
    {
        community.AddChatMessage(kind, sender, text);
    }
    // A data text formatted with its values (the typed formatter, CommunityModel::kChatLineSize):
    // false for a null format (nothing added) or one that does not match them (shown raw, one
    // line logged).
    template <typename... Args>
    bool AddChatMessagef(int kind, const char16_t* sender, const char16_t* format, Args... args)
    {
        return community.AddChatMessagef(kind, sender, format, args...);
    }
    bool AddChatMessagef(int kind, const char16_t* sender, const char16_t* format, FormatArgs args)
    {
        return community.AddChatMessagef(kind, sender, format, args);
    }
    void SendChat(const char16_t* text) { community.SendChat(text); }
    void ChatAll(const char16_t* text) { community.ChatAll(text); }
    void ChatClub(const char16_t* text) { community.ChatClub(text); }
    void HandleSlashCommand(const char16_t* text, bool loading) { community.HandleSlashCommand(text, loading); }
    void Whisper(const char16_t* name, const char16_t* text) { community.Whisper(name, text); }
    void WhereIs(const char16_t* name) { community.WhereIs(name); }
    void Invite(const char16_t* name) { community.Invite(name); }
    void Follow(const char16_t* name) { community.Follow(name); }
    const MessageColour* GetMessageColour(int kind) const { return community.GetMessageColour(kind); }

    // Chat macros (CommunityModel) ------------------------------------------------------------------------
    void LoadChatMacros() { community.LoadChatMacros(); }
    // texts: the eight macro texts.
    void SetChatMacros(const char16_t* const* texts) { community.SetChatMacros(texts); }
    void StoreChatMacros(const char16_t* const* texts) { community.StoreChatMacros(texts); }
    const char16_t* GetChatMacro(int n) const { return community.GetChatMacro(n); }

    // Friends, mutes, the club, mail and profiles (CommunityModel) ------------------------------------------
    void EditCommunityList(int kind, int operation, const char16_t* name)
    {
        community.EditCommunityList(kind, operation, name);
    }
    bool IsFriend(const char16_t* name) const { return community.IsFriend(name); }
    bool IsMuted(const char16_t* name) const { return community.IsMuted(name); }
    void JoinClub(const char16_t* name) { community.JoinClub(name); }
    void CreateClub(const char16_t* name, const char16_t* introduction) { community.CreateClub(name, introduction); }
    void SetClubDescription(const char16_t* text) { community.SetClubDescription(text); }
    void LeaveClub() { community.LeaveClub(); }
    void DisbandClub() { community.DisbandClub(); }
    void RequestClubList(int page, int count) { community.RequestClubList(page, count); }
    void SearchClubs(int page, int count, const char16_t* keyword) { community.SearchClubs(page, count, keyword); }
    void SendMail(const char16_t* receiver, const char16_t* title, const char16_t* text)
    {
        community.SendMail(receiver, title, text);
    }
    void MailAction(int action, std::uint32_t mailId) { community.MailAction(action, mailId); }
    void RequestPlayerProfile(const char16_t* name) { community.RequestPlayerProfile(name); }
    bool HasClub() const { return community.HasClub(); }
    const char16_t* GetClubName() const { return community.GetClubName(); }
    std::uint32_t GetClubGrade() const { return community.GetClubGrade(); }
    const std::map<std::uint32_t, CommunityMember>* GetCommunityList(int kind) const
    {
        return community.GetCommunityList(kind);
    }

    // Race reports ------------------------------------------------------------------------------
    // The race has loaded: online the own seat is marked loaded and the server hears it;
    // offline the begin-race event follows at once (the short one on a jump course, the one with
    // best records in time attack, else the plain one).
    void ReportLoaded();
    // The dated replay name in the player's folder: "save/<login id>/RZ YYYY-MM-DD HHhMMm.qvr" of
    // the local time now (at most size - 1 bytes).
    void MakeReplayFileName(char* out, std::size_t size) const;
    // A lap of the local player (nothing for an observer): online to the server; offline the
    // listener hears it (in time attack also as the best-run time) and the profile's best laps
    // (game/OfflineSession.h) keep it.
    void ReportLap(int lap, std::uint32_t time);
    // The start countdown reached zero: the room owner tells the server (1163); from anyone else,
    // and offline, nothing is sent.
    void NotifyCountdownEnd();
    // The best laps of the selected car on the room's course: online 1168 asks the server (its
    // 1169 reaches OnRecv1169); offline the three best laps of the car's class go to OnRecv1169
    // at once.
    void RequestBestRecords();
    // A jump of the local player (nothing for an observer): online to the server (1166), which
    // sends it back to every seat; offline the listener hears the result at once.
    void ReportJump(const JumpResult& jump);
    // The race's finishing order (count seats): online the result goes to the server (not from
    // an observer); offline the offline rules work out the results.
    void EndRace(int count, const int* seats, int driftScore, const Price& basePrice);

    // The offline profile's state (GarageModel, RoomModel) ---------------------------------------
    void SetOwnedCars(const std::vector<OwnedCar>& cars) { garage.SetOwnedCars(cars); }
    void SetOwnedParts(const std::vector<OwnedPart>& parts) { garage.SetOwnedParts(parts); }
    void SetStaffAndDrivers(const std::vector<StaffItem>& members, const std::vector<DriverInfo>& driverList)
    {
        garage.SetStaffAndDrivers(members, driverList);
    }

    // The garage (GarageModel): cars, the selection, parts, items -------------------------------------
    // Requests (online one message, offline answered here).
    void AddOwnedCar(const OwnedCar& car, bool computeStats) { garage.AddOwnedCar(car, computeStats); }
    bool RemoveOwnedCar(std::uint32_t itemId) { return garage.RemoveOwnedCar(itemId); }
    // Whether the car was sold: the garage window credits the money only then.
    bool SellCar(std::uint32_t itemId) { return garage.SellCar(itemId); }
    const OwnedCar* FindOwnedCar(std::uint32_t itemId) const { return garage.FindOwnedCar(itemId); }
    std::uint32_t FindOwnedCarWear(std::uint32_t itemId) const { return garage.FindOwnedCarWear(itemId); }
    int GetOwnedCarCount() const { return garage.GetOwnedCarCount(); }
    void BuyCar(std::uint32_t carId, std::uint32_t paintPartId, std::uint32_t flag)
    {
        garage.BuyCar(carId, paintPartId, flag);
    }
    void PresentCar(const char16_t* receiver, const char16_t* title, const char16_t* message, std::uint32_t carId,
                    std::uint32_t value, std::uint32_t flag)
    {
        garage.PresentCar(receiver, title, message, carId, value, flag);
    }
    // The screens' name for PresentCar.
    void GiftCar(const char16_t* receiver, const char16_t* title, const char16_t* message, std::uint32_t carId,
                 std::uint32_t value, std::uint32_t flag)
    {
        garage.PresentCar(receiver, title, message, carId, value, flag);
    }
    void RepairCar(std::uint32_t itemId) { garage.RepairCar(itemId); }
    void ReportCarWear(std::uint32_t itemId, std::uint32_t wear) { garage.ReportCarWear(itemId, wear); }
    void BuyGarageSlot() { garage.BuyGarageSlot(); }
    bool PayFee(std::uint32_t amount) { return garage.PayFee(amount); }
    // The car selected; in a room on a driver seat its icon is drawn, the owner's grade range
    // and laps follow it (1095 when the car's grade changed), and 1066 tells the room.
    void SelectCar(std::int64_t itemId, std::uint32_t flag);
    void SelectBasicCar(std::uint32_t carId);
    void RefreshSelectedCar() { garage.RefreshSelectedCar(); }
    bool MakeCarSetup(bool fromOwnedCar, std::uint32_t id, OwnedCarSetup& setup) const
    {
        return garage.MakeCarSetup(fromOwnedCar, id, setup);
    }
    void BuyParts(std::uint32_t carId, int count, const OwnedPart* parts) { garage.BuyParts(carId, count, parts); }
    void InstallPart(std::uint32_t carItemId, std::uint32_t partType, std::uint32_t partId)
    {
        garage.InstallPart(carItemId, partType, partId);
    }
    void UseBooster(std::uint32_t partType, std::uint32_t partId) { garage.UseBooster(partType, partId); }
    void RemoveDecal(std::uint32_t carItemId, std::uint32_t location) { garage.RemoveDecal(carItemId, location); }
    // A global part (36, 38, 39) of the own seat. The screens' ChangePart (car item, type, part
    // id) is InstallPart; their SetSeatPart is this.
    void ChangePart(std::uint32_t partType, std::uint32_t partId) { garage.ChangePart(partType, partId); }
    void SetSeatPart(std::uint32_t partType, std::uint32_t partId) { garage.ChangePart(partType, partId); }
    void ChangePart(std::uint32_t carItemId, std::uint32_t partType, std::uint32_t partId)
    {
        garage.InstallPart(carItemId, partType, partId);
    }
    void GetPartsOfType(std::uint32_t partType, std::vector<OwnedPart>& list) const
    {
        garage.GetPartsOfType(partType, list);
    }
    // The distinct owned parts of a type.
    void ListOwnedItems(std::uint32_t partType, std::vector<OwnedPart>& list) const
    {
        garage.GetPartsOfType(partType, list);
    }
    bool OwnsPart(std::uint32_t partType, std::uint32_t partId) const { return garage.OwnsPart(partType, partId); }
    std::uint32_t CountOwnedParts(std::uint32_t partType, std::uint32_t partId) const
    {
        return garage.CountOwnedParts(partType, partId);
    }
    std::uint32_t FindDecalItem(std::uint32_t carItemId, std::uint32_t location) const
    {
        return garage.FindDecalItem(carItemId, location);
    }
    std::uint32_t FindPartItem(std::uint32_t partType, std::uint32_t partId) const
    {
        return garage.FindPartItem(partType, partId);
    }
    void RequestItemList(const char* shop) { garage.RequestItemList(shop); }
    void RequestShopItems(const char* shop) { garage.RequestItemList(shop); }
    bool HasShopItems() const { return garage.IsItemListLoaded(); }
    bool IsPartLocked(std::uint32_t carId, std::uint32_t partType, std::uint32_t partId) const
    {
        return garage.IsPartLocked(carId, partType, partId);
    }
    void SetDrivingAids(const DrivingAids& aids) { garage.SetDrivingAids(aids); }

    // Staff and drivers (GarageModel) ------------------------------------------------------------------
    const StaffItem* FindStaff(int staffType, int staffId) const { return garage.FindStaff(staffType, staffId); }
    bool HasStaff(int staffType, int staffId) const { return garage.HasStaff(staffType, staffId); }
    bool IsStaffInstalled(int staffType, int staffId) const { return garage.IsStaffInstalled(staffType, staffId); }
    int GetInstalledDriverId() const { return garage.GetInstalledDriverId(); }
    int GetDefaultDriverId() const { return garage.GetDefaultDriverId(); }
    const StaffItem* GetInstalledDriver() const { return garage.GetInstalledDriver(); }
    const DriverInfo* GetStaffAttributes(int itemId) const { return garage.GetStaffAttributes(itemId); }
    const DriverInfo* GetInstalledDriverInfo() const { return garage.GetInstalledDriverInfo(); }
    void InstallStaff(int staffType, int staffId) { garage.InstallStaff(staffType, staffId); }
    void HireStaff(int count, const StaffItem* members) { garage.HireStaff(count, members); }
    void RenewStaff(int count, const IdPair* entries) { garage.RenewStaff(count, entries); }
    void RemoveStaff(const StaffItem& member) { garage.RemoveStaff(member); }
    // The screens' name for RemoveStaff.
    void FireStaff(const StaffItem& member) { garage.RemoveStaff(member); }
    void ConsumeStaffRaces() { garage.ConsumeStaffRaces(); }
    void GetEffectiveDriverStats(DriverInfo& out) const { garage.GetEffectiveDriverStats(out); }
    int GetTotalAttraction() const { return garage.GetTotalAttraction(); }
    void UpdateInstalledDriver(const DriverInfo& record) { garage.UpdateInstalledDriver(record); }


    // Offline race settings (OfflineModel) --------------------------------------------------------------
    void SetAiCount(int n) { offline.SetAiCount(n); }
    void SetAiDifficulty(int n) { offline.SetAiDifficulty(n); }
    void SetAiCarLimit(int n) { offline.SetAiCarLimit(n); }

private:
    // What the network tells the session: the connections' reports through the network facade,
    // the login server's packets through the login connection, the rest through the channel
    // connection's dispatch (a car state also by UDP). Each knows the session as NetEvents.

    // Connection events, each passed on unchanged to the listener.
    void OnConnected() override;
    void OnConnectFailed() override;
    // The listener's OnServerLost when no logout was sent.
    void OnLoginServerClosed(bool logoutSent) override;
    // Leaves the room and releases a race waiting for best runs (OnRestartRace) first; then Quit
    // after a logout, else OnServerLost.
    void OnChannelServerClosed(bool logoutSent) override;
    void OnLoginChallenge(std::uint8_t status) override;
    void OnPasswordResult(std::uint8_t result) override;
    // The UDP set-up has ended.
    void OnNetworkReady() override;
    // The room, its seats and the own seat, for the racing peers.
    RoomPeers GetRoomPeers() const override;

    // Another seat's car state, by UDP or through the server. Applied only when its time stamp is
    // newer than the last one applied for that seat (duplicates and late ones are dropped and
    // counted); the mark starts afresh when the seat is taken anew and when a race begins. The
    // own seat and the observer seats have no car to feed: logged and dropped.
    void OnCarState(int seat, const CarSnapshot& state) override;
    // The room as the server describes it: a join copies the room's settings and seats the player;
    // a course id beyond the table is ignored (the course stays); mode 3 of a joining player only
    // fills the seat, other modes put a player in state 2 at the front of the grid (mode 0 moves
    // the others back one place). Each ends in the listener's event.
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int ownerSeat, int ownSeat,
                             int value) override;
    void OnChannelList(std::uint32_t gameMode, std::uint32_t page, std::uint32_t pageCount, int count,
                       const ChannelInfo* entries) override;
    void OnSeatReady(int seat, int ready) override;
    // Channel packets 1034, 1037, 1035, 1025/1027, 1029, 1031, 1033, 1038, 1040, 1042, 1043, 1162
    // and 1143.
    void OnCommunityList(int kind, int count, const CommunityMember* members) override
    {
        community.OnCommunityList(kind, count, members);
    }
    void OnOwnedParts(int page, bool lastPage, int count, const OwnedPart* parts) override
    {
        garage.OnOwnedParts(page, lastPage, count, parts);
    }

    void OnChannelLoginResult(std::uint8_t result) override;
    void OnNewPlayer() override;
    // An accepted name becomes the player's name first.
    void OnCreatePlayerResult(const char16_t* name, bool accepted) override;
    void OnBestRecords(std::uint32_t value, int count, const RaceRecord* records) override;
    void OnValue1046(int status) override;
    void OnBeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records) override;
    void OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t time, int count,
                                const RaceRecord* records) override;
    void OnBeginRaceShort(std::uint32_t start) override;
    void OnLapUpdate(int seat, int lap, std::uint32_t time) override;
    void OnJumpResult(const JumpResult& jump) override;
    void OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock) override;
    void OnSeatRaceValue(int seat, int value) override;
    void OnValue1158(std::uint32_t time) override;
    void OnPresentResult(std::uint8_t result, const MailItem& gift, int value) override;
    void OnValue1138(std::uint32_t value, std::uint32_t smallValue) override;
    void OnSignal1164() override;
    void OnStartLoading(bool flag) override;
    void OnEndRace() override;
    // The results: the player's statistics after the race are kept; the listener gets the rest.
    void OnRaceEnding(const RaceEnding& ending) override;
    // The seat is vacated (open, the record cleared).
    void UserLeftCh(int seat) override;
    // The player's account data (channel packet 1059, the offline profile): name, login id (the
    // whole name as UTF-8), the replay folder, introduction, balances, licence, statistics; the
    // club only when the info has one. Then the driving aids are read from the settings and, when
    // online, reported to the server (P_DRIVING_AIDS), and the listener is told.
    void SetPlayerInfo(const PlayerInfo& info) override;
    void OnTeamCountChanged(int count) override;
    void OnCourseChanged(int courseId, int stage, int laps) override;
    void UserJoinedCh(int mode, int seat, const RoomSlot& record) override;
    // Seats.
    void OnSeatCarChanged(int seat, const CarSetup& setup) override;
    void OnSeatState(int seat, int state) override;
    void OnOwnerChanged(int seat) override;
    // Channel packet 1134 and the offline profile.
    void SetStateGroups(const std::vector<StateGroupEntry>& groups) override { progress.SetStateGroups(groups); }
    // Channel packets 1135 and 1148, passed on to the listener.
    void OnQuestInfo(int group, int item, int state) override;
    void OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards) override;
    // Channel packet 1149 and the offline presents: the rewards are applied, then the presents
    // among them (reason 19) wait for the garage.
    void OnRewardList(int count, const RewardRecord* rewards) override
    {
        ApplyRewards(count, rewards);
        progress.AddRewards(count, rewards);
    }
    // Channel packets 1020, 1144, 1141, 1140, 1112, 1117, 1113 and 1115.
    void OnChatReceived(int location, int type, const char16_t* sender, const char16_t* text) override
    {
        community.OnChatReceived(location, type, sender, text);
    }
    void OnServerNotice(const char16_t* text) override { community.OnServerNotice(text); }
    void OnWhisperFrom(const char16_t* sender, const char16_t* text) override { community.OnWhisperFrom(sender, text); }
    void OnWhisperResult(int result, const char16_t* target, const char16_t* text) override
    {
        community.OnWhisperResult(result, target, text);
    }
    void OnInviteResult(int result, const char16_t* name) override { community.OnInviteResult(result, name); }
    void OnPlayerLocation(const char16_t* name, int location, const char16_t* roomTitle) override
    {
        community.OnPlayerLocation(name, location, roomTitle);
    }
    void OnInvited(const char16_t* invitingPlayer, const ChannelRef& room) override;
    void OnFollowInfo(std::uint8_t result, const char16_t* player, const ChannelRef& room) override;
    // Channel packets 1021, 1022 and 1023.
    void OnChatMacros(int count, const ChatMacroRecord* macros) override { community.OnChatMacros(count, macros); }
    void OnSetChatMacrosFailed(std::uint8_t errorCode) override;
    void OnSetChatMacrosOk() override;
    void OnEditCommunityResult(int result, int kind, int operation, const CommunityMember& member) override
    {
        community.OnEditCommunityResult(result, kind, operation, member);
    }
    void OnFriendStatus(std::uint32_t playerId, int online) override { community.OnFriendStatus(playerId, online); }
    void OnClubList(int pageCount, int page, int count, const ClubEntry* clubs) override;
    void OnClubInvitation(const char16_t* club, const char16_t* inviter) override
    {
        community.OnClubInvitation(club, inviter);
    }
    void OnMail(const MailItem& item) override { community.OnMail(item); }
    void OnMailGift(const MailItem& item, const OwnedCar& car, const OwnedPart& part) override
    {
        community.OnMailGift(item, car, part);
    }
    void OnPlayerProfile(const PlayerProfile& profile) override;
    void SetItemList(const std::vector<ItemInfo>& items) override { garage.SetItemList(items); }
    // Channel packets 1060, 1062, 1067, 1068, 1069, 1073, 1075, 1077, 1079, 1082, 1086, 1151.
    void SetOwnedCars(int count, const OwnedCar* cars) override { garage.SetOwnedCars(count, cars); }
    void SetStaffAndDrivers(int staffCount, const StaffItem* members, int driverCount,
                            const DriverInfo* driverList) override
    {
        garage.SetStaffAndDrivers(staffCount, members, driverCount, driverList);
    }
    void OnRenewStaffResult(std::uint8_t result, int count, const IdPair* entries) override
    {
        garage.OnRenewStaffResult(result, count, entries);
    }
    // Marks the seat loaded.
    void OnSeatLoaded(int seat) override;
    void OnCarInput(int seat, int count, const CarControls* inputs) override;
    void OnLobbyPlayers(std::uint32_t location, int count, const LobbyUser* users) override;
    void OnCreateChannelResult(std::uint32_t id) override;
    void OnLeftChannel(std::uint32_t id) override;
    void OnSeatMoved(int from, int to, const RoomSlot& record) override;
    void OnSeatDrivingAids(int seat, const DrivingAids& aids) override;
    void OnFreeSeatsState(int state) override;
    void OnLatencies(const std::uint32_t* latencies) override;
    // Settings.
    void OnStageChanged(int stage, int laps) override;
    void OnRoomFlagA(int value) override;
    void OnRoomFlagB(int value) override;
    void OnRoomFlagC(int value) override;
    void OnRoomValue(int value) override;
    void OnRoomByteE(int value) override;
    void OnRoomTitle(const char16_t* title) override;
    void OnChannelAccess(bool privateRoom, const char16_t* password) override;
    // Channel packet 1153: a category waiting for its records takes these; the listener is told
    // either way. A category beyond the six is logged and dropped.
    void OnLicenseRecords(int category, const std::vector<LicenseRecord>& records) override;
    // Channel packet 1154.
    void OnFileRequest(const FileRequest& request) override { race.OnFileRequest(request); }
    // Channel packet 1157.
    void OnUploadFilesDone() override { race.OnUploadFilesDone(); }
    // Channel packet 1155.
    void OnBestDownloadAnswer(const FileRequestEx& answer) override { race.OnBestDownloadAnswer(answer); }
    void OnBestFileReceived() override { race.OnBestFileReceived(); }
    void OnBestFileFailed() override { race.OnBestFileFailed(); }
    void OnCreateClubResult(int error, const char16_t* name) override { community.OnCreateClubResult(error, name); }
    void OnJoinClubResult(int error, const char16_t* name) override { community.OnJoinClubResult(error, name); }
    void OnClubDisbanded() override { community.OnClubDisbanded(); }
    void OnClubDescription(const char16_t* text) override { community.OnClubDescription(text); }
    void OnSendMailResult(int result) override { community.OnSendMailResult(result); }
    void OnBuyCarResult(std::uint8_t result, std::uint32_t carId, std::uint32_t itemId, std::uint32_t wear,
                        std::uint32_t paintPartId, std::uint32_t paintItemId) override
    {
        garage.OnBuyCarResult(result, carId, itemId, wear, paintPartId, paintItemId);
    }
    void OnStaffUpdate(const StaffUpdate& update) override { garage.OnStaffUpdate(update); }
    void OnPartResult(std::uint8_t result, std::uint32_t carId, std::uint32_t partType, std::uint32_t partId,
                      std::uint32_t itemId, std::uint32_t flag) override
    {
        garage.OnPartResult(result, carId, partType, partId, itemId, flag);
    }
    void OnBuyPartsResult(std::uint8_t result, int count, const OwnedPart* parts) override
    {
        garage.OnBuyPartsResult(result, count, parts);
    }
    void OnGarageResult(int kind, int value) override { garage.OnGarageResult(kind, value); }
    void OnRepairResult(std::uint8_t result, std::uint32_t itemId) override { garage.OnRepairResult(result, itemId); }
    void OnHireStaffResult(std::uint8_t result, int count, const StaffItem* members) override
    {
        garage.OnHireStaffResult(result, count, members);
    }
    void OnSeatPart(int seat, int partType, int partId) override { garage.OnSeatPart(seat, partType, partId); }

    // The offline answers reach the session's own updates, as the server's answers would.
    friend class OfflineAnswers;
    friend class OfflineRoom;
    friend class OfflineRace;
    friend class OfflineProgress;
    friend class OfflineConnection;
    static constexpr int kCourseCount = RoomModel::kCourseCount;
    static constexpr int kObserverSlot = RoomModel::kObserverSlot;
    const Course* GetCourseOfId(int courseId) const { return room.GetCourseOfId(courseId); }
    std::uint32_t GetGameMode() const { return room.GetGameMode(); }

    // The chat kinds of the room's system lines: comings and goings, and access changes.
    static constexpr int kSystemLineKind = 2;
    static constexpr int kAccessLineKind = 3;
    // A system chat line: the display text of key formatted with name.
    void AddSystemLine(int kind, const char* key, const char16_t* name);
    // After a selection: the own seat's icon, the owner's grade range and laps, 1066.
    void AfterCarSelected(std::uint32_t gradeBefore);
    // Online the server hears the title (1109); offline the room takes it at once.
    void SetRoomTitle(const char16_t* title);
    // The racers a kick by rank counts from the back.
    int CountPlayers() const { return room.CountRacers(); }
    // Course loading begins: the flag set, the dual team taken, the scene told.
    void BeginCourseLoading();
    bool dualSecondTeam = false;
    bool IsOwnName(const char16_t* name) const;

    SessionTimers* timers;                 // not owned; may be null
    SessionListeners listeners;

    // The domains; race reads the other three it names, so it comes after them.
    GarageModel garage;
    RoomModel room;
    OfflineModel offline;
    CommunityModel community;
    // The chat's slash commands for the room's owner ("renameTitle", "ban", "kick") reach the
    // session's own requests through this.
    class OwnerCommands : public RoomCommands {
    public:
        explicit OwnerCommands(GameSession& owner) : session(owner) {}
        void RenameTitle(const char16_t* title) override { session.RenameTitle(title); }
        void BanPlayer(const char16_t* name) override { session.BanPlayer(name); }
        void KickPlayer(const char16_t* name) override { session.KickPlayer(name); }

    private:
        GameSession& session;
    };
    OwnerCommands ownerCommands{*this};
    ProgressModel progress;
    RaceModel race;

    // The run.
    bool exitRequested = false;
    bool championshipReturn = false;   // back from a championship race
    bool firstLicenseGained = false;   // a reward raised the licence level to 1
    bool hasReplayToPlay = false;
    std::string replayToPlay;
    std::uint32_t playHours = 0;
    std::uint8_t launcherBit = 0;
};

// Creates the one session (a second call while it exists does nothing): the constructor's work,
// then timer 3 and the chat colours and lap factors.
void CreateGameSession(SessionTimers* timers, std::uint32_t deviceNowMs);
GameSession* GetGameSession();
// Destroys the session; its timers are killed.
void DestroyGameSession();
