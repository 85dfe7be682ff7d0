// The race scene's views: the racing camera on the viewed car, the opening tour over the grid,
// the cars' shadows and skid marks, and the camera's keys and mouse.

#include "scenes/race/RacingScene.h"

#include "render/FrameProfiler.h"
#include "ui/KeyMessage.h"

#include "core/Clock.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Units.h"
#include "render/RenderDevice.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/CarReflectionMaps.h"
#include "game/DrivingControls.h"
#include "game/RaceCarViews.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/Node.h"
#include "ui/KeyMessage.h"
#include "ui/WindowManager.h"
#include "world/Entity.h"
#include "render/Texture.h"
#include "render/UiBatch.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to a key code while Ctrl, respectively Shift, is held.
constexpr std::uintptr_t kNameTagCtrlFlag = 0x8000;
// Virtual-key codes fit in eight bits, so these two flags cannot run into a key code or into each
// other.
constexpr std::uintptr_t kNameTagShiftFlag = 0x4000;

}  // namespace

// Rebuilds the camera's projection from the viewport and resizes the screen filters and the room
// mirror to match. SetupViews also calls it directly for the first set-up, when the mirror does
// not exist yet; LoadRoomMirror lays that out itself later.
void RacingScene::OnViewportChanged()
{
    ClientScene::OnViewportChanged();
    if (!mainCamera)
        return;
    // The 4:3 shape stands when there is no device or the viewport has no area, which also keeps
    // the division below away from zero.
    float aspect = 4.0f / 3.0f;
    if (gRenderDevice) {
        const std::int32_t* viewport = gRenderDevice->GetViewport();
        const float width = float(viewport[2] - viewport[0]);
        // Element 1 is the larger vertical edge here: {0, 600, 800, 0} gives 800 by 600, an aspect
        // of 1.333.
        const float height = float(viewport[1] - viewport[3]);
        if (width > 0.0f && height > 0.0f)
            aspect = width / height;
    }
    // A perspective degenerates towards 0 and 180 degrees, so the angle is held inside them before
    // it becomes radians.
    const float fov = std::clamp(fieldOfView, 1.0f, 170.0f) * kDegreesToRadians;
    mainCamera->SetProjection(Matrix4::Perspective(fov, aspect, 0.1f, GetFarClipDistance()));
    if (env && gRenderDevice && hasRacers && (MotionBlurSamples() > 0 || GetOption(kOptionScreenGlow)))
        env->ResizeScreenFilters(gRenderDevice->GetViewport());
    LayoutRoomMirror();
}

void RacingScene::SetupMotionBlur()
{
    if (env && gRenderDevice && (MotionBlurSamples() > 0 || GetOption(kOptionScreenGlow)))
        env->ResizeScreenFilters(gRenderDevice->GetViewport());
    // Read before the race's own strength is set below, so storedBlur holds the value from before
    // this race.
    storedBlur = env ? env->GetMotionBlurStrength() : 0.0f;
    motionBlur = LoadMotionBlurSettings(GetDataRoot());
    // A booster's burn blurs by these factors.
    race->SetBoosterBlur(motionBlur.rocketFactor, motionBlur.torqueFactor, motionBlur.maxValue);
    if (env && motionBlur.hasNormal)
        env->SetMotionBlurStrength(motionBlur.normal);
}

