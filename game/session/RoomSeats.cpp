// RoomModel: the lobby, the room's membership and seats, its settings and the course cycle.

#include "game/session/RoomModel.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Random.h"
#include "course/Course.h"
#include "game/session/WideCopy.h"
#include "render/Texture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The car part of a seat: carId up to podiumRate.
void CopySeatCar(RoomSlot& to, const RoomSlot& from)
{
    // The target's state, ready and gridOrder are left alone; MoveSeat relies on that to keep
    // those from the new record while the car comes from the old seat.
    to.carId = from.carId;
    to.ownedCar = from.ownedCar;
    std::copy(std::begin(from.parts), std::end(from.parts), std::begin(to.parts));
    std::copy(std::begin(from.decals), std::end(from.decals), std::begin(to.decals));
    to.driverId = from.driverId;
    to.drivingAids = from.drivingAids;
    to.completionRate = from.completionRate;
    to.podiumRate = from.podiumRate;
}

}  // namespace

// The lobby and the room's membership --------------------------------------------------------------

bool RoomModel::EnterLocation(std::uint32_t where)
{
    // location starts at 0, so a first call with 0 reports no change.
    if (where == location)
        return false;
    location = where;
    return true;
}

void RoomModel::SetChannelList(int count, const ChannelInfo* entries)
{
    // A negative count empties the list. The assignment also invalidates entry pointers that
    // FindChannel returned before, so the lookup for the player's own room has to come after it.
    channelList.assign(entries, entries + std::max(count, 0));
    // The room's booster rule is the server's: the creation's choice never reaches it, and those
    // who join race by the rule its list gives. The owner races by the same once it is listed.
    if (const ChannelInfo* own = IsInRoom() ? FindChannel(roomId) : nullptr)
        roomFlagD = own->roomFlagD;
}

const ChannelInfo* RoomModel::FindChannel(std::uint32_t id) const
{
    // The first entry with the id wins. The pointer leads into channelList and holds only until
    // the next SetChannelList.
    for (const ChannelInfo& entry : channelList) {
        if (entry.roomId == id)
            return &entry;
    }
    return nullptr;
}

void RoomModel::Create(const ChannelSettings& settings, const RoomSlot& own)
{
    CopyWide(title, settings.title);
    teamCount = static_cast<std::int32_t>(settings.teamCount);
    // courseId and course change together or not at all, so the pointer keeps belonging to the id.
    // It may still be null where the table has no course for that id.
    if (settings.courseId < kCourseCount) {
        courseId = settings.courseId;
        course = courses[courseId];
    }
    laps = settings.laps;
    stage = static_cast<std::int32_t>(settings.stage);
    roomValue = settings.roomValue;
    privateRoom = settings.privateRoom;
    CopyWide(password, settings.password);
    roomFlagA = settings.roomFlagA;
    roomFlagB = settings.roomFlagB;
    roomFlagC = settings.roomFlagC;
    roomFlagD = settings.roomFlagD;
    gradeMin = settings.gradeMin;
    gradeMax = settings.gradeMax;
    playerLimit = settings.playerLimit;
    wideRange = settings.wideRange;
    roomValueG = settings.roomValueG;
    roomValueH = settings.roomValueH;
    roomByteE = 1;
    ownerSlot = 0;
    mySlot = 0;
    // IsInRoom stays false after a creation until SetRoomId stores an id.
    roomId = 0;
    gameMode = settings.gameMode;
    std::fill(std::begin(slotLatencies), std::end(slotLatencies), 0u);
    // With a playerLimit of 8, seats 1 to 7 are opened, 8 to 11 keep the state of a fresh
    // RoomSlot, and 12 and 13 are opened whatever the limit. Each icon is released first because
    // DrawIcon runs for seat 0 only. own must not refer to slots[0], which is reset before own is
    // copied.
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        ReleaseIcon(seat);
        slots[seat] = RoomSlot();
        if (seat == 0) {
            slots[seat] = own;
            DrawIcon(seat);
        } else if (seat >= kObserverSlot || static_cast<std::uint32_t>(seat) < playerLimit) {
            slots[seat].state = kSlotOpen;
        }
    }
}

// Car icons ------------------------------------------------------------------------------------------

void RoomModel::ReleaseIcon(int seat)
{
    if (carIcons[seat])
        carIcons[seat]->Release();
    // Clearing the pointer makes a second release of the same seat harmless, which callers use
    // when they release and then draw.
    carIcons[seat] = nullptr;
}

void RoomModel::DrawIcon(int seat)
{
    const RoomSlot& slot = slots[seat];
    // Without a car or a maker the icon already held stays. Callers that must not show the
    // previous car release it first.
    if (slot.carId == 0 || !iconMaker)
        return;
    // The new icon is made before the old reference is dropped, so a maker that returns the same
    // texture again does not see it lose its last reference in between.
    Texture* icon = iconMaker->MakeCarIcon(slot.carId, slot.parts, slot.decals);
    ++iconsDrawn;
    ReleaseIcon(seat);
    carIcons[seat] = icon;
}

