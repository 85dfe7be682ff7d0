// Reference lines from a replay of arbitrary bytes: whatever the reader accepts, extracting every
// lap and the base line and preparing them must keep every point finite and inside the line's
// limits, and the nearest-point search inside the line.

#include "car/CarPhysicsParams.h"
#include "car/Replay.h"
#include "car/ReferenceLine.h"
#include "tools/carsupport/SampleCar.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const ReferenceLine& line)
{
    for (const ReferencePoint& p : line) {
        if (!(p.targetSpeed >= kLineMinSpeed && p.targetSpeed <= kLineMaxSpeed) || std::isnan(p.radius))
            std::abort();
    }
    const std::size_t nearest = FindNearestLinePoint(line, Vector3{0.0f, 0.0f, 0.0f});
    if (line.size() >= 2 ? nearest > line.size() - 2 : nearest != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CarPhysicsParams params = [] {
        CarPhysicsParams p;
        BuildSampleCarParams(p);
        return p;
    }();
    ReplayData replay;
    if (!ReadReplayFromMemory(replay, data, size))
        return 0;
    const LineLimits limits = ComputeLineLimits(params, 1.0f, 1.0f, 1.0f);
    ReferenceLine line;
    int slots = 0;
    for (int lap = 0; lap < 100 && slots < 5; ++lap) {
        if (!ExtractLapLine(replay, lap, line))
            continue;
        ++slots;
        PrepareReferenceLine(line, limits, nullptr, lap == 0);
        Check(line);
    }
    ReferenceLine base;
    const std::size_t pitLap = ExtractBaseLine(replay, base);
    if (pitLap > base.size())
        std::abort();
    PrepareReferenceLine(base, limits, nullptr, false);
    Check(base);
    return 0;
}
