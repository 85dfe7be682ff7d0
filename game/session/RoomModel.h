#pragma once
// RoomModel: the lobby and the race room as the session knows them: the channel list and the
// game mode, the room the player is in (its settings, its title, its fourteen seats, who owns it
// and which seat is the player's), the courses by id, and the tables that turn a course, a car
// grade and a stage into a lap count and a performance into the grade range a room admits. The
// game session holds one (game/session/GameSession.h), tells it what the servers send and tells the room
// listeners after.
//
//     RoomModel room;                          // reads the courses and "channel"
//     room.LoadLapFactors();                   // "lap"; "Cannot find file[lap.g]" without it
//     room.Join(info, ownerSeat, ownSeat);
//     int laps = room.GetRoomLapCount(grade);
//
// Seats 0..11 drive, 12 and 13 watch. Main thread only.

#include "car/CarGrade.h"
#include "net/ProtocolRecords.h"
#include "net/RecordKinds.h"

#include <cstdint>
#include <optional>
#include <vector>

class Course;
class MersenneTwister;
class Texture;

// Draws the car icons of the room's seats (the game draws them on the render device; tests use a
// fake). A maker that cannot draw returns the default icon. The references it returns are the
// room's to release.
class CarIconMaker {
public:
    virtual ~CarIconMaker() = default;
    // The icon of a car with these 45 part ids and 144 decals; null draws nothing.
    virtual Texture* MakeCarIcon(std::uint32_t carId, const std::uint32_t* parts, const SeatDecal* decals) = 0;
};

class RoomModel {
public:
    static constexpr int kCourseCount = 35;           // course ids 0..34
    static constexpr int kMaxGradeRestrictionPoints = 10;
    static constexpr int kObserverSlot = 12;          // seats 12 and 13 watch

    // Reads the courses of the ID catalog ("course") and the channel tables ("channel").
    RoomModel();
    ~RoomModel();
    RoomModel(const RoomModel&) = delete;
    RoomModel& operator=(const RoomModel&) = delete;

    // The lap factors by car grade and by race stage ("lap"); logged when the table is missing.
    void LoadLapFactors();

    // Changes ------------------------------------------------------------------------------------
    // A join copies the room's settings, clears the seats (they arrive one by one) and seats the
    // player; a course id beyond the table is ignored (the course stays).
    void Join(const ChannelInfo& room, int ownerSeat, int ownSeat);
    void SetTeamCount(int count) { teamCount = count; }
    // A course id beyond the table is logged and the course stays; stage and laps are taken.
    void SetCourse(int courseId, int stage, int laps);
    // Mode 3 of a joining player only fills the seat; other modes put a player in state 2 at the
    // front of the grid (mode 0 moves the others back one place). False (logged) for a bad seat.
    bool SeatPlayer(int mode, int seat, const RoomSlot& record);
    // The seat is vacated (open, the record cleared). False (logged) for a bad seat.
    bool VacateSeat(int seat);
    // No room any more.
    void Leave()
    {
        roomId = 0;
        drawnFromIndex = -1;
    }
    // The offline room: no room id, the offline title, the player owns seat 0.
    void EnterOffline();
    void SetGameMode(std::uint32_t mode) { gameMode = mode; }

