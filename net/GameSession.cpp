/*
 * Holds the client's side of a network session: the player, the room and its seats, progress
 * records, and the replay files exchanged with the server. Most incoming events follow one path:
 * an On... method checks the seat or index where it needs one, stores what the session keeps, then
 * calls the current listener, so the listener finds the new state already in place. Lap, grade and
 * grid calculations read the tables loaded at creation together with the room's course, stage and
 * team count. Best run downloads form a chain, from StartBestDownloads through
 * RequestNextBestDownload and the server's answer to a received or failed file, and then on to the
 * next request. CreateGameSession has to run first, since the lap factors, the message colours and
 * the midnight timer are set up there and not in the constructor.
 */
#include "net/GameSession.h"

#include "car/CarGrade.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/MathCurve.h"
#include "core/Text.h"
#include "course/Course.h"
#include "net/Network.h"
#include "net/SessionTimers.h"
#include "platform/NetSocket.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The single session. It is null before CreateGameSession and again after DestroyGameSession, so
// GetGameSession can return null.
GameSession* gGameSession = nullptr;

// The position in this table is the index into messageColours, and thus the kind that
// GetMessageColour takes: "garage" at position 1 fills messageColours[1]. Reordering the names
// changes which colour each kind gets.
constexpr const char* kMessageColourNames[GameSession::kMessageColourCount] = {
    "channel", "garage", "sysNormal", "sysError", "whisperFrom", "whisperTo", "invite", "follow", "notice", "club",
};

constexpr char16_t kOfflineRoomTitle[] = u"Offline Race";
// The level at which GetNextLicenseLevel stops counting: level 4 gives 5, and level 5 gives 5
// again.
constexpr std::uint32_t kTopLicenseLevel = 5;

// Turns a name from the data into an index for messageColours. A name that is not in the table
// counts as 0, the index of "channel".
int MessageColourIndex(const char* name)
{
    for (int kind = 0; kind < GameSession::kMessageColourCount; ++kind) {
        if (std::strcmp(kMessageColourNames[kind], name) == 0)
            return kind;
    }
    return 0;
}

// A node's number: its value, or its own name when it has none ("stage" lists either form).
float NodeNumber(const DataNode* node)
{
    const char* value = node->Value(nullptr);
    return static_cast<float>(std::atof(value ? value : node->Name()));
}

// Whether a name can be one folder under "save" as it is: not empty, not "." or "..", and without
// a separator, a drive colon or a control character.
bool IsSafeFolderName(const char* name)
{
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c) {
        // Without the cast, bytes above 0x7F would be negative where char is signed and would fail
        // the test against 0x20. As unsigned values, the bytes of non-ASCII UTF-8 letters pass.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':')
            return false;
    }
    return true;
}

constexpr const char* kSaveFolder = "save";
constexpr const char* kReplayExtension = "qvr";
constexpr const char* kTransferFileName = "Transfer.tmp";
// The requested file that the server may ask for, whatever kind 0 or 1 it names.
constexpr const char* kTimeAttackLastName = "TimeAttack-Last.qvr";
// Sizes and values of a file answer without a file.
constexpr std::uint32_t kNoFileError = 1;
// The size field of an answer when the file does not exist, which keeps that case apart from a
// file that exists but cannot be opened; that one is answered with size 0.
constexpr std::uint32_t kNoFileSize = 0xFFFFFFFFu;
constexpr int kBestRunKinds = 2;
// Serves twice: as the reason by which OnRewardList picks the rewards it keeps, and as the kind by
// which HasPendingRewards is asked about them.
constexpr std::int32_t kPresentReason = 19;
constexpr int kMissionRewardKind = 2;

// Takes the size from the array itself, so it works on real arrays and not on pointers. At most N
// - 1 units are copied and a zero always follows: an array of 4 takes 3 units. A null text gives
// an empty string.
template <std::size_t N>
void CopyWide(char16_t (&out)[N], const char16_t* text)
{
    std::size_t n = 0;
    if (text) {
        for (; n + 1 < N && text[n] != 0; ++n)
            out[n] = text[n];
    }
    out[n] = 0;
}

}  // namespace

const char16_t* GetSystemSenderName()
{
    return u"_qv_client_";
}

const char* GetMusicFolderName()
{
    return "music";
}

// The timers object belongs to the caller and may be null, in which case no timer is set. The
// steps that CreateGameSession adds afterwards are not done here.
GameSession::GameSession(SessionTimers* sessionTimers, std::uint32_t deviceNowMs)
    : timers(sessionTimers), nullScene(&ownListener), listener(&ownListener)
{
    // Ids start at 0, so the highest id plus one is the number of groups: a highest id of 9 makes
    // 10 entries, 0 to 9.
    const int groups = IdCatalog::MaxId("stateGroup") + 1;
    stateGroups.resize(static_cast<std::size_t>(groups));
    // Each group's id equals its index. GetGroupState and SetStateGroups rely on this when they
    // index the vector by group id.
    for (int g = 0; g < groups; ++g)
        stateGroups[static_cast<std::size_t>(g)].groupId = static_cast<std::uint32_t>(g);
    DeclareConfigBool("forbiddenWord", true);
    if (timers)
        timers->SetTimer(kTimerPlayHour, kPlayHourMs);
    LoadCourses();
    LoadChannelTables();
    lastChatTime = deviceNowMs;
}

// Kills the session's timers but leaves the timers object alone, as it is not owned. The car icons
// are released and the courses deleted; the course member is a second pointer to an entry of
// courses and must not be deleted itself.
GameSession::~GameSession()
{
    if (timers) {
        timers->KillTimer(kTimerPlayHour);
        timers->KillTimer(kTimerMidnight);
        timers->KillTimer(kTimerSession);
    }
    for (Texture*& icon : carIcons) {
        if (icon)
            icon->Release();
        icon = nullptr;
    }
    for (Course*& entry : courses) {
        delete entry;
        entry = nullptr;
    }
}

// Fills the course table by id. Ids that the catalog has no name for are skipped, and a course
// that cannot be created leaves null in its place, so users of the table have to expect null
// entries.
void GameSession::LoadCourses()
{
    for (int id = 0; id < kCourseCount; ++id) {
        const char* name = IdCatalog::NameOf("course", id);
        if (!name)
            continue;
        courses[id] = CreateCourse(name);
        if (!courses[id])
            LogError("failed to find course data; courseId=%d", id);
    }
    // Points into the table instead of holding an object of its own. Wherever courseId changes,
    // course has to change with it, as the join and course events do.
    course = courses[courseId];
}

