// The race's room mirror: the viewed car's interior rear-view mirror drawn over the display, a
// second small scene (the course's mirror meshes, the sky and the other cars) seen through a
// mirrored camera at the driver's eye looking back. It follows the viewed car, shows per the
// option "roomMirror" (the "mirror" key flips it), and hides in the views that look at the car
// from outside and above (helicopter, stationary, orbit), while "rearview" is held, before the
// countdown and behind the results. Below the mirror's highest detail the cars in it are their
// low-detail stand-ins, made with the race's views.

#include "scenes/race/RacingScene.h"
#include "scenes/race/RaceHud.h"

#include "core/OptionCatalogue.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/DrivingControls.h"
#include "game/RaceSim.h"
#include "game/RaceRoomMirror.h"
#include "game/RoomMirror.h"
#include "render/Camera.h"
#include "render/FrameProfiler.h"
#include "render/RenderDevice.h"
#include "world/SceneEnv.h"

namespace {

// The racing actions of the mirror: "rearview" held looks back with the whole view, "mirror"
// switches the room mirror on and off.
constexpr int kActionRearView = 27;
constexpr int kActionMirror = 40;

// Every racer's car into the mirror at its drawn place.
void SetMirrorCars(RoomMirror& mirror, const RaceSim& race)
{
    for (int i = 0; i < race.GetRacerCount(); ++i) {
        const int slot = race.GetSlot(i);
        SetRoomMirrorCar(mirror, slot, race.GetCar(slot));
    }
}

}  // namespace

void RacingScene::SetupRoomMirror()
{
    roomMirror = CreateRoomMirror(mirrorCamera, env);
    // The cars behind show small in the glass: below its highest detail each shows by a stand-in
    // of a few draws, made now with the race rather than in the first frame the mirror shows.
    roomMirror->SetLowDetailCars(RoomMirror::UsesLowDetailCars(GetOption(kOptionRoomMirrorDetail)));
    mirrorLoadedSlot = -1;
    LoadRoomMirror();
    SetMirrorCars(*roomMirror, *race);
}

void RacingScene::LoadRoomMirror()
{
    if (!roomMirror || !course || !race->HasRacer(viewSlot))
        return;
    static const std::vector<Node*> kNoSky;
    const CourseTrack* track = race->GetTrack();
    mirrorLoadedSlot = viewSlot;
    if (!LoadCarRoomMirror(*roomMirror, race->GetCar(viewSlot), course->GetRoomMirrorMeshes(),
                           track ? track->GetSkyNodes() : kNoSky))
        return;
    LayoutRoomMirror();
}

void RacingScene::LayoutRoomMirror()
{
    if (roomMirror)
        roomMirror->LayoutOnScreen(virtualScreen);
}

void RacingScene::ToggleRoomMirrorKey()
{
    if (ConsumeActionPress(kActionMirror))
        SetOption(kOptionRoomMirror, !GetOption(kOptionRoomMirror));
}

bool RacingScene::UpdateMirrorCamera()
{
    return PlaceRoomMirrorCamera(mirrorCamera.Get(), race->GetCar(viewSlot));
}

void RacingScene::UpdateRoomMirror()
{
    if (!roomMirror)
        return;
    if (mirrorLoadedSlot != viewSlot)
        LoadRoomMirror();
    const int mode = racingCamera ? racingCamera->GetMode() : kCameraFollow;
    const RaceState state = flow.GetState();
    const bool racing = state >= kRaceCountdown && state <= kRaceResults && state != kRaceJumpTurnOver;
    const bool show = racing && IsRoomMirrorView(mode) && GetOption(kOptionRoomMirror) &&
                      IsActionUp(kActionRearView) && UpdateMirrorCamera();
    roomMirror->SetEnabled(show);
    if (!show)
        return;
    roomMirror->SetOwnSlot(viewSlot);
    SetMirrorCars(*roomMirror, *race);
}

void RacingScene::RemoveMirrorCar(int seat)
{
    if (roomMirror)
        roomMirror->RemoveCar(seat);
}

void RacingScene::DrawOverUi()
{
    ClientScene::DrawOverUi();
    if (!roomMirror || (hud && hud->IsShowingResults()))
        return;
    if (gFrameProfiler)
        gFrameProfiler->WaitForGl();
    ProfileScope section("RoomMirror::Draw");
    roomMirror->Draw();
}
