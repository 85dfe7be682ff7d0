#pragma once
// EnvironmentWidget: draws a 3-D scene environment into its rectangle with a camera of its own
// projection: the base of car previews, the minimap and effect previews ("environment" in data).
//
//     widget->SetEnvironment(env);                 // not owned
//     widget->SetCamera(camera, 45.0f, false);     // perspective over the widget's aspect
//     widget->SetOrthoCamera(camera, -10, 10, -10, 10, true);   // mirrored left to right
//
// Nothing is drawn until both an environment and a camera are set. The depth buffer is cleared
// inside the rectangle only; the GL state of the interface is restored afterwards. Main thread
// only.

#include "ui/Widget.h"

class Camera;
class SceneEnv;

class EnvironmentWidget : public Widget {
public:
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;

    void SetEnvironment(SceneEnv* env) { environment = env; }
    // A perspective projection (near 0.1, far 1000) over the widget's pixel aspect; mirrored
    // negates x.
    void SetCamera(Camera* newCamera, float fovDegrees, bool mirror);
    // An orthographic projection with depth -2000..2000; mirrored negates x.
    void SetOrthoCamera(Camera* newCamera, float left, float right, float bottom, float top, bool mirror);
    // Takes the camera with the projection it has, not mirrored.
    void SetViewCamera(Camera* newCamera)
    {
        camera = newCamera;
        mirrored = false;
    }
    SceneEnv* GetEnvironment() const { return environment; }
    Camera* GetCamera() const { return camera; }
    bool IsMirrored() const { return mirrored; }

private:
    SceneEnv* environment = nullptr;  // not owned
    Camera* camera = nullptr;         // not owned
    bool mirrored = false;
};
