// The race's frame measures for a developer: with "raceProfileFrames" above 0 the race, once it
// has raced a moment, has the frame profiler take two runs of that many frames each (the overlay
// stays as it was) and logs each once:
//
//     RacingScene: racing frame times; course=course.harbourLoop cars=8 frames=600 mean_ms=14.20
//         median_ms=13.90 p95_ms=18.00 p99_ms=22.40 worst_ms=25.10 limiter_wait_ms=0.10
//     RacingScene: racing frame times row; depth=1 ms=1.210 name=Scene::Ortho
//     RacingScene: racing frame cpu; frames=600 main_ms=4.90 others_ms=17.20
//     RacingScene: racing frame cpu row; threads=llvmpipe count=2 main=0 ms=16.900
//     RacingScene: frame profile; frames=600 cars=8 mean_ms=14.20 p95_ms=18.00 worst_ms=25.10 gl_waits=1
//     RacingScene: frame profile row; depth=0 ms=3.210 name=Scene::Update
//
// With "raceShotMs" above 0 the race saves its first frame that many milliseconds of race time
// after the start signal, whole, as a screenshot ("RacingScene: screenshot of race time;
// race_ms=8000 at_ms=8012"): two runs' pictures of one moment of the race, whatever their frame
// rates.
//
// The first run times whole frames (one end of a frame to the next, the swap included) as the
// player gets them, the CPU and the rasteriser overlapping; its rows are the CPU's share. In the
// second the drawing sections wait for the GL (gl_waits=1), so the rasteriser's time is theirs
// rather than the swap's; its rows are per frame: a section that only some frames open counts 0
// in the others. The first run also gives what each thread used a frame, the GL driver's own
// threads (a software rasteriser's) among them: a figure the machine's other load moves less
// than a frame's wall time. The race's "frame times" line covers the whole race without the
// profiler.

#include "scenes/race/RacingScene.h"

#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "course/Course.h"
#include "render/FrameProfiler.h"
#include "render/RenderDevice.h"

#include <cstring>

namespace {

// Racing frames let pass before the runs: the first frames after the start still load and
// settle what the countdown did not show.
constexpr int kFrameProfileSettleFrames = 60;
constexpr const char* kLimiterWaitRow = "FrameLimiter::Wait (frame before)";

double RowMs(const FrameAverage& average, const char* name)
{
    for (const FrameAverage::Row& row : average.rows)
        if (row.name && std::strcmp(row.name, name) == 0)
            return row.msPerFrame;
    return 0.0;
}

}  // namespace

void RacingScene::LogThreadTimes(int frames)
{
    if (frameProfileCpu.empty() || frames <= 0)
        return;
    const std::vector<ThreadCpuGroup> groups = GroupThreadCpuTimes(frameProfileCpu, ReadThreadCpuTimes());
    frameProfileCpu.clear();
    double main = 0.0, others = 0.0;
    for (const ThreadCpuGroup& group : groups)
        (group.main ? main : others) += group.cpuMs;
    LogInfo("RacingScene: racing frame cpu; frames=%d main_ms=%.2f others_ms=%.2f", frames, main / frames,
            others / frames);
    for (const ThreadCpuGroup& group : groups) {
        if (group.cpuMs <= 0.0)
            continue;
        LogInfo("RacingScene: racing frame cpu row; threads=%s count=%d main=%d ms=%.3f", group.name.c_str(),
                group.threads, group.main ? 1 : 0, group.cpuMs / frames);
    }
}

void RacingScene::UpdateDeveloperShot()
{
    const int shotMs = GetOption(kOptionRaceShotMs);
    if (developerShotTaken || shotMs <= 0 || flow.GetState() != kRaceRacing || !race)
        return;
    // On the simulation's clock, which the start signal's time is on too.
    const std::int32_t raceMs = GetSimulatedTime() - flow.GetRaceStartTime();
    if (raceMs < shotMs)
        return;
    developerShotTaken = true;
    RequestScreenshot(2);  // after the windows: the frame as the player sees it
    LogInfo("RacingScene: screenshot of race time; race_ms=%d at_ms=%d", shotMs, raceMs);
}

void RacingScene::UpdateFrameProfile()
{
    if (!gFrameProfiler || frameProfileLogged)
        return;
    const int frames = GetOption(kOptionRaceProfileFrames);
    if (!frameProfileRunning) {
        if (frames <= 0 || flow.GetState() != kRaceRacing)
            return;
        if (++frameProfileSettled < kFrameProfileSettleFrames)
            return;
        // The frame times first, with the rasteriser left to overlap the next frame's work.
        gFrameProfiler->StartAveraging(frames);
        gFrameProfiler->SetWaitForGl(false);
        frameProfileCpu = ReadThreadCpuTimes();
        frameProfileRunning = true;
        frameProfileWaits = false;
        return;
    }
    const FrameAverage* average = gFrameProfiler->TakeAverage();
    if (!average)
        return;
    const int cars = race ? race->GetRacerCount() : 0;
    if (!frameProfileWaits) {
        LogInfo("RacingScene: racing frame times; course=%s cars=%d frames=%d mean_ms=%.2f median_ms=%.2f p95_ms=%.2f "
                "p99_ms=%.2f worst_ms=%.2f limiter_wait_ms=%.2f",
                course ? course->GetName() : "", cars, average->frames, average->meanFrameMs, average->medianFrameMs,
                average->p95FrameMs, average->p99FrameMs, average->worstFrameMs, RowMs(*average, kLimiterWaitRow));
        if (gRenderDevice) {
            const ResourceTotals& totals = gRenderDevice->GetResourceTotals();
            LogInfo("RacingScene: GL resources; texture_mb=%.1f vertex_mb=%.1f index_mb=%.1f",
                    double(totals.textureBytes) / 1048576.0, double(totals.vertexBufferBytes) / 1048576.0,
                    double(totals.indexBufferBytes) / 1048576.0);
        }
        // The sections of this run are what the CPU spends on them; the rasteriser's work shows
        // in the swap.
        for (const FrameAverage::Row& row : average->rows)
            LogInfo("RacingScene: racing frame times row; depth=%d ms=%.3f name=%s", row.depth, row.msPerFrame,
                    row.name);
        LogThreadTimes(average->frames);
        gFrameProfiler->StartAveraging(frames);
        gFrameProfiler->SetWaitForGl(true);
        frameProfileWaits = true;
        return;
    }
    frameProfileRunning = false;
    frameProfileLogged = true;
    gFrameProfiler->SetWaitForGl(false);
    LogInfo("RacingScene: frame profile; frames=%d cars=%d mean_ms=%.2f p95_ms=%.2f worst_ms=%.2f gl_waits=1",
            average->frames, cars, average->meanFrameMs, average->p95FrameMs, average->worstFrameMs);
    for (const FrameAverage::Row& row : average->rows)
        LogInfo("RacingScene: frame profile row; depth=%d ms=%.3f name=%s", row.depth, row.msPerFrame, row.name);
}

void RacingScene::EndFrameProfile()
{
    // A run the race did not see to its end does not go on into the next scene.
    if (frameProfileRunning && gFrameProfiler) {
        gFrameProfiler->StartAveraging(0);
        gFrameProfiler->SetWaitForGl(false);
    }
    frameProfileRunning = false;
    frameProfileCpu.clear();
}
