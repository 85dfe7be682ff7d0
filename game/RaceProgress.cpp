/*
 * Follows racers through the gates of a course and derives laps, finish, ranking, gaps and best
 * laps from them. TrackProgress advances a racer and counts checkpoints; another racer's completed
 * lap goes straight to LapCompleted, while the local one is reported through events and counted
 * when OnLapUpdate brings it back. LapCompleted keeps the times, decides the finish and feeds the
 * board. UpdateRanking orders the field from those counters and the distance to the next gate.
 * Setup empties the field, so it comes before AddRacer, and SetRaceStart reaches only the racers
 * already added.
 */
#include "game/RaceProgress.h"

#include "core/DataRoot.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "course/Trackpoint.h"
#include "game/RaceRewards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The sign names by SignType, as the sign folder's textures are named.
constexpr const char* kSignNames[] = {
    "none",       "straight", "leftEasy", "rightEasy", "leftHairpin", "rightHairpin", "leftS",
    "rightS",     "leftHard", "rightHard", "caution",  "tunnel",      "water",        "rough",
};
constexpr int kSignCount = int(sizeof kSignNames / sizeof kSignNames[0]);

// Sign codes already logged as outside the table (one line each per run).
std::vector<int> gLoggedSignCodes;

}  // namespace

// Times stay ascending with empty places last. The comparison is strict, so an equal lap goes
// behind the earlier one. With 60000, 61000 and 62000 on the board, 60500 takes place 1, 61000
// moves to 2 and 62000 drops out.
int BestLapBoard::Enter(std::int32_t lapMs, int slot, bool own)
{
    if (lapMs <= 0)
        return -1;
    // Done before the places are searched, so the own best improves even when the lap misses the
    // top three and -1 is returned.
    if (own && (ownBest == 0 || lapMs < ownBest))
        ownBest = lapMs;
    for (int place = 0; place < 3; ++place) {
        if (times[place] == 0 || lapMs < times[place]) {
            for (int k = 2; k > place; --k) {
                times[k] = times[k - 1];
                slots[k] = slots[k - 1];
            }
            times[place] = lapMs;
            slots[place] = slot;
            return place;
        }
    }
    return -1;
}

void RaceProgress::Setup(const TrackpointSet* gates, int laps, int local, int view, int teams)
{
    set = gates;
    lapCount = std::max(laps, 1);
    localSlot = local;
    viewSlot = view;
    teamCount = teams;
    racers.clear();
    order.clear();
    const int gateCount = set ? set->GetCount() : 0;
    // Indexed by checkpoints passed: 3 laps over 20 gates give 80 entries. The extra lap leaves
    // room for the first crossing of the line, which already counts as a checkpoint.
    timing.assign(std::size_t(lapCount + 1) * std::size_t(std::max(gateCount, 1)), Timing{});
    board = BestLapBoard{};
    raceStart = 0;
    finishDeadline = 0;
    stuckSince = 0;
    stuckSet = false;
    localFinished = false;
    gapsOff = false;
    ended = false;
    emptyLapLogged = 0;
}

// The returned reference holds only until racers changes again, as push_back may move the
// elements.
RacerProgress& RaceProgress::AddRacer(int slot, int team)
{
    RacerProgress racer;
    racer.slot = slot;
    racer.team = team;
    racer.trackpoint = set && set->lapEnd >= 0 ? set->lapEnd : 0;
    racer.resetTrackpoint = racer.trackpoint;
    racer.rank = int(racers.size());
    racers.push_back(racer);
    order.push_back(int(racers.size()) - 1);
    return racers.back();
}

// Erasing shifts the indexes that order holds, so it is rebuilt in racers order; the ranks follow
// at the next UpdateRanking.
void RaceProgress::RemoveRacer(int slot)
{
    racers.erase(std::remove_if(racers.begin(), racers.end(), [slot](const RacerProgress& r) { return r.slot == slot; }),
                 racers.end());
    order.clear();
    for (std::size_t i = 0; i < racers.size(); ++i)
        order.push_back(int(i));
}

void RaceProgress::SetRaceStart(std::int32_t startMs)
{
    raceStart = startMs;
    for (RacerProgress& racer : racers)
        racer.lapStart = startMs;
}

