#include "game/ReplayRebuild.h"

#include "car/Replay.h"
#include "core/MathUtil.h"
#include "course/Trackpoint.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

struct Accumulator {
    int finishOrder = -1;          // -1 while racing
    std::int32_t finishAt = 0;     // the race's time at the finish (ms), once finished
    int laps = 1;
    std::int32_t lapStart = 0;
    int trackPoint = 0;
    std::int32_t bestLap = 0;      // 0: none yet
    std::int32_t lastLap = 0;      // the finishing lap, shown frozen after the finish
    std::int32_t recorded = 0;     // the race's own time of the laps completed so far (ms)
    float progress = 0.0f;         // m past the current gate's plane
    Vector3 lastPosition;
    bool hasLast = false;          // lastPosition is the previous frame's
};

struct TopThree {
    std::int32_t times[3] = {kNoBestLap, kNoBestLap, kNoBestLap};
    int users[3] = {-1, -1, -1};

    void Offer(std::int32_t lap, int user)
    {
        for (int place = 0; place < 3; ++place) {
            if (lap < times[place]) {
                for (int k = 2; k > place; --k) {
                    times[k] = times[k - 1];
                    users[k] = users[k - 1];
                }
                times[place] = lap;
                users[place] = user;
                return;
            }
        }
    }
};

// A recorded position a thousand kilometres off, or no number at all, is no place on a course.
bool OnSomeCourse(const Vector3& position)
{
    return std::fabs(position.x) <= kMaxRecordedValue && std::fabs(position.y) <= kMaxRecordedValue &&
           std::fabs(position.z) <= kMaxRecordedValue;
}

// The signed distance of position from the gate's plane; fallback when it is no finite number
// (a position so far off that the plane's arithmetic overflows).
float Distance(const Trackpoint& gate, const Vector3& position, float fallback)
{
    const float d = gate.plane.Distance(position);
    return IsFinite(d) ? d : fallback;
}

// The part of the last interval driven after the line: the line lay `behind` metres ahead of the
// previous state and is `after` metres behind this one. Within 0 .. interval; 0 when the two
// distances give no fraction.
std::int32_t LapCut(float behind, float after, int interval)
{
    const float total = behind + after;
    if (!(total > 0.0f) || !std::isfinite(total))
        return 0;
    const float fraction = std::clamp(after / total, 0.0f, 1.0f);
    return std::clamp(std::int32_t(std::trunc(fraction * float(interval))), 0, interval);
}

// The sort key's distance term, half metres past the gate: at most 4095, and bounded below so
// that a car far behind its gate still converts to an int.
int HalfMetres(float progress)
{
    return int(std::clamp(std::trunc(2.0f * progress), -1.0e9f, 4095.0f));
}

// The race's own time of the laps a car has completed, in ms from the start signal, as a race of
// this game records it with every state (0 before the first lap is done).
std::int32_t RecordedLapTotal(const CarStateRecord& s)
{
    return std::isfinite(s.finishTime) && s.finishTime > 0.0f ? std::int32_t(std::min(s.finishTime, 2.0e9f)) : 0;
}

}  // namespace

bool IsSecondSideUser(const ReplayInfo& info, const ReplayUser& user)
{
    if (!info.dualMode || info.singleCar || user.slot < 0)
        return false;
    const int sides = info.teamCount > 1 ? info.teamCount : 2;
    return user.slot % sides == 1;
}