// Reads the weight of each car grade and the curve that ComputeGradeRange uses. Without the data
// root the members keep their initial values; a weight missing from the data counts as 0.
void GameSession::LoadChannelTables()
{
    DataNode* root = GetDataRoot();
    if (!root)
        return;
    if (const DataNode* weights = root->Find("channel.channelWeight")) {
        // kNoGrade is the first value past the real grades, so it serves as the loop's end here
        // and as the upper bound in the grade checks elsewhere.
        for (int grade = 0; grade < kNoGrade; ++grade)
            channelWeights[grade] = weights->GetFloat(CarGradeName(grade), 0.0f);
        unlimitedWeight = weights->GetFloat("unlimited", 0.0f);
    }
    if (const DataNode* points = root->Find("channel.channelGradeRestriction.default")) {
        // Each node's name is a performance and its value a percentage: a node named "400" with
        // the value "25" becomes the pair 400 and 0.25.
        std::vector<std::pair<float, float>> curve;
        for (const DataNode* point = points->FirstChild(); point; point = point->Next()) {
            // The limit applies in the order of the data, before the sort. Points beyond it are
            // dropped by their place in the list, not by their performance.
            if (static_cast<int>(curve.size()) == kMaxGradeRestrictionPoints)
                break;
            curve.emplace_back(static_cast<float>(std::atof(point->Name())),
                               static_cast<float>(std::atof(point->Value("0"))) / 100.0f);
        }
        // The curve is looked up by performance; the data need not list it in order.
        std::stable_sort(curve.begin(), curve.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Flattens the pairs into performance, restriction, performance, restriction, the layout
        // handed to InterpolateTableClamped. Two points take four floats.
        for (const auto& [grade, restriction] : curve) {
            gradeRestriction.push_back(grade);
            gradeRestriction.push_back(restriction);
        }
    }
    // Multiplies the spread of a wide grade range. The default of 1 makes a wide range equal to a
    // normal one.
    wideX = root->GetFloat("channel.channelGradeRestriction.wideX", 1.0f);
}

// Needs the timers object to be present; without one the day's change is not scheduled.
void GameSession::ArmMidnightTimer()
{
    if (!timers)
        return;
    // One second before local midnight, so the day's counters turn before the date does.
    const std::uint32_t untilMidnight = timers->MsUntilMidnight();
    // The test comes before the subtraction because the values are unsigned: with 5000 ms left the
    // timer gets 4000, while with 500 ms left a plain subtraction would wrap to more than four
    // billion.
    timers->SetTimer(kTimerMidnight, untilMidnight > 1000 ? untilMidnight - 1000 : 0);
}

// Overwrites just the colours listed under "msgColor"; the others keep the values they had. A
// missing red, green or blue part counts as 0, a missing alpha as 1.
void GameSession::LoadMessageColours()
{
    DataNode* root = GetDataRoot();
    const DataNode* colours = root ? root->Find("msgColor") : nullptr;
    if (!colours)
        return;
    for (const DataNode* colour = colours->FirstChild(); colour; colour = colour->Next()) {
        MessageColour& entry = messageColours[MessageColourIndex(colour->Name())];
        entry.r = colour->GetFloat("r", 0.0f);
        entry.g = colour->GetFloat("g", 0.0f);
        entry.b = colour->GetFloat("b", 0.0f);
        entry.a = colour->GetFloat("a", 1.0f);
    }
}

// Loads the two factors that ComputeCourseLaps multiplies: one by car grade, one by stage. Stage
// factors are appended, so this must run once per session; a second run would list each of them
// twice.
void GameSession::LoadLapFactors()
{
    DataNode* root = GetDataRoot();
    const DataNode* lap = root ? root->Find("lap") : nullptr;
    if (!lap) {
        LogError("Cannot find file[lap.g]");
        return;
    }
    if (const DataNode* grades = lap->FindChild("carGrade")) {
        for (const DataNode* grade = grades->FirstChild(); grade; grade = grade->Next()) {
            // A result of kNoGrade or more has no place in gradeFactors, so such an entry is
            // passed over.
            const int index = CarGradeFromName(grade->Name());
            if (index < kNoGrade)
                gradeFactors[index] = static_cast<float>(std::atof(grade->Value("0")));
        }
    }
    if (const DataNode* stages = lap->FindChild("stage")) {
        for (const DataNode* factor = stages->FirstChild(); factor; factor = factor->Next())
            stageFactors.push_back(NodeNumber(factor));
        // After the sort a stage number means the rank of its factor, smallest first: factors 1,
        // 0.25 and 0.5 become stages 2, 0 and 1. GetMaxLapCount depends on the largest being last.
        std::sort(stageFactors.begin(), stageFactors.end());
    }
}

// Listener ---------------------------------------------------------------------------------------

void GameSession::SetNullScene(ClientSceneEvents* scene)
{
    // The null scene is the fallback that hears events while no other scene listens. A null
    // argument brings back the session's own listener, so the fallback is not left null.
    ClientSceneEvents* next = scene ? scene : &ownListener;
    // If the old fallback is the one listening, the listener moves to the new one; a scene set
    // through SetListener stays. The comparison has to happen before nullScene is overwritten.
    if (listener == nullScene)
        listener = next;
    nullScene = next;
}

// Null means that no scene wants the events, and the fallback takes them. The listener therefore
// stays non-null, which the event methods need because they call it without a check.
void GameSession::SetListener(ClientSceneEvents* scene)
{
    listener = scene ? scene : nullScene;
}

// Both pointers are plain and not owned, so a scene has to be removed here before it is destroyed.
// A scene that holds neither role changes nothing.
void GameSession::RemoveListener(ClientSceneEvents* scene)
{
    if (scene && listener == scene)
        listener = nullScene;
    if (scene && nullScene == scene) {
        // The null scene itself goes away: the session's own listener takes over.
        if (listener == nullScene)
            listener = &ownListener;
        nullScene = &ownListener;
    }
}

// Connection events ------------------------------------------------------------------------------

void GameSession::OnConnected()
{
    listener->OnConnected();
}

void GameSession::OnConnectFailed()
{
    listener->OnConnectFailed();
}

// A close after the client's own logout is expected and stays silent; any other close is reported
// as a lost server.
void GameSession::OnLoginServerClosed(bool logoutSent)
{
    if (!logoutSent)
        listener->OnServerLost();
}

// Leaves the room and ends waiting downloads before it reports the close. The listener thus gets
// OnRestartRace from ReleaseBestDownloads first, and Quit or OnServerLost after it.
void GameSession::OnChannelServerClosed(bool logoutSent)
{
    roomId = 0;
    // Without the channel no answer or file can arrive, so a scene waiting for the best runs would
    // wait forever if they were not released here.
    if (downloadAsked || downloadRunning || pendingBestDownloads[0] || pendingBestDownloads[1])
        ReleaseBestDownloads();
    if (logoutSent)
        listener->Quit();
    else
        listener->OnServerLost();
}

void GameSession::OnLoginChallenge(std::uint8_t status)
{
    listener->OnLoginChallengeResult(status);
}

void GameSession::OnPasswordResult(std::uint8_t result)
{
    listener->OnPasswordResult(result);
}

void GameSession::OnChannelLoginResult(std::uint8_t result)
{
    listener->OnChannelLoginResult(result);
}

void GameSession::OnNetworkReady()
{
    listener->OnLoginComplete();
}

void GameSession::OnNewPlayer()
{
    listener->OnNewPlayer();
}

void GameSession::OnCreatePlayerResult(const char16_t* name, bool accepted)
{
    // The stored name changes only when the server accepts it, while the listener hears of both
    // outcomes.
    if (accepted)
        CopyWide(playerName, name);
    listener->OnCreatePlayerResult(name, accepted);
}

void GameSession::OnSetChatMacrosFailed(std::uint8_t errorCode)
{
    listener->OnSetChatMacrosFailed(errorCode);
}

void GameSession::OnSetChatMacrosOk()
{
    listener->OnSetChatMacrosOk();
}

void GameSession::OnPlayerProfile(const PlayerProfile& profile)
{
    listener->OnRecv1143(profile);
}

void GameSession::OnBestRecords(std::uint32_t value, int count, const RaceRecord* records)
{
    listener->OnRecv1169(value, count, records);
}

void GameSession::OnInvited(const char16_t* invitingPlayer, const ChannelRef& room)
{
    listener->OnInvited(invitingPlayer, room);
}

void GameSession::OnFollowInfo(std::uint8_t result, const char16_t* player, const ChannelRef& room)
{
    listener->OnFollowPlayerInfo(result, player, room);
}

void GameSession::OnValue1046(int status)
{
    listener->OnRecv1046(status);
}

// Stamps are forgotten before the listener starts the race. Otherwise the last stamp of the
// previous race could make the first states of this one look old, and they would be dropped. The
// other two race starts do the same.
void GameSession::OnBeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records)
{
    ResetCarStamps();
    listener->OnBeginRace(start, time, count, records);
}

