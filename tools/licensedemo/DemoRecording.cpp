/*
 * Drives one licence mission headless with the scripted pilot and keeps the replay only when the
 * run ends in gold. The mission and its course are looked up first, then a simulation records to
 * the path while fixed 20 ms steps drive it to its end or to the time limit. A short run-out
 * follows, the recording is closed, and then the medal decides whether the file stays or is
 * removed.
 */
#include "tools/licensedemo/DemoRecording.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "course/Course.h"
#include "game/LicenseRules.h"
#include "game/LicenseSim.h"
#include "render/AnimationManager.h"

#include <memory>

bool RecordLicenseDemonstration(const char* missionName, const std::string& path, DemoRecording& result)
{
    result = DemoRecording{};
    DataNode* root = GetDataRoot();
    const DataNode* node = root && missionName ? root->Find(missionName) : nullptr;
    const int missionId = missionName ? IdCatalog::IdOf("mission", missionName) : -1;
    LicenseMission mission;
    if (!node || missionId < 0 || !ReadLicenseMission(*node, missionName, missionId, mission)) {
        LogError("DemoRecording: no such mission; mission=%s", missionName ? missionName : "");
        return false;
    }
    const int courseId = IdCatalog::IdOf("course", mission.course.c_str());
    std::unique_ptr<Course> course(courseId >= 0 ? CreateCourse(mission.course.c_str()) : nullptr);
    if (!course) {
        LogError("DemoRecording: no course; mission=%s course=%s", missionName, mission.course.c_str());
        return false;
    }
    AnimationManager animations;
    LicenseRunSetup setup;
    setup.mission = &mission;
    setup.course = course.get();
    setup.courseId = courseId;
    setup.animations = &animations;
    setup.carId = IdCatalog::IdOf("car", mission.car.c_str());
    setup.pictures = false;
    setup.recordPath = path;
    // Declared after the mission, course and animations that setup points to, so it is destroyed
    // before them.
    std::unique_ptr<LicenseSim> sim = LicenseSim::Create();
    if (!sim->Start(setup)) {
        LogError("DemoRecording: the run could not start; mission=%s", missionName);
        return false;
    }
    sim->SetPilot(true, -1);
    int driven = 0;
    for (; driven < kDemoDriveLimitMs && !sim->Judge().HasEnded(); driven += kDemoFrameMs)
        sim->Advance(kDemoFrameMs);
    // Runs only after a real end: a run that hit the time limit goes straight to the refusal
    // below.
    for (int after = 0; after < kDemoRunOutMs && sim->Judge().HasEnded(); after += kDemoFrameMs)
        sim->Advance(kDemoFrameMs);
    sim->SetPilot(false, -1);
    const bool written = sim->StopRecording();
    const LicenseJudge& judge = sim->Judge();
    result.medal = judge.GetMedal();
    result.finishMs = judge.GetFinishTime();
    result.endText = judge.GetEndText();
    if (!judge.HasEnded() || result.medal != kMedalGold || !written) {
        LogError("DemoRecording: the pilot did not pass with gold; mission=%s medal=%d time=%d end=%s", missionName,
                 result.medal, result.finishMs, result.endText.c_str());
        RemoveFile(path.c_str());
        return false;
    }
    // Worked out from the time, not read from the file: 60000 ms driven and 2000 ms of run-out
    // give 248.
    result.frames = (driven + kDemoRunOutMs) / 250;
    return true;
}