// Draws the world with the headlights already thrown, then lays blur and glow over the finished
// picture, in that order. Blur needs at least two samples and a viewed car whose frame can be
// read.
void RacingScene::DrawWorld(const std::int32_t* viewport)
{
    ++worldDraws;
    UpdateHeadlights();
    const int samples = MotionBlurSamples();
    const bool glow = GetOption(kOptionScreenGlow);
    ClientScene::DrawWorld(viewport);
    if (samples == 0 && !glow)
        return;
    Vector3 position, velocity;
    Quaternion orientation;
    if (samples > 1 && mainCamera && GetCarFrame(race->GetCar(viewSlot), position, orientation, velocity)) {
        const float speed = velocity.Length();
        // Cosine of the angle between the look direction and the travel: looking straight ahead
        // gives 1, looking back gives -1. A standing car takes 1 instead of dividing by zero.
        const float cosAngle = speed > 0.0f ? Vector3::Dot(mainCamera->GetDirection(), velocity) / speed : 1.0f;
        const float strength = motionBlur.Strength(speed * kMsToKmh, cosAngle);
        // The velocity goes into camera space as a direction, without the camera's position, and
        // is scaled by 0.01: a speed of 30 becomes a vector 0.3 long.
        if (strength > 0.0f)
            env->ApplyMotionBlur(*mainCamera, viewport, mainCamera->GetViewMatrix().TransformVector(velocity) * 0.01f,
                                 strength, 0);
    }
    if (glow)
        env->ApplyScreenGlow(mainCamera.Get(), viewport);
}

// Renders the static map from one unit above the viewed car's position, so it needs the car
// already placed. The destructor hands staticReflection and the same previousCubeMap to
// RestoreStaticReflection.
void RacingScene::RenderStaticReflection()
{
    Vector3 position, velocity;
    Quaternion orientation;
    CourseTrack* track = race->GetTrack();
    if (!course || !track || !GetCarFrame(race->GetCar(viewSlot), position, orientation, velocity))
        return;
    // The leading :: picks the free function; without it the name would find this method.
    staticReflection =
        ::RenderStaticReflection(*course, track->GetLight(), position + Vector3(0.0f, 0.0f, 1.0f), previousCubeMap);
}

void RacingScene::SetupReflections()
{
    RenderStaticReflection();
    // Without a map round the viewed car the body reflects the static map.
    reflection = CreateCarReflection(env, GetOption(kOptionReflectionLevel));
    if (reflection)
        SetCarReflection(race->GetCar(viewSlot), reflection->GetTexture());
}

// Renews the live map after the camera has moved, from UpdateCamera or the opening tour. It is
// skipped in the inside views and when SetupReflections made no live map.
void RacingScene::UpdateReflection()
{
    if (!reflection || (racingCamera && racingCamera->IsInsideView()))
        return;
    ProfileScope section("EnvironmentMap::Update (car reflection)");
    UpdateCarReflection(reflection.get(), race->GetCar(viewSlot));
}

// Runs from BuildRace once the race has started, because it needs the cars. It uses the same
// toggle as the light key, so it belongs to the set-up and must not be repeated during the race.
void RacingScene::SetupHeadlights()
{
    if (!night)
        return;
    if (gRenderDevice)
        gRenderDevice->SetHeadlightTexture("Effect/headLight.tex");
    // Nobody sets out in the dark without them.
    race->ToggleLocalLights();
    const int computers = race->SwitchOnComputerLights();
    LogInfo("RacingScene: a night race; the lights of the player and %d computer drivers are on", computers);
    UpdateHeadlights();
}

// Repeated before every world draw so that the beams keep up with the viewed car, whichever slot
// that is at the time.
void RacingScene::UpdateHeadlights()
{
    if (night && env)
        ThrowHeadlights(env, race->GetCar(viewSlot));
}

