#pragma once
// PreviewWidget: the one 3-D stage the garage, the shops and the race room share ("preview" in
// the UI data): a stage model from data, an optional lift (a turntable the player turns by
// dragging with the left button, and which keeps spinning at the speed of the last drag), the
// player's car standing on the lift, and a camera the player orbits (right button) and zooms
// (wheel, middle-button drag) within the limits the stage data sets. The hosting windows choose
// the stage by kind and put the car on it:
//
//     preview
//         id preview
//         rotationSpeed 0.01     // radians per unit of horizontal drag
//         initAng 0.4            // the lift's first angle
//         initAngVel 0           // and its free spin, radians per second
//
//     preview->SetGarageStage("garage.Garage01");   // loaded once while the kind stays
//     preview->ShowCar(data);                        // onto the lift: "loc_grid" on "grid01"
//
// Decal locations: ShowCarWithDecalSlots puts every decal location of the car (its data's
// "decal" section) on it as a mesh, each showing its placed decal or the empty-location picture;
// a left click on the nearest location under the pointer that faces the viewer sends
// "clickDecal <location>" (0..143), and the location under a still pointer shows the highlight
// picture while one is set.
//
// Stage data: "folder", "bgMesh", "liftMesh", "lightPos", "lightAmbient", "cameraDistance",
// "cameraHeight", "cameraTarget", "cameraPos", "cameraFOV", "liftMirror" (the lift's floor
// mirrors the stage, drawn each frame into a target of the widget's size), "carAdPoster" (the
// stage material that shows the shown car's poster) and "reflection.static" (the material whose
// emissive map is the cube map the paint reflects while "reflectionLevel" is 0; from 1 the cube
// map is rendered from the stage around the car instead). With "screenGlow" on the stage glows.
// The lift carries the locators "center" (the turning axis) and "grid01" (where the car's body
// locator "loc_grid" goes). While the garage shows a reward car (RewardCarShowing) no preview
// draws. PreviewWindow ("previewWindow") is the window that holds one. Main thread only.

#include "car/PartCounts.h"
#include "ui/EnvironmentWidget.h"
#include "ui/WindowWidget.h"

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "screens/DecalPick.h"

#include <cstdint>
#include <string>
#include <vector>

class Camera;
class Car;
class CarPhysicsData;
class Node;
class OrbitCameraController;
class RenderTarget;
class SceneEnv;
class Staff;
class Texture;

class PreviewWidget : public EnvironmentWidget {
public:
    enum StageKind { kNoStage = 0, kGarageStage = 1, kCarShopStage = 2, kPartShopStage = 3, kAgencyStage = 4,
                     kChannelStage = 5 };
    static constexpr int kSlotCars = 12;

    PreviewWidget();
    ~PreviewWidget() override;

    void Eval(DataNode* node) override;
    void Draw() override;
    bool HandleMouse(const InputEvent& event) override;
    void Update(std::uint32_t elapsedMs) override;

    // Stage selection: each loads its stage only when the kind changes.
    void SetGarageStage(const char* path);
    void SetCarShopStage();
    void SetPartShopStage();
    void SetAgencyShopStage();
    void SetChannelStage(const char* path);

    // The car on the lift, from a record's installed half; refused on the agency stage.
    void ShowCar(const CarPhysicsData& data);
    // The same for an owned car (itemId) or a bare car (carId); false when nothing could be shown.
    bool ShowShownCar(std::uint32_t itemId, int carId);
    void RemoveCar();
    // The car with the given parts (0: the car's default) and decals (per location the decal's
    // id, 0 none, and its item key) on the lift.
    void ShowCarWithParts(int carId, const std::int32_t parts[kPartTypeCount], const std::uint32_t decals[kDecalSlotCount][2]);
    // The car without its decals, its decal locations as meshes that show the placed decals (by
    // slot) or emptyTexture, and picking on. A null emptyTexture shows the car with its decals
    // instead (picking off); an empty one the car alone.
    void ShowCarWithDecalSlots(int carId, const std::int32_t parts[kPartTypeCount],
                               const std::uint32_t decals[kDecalSlotCount][2], const char* emptyTexture);
    bool HasDecalNodes() const;
    Node* GetDecalNode(int slot) const { return slot >= 0 && slot < kDecalSlotCount ? decalNodes[slot].Get() : nullptr; }
    // The picture a location shows while the pointer rests on it; empty: none.
    void SetDecalHighlightTexture(const char* name) { decalHighlight = name ? name : ""; }
    bool IsDecalPicking() const { return decalPicking; }
    int GetHoveredDecal() const { return hoveredDecal; }
    // The decal location under (x, y) of the widget (from its bottom-left corner), or -1.
    int PickDecal(float x, float y);
    // The hired staff at the stage's places ("driver01".., "racing_girl01".., "engineer01"..),
    // each with its motion set named place; the garage passes "garage".
    void ShowStaff(const char* place);
    // One figure of the catalogue (staff type 0 race queen, 1 driver, 2 engineer) at the stage's
    // "Staff01", alone: the agency shows the one the player looks at.
    void ShowStaffMember(int staffType, int staffId, const char* place);
    // Takes every figure off the stage.
    void RemoveStaff();
    const std::vector<Staff*>& GetStaffFigures() const { return staffFigures; }
    void SetShadowsEnabled(bool on);
    // The one preview is drawn by whichever hosting window is open: it moves into host at rect
    // (the host's own coordinates), shows and is updated every frame until StopUpdating. The host
    // picks the stage after.
    void MoveInto(Widget* host, const float rect[4]);
    void StopUpdating();
    // Mask bits: 16 the car; 127 also every entity of the stage.
    void ClearStage(int mask);