void RebuildReplayRace(const ReplayInfo& info, const std::vector<ReplayUser>& users,
                       std::vector<CarStateRecord>& states, int framesPerUser, const ReplayRebuildInput& input,
                       ReplayRaceResults& results)
{
    const int userCount = int(users.size());
    const int racing = std::clamp(info.carCount, 0, userCount);
    const int interval = std::max(info.interval, 1);
    const int totalLaps = info.lapCount;
    const bool jump = info.singleCar;
    results.users.assign(std::size_t(userCount), ReplayUserResult{});
    results.bestLaps.clear();
    results.bestLaps.reserve(std::size_t(std::max(framesPerUser, 0)));
    results.jumpStarts.assign(std::size_t(userCount), states.size());
    results.refusedStates = 0;
    if (userCount == 0 || framesPerUser <= 0 || states.size() < std::size_t(framesPerUser) * std::size_t(userCount))
        return;

    std::vector<Accumulator> acc(static_cast<std::size_t>(userCount));
    for (Accumulator& a : acc)
        a.lapStart = info.field67Value;
    // A race that recorded its own lap times counts its laps by them, to the millisecond; an older
    // recording is timed by the gates, between two frames. A jump contest's field is its distance.
    const bool recordedTimes =
        !jump && std::any_of(states.begin(), states.end(), [](const CarStateRecord& s) {
            return (s.flags & kRecordAbsent) == 0 && RecordedLapTotal(s) > 0;
        });
    TopThree top;
    int finished = 0;
    int jumper = 0;
    bool jumpPending = false;
    std::vector<Trackpoint*> passed;
    passed.reserve(64);
    std::vector<int> order(static_cast<std::size_t>(racing));

    for (int f = 0; f < framesPerUser; ++f) {
        const std::int32_t t = std::int32_t(interval) * f;
        for (int k = 0; k < userCount; ++k) {
            const std::size_t index = std::size_t(f) * std::size_t(userCount) + std::size_t(k);
            CarStateRecord& s = states[index];
            Accumulator& a = acc[std::size_t(k)];
            if (s.flags & kRecordAbsent) {
                if (jump && jumpPending) {
                    if (jumper < userCount)
                        results.jumpStarts[std::size_t(jumper)] = index;
                    ++jumper;
                    jumpPending = false;
                }
                a.hasLast = false;
                continue;
            }
            const int owner = jump ? std::min(jumper, userCount - 1) : k;
            if (input.stepToy)
                input.stepToy(owner, s);
            if (jump && (s.flags & kRecordFinish) && jumper < userCount) {
                jumpPending = true;
                ReplayUserResult& r = results.users[std::size_t(owner)];
                // A distance that is no number ranks as none.
                r.jumpDistance = IsFinite(s.finishTime) ? s.finishTime : 0.0f;
                if (!IsFinite(s.finishTime))
                    ++results.refusedStates;
                r.jumpCollision = s.finishA != 0;
                r.jumpExpired = s.finishB != 0;
            }

            std::int32_t elapsed = std::max<std::int32_t>(0, t - a.lapStart);
            // One lap done: lap ms long, the race at finishAt ms when it was the last, the next
            // lap begun at nextStart ms of the recording.
            auto countLap = [&](std::int32_t lap, std::int32_t finishAt, std::int32_t nextStart) {
                ReplayUserResult& r = results.users[std::size_t(owner)];
                // A car that has finished drives on, but its laps are no longer the race's.
                if (a.finishOrder < 0) {
                    if (lap < r.bestLap)
                        r.bestLap = lap;
                    top.Offer(lap, owner);
                    if (a.bestLap == 0 || lap < a.bestLap)
                        a.bestLap = lap;
                }
                ++a.laps;
                if (totalLaps != 0 && a.laps > totalLaps) {
                    if (a.finishOrder < 0) {
                        r.finishTime = finishAt;
                        a.finishAt = finishAt;
                        a.finishOrder = finished++;
                        a.lastLap = lap;
                    }
                } else {
                    a.lapStart = nextStart;
                    elapsed = std::max<std::int32_t>(0, t - nextStart);
                }
            };
            const TrackpointSet* gates = IsSecondSideUser(info, users[std::size_t(k)]) ? input.reverse : input.forward;
            int idx = a.trackPoint;
            // A position that is no number, or no place on any course, moves the car nowhere: it
            // keeps its gate and progress, and the next crossing is measured from the last sound
            // position.
            const bool placed = OnSomeCourse(s.position);
            if (!placed)
                ++results.refusedStates;
            if (gates && gates->GetCount() > 0 && placed) {
                if (a.trackPoint < 0 || a.trackPoint >= gates->GetCount())
                    a.trackPoint = 0;
                passed.clear();
                idx = gates->Advance(s.position, a.trackPoint, passed);
                if (idx == a.trackPoint) {
                    a.progress = Distance(*gates->GetGate(idx), s.position, a.progress);
                } else {
                    for (const Trackpoint* gate : passed) {
                        if (gate->checkpoint != 0 || recordedTimes)
                            continue;
                        const float after = gate->plane.Distance(s.position);
                        const float behind = a.hasLast ? -gate->plane.Distance(a.lastPosition) : 0.0f;
                        const std::int32_t cut = a.hasLast ? LapCut(behind, after, interval) : 0;
                        countLap(elapsed - cut, t - cut, t);
                    }
                    a.trackPoint = idx;
                    a.progress = passed.empty() ? 0.0f : Distance(*passed.back(), s.position, 0.0f);
                }
            }
            if (recordedTimes) {
                const std::int32_t total = RecordedLapTotal(s);
                if (total > a.recorded) {
                    countLap(total - a.recorded, total, info.field67Value + total);
                    a.recorded = total;
                }
            }
            if (placed) {
                a.lastPosition = s.position;
                a.hasLast = true;
            }

            const bool over = totalLaps != 0 && a.laps > totalLaps;
            s.raceValue = over ? a.lastLap : elapsed;
            s.eventCode = a.laps;
            s.bestLap = a.bestLap;
            s.trackPoint = std::uint32_t(std::max(idx, 0));
            s.rpm = s.engineSpeed * kRpmPerRadianPerSecond;
            s.velMag = s.velocity.Length() * kMphPerMetrePerSecond;
            s.velForward = Vector3::Dot(s.velocity, s.orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f))) *
                           kMphPerMetrePerSecond;
        }

        BestLapsEntry entry;
        for (int place = 0; place < 3; ++place) {
            entry.times[place] = top.times[place] == kNoBestLap ? 0 : top.times[place];
            entry.users[place] = top.users[place];
        }
        results.bestLaps.push_back(entry);

        // Finished cars first by their finishing times; then (laps, gate, half metres past it). A car
        // that left the race (absent from the frame) counts behind every car still in it, as the
        // race itself drops it: the cars present rank 0, 1, 2 ... with no gap where it stood.
        const CarStateRecord* frameStates = &states[std::size_t(f) * std::size_t(userCount)];
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            if (!jump) {
                const bool xAway = (frameStates[x].flags & kRecordAbsent) != 0;
                const bool yAway = (frameStates[y].flags & kRecordAbsent) != 0;
                if (xAway != yAway)
                    return yAway;
            }
            const Accumulator& p = acc[std::size_t(x)];
            const Accumulator& q = acc[std::size_t(y)];
            if ((p.finishOrder >= 0) != (q.finishOrder >= 0))
                return p.finishOrder >= 0;
            // Two cars that finish within one recorded frame rank by their finishing times, not
            // by the order the frame lists them in.
            if (p.finishOrder >= 0)
                return p.finishAt != q.finishAt ? p.finishAt < q.finishAt : p.finishOrder < q.finishOrder;
            if (p.laps != q.laps)
                return p.laps > q.laps;
            if (p.trackPoint != q.trackPoint)
                return p.trackPoint > q.trackPoint;
            return HalfMetres(p.progress) > HalfMetres(q.progress);
        });
        for (int place = 0; place < racing; ++place) {
            const int u = order[std::size_t(place)];
            results.users[std::size_t(u)].rank = place;
            CarStateRecord& s = states[std::size_t(f) * std::size_t(userCount) + std::size_t(u)];
            if (!(s.flags & kRecordAbsent))
                s.rank = place;
        }
    }
    for (int u = racing; u < userCount; ++u)
        results.users[std::size_t(u)].rank = u;
    if (jump)
        RankJumps(results.users, racing);
}

void RankJumps(std::vector<ReplayUserResult>& users, int racingUsers)
{
    const int racing = std::clamp(racingUsers, 0, int(users.size()));
    int failed = 0;
    for (int j = 0; j < racing; ++j) {
        ReplayUserResult& r = users[std::size_t(j)];
        if (r.jumpCollision || r.jumpExpired) {
            r.rank = racing;
            ++failed;
            continue;
        }
        int ahead = 0;
        for (int k = 0; k < racing; ++k) {
            const ReplayUserResult& o = users[std::size_t(k)];
            if (k != j && !o.jumpCollision && !o.jumpExpired && o.jumpDistance >= r.jumpDistance)
                ++ahead;
        }
        r.rank = ahead;
    }
    for (int j = 0; j < racing; ++j) {
        ReplayUserResult& r = users[std::size_t(j)];
        if (r.rank == racing && (r.jumpCollision || r.jumpExpired))
            r.rank = racing - failed--;
    }
}