// Runs once BuildRace has succeeded. The order matters: the camera is complete before the looks,
// reflections and mirror are made, and the opening tour comes last because playing its first view
// also updates the reflection.
void RacingScene::SetupViews()
{
    OnViewportChanged();
    SetupMotionBlur();
    racingCamera = windowManager ? dynamic_cast<RacingCamera*>(windowManager->FindWidget("racingCamera")) : nullptr;
    if (!racingCamera) {
        // The scene still needs a camera: one with the default distances.
        LogError("Could not find widget '%s'", "racingCamera");
        // ownCamera holds the object and racingCamera merely points to it; OnMouse compares the
        // two to tell this fallback from the window's widget.
        ownCamera = std::make_unique<RacingCamera>();
        racingCamera = ownCamera.get();
    } else if (windowManager->FindWindow("racingViewWin")) {
        windowManager->OpenWindowByName("racingViewWin");
    }
    racingCamera->SetCamera(mainCamera.Get());
    racingCamera->SetTrack(race->GetTrack());
    racingCamera->SetSceneEnv(env);
    racingCamera->SetStationaryAvailable(race->GetTrack() && !race->GetTrack()->GetCameras().empty());
    racingCamera->SetViewedSlot(viewSlot);
    racingCamera->SetCar(race->GetCar(viewSlot));
    racingCamera->SetMouseEnabled(!observer);
    // A setting outside the eight modes was stored by something else: the follow view.
    int mode = GetOption(kOptionCameraMode);
    if (mode < 0 || mode >= kCameraModeCount) {
        LogError("RacingScene: cameraMode out of range; cameraMode=%d", mode);
        mode = kCameraFollow;
    }
    racingCamera->SetMode(mode);
    // A step of zero milliseconds poses the camera now, so there is a racing view even if no
    // opening tour takes over.
    racingCamera->Update(0);
    SetupCarLooks();
    SetupReflections();
    SetupRoomMirror();
    PlaceOpeningCameras();
}

void RacingScene::SetupCarLooks()
{
    // The skid marks hang under the course entity's node, whose world matrix is the view alone.
    CourseTrack* track = race->GetTrack();
    Entity* courseEntity = track ? track->GetCourseEntity() : nullptr;
    // Without a track or a course entity the node passed is null.
    SetupRaceCarLooks(*race, viewSlot, GetOption(kOptionShadowLevel), courseEntity ? courseEntity->GetSceneNode() : nullptr);
}

// Collects what the opening cameras look at: the viewed car, the cars in order of rank, and a box
// round the whole grid. It then shows the tour's first view at once instead of waiting for the
// next frame.
void RacingScene::PlaceOpeningCameras()
{
    CourseTrack* track = race->GetTrack();
    if (!course || !track)
        return;
    RoomModel* room = GetRoomModel();
    const bool secondSide = room && course->IsDualMode() && room->IsDualSecondTeam(viewSlot);
    OpeningTargets targets;
    targets.courseNode = track->GetCourseNode();
    targets.secondSide = secondSide;
    // Look-at points by rank; the grid box of every car.
    std::vector<std::pair<int, Vector3>> ranked;
    BoundingBox box = BoundingBox::Empty();
    bool anyCar = false;
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const int slot = race->GetSlot(i);
        Car* car = race->GetCar(slot);
        Vector3 point, velocity;
        Quaternion orientation;
        BoundingBox bounds;
        // A car without a frame or bounds is left out of the targets, the ranking and the box
        // alike.
        if (!GetCarFrame(car, point, orientation, velocity) || !GetCarWorldBounds(car, bounds))
            continue;
        if (slot == viewSlot)
            targets.viewedCar = point;
        const RacerProgress* racer = race->Progress().Find(slot);
        // A racer without a rank sorts by its place in the racer list: ranks 2, none and 0 give
        // the keys 2, 1 and 0.
        ranked.emplace_back(racer && racer->rank >= 0 ? racer->rank : i, point);
        // The first car's bounds replace the empty box; later ones widen it.
        box = anyCar ? BoundingBox::Union(box, bounds) : bounds;
        anyCar = true;
    }
    // Equal keys are possible, as when an unranked first racer and a second one of rank 0 both get
    // 0; the stable sort keeps them in list order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : ranked)
        targets.byRank.push_back(entry.second);
    box.max.z += 10.0f;
    openingTour.Place(course->GetOpeningCameras(secondSide ? 1 : 0), targets, box);
    PlayOpeningCamera(GetMilliseconds());
}

// Leaves the camera alone when the tour has no view for this time. Otherwise tourShown tells the
// next UpdateCamera that the pose is not the racing camera's own.
void RacingScene::PlayOpeningCamera(std::uint32_t now)
{
    CameraView view;
    if (!mainCamera || !openingTour.Play(now, view))
        return;
    ApplyCameraView(mainCamera.Get(), view);
    tourShown = true;
    UpdateReflection();
}

