#pragma once
// GameSession: the client's model of everything the servers have told it, and of the same things
// when the game runs offline: the player, the garage (cars, parts, staff and drivers, unlocked
// items, money and cash), the lobby's channel list, the race room with its fourteen seats, chat,
// the community lists, quest and licence progress, the offline race settings, and the scene that
// is told about every change.
//
// One instance lives for the whole run, reached through GetGameSession. The network client calls
// its operations as messages arrive; each changes the model and then calls the matching event of
// the listening scene (net/ClientSceneEvents.h). A scene becomes the listener when it is loaded
// (SetListener) and gives the role back when it is destroyed (RemoveListener); then the
// application's null scene listens, or, before the application has handed one over, an empty
// listener of the session's own.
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

#include "net/ClientSceneEvents.h"
#include "net/NetEvents.h"
#include "net/ProtocolRecords.h"
#include "net/RaceMessages.h"
#include "net/SessionHelpers.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class Course;
class SessionTimers;
class Texture;

// The sender of the client's own chat lines.
const char16_t* GetSystemSenderName();
// The folder of the player's own music.
const char* GetMusicFolderName();

// An RGBA colour of the chat.
struct MessageColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// One line of the chat history.
struct ChatLine {
    std::uint32_t kind = 0;            // index of its message colour
    char16_t sender[kPlayerNameSize] = {};
    std::u16string text;
};

// A chat macro: its text, and whether it came from the server or the player.
struct ChatMacro {
    static constexpr int kTextSize = 40;
    std::uint8_t set = 0;
    char16_t text[kTextSize] = {};
};

// A licence category's test times.
struct LicenseRecordList {
    bool refreshNeeded = true;
    std::vector<LicenseRecord> records;
};

class GameSession : public NetEvents {
public:
    static constexpr int kCourseCount = 35;           // course ids 0..34
    static constexpr int kMessageColourCount = 10;
    static constexpr int kChatMacroCount = 8;
    static constexpr int kMaxChatLines = 100;
    static constexpr int kLicenseCategoryCount = 6;
    static constexpr int kMaxGradeRestrictionPoints = 10;
    static constexpr int kMaxAiCount = 11;
    static constexpr int kNoGrade = 6;
    static constexpr int kObserverSlot = 12;          // seats 12 and 13 watch
    // The login id holds a whole player name in UTF-8.
    static constexpr int kLoginIdSize = 3 * (kPlayerNameSize - 1) + 1;
    // The largest best run the client downloads, in bytes.
    static constexpr std::uint32_t kMaxDownloadSize = 16u * 1024u * 1024u;
    // Game mode 2: time attack, raced against the best runs.
    static constexpr std::uint32_t kTimeAttackMode = 2;

    // Arms timer 2 (the hourly notice); reads the courses and the channel tables. timers may be
    // null (no timers); deviceNowMs is the device clock now.
    GameSession(SessionTimers* timers, std::uint32_t deviceNowMs);
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The rest of creation (CreateGameSession): timer 3, the chat colours and the lap factors.
    void ArmMidnightTimer();
    void LoadMessageColours();
    void LoadLapFactors();

    // Listener ---------------------------------------------------------------------------------
    // The scene that listens when no other does (the application's null scene; not owned). Null
    // gives the role back to the session's own empty listener.
    void SetNullScene(ClientSceneEvents* scene);
    ClientSceneEvents* GetNullScene() const { return nullScene; }
    void SetListener(ClientSceneEvents* scene);
    // The null scene listens again when scene held the role; otherwise nothing changes.
    void RemoveListener(ClientSceneEvents* scene);
    ClientSceneEvents* GetListener() const { return listener; }