void GameSession::OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records)
{
    ResetCarStamps();
    listener->OnBeginRaceWithRecords(start, time, count, records);
}

void GameSession::OnBeginRaceShort(std::uint32_t start)
{
    ResetCarStamps();
    listener->OnBeginRaceShort(start);
}

void GameSession::OnLapUpdate(int seat, int lap, std::uint32_t time)
{
    listener->OnLapUpdate(seat, lap, time);
}

void GameSession::OnJumpResult(const JumpResult& jump)
{
    listener->OnJumpResult(jump);
}

void GameSession::OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock)
{
    listener->OnTimeSyncReply(clientClock, serverClock);
}

void GameSession::OnSeatRaceValue(int seat, int value)
{
    listener->OnSlotRaceValue(seat, value);
}

void GameSession::OnValue1158(std::uint32_t time)
{
    listener->OnRecv1158(time);
}

void GameSession::OnStartLoading(bool)
{
    listener->OnStartLoading();
}

void GameSession::OnSeatLoaded(int seat)
{
    if (!IsSeat(seat, "OnSeatLoaded"))
        return;
    // Set before the call, so that IsSlotLoaded already returns true for this seat inside the
    // listener.
    slotLoaded[seat] = 1;
    listener->OnRecv1146(seat);
}

void GameSession::OnEndRace()
{
    listener->OnEndRace();
}

void GameSession::OnRaceEnding(const RaceEnding& ending)
{
    // The stats in the message replace the stored ones as a whole, ahead of the listener call, so
    // a results screen can read them from the session.
    playerStats = ending.stats;
    listener->OnRaceEnding(ending.count, ending.rewards, ending.levelUps, ending.driver, ending.listCount,
                           ending.lists);
}

// Passes on a remote car's state if it is newer than the last one accepted for that seat. The
// difference of the stamps is read as a signed number: stamp 5 after 0xFFFFFFFE differs by 7 and
// is accepted, an equal stamp gives 0 and is dropped.
void GameSession::OnCarState(int seat, const CarSnapshot& state)
{
    if (!IsSeat(seat, "OnCarState"))
        return;
    if (seat == mySlot) {
        LogError("received car update for ourselves; slotNum=%d", seat);
        return;
    }
    if (seat >= kObserverSlot) {
        LogError("received car update for an observer seat; slotNum=%d", seat);
        return;
    }
    // Datagrams arrive late, twice or out of order; the server's relay may overtake them. Only a
    // newer state moves the car (the stamps are compared across their wrap).
    if (hasCarStamp[seat] && static_cast<std::int32_t>(state.stamp - lastCarStamp[seat]) <= 0) {
        ++droppedCarStates;
        return;
    }
    // The stamp is recorded only after all checks have passed, so a refused state cannot raise the
    // bar for later ones.
    hasCarStamp[seat] = true;
    lastCarStamp[seat] = state.stamp;
    listener->OnCarStateUpdate(seat, state);
}

// Inputs carry no stamp test: a batch that passes the two seat checks goes straight to the
// listener.
void GameSession::OnCarInput(int seat, int count, const CarControls* inputs)
{
    if (!IsSeat(seat, "OnCarInput"))
        return;
    if (seat == mySlot) {
        LogError("received car input for ourselves; slotNum=%d", seat);
        return;
    }
    listener->OnCarInput(seat, count, inputs);
}

// Resets the seat before the listener is told, which therefore finds it already open. The stamp
// and the loaded mark go too, so that the next occupant does not inherit them.
void GameSession::UserLeftCh(int seat)
{
    if (!IsSeat(seat, "UserLeftCh"))
        return;
    slots[seat] = RoomSlot();
    slots[seat].state = kSlotOpen;
    hasCarStamp[seat] = false;
    slotLoaded[seat] = 0;
    listener->OnUserLeftChannel(seat);
}

// Clearing the flags is enough: lastCarStamp is not compared until a new state has set the flag
// again.
void GameSession::ResetCarStamps()
{
    std::fill(std::begin(hasCarStamp), std::end(hasCarStamp), false);
}

void GameSession::OnPresentResult(std::uint8_t result, const MailItem& gift, int value)
{
    listener->OnPurchaseResult(result, gift, value);
}

void GameSession::OnValue1138(std::uint32_t a, std::uint32_t b)
{
    listener->OnRecv1138(a, b);
}

void GameSession::OnSignal1164()
{
    listener->OnRecv1164();
}

void GameSession::OnClubList(int pageSize, int page, int count, const ClubEntry* clubs)
{
    listener->OnClubList(pageSize, page, count, clubs);
}

// The player -------------------------------------------------------------------------------------

