#pragma once
// EnvironmentMap: a cube map of the scene seen from one point, which reflective materials sample.
//
// It owns a cube render target with its texture, its camera and a camera for each face. Its owner (the licence, race and replay scenes,
// the car preview) creates it, gives it the scene environment to render, places it and updates
// it each frame; the update may spread the six faces over several frames:
//
//     EnvironmentMap envMap;
//     envMap.Create(256, 256, 2000.0f);   // face size in pixels, far plane in metres
//     envMap.SetEnvironment(env);
//     envMap.SetUpdateLevel(0);            // two faces an update: a full refresh in three
//     ... each frame: envMap.SetPosition(carPosition); envMap.Update();
//     ... sample envMap.GetTexture() ...
//     envMap.Release();                    // with the scene (the destructor does it too)
//
// The first update always renders all six faces, so nothing stale is ever sampled. Each face is
// drawn by the environment's world pass with its stencil shadows switched off. Main thread only,
// with the GL context current.

#include "core/RefPtr.h"
#include "core/Vector.h"

#include <cstdint>

class Camera;
class RenderTarget;
class SceneEnv;
class Texture;

class EnvironmentMap {
public:
    static constexpr int kFaceCount = 6;

    EnvironmentMap();
    ~EnvironmentMap();
    EnvironmentMap(const EnvironmentMap&) = delete;
    EnvironmentMap& operator=(const EnvironmentMap&) = delete;

    // The map's camera and the six face cameras (90-degree views of the given far plane), the
    // viewport and the cube target; false after "Can't create cube render target for envmap."
    // when there is no target.
    bool Create(int faceWidth, int faceHeight, float far);
    // Destroys the target and releases the camera; Create may be called again afterwards.
    void Release();

    // The environment whose contents are rendered (not held; it outlives the map).
    void SetEnvironment(SceneEnv* env) { environment = env; }
    SceneEnv* GetEnvironment() const { return environment; }
    void SetPosition(const Vector3& point);
    // Each face cleared to this colour before it is drawn (a scene that does not fill the whole
    // sphere round the map: a sky without ground); by default only the depth is cleared.
    void SetClearColour(const Vector3& colour)
    {
        clearColour = colour;
        clearsColour = true;
    }
    // Faces per update: 0 gives 2, 1 gives 4, anything else 6.
    void SetUpdateLevel(int level) { updateLevel = level; }
    int GetUpdateLevel() const { return updateLevel; }
    // The face the next update starts with; -1 until the first update.
    int GetNextFace() const { return nextFace; }

    // Renders the faces this update is due for, then returns drawing to the window.
    void Update();
    // The cube texture to sample (the target draws into it); null without a target.
    Texture* GetTexture() const;
    RenderTarget* GetTarget() const { return target; }
    // The map's own camera: where the map stands (its position) and the face projection.
    Camera* GetCamera() const { return camera; }
    // The camera face i is drawn with (0 to 5, OpenGL's face order); null outside or before Create.
    Camera* GetFaceCamera(int face) const { return face >= 0 && face < kFaceCount ? faceCameras[face] : nullptr; }

    // Gives camera i the map's position, face i's direction and up, and the face projection.
    void SetupFaceCameras(Camera* const* cameras) const;
    // The direction and up of a cube face in OpenGL's face order (+x, -x, +y, -y, +z, -z). A face
    // outside 0 to 5 is logged and gives (1, 0, 0) for both.
    static void GetFaceOrientation(int face, Vector3* direction, Vector3* up);

private:
    void RenderFace(int face);
    void SetupFaceCamera(Camera& faceCamera, int face) const;

    RenderTarget* target = nullptr;  // the cube, or null
    RefPtr<Texture> texture;         // its colour buffer, while there is a target
    SceneEnv* environment = nullptr; // not owned
    Camera* camera = nullptr;        // one reference
    Camera* faceCameras[kFaceCount] = {};   // one reference each
    Vector3 clearColour;
    bool clearsColour = false;
    std::int32_t viewport[4] = {};   // {left 0, top = face height, right = face width, bottom 0}
    float farPlane = 0.0f;           // metres
    int updateLevel = 2;
    int nextFace = -1;               // -1 until the first update
    bool noEnvironmentReported = false;
};