    // Connection events, each passed on unchanged to the listener -------------------------------
    void OnConnected() override;
    void OnConnectFailed() override;
    // The listener's OnServerLost when no logout was sent.
    void OnLoginServerClosed(bool logoutSent) override;
    // Leaves the room and releases a race waiting for best runs (OnRestartRace) first; then Quit
    // after a logout, else OnServerLost.
    void OnChannelServerClosed(bool logoutSent) override;
    void OnLoginChallenge(std::uint8_t status) override;
    void OnPasswordResult(std::uint8_t result) override;
    void OnChannelLoginResult(std::uint8_t result);
    // The UDP set-up has ended.
    void OnNetworkReady() override;
    void OnNewPlayer();
    // An accepted name becomes the player's name first.
    void OnCreatePlayerResult(const char16_t* name, bool accepted);
    void OnSetChatMacrosFailed(std::uint8_t errorCode);
    void OnSetChatMacrosOk();
    void OnPlayerProfile(const PlayerProfile& profile);
    void OnBestRecords(std::uint32_t value, int count, const RaceRecord* records);
    void OnInvited(const char16_t* invitingPlayer, const ChannelRef& room);
    void OnFollowInfo(std::uint8_t result, const char16_t* player, const ChannelRef& room);
    void OnValue1046(int status);
    void OnBeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records);
    void OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records);
    void OnBeginRaceShort(std::uint32_t start);
    void OnLapUpdate(int seat, int lap, std::uint32_t time);
    void OnJumpResult(const JumpResult& jump);
    void OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock);
    void OnSeatRaceValue(int seat, int value);
    void OnValue1158(std::uint32_t time);
    void OnPresentResult(std::uint8_t result, const MailItem& gift, int value);
    void OnValue1138(std::uint32_t a, std::uint32_t b);
    void OnSignal1164();

    // Race messages -------------------------------------------------------------------------------
    void OnStartLoading(bool flag);
    // Marks the seat loaded.
    void OnSeatLoaded(int seat);
    void OnEndRace();
    // The results: the player's statistics after the race are kept; the listener gets the rest.
    void OnRaceEnding(const RaceEnding& ending);
    // Another seat's car state, by UDP or through the server. Applied only when its time stamp is
    // newer than the last one applied for that seat (duplicates and late ones are dropped and
    // counted); the mark starts afresh when the seat is taken anew and when a race begins. The
    // own seat and the observer seats have no car to feed: logged and dropped.
    void OnCarState(int seat, const CarSnapshot& state);
    void OnCarInput(int seat, int count, const CarControls* inputs);
    // Car states dropped as duplicates or late since the session was made.
    std::uint32_t GetDroppedCarStates() const { return droppedCarStates; }
    // The seat is vacated (open, the record cleared).
    void UserLeftCh(int seat);
    void OnClubList(int pageSize, int page, int count, const ClubEntry* clubs);

    // The player's account data (channel packet 1059, the offline profile): name, login id (the
    // whole name as UTF-8), the replay folder, introduction, balances, licence, statistics; the
    // club only when the info has one. Then the driving aids are read from the settings and, when
    // online, reported to the server (P_DRIVING_AIDS), and the listener is told.
    void SetPlayerInfo(const PlayerInfo& info);

    // The room as the server describes it: a join copies the room's settings and seats the player;
    // a course id beyond the table is ignored (the course stays); mode 3 of a joining player only
    // fills the seat, other modes put a player in state 2 at the front of the grid (mode 0 moves
    // the others back one place). Each ends in the listener's event.
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int ownerSeat, int ownSeat, int value);
    void OnTeamCountChanged(int count);
    void OnCourseChanged(int courseId, int stage, int laps);
    void UserJoinedCh(int mode, int seat, const RoomSlot& record);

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
    bool IsOffline() const { return offline; }
    // Offline for the rest of the run: no room, title "Offline Race", the player owns seat 0.
    void StartOfflineRace();
    // The driving aids and the guide state from the settings.
    void LoadDrivingAids();
    // The player asked to leave: no room any more; offline the listener's OnServerLost follows.
    void RequestExit();
    bool IsExitRequested() const { return exitRequested; }
    void SetReplayToPlay(const char* path);
    // Null when none.
    const char* GetReplayToPlay() const { return hasReplayToPlay ? replayToPlay.c_str() : nullptr; }

    // The race room -----------------------------------------------------------------------------
    bool IsInRoom() const { return roomId != 0; }
    std::uint32_t GetRoomId() const { return roomId; }
    const char16_t* GetRoomTitle() const { return title; }
    std::uint32_t GetPlayerLimit() const { return playerLimit; }
    // 0 outside a room.
    int GetTeamCount() const;
    // seat modulo the team count; 0 for a bad seat or no teams.
    int GetSlotTeam(int seat) const;
    const RoomSlot* GetRoomSlots() const { return slots; }
    int GetMySlot() const { return mySlot; }
    int GetOwnerSlot() const { return ownerSlot; }
    bool IsRoomOwner() const { return mySlot == ownerSlot; }
    bool IsObserver() const { return mySlot >= kObserverSlot; }
    std::uint32_t GetCourseId() const { return courseId; }
    const Course* GetCourse() const { return course; }
    std::uint32_t GetLapCount() const { return laps; }
    std::int32_t GetStage() const { return stage; }
    int GetRoomFlagA() const { return roomFlagA; }
    int GetRoomFlagB() const { return roomFlagB; }
    int GetRoomFlagC() const { return roomFlagC; }
    int GetRoomFlagD() const { return roomFlagD; }
    std::uint32_t GetRoomValue() const { return roomValue; }
    // A seat's latency in milliseconds; 0 (logged) outside a room or for a bad seat.
    std::uint32_t GetSlotLatency(int seat) const;
    Texture* GetSlotCarIcon(int seat) const;
    bool IsSlotLoaded(int seat) const;
    void ClearLoadedSeats();
    // False outside a room, true for an observer, else the own seat's ready byte.
    bool GetMyReady() const;
    int GetChannelCount() const { return static_cast<int>(channelList.size()); }
    // Null for n outside the list.
    const ChannelInfo* GetChannelListEntry(int n) const;
    // The first course of the course cycle; -1 when it is empty.
    int GetFirstCycleCourse() const;

    // Lap counts and grade ranges ---------------------------------------------------------------
    // min(maxLaps, truncate(max(1, gradeFactor x maxLaps x stageFactor))); 1 for a course id
    // beyond the table or without a course, for no grade, and for a stage beyond the factors.
    int ComputeLapCount(int courseId, int carGrade, int stage) const;
    // The same for a course (null: a course of one lap).
    int ComputeCourseLaps(const Course* course, int stage, int carGrade) const;
    // The room's course at the room's stage; 1 outside a room.
    int GetRoomLapCount(int carGrade) const;
    // The room's course at the last, largest stage.
    int GetMaxLapCount(int carGrade) const;
    int GetStageCount() const { return static_cast<int>(stageFactors.size()); }
    // The car performance range a room admits around performance: performance -/+ truncate(r),
    // r = performance x the restriction curve at performance (x wideX when wide); min not
    // below 0.
    void ComputeGradeRange(std::uint32_t& min, std::uint32_t& max, bool wide, std::uint32_t performance) const;

    // Dual-mode courses: two teams by seat, team 1 being the seats of seat % teamCount == 1.
    bool IsDualCourse() const;
    bool IsDualSecondTeam(int seat) const;
    bool IsSameDualTeam(int a, int b) const;
    // Seats 0..11 in state 2 (on a dual course, those on the own seat's team).
    int CountRacers() const;
    // A seat's gridOrder (on a dual course, its rank within its team).
    int GridRank(int seat) const;
    // Where the seat starts (1-based) and whether it drives the second side.
    void GetGridPosition(int seat, int& position, bool& secondTeam) const;

    // The player ---------------------------------------------------------------------------------
    const char16_t* GetPlayerName() const { return playerName; }
    const char* GetLoginId() const { return loginId; }
    std::uint32_t GetPlayerId() const { return playerId; }
    std::uint32_t GetExtraGarageSlots() const { return garageSlots; }
    const std::vector<OwnedCar>& GetOwnedCars() const { return ownedCars; }
    const std::vector<OwnedPart>& GetOwnedParts() const { return ownedParts; }
    const std::vector<StaffItem>& GetStaffList() const { return staff; }
    const std::vector<DriverInfo>& GetDrivers() const { return drivers; }
    const std::vector<ItemInfo>& GetShopItems() const { return itemList; }
    bool IsItemListLoaded() const { return itemListLoaded; }
    // Balances are kept in 64 bits; the wire carries 32.
    std::int64_t GetMoney() const { return money; }
    std::int64_t GetCash() const { return cash; }
    void AddMoney(std::int64_t amount);
    // Spending more than the balance leaves 0 (logged).
    void SpendMoney(std::int64_t amount);
    void SpendCash(std::int64_t amount);
    const DrivingAids& GetDrivingAids() const { return drivingAids; }
    const GuideState& GetGuideState() const { return guideState; }
    std::uint32_t GetSelectedCarItemId() const { return selectedCarItemId; }
    std::uint32_t GetSelectedCarId() const { return selectedCarId; }
    std::uint32_t GetSelectedCarGrade() const { return selectedCarGrade; }
    std::uint32_t GetLicenseLevel() const { return licenseLevel; }
    // One level up, but 5 stays 5.
    std::uint32_t GetNextLicenseLevel() const;
    const PlayerInfoStat& GetPlayerStats() const { return playerStats; }

    // Progress ----------------------------------------------------------------------------------
    // Digit n (1-based) of state group g; 0 past its end and (logged) for a group that is none.
    int GetGroupState(int group, int n) const;
    int GetStateGroupCount() const { return static_cast<int>(stateGroups.size()); }
    bool HasQuestMarks() const { return !questMarks.empty(); }
    void SetLicenseMission(std::uint32_t mission) { licenseMission = mission; }
    std::uint32_t GetLicenseMission() const { return licenseMission; }
    void SetLicenseViewDemo(bool on) { licenseViewDemo = on; }
    bool GetLicenseViewDemo() const { return licenseViewDemo; }
    // The licence id of the category of the licence mission's data; 2 without mission or data.
    int GetLicenseMissionCategory() const;
    bool NeedsLicenseRefresh(int category) const;
    // Channel packet 1134 and the offline profile: each entry's digits replace those of its group;
    // an entry of a group beyond the table is logged and dropped.
    void SetStateGroups(const std::vector<StateGroupEntry>& groups);
    // Channel packets 1135 and 1148, passed on to the listener.
    void OnQuestInfo(int group, int item, int state);
    void OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards);
    // Channel packet 1149: the presents among the rewards (reason 19) wait for the garage.
    void OnRewardList(int count, const RewardRecord* rewards);
    // 19 presents waiting, 2 mission rewards waiting; false for other kinds.
    bool HasPendingRewards(int kind) const;
    // Channel packet 1153: a category waiting for its records takes these; the listener is told
    // either way. A category beyond the six is logged and dropped.
    void OnLicenseRecords(int category, const std::vector<LicenseRecord>& records);
    // The records of a category; null (logged) for a category beyond the six.
    const std::vector<LicenseRecord>* GetLicenseRecords(int category) const;

    // Replay files and their transfers ----------------------------------------------------------
    // Replays live in "save/<folder>": the folder is the login id, or "player" and the player id
    // when the name is no single safe folder name (empty, "." or "..", or holding "/", "\",
    // ":" or a control character). Nothing the server sends names a path outside "save".
    const char* GetReplayFolderName() const { return replayFolder; }
    // Creates "save" and the replay folder (existing ones count); whether the second is there.
    bool MakeSaveFolder();
    // The paths of the replay folder the transfers use, written into out (size bytes).
    void MakeTimeAttackLastPath(char* out, std::size_t size) const;
    void MakeMyBestReplayPath(char* out, std::size_t size, int courseId, int carId) const;
    void MakeCarBestReplayPath(char* out, std::size_t size, int courseId, int carId) const;
    // "Transfer.tmp": a download is written there and renamed to its name only when complete.
    void MakeTransferPath(char* out, std::size_t size) const;
    // Channel packet 1154: the server asks for the last time-attack run (kinds 0 and 1); the
    // answer (1155) offers it and its bytes follow, or says error 1 (no such file, another kind).
    void OnFileRequest(const FileRequest& request);
    // Asks the server to take the uploaded files (1156); offline the answer comes at once.
    void UploadFiles();
    // Channel packet 1157.
    void OnUploadFilesDone();
    // Before a race: fetches the best runs to race against (in time attack, the own and the
    // car's best), one after the other; the listener's OnRestartRace follows when all are done,
    // whatever became of each.
    void StartBestDownloads();
    void RequestNextBestDownload();
    // Channel packet 1155. A download starts only for the kind just asked for, only when no other
    // is running and only up to kMaxDownloadSize bytes; everything else is refused before a file
    // is opened.
    void OnBestDownloadAnswer(const FileRequestEx& answer);
    // The end of a download: complete, "Transfer.tmp" is renamed to the run's name; otherwise
    // it is deleted. Either way the next one is asked for.
    void OnBestFileReceived();
    void OnBestFileFailed();
    bool IsBestDownloadPending(int kind) const;
    void SetGameMode(std::uint32_t mode) { gameMode = mode; }
    std::uint32_t GetGameMode() const { return gameMode; }

    // Chat and community ---------------------------------------------------------------------------
    // The default chat macros of the data node "macro.chat" ("Can't find macro.g" without it):
    // each child "<number 1..8> <string key>" gives a macro not set by the server or the player
    // the key's display text.
    void LoadChatMacros();
    // Macro n's text (0..7); null (logged) for another n.
    const char16_t* GetChatMacro(int n) const;
    // The colour of a chat kind; null (logged) for a kind beyond the ten.
    const MessageColour* GetMessageColour(int kind) const;
    const std::list<ChatLine>& GetChatHistory() const { return chatHistory; }
    std::uint32_t GetLastChatTime() const { return lastChatTime; }
    bool HasClub() const { return clubName[0] != 0; }
    const char16_t* GetClubName() const { return clubName; }
    std::uint32_t GetClubGrade() const { return clubGrade; }
    // 0 friends, 1 mutes, 2 club members; null for another kind.
    const std::map<std::uint32_t, CommunityMember>* GetCommunityList(int kind) const;

    // Garage screens' bookkeeping -------------------------------------------------------------------
    void SetTestDriveStatus(std::uint32_t status) { testDriveStatus = status; }
    std::uint32_t GetTestDriveStatus() const { return testDriveStatus; }

    // Race reports ------------------------------------------------------------------------------
    // A lap of the local player (nothing for an observer): online to the server; offline the
    // listener hears it (in time attack also as the best-run time) and the offline rules
    // (net/OfflineRules.h) record it.
    void ReportLap(int lap, std::uint32_t time);
    // The race's finishing order (count seats): online the result goes to the server (not from
    // an observer); offline the offline rules work out the results.
    void EndRace(int count, const int* seats, int driftScore, const Price& basePrice);

    // The offline profile's state ----------------------------------------------------------------
    void SetOwnedCars(const std::vector<OwnedCar>& cars) { ownedCars = cars; }
    void SetOwnedParts(const std::vector<OwnedPart>& parts) { ownedParts = parts; }
    void SetStaffAndDrivers(const std::vector<StaffItem>& members, const std::vector<DriverInfo>& driverList);
    // Selects the owned car of that item id with its car grade (0..5); an item id the garage
    // does not hold selects none.
    void SelectCar(std::uint32_t itemId, std::uint32_t carGrade);
    // The unlocked shop items; the list counts as loaded.
    void SetItemList(const std::vector<ItemInfo>& items);
    // A course id beyond the table is ignored (the course stays).
    void SetCourse(std::uint32_t id);
    // The offline item-id counter: the next item id to hand out.
    std::uint32_t GetItemCounter() const { return itemCounter; }
    void SetItemCounter(std::uint32_t next) { itemCounter = next; }

    // Offline race settings ----------------------------------------------------------------------
    void SetAiCount(int n);          // 0..11
    void SetAiDifficulty(int n);     // 1..3
    void SetAiCarLimit(int n);       // 1..4
    std::uint32_t GetAiCount() const { return aiCount; }
    std::uint32_t GetAiDifficulty() const { return aiDifficulty; }
    std::uint32_t GetAiCarLimit() const { return aiCarLimit; }

    // The tables read at creation.
    const std::vector<float>& GetStageFactors() const { return stageFactors; }
    float GetGradeFactor(int grade) const;
    float GetChannelWeight(int grade) const;
    float GetUnlimitedWeight() const { return unlimitedWeight; }
    float GetWideX() const { return wideX; }
    int GetGradeRestrictionCount() const { return static_cast<int>(gradeRestriction.size() / 2); }
    const Course* GetCourseOfId(int courseId) const;

