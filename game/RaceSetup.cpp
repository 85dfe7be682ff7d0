/*
 * Reads the room, its course and the garage's installed driver into a RaceSimSetup, changing
 * nothing in the session. MakeRaceSetup does its refusals before its first write, so a refused
 * race leaves the setup as it came in. It then fills in the room's options, has one racer built
 * for each taken driver seat, and lets the jump and time attack blocks adjust the result last.
 * Racers are appended, so the setup should arrive with an empty racer list.
 */
#include "game/RaceSetup.h"

#include "car/PartCounts.h"
#include "core/Log.h"
#include "course/Course.h"
#include "game/TimeAttack.h"
#include "game/session/GameSession.h"
#include "net/RecordKinds.h"

#include <algorithm>
#include <iterator>

namespace {

// The garage's test-drive state while a car is tried out: its time attack shows the car's best.
constexpr std::uint32_t kTestDriving = 2;

// The installed driver's abilities, in the order the race's driver block keeps them.
void ReadDriverAbilities(const GameSession& session, std::int32_t (&abilities)[10])
{
    // The array is written only when an installed driver's item id matches a driver record;
    // without a match the caller's values stay. The search does not stop at a match, so a later
    // one would overwrite an earlier one.
    for (const StaffItem& member : session.Garage().GetStaffList()) {
        if (member.staffType != kStaffDriver || !member.isInstalled)
            continue;
        for (const DriverInfo& driver : session.Garage().GetDrivers()) {
            if (driver.driverId != member.itemId)
                continue;
            const std::int32_t read[10] = {driver.driverId, driver.level, driver.experience, driver.strength,
                                           driver.concentration, driver.stamina, driver.condition, driver.spirit,
                                           driver.intelligence, driver.attraction};
            std::copy(std::begin(read), std::end(read), std::begin(abilities));
        }
    }
}

}  // namespace

RaceSimRacer CreateRacer(const GameSession& session, const Course* course, bool online, int slot)
{
    // The slot is used as an index unchecked and the seat's state is not tested, so the caller
    // must pass a valid, taken seat.
    const RoomSlot& seat = session.Room().GetRoomSlots()[slot];
    const bool observer = session.Room().IsObserver();
    RaceSimRacer racer;
    racer.slot = slot;
    // Team -1 means no teams: a team count of 0 or 1 gives -1, while 2 or more gives the seat's
    // own team.
    racer.team = std::max(1, session.Room().GetTeamCount()) > 1 ? session.Room().GetSlotTeam(slot) : -1;
    racer.carId = int(seat.carId);
    for (int k = 0; k < kPartTypeCount; ++k)
        racer.parts[k] = std::int32_t(seat.parts[k]);
    for (int n = 0; n < kDecalSlotCount; ++n) {
        racer.decals[n][0] = seat.decals[n].decalId;
        racer.decals[n][1] = seat.decals[n].location;
    }
    // An observer has no local racer, so online all of an observer's racers become remote; offline
    // none is remote.
    racer.local = slot == session.Room().GetMySlot() && !observer;
    // Online every other seat's car is driven by its player's game, from the states it sends.
    racer.remote = online && !racer.local;
    racer.aiPlayerId = seat.aiPlayerId;
    racer.skill = seat.skill;
    int gridPlace = 0;
    bool secondTeam = false;
    session.Room().GetGridPosition(slot, gridPlace, secondTeam);
    racer.gridPlace = gridPlace;
    // The second side counts only on a dual course; with a null course or a single track it stays
    // false whatever the grid says.
    racer.secondSide = secondTeam && course && course->IsDualMode();
    for (int i = 0; i < kPlayerNameSize && i < kRaceSimNameSize; ++i)
        racer.name[i] = seat.name[i];
    return racer;
}

void CreateRacers(const GameSession& session, const Course* course, bool online, RaceSimSetup& setup)
{
    const RoomSlot* slots = session.Room().GetRoomSlots();
    // A racer keeps its seat number, not its list index: with seats 0 and 2 taken, list entries 0
    // and 1 carry slots 0 and 2.
    for (int s = 0; s < kDriverSlotCount; ++s)
        if (slots[s].state == kSlotTaken)
            setup.racers.push_back(CreateRacer(session, course, online, s));
}

bool MakeRaceSetup(const GameSession& session, Course* course, bool online, RaceSimSetup& setup)
{
    const int mySlot = session.Room().GetMySlot();
    const bool observer = session.Room().IsObserver();
    const RoomSlot* slots = session.Room().GetRoomSlots();
    const int courseId = int(session.Room().GetCourseId());
    if (!session.Room().GetCourseOfId(courseId)) {
        LogError("failed to find course data; courseId=%d", courseId);
        return false;
    }
    // The range tests must come before the seat is read, since mySlot is the index. An observer
    // skips the whole check, needing no car.
    if (!observer && (mySlot < 0 || mySlot >= kDriverSlotCount || slots[mySlot].state != kSlotTaken ||
                      slots[mySlot].carId == 0)) {
        LogError("RaceSetup: no car in the player's seat; the race is refused; slot=%d courseId=%d", mySlot, courseId);
        return false;
    }
    setup.courseId = courseId;
    setup.course = course;
    setup.lapCount = std::max(1, int(session.Room().GetLapCount()));
    setup.localSlot = observer ? -1 : mySlot;
    setup.viewSlot = mySlot;
    // The search covers all room slots, not just driver seats; if none is taken, viewSlot keeps
    // the observer's own slot.
    if (observer) {
        for (int s = 0; s < kRoomSlotCount; ++s)
            if (slots[s].state == kSlotTaken) {
                setup.viewSlot = s;
                break;
            }
    }
    setup.teamCount = std::max(1, session.Room().GetTeamCount());
    const std::uint32_t gameMode = session.Room().GetGameMode();
    setup.raceMode = IsRaceGameMode(gameMode);
    setup.carsCollide = session.Room().GetRoomFlagA() != 0;
    setup.teamMatesCollide = session.Room().GetRoomFlagC() != 0;
    setup.boostersAllowed = session.Room().GetRoomFlagD() != 0;
    ReadDriverAbilities(session, setup.driverAbilities);
    CreateRacers(session, course, online, setup);
    // A course with a jump block is a jump contest: one car at a time.
    if (course && course->IsJumpMode()) {
        setup.jumpMode = true;
        // Overrides the value derived from the game mode above, so this block has to stay after
        // that assignment.
        setup.raceMode = false;
        setup.jumpStartGate = course->GetJumpStart();
        setup.jumpGate = course->GetJump();
        setup.jumpExpireMs = course->GetJumpExpire();
        // Offline the computer's jumps are measured here too (no other client reports them).
        setup.jumpMeasuresEveryone = session.Offline().IsOffline();
    }
    // A time attack races against the stored best laps of this course and car.
    if (gameMode == kGameModeTimeAttack) {
        setup.timeAttack = true;
        // Relies on viewSlot being settled above; for a player it is the own seat, already checked
        // to hold a car.
        const int carId = int(slots[setup.viewSlot].carId);
        char path[260];
        session.Garage().MakeMyBestReplayPath(path, sizeof path, courseId, carId);
        setup.myBestPath = path;
        session.Garage().MakeCarBestReplayPath(path, sizeof path, courseId, carId);
        setup.carBestPath = path;
        // Both paths are filled in either way; this only picks which ghost is raced, the car's
        // during a test drive and the player's otherwise.
        setup.ghostMode = session.Garage().GetTestDriveStatus() == kTestDriving ? kGhostModeCar : kGhostModeMine;
    }
    return true;
}
