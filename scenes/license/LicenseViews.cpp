// The licence scene's views, as the race shows its cars: the racing camera on the test car with
// its modes and keys, the mini-map round it, the dashboard, the car's shadow and skid marks; and
// before a test, the licence centre's backdrop.

#include "scenes/license/LicenseScene.h"

#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/DrivingControls.h"
#include "game/RaceCarViews.h"
#include "game/RaceSim.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "game/Dashboard.h"
#include "scenes/hud/MiniMapWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/WindowManager.h"
#include "world/Entity.h"

#include <algorithm>

namespace {

constexpr int kTestSlot = 0;   // the test car's marker and view slot
constexpr const char* kBackdropPicture = "Interface/licenseCentre.tex";

template <class T>
T* FindOptional(WindowManager* windows, const char* id)
{
    T* widget = windows ? dynamic_cast<T*>(windows->FindWidget(id)) : nullptr;
    if (!widget)
        LogError("Could not find widget '%s'", id);
    return widget;
}

void OpenIfPresent(WindowManager* windows, const char* name)
{
    if (windows && windows->FindWindow(name))
        windows->OpenWindowByName(name);
}

}  // namespace

void LicenseScene::SetupViews()
{
    if (!racingCamera) {
        racingCamera = FindOptional<RacingCamera>(windowManager, "racingCamera");
        if (!racingCamera) {
            // The scene still needs a camera: one with the default distances.
            ownCamera = std::make_unique<RacingCamera>();
            racingCamera = ownCamera.get();
        }
        miniMap = FindOptional<MiniMapWidget>(windowManager, "miniMapWidget");
        dashboard = FindOptional<RaceDashboardWidget>(windowManager, "dashboard");
    }
    OpenIfPresent(windowManager, "racingViewWin");
    CourseTrack* track = sim->GetTrack();
    racingCamera->SetCamera(mainCamera.Get());
    racingCamera->SetTrack(track);
    racingCamera->SetSceneEnv(env);
    racingCamera->SetStationaryAvailable(track && !track->GetCameras().empty());
    racingCamera->SetViewedSlot(kTestSlot);
    racingCamera->SetMouseEnabled(true);
    // A setting outside the eight modes was stored by something else: the follow view.
    int mode = GetOption(kOptionCameraMode);
    if (mode < 0 || mode >= kCameraModeCount) {
        LogError("LicenseScene: cameraMode out of range; cameraMode=%d", mode);
        mode = kCameraFollow;
    }
    racingCamera->SetMode(mode);
    viewedCar = nullptr;   // the first update hands the car to the camera and sets its looks

    if (miniMap) {
        if (course)
            miniMap->SetCourse(*course);
        const int teams[MiniMapWidget::kMarkers] = {};
        miniMap->SetTeams(1, teams);
        miniMap->SetSelectedSlot(kTestSlot);
        miniMap->SetMarker(kTestSlot, 0);
        OpenIfPresent(windowManager, "licenseMapWin");
    }
    if (dashboard) {
        RaceSimGauges gauges;
        if (sim->GetGauges(gauges))
            CreateCarDashboard(dashboard->GetDashboard(), gauges, kTestSlot);
        OpenIfPresent(windowManager, "licenseDashboardWin");
    }
    UpdateViews(0, 0);
}

void LicenseScene::UpdateViews(int frameMs, std::uint32_t now)
{
    if (!sim || !racingCamera)
        return;
    Car* car = sim->GetCar();
    if (car != viewedCar) {
        viewedCar = car;
        racingCamera->SetCar(car);
        racingCamera->RequestSnap();
        // The skid marks hang under the course entity's node, whose world matrix is the view alone.
        CourseTrack* track = sim->GetTrack();
        Entity* courseEntity = track ? track->GetCourseEntity() : nullptr;
        SetupCarLooks(car, GetOption(kOptionShadowLevel) >= 1, courseEntity ? courseEntity->GetSceneNode() : nullptr);
    }
    if (!IsUiInputEnabled())
        racingCamera->PollInput();
    racingCamera->Update(std::uint32_t(std::max(frameMs, 0)));
    racingCamera->ApplyAmbientSounds(car);

    Vector3 position, forward, velocity;
    if (miniMap) {
        miniMap->SetMarker(kTestSlot, sim->GetRacePosition());
        if (sim->GetCarPose(position, forward, velocity))
            miniMap->SetMarkerPose(kTestSlot, position, forward);
    }
    if (dashboard) {
        RaceSimGauges gauges;
        const bool hasCar = sim->GetGauges(gauges);
        Dashboard& dial = dashboard->GetDashboard();
        dial.SetReadings(MakeDashboardReading(hasCar ? &gauges : nullptr));
        dial.UpdateLamps(now);
    }
}

bool LicenseScene::OnMouse(const InputEvent& event)
{
    if (sim && racingCamera && racingCamera == ownCamera.get() && racingCamera->HandleMouse(event))
        return true;
    return ClientScene::OnMouse(event);
}

bool LicenseScene::OnKey(const KeyMessage& message)
{
    if (sim && !IsUiInputEnabled() && racingCamera && racingCamera->HandleKey(message))
        return true;
    return ClientScene::OnKey(message);
}

void LicenseScene::DrawUnderUi()
{
    DrivingScene::DrawUnderUi();
    if (!sim)
        DrawBackdrop();
}

void LicenseScene::DrawBackdrop()
{
    if (!gRenderDevice || !gRenderDevice->GetWindow())
        return;
    // The engine takes pictures of power-of-two sizes only (the loading pictures, 256 x 192, come
    // out black through it): the backdrop is a square one made for it.
    if (!backdrop)
        backdrop = RefPtr<ImageDrawable>::Adopt(new ImageDrawable(kBackdropPicture, nullptr, 0, 1.0f));
    // Flat and opaque under the windows: the world pass leaves the depth test, culling and
    // lighting on, and nothing behind the picture should blend through.
    const std::int32_t* screen = GetVirtualScreen();   // left, top, right, bottom
    gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_BLEND);
    backdrop->Draw(Rect(float(screen[0]), float(screen[3]), float(screen[2]), float(screen[1])));
    gl.PopAttrib();
    // The attributes brought back the texture units' switches; the device's record follows them.
    gRenderDevice->ResetTextureUnits();
}
