#pragma once
// Scene: the base class of every screen of the game (logo, login, garage, licence, race, replay,
// and the debug scene).
//
// The scene manager makes a scene by name, loads it from its definition in the UI data (the
// top-level node of "ui.client" whose "id" is the scene's name) and from then on updates and
// draws it each frame until the next switch releases it. A definition gives the scene its
// virtual screen ("dimension", in UI units; the window size without it), its cameras ("fixed",
// or "sequence"s of keys played in a loop, inside "camera"), its models ("render") and its
// top-level windows (every other child that names a registered window class):
//
//     logo
//         id logo
//         dimension ( 1024, 768 )
//         versionWindow
//             id versionWin
//             label
//                 id version
//
// A frame draws in a fixed order: the 3-D world with the main camera, then the orthographic UI
// pass with the window manager's windows between the scene's own DrawUnderUi and DrawOverUi.
// Derived scenes override the virtual operations; a scene is reference counted and freed when
// the last reference goes. Main thread only.

#include "core/Matrix.h"
#include "core/RefObject.h"
#include "core/RefPtr.h"
#include "core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class Camera;
class Light;
class DataNode;
class SceneEnv;
class WindowManager;
class Widget;
class WindowWidget;
struct InputEvent;
struct KeyMessage;

// One key of a camera sequence.
struct CameraKey {
    int frame = 0;
    float durationMs = 0.0f;     // until the next key; the last key has none
    Vector3 position;
    Vector3 angles;              // radians
};

using CameraSequence = std::vector<CameraKey>;

class Scene : public RefObject {
public:
    // Longest physics time one frame may advance, milliseconds.
    static constexpr std::uint32_t kMaxFrameTimeMs = 100;
    // The constructor's flags: the low byte is the scene's clamp method (a letter; 0 none), and
    // kPhysics asks for a 3-D world with its physics (models, light, shadows, entities). A scene
    // without it draws only its windows.
    static constexpr int kNoWorld = 0;
    static constexpr int kPhysics = 0x100;
    static constexpr int kClampMethodMask = 0xFF;

    explicit Scene(int flags = kNoWorld);
    ~Scene() override;

    // Draws the frame (presenting it is the scene manager's work).
    virtual void Draw();
    // An action no window consumed; true when handled.
    virtual bool OnAction(Widget* source, DataNode* action);
    virtual bool OnMouse(const InputEvent& event);
    virtual bool OnKey(const KeyMessage& message);
    virtual void OnViewportChanged();
    // Per-frame update with the absolute engine time in milliseconds.
    virtual void Update(std::uint32_t now);
    // Right after Update each frame.
    virtual bool UpdateInput();
    // Scene-specific loading at the end of Load.
    virtual void OnLoad(DataNode* definition);
    virtual void DrawUnderUi();
    virtual void DrawOverUi();
    // The 3-D pass of Draw (the scene has an environment): the world with the main camera into
    // the viewport {left, top, right, bottom}.
    virtual void DrawWorld(const std::int32_t* viewport);

    // Keeps the window manager and loads cameras, models and windows from definition (null:
    // only the window manager is kept).
    void Load(DataNode* definition, WindowManager* windowManager);
    // The virtual screen in UI units, top above bottom; the UI camera projects it.
    void SetVirtualScreen(int left, int bottom, int right, int top);
    // Makes camera the main camera (taking a reference), with the perspective projection of
    // the viewport.
    void SetCamera(Camera* camera);
    // The environment's light (the environment takes its own reference).
    void SetLight(Light* light);

    const std::string& GetId() const { return id; }
    // {left, top, right, bottom}.
    const std::int32_t* GetVirtualScreen() const { return virtualScreen; }
    Camera* GetMainCamera() const { return mainCamera.Get(); }
    Camera* GetUiCamera() const { return uiCamera.Get(); }
    WindowManager* GetWindowManager() const { return windowManager; }
    bool ClearsColor() const { return clearColor; }
    void SetClearColor(bool clear) { clearColor = clear; }
    const std::vector<CameraSequence>& GetCameraSequences() const { return sequences; }
    int GetSequenceIndex() const { return sequenceIndex; }
    int GetKeyIndex() const { return keyIndex; }
    int GetCarId() const { return carId; }
    DataNode* GetTooltipDefinition() const { return tooltip; }
    // 1: a screenshot after the 3-D pass, 2: after the UI pass; 0 none.
    void RequestScreenshot(int when) { screenshotRequest = when; }
    // The scene's world with its physics; null when the scene asked for none (kPhysics) or no
    // physics SDK runs.
    SceneEnv* GetEnvironment() const { return env; }
    // The clamp method letter of the constructor's flags; 0 when none was given.
    int GetClampMethod() const { return clampMethod; }

protected:
    // Reads the children of a definition (or of a "camera" entry).
    void ReadChildren(DataNode* node);
    void ReadSequence(DataNode* node);
    void PlayCameraSequences(std::uint32_t now);
    void PlaceCamera(const Vector3& position, const Vector3& angles);

    RefPtr<Camera> uiCamera;         // orthographic, for the window pass
    WindowManager* windowManager = nullptr;  // the scene manager's; not owned
    RefPtr<Camera> mainCamera;       // perspective, for the 3-D pass
    SceneEnv* env = nullptr;         // owned
    std::string id;                  // "id" of the definition
    std::int32_t virtualScreen[4] = {0, 0, 0, 0};  // left, top, right, bottom
    bool clearColor = false;         // clear the colour buffer every frame
    int sequenceIndex = 0;
    int keyIndex = 0;
    std::uint32_t keyStartTime = 0;  // engine ms when the current key started; 0 not started
    std::vector<CameraSequence> sequences;
    int carId = 0;                   // "car" of the "render" entry (ID catalog type "car")
    std::uint32_t lastUpdateTime = 0;  // 0: none yet
    std::uint32_t lastElapsedMs = 0;   // what the last Update advanced, at most kMaxFrameTimeMs
    int screenshotRequest = 0;
    DataNode* tooltip = nullptr;     // "tooltip" of the definition; not owned
    int clampMethod = 0;
};