RacerProgress* RaceProgress::Find(int slot)
{
    for (RacerProgress& racer : racers)
        if (racer.slot == slot)
            return &racer;
    return nullptr;
}

const RacerProgress* RaceProgress::Find(int slot) const
{
    for (const RacerProgress& racer : racers)
        if (racer.slot == slot)
            return &racer;
    return nullptr;
}

// Code 0 is turned away like the codes out of range. A missing folder gives an empty text without
// a log line, and TrackProgress then shows no sign.
std::string RaceProgress::SignTexture(int code)
{
    if (code <= 0 || code >= kSignCount) {
        if (std::find(gLoggedSignCodes.begin(), gLoggedSignCodes.end(), code) == gLoggedSignCodes.end()) {
            gLoggedSignCodes.push_back(code);
            LogError("RaceProgress: sign code outside the sign table; code=%d", code);
        }
        return {};
    }
    const DataNode* root = GetDataRoot();
    const char* folder = root ? root->GetString("sign.folder", nullptr) : nullptr;
    if (!folder)
        return {};
    return std::string(folder) + "/" + kSignNames[code] + ".tex";
}

// racer must be the element of racers with its slot: LapCompleted changes it through Find, and the
// finish check in the loop relies on seeing that change.
void RaceProgress::TrackProgress(RacerProgress& racer, std::int32_t t)
{
    if (racer.Finished() || !set || set->GetCount() == 0)
        return;
    passed.clear();
    const int next = set->Advance(racer.position, racer.trackpoint, passed);
    const bool local = racer.slot == localSlot;
    const bool viewed = racer.slot == viewSlot;
    for (Trackpoint* gate : passed) {
        LogInfo("Car[%d]: Passed trackpoint #%d", racer.slot, gate->index);
        if (events)
            events->OnGatePassed(racer.slot, gate->index);
        bool signDue = viewed && gate->sign != kSignNone;
        if (gate->checkpoint != -1) {
            ++racer.checkpoints;
            racer.sinceCheckpoint = 0;
            if (gate->checkpoint == 0) {
                // The first crossing opens lap 1 but leaves lapStart at the race start, so the run
                // to the line belongs to lap 1: a start at 10000 and crossings at 12000 and 72000
                // give a lap of 62000 ms.
                if (racer.lap == 0) {
                    racer.lap = 1;
                } else {
                    const std::int32_t lapMs = t - racer.lapStart;
                    racer.lapStart = t;
                    // LapCompleted raises lap at once for another racer. The local racer's lap
                    // waits for OnLapUpdate, so in the branch below it is still the number of the
                    // lap just ended.
                    if (!local) {
                        LapCompleted(racer.slot, racer.lap, lapMs);
                    } else {
                        if (racer.lap < lapCount && events)
                            events->OnLapLabel(racer.lap + 1);
                        if (lapCount > 1 && racer.lap == lapCount - 1 && events)
                            events->OnFinalLap();
                        // Set before ShowGaps runs, so the crossing that opens the final lap
                        // already shows no gap; followers' gaps stop with it.
                        if (racer.lap >= lapCount - 1)
                            gapsOff = true;
                        if (racer.lap >= lapCount)
                            signDue = false;
                        if (events)
                            events->OnReportLap(racer.lap, lapMs);
                    }
                }
            }
            ShowGaps(racer, t, !gapsOff);
        } else {
            ++racer.sinceCheckpoint;
        }
        if (signDue && events) {
            const std::string texture = SignTexture(gate->sign);
            if (!texture.empty())
                events->OnSign(texture);
        }
        // A lap counted for another racer may have finished it: its later gates count nothing.
        if (racer.Finished())
            break;
    }
    // When one step passes several gates, prevTrackpoint becomes the gate held before the step,
    // not the last but one passed.
    if (next != racer.trackpoint) {
        racer.resetTrackpoint = next;
        racer.prevTrackpoint = racer.trackpoint;
        racer.trackpoint = next;
    }
}

