/*
 * Runs the frame and the in-car display of a scene in which one car is driven. BuildHud looks up
 * the widgets and creates the mirror, reflection, toy and drift display; ReleaseHud undoes the
 * created parts and forgets the car, course, track and camera, which are only borrowed.
 * UpdateFrame advances the run and then refreshes each part from the resulting state. A part that
 * could not be made stays null or flagged off, and its update method then skips it, so the scene
 * goes on without it.
 */
#include "scenes/license/DrivingScene.h"

#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/CarReflectionMaps.h"
#include "game/ClientConditions.h"
#include "game/DrivingControls.h"
#include "game/RaceCarViews.h"
#include "game/RaceRoomMirror.h"
#include "game/RacingCamera.h"
#include "game/RoomMirror.h"
#include "render/Animation.h"
#include "render/AnimationManager.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/Entity.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"

#include <cstdio>

namespace {

// The racing actions of the mirror: "rearview" held looks back with the whole view, "mirror"
// switches the room mirror on and off.
constexpr int kDrivingActionRearView = 27;
constexpr int kDrivingActionMirror = 40;
// Where the toy hangs in the cockpit view: the top middle of the screen, lower under a mirror.
constexpr float kToyHeight = 0.85f;
// Stretches the mirror's drop from the top edge by a fifth, so the toy hangs clear of it.
constexpr float kToyMirrorGap = 1.2f;

}  // namespace

DrivingScene::DrivingScene(int flags) : ClientScene(flags) {}

DrivingScene::~DrivingScene()
{
    ReleaseHud();
}

void DrivingScene::OpenNamed(const char* name)
{
    if (windowManager && windowManager->FindWindow(name))
        windowManager->OpenWindowByName(name);
}

void DrivingScene::CloseNamed(const char* name)
{
    if (windowManager && windowManager->FindWindow(name))
        windowManager->CloseWindowByName(name);
}

bool DrivingScene::LoadCourse(int courseId)
{
    const char* courseName = IdCatalog::NameOf("course", courseId);
    // The previous course is given up even when the new one cannot be found; an unknown id leaves
    // course null.
    course.reset(courseName ? CreateCourse(courseName) : nullptr);
    if (!course || courseId < 0) {
        LogError("failed to find course data; courseId=%d", courseId);
        return false;
    }
    return true;
}

void DrivingScene::UpdateFrame(int frameMs, std::uint32_t now)
{
    // The run advances first so that the parts below show this frame's state. The mirror comes
    // before the toy because UpdateToy reads whether the mirror is enabled and where its lower
    // edge lies.
    AdvanceRun(frameMs);
    UpdateViews(frameMs, now);
    UpdateMirror();
    UpdateReflection();
    UpdateToy(frameMs);
    if (UpdateDrift(frameMs))
        RefreshConditionList();
    TickHud(frameMs);
}

void DrivingScene::BuildHud(Car* car, Course* shownCourse, CourseTrack* track, RacingCamera* camera)
{
    // Building again is allowed, but the old parts must go before hudCar changes: ReleaseHud needs
    // the old car to take its reflection off.
    ReleaseHud();
    hudCar = car;
    hudCourse = shownCourse;
    hudTrack = track;
    hudCamera = camera;
    CloseNamed("dirSignWin");
    CloseNamed("reverseWarnWin");
    CloseNamed("licensePitStopWin");
    if (windowManager) {
        signWindow = windowManager->FindWindow("dirSignWin");
        if (Widget* text = windowManager->FindWidget("reverseWarnText"))
            text->SetVisible(false);
        steeringWheel = windowManager->FindWidget("steeringWin");
        accelMeter = windowManager->FindWidget("accelMeter");
        brakeMeter = windowManager->FindWidget("brakeMeter");
        pitStopLabel = dynamic_cast<LabelWidget*>(windowManager->FindWidget("pitStopLabel"));
        pitStopTimeLabel = dynamic_cast<LabelWidget*>(windowManager->FindWidget("pitStopTimeLabel"));
        // ShowInputs measures from these bounds and not from the ones it has changed. It uses only
        // the left, right and lower edges, which it never moves, so reading them again on a later
        // build gives the same base.
        if (accelMeter)
            accelBase = accelMeter->GetBounds();
        if (brakeMeter)
            brakeBase = brakeMeter->GetBounds();
        // With the mouse steering, the knob on its gauge shows where the mouse holds the wheel.
        steerKnob.Build(*windowManager, GetInputConfig());
    }
    // Missing widgets are only logged here; they do not stop the scene.
    for (const char* id : {"dirSignWin", "reverseWarnWin", "reverseWarnText", "licensePitStopWin", "inputWin"})
        if (!windowManager || !windowManager->FindWidget(id))
            LogError("Could not find widget '%s'", id);

    // The chat: the session's lines below empty rows; nothing is typed while a test is driven.
    hasChat = false;
    if (windowManager) {
        chat.Init(*windowManager);
        if (Widget* input = chat.GetInput())
            input->SetVisible(false);
        if (ListWidget* list = chat.GetList()) {
            list->Clear();
            for (int row = 0; row < kChatRows; ++row)
                list->AddItem(u"");
            list->ScrollToEnd();
            hasChat = true;
            OpenNamed("chatWin");
        }
    }
    if (!hasChat)
        LogError("Could not find widget '%s'", "chatList");

    // The room mirror: the driver's eye looking back, the course's mirror meshes and its sky.
    roomMirror = CreateRoomMirror(mirrorCamera, env);
    static const std::vector<Node*> kNoSky;
    static const std::vector<std::string> kNoMeshes;
    // The empty lists stand in for a missing course or track. A mirror that fails to load is
    // dropped, and later calls test for that.
    if (!LoadCarRoomMirror(*roomMirror, car, shownCourse ? shownCourse->GetRoomMirrorMeshes() : kNoMeshes,
                           track ? track->GetSkyNodes() : kNoSky))
        roomMirror.reset();
    // Places the new mirror at once; otherwise it would wait for the next change of the viewport.
    OnViewportChanged();

    CreateReflection();

    // The toy's own entity: it draws the toy, which nothing collides with.
    if (env && car) {
        toyEntity = env->CreateEntity(kEntityEffects);
        // toyHung is kept apart from the entity, which exists even when no toy could be hung and
        // is removed in ReleaseHud either way.
        toyHung = HangCarToy(car, toyEntity);
    }

    drift = std::make_unique<DriftPointWidgetSet>();
    if (!windowManager || !drift->Init(*windowManager)) {
        LogError("Drift Point Widget-Set init failed");
        drift.reset();
    }
}