void GameSession::SetPlayerInfo(const PlayerInfo& info)
{
    // Comes first because the rest builds on it: loginId is made from playerName, and the replay
    // folder from loginId.
    CopyWide(playerName, info.name);
    // The whole name: the buffer holds 16 units of any kind in UTF-8, so nothing is cut.
    const bool converted = WideToUtf8(loginId, sizeof loginId, playerName);
    CopyWide(introduction, info.introduction);
    playerId = info.playerId;
    licenseLevel = info.licenseLevel;
    money = info.money;
    cash = info.cash;
    eventStatus = info.eventStatus;
    selectedCarItemId = 0;
    garageSlots = info.garageSlots;
    playerStats = info.stats;
    if (info.hasClub != 0) {
        CopyWide(clubName, info.clubName);
        clubGrade = info.clubGrade;
    }
    // The name comes from the server and names a folder on the disk: only as one plain folder.
    if (converted && IsSafeFolderName(loginId)) {
        // Copies as many bytes as replayFolder holds, so loginId must be at least that large. Keep
        // the two buffers in step when changing either size.
        std::memcpy(replayFolder, loginId, sizeof replayFolder);
    } else {
        // The fallback uses just the numeric id, which is always a plain folder name: id 42 gives
        // "player42". playerId has to be set by this point.
        SafeSnprintf(replayFolder, sizeof replayFolder, "player%u", playerId);
        LogWarning("GameSession: player name is no folder name; replay folder=%s", replayFolder);
    }
    LoadDrivingAids();
    // Offline there is no server to tell. The settings are loaded just above, so the current
    // values are the ones sent.
    if (!offline)
        SendDrivingAids(drivingAids);
    listener->OnPlayerInfo(info);
}

// The room as the server describes it ------------------------------------------------------------

void GameSession::OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int ownerSeat, int ownSeat,
                                      int value)
{
    // 1 is the one result that counts as joined. With any other, the state of the current room
    // stays untouched and the listener gets just the result.
    if (result == 1) {
        roomId = room.roomId;
        teamCount = static_cast<std::int32_t>(room.teamCount);
        // An id outside the table keeps the old courseId and course together, so the pair still
        // matches.
        if (room.courseId < kCourseCount) {
            courseId = room.courseId;
            course = courses[courseId];
        }
        laps = room.laps;
        stage = static_cast<std::int32_t>(room.stage);
        roomFlagA = room.roomFlagA;
        roomFlagB = room.roomFlagB;
        roomFlagC = room.roomFlagC;
        roomFlagD = room.roomFlagD;
        roomValue = room.roomValue;
        CopyWide(title, room.title);
        ownerSlot = ownerSeat;
        mySlot = ownSeat;
        privateRoom = room.privateRoom;
        roomByteE = room.roomByteE;
        gradeMin = room.gradeMin;
        gradeMax = room.gradeMax;
        playerLimit = room.playerLimit;
        wideRange = room.wideRange;
        roomValueG = room.roomValueG;
        roomValueH = room.roomValueH;
        std::fill(std::begin(slotLatencies), std::end(slotLatencies), 0u);
        // The seats of the new room arrive one by one.
        std::fill(std::begin(slots), std::end(slots), RoomSlot());
        // Stamps belong to the players of the previous room; kept, they could hold back the first
        // states of the new seats.
        ResetCarStamps();
        location = 1;
    }
    listener->OnJoinChannelResult(result, room, ownerSeat, ownSeat, value);
}

// Teams are not stored per seat but computed as seat % teamCount, so a new count regroups the
// seats at once.
void GameSession::OnTeamCountChanged(int count)
{
    teamCount = count;
    listener->OnTeamCountChanged(count);
}

// courseId and course change together or not at all. Stage and laps are taken in either case, and
// the listener receives the id as it was sent.
void GameSession::OnCourseChanged(int id, int newStage, int newLaps)
{
    if (id >= 0 && id < kCourseCount) {
        courseId = static_cast<std::uint32_t>(id);
        course = courses[id];
    } else {
        LogError("GameSession: course out of range; courseId=%d", id);
    }
    stage = newStage;
    laps = static_cast<std::uint32_t>(newLaps);
    listener->OnCourseChanged(id, newStage, newLaps);
}

// Stores the record first, then adjusts the grid by mode. Mode 3 ends after storing: the grid
// order from the record stays and the listener is not called. The other modes put the seat at grid
// order 0 and report it.
void GameSession::UserJoinedCh(int mode, int seat, const RoomSlot& record)
{
    if (!IsSeat(seat, "UserJoinedCh"))
        return;
    RoomSlot& slot = slots[seat];
    slot = record;
    // A newcomer's states start a series of their own.
    hasCarStamp[seat] = false;
    if (mode == 3)
        return;
    slot.gridOrder = 0;
    // Example: drivers with grid orders 0, 1 and 2 move to 1, 2 and 3, and the newcomer holds 0.
    // Orders thus stay distinct, which GridRank needs to rank drivers. Other modes leave the
    // remaining seats as they are.
    if (slot.state == kSlotTaken && mode == 0) {
        // The newcomer starts at the front; everybody else moves back one place.
        for (int other = 0; other < kDriverSlotCount; ++other) {
            if (other != seat && slots[other].state == kSlotTaken)
                ++slots[other].gridOrder;
        }
    }
    char text[NetAddress::kTextSize];
    NetAddress address;
    address.ip = slot.address;
    address.port = static_cast<std::uint16_t>(slot.port);
    LogInfo("UserJoinedCh: slot=%d addr=%s", seat, address.Format(text));
    listener->OnUserJoinedChannel(mode, seat, slot);
}

// Timers -------------------------------------------------------------------------------------------

void GameSession::OnPlayHour()
{
    ++playHours;
}

// Counts each staff member down by one day, stopping at 0, before the listener hears of the new
// day and can read the counts.
void GameSession::OnMidnight()
{
    for (StaffItem& member : staff) {
        if (member.expirations > 0)
            --member.expirations;
    }
    listener->OnDayPassed();
}

void GameSession::OnTimer4()
{
    listener->OnTimer4();
}

// Sets the session timer only on the client whose seat is the owner's; the others leave it alone.
void GameSession::ArmOwnerTimer()
{
    if (timers && mySlot == ownerSlot)
        timers->SetTimer(kTimerSession, kSessionTimerMs);
}

// Mode ---------------------------------------------------------------------------------------------

void GameSession::StartOfflineRace()
{
    // Puts the player in seat 0 as both driver and owner, without a room id. The driving aids are
    // read here because online they are loaded in SetPlayerInfo, which handles the server's player
    // data.
    offline = true;
    roomId = 0;
    CopyWide(title, kOfflineRoomTitle);
    mySlot = 0;
    ownerSlot = 0;
    LoadDrivingAids();
}

// Copies the settings into the block that SetPlayerInfo sends to the server. The results of
// GetConfigValue are used directly, so each of these names has to yield a value by the time this
// runs. The switches become 1 or 0.
void GameSession::LoadDrivingAids()
{
    drivingAids.autoshift = GetConfigValue("autoshift")->GetBool() ? 1 : 0;
    drivingAids.abs = GetConfigValue("abs")->GetBool() ? 1 : 0;
    drivingAids.tractionControl = GetConfigValue("tractionControl")->GetInt();
    drivingAids.stabilityControl = GetConfigValue("stabilityControl")->GetBool() ? 1 : 0;
    drivingAids.autoReverse = GetConfigValue("autoReverse")->GetBool() ? 1 : 0;
    drivingAids.steerSensitivity = GetConfigValue("steerSensitivity")->GetFloat();
    drivingAids.steerAid = GetConfigValue("steerAid")->GetInt();
    guideState.SetFromText(GetConfigValue("guideState")->GetString());
}