private:
    bool IsSeat(int seat, const char* what) const;
    void ResetCarStamps();
    void MakeReplayPath(char* out, std::size_t size, const char* name) const;
    // Clears every download and releases the race waiting for them.
    void ReleaseBestDownloads();
    bool IsOnSecondTeam(int seat) const;
    void LoadCourses();
    void LoadChannelTables();

    SessionTimers* timers;                 // not owned; may be null
    ClientSceneEvents ownListener;         // listens before the application hands a null scene
    ClientSceneEvents* nullScene;          // not owned
    ClientSceneEvents* listener;           // never null

    // Mode and connection.
    bool offline = false;
    bool exitRequested = false;
    bool hasReplayToPlay = false;
    std::string replayToPlay;
    std::uint32_t location = 0;            // 0 the garage lobby, 1 the race-room lobby
    bool courseLoading = false;
    std::vector<ChannelInfo> channelList;
    std::uint32_t gameMode = 1;
    std::uint32_t roomId = 0;              // 0: in no room

    // The race room.
    std::uint8_t privateRoom = 0;
    std::uint8_t roomByteE = 0;
    char16_t password[kRoomPasswordSize] = {};
    char16_t title[kRoomTitleSize] = {};
    std::int32_t teamCount = 0;
    std::int32_t ownerSlot = -1;
    std::int32_t mySlot = 0;
    RoomSlot slots[kRoomSlotCount];
    Texture* carIcons[kRoomSlotCount] = {};  // references held
    std::uint32_t gradeMin = 0;
    std::uint32_t gradeMax = 0;
    std::uint32_t playerLimit = 0;
    std::uint8_t wideRange = 0;
    std::uint32_t roomValueG = 0;
    std::uint32_t roomValueH = 0;
    std::uint32_t courseId = 1;            // 0..34
    const Course* course = nullptr;        // of courseId, from courses
    std::uint32_t laps = 1;
    std::int32_t stage = 0;                // index into the stage factors
    std::uint8_t roomFlagA = 0;            // an exercise game
    std::uint8_t roomFlagB = 0;            // a test drive
    std::uint8_t roomFlagC = 1;
    std::uint8_t roomFlagD = 1;            // race items may be used
    std::uint32_t roomValue = 0;
    std::uint32_t slotLatencies[kRoomSlotCount] = {};  // ms
    std::uint8_t dualSecondTeam = 0;
    std::uint8_t slotLoaded[kRoomSlotCount] = {};
    // The time stamp of the last car state applied per seat.
    std::uint32_t lastCarStamp[kRoomSlotCount] = {};
    bool hasCarStamp[kRoomSlotCount] = {};
    std::uint32_t droppedCarStates = 0;

    // Chat.
    std::list<ChatLine> chatHistory;       // at most kMaxChatLines
    ChatMacro chatMacros[kChatMacroCount];
    char16_t lastWhisperer[kPlayerNameSize] = {};
    std::uint32_t lastChatTime = 0;        // device clock, ms

    // The player.
    char loginId[kLoginIdSize] = {};
    char replayFolder[kLoginIdSize] = {};
    char16_t playerName[kPlayerNameSize] = {};
    char16_t introduction[kIntroductionSize] = {};
    std::uint32_t playerId = 0;
    std::uint32_t selectedCarItemId = 0;   // 0: no owned car
    std::uint32_t selectedCarId = 0;       // 0: no car
    std::uint32_t selectedCarGrade = kNoGrade;
    std::uint32_t selectedCarPerformance = 0;
    float selectedCarValueA = 0.0f;
    float selectedCarValueB = 0.0f;
    std::uint32_t selectedCarValueC = 0;
    std::vector<OwnedCar> ownedCars;
    std::vector<OwnedPart> ownedParts;
    std::vector<StaffItem> staff;
    std::vector<ItemInfo> itemList;
    bool itemListLoaded = false;
    std::string shopName;
    std::uint32_t garageSlots = 0;
    std::vector<DriverInfo> drivers;
    std::uint32_t licenseLevel = 0;
    std::int64_t money = 0;
    std::int64_t cash = 0;
    std::uint32_t eventStatus = 0;
    DrivingAids drivingAids;
    GuideState guideState;
    PlayerInfoStat playerStats;
    bool newLicense = false;
    std::uint32_t itemCounter = 1;         // the next item id handed out offline

    // Community.
    std::map<std::uint32_t, CommunityMember> friends;
    std::map<std::uint32_t, CommunityMember> mutes;
    char16_t clubName[kClubNameSize] = {};
    char16_t clubIntroduction[kClubIntroductionSize] = {};
    std::uint32_t clubGrade = 0;
    std::map<std::uint32_t, CommunityMember> clubMembers;
    char16_t clubDescription[64] = {};
    char16_t invitingClub[kClubNameSize] = {};
    char16_t invitingPlayer[kPlayerNameSize] = {};
    std::vector<MailItem> mail;

    // Progress.
    std::vector<StateGroupEntry> stateGroups;   // group g at index g
    std::set<std::uint32_t> questMarks;         // item << 16 | group
    std::vector<RewardRecord> presentRewards;
    std::vector<RewardRecord> missionRewards;
    std::vector<RewardRecord> championshipRewards;
    std::uint32_t licenseMission = 0;
    bool licenseViewDemo = false;
    LicenseRecordList licenseRecords[kLicenseCategoryCount];
    std::vector<LicenseRecord> licenseBest[kLicenseCategoryCount];

    // Counters and timers.
    std::uint32_t playHours = 0;
    std::uint32_t testDriveStatus = 0;
    bool pendingBestDownloads[2] = {};
    // The best-run download asked for and not yet answered, and the one being received.
    bool downloadAsked = false;
    int downloadAskedKind = 0;
    bool downloadRunning = false;
    int downloadRunningKind = 0;
    std::string bestRunPaths[2];          // where each kind's download goes when complete
    Course* courses[kCourseCount] = {};          // owned; null where an id has no course
    std::vector<std::uint32_t> courseCycle;
    std::int32_t courseCycleIndex = 0;
    std::uint8_t launcherBit = 0;
    struct {
        std::uint32_t value = 0;
        std::uint32_t secondValue = 0;
        std::uint32_t carItemId = 0;
        bool active = false;
    } testDrive;
    struct {
        std::int32_t id = -1;
        std::uint32_t raceIndex = 0;
        bool active = false;
    } championship;
    std::uint32_t aiCount = 1;
    std::uint32_t aiDifficulty = 2;
    std::uint32_t aiCarLimit = 2;

    // The tables read at creation.
    MessageColour messageColours[kMessageColourCount];
    float gradeFactors[kNoGrade] = {};
    std::vector<float> stageFactors;             // ascending
    float channelWeights[kNoGrade] = {};
    float unlimitedWeight = 0.0f;
    std::vector<float> gradeRestriction;         // (performance, restriction / 100) pairs by performance
    float wideX = 1.0f;
};

// Creates the one session (a second call while it exists does nothing): the constructor's work,
// then timer 3 and the chat colours and lap factors.
void CreateGameSession(SessionTimers* timers, std::uint32_t deviceNowMs);
GameSession* GetGameSession();
// Destroys the session; its timers are killed.
void DestroyGameSession();