// The tour runs by the clock, so frameMs matters just to the racing camera that stands in when no
// tour was placed.
void RacingScene::PlayOpening(int frameMs)
{
    if (openingTour.IsPlaced())
        PlayOpeningCamera(GetMilliseconds());
    else
        UpdateCamera(frameMs);
}

// Simulate calls this after UpdateCars, so the camera follows the cars' places of this frame.
void RacingScene::UpdateCamera(int frameMs)
{
    if (!racingCamera)
        return;
    if (tourShown) {
        // The tour moved the camera: the racing view starts afresh behind the car.
        tourShown = false;
        racingCamera->RequestSnap();
    }
    Car* viewed = race->GetCar(viewSlot);
    // Catches a change of viewSlot, for example after the watched racer left, and cuts to the new
    // car.
    if (racingCamera->GetCar() != viewed) {
        racingCamera->SetCar(viewed);
        racingCamera->SetViewedSlot(viewSlot);
        racingCamera->RequestSnap();
    }
    // While the race menu has the input, its keys must not move the camera as well.
    if (!IsUiInputEnabled())
        racingCamera->PollInput();
    // A negative time would turn into a huge unsigned one: -1 would become 4294967295 ms.
    racingCamera->Update(std::uint32_t(std::max(frameMs, 0)));
    for (int i = 0; i < race->GetRacerCount(); ++i)
        racingCamera->ApplyAmbientSounds(race->GetCar(race->GetSlot(i)));
    UpdateReflection();
}

void RacingScene::DrawUnderUi()
{
    ClientScene::DrawUnderUi();
    DrawNameTags();
}

// Mode 0 draws the tags over the cars, mode 1 hands over to DrawBorderTags and mode 2 draws none.
// The border count is cleared before the early returns, so it never keeps an earlier frame's
// number.
void RacingScene::DrawNameTags()
{
    RoomModel* room = GetRoomModel();
    borderTagsDrawn = 0;
    if (nameTagMode == 2 || !mainCamera || !hasRacers || !room || (course && course->IsJumpMode()))
        return;
    if (nameTagMode == 1) {
        DrawBorderTags();
        return;
    }
    if (!nameFont)
        nameFont = RefPtr<Font>::Adopt(GetFont("default"));
    const Matrix4& view = mainCamera->GetViewMatrix();
    const Matrix4& projection = mainCamera->GetProjection();
    const RoomSlot* slots = room->GetRoomSlots();
    // The other cars, each with its anchor above the roof in camera space; visible when the
    // anchor falls inside the view. The label's width in units of its height is the name's.
    tagEntries.clear();
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const int slot = race->GetSlot(i);
        Vector3 position, velocity;
        Quaternion orientation;
        // The slot indexes the room's seats and the tag arrays below, so it is checked before any
        // of them is touched.
        if (slot == viewSlot || slot < 0 || slot >= kDriverSlotCount ||
            !GetCarFrame(race->GetCar(slot), position, orientation, velocity))
            continue;
        NameTagEntry entry;
        entry.user = slot;
        // The offset turns with the car, so the anchor stays over the roof of a tilted one. In
        // camera space the eye is the origin, so the anchor's length is its distance: (3, 0, -4)
        // is 5 away.
        entry.anchor = view.TransformPoint(position + orientation.RotateVector(Vector3(0.0f, 0.0f, 1.6f)));
        entry.distance = entry.anchor.Length();
        const Vector3 ndc = projection.TransformPointProjective(entry.anchor);
        // The camera looks along negative z. The depth test is needed because a point behind the
        // eye can still project to within -1 and 1.
        entry.visible = entry.anchor.z < -0.1f && std::fabs(ndc.x) <= 1.0f && std::fabs(ndc.y) <= 1.0f;
        float size[2] = {0.0f, 0.0f};
        nameFont->MeasureText(size, slots[slot].name);
        // The 8 units are padding, 4 on each side: a name 92 wide and 20 high gives 100 / 20 = 5.
        // A name without height gives 0.
        tagAspects[std::size_t(slot)] = size[1] > 0.0f ? (size[0] + 8.0f) / size[1] : 0.0f;
        tagEntries.push_back(entry);
    }
    SortNameTagEntries(tagEntries);
    // Runs before the drawing, which goes by the states in tagStates. Entries are sorted by now,
    // so states and aspects are looked up by entry.user, not by position in the list.
    RunNameTagPass(tagEntries, tagStates, kDriverSlotCount, projection, GetMilliseconds(), tagAspects, tagScales);
    const float left = float(virtualScreen[0]);
    const float top = float(virtualScreen[1]);
    const float right = float(virtualScreen[2]);
    const float bottom = float(virtualScreen[3]);
    const int teams = room->GetTeamCount();
    // The tags' glyphs go to GL together, a draw a glyph page rather than a set-up and a draw
    // a tag, in the GL state they were always drawn in.
    BeginUiBatch();
    for (const NameTagEntry& entry : tagEntries) {
        if (tagStates[std::size_t(entry.user)].state != kNameTagShown)
            continue;
        const NameTagShape shape = MakeNameTagShape(entry.anchor, tagAspects[std::size_t(entry.user)], 1.0f);
        const Vector3 a = projection.TransformPointProjective(shape.labelMin);
        // Maps -1..1 onto the screen, with y turned over because it grows downwards there. On 800
        // by 600 from the origin, (0.5, 0.5) lands at x = 600, y = 150.
        const float x = left + (a.x + 1.0f) * 0.5f * (right - left);
        const float y = bottom + (a.y + 1.0f) * 0.5f * (top - bottom);
        const Vector4 plate = NameTagPlateColour(entry.user, teams, kDriverSlotCount);
        const float colour[4] = {plate.x, plate.y, plate.z, 1.0f};
        const RoomSlot& seat = slots[entry.user];
        nameFont->DrawText(x + 4.0f, y + nameFont->GetDescender(), seat.name, int(seat.NameLength()), colour);
    }
    EndUiBatch();
}