// Seats ------------------------------------------------------------------------------------------------

bool RoomModel::MoveSeat(int from, int to, const RoomSlot& record)
{
    // Both seats are checked before anything is written, so a refused move leaves the room as it
    // was.
    if (!IsSeat(from, "OnSeatMoved") || !IsSeat(to, "OnSeatMoved"))
        return false;
    if (mySlot == from)
        mySlot = to;
    if (ownerSlot == from)
        ownerSlot = from == to ? from : to;
    // The copy is needed because the seat is reset next, while the mover's gridOrder and car are
    // still read below. For the same reason record must not refer to slots[from].
    const RoomSlot mover = slots[from];
    slots[from] = RoomSlot();
    slots[from].state = kSlotOpen;
    ReleaseIcon(from);
    if (from < kObserverSlot && to >= kObserverSlot) {
        // The mover leaves the grid: those behind move up one place.
        for (int seat = 0; seat < kDriverSlotCount; ++seat) {
            // If drivers stand at 0, 1 and 2 and the one at 1 leaves, 0 stays and 2 becomes 1, so
            // no gap remains.
            if (slots[seat].state == kSlotTaken && slots[seat].gridOrder > mover.gridOrder)
                --slots[seat].gridOrder;
        }
    }
    slots[to] = record;
    // Between two driver seats the car saved from the old seat replaces the one in record; when a
    // watcher seat is involved, record's own car stands.
    if (from < kObserverSlot && to < kObserverSlot)
        CopySeatCar(slots[to], mover);
    if (slots[to].state == kSlotTaken) {
        ReleaseIcon(to);
        DrawIcon(to);
        if (from >= kObserverSlot) {
            // A watcher joins the grid at the front: every other driver moves back one place.
            for (int seat = 0; seat < kDriverSlotCount; ++seat) {
                if (seat != to && slots[seat].state == kSlotTaken)
                    ++slots[seat].gridOrder;
            }
        }
    }
    return true;
}

bool RoomModel::SetSeatState(int seat, int state)
{
    if (!IsSeat(seat, "OnSeatState"))
        return false;
    slots[seat].state = static_cast<std::uint32_t>(state);
    return true;
}

void RoomModel::SetFreeSeatsState(int state)
{
    for (RoomSlot& slot : slots) {
        // Both states mean that a player sits there; testing for kSlotTaken alone would overwrite
        // the quiet ones.
        if (slot.state != kSlotTaken && slot.state != kSlotTakenQuiet)
            slot.state = static_cast<std::uint32_t>(state);
    }
}

bool RoomModel::SetSeatReady(int seat, int ready)
{
    if (!IsSeat(seat, "OnSeatReady"))
        return false;
    slots[seat].ready = ready ? 1 : 0;
    return true;
}

bool RoomModel::SetSeatCar(int seat, const CarSetup& setup, std::optional<std::uint32_t> ownerPerformance)
{
    if (!IsSeat(seat, "OnSeatCarChanged"))
        return false;
    RoomSlot& slot = slots[seat];
    // Only the car, its parts and its decals are replaced; the seat's driver, driving aids and
    // rates stay. The icon is drawn afterwards because DrawIcon reads them from the seat.
    slot.carId = setup.carId;
    slot.ownedCar = setup.ownedCar;
    std::copy(std::begin(setup.parts), std::end(setup.parts), std::begin(slot.parts));
    std::copy(std::begin(setup.decals), std::end(setup.decals), std::begin(slot.decals));
    DrawIcon(seat);
    if (seat == ownerSlot && ownerPerformance)
        ComputeGradeRange(gradeMin, gradeMax, wideRange != 0, *ownerPerformance);
    return true;
}

bool RoomModel::SetSeatDrivingAids(int seat, const DrivingAids& aids)
{
    if (!IsSeat(seat, "OnSeatDrivingAids"))
        return false;
    slots[seat].drivingAids = aids;
    return true;
}

void RoomModel::SetLatencies(const std::uint32_t* latencies)
{
    // Reads exactly kRoomSlotCount values, so the caller's array must hold that many.
    std::copy(latencies, latencies + kRoomSlotCount, slotLatencies);
}

void RoomModel::SetMyLatency(std::uint32_t latency)
{
    if (IsSeat(mySlot, "ReportLatency"))
        slotLatencies[mySlot] = latency;
}

// Settings -----------------------------------------------------------------------------------------------

void RoomModel::SetStage(int newStage, int newLaps)
{
    stage = newStage;
    laps = static_cast<std::uint32_t>(newLaps);
}

void RoomModel::SetTitle(const char16_t* text)
{
    CopyWide(title, text ? text : u"");
}

bool RoomModel::SetAccess(bool isPrivate, const char16_t* newPassword)
{
    // Read before the flag is overwritten, so the caller can tell whether the access changed. The
    // password is replaced even when the room becomes public; null clears it.
    const bool was = privateRoom != 0;
    privateRoom = isPrivate ? 1 : 0;
    CopyWide(password, newPassword ? newPassword : u"");
    return was;
}