    // The lobby and the room's membership ------------------------------------------------------------
    // True when the location changed (0 the garage lobby, 1 the race-room lobby).
    bool EnterLocation(std::uint32_t where);
    std::uint32_t GetLocation() const { return location; }
    void SetChannelList(int count, const ChannelInfo* entries);
    // The page of the list the entries are, and how many pages the server has.
    void SetChannelPages(std::uint32_t page, std::uint32_t count)
    {
        channelPage = page;
        channelPageCount = count;
        ++channelListVersion;
    }
    const std::vector<ChannelInfo>& GetChannelList() const { return channelList; }
    std::uint32_t GetChannelPage() const { return channelPage; }
    std::uint32_t GetChannelPageCount() const { return channelPageCount; }
    // Counts the pages that arrived, so a screen sees a new one.
    std::uint32_t GetChannelListVersion() const { return channelListVersion; }
    // The channel list's entry of a room id; null when none.
    const ChannelInfo* FindChannel(std::uint32_t id) const;
    void SetRoomId(std::uint32_t id) { roomId = id; }
    // A room of the player's own making: the settings copied, own seated in seat 0 (its icon
    // drawn), seats 1 .. limit - 1 open, the other driver seats closed, 12 and 13 open.
    void Create(const ChannelSettings& settings, const RoomSlot& own);
    // The car icons are drawn by maker (not owned; null draws none).
    void SetIconMaker(CarIconMaker* maker) { iconMaker = maker; }
    // Icons drawn since the room model was made.
    std::uint32_t GetIconsDrawn() const { return iconsDrawn; }

    // Seats ------------------------------------------------------------------------------------------
    // A player moved from one seat to another; the grid closes up or opens as the move requires.
    // False (logged) for a bad seat.
    bool MoveSeat(int from, int to, const RoomSlot& record);
    bool SetSeatState(int seat, int state);
    // Every seat that holds no player takes the state.
    void SetFreeSeatsState(int state);
    bool SetSeatReady(int seat, int ready);
    // The car of a seat (its icon redrawn); the owner's car sets the room's grade range.
    // The owner's seat sets the room's grade range from ownerPerformance, the performance of
    // that seat's car; none leaves the range as it is.
    bool SetSeatCar(int seat, const CarSetup& setup, std::optional<std::uint32_t> ownerPerformance);
    bool SetSeatDrivingAids(int seat, const DrivingAids& aids);
    // All 14 latencies.
    void SetLatencies(const std::uint32_t* latencies);
    void SetMyLatency(std::uint32_t latency);
    const std::uint32_t* GetLatencies() const { return slotLatencies; }

    // Settings -----------------------------------------------------------------------------------------
    void SetStage(int newStage, int newLaps);
    void SetLaps(int newLaps) { laps = static_cast<std::uint32_t>(newLaps); }
    void SetRoomFlagA(int value) { roomFlagA = value ? 1 : 0; }
    void SetRoomFlagB(int value) { roomFlagB = value ? 1 : 0; }
    void SetRoomFlagC(int value) { roomFlagC = value ? 1 : 0; }
    void SetRoomValue(int value) { roomValue = static_cast<std::uint32_t>(value); }
    void SetRoomByteE(int value) { roomByteE = value ? 1 : 0; }
    int GetRoomByteE() const { return roomByteE; }
    void SetTitle(const char16_t* text);
    // The access; the previous private flag is returned.
    bool SetAccess(bool isPrivate, const char16_t* newPassword);
    bool IsPrivateRoom() const { return privateRoom != 0; }
    const char16_t* GetPassword() const { return password; }
    // The new owner: the old owner's seat (a player's) and the new one are ready. False (logged)
    // for a bad seat.
    bool SetOwner(int seat);
    std::uint32_t GetGradeMin() const { return gradeMin; }
    std::uint32_t GetGradeMax() const { return gradeMax; }
    bool IsWideRange() const { return wideRange != 0; }
    // Seats 0..11 in state 2.
    int GetPlayerCount() const;