void DrivingScene::ReleaseHud()
{
    hasChat = false;
    drift.reset();
    if (reflection) {
        // The car must let go of the texture before the reflection that supplied it is destroyed,
        // and hudCar must still be set for that.
        SetCarReflection(hudCar, nullptr);
        reflection.reset();
    }
    roomMirror.reset();
    mirrorCamera = RefPtr<Camera>();
    if (toyEntity && env)
        env->RemoveEntity(toyEntity);
    toyEntity = nullptr;
    toyHung = false;
    hudCar = nullptr;
    hudCamera = nullptr;
    hudTrack = nullptr;
    hudCourse = nullptr;
}

void DrivingScene::OnChatMessage(int kind, const char16_t* sender, const char16_t* text)
{
    // hasChat is set only once the chat has returned a list, so GetList needs no null test below.
    if (!hasChat)
        return;
    chat.AddLine(kind, sender, text);
    chat.GetList()->ScrollToEnd();
}

void DrivingScene::OnViewportChanged()
{
    ClientScene::OnViewportChanged();
    if (roomMirror)
        roomMirror->LayoutOnScreen(virtualScreen);
}

void DrivingScene::DrawOverUi()
{
    ClientScene::DrawOverUi();
    if (roomMirror)
        roomMirror->Draw();
}

void DrivingScene::CreateReflection()
{
    reflection = hudCar ? CreateCarReflection(env, GetOption(kOptionReflectionLevel)) : nullptr;
    if (reflection)
        SetCarReflection(hudCar, reflection->GetTexture());
}

void DrivingScene::UpdateReflection()
{
    // In the inside view the reflection is not redrawn and keeps its last picture.
    if (reflection && !(hudCamera && hudCamera->IsInsideView()))
        UpdateCarReflection(reflection.get(), hudCar);
}

void DrivingScene::UpdateMirror()
{
    // The switch comes before the test for a mirror, so the option changes even when this scene
    // has none.
    if (ConsumeActionPress(kDrivingActionMirror))
        SetOption(kOptionRoomMirror, !GetOption(kOptionRoomMirror));
    if (!roomMirror)
        return;
    const int mode = hudCamera ? hudCamera->GetMode() : kCameraFollow;
    // The mirror shows only while the option is on and the rear view is not held.
    if (!ShowRoomMirror(*roomMirror, mirrorCamera.Get(), hudCar, mode,
                        GetOption(kOptionRoomMirror) && IsActionUp(kDrivingActionRearView)))
        return;
    roomMirror->SetOwnSlot(0);
    SetRoomMirrorCar(*roomMirror, 0, hudCar);
}

