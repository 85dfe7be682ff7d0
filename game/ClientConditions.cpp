/*
 * Tracks which data-defined conditions a racer has met during a run. LoadClientConditions turns
 * each data entry into an object of the class for its kind, which parses its own parameters.
 * ResetClientConditions starts a run; EvaluateClientConditions then tests pending objects against
 * the racer's state, while drift conditions complete only through EvaluateDriftConditions, which
 * receives points. Either path marks a condition done, reports its id if asked, and skips it until
 * the next reset. The shared list owns the objects, so loading or clearing invalidates pointers to
 * them.
 */
#include "game/ClientConditions.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "net/Network.h"
#include "render/Material.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr int kMaxConditionId = 255;   // the report carries the id in one byte

// An entry's position here becomes the condition's type, so the order must match the constants
// that MakeCondition switches on.
constexpr const char* kConditionTypes[kConditionTypeCount] = {
    "keepSpeed", "trackpointSpeed", "offSurface", "useBrake", "outOfRange", "reachSpeed", "drift", "lifespan",
};

std::vector<std::unique_ptr<ConditionDesc>> gConditions;

// km/h to m/s in double precision, stored as float.
float KmhToMs(float kmh)
{
    // 72 km/h becomes 20 m/s. A negative input stays negative, so Parse can still spot a missing
    // speed after conversion.
    return static_cast<float>(static_cast<double>(kmh) * 1000.0 / 3600.0);
}

// The display text of the kind's key ("%s" takes "" or "_not") formatted with values.
template <typename... Args>
int DescribeWith(char16_t* buffer, std::size_t capacity, const char* pattern, bool positive, Args... values)
{
    // With positive false, the keepSpeed pattern looks up "str_cond_keepSpeed_not". The values
    // must match that string's placeholders in order and type; a missing string produces empty
    // text.
    const char16_t* format = LookupStringf(pattern, positive ? "" : "_not");
    return SafeSwprintf(buffer, capacity, format ? format : u"", values...);
}

// Met when speed stays at or above a limit for a whole duration. With speed 72 and duration 3, a
// racer first seen at 20 m/s at 5000 ms succeeds at 8000 ms, provided no call in between sees a
// lower speed.
class KeepSpeedCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode& node) override
    {
        speedKmh = node.GetFloat("speed", -1.0f);
        speedMs = KmhToMs(speedKmh);
        if (speedMs < 0.0f) {
            LogError("no speed condition for keepSpeed");
            return false;
        }
        durationS = node.GetFloat("duration", -1.0f);
        // A missing duration of -1 becomes -1000 ms and fails the check below. Fractions of a
        // millisecond are cut off.
        durationMs = static_cast<std::int32_t>(durationS * 1000.0f);
        if (durationMs < 0) {
            LogError("no duration condition for keepSpeed");
            return false;
        }
        return true;
    }
    void Reset(int) override { startMs = 0; }
    bool Test(std::uint32_t nowMs, const ConditionRacer& racer, int, const ConditionRacer* const*,
              const std::vector<int>&) override
    {
        if (racer.speed < speedMs) {
            startMs = 0;
            return false;
        }
        // The first fast sample only starts the timer, so even a zero duration needs two calls. A
        // start at nowMs 0 looks like the idle marker, and the timer then starts on the next call
        // instead.
        if (startMs == 0) {
            startMs = nowMs;
            return false;
        }
        // Unsigned subtraction keeps the elapsed time right when the counter wraps: from
        // 0xFFFFFF00 to 0x100 is 512 ms.
        return static_cast<std::int32_t>(nowMs - startMs) >= durationMs;
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        return DescribeWith(buffer, capacity, "str_cond_keepSpeed%s", positive, double(durationS), double(speedKmh));
    }

private:
    float speedKmh = -1.0f;
    float speedMs = -1.0f;
    float durationS = -1.0f;
    std::int32_t durationMs = -1;
    std::uint32_t startMs = 0;   // 0: not running
};