void GameSession::RequestExit()
{
    exitRequested = true;
    roomId = 0;
    // Offline no connection will close and report the end, so the listener is told here.
    if (offline)
        listener->OnServerLost();
}

// Null withdraws the request. The flag is kept apart from the text, so an empty path still counts
// as a request while null does not.
void GameSession::SetReplayToPlay(const char* path)
{
    hasReplayToPlay = path != nullptr;
    replayToPlay = path ? path : "";
}

// The room -----------------------------------------------------------------------------------------

bool GameSession::IsSeat(int seat, const char* what) const
{
    // Guards the arrays that are indexed by seat. Observer seats count as seats here, whereas
    // loops over racing cars stop at kDriverSlotCount. The what text names the caller in the log.
    if (seat >= 0 && seat < kRoomSlotCount)
        return true;
    LogError("GameSession: seat out of range; what=%s seat=%d", what, seat);
    return false;
}

int GameSession::GetTeamCount() const
{
    return IsInRoom() ? teamCount : 0;
}

// Seats are dealt to the teams in turn: with 3 teams, seat 4 is in team 1. The test for a positive
// count also prevents a division by zero.
int GameSession::GetSlotTeam(int seat) const
{
    if (!IsSeat(seat, "GetSlotTeam") || teamCount <= 0)
        return 0;
    return seat % teamCount;
}

std::uint32_t GameSession::GetSlotLatency(int seat) const
{
    if (!IsInRoom()) {
        LogError("Channel Is is null");
        return 0;
    }
    return IsSeat(seat, "GetSlotLatency") ? slotLatencies[seat] : 0;
}

Texture* GameSession::GetSlotCarIcon(int seat) const
{
    return IsSeat(seat, "GetSlotCarIcon") ? carIcons[seat] : nullptr;
}

bool GameSession::IsSlotLoaded(int seat) const
{
    return IsSeat(seat, "IsSlotLoaded") && slotLoaded[seat] != 0;
}

void GameSession::ClearLoadedSeats()
{
    std::fill(std::begin(slotLoaded), std::end(slotLoaded), std::uint8_t{0});
}

bool GameSession::GetMyReady() const
{
    if (!IsInRoom())
        return false;
    // An observer counts as ready without a look at the seat's own flag.
    if (IsObserver())
        return true;
    return IsSeat(mySlot, "GetMyReady") && slots[mySlot].ready != 0;
}

// The result points into the session's list, so it should not be kept across a change of that
// list. An index outside the list gives null.
const ChannelInfo* GameSession::GetChannelListEntry(int n) const
{
    if (n < 0 || n >= GetChannelCount())
        return nullptr;
    return &channelList[static_cast<std::size_t>(n)];
}

// -1 stands for an empty cycle, as real course ids start at 0.
int GameSession::GetFirstCycleCourse() const
{
    return courseCycle.empty() ? -1 : static_cast<int>(courseCycle.front());
}

// Lap counts and grade ranges ----------------------------------------------------------------------

const Course* GameSession::GetCourseOfId(int id) const
{
    // Can be null for a valid id as well, when that course had no name or could not be created.
    return id >= 0 && id < kCourseCount ? courses[id] : nullptr;
}

float GameSession::GetGradeFactor(int grade) const
{
    return grade >= 0 && grade < kNoGrade ? gradeFactors[grade] : 0.0f;
}

float GameSession::GetChannelWeight(int grade) const
{
    return grade >= 0 && grade < kNoGrade ? channelWeights[grade] : 0.0f;
}

// The lap count is grade factor times the course's maximum times stage factor, cut to a whole
// number and held between 1 and the maximum. Factors 0.75 and 0.5 with a maximum of 10 give 3.75,
// hence 3 laps. An unknown grade or stage gives 1 lap.
int GameSession::ComputeCourseLaps(const Course* lapCourse, int lapStage, int carGrade) const
{
    if (carGrade < 0 || carGrade >= kNoGrade)
        return 1;
    if (lapStage < 0 || lapStage >= GetStageCount())
        return 1;
    const int maxLaps = lapCourse ? lapCourse->GetMaxLaps() : 1;
    // The first operand is a double, so the whole product is computed in double precision rather
    // than float.
    const double raw = static_cast<double>(gradeFactors[carGrade]) * maxLaps * stageFactors[static_cast<std::size_t>(lapStage)];
    const double laps = std::trunc(std::max(1.0, raw));
    // Compared while still a double, so a product too large for int is replaced by the maximum
    // before any conversion.
    return laps >= maxLaps ? maxLaps : static_cast<int>(laps);
}

int GameSession::ComputeLapCount(int lapCourseId, int carGrade, int lapStage) const
{
    const Course* lapCourse = GetCourseOfId(lapCourseId);
    if (!lapCourse)
        return 1;
    return ComputeCourseLaps(lapCourse, lapStage, carGrade);
}

int GameSession::GetRoomLapCount(int carGrade) const
{
    if (!IsInRoom() || stage < 0)
        return 1;
    return ComputeCourseLaps(course, stage, carGrade);
}

// Uses the last stage, which has the largest factor thanks to the sort in LoadLapFactors. With no
// stages loaded the index is -1, and ComputeCourseLaps answers 1.
int GameSession::GetMaxLapCount(int carGrade) const
{
    return ComputeCourseLaps(course, GetStageCount() - 1, carGrade);
}

// Gives the performance range around a car: the curve's factor at that performance sets how far it
// reaches to both sides. Performance 500 with factor 0.25 gives a spread of 125, so 375 to 625; a
// wide range with wideX 2 gives 250 to 750.
void GameSession::ComputeGradeRange(std::uint32_t& min, std::uint32_t& max, bool wide, std::uint32_t performance) const
{
    const int points = GetGradeRestrictionCount();
    // Without a curve the factor is 0, and both ends equal the performance itself.
    const float factor = points > 0 ? InterpolateTableClamped(points, gradeRestriction.data(), static_cast<float>(performance)) : 0.0f;
    double r = static_cast<double>(performance) * factor;
    if (wide)
        r *= wideX;
    double spread = std::trunc(r);
    // Infinity, NaN or a negative spread, which odd numbers in the data could produce, becomes 0.
    // That keeps min from exceeding max and the casts below defined.
    if (!std::isfinite(spread) || spread < 0.0)
        spread = 0.0;
    const double upper = static_cast<double>(performance) + spread;
    const double lower = static_cast<double>(performance) - spread;
    // A double holds every 32-bit unsigned value exactly, so this comparison is precise. Both ends
    // are limited before the cast because converting an out-of-range double to an integer is
    // undefined in C++.
    constexpr double kTop = std::numeric_limits<std::uint32_t>::max();
    max = upper >= kTop ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(upper);
    min = lower <= 0.0 ? 0u : static_cast<std::uint32_t>(lower);
}

bool GameSession::IsDualCourse() const
{
    return course && course->IsDualMode();
}

