// A replay of arbitrary bytes through what the replay scene does with it before drawing: read from
// memory, users put in slot order, the checks (they refuse without a course catalogue, and must
// say so once), then the race rebuilt from the records over a square loop of gates made in
// memory, a crop and the rebuild again, and the viewer's clock run over it at every speed. Nothing
// may read outside the frame table, divide by zero into a wild frame index, or leave a rank
// outside the racing users.

#include "core/Log.h"
#include "course/Trackpoint.h"
#include "game/ReplayPlayback.h"
#include "game/ReplayRebuild.h"
#include "render/Node.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Quiet : public LogHandler {
public:
    Quiet() : LogHandler(0) {}
    void Write(int, const char*, int, const char*) override {}
};

Locator Gate(int k, const Vector3& position, const Vector3& forward)
{
    const Vector3 y = forward.Normalized();
    const Vector3 x = Vector3::Cross(y, Vector3(0, 0, 1)).Normalized();
    Locator locator;
    locator.name = "trackpoint" + std::to_string(k + 1);
    locator.transform = Matrix4::Identity();
    locator.transform.SetColumn(0, x);
    locator.transform.SetColumn(1, y);
    locator.transform.SetColumn(2, Vector3::Cross(x, y));
    locator.transform.SetTranslation(position);
    locator.inverse = locator.transform.InverseAffine();
    locator.attributes = {"20", "20", k == 0 ? "1" : "0", "0", "0", "trackpoint" + std::to_string((k + 1) % 4 + 1)};
    return locator;
}

const TrackpointSet& Gates()
{
    static Node node;
    static TrackpointSet set;
    if (set.GetCount() == 0) {
        const Vector3 corners[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
        std::vector<Locator> locators;
        for (int k = 0; k < 4; ++k)
            locators.push_back(Gate(k, (corners[k] + corners[(k + 1) % 4]) * 0.5f, corners[(k + 1) % 4] - corners[k]));
        node.SetLocators(locators);
        set.Load(node, "trackpoint", GateMaterials{});
    }
    return set;
}

void CheckRebuild(const ReplayData& replay, const std::vector<CarStateRecord>& states, int frames,
                  const ReplayRaceResults& results)
{
    const int users = int(replay.users.size());
    const int racing = std::max(0, std::min(replay.info.carCount, users));
    if (int(results.bestLaps.size()) != frames || int(results.users.size()) != users)
        std::abort();
    for (int f = 0; f < frames; ++f)
        for (int u = 0; u < users; ++u) {
            const CarStateRecord& s = states[std::size_t(f) * std::size_t(users) + std::size_t(u)];
            if (s.flags & kRecordAbsent)
                continue;
            if (s.eventCode < 1 || s.raceValue < 0 || s.bestLap < 0)
                std::abort();
            if (u < racing && (s.rank < 0 || s.rank >= racing))
                std::abort();
        }
    for (const ReplayUserResult& r : results.users)
        if (r.rank < 0 || r.rank >= std::max(users, 1))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The refusals' log lines are formatted (their arguments come from the input) and dropped.
    // The handler is the logger's until exit, when it is handed back: left to the logger's own
    // static end it would be lost and read as a leak, a false crash at the end of every run.
    static bool quiet = (AddLogHandler(new Quiet), std::atexit(RemoveLogHandlers), true);
    (void)quiet;
    ReplayData replay;
    if (!ReadReplayFromMemory(replay, data, size))
        return 0;
    SortReplayUsersBySlot(replay);
    if (CheckReplayForPlayback(replay, "fuzz"))
        std::abort();   // no course is catalogued here
    const int users = int(replay.users.size());
    if (users < 1 || users > kMaxReplayViewUsers)
        return 0;
    int frames = int(replay.states.size() / std::size_t(users));
    ReplayRebuildInput input;
    input.forward = &Gates();
    input.reverse = &Gates();
    ReplayRaceResults results;
    RebuildReplayRace(replay.info, replay.users, replay.states, frames, input, results);
    CheckRebuild(replay, replay.states, frames, results);

    std::int32_t raceStart = replay.info.field67Value;
    if (CropReplayFrames(replay.states, users, frames, 0.25f, 0.75f, raceStart, replay.info.interval)) {
        if (frames < 2 || replay.states.size() != std::size_t(frames) * std::size_t(users) || raceStart < 0)
            std::abort();
        RebuildReplayRace(replay.info, replay.users, replay.states, frames, input, results);
        CheckRebuild(replay, replay.states, frames, results);
    }

    ReplayClock clock;
    clock.SetReplay(frames, replay.info.interval);
    clock.SetLoop((size & 1) != 0);
    for (int step = kMinReplaySpeedStep; step <= kMaxReplaySpeedStep; ++step) {
        clock.SetSpeedStep(step);
        for (int i = 0; i < 8; ++i) {
            clock.Advance(i * 137, false);
            const ReplayFramePair pair = clock.Frames();
            if (pair.first < 0 || pair.next < pair.first || (frames > 0 && pair.next >= frames) ||
                !(pair.fraction >= 0.0f && pair.fraction < 1.0f) || !(clock.GetPosition() >= 0.0f) ||
                !(clock.GetPosition() <= 1.0f))
                std::abort();
        }
    }
    clock.SetTimeFactor(-16.0f);
    clock.SeekSeconds(float(size));
    clock.Advance(1000, false);
    if (!(clock.GetPosition() >= 0.0f && clock.GetPosition() <= 1.0f))
        std::abort();
    return 0;
}