    // The course cycle ----------------------------------------------------------------------------------
    // The usable courses of "course.Circuit.display" in its order, for the game mode, the car
    // grade and whether dual courses may be raced; the index of the room's course in it. Returns
    // the course to change to (the first when the room's is not in it), or -1 to keep the course.
    int RebuildCourseCycle(bool allowDual, int carGrade);
    // The next course of the cycle: 0 the first, 1 the next, 2 the previous (both wrapping), 3 a
    // random real course of the cycle (never the random course itself); above 3 the current one.
    // -1 (logged) for an empty cycle, or for a draw from a cycle without a real course.
    int CycleCourse(int how, MersenneTwister& random);
    // The owner starts on the random course: a real course is drawn (as CycleCourse 3) and the
    // random course's place in the cycle is remembered for the way back after the race. -1 when
    // the room's course is not the random course or nothing could be drawn.
    int DrawRandomCourse(MersenneTwister& random);
    // Back from a race run on a drawn course: the random course again, at its place in the
    // cycle; -1 when no course was drawn. The memory is used up either way.
    int TakeBackRandomCourse();
    const std::vector<std::uint32_t>& GetCourseCycle() const { return courseCycle; }
    int GetCourseCycleIndex() const { return courseCycleIndex; }

    // The room ------------------------------------------------------------------------------------
    std::uint32_t GetGameMode() const { return gameMode; }
    bool IsInRoom() const { return roomId != 0; }
    std::uint32_t GetRoomId() const { return roomId; }
    const char16_t* GetRoomTitle() const { return title; }
    std::uint32_t GetPlayerLimit() const { return playerLimit; }
    // 0 outside a room.
    int GetTeamCount() const;
    // seat modulo the team count; 0 for a bad seat or no teams.
    int GetSlotTeam(int seat) const;
    const RoomSlot* GetRoomSlots() const { return slots; }
    // A seat's record to change (the garage's car in the own seat); null for a bad seat.
    RoomSlot* GetSeatForChange(int seat) { return seat >= 0 && seat < kRoomSlotCount ? &slots[seat] : nullptr; }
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
    // False outside a room, true for an observer, else the own seat's ready byte.
    bool GetMyReady() const;
    int GetChannelCount() const { return static_cast<int>(channelList.size()); }
    // Null for n outside the list.
    const ChannelInfo* GetChannelListEntry(int n) const;
    // The first course of the course cycle; -1 when it is empty.
    int GetFirstCycleCourse() const;
    // Whether seat is one of the fourteen; otherwise logged with what asked.
    bool IsSeat(int seat, const char* what) const;

    // Lap counts and grade ranges -------------------------------------------------------------------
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

    // The tables read at creation.
    const std::vector<float>& GetStageFactors() const { return stageFactors; }
    float GetGradeFactor(int grade) const;
    float GetChannelWeight(int grade) const;
    float GetUnlimitedWeight() const { return unlimitedWeight; }
    float GetWideX() const { return wideX; }
    int GetGradeRestrictionCount() const { return static_cast<int>(gradeRestriction.size() / 2); }
    const Course* GetCourseOfId(int courseId) const;

private:
    bool IsOnSecondTeam(int seat) const;
    void ReleaseIcon(int seat);
    void DrawIcon(int seat);
    void LoadCourses();
    void LoadChannelTables();

    // The lobby.
    std::uint32_t location = 0;            // 0 the garage lobby, 1 the race-room lobby
    std::vector<ChannelInfo> channelList;
    std::uint32_t channelPage = 0;
    std::uint32_t channelPageCount = 0;
    std::uint32_t channelListVersion = 0;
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

    // The courses and the course cycle.
    Course* courses[kCourseCount] = {};    // owned; null where an id has no course
    std::vector<std::uint32_t> courseCycle;
    std::int32_t courseCycleIndex = -1;    // -1 before the first rebuild
    std::int32_t drawnFromIndex = -1;      // the random course's place when a course was drawn from it
    CarIconMaker* iconMaker = nullptr;     // not owned
    std::uint32_t iconsDrawn = 0;

    // The tables read at creation.
    float gradeFactors[kCarGradeCount] = {};
    std::vector<float> stageFactors;             // ascending
    float channelWeights[kCarGradeCount] = {};
    float unlimitedWeight = 0.0f;
    std::vector<float> gradeRestriction;         // (performance, restriction / 100) pairs by performance
    float wideX = 1.0f;
};