void RaceProgress::OnLapUpdate(int slot, int lapNum, std::int32_t lapMs)
{
    RacerProgress* racer = Find(slot);
    if (!racer) {
        const std::uint32_t bit = 1u << (unsigned(slot) & 31u);
        if ((emptyLapLogged & bit) == 0) {
            emptyLapLogged |= bit;
            LogError("received lap update for empty slot; slotNum=%d", slot);
        }
        return;
    }
    // The other racers' laps are counted from their own gates; a relayed one would count twice.
    if (slot != localSlot)
        return;
    LapCompleted(slot, lapNum, lapMs);
}

// The pointer to the racer is held across the events, so their handlers must not add or remove
// racers.
void RaceProgress::LapCompleted(int slot, int lapNum, std::int32_t lapMs)
{
    RacerProgress* racer = Find(slot);
    if (!racer)
        return;
    if (racer->lap == lapNum)
        LogInfo("Car[%d]: Completed lap #%d; time=%d", slot, lapNum, lapMs);
    else
        LogError("Car[%d]: received odd lap update; currentLap=%d lapNum=%d", slot, racer->lap, lapNum);
    racer->totalTime += lapMs;
    racer->lastLap = lapMs;
    ++racer->lap;
    // Derived from the summed lap times, replacing the time TrackProgress set, so that lap starts
    // and total time cannot drift apart.
    racer->lapStart = raceStart + racer->totalTime;
    if (events)
        events->OnLapCompleted(slot, lapNum, lapMs);
    if (lapNum >= lapCount) {
        // A finishTime of 0 means still racing, hence the minimum of 1. It must be set before
        // TeamFinished tests it below.
        racer->finishTime = std::max<std::int32_t>(racer->totalTime, 1);
        if (teamCount > 1)
            ScoreTeams(slot, lapNum);
        const RacerProgress* local = Find(localSlot);
        // In a team game the last team-mate to finish sets this off, whoever it is, and the wait
        // runs from that racer's total: a start at 10000 and a total of 180000 give a deadline of
        // 205000.
        const bool localTeam = local && (teamCount <= 1 ? slot == localSlot : racer->team == local->team);
        if (localTeam && local->Finished() && !localFinished && !ended &&
            (teamCount <= 1 || TeamFinished(local->team))) {
            localFinished = true;
            finishDeadline = raceStart + racer->totalTime + kRaceFinishWaitMs;
            if (events)
                events->OnLocalFinished(finishDeadline);
        }
        if (events)
            events->OnRacerFinished(slot);
    }
    if (racer->bestLap == 0 || lapMs < racer->bestLap)
        racer->bestLap = lapMs;
    const int place = board.Enter(lapMs, slot, slot == viewSlot);
    if (place >= 0 && events)
        events->OnBestLap(place, lapMs, slot);
}

bool RaceProgress::TeamFinished(int team) const
{
    for (const RacerProgress& racer : racers)
        if (racer.team == team && !racer.Finished())
            return false;
    return true;
}

// Counts the racers that have completed lap lapNum, using the ranks left by the last
// UpdateRanking. For the racer finishing right now totalTime is read in place of finishTime.
void RaceProgress::ScoreTeams(int slot, int lapNum)
{
    const RacerProgress* local = Find(localSlot);
    const int ownTeam = local ? local->team : -1;
    int own = 0;
    int other = 0;
    for (const RacerProgress& racer : racers) {
        if (racer.lap <= lapNum)
            continue;
        const int place = racer.rank;
        std::int32_t gap = 2147483647;
        if (place > 0) {
            for (const RacerProgress& behind : racers) {
                if (behind.rank == place + 1 && behind.lap > lapNum) {
                    const std::int32_t mine = racer.slot == slot ? racer.totalTime : racer.finishTime;
                    const std::int32_t theirs = behind.slot == slot ? behind.totalTime : behind.finishTime;
                    gap = theirs - mine;
                }
            }
        }
        (racer.team == ownTeam ? own : other) += TeamPoint(place + 1, gap);
    }
    if (events)
        events->OnTeamScore(other, own, slot == localSlot);
}

