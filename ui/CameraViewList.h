#pragma once
// CameraViewList: a widget that shows the world as one of several registered cameras sees it (the
// culling tester, "cullingTester", made by the program's registry from the developer tools), for
// owners of cameras and environments that cannot see the tools themselves. The views are not
// owned: whoever ends a registered camera or environment removes its views first.
//
//     auto* views = dynamic_cast<CameraViewList*>(window->FindWidget("cullingView"));
//     views->AddView(camera, environment);
//     ...
//     views->RemoveView(camera, nullptr);

class Camera;
class SceneEnv;

class CameraViewList {
public:
    // A null environment means the widget's own.
    virtual void AddView(Camera* camera, SceneEnv* environment) = 0;
    // Forgets every view of the camera (of the environment when camera is null).
    virtual void RemoveView(Camera* camera, SceneEnv* environment) = 0;

protected:
    ~CameraViewList() = default;
};