// With two teams these are the odd seats. The seat is used for arithmetic and not as an index, so
// it is not checked here.
bool GameSession::IsOnSecondTeam(int seat) const
{
    return teamCount > 0 && seat % teamCount == 1;
}

bool GameSession::IsDualSecondTeam(int seat) const
{
    return IsSeat(seat, "IsDualSecondTeam") && IsDualCourse() && IsOnSecondTeam(seat);
}

// Off a dual course any two valid seats count as the same team, because the split has a meaning
// there alone.
bool GameSession::IsSameDualTeam(int a, int b) const
{
    if (!IsSeat(a, "IsSameDualTeam") || !IsSeat(b, "IsSameDualTeam"))
        return false;
    return !IsDualCourse() || IsOnSecondTeam(a) == IsOnSecondTeam(b);
}

int GameSession::CountRacers() const
{
    const bool dual = IsDualCourse();
    int count = 0;
    for (int seat = 0; seat < kDriverSlotCount; ++seat) {
        if (slots[seat].state != kSlotTaken)
            continue;
        // On a dual course just the drivers on the local player's side are counted; elsewhere each
        // taken driver seat counts.
        if (!dual || IsOnSecondTeam(seat) == IsOnSecondTeam(mySlot))
            ++count;
    }
    return count;
}

// Gives a driver's 0-based place on the grid. On a dual course the grid orders run across both
// teams, so the place is the number of drivers on the same side with a lower order: orders 1, 4
// and 5 become ranks 0, 1 and 2.
int GameSession::GridRank(int seat) const
{
    if (!IsSeat(seat, "GridRank"))
        return 0;
    if (!IsDualCourse())
        return slots[seat].gridOrder;
    int rank = 0;
    for (int other = 0; other < kDriverSlotCount; ++other) {
        if (slots[other].state == kSlotTaken && IsOnSecondTeam(other) == IsOnSecondTeam(seat) &&
            slots[other].gridOrder < slots[seat].gridOrder)
            ++rank;
    }
    return rank;
}

// Positions handed out start at 1; a seat out of range leaves 0 and the first team.
void GameSession::GetGridPosition(int seat, int& position, bool& secondTeam) const
{
    position = 0;
    secondTeam = false;
    if (!IsSeat(seat, "GetGridPosition"))
        return;
    if (!IsDualCourse()) {
        position = slots[seat].gridOrder + 1;
        return;
    }
    secondTeam = IsOnSecondTeam(seat);
    // On a dual course the numbers run the other way: with 3 racers counted, ranks 0, 1 and 2 give
    // positions 3, 2 and 1.
    position = CountRacers() - GridRank(seat);
}

// The player ---------------------------------------------------------------------------------------

void GameSession::AddMoney(std::int64_t amount)
{
    money += amount;
}

// The balance stops at zero instead of going negative: spending 150 out of 100 logs an error and
// leaves 0. SpendCash follows the same rule for cash.
void GameSession::SpendMoney(std::int64_t amount)
{
    if (amount > money) {
        LogError("GameSession: spending more money than held; money=%lld amount=%lld", static_cast<long long>(money),
                 static_cast<long long>(amount));
        money = 0;
        return;
    }
    money -= amount;
}

void GameSession::SpendCash(std::int64_t amount)
{
    if (amount > cash) {
        LogError("GameSession: spending more cash than held; cash=%lld amount=%lld", static_cast<long long>(cash),
                 static_cast<long long>(amount));
        cash = 0;
        return;
    }
    cash -= amount;
}

std::uint32_t GameSession::GetNextLicenseLevel() const
{
    return licenseLevel >= kTopLicenseLevel ? kTopLicenseLevel : licenseLevel + 1;
}

// Progress -----------------------------------------------------------------------------------------

int GameSession::GetGroupState(int group, int n) const
{
    if (group < 0 || group >= GetStateGroupCount()) {
        LogError("GameSession: no such state group; group=%d", group);
        return 0;
    }
    return stateGroups[static_cast<std::size_t>(group)].GetState(n);
}

// Goes from the mission's id to its name, to the data node of that name, to the node's category
// text and at last to that category's id. A missing name or node gives category 2, a category
// unknown to the catalog gives 6, and a node without a category counts as "beginner".
int GameSession::GetLicenseMissionCategory() const
{
    constexpr int kDefaultCategory = 2;
    constexpr int kUnknownLicense = 6;
    const char* mission = IdCatalog::NameOf("mission", static_cast<int>(licenseMission));
    DataNode* root = GetDataRoot();
    const DataNode* node = mission && root ? root->Find(mission) : nullptr;
    if (!node)
        return kDefaultCategory;
    const int id = IdCatalog::IdOf("license", node->GetString("category", "beginner"));
    return id < 0 ? kUnknownLicense : id;
}

// The flag tells whether the next records for this category will be stored; OnLicenseRecords
// clears it when it stores them.
bool GameSession::NeedsLicenseRefresh(int category) const
{
    if (category < 0 || category >= kLicenseCategoryCount) {
        LogError("GameSession: no such licence category; category=%d", category);
        return false;
    }
    return licenseRecords[category].refreshNeeded;
}

// Replaces the digits of the groups listed and leaves the others alone. An id beyond the table is
// logged and skipped, so the rest of the list still takes effect.
void GameSession::SetStateGroups(const std::vector<StateGroupEntry>& groups)
{
    for (const StateGroupEntry& entry : groups) {
        if (entry.groupId >= stateGroups.size()) {
            LogError("GameSession: state group out of range; group=%u count=%d", entry.groupId, GetStateGroupCount());
            continue;
        }
        stateGroups[entry.groupId].digits = entry.digits;
    }
}

void GameSession::OnQuestInfo(int group, int item, int state)
{
    listener->OnQuestInfo(group, item, state);
}

void GameSession::OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards)
{
    listener->OnQuestUpdate(key, count, rewards);
}

// Adds the rewards given for the present reason to those already waiting. Rewards with other
// reasons are not stored here.
void GameSession::OnRewardList(int count, const RewardRecord* rewards)
{
    for (int n = 0; n < count; ++n) {
        if (rewards[n].reason == kPresentReason)
            presentRewards.push_back(rewards[n]);
    }
}

bool GameSession::HasPendingRewards(int kind) const
{
    if (kind == kPresentReason)
        return !presentRewards.empty();
    if (kind == kMissionRewardKind)
        return !missionRewards.empty();
    return false;
}

// Stores the records only while a refresh is wanted, then clears the flag. Later answers for the
// same category still reach the listener but leave the stored list unchanged.
void GameSession::OnLicenseRecords(int category, const std::vector<LicenseRecord>& records)
{
    if (category < 0 || category >= kLicenseCategoryCount) {
        LogError("GameSession: no such licence category; category=%d", category);
        return;
    }
    LicenseRecordList& list = licenseRecords[category];
    if (list.refreshNeeded) {
        list.records = records;
        list.refreshNeeded = false;
    }
    listener->OnRecv1153(category, records);
}