void RaceProgress::ShowGaps(RacerProgress& racer, std::int32_t t, bool show)
{
    if (racer.checkpoints < 0 || racer.checkpoints >= int(timing.size()))
        return;
    Timing& entry = timing[std::size_t(racer.checkpoints)];
    if (entry.leaderTime == 0) {
        LogInfo("Car[%d]: current leader: %dms", racer.slot, t);
        entry.leaderTime = t;
    }
    const bool local = racer.slot == localSlot;
    // Once the local racer has passed, other times are no longer taken, so lastOtherTime stays
    // that of the racer just in front.
    if (local)
        entry.myTime = t;
    else if (entry.myTime == 0)
        entry.lastOtherTime = std::max(entry.lastOtherTime, t);
    if (show && racer.slot == viewSlot && entry.leaderTime < t) {
        const std::int32_t diff = t - entry.leaderTime;
        LogInfo("Car[%d]: leader difference: %dms", racer.slot, diff);
        if (events) {
            events->OnGap("behind_leader", float(diff) * 0.001f);
            events->OnGap("behind_fore", float(t - entry.lastOtherTime) * 0.001f);
        }
    }
    if (!local && entry.myTime != 0 && !entry.followerShown) {
        // Marked even when show is false, so only the first racer after the local one can count as
        // the follower.
        entry.followerShown = true;
        if (show) {
            const std::int32_t diff = t - entry.myTime;
            LogInfo("Car[%d]: follower difference: %dms", racer.slot, diff);
            if (events)
                events->OnGap("ahead_back", float(diff) * 0.001f);
        }
    }
}

// An insertion sort: a racer goes before the first one it beats, so ties keep the order of racers.
// Only a result above 0 is used, because CompareRacers also gives 0 where b is nearer the next
// gate.
void RaceProgress::UpdateRanking()
{
    if (ended)
        return;
    std::vector<int>& sorted = sortScratch;
    sorted.clear();
    for (int i = 0; i < int(racers.size()); ++i) {
        auto at = sorted.begin();
        for (; at != sorted.end(); ++at)
            if (CompareRacers(racers[std::size_t(i)], racers[std::size_t(*at)]) > 0)
                break;
        sorted.insert(at, i);
    }
    // The two vectors trade buffers, so both keep their capacity for the next frame.
    order.swap(sorted);
    for (int p = 0; p < int(order.size()); ++p) {
        RacerProgress& racer = racers[std::size_t(order[std::size_t(p)])];
        const bool improved = racer.rank > p;
        const bool changed = racer.rank != p;
        racer.rank = p;
        if (changed && events)
            events->OnRank(racer.slot, p, improved);
    }
}

// The plane distance is negative before a gate, so at a fork the least value belongs to the gate
// farthest ahead; start caps the result and is returned when no gate is valid.
float RaceProgress::PlaneDistanceToNext(const Vector3& position, int gate, float start) const
{
    float least = start;
    if (!set || gate < 0 || gate >= set->GetCount())
        return least;
    for (int next : set->GetGate(gate)->nexts)
        if (next >= 0 && next < set->GetCount())
            least = std::min(least, set->GetGate(next)->plane.Distance(position));
    return least;
}

int RaceProgress::CompareRacers(const RacerProgress& a, const RacerProgress& b) const
{
    if (a.Finished() && (!b.Finished() || a.finishTime < b.finishTime))
        return 1;
    if (b.Finished() && (!a.Finished() || b.finishTime < a.finishTime))
        return -1;
    if (a.lap != b.lap)
        return a.lap > b.lap ? 1 : -1;
    if (a.checkpoints != b.checkpoints)
        return a.checkpoints > b.checkpoints ? 1 : -1;
    if (a.sinceCheckpoint != b.sinceCheckpoint)
        return a.sinceCheckpoint > b.sinceCheckpoint ? 1 : -1;
    // Both racers are measured against the gates after a's, so that the figures compare: a at -12
    // m and b at -30 m puts a ahead.
    const float aLeast = PlaneDistanceToNext(a.position, a.trackpoint, 1.0f);
    const float bLeast = PlaneDistanceToNext(b.position, a.trackpoint, 1.0f);
    return bLeast < aLeast ? 1 : 0;
}

// The non-empty test matters even without gates, because DistanceToGo reads the first entry as the
// lap length.
bool RaceProgress::HasDistances() const
{
    return set && !set->gateDistances.empty() && int(set->gateDistances.size()) >= set->GetCount();
}

