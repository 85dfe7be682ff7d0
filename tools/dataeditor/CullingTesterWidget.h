#pragma once
// CullingTesterWidget ("cullingTester"): shows what a camera of the game would draw, seen from
// outside. The entities of a registered environment are queued with the frustum culling of the
// tested camera, drawn through the widget's own (viewing) camera, and the tested camera's
// frustum is drawn over them as lines: the face on its left plane blue, the face on its right
// plane green, the edges between them red.
//
//     tester->AddView(racingCamera, raceEnv);       // the first view added is shown
//     tester->SetEnvironment(raceEnv);
//     tester->SetCamera(overheadCamera, 60.0f, false);
//     ...
//     tester->RemoveView(racingCamera);            // before the camera or environment goes
//
// The views are not owned: whoever ends a registered camera or environment removes its views
// first. Nothing is drawn without an environment, a viewing camera and a selected view. Main
// thread only.

#include "core/RefPtr.h"
#include "core/Vector.h"
#include "ui/CameraViewList.h"
#include "ui/EnvironmentWidget.h"

#include <utility>
#include <vector>

class Camera;
class SceneEnv;

class CullingTesterWidget : public EnvironmentWidget, public CameraViewList {
public:
    struct View {
        Camera* camera;
        SceneEnv* environment;
    };
    using Segment = std::pair<Vector3, Vector3>;

    CullingTesterWidget();
    ~CullingTesterWidget() override;
    const char* GetTypeName() const override { return "cullingTester"; }
    void DrawContent() override;

    // A null environment means the widget's own. The first view becomes the selected one.
    void AddView(Camera* camera, SceneEnv* environment) override;
    // Forgets every view of that camera (of that environment when camera is null); the
    // selection stays on the view it showed, or falls back to the first one left.
    void RemoveView(Camera* camera, SceneEnv* environment) override;
    void RemoveView(Camera* camera) { RemoveView(camera, nullptr); }
    void SelectView(int index);
    int GetSelectedView() const { return selectedView; }
    const std::vector<View>& GetViews() const { return views; }

    // n segments interpolated from the pair q towards the pair p; the path camera takes the up
    // vector, and the widget is hidden.
    void SetPath(const Segment& p, const Segment& q, int n, const Vector3& up);
    const std::vector<Segment>& GetPathSegments() const { return pathSegments; }
    Camera* GetPathCamera() const { return pathCamera.Get(); }

private:
    RefPtr<Camera> pathCamera;
    std::vector<View> views;
    int selectedView = -1;
    std::vector<Segment> pathSegments;
    const Segment* pathFirst = nullptr;
    const Segment* pathEnd = nullptr;
};
