// The race's frame profile for a developer: with "raceProfileFrames" above 0 the race, once it has
// raced a moment, has the frame profiler average its sections over that many frames (the overlay
// stays as it was) and logs them once, a header line and a line per row:
//
//     RacingScene: frame profile; frames=600 cars=8 mean_ms=14.20 p95_ms=18.00 worst_ms=25.10
//     RacingScene: frame profile row; depth=0 ms=3.210 name=Scene::Update
//
// The rows are per frame: a section that only some frames open counts 0 in the others. The
// drawing sections wait for the GL during the run (gl_waits=1), so the rasteriser's time is
// theirs rather than the swap's; the race's "frame times" line covers the whole race without.

#include "scenes/race/RacingScene.h"

#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "render/FrameProfiler.h"

namespace {

// Racing frames let pass before the run: the first frames after the start still load and
// settle what the countdown did not show.
constexpr int kFrameProfileSettleFrames = 60;

}  // namespace

void RacingScene::UpdateFrameProfile()
{
    if (!gFrameProfiler || frameProfileLogged)
        return;
    if (!frameProfileRunning) {
        const int frames = GetOption(kOptionRaceProfileFrames);
        if (frames <= 0 || flow.GetState() != kRaceRacing)
            return;
        if (++frameProfileSettled < kFrameProfileSettleFrames)
            return;
        gFrameProfiler->StartAveraging(frames);
        gFrameProfiler->SetWaitForGl(true);
        frameProfileRunning = true;
        return;
    }
    const FrameAverage* average = gFrameProfiler->TakeAverage();
    if (!average)
        return;
    frameProfileRunning = false;
    frameProfileLogged = true;
    gFrameProfiler->SetWaitForGl(false);
    LogInfo("RacingScene: frame profile; frames=%d cars=%d mean_ms=%.2f p95_ms=%.2f worst_ms=%.2f gl_waits=1",
            average->frames, race ? race->GetRacerCount() : 0, average->meanFrameMs, average->p95FrameMs,
            average->worstFrameMs);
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
}
