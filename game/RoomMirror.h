#pragma once
// RoomMirror: the car's interior rear-view mirror of the in-car views. A small second scene (the
// course's simplified mirror meshes, the sky and the other cars) is drawn through a mirrored
// camera into the screen rectangle that the car's mirror mesh gives, with the frame mesh over it.
// The race, replay and driving scenes own one each; they place its camera every frame.
//
//     RoomMirror mirror(camera);
//     mirror.Load(spec, courseMirrorMeshes, skyNodes);       // again for another followed car
//     mirror.Layout(viewportWidth, viewportHeight, screenWidth, screenHeight);
//     ... each frame: mirror.SetCar(slot, root, position, orientation) for every car;
//                     mirror.SetOwnSlot(viewed);  mirror.Draw();
//
// The meshes are modelled in screen heights, x in units of three quarters of the screen width.
// A mirror whose rectangle comes out empty (no mirror mesh) stays off, with one log line. The own
// slot's car is never shown in it. Below the highest "roomMirrorDetail" the race's mirror shows
// each car by a low-detail stand-in (game/LowDetailCar.h) made when the car is first set, in a
// handful of draws instead of one per wheel nut and lamp. Main thread only.

#include "core/MathGeometry.h"
#include "core/Quaternion.h"
#include "core/RefPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Entity;
class Light;
class LowDetailCar;
class LowDetailCars;
class Node;
class SceneEnv;
struct RoomMirrorSpec;

class RoomMirror {
public:
    static constexpr int kCars = 12;
    static constexpr float kFovDegrees = 20.0f;
    static constexpr float kNear = 0.1f;
    // The "roomMirrorDetail" from which the mirror shows the cars' own full pictures.
    static constexpr int kFullCarDetail = 2;
    // The side (m) of the grid that cuts the course's meshes into pieces the mirror's narrow
    // view culls (render/NodePieces.h).
    static constexpr float kCoursePieceCell = 60.0f;

    explicit RoomMirror(Camera* camera);
    ~RoomMirror();
    RoomMirror(const RoomMirror&) = delete;
    RoomMirror& operator=(const RoomMirror&) = delete;

    // The car's mirror and frame meshes; the course's mirror meshes and the extra nodes (the sky)
    // only at the first load. An invalid record: "room mirror is invalid", nothing changes.
    bool Load(const RoomMirrorSpec& record, const std::vector<std::string>& courseMeshes,
              const std::vector<Node*>& extra);
    // The slot's car (its own root node, shared) at its drawn place; with low-detail cars on, its
    // stand-in is made at the slot's first call and follows the root's transform.
    void SetCar(int slot, Node* root, const Vector3& position, const Quaternion& orientation);
    void RemoveCar(int slot);
    // The grid (m) that cuts the course at the first load; 0 keeps the course's meshes whole.
    void SetCoursePieceCell(float metres) { coursePieceCell = metres; }
    // Whether the cars set from now on show by low-detail stand-ins (off after construction).
    void SetLowDetailCars(bool on) { lowDetailCars = on; }
    // Whether a mirror at that "roomMirrorDetail" shows the cars by their stand-ins.
    static bool UsesLowDetailCars(int detail) { return detail < kFullCarDetail; }
    // The node the mirror shows for the slot: the car's stand-in, or its root; null when unset.
    Node* GetShownNode(int slot) const;
    // The stand-in of the slot's car, or null.
    LowDetailCar* GetStandIn(int slot) const;
    // The depth (m) beyond which a stand-in's far picture shows: where its welding grid's cells
    // span kFarCellPixels in the glass.
    float GetFarDepth() const { return farDepth; }
    static constexpr float kFarCellPixels = 1.5f;
    void SetOwnSlot(int slot) { ownSlot = slot; }
    int GetOwnSlot() const { return ownSlot; }
    // The light of the mirror's scene (the world's own, so the mirror is lit as the road is).
    void SetLight(Light* light);
    // On only with a usable rectangle.
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    // The rectangle and the camera's projection for a viewport (pixels) and screen (UI units).
    void Layout(int viewportWidth, int viewportHeight, float screenWidth, float screenHeight);
    // The same for the render device's viewport and a scene's virtual screen (left, top, right,
    // bottom); nothing without a render device.
    void LayoutOnScreen(const std::int32_t virtualScreen[4]);
    // The mirrored picture in the rectangle, the frame over it. The cars' nodes show as ShowCars
    // sets them while the mirror draws and are left as they were found.
    void Draw();
    // The cars' nodes as the next picture shows them: the own slot's hidden, and so is every car
    // wholly outside the mirror's view (it would cost its whole tree's walk and its particles);
    // a stand-in beyond the far depth shows its far picture.
    void ShowCars();
    // Whether the slot's car shows in the next picture (after ShowCars).
    bool IsCarShown(int slot) const;

    // The scissor rectangle in window pixels {x0, y0, x1, y1} for the mirror mesh's box (its model
    // bounds) in a viewport; empty boxes give an empty rectangle.
    static void MirrorRectangle(const BoundingBox& bounds, int viewportWidth, int viewportHeight, int out[4]);
    // The mirrored perspective of a rectangle: 20 degrees, near 0.1, far "roomMirrorRange" x 300 + 100.
    static Matrix4 MirrorProjection(const int rect[4], float range);
    const int* GetRectangle() const { return rect; }
    Entity* GetCarEntity(int slot) const { return slot >= 0 && slot < kCars ? cars[slot] : nullptr; }

private:
    SceneEnv* env = nullptr;        // owned
    Camera* camera = nullptr;       // not owned
    Entity* course = nullptr;       // of env; null until the first load
    Entity* cars[kCars] = {};       // of env
    Node* carNodes[kCars] = {};     // the cars' root nodes (not owned: their entities hold them)
    RefPtr<LowDetailCar> standIns[kCars];          // the cars' low-detail stand-ins, where made
    float farDepth = 1e30f;                        // m: beyond it a stand-in shows its far picture
    std::unique_ptr<LowDetailCars> standInMaker;   // the merged meshes, shared by a model's cars
    bool lowDetailCars = false;
    float coursePieceCell = kCoursePieceCell;      // m
    float carRadii[kCars] = {};     // m, round each car's origin: its bounds' whole diagonal
    Node* mirrorMesh = nullptr;     // one reference each; may be null
    Node* frameMesh = nullptr;
    int rect[4] = {};               // x0, y0, x1, y1, window pixels, y up
    int ownSlot = -1;
    bool enabled = false;
};
