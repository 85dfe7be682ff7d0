/*
 * Keeps the turn order, results and ranking of the contest, with the caller supplying wheel
 * positions, contacts and time. OnJumpGate arms a racer; a landing, contact or expiry disarms it
 * and fills an outcome for the caller to send. Nothing is scored at that point: OnResult stores
 * the distance, ranks the racers and starts the timer that NextJumper counts down before moving
 * turnIndex on. Racers are looked up by slot, while turnIndex and the ranking hold positions in
 * the racer list, so removing a racer has to bring both up to date.
 */
#include "game/JumpContest.h"

#include "core/Log.h"

#include <algorithm>

void JumpContest::Setup(std::vector<Jumper> value, int local, std::int32_t expire, const JumpPlane& gate)
{
    racers = std::move(value);
    localSlot = local;
    expireMs = expire;
    plane = gate;
    turnIndex = 0;
    turnTimer = 0;
    resultReceived = false;
    turnOver = false;
    // A contest without racers is finished from the start, so NextJumper does not wait for a
    // result that cannot come.
    finished = racers.empty();
    order.clear();
    UpdateRanking();
}

Jumper* JumpContest::FindMutable(int slot)
{
    for (Jumper& racer : racers)
        if (racer.slot == slot)
            return &racer;
    return nullptr;
}

const Jumper* JumpContest::Find(int slot) const
{
    for (const Jumper& racer : racers)
        if (racer.slot == slot)
            return &racer;
    return nullptr;
}

int JumpContest::CurrentSlot() const
{
    return turnIndex >= 0 && turnIndex < int(racers.size()) ? racers[std::size_t(turnIndex)].slot : -1;
}

void JumpContest::OnJumpGate(int slot)
{
    if (Jumper* racer = FindMutable(slot))
        racer->pastJumpGate = true;
}

bool JumpContest::MeasureLanding(const Vector3* wheels, const bool* touching, int count, JumpOutcome& out)
{
    const int measured = Measured();
    Jumper* racer = FindMutable(measured);
    if (!racer || !racer->pastJumpGate)
        return false;
    // Starting from 0 drops wheels behind the plane: with touching wheels at -0.5 and 3.2 m and a
    // lifted one at 3.9 m, the result is 3.2.
    float d = 0.0f;
    for (int w = 0; w < count; ++w)
        if (touching[w])
            d = std::max(d, plane.Distance(wheels[w]));
    if (d <= 0.0f)
        return false;
    // Disarming here makes a jump measure once; later landings and contacts find the flag down.
    racer->pastJumpGate = false;
    out = JumpOutcome{measured, false, false, d};
    return true;
}

bool JumpContest::CheckJumpContact(int slot, const Vector3& at, JumpOutcome& out)
{
    // An observer's Measured() is -1, so a negative slot is refused before it could match.
    if (slot < 0 || slot != Measured())
        return false;
    Jumper* racer = FindMutable(slot);
    if (!racer || !racer->pastJumpGate)
        return false;
    racer->pastJumpGate = false;
    out = JumpOutcome{slot, false, false, plane.Distance(at)};
    return true;
}

std::int32_t JumpContest::CheckExpiry(std::int32_t elapsedMs, JumpOutcome& out, bool& expiredNow)
{
    expiredNow = false;
    const std::int32_t left = std::max(expireMs - elapsedMs, 0);
    const int measured = Measured();
    // CurrentSlot() and an observer's localSlot can both be -1, hence the separate test for a
    // negative slot.
    if (resultReceived || CurrentSlot() != measured || measured < 0)
        return left;
    Jumper* racer = FindMutable(measured);
    if (racer && !racer->expired && elapsedMs >= expireMs) {
        // The flag makes the expiry report once; further calls before the result just return 0.
        racer->expired = true;
        racer->pastJumpGate = false;
        out = JumpOutcome{measured, true, false, kJumpExpiredDistance};
        expiredNow = true;
    }
    return left;
}

bool JumpContest::OnResult(const JumpOutcome& result)
{
    Jumper* racer = FindMutable(result.slot);
    if (!racer) {
        LogError("Received OnJumpResult for bad slotNum=%d", result.slot);
        return false;
    }
    racer->expired = result.expired;
    racer->collision = result.collision;
    racer->distance = result.distance;
    racer->pastJumpGate = false;
    racer->hasResult = true;
    UpdateRanking();
    resultReceived = true;
    turnOver = true;
    turnTimer = kJumpTurnOverMs;
    return true;
}

JumpTurn JumpContest::NextJumper(std::int32_t frameMs)
{
    if (finished || !turnOver)
        return JumpTurn::Stay;
    // At 16 ms a frame, 2000 ms runs out on the 125th call, when the timer reaches 0.
    turnTimer -= frameMs;
    if (turnTimer >= 1)
        return JumpTurn::Stay;
    turnOver = false;
    resultReceived = false;
    if (turnIndex + 1 >= int(racers.size())) {
        finished = true;
        return JumpTurn::Finished;
    }
    ++turnIndex;
    return JumpTurn::Next;
}

JumpTurn JumpContest::OnJumperLeft(int slot)
{
    int index = -1;
    for (int i = 0; i < int(racers.size()); ++i)
        if (racers[std::size_t(i)].slot == slot)
            index = i;
    if (index < 0 || finished)
        return JumpTurn::Stay;
    racers.erase(racers.begin() + index);
    order.clear();
    UpdateRanking();
    // With turnIndex 2 and the racer at 0 gone, index 1 now names the same jumper.
    if (index < turnIndex) {
        // The list shrinks before the current jumper: it keeps its turn.
        --turnIndex;
        return JumpTurn::Stay;
    }
    if (index > turnIndex)
        return JumpTurn::Stay;   // the current jumper goes on; the turn change finds the end
    // The jumper itself left: the next one, now at its place, jumps.
    turnOver = false;
    resultReceived = false;
    if (turnIndex >= int(racers.size())) {
        finished = true;
        return JumpTurn::Finished;
    }
    return JumpTurn::Next;
}

void JumpContest::UpdateRanking()
{
    std::vector<int> next(racers.size());
    for (std::size_t i = 0; i < next.size(); ++i)
        next[i] = int(i);
    // Slots 0 to 3 with 41.0 m, 38.5 m, 41.0 m in a weaker car and -1.0 rank as 2, 0, 1, 3. The
    // slot settles what distance and power leave equal.
    std::stable_sort(next.begin(), next.end(), [this](int ia, int ib) {
        const Jumper& a = racers[std::size_t(ia)];
        const Jumper& b = racers[std::size_t(ib)];
        const bool aValid = a.distance >= 0.0f;
        const bool bValid = b.distance >= 0.0f;
        if (aValid != bValid)
            return aValid;
        if (!aValid)
            return a.slot < b.slot;
        if (a.distance != b.distance)
            return a.distance > b.distance;
        if (a.maxPower != b.maxPower)
            return a.maxPower < b.maxPower;
        return a.slot < b.slot;
    });
    for (std::size_t p = 0; p < next.size(); ++p) {
        Jumper& racer = racers[std::size_t(next[p])];
        // The old rank is compared before it is overwritten; the initial -1 does not count as an
        // improvement.
        racer.improved = racer.rank > int(p);
        racer.rank = int(p);
    }
    order = std::move(next);
}