// Points to the session's own list, whose content changes when OnLicenseRecords next stores
// records. An unknown category gives null; one without records gives an empty list.
const std::vector<LicenseRecord>* GameSession::GetLicenseRecords(int category) const
{
    if (category < 0 || category >= kLicenseCategoryCount) {
        LogError("GameSession: no such licence category; category=%d", category);
        return nullptr;
    }
    return &licenseRecords[category].records;
}

// Replay files and their transfers -----------------------------------------------------------------

void GameSession::MakeReplayPath(char* out, std::size_t size, const char* name) const
{
    // The folder depends on the player, so SetPlayerInfo has to come first. With the folder
    // "player42" the last time attack becomes save/player42/TimeAttack-Last.qvr.
    SafeSnprintf(out, size, "%s/%s/%s", kSaveFolder, replayFolder, name);
}

// The outer folder has to exist before the player's folder can be made inside it. Just the second
// result is returned, since that is the folder the files need.
bool GameSession::MakeSaveFolder()
{
    MakeDirectory(kSaveFolder);
    char folder[kMaxPath];
    SafeSnprintf(folder, sizeof folder, "%s/%s", kSaveFolder, replayFolder);
    return MakeDirectory(folder);
}

void GameSession::MakeTimeAttackLastPath(char* out, std::size_t size) const
{
    MakeReplayPath(out, size, kTimeAttackLastName);
}

// One file per course and car, with padded numbers: course 7 and car 12 give
// TimeAttack-MyBest-07-012.qvr. MakeCarBestReplayPath differs in the prefix alone, so the two
// kinds do not overwrite each other.
void GameSession::MakeMyBestReplayPath(char* out, std::size_t size, int bestCourseId, int carId) const
{
    SafeSnprintf(out, size, "%s/%s/%s-%02d-%03d.%s", kSaveFolder, replayFolder, "TimeAttack-MyBest", bestCourseId,
                 carId, kReplayExtension);
}

void GameSession::MakeCarBestReplayPath(char* out, std::size_t size, int bestCourseId, int carId) const
{
    SafeSnprintf(out, size, "%s/%s/%s-%02d-%03d.%s", kSaveFolder, replayFolder, "TimeAttack-CarBest", bestCourseId,
                 carId, kReplayExtension);
}

// Downloads are written here and take their final name once complete, so a broken transfer does
// not damage an existing best run.
void GameSession::MakeTransferPath(char* out, std::size_t size) const
{
    MakeReplayPath(out, size, kTransferFileName);
}

// Answers each request with an offer, even when there is nothing to send. A kind above 1 gets
// error 1 with size 0, a missing file error 1 with size 0xFFFFFFFF, and a file that can be opened
// gets error 0 with its real size.
void GameSession::OnFileRequest(const FileRequest& request)
{
    FileRequestEx answer;
    answer.request = request;
    answer.error = kNoFileError;
    answer.fileSize = 0;
    if (request.kind > 1) {
        SendFileOffer(answer);
        return;
    }
    char path[kMaxPath];
    MakeTimeAttackLastPath(path, sizeof path);
    LogInfo("Server requested file: path=%s", path);
    // The race scene may still write the file now.
    listener->OnFileRequested(request);

    // Measured after the listener call, because the race scene may have just written the file; an
    // earlier size might not match what is sent.
    const std::int32_t size = GetFileSize32(path);
    std::FILE* file = nullptr;
    if (size < 0) {
        answer.fileSize = kNoFileSize;
    } else {
        file = std::fopen(ResolvePath(path).c_str(), "rb");
        if (!file) {
            LogError("Failed to open file: path=%s", path);
        } else {
            answer.error = 0;
            answer.fileSize = static_cast<std::uint32_t>(size);
        }
    }
    // If the offer did not go out, the open file is still held here and must be closed. Otherwise
    // it passes to SendFileToServer and is not closed in this method.
    if (!SendFileOffer(answer)) {
        if (file)
            std::fclose(file);
        return;
    }
    if (file)
        SendFileToServer(file, static_cast<std::uint32_t>(size));
}

// Offline there is nothing to send, so completion is reported at once, inside this call. A caller
// must be ready for OnUploadFilesDone before UploadFiles returns.
void GameSession::UploadFiles()
{
    LogInfo("UploadFiles");
    if (!offline) {
        SendUploadFiles();
        return;
    }
    LogInfo("OnUploadFilesDone");
    listener->OnUploadFilesDone();
}

void GameSession::OnUploadFilesDone()
{
    LogInfo("OnUploadFilesDone");
    listener->OnUploadFilesDone();
}

// Marks both best runs as wanted in time attack mode and neither in other modes. Whatever happens,
// the chain ends in OnRestartRace, which the waiting scene needs to go on; offline it comes
// straight away.
void GameSession::StartBestDownloads()
{
    if (offline) {
        listener->OnRestartRace();
        return;
    }
    const bool timeAttack = gameMode == kTimeAttackMode;
    pendingBestDownloads[0] = timeAttack;
    pendingBestDownloads[1] = timeAttack;
    downloadAsked = false;
    RequestNextBestDownload();
}

// Drops the whole chain. The flags are cleared before the listener is called, so it can start a
// new round from inside OnRestartRace.
void GameSession::ReleaseBestDownloads()
{
    pendingBestDownloads[0] = false;
    pendingBestDownloads[1] = false;
    downloadAsked = false;
    downloadRunning = false;
    listener->OnRestartRace();
}

void GameSession::RequestNextBestDownload()
{
    // Each pass clears one flag or waits for an answer, so this ends after at most two asks.
    for (;;) {
        // Finds the lowest kind still wanted, so the player's own best is asked for before the
        // car's best.
        int kind = 0;
        while (kind < kBestRunKinds && !pendingBestDownloads[kind])
            ++kind;
        if (kind == kBestRunKinds) {
            downloadAsked = false;
            listener->OnRestartRace();
            return;
        }
        // A missing connection would fail both kinds alike, so the whole chain is released instead
        // of one run being skipped.
        if (!HasChannelConnection()) {
            LogWarning("GameSession: no channel connection for the best runs");
            ReleaseBestDownloads();
            return;
        }
        // A seat number outside the room must not be used as an index; the request then goes out
        // for car 0.
        const RoomSlot* seat = mySlot >= 0 && mySlot < kRoomSlotCount ? &slots[mySlot] : nullptr;
        const int carId = seat ? static_cast<int>(seat->carId) : 0;
        char path[kMaxPath];
        if (kind == 0)
            MakeMyBestReplayPath(path, sizeof path, static_cast<int>(courseId), carId);
        else
            MakeCarBestReplayPath(path, sizeof path, static_cast<int>(courseId), carId);
        // Kept until the file arrives. The course or the car may have changed by then, and the run
        // must still be saved under the names it was asked for.
        bestRunPaths[kind] = path;

        FileRequest request;
        request.kind = static_cast<std::uint32_t>(kind);
        request.courseId = courseId;
        request.carId = static_cast<std::uint32_t>(carId);
        // Carries the size of the local copy. A negative size, which means no file, is sent as a
        // large unsigned number: -1 becomes 0xFFFFFFFF.
        request.value = static_cast<std::uint32_t>(GetFileSize32(path));
        // Set before sending, so the request is on record by the time an answer is matched against
        // it.
        downloadAsked = true;
        downloadAskedKind = kind;
        if (SendFileRequest(request))
            return;
        // The request could not leave: that run is skipped.
        downloadAsked = false;
        pendingBestDownloads[kind] = false;
    }
}