// Met when the racer is at or above the speed in a call whose passed gates include the chosen
// trackpoint, on the chosen course only.
class TrackpointSpeedCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode& node) override
    {
        courseId = IdCatalog::IdOf("course", node.GetString("course", ""));
        if (courseId < 0) {
            LogError("invalid course condition for trackpointSpeed");
            return false;
        }
        trackpoint = node.GetInt("trackpoint", -1);
        if (trackpoint < 0) {
            LogError("invalid trackpoint condition for trackpointSpeed");
            return false;
        }
        speedMs = KmhToMs(node.GetFloat("speed", -1.0f));
        if (speedMs < 0.0f) {
            LogError("invalid speed condition for trackpointSpeed");
            return false;
        }
        return true;
    }
    // Until a reset names this condition's course, armed stays false and Test cannot succeed.
    void Reset(int runCourseId) override { armed = courseId == runCourseId; }
    bool Test(std::uint32_t, const ConditionRacer& racer, int, const ConditionRacer* const*,
              const std::vector<int>& passedGates) override
    {
        if (!armed || racer.speed < speedMs)
            return false;
        for (int gate : passedGates)
            if (gate == trackpoint)
                return true;
        return false;
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        return DescribeWith(buffer, capacity, "str_cond_trackpointSpeed%s", positive, double(speedMs));
    }

private:
    int courseId = -1;
    int trackpoint = -1;
    float speedMs = -1.0f;
    bool armed = false;
};

// Met when at least kOffSurfaceWheels wheels are on surfaces outside the valid list in the same
// call.
class OffSurfaceCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode& node) override
    {
        const DataNode* list = node.Find("validSurfaces");
        if (!list) {
            LogError("offSurface quest condition missing 'validSurfaces'");
            return false;
        }
        for (const DataNode* surface = list->FirstChild(); surface; surface = surface->Next()) {
            const int typeOf = SurfaceTypeFromName(surface->Name());
            if (typeOf <= 0) {
                LogError("offSurface quest condition has invalid surface type; id=%d surface=%s", id, surface->Name());
                return false;
            }
            // Types 1 and 3 give mask 10, binary 1010. A list without entries leaves the mask 0,
            // so each type from 1 to 31 then counts as off.
            mask |= 1u << typeOf;
        }
        return true;
    }
    bool Test(std::uint32_t, const ConditionRacer& racer, int, const ConditionRacer* const*,
              const std::vector<int>&) override
    {
        int off = 0;
        for (int surface : racer.wheelSurface) {
            // Types outside 1..31 count neither as on nor as off. The range test must come before
            // the shift, and the increment last, so that off grows only for wheels that fail the
            // mask.
            if (surface > 0 && surface < 32 && (mask & (1u << surface)) == 0 && ++off >= kOffSurfaceWheels)
                return true;
        }
        return false;
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        return DescribeWith(buffer, capacity, "str_cond_offSurface%s", positive);
    }

private:
    std::uint32_t mask = 0;   // bit per valid surface type
};

// Met by a single sample with the brake strictly above the threshold; there are no parameters to
// parse.
class UseBrakeCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode&) override { return true; }
    bool Test(std::uint32_t, const ConditionRacer& racer, int, const ConditionRacer* const*,
              const std::vector<int>&) override
    {
        return racer.brake > kUseBrakeThreshold;
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        return DescribeWith(buffer, capacity, "str_cond_useBrake%s", positive);
    }
};

// Judges the whole field, not the racer passed in: met when two racers in neighbouring ranks are
// further apart than the distance. With a limit of 100, two successive gaps of 60 m do not meet
// it, though first and third may be 120 m apart.
class OutOfRangeCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode& node) override
    {
        distance = node.GetFloat("distance", 100.0f);
        // Squared once so that Test needs no square root: a limit of 100 gives 10000, which a gap
        // of 120 m exceeds with 14400.
        distanceSq = distance * distance;
        return true;
    }
    bool Test(std::uint32_t, const ConditionRacer&, int racerCount, const ConditionRacer* const* racers,
              const std::vector<int>&) override
    {
        if (!racers || racerCount < 2)
            return false;
        // Sorts the racers by rank, counted from 0, since the input may come in any order. Null
        // entries and ranks outside the table are left out; of two racers sharing a rank, the
        // later one stays.
        const ConditionRacer* byRank[kConditionRankTable] = {};
        for (int i = 0; i < racerCount; ++i)
            if (racers[i] && racers[i]->rank >= 0 && racers[i]->rank < kConditionRankTable)
                byRank[racers[i]->rank] = racers[i];
        for (int i = 1; i < racerCount && i < kConditionRankTable; ++i) {
            // A hole in the ranking ends the test, so pairs behind it are not measured.
            if (!byRank[i - 1] || !byRank[i])
                return false;
            const Vector3 d = byRank[i]->position - byRank[i - 1]->position;
            if (d.x * d.x + d.y * d.y + d.z * d.z > distanceSq)
                return true;
        }
        return false;
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        return DescribeWith(buffer, capacity, "str_cond_outOfRange%s", positive, double(distance));
    }

private:
    float distance = 100.0f;   // m
    float distanceSq = 10000.0f;
};