// The first entry is the lap length. With 4000 there, 1000 at the next gate and the car 30 m
// before its plane, 4000 - 1000 + 30 leaves 3030 m. When gate 0 is next, only the distance to its
// plane remains.
float RaceProgress::DistanceToLapEnd(const RacerProgress& racer) const
{
    if (!HasDistances()) {
        if (!distancesLogged) {
            distancesLogged = true;
            LogError("RaceProgress: the course gives no gate distances; the handicaps are off");
        }
        return 0.0f;
    }
    const std::vector<float>& d = set->gateDistances;
    const int gate = racer.trackpoint;
    if (gate < 0 || gate >= set->GetCount())
        return 0.0f;
    const Trackpoint* current = set->GetGate(gate);
    if (current->nexts.empty() || current->nexts.front() < 0 || current->nexts.front() >= set->GetCount())
        return d[0] - d[std::size_t(gate)];
    const int next = current->nexts.front();
    return d[0] - d[std::size_t(next)] - set->GetGate(next)->plane.Distance(racer.position);
}

// In lap 2 of 3, with laps of 4000 m and 3030 m left in this one, the result is 7030 m.
float RaceProgress::DistanceToGo(const RacerProgress& racer) const
{
    const float lapLength = HasDistances() ? set->gateDistances[0] : 0.0f;
    return float(lapCount - racer.lap) * lapLength + DistanceToLapEnd(racer);
}

// stuckSet and stuckSince are one pair for the whole race, so the check has to follow a single
// racer.
void RaceProgress::CheckWrongWay(RacerProgress& racer, std::int32_t t)
{
    if (racer.Finished() || racer.ghost || !set || racer.trackpoint < 0 || racer.trackpoint >= set->GetCount())
        return;
    const Trackpoint* gate = set->GetGate(racer.trackpoint);
    const float speed = racer.velocity.Length();
    bool wrong = false;
    if (speed > kWrongWaySpeed) {
        // The lower bound on the direction's length prevents a division by zero, and the clamp
        // keeps rounding from pushing the cosine outside the range of acos, which would give NaN.
        const float cosine = Vector3::Dot(racer.velocity, gate->direction) / (speed * std::max(gate->direction.Length(), 1e-6f));
        const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
        // At 120 degrees the cosine is -0.5; anything further from the gate's direction counts as
        // wrong. At a closing gate every direction does.
        wrong = angle >= kWrongWayAngle || gate->closing;
    }
    if (wrong) {
        if (!stuckSet) {
            stuckSet = true;
            stuckSince = t;
            if (events)
                events->OnWrongWay(true);
            return;
        }
        bool behindPrevious = false;
        if (racer.prevTrackpoint >= 0 && racer.prevTrackpoint < set->GetCount()) {
            const Trackpoint* prev = set->GetGate(racer.prevTrackpoint);
            behindPrevious = Vector3::DistanceSquared(racer.position, prev->centre) < prev->halfWidthSquared &&
                             prev->plane.Distance(racer.position) < 0.0f;
        }
        // A hint shown at 20000 leads to a reset from 25000 on; a car back behind its previous
        // gate and near that gate's centre does not wait.
        if (t - stuckSince < kWrongWayResetMs && !behindPrevious)
            return;
        if (racer.slot == localSlot) {
            // Progress steps back too, so the car is not put down at the closing gate and tracking
            // resumes from the one before.
            if (gate->closing && racer.prevTrackpoint >= 0) {
                racer.trackpoint = racer.prevTrackpoint;
                racer.resetTrackpoint = racer.trackpoint;
            }
            if (events)
                events->OnResetCar(racer.slot, racer.resetTrackpoint);
        }
        return;
    }
    if (!stuckSet)
        return;
    stuckSet = false;
    stuckSince = 0;
    if (events)
        events->OnWrongWay(false);
}

// Reports a change once and remembers it in the racer, not in this object, so the caller must act
// on the result when it comes.
int RaceProgress::PitGhostChange(RacerProgress& racer) const
{
    if (!set || racer.trackpoint < 0 || racer.trackpoint >= set->GetCount())
        return 0;
    const bool pit = set->GetGate(racer.trackpoint)->pit;
    if (pit && !racer.inPitLane) {
        racer.inPitLane = true;
        return 1;
    }
    if (!pit && racer.inPitLane) {
        racer.inPitLane = false;
        return -1;
    }
    return 0;
}