// Accepts one offer at a time, and only for the kind last asked for. A refusal, an oversized file
// or a file that cannot be opened ends that kind and moves on to the next, so one bad answer does
// not stall the chain.
void GameSession::OnBestDownloadAnswer(const FileRequestEx& answer)
{
    const std::uint32_t kind = answer.request.kind;
    if (downloadRunning) {
        // The running download keeps its file; this one is not started.
        LogError("GameSession: file offer during a download refused; kind=%u size=%u", kind, answer.fileSize);
        return;
    }
    if (!downloadAsked || kind != static_cast<std::uint32_t>(downloadAskedKind)) {
        LogError("GameSession: unasked file offer refused; kind=%u size=%u", kind, answer.fileSize);
        // An offer without an error means file data will follow, so it has to be called off. With
        // an error nothing is on its way.
        if (answer.error == 0)
            AbortFileFromServer();
        return;
    }
    downloadAsked = false;
    // The server has no file to send for this kind; any local copy stays as it is.
    if (answer.error != 0) {
        pendingBestDownloads[kind] = false;
        RequestNextBestDownload();
        return;
    }
    // Checked before the transfer file is created, so an offer beyond the limit writes nothing to
    // the disk.
    if (answer.fileSize > kMaxDownloadSize) {
        LogError("GameSession: file offer too large; kind=%u size=%u max=%u", kind, answer.fileSize, kMaxDownloadSize);
        AbortFileFromServer();
        pendingBestDownloads[kind] = false;
        RequestNextBestDownload();
        return;
    }
    char path[kMaxPath];
    MakeTransferPath(path, sizeof path);
    // The player's folder may not exist yet, and fopen does not create folders.
    MakeSaveFolder();
    std::FILE* file = std::fopen(ResolvePath(path).c_str(), "wb");
    if (!file) {
        LogError("Failed to open file: path=%s", path);
        AbortFileFromServer();
        pendingBestDownloads[kind] = false;
        RequestNextBestDownload();
        return;
    }
    // Set before the reception starts: an empty file completes inside ReceiveFileFromServer.
    downloadRunning = true;
    downloadRunningKind = static_cast<int>(kind);
    // When reception does not start, the file is still held here: it is closed first, then
    // OnBestFileFailed deletes it. That method acts because downloadRunning is already true.
    if (!ReceiveFileFromServer(file, answer.fileSize)) {
        std::fclose(file);
        OnBestFileFailed();
    }
}

// Completes one run: clears its flags, moves the transfer file to the path noted at the request,
// and asks for the next. A report without a running download is ignored.
void GameSession::OnBestFileReceived()
{
    if (!downloadRunning)
        return;
    downloadRunning = false;
    const int kind = downloadRunningKind;
    pendingBestDownloads[kind] = false;
    char from[kMaxPath];
    MakeTransferPath(from, sizeof from);
    const std::string& to = bestRunPaths[kind];
    LogInfo("Renaming file: %s -> %s", from, to.c_str());
    // When the rename fails the download is given up and its temporary file removed; the chain
    // continues all the same.
    if (!RenameFile(from, to.c_str()))
        RemoveFile(from);
    RequestNextBestDownload();
}

// The counterpart of OnBestFileReceived: the partial file is deleted instead of renamed. The first
// report clears downloadRunning, so a second one for the same download does nothing.
void GameSession::OnBestFileFailed()
{
    if (!downloadRunning)
        return;
    downloadRunning = false;
    const int kind = downloadRunningKind;
    pendingBestDownloads[kind] = false;
    LogError("GameSession: best run download failed; kind=%d", kind);
    char path[kMaxPath];
    MakeTransferPath(path, sizeof path);
    if (FileExists(path))
        RemoveFile(path);
    RequestNextBestDownload();
}

bool GameSession::IsBestDownloadPending(int kind) const
{
    // The range test comes first, so that kind is not used as an index until it is known to be 0
    // or 1.
    return kind >= 0 && kind < kBestRunKinds && pendingBestDownloads[kind];
}

// Chat and community -------------------------------------------------------------------------------

const char16_t* GameSession::GetChatMacro(int n) const
{
    if (n < 0 || n >= kChatMacroCount) {
        LogError("GameSession: no such chat macro; index=%d", n);
        return nullptr;
    }
    return chatMacros[n].text;
}

const MessageColour* GameSession::GetMessageColour(int kind) const
{
    if (kind < 0 || kind >= kMessageColourCount) {
        LogError("GameSession: no such chat colour; kind=%d", kind);
        return nullptr;
    }
    return &messageColours[kind];
}

// Returns the live list and not a copy, so later changes show through the pointer. Kinds other
// than 0, 1 and 2 give null.
const std::map<std::uint32_t, CommunityMember>* GameSession::GetCommunityList(int kind) const
{
    switch (kind) {
    case 0: return &friends;
    case 1: return &mutes;
    case 2: return &clubMembers;
    default: return nullptr;
    }
}

// Offline race settings ----------------------------------------------------------------------------

void GameSession::SetAiCount(int n)
{
    // Limited while still signed: -1 becomes 0, whereas casting first would turn it into a huge
    // count that ends up at the maximum.
    aiCount = static_cast<std::uint32_t>(std::clamp(n, 0, kMaxAiCount));
}

void GameSession::SetAiDifficulty(int n)
{
    // Difficulty has no zero level: 0 becomes 1 and 9 becomes 3.
    aiDifficulty = static_cast<std::uint32_t>(std::clamp(n, 1, 3));
}

void GameSession::SetAiCarLimit(int n)
{
    aiCarLimit = static_cast<std::uint32_t>(std::clamp(n, 1, 4));
}

// Creation -----------------------------------------------------------------------------------------

void CreateGameSession(SessionTimers* timers, std::uint32_t deviceNowMs)
{
    // A second call keeps the existing session and ignores its arguments. To start afresh,
    // DestroyGameSession has to come first.
    if (gGameSession)
        return;
    gGameSession = new GameSession(timers, deviceNowMs);
    gGameSession->ArmMidnightTimer();
    gGameSession->LoadMessageColours();
    gGameSession->LoadLapFactors();
}

GameSession* GetGameSession()
{
    return gGameSession;
}

// May be called without a session, as deleting null does nothing. The pointer is cleared after the
// delete, so GetGameSession still returns the old object while its destructor runs.
void DestroyGameSession()
{
    delete gGameSession;
    gGameSession = nullptr;
}