// Takes exactly one limit: maxSpeed is met at or above it, minSpeed at or below it. maxSpeed 180
// needs 50 m/s; minSpeed 36 is met at 10 m/s or less, standing still included.
class ReachSpeedCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode& node) override
    {
        maxKmh = node.GetFloat("maxSpeed", -1.0f);
        minKmh = node.GetFloat("minSpeed", -1.0f);
        maxMs = KmhToMs(maxKmh);
        minMs = KmhToMs(minKmh);
        if (maxKmh < 0.0f && minKmh < 0.0f) {
            LogError("no maxSpeed/minSpeed condition for reachSpeed");
            return false;
        }
        if (maxKmh >= 0.0f && minKmh >= 0.0f) {
            LogError("use one either maxSpeed or minSpeed condition for reachSpeed");
            return false;
        }
        return true;
    }
    bool Test(std::uint32_t, const ConditionRacer& racer, int, const ConditionRacer* const*,
              const std::vector<int>&) override
    {
        // An absent maxSpeed was read as -1 and is negative here too, which selects the minSpeed
        // comparison.
        return maxMs > 0.0f ? racer.speed >= maxMs : racer.speed <= minMs;
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        if (maxMs > 0.0f)
            return DescribeWith(buffer, capacity, "str_cond_reachMaxSpeed%s", positive, double(maxKmh));
        return DescribeWith(buffer, capacity, "str_cond_reachMinSpeed%s", positive, double(minKmh));
    }

private:
    float maxKmh = -1.0f, maxMs = -1.0f, minKmh = -1.0f, minMs = -1.0f;
};

class DriftCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode& node) override
    {
        current = node.GetInt("current", -1);
        total = node.GetInt("total", -1);
        if (current >= 0 && total >= 0) {
            LogError("use one either current or total condition for drift");
            return false;
        }
        if (current < 0 && total < 0) {
            LogError("no current/total condition for drift");
            return false;
        }
        return true;
    }
    bool Test(std::uint32_t, const ConditionRacer&, int, const ConditionRacer* const*, const std::vector<int>&) override
    {
        // Keeps the general evaluation from completing a drift condition; points reach it only
        // through TestPoints.
        return false;
    }
    bool TestPoints(int currentPoints, int totalPoints) const
    {
        // The unset side is negative and passes, leaving one real comparison: current 500 fails at
        // 499 points and passes at 500, whatever the total.
        return (current < 0 || current <= currentPoints) && (total < 0 || total <= totalPoints);
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        if (current > 0)
            return DescribeWith(buffer, capacity, "str_cond_currentDrift%s", positive, current);
        return DescribeWith(buffer, capacity, "str_cond_totalDrift%s", positive, total);
    }

private:
    std::int32_t current = -1;
    std::int32_t total = -1;
};

// Met by the distance used up from the car's full lifespan, not by the distance driven since the
// last reset.
class LifespanCondition final : public ConditionDesc {
public:
    using ConditionDesc::ConditionDesc;
    bool Parse(const DataNode& node) override
    {
        distance = node.GetInt("distance", -1);
        if (distance < 0) {
            LogError("no _distance condition for lifespan");
            return false;
        }
        return true;
    }
    bool Test(std::uint32_t, const ConditionRacer& racer, int, const ConditionRacer* const*,
              const std::vector<int>&) override
    {
        // Full minus remaining lifespan, in metres: a car 2.5 km below full gives 2500.
        const auto driven = static_cast<std::int32_t>((kFullLifespanKm - racer.lifespanKm) * 1000.0f);
        return driven >= distance;
    }
    int Describe(char16_t* buffer, std::size_t capacity, bool positive) const override
    {
        return DescribeWith(buffer, capacity, "str_cond_lifespan%s", positive, distance);
    }

private:
    std::int32_t distance = -1;   // m
};

// The type must be a valid index into kConditionTypes. Lifespan is reached through the default, so
// a new kind without its own case would be built as a lifespan condition.
std::unique_ptr<ConditionDesc> MakeCondition(int id, int type)
{
    switch (type) {
    case kConditionKeepSpeed: return std::make_unique<KeepSpeedCondition>(id, type);
    case kConditionTrackpointSpeed: return std::make_unique<TrackpointSpeedCondition>(id, type);
    case kConditionOffSurface: return std::make_unique<OffSurfaceCondition>(id, type);
    case kConditionUseBrake: return std::make_unique<UseBrakeCondition>(id, type);
    case kConditionOutOfRange: return std::make_unique<OutOfRangeCondition>(id, type);
    case kConditionReachSpeed: return std::make_unique<ReachSpeedCondition>(id, type);
    case kConditionDrift: return std::make_unique<DriftCondition>(id, type);
    default: return std::make_unique<LifespanCondition>(id, type);
    }
}