bool RoomModel::SetOwner(int seat)
{
    if (!IsSeat(seat, "OnOwnerChanged"))
        return false;
    // ownerSlot is -1 until a room sets it, hence the range check before it is used as an index.
    if (ownerSlot >= 0 && ownerSlot < kRoomSlotCount && slots[ownerSlot].state == kSlotTaken)
        slots[ownerSlot].ready = 1;
    ownerSlot = seat;
    slots[seat].ready = 1;
    return true;
}

int RoomModel::GetPlayerCount() const
{
    int count = 0;
    for (int seat = 0; seat < kDriverSlotCount; ++seat)
        count += slots[seat].state == kSlotTaken;
    return count;
}

// The course cycle -----------------------------------------------------------------------------------------

int RoomModel::RebuildCourseCycle(bool allowDual, int carGrade)
{
    // Emptied before the definition is looked up, so a missing one leaves an empty cycle, for
    // which CycleCourse returns -1.
    courseCycle.clear();
    courseCycleIndex = -1;
    DataNode* root = GetDataRoot();
    const DataNode* display = root ? root->Find("course.Circuit.display") : nullptr;
    if (!display) {
        LogError("cannot find a definition [course.Circuit.display]");
        return -1;
    }
    for (const DataNode* entry = display->FirstChild(); entry; entry = entry->Next()) {
        const std::string name = std::string("course.") + entry->Name();
        const int id = IdCatalog::IdOf("course", name.c_str());
        if (id < 0) {
            LogError("cannot find a course %s in [course.Circuit.display]", entry->Name());
            continue;
        }
        const Course* candidate = GetCourseOfId(id);
        if (!candidate)
            continue;
        if (gameMode == kGameModeTimeAttack && (candidate->IsJumpMode() || candidate->IsDualMode()))
            continue;
        if (!allowDual && candidate->IsDualMode())
            continue;
        if (!candidate->IsPermitted(carGrade))
            continue;
        // The size before the push is the place this course is about to take.
        if (static_cast<std::uint32_t>(id) == courseId)
            courseCycleIndex = static_cast<std::int32_t>(courseCycle.size());
        courseCycle.push_back(static_cast<std::uint32_t>(id));
    }
    if (courseCycleIndex >= 0)
        return -1;
    // Only the index moves to the first course here; the room's courseId is unchanged until the
    // caller applies the returned id.
    courseCycleIndex = 0;
    return courseCycle.empty() ? -1 : static_cast<int>(courseCycle.front());
}

int RoomModel::CycleCourse(int how, MersenneTwister& random)
{
    const int count = static_cast<int>(courseCycle.size());
    if (count == 0) {
        LogError("cannot change the course; no course to race in [course.Circuit.display]");
        return -1;
    }
    // Turns the -1 of a cycle not yet placed into 0. The clamp needs the count of at least 1 that
    // the check above ensures.
    int index = std::clamp(courseCycleIndex, 0, count - 1);
    switch (how) {
    case 0:
        index = 0;
        break;
    case 1:
        // In a cycle of five, place 4 goes on to 0, and how 2 goes from 0 back to 4.
        index = index + 1 < count ? index + 1 : 0;
        break;
    case 2:
        index = index > 0 ? index - 1 : count - 1;
        break;
    case 3: {
        // The random course stands in the cycle too; a draw takes only the real ones, each alike.
        std::vector<int> real;
        // real collects places in the cycle, not course ids: if the second of three courses is the
        // random one, it holds 0 and 2. The number drawn below picks one of these places, so
        // courseCycleIndex stays valid.
        for (int n = 0; n < count; ++n) {
            const Course* candidate = GetCourseOfId(static_cast<int>(courseCycle[static_cast<std::size_t>(n)]));
            if (candidate && !candidate->IsRandom())
                real.push_back(n);
        }
        if (real.empty()) {
            LogError("cannot draw a course; no course to race in [course.Circuit.display]");
            return -1;
        }
        index = real[static_cast<std::size_t>(random.RandomIntBelow(0, static_cast<int>(real.size())))];
        break;
    }
    default:
        break;
    }
    courseCycleIndex = index;
    return static_cast<int>(courseCycle[static_cast<std::size_t>(index)]);
}

int RoomModel::DrawRandomCourse(MersenneTwister& random)
{
    if (!course || !course->IsRandom())
        return -1;
    // Saved first because CycleCourse overwrites courseCycleIndex with the drawn place. It is
    // remembered only when the draw succeeds.
    const int from = courseCycleIndex;
    const int id = CycleCourse(3, random);
    if (id >= 0)
        drawnFromIndex = from;
    return id;
}

int RoomModel::TakeBackRandomCourse()
{
    const int index = drawnFromIndex;
    drawnFromIndex = -1;
    // The cycle may have been rebuilt shorter since the draw, so the remembered place is checked
    // against its present size.
    if (index < 0 || index >= static_cast<int>(courseCycle.size()))
        return -1;
    courseCycleIndex = index;
    return static_cast<int>(courseCycle[static_cast<std::size_t>(index)]);
}