void DrivingScene::UpdateToy(int frameMs)
{
    if (!toyHung || !toyEntity)
        return;
    // The toy hangs in the cockpit; from outside the car there is none to see.
    const bool inside = hudCamera && hudCamera->IsInsideView();
    // Set before the early return, so leaving the cockpit view hides the toy.
    if (Node* node = toyEntity->GetSceneNode())
        node->SetVisible(inside);
    if (!inside)
        return;
    float height = kToyHeight;
    if (roomMirror && roomMirror->IsEnabled() && gRenderDevice) {
        // Below the mirror: its bottom edge (window pixels, y up) as a share of the viewport.
        const std::int32_t* viewport = gRenderDevice->GetViewport();
        const float top = float(viewport[1] - viewport[3]);
        const float bottom = float(roomMirror->GetRectangle()[1]);
        // With top 1000 and the mirror's lower edge at 850 this gives 1 - 2 * 150 * 1.2 / 1000 =
        // 0.64, lower than the 0.85 used without a mirror.
        if (top > 0.0f)
            height = 1.0f - 2.0f * (top - bottom) * kToyMirrorGap / top;
    }
    UpdateCarToy(hudCar, GetMainCamera(), Vector2(0.0f, height), frameMs);
}

bool DrivingScene::UpdateDrift(int frameMs)
{
    if (!drift || !hudCar)
        return false;
    float total = 0.0f;
    float current = 0.0f;
    if (!ReadCarDrift(hudCar, total, current))
        return false;
    const int points = drift->Update(total, current);
    drift->Tick(frameMs);
    // The display ticks every frame, but the conditions are evaluated only when Update returned
    // points. The result tells UpdateFrame whether to refresh the condition list.
    return points != 0 && EvaluateDriftConditions(points, int(total), false);
}

void DrivingScene::ShowSign(const std::string& texture)
{
    if (!signWindow || texture.empty())
        return;
    signWindow->SetBackgroundImage(texture.c_str());
    OpenNamed("dirSignWin");
    // Each sign pops up anew, also over the one still showing.
    AnimationManager* uiAnimations = GetUiAnimationManager();
    Animation* pop = signWindow->GetAnimation();
    if (pop && uiAnimations) {
        // Stopped first so that the animation starts over when a second sign arrives while one is
        // showing. The countdown below restarts too, giving the new sign its full time.
        uiAnimations->Stop(pop);
        uiAnimations->Play(pop, true);
    }
    signLeftMs = kSignShowMs;
}

void DrivingScene::ShowWrongWay(bool show)
{
    wrongWayShown = show;
    if (Widget* text = windowManager ? windowManager->FindWidget("reverseWarnText") : nullptr)
        text->SetVisible(show);
    WindowWidget* window = windowManager ? windowManager->FindWindow("reverseWarnWin") : nullptr;
    if (!window)
        return;
    AnimationManager* uiAnimations = GetUiAnimationManager();
    Animation* blink = window->GetAnimation();
    if (show) {
        windowManager->OpenWindowByName("reverseWarnWin");
        if (blink && uiAnimations)
            uiAnimations->Play(blink, true);
    } else {
        if (blink && uiAnimations)
            uiAnimations->Stop(blink);
        windowManager->CloseWindowByName("reverseWarnWin");
    }
}

// The steps run in the order open, time, close, so a call with both stopped and left set ends with
// the window closed. The time is written on every call, right-aligned to ten characters with two
// decimals: 3.5 becomes "3.50" after six spaces.
void DrivingScene::ShowPitStop(bool stopped, bool left, float seconds)
{
    LabelWidget* label = pitStopLabel;
    LabelWidget* time = pitStopTimeLabel;
    if (stopped) {
        if (label) {
            const char16_t* text = LookupString("str_license_pit_in");
            label->SetText(text ? text : u"Pit In ...");
        }
        OpenNamed("licensePitStopWin");
    }
    if (time) {
        char text[32];
        std::snprintf(text, sizeof text, "%10.2f", double(seconds));
        char16_t wide[32];
        Utf8ToWide(wide, 32, text);
        time->SetText(wide);
    }
    if (left)
        CloseNamed("licensePitStopWin");
}

void DrivingScene::ShowInputs(float steering, float throttle, float brake)
{
    if (steeringWheel)
        steeringWheel->SetRotation(steering * kInputSteerScale);
    // The bar grows from its fixed lower edge: throttle 0 gives no height and 1 gives
    // kInputMeterHeight. Nothing is clamped here, so a larger value draws a longer bar.
    if (accelMeter)
        accelMeter->SetBounds(accelBase.min.x, accelBase.min.y, accelBase.max.x,
                              accelBase.min.y + throttle * kInputMeterHeight);
    if (brakeMeter)
        brakeMeter->SetBounds(brakeBase.min.x, brakeBase.min.y, brakeBase.max.x, brakeBase.min.y + brake * kInputMeterHeight);
}

void DrivingScene::TickHud(int frameMs)
{
    steerKnob.Update(GetRacingAxisValue(kAxisSteer));
    if (signLeftMs <= 0)
        return;
    // The window closes once, in the frame that uses up the time: with 10 ms left, a 16 ms frame
    // gives -6 and closes it, and the next frame returns above.
    signLeftMs -= frameMs;
    if (signLeftMs <= 0)
        CloseNamed("dirSignWin");
}