// Only the fallback camera gets the mouse here; with a camera widget from the window manager the
// event goes straight to ClientScene.
bool RacingScene::OnMouse(const InputEvent& event)
{
    if (racingCamera && racingCamera == ownCamera.get() && racingCamera->HandleMouse(event))
        return true;
    return ClientScene::OnMouse(event);
}

// The debug key works even while loading; the other keys wait until loading is over. The name-tag
// key does not end the handling, so the camera and ClientScene still see it.
bool RacingScene::OnKey(const KeyMessage& message)
{
    // The developer's windows.
    if (message.message == kWmKeyDown && message.wParam == std::uintptr_t(kVkF11)) {
        ToggleDebugWindows();
        return true;
    }
    if (flow.GetState() == kRaceLoading)
        return false;
    // The back-quote key alone steps the name-tag mode (2 draws none); with Ctrl or Shift held
    // the key is not this command.
    if (message.message == kWmKeyDown) {
        std::uintptr_t code = message.wParam;
        if (IsVirtualKeyDown(kVkControl))
            code += kNameTagCtrlFlag;
        if (IsVirtualKeyDown(kVkShift))
            code += kNameTagShiftFlag;
        // A held modifier has raised the code past every plain key, 0xC0 with Ctrl becoming
        // 0x80C0, so the comparison fails.
        if (code == std::uintptr_t(kVkOem3)) {
            nameTagMode = (nameTagMode + 1) % 3;
            // The other racers' tags fade in again from the start.
            for (int i = 0; i < race->GetRacerCount(); ++i) {
                const int slot = race->GetSlot(i);
                // The viewed car has no tag of its own, and a slot beyond tagStates must not be
                // written.
                if (slot == viewSlot || slot < 0 || slot >= int(tagStates.size()))
                    continue;
                tagStates[std::size_t(slot)] = NameTagState{};
            }
        }
    }
    if (racingCamera && racingCamera->HandleKey(message))
        return true;
    return ClientScene::OnKey(message);
}