// Sets done whether or not a report is sent. Both evaluators skip done conditions, so each one
// reports at most once between resets. The narrowing cast keeps the id intact because loading
// rejects ids above 255.
void MarkDone(ConditionDesc& condition, bool report)
{
    condition.done = true;
    if (report)
        SendConditionDone(static_cast<std::uint8_t>(condition.id));
}

}  // namespace

bool LoadClientConditions()
{
    ClearClientConditions();
    DataNode* root = GetDataRoot();
    DataNode* list = root ? root->Find("quest.clientConditions") : nullptr;
    if (!list) {
        LogError("Can't find clientConditions.g");
        return false;
    }
    // The first bad entry ends the load with false, but conditions added before it stay in the
    // list.
    for (DataNode* entry = list->FirstChild(); entry; entry = entry->Next()) {
        const long id = std::strtol(entry->Name(), nullptr, 10);
        if (id < 1) {
            LogError("invalid client condition %s", entry->Name());
            return false;
        }
        if (id > kMaxConditionId) {
            LogError("invalid client condition %s; the id does not fit the report", entry->Name());
            return false;
        }
        // Only the first child is read as the kind, and its own children hold the parameters. An
        // entry without children leaves type at -1 and is refused.
        DataNode* kind = entry->FirstChild();
        int type = -1;
        for (int i = 0; kind && i < kConditionTypeCount; ++i)
            if (std::strcmp(kind->Name(), kConditionTypes[i]) == 0)
                type = i;
        if (type < 0) {
            LogError("invalid client condition %s; type=%s", entry->Name(), kind ? kind->Name() : "");
            return false;
        }
        std::unique_ptr<ConditionDesc> condition = MakeCondition(static_cast<int>(id), type);
        // Parsing before the push keeps a rejected condition out of the list; the unique_ptr frees
        // it on return.
        if (!condition->Parse(*kind))
            return false;
        gConditions.push_back(std::move(condition));
    }
    return true;
}

void ClearClientConditions()
{
    gConditions.clear();
}

const std::vector<std::unique_ptr<ConditionDesc>>& GetClientConditions()
{
    return gConditions;
}

// Call before each run with its course. Clearing done lets conditions complete and report again,
// keepSpeed drops its timer, and trackpointSpeed arms itself only if the course matches.
void ResetClientConditions(int courseId)
{
    for (auto& condition : gConditions) {
        condition->done = false;
        condition->Reset(courseId);
    }
}

// Returns true only if something completed during this call. There is no early exit after a
// success, because keepSpeed must see each sample to time itself.
bool EvaluateClientConditions(std::uint32_t nowMs, const ConditionRacer& racer, int racerCount,
                              const ConditionRacer* const* racers, const std::vector<int>& passedGates,
                              bool report)
{
    bool any = false;
    for (auto& condition : gConditions) {
        if (condition->done || !condition->Test(nowMs, racer, racerCount, racers, passedGates))
            continue;
        MarkDone(*condition, report);
        any = true;
    }
    return any;
}

bool EvaluateDriftConditions(int currentPoints, int totalPoints, bool report)
{
    bool any = false;
    for (auto& condition : gConditions) {
        if (condition->done || condition->type != kConditionDrift)
            continue;
        // The type check above makes this cast valid, since MakeCondition builds a DriftCondition
        // for that type.
        if (!static_cast<const DriftCondition&>(*condition).TestPoints(currentPoints, totalPoints))
            continue;
        MarkDone(*condition, report);
        any = true;
    }
    return any;
}

// False for an unknown id as well as a pending condition; with duplicate ids the first one
// answers.
bool IsClientConditionDone(int id)
{
    for (const auto& condition : gConditions)
        if (condition->id == id)
            return condition->done;
    return false;
}

// The buffer is left untouched when no condition has the id, so callers must give it valid text
// beforehand. With duplicate ids the search goes on, and the last one's text remains.
void DescribeClientCondition(char16_t* buffer, std::size_t capacity, int id, bool positive, bool withStatus)
{
    for (const auto& condition : gConditions) {
        if (condition->id != id)
            continue;
        condition->Describe(buffer, capacity, positive);
        if (withStatus && condition->done) {
            // Meeting a condition that was described in the negative means failure, so positive
            // also picks the status text. It is appended, so it has to follow Describe.
            const char16_t* status = LookupString(positive ? "str_cond_complete" : "str_cond_fail");
            SafeWcscat(buffer, capacity, status ? status : u"");
        }
    }
}