    int GetStageKind() const { return stageKind; }
    int GetStageLoads() const { return stageLoads; }
    Car* GetCar() const { return car; }
    Node* GetStageNode() const { return stageNode.Get(); }
    Node* GetLiftNode() const { return liftNode.Get(); }
    float GetAngle() const { return angle; }
    float GetAngularVelocity() const { return angularVelocity; }
    const Matrix4& GetCarPlacement() const { return carPlacement; }
    // The lift's turning axis in stage space (its "center"), or the origin without one.
    bool GetLiftCenter(Vector3& centre) const;

    // The race room's cars, one a player seat (0..11), each on the stage's "Grid%02d" (seat + 1);
    // only on the race-room stage. The looks: highlighted, a silhouette (not ready), normal.
    bool ShowSlotCar(const CarPhysicsData& data, int slot);
    void RemoveSlotCar(int slot);
    void RemoveSlotCars();
    void HighlightSlotCar(int slot);
    void ShowSlotCarSilhouette(int slot);
    void ShowSlotCarNormal(int slot);
    Car* GetSlotCar(int slot) const { return slot >= 0 && slot < kSlotCars ? slotCars[slot] : nullptr; }
    // Where the seat's car stands on the stage; false without one.
    bool GetSlotCarPosition(int slot, Vector3& at) const;
    // Cars loaded onto seats so far (a room refresh loads only the seats whose car changed).
    int GetSlotCarLoads() const { return slotCarLoads; }

    // The cube map the stage's paint reflects (null: none), whether it was rendered rather than
    // loaded, and the lift's floor mirror (null without one).
    Texture* GetCubeMap() const { return cubeMap.Get(); }
    bool IsCubeMapRendered() const { return dynamicCubeMap; }
    Texture* GetFloorReflection() const { return floorTexture.Get(); }
    // Reflection passes drawn into the floor mirror so far.
    int GetFloorReflectionPasses() const { return floorPasses; }

private:
    void LoadStage(const char* path, const char* missingText);
    void CreateFloorReflectionTarget();
    void SetupEnvironmentCubeMap();
    void DrawFloorReflection();
    void ShowPoster(const CarPhysicsData& data);
    // The car entity's placement on the lift turned to the current angle, raised by the tuning.
    void PlaceCarOnLift(const Matrix4& lift);
    void ReleaseDecalNodes();
    // The decal location meshes of every installed part (and of the body) of the shown car.
    void PlaceDecalSlots(int carId, const std::int32_t parts[kPartTypeCount],
                         const std::uint32_t decals[kDecalSlotCount][2], const char* emptyTexture);
    void UpdateDecalHover(const InputEvent& event);
    bool AddStaffFigure(int staffType, int staffId, const char* set, const char* locator);

    SceneEnv* env = nullptr;                 // owned
    Camera* ownCamera = nullptr;             // owned reference
    OrbitCameraController* orbit = nullptr;  // owned
    bool buttonHeld[3] = {};
    int stageKind = kNoStage;
    int stageLoads = 0;                      // stages loaded so far
    RefPtr<Node> stageNode;
    RefPtr<Node> liftNode;
    Matrix4 carPlacement = Matrix4::Identity();   // the car relative to the lift
    Car* car = nullptr;                      // owned
    float rotationSpeed = 0.0f;              // radians per unit of drag
    float angle = 0.0f;                      // the lift's angle, radians
    float angularVelocity = 0.0f;            // the lift's free spin, radians per second
    float dragHistory[3] = {};               // horizontal drag of the last frames, newest first
    float cameraFov = 45.0f;
    std::int32_t screenRect[4] = {};
    RefPtr<Node> decalNodes[kDecalSlotCount];       // a location's mesh on the car, by location
    Node* decalParts[kDecalSlotCount] = {};         // the car part that carries it (the car's)
    bool decalPicking = false;                      // clicks pick decal locations
    std::string decalHighlight;                     // the hovered location's picture; empty: none
    int hoveredDecal = -1;
    std::string savedDecalTexture;                  // the hovered location's own picture
    Car* slotCars[kSlotCars] = {};           // owned; the race room's cars
    int slotCarLoads = 0;
    std::vector<Staff*> staffFigures;        // owned references
    RenderTarget* floorTarget = nullptr;     // owned; the lift's floor mirror
    RefPtr<Texture> floorTexture;            // its colour buffer
    int floorPasses = 0;
    RefPtr<Texture> cubeMap;                 // the cube map in use
    bool dynamicCubeMap = false;             // rendered, not loaded
    std::string carAdPoster;                 // the stage material that shows the car's poster
    std::string staticReflection;            // the material whose emissive map is the static cube
};

class PreviewWindow : public WindowWidget {
public:
    void Eval(DataNode* node) override;
    PreviewWidget* GetPreview() const { return preview; }

private:
    PreviewWidget* preview = nullptr;
};

// Where a hosting window puts the preview: its "previewBounds" (x, y, width, height) as min and max
// corners, or the whole window.
void ReadPreviewBounds(const DataNode* node, const Widget& window, float rect[4]);

// While the garage presents a reward car, no preview draws.
void SetRewardCarShowing(bool on);
bool IsRewardCarShowing();

// Adopts the scene's shared preview as a child of window, held in slot; false (logged "SetPreview
// is called twice.") when slot holds one already. Every window that shows the preview takes it so.
bool AdoptSharedPreview(WindowWidget& window, PreviewWidget*& slot, PreviewWidget* widget);
