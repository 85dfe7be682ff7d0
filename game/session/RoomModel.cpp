/*
 * Keeps the joined room and its seats, and works out lap counts, grade ranges and grid places from
 * them. The constructor fills the course and channel tables from the data; LoadLapFactors is a
 * separate step that supplies the factors ComputeCourseLaps multiplies. Join empties the seats,
 * then SeatPlayer and VacateSeat fill and free them one at a time, shifting the gridOrder of the
 * other drivers as they go. GridRank and GetGridPosition read that order, per side on a dual-mode
 * course. Seat numbers from outside pass through IsSeat before they index an array.
 */
#include "game/session/RoomModel.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/MathCurve.h"
#include "course/Course.h"
#include "game/session/WideCopy.h"
#include "platform/NetSocket.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr char16_t kOfflineRoomTitle[] = u"Offline Race";

// A node's number: its value, or its own name when it has none ("stage" lists either form).
float NodeNumber(const DataNode* node)
{
    const char* value = node->Value(nullptr);
    return static_cast<float>(std::atof(value ? value : node->Name()));
}

}  // namespace

RoomModel::RoomModel()
{
    LoadCourses();
    LoadChannelTables();
}

// Icons are given back through Release, while the courses are owned outright and deleted. The
// course member only points at one of them and needs no delete of its own.
RoomModel::~RoomModel()
{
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

void RoomModel::LoadCourses()
{
    for (int id = 0; id < kCourseCount; ++id) {
        const char* name = IdCatalog::NameOf("course", id);
        // An id without a catalog name is skipped silently; a named course that cannot be created
        // is logged.
        if (!name)
            continue;
        courses[id] = CreateCourse(name);
        if (!courses[id])
            LogError("failed to find course data; courseId=%d", id);
    }
    // Join and SetCourse also change courseId and course together. The pointer is null when that
    // course could not be created, so its users test it first.
    course = courses[courseId];
}

void RoomModel::LoadChannelTables()
{
    DataNode* root = GetDataRoot();
    if (!root)
        return;
    if (const DataNode* weights = root->Find("channel.channelWeight")) {
        // A grade the data does not list weighs 0.
        for (int grade = 0; grade < kCarGradeCount; ++grade)
            channelWeights[grade] = weights->GetFloat(CarGradeName(grade), 0.0f);
        unlimitedWeight = weights->GetFloat("unlimited", 0.0f);
    }
    if (const DataNode* points = root->Find("channel.channelGradeRestriction.default")) {
        std::vector<std::pair<float, float>> curve;
        for (const DataNode* point = points->FirstChild(); point; point = point->Next()) {
            // The limit counts points in the order of the data, before the sort, so it is the last
            // listed that are dropped, not those of the highest performance.
            if (static_cast<int>(curve.size()) == kMaxGradeRestrictionPoints)
                break;
            // The node's name is the performance and its value a percentage: a point named "400"
            // with value "25" becomes (400, 0.25).
            curve.emplace_back(static_cast<float>(std::atof(point->Name())),
                               static_cast<float>(std::atof(point->Value("0"))) / 100.0f);
        }
        // The curve is looked up by performance; the data need not list it in order.
        std::stable_sort(curve.begin(), curve.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Flattened to performance, share, performance, share, the layout ComputeGradeRange passes
        // to the interpolation.
        for (const auto& [grade, restriction] : curve) {
            gradeRestriction.push_back(grade);
            gradeRestriction.push_back(restriction);
        }
    }
    wideX = root->GetFloat("channel.channelGradeRestriction.wideX", 1.0f);
}

// Stage factors are appended to the list, not replaced, so call this once per model. Without the
// "lap" node nothing changes.
void RoomModel::LoadLapFactors()
{
    DataNode* root = GetDataRoot();
    const DataNode* lap = root ? root->Find("lap") : nullptr;
    if (!lap) {
        LogError("Cannot find file[lap.g]");
        return;
    }
    if (const DataNode* grades = lap->FindChild("carGrade")) {
        for (const DataNode* grade = grades->FirstChild(); grade; grade = grade->Next()) {
            const int index = CarGradeFromName(grade->Name());
            if (index < kCarGradeCount)
                gradeFactors[index] = static_cast<float>(std::atof(grade->Value("0")));
        }
    }
    if (const DataNode* stages = lap->FindChild("stage")) {
        for (const DataNode* factor = stages->FirstChild(); factor; factor = factor->Next())
            stageFactors.push_back(NodeNumber(factor));
        // A stage number is a position in this list. Ascending order puts the largest factor last,
        // which GetMaxLapCount relies on.
        std::sort(stageFactors.begin(), stageFactors.end());
    }
}

// Changes ------------------------------------------------------------------------------------------

void RoomModel::Join(const ChannelInfo& room, int ownerSeat, int ownSeat)
{
    roomId = room.roomId;
    teamCount = static_cast<std::int32_t>(room.teamCount);
    // An unknown course id keeps the previous course, so that courseId stays a valid index and
    // still matches the pointer.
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
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        ReleaseIcon(seat);
        slots[seat] = RoomSlot();
    }
}

void RoomModel::SetCourse(int id, int newStage, int newLaps)
{
    if (id >= 0 && id < kCourseCount) {
        courseId = static_cast<std::uint32_t>(id);
        course = courses[id];
    } else {
        LogError("GameSession: course out of range; courseId=%d", id);
    }
    // Stage and laps are taken over even when the course id was refused.
    stage = newStage;
    laps = static_cast<std::uint32_t>(newLaps);
}

bool RoomModel::SeatPlayer(int mode, int seat, const RoomSlot& record)
{
    if (!IsSeat(seat, "UserJoinedCh"))
        return false;
    RoomSlot& slot = slots[seat];
    slot = record;
    // Mode 3 only replaces the record: its gridOrder is kept as sent, the icon is not redrawn and
    // nobody else moves.
    if (mode == 3)
        return true;
    slot.gridOrder = 0;
    if (slot.state == kSlotTaken) {
        ReleaseIcon(seat);
        DrawIcon(seat);
    }
    // With drivers at grid orders 0 and 1, a mode 0 newcomer gets 0 and they become 1 and 2. In
    // other modes the newcomer has 0 as well, but the others keep their places.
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
    return true;
}

bool RoomModel::VacateSeat(int seat)
{
    if (!IsSeat(seat, "UserLeftCh"))
        return false;
    // The place and the state have to be read before the slot is reset below. When the driver at
    // order 1 of 0, 1, 2 leaves, 2 becomes 1 and 0 stays.
    if (slots[seat].state == kSlotTaken) {
        ReleaseIcon(seat);
        // Those behind a leaving driver move up one place; an observer has no place on the grid.
        const std::int32_t place = slots[seat].gridOrder;
        for (int other = 0; other < kDriverSlotCount && seat < kDriverSlotCount; ++other) {
            if (other != seat && slots[other].state == kSlotTaken && slots[other].gridOrder > place)
                --slots[other].gridOrder;
        }
    }
    slots[seat] = RoomSlot();
    slots[seat].state = kSlotOpen;
    return true;
}

// The player becomes both occupant and owner of seat 0. Course, stage, laps and the slots
// themselves keep what they held.
void RoomModel::EnterOffline()
{
    roomId = 0;
    CopyWide(title, kOfflineRoomTitle);
    mySlot = 0;
    ownerSlot = 0;
}

// The room -----------------------------------------------------------------------------------------

bool RoomModel::IsSeat(int seat, const char* what) const
{
    if (seat >= 0 && seat < kRoomSlotCount)
        return true;
    LogError("GameSession: seat out of range; what=%s seat=%d", what, seat);
    return false;
}

int RoomModel::GetTeamCount() const
{
    return IsInRoom() ? teamCount : 0;
}

int RoomModel::GetSlotTeam(int seat) const
{
    if (!IsSeat(seat, "GetSlotTeam") || teamCount <= 0)
        return 0;
    // Teams alternate along the seats: with two teams, seat 5 is in team 1.
    return seat % teamCount;
}

std::uint32_t RoomModel::GetSlotLatency(int seat) const
{
    if (!IsInRoom()) {
        LogError("Channel Is is null");
        return 0;
    }
    return IsSeat(seat, "GetSlotLatency") ? slotLatencies[seat] : 0;
}

// The caller gets no reference of its own; the model releases the icon.
Texture* RoomModel::GetSlotCarIcon(int seat) const
{
    return IsSeat(seat, "GetSlotCarIcon") ? carIcons[seat] : nullptr;
}

bool RoomModel::GetMyReady() const
{
    if (!IsInRoom())
        return false;
    // An observer counts as ready whatever its slot says.
    if (IsObserver())
        return true;
    return IsSeat(mySlot, "GetMyReady") && slots[mySlot].ready != 0;
}

// Counts n from 0. The pointer leads into the list itself, so do not keep it across a change of
// the list.
const ChannelInfo* RoomModel::GetChannelListEntry(int n) const
{
    if (n < 0 || n >= GetChannelCount())
        return nullptr;
    return &channelList[static_cast<std::size_t>(n)];
}

int RoomModel::GetFirstCycleCourse() const
{
    return courseCycle.empty() ? -1 : static_cast<int>(courseCycle.front());
}

// Lap counts and grade ranges ----------------------------------------------------------------------

const Course* RoomModel::GetCourseOfId(int id) const
{
    return id >= 0 && id < kCourseCount ? courses[id] : nullptr;
}

float RoomModel::GetGradeFactor(int grade) const
{
    return grade >= 0 && grade < kCarGradeCount ? gradeFactors[grade] : 0.0f;
}

float RoomModel::GetChannelWeight(int grade) const
{
    return grade >= 0 && grade < kCarGradeCount ? channelWeights[grade] : 0.0f;
}

int RoomModel::ComputeCourseLaps(const Course* lapCourse, int lapStage, int carGrade) const
{
    if (carGrade < 0 || carGrade >= kCarGradeCount)
        return 1;
    if (lapStage < 0 || lapStage >= GetStageCount())
        return 1;
    // A missing course counts as one lap. With 10 laps at most, a grade factor of 0.75 and a stage
    // factor of 0.5, raw is 3.75 and the result 3.
    const int maxLaps = lapCourse ? lapCourse->GetMaxLaps() : 1;
    const double raw = static_cast<double>(GetGradeFactor(carGrade)) * maxLaps * stageFactors[static_cast<std::size_t>(lapStage)];
    const double lapCount = std::trunc(std::max(1.0, raw));
    // The limit is compared in double, before the cast, so a huge product cannot overflow the int.
    return lapCount >= maxLaps ? maxLaps : static_cast<int>(lapCount);
}

int RoomModel::ComputeLapCount(int lapCourseId, int carGrade, int lapStage) const
{
    const Course* lapCourse = GetCourseOfId(lapCourseId);
    if (!lapCourse)
        return 1;
    return ComputeCourseLaps(lapCourse, lapStage, carGrade);
}

int RoomModel::GetRoomLapCount(int carGrade) const
{
    if (!IsInRoom() || stage < 0)
        return 1;
    return ComputeCourseLaps(course, stage, carGrade);
}

// Uses the last stage, the one with the largest factor. With no stages the index is -1, which
// ComputeCourseLaps answers with 1.
int RoomModel::GetMaxLapCount(int carGrade) const
{
    return ComputeCourseLaps(course, GetStageCount() - 1, carGrade);
}

void RoomModel::ComputeGradeRange(std::uint32_t& min, std::uint32_t& max, bool wide, std::uint32_t performance) const
{
    const int points = GetGradeRestrictionCount();
    const float factor = points > 0 ? InterpolateTableClamped(points, gradeRestriction.data(), static_cast<float>(performance)) : 0.0f;
    double r = static_cast<double>(performance) * factor;
    if (wide)
        r *= wideX;
    double spread = std::trunc(r);
    // A spread that is negative, infinite or not a number would put min above max or make the
    // casts below undefined; it becomes 0, so both ends equal the performance.
    if (!std::isfinite(spread) || spread < 0.0)
        spread = 0.0;
    const double upper = static_cast<double>(performance) + spread;
    const double lower = static_cast<double>(performance) - spread;
    constexpr double kTop = std::numeric_limits<std::uint32_t>::max();
    // Converting a double outside the range of the unsigned type is undefined, so both ends are
    // limited before the cast.
    max = upper >= kTop ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(upper);
    min = lower <= 0.0 ? 0u : static_cast<std::uint32_t>(lower);
}

// Dual-mode courses --------------------------------------------------------------------------------

bool RoomModel::IsDualCourse() const
{
    return course && course->IsDualMode();
}

bool RoomModel::IsOnSecondTeam(int seat) const
{
    // A room of individual racers on a course of two sides (the offline quick race) sends every
    // other seat round the other way.
    const int sides = teamCount > 0 ? teamCount : 2;
    // CountRacers passes mySlot in unchecked; a negative seat has no remainder of 1 (-1 % 2 is
    // -1), so it falls on the first side.
    return seat % sides == 1;
}

bool RoomModel::IsDualSecondTeam(int seat) const
{
    return IsSeat(seat, "IsDualSecondTeam") && IsDualCourse() && IsOnSecondTeam(seat);
}

bool RoomModel::IsSameDualTeam(int a, int b) const
{
    if (!IsSeat(a, "IsSameDualTeam") || !IsSeat(b, "IsSameDualTeam"))
        return false;
    // Without two sides any two valid seats count as the same team.
    return !IsDualCourse() || IsOnSecondTeam(a) == IsOnSecondTeam(b);
}

// Counts taken driver seats, leaving observers out; on a dual-mode course only those on the side
// of mySlot.
int RoomModel::CountRacers() const
{
    const bool dual = IsDualCourse();
    int count = 0;
    for (int seat = 0; seat < kDriverSlotCount; ++seat) {
        if (slots[seat].state != kSlotTaken)
            continue;
        if (!dual || IsOnSecondTeam(seat) == IsOnSecondTeam(mySlot))
            ++count;
    }
    return count;
}

int RoomModel::GridRank(int seat) const
{
    if (!IsSeat(seat, "GridRank"))
        return 0;
    if (!IsDualCourse())
        return slots[seat].gridOrder;
    // gridOrder runs across the whole room, so the rank within a side is the number of its drivers
    // with a lower order. If seats 0 to 3 hold orders 3, 2, 1, 0 on two sides, seat 2 ranks 0 and
    // seat 0 ranks 1. Equal orders share a rank.
    int rank = 0;
    for (int other = 0; other < kDriverSlotCount; ++other) {
        if (slots[other].state == kSlotTaken && IsOnSecondTeam(other) == IsOnSecondTeam(seat) &&
            slots[other].gridOrder < slots[seat].gridOrder)
            ++rank;
    }
    return rank;
}

// Positions count from 1, and 0 marks a bad seat.
void RoomModel::GetGridPosition(int seat, int& position, bool& secondTeam) const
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
    // On a dual-mode course the order is turned round: with two racers counted, rank 0 gets
    // position 2 and rank 1 position 1.
    position = CountRacers() - GridRank(seat);
}
