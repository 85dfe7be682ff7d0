#pragma once
// Car: the car as scenes, screens and controllers hold it. It joins the car's picture in the
// scene graph (body, parts, lights, four wheels with tyres, rims, brakes and arms, decals, the
// car's own texture composed from its part textures, particles, skid marks), its simulation
// parameter block with the simulator once placed, and three visual states (previous, latest,
// drawn) through which simulated or received states reach the picture. It owns the car's sounds,
// its effect emitters' placements, the toy on a chain and the copies of its picture that give
// the ghost and tinted looks.
//
//   Car car;
//   car.Load(data->installed, true);                      // picture, sounds, parameters
//   car.AttachToEntity(env->CreateEntity(kEntityDynamic));
//   car.PlaceAt(env, kPlaceFitWheels, start, heading, Vector3{}, Vector3{});
//   controller.SetCar(&car);
//   ... each physics step: controller steps, car.OnSimulationStep(5);
//   ... each frame: car.InterpolateState(t); car.Update(frameMs);
//
// Code that needs only the car's numbers uses CreateForSimulation (parameters with the measured
// geometry, rating, grade) or, without data, SetParams. The scene graph nodes of the wheels,
// lights, skid marks, shadow and particles are world/'s (CarWheel.h, CarLights.h, SkidMarks.h,
// UnderShadow.h, CarParticles.h). Loading in CarLoad.cpp, placement in CarPlace.cpp, the
// per-frame update, looks and effects in CarLooks.cpp, sounds in CarSounds.cpp.
// Main thread only.

#include "car/CarPhysicsData.h"
#include "car/CarVisualState.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/EffectSystem.h"
#include "render/Locator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class CarParticles;
class ClientSimulator;
class Entity;
class HeadLightNode;
class Image;
class Node;
class SceneEnv;
class SkidMarks;
class Sound;
class SurfaceSoundSet;
class TailLightNode;
class Texture;
class ToyChain;
class UnderShadow;
class Wheel;
struct BoundingBox;
struct CarPhysicsParams;
struct ContactPairInfo;
struct DriftPointConfig;

// The car's looks (Car::GetLook).
enum CarLook : std::int32_t {
    kLookNormal = 0,
    kLookGhost = 1,
    kLookTinted = 2,
    kLookGrey = 3,
};

// Placement kinds of PlaceAt.
enum CarPlacement : int {
    kPlaceExact = 0,
    kPlaceDrop = 1,       // straight down onto the ground
    kPlaceFitWheels = 2,  // fitted to the ground under the wheels
};

// Collision groups of a car's entity.
constexpr std::uint32_t kGhostCollisionGroup = 4;
constexpr std::uint32_t kSoloCollisionGroup = 3;
constexpr std::uint32_t kFirstTeamCollisionGroup = 5;  // + the team

// Entries of the race's effect list that cars use (Car::SetEffectSystem).
enum CarEffect : int {
    kEffectCollisionSparks = 9,
    kEffectBoostFlame = 10,
    kEffectFirstBackfire = 11,  // 11, 12, 13
    kCarEffectCount = 14,       // the list holds at least this many
};

// Bits the car adds to its simulator's event flags for contacts (Car::HandleContact).
enum CarContactEvent : std::uint32_t {
    kContactTouchingEvent = 1u << 8,
    kContactStartEvent = 1u << 16,
    kContactEndEvent = 1u << 17,
};

// The course's drift surfaces, set by the race while a course is loaded: wheels on a surface whose
// bit (1 << surface index) is missing are off the track for drift scoring. Without a course no
// wheel counts as off the track.
void SetDriftSurfaceMask(bool courseLoaded, std::uint32_t mask);

class Car {
public:
    static constexpr int kBoostSlotCapacity = 2;
    static constexpr int kBackfireFlames = 3;
    static constexpr int kRaceNumbers = 16;   // the number plate's numbers, 0..15

    Car();
    ~Car();
    Car(const Car&) = delete;
    Car& operator=(const Car&) = delete;

    // ---- Loading (CarLoad.cpp) ----

    // Builds the car from a data set (normally the installed half of a CarPhysicsData): parameter
    // block, nodes, textures, lights, wheels, decals, sounds, toy, looks. False when a required
    // part is missing (logged; what was built stays). mipmaps: a full chain on the car texture.
    bool Load(const CarDataSet& data, bool mipmaps);
    // The numbers only: parameter block with the measured geometry, rating and grade, and the
    // body's collision shape on the entity node (nothing drawn); false when a tyre block is
    // missing. It drives exactly as the same car loaded with its picture.
    bool CreateForSimulation(const CarDataSet& data);
    // Gives back everything Load and CreateForSimulation made; the car may be loaded again.
    void Unload();
    // Copies one part texture into the car's picture at the part's place in the texture layout,
    // while Load composes it: once the picture is uploaded it is let go, and a later call is
    // refused with a log line.
    bool ApplyPartTexture(int partType, const char* textureFile);
    // Paints the "body" materials of node's own meshes (a 0 alpha or value leaves that part).
    static void ApplyPaint(Node* node, const Vector4& diffuse, const Vector4& specular, float reflect, float shininess);
    // Without data: a copy of a finished parameter block becomes the car's (and a drift counter).
    void SetParams(const CarPhysicsParams& params);
    // The race number the next Load paints on the car (its "carDecal" of type 1): 0..15, or -1
    // for none (the garage shows no number).
    void SetRaceNumber(int number) { raceNumber = number; }
    int GetRaceNumber() const { return raceNumber; }
    // The race number of the car at a grid place (0 the pole): the place counted from 1, none
    // past the number plate's last number.
    static int RaceNumberOfGridPlace(int place) { return place >= 0 && place + 1 < kRaceNumbers ? place + 1 : -1; }

    // ---- Parts ----

    // "body", "bonnet", "apronBack", "apronFront", "mirror", "skirt", "wing", "headlight",
    // "taillight", "muffler" (exact names); null otherwise.
    Node* FindPartNode(const char* partName) const;
    // Wheels (types 1 and 2), the mesh parts (9, 12..20), the driver (35); others do nothing.
    void SetPartVisible(int partType, bool visible);
    // rating from the parameter block, grade from the "channel.carGrade" thresholds.
    void ComputeGrade();

    // ---- Entity and states ----

    // Binds the car to its entity (not owned), whose node becomes the car's picture.
    void AttachToEntity(Entity* entity);
    // Unbinds it, deletes the simulator and hands the entity back; a car bound again must be
    // placed again.
    Entity* DetachFromEntity();
    // The newest simulated or received state; the one before it becomes the previous state.
    void PushState(const CarVisualState& state);
    // The drawn state between the previous (0) and the latest (1) state.
    void InterpolateState(float fraction);
    void SetVisualState(const CarVisualState& state) { drawnState = state; }

    // ---- Placement (CarPlace.cpp) ----

    // Sets up the entity's actor from the parameter block (centre of mass, mass and inertia,
    // gravity off, the velocities given), puts the entity at the pose (kind 1: dropped onto the
    // ground; kind 2: fitted to the ground under the wheels) and makes a new simulator there (or
    // adopts the one given), keeping the old simulator's tyre wear, fuel, durability, engine life
    // and driving aids; the engine restarts at 1000 rpm in first and the wheels roll at the speed
    // of the given velocity along the car. The three states then show the new pose. Needs
    // parameters and an entity with an actor.
    void PlaceAt(SceneEnv* env, int mode, const Vector3& position, const Quaternion& orientation,
                 Vector3 linearVelocity, Vector3 angularVelocity, ClientSimulator* adopted = nullptr);

    // ---- Per frame, looks and effects (CarLooks.cpp) ----

    // Brings the picture, effects and sounds up to the drawn state (the car must be loaded).
    void Update(int ms);
    // After each physics step: blow-off latch, drift scoring, backfire flames.
    void OnSimulationStep(int stepMs);
    // The per-frame state flags from the drawn state: a recorded or simulated blow-off is latched
    // until the next Update has played it.
    void RefreshStateFlags();
    void UpdateDriftPoints(int stepMs);
    // The four wheels (and those of the shown look copy) follow the drawn state.
    void UpdateWheels();
    // Ends every wheel's skid strip where the wheel now is.
    void BreakSkidMarks();
    // Empties the particles and forgets the skid marks.
    void ClearSkidMarks();
    // Hangs the four skid-mark nodes under node (whose world matrix must be the view alone).
    void AttachSkidMarks(Node* node);
    // Adds the four wheel nodes as children of node too.
    void AddWheelNodesTo(Node* node);
    void SetUnderShadowEnabled(bool on);
    // The camera of the projected car shadow, made on the first call.
    Camera* GetShadowCamera();

    // Ghost: passes through other cars (collision group 4) for at least ms, shown translucent.
    // Off: the car's own collision group again, fading back over ms.
    void SetGhostMode(bool on, int ms);
    void SetGhostOpacity(float opacity);
    void SetForcedGhostLook(bool on);
    void RestoreNormalLook();
    bool IsGhostTimeOver() const { return look == kLookGhost && ghostTimeLeft < 1; }
    void SetSilhouetteLook();
    // (1, 1, 1, 1) first: the normal look; any other: the tinted copy with these override colours.
    void SetTint(const Vector4& first, const Vector4& second);
    void SetGreyLook();

    // effects: the race's effect list, at least kCarEffectCount entries (not owned).
    void SetEffectSystem(EffectSystem* system, const EffectDef* const* effects);
    void ReleaseEffectEmitters(EffectSystem* system);
    // A contact of the car's actor: event bits for the simulator, sparks where it touches.
    void HandleContact(const ContactPairInfo& contact);
    void StartContactEffect(const Vector3& point, const Vector3& normal, const Vector3& velocity);
    void SetBoosting(bool on);
    void SetBackfire(bool on);
    void PlayBoostEndSound();

    // Drift points: of the current drift, banked (total), and their setters (only with a counter):
    // value 1 the current drift's points, value 2 the banked total (a replay's or a ghost's
    // recorded score).
    float GetDriftPoints() const;
    float GetBankedDriftPoints() const;
    void ClearDriftPoints();
    void SetDriftValue1(float points);
    void SetDriftValue2(float points);
    // Off also ends the current drift without banking it.
    void SetDriftEnabled(bool on);

    // ---- Sounds (CarSounds.cpp) ----

    void UpdateSounds();
    // On: every sound at volume 1, then the engine sounds run again; off: every sound at volume 0
    // (still playing).
    void SetSoundEnabled(bool on);
    // Off stops the wind and the gear shift.
    void SetAmbientSoundsEnabled(bool on);
    void SetSoundVolume(float volume);
    void UpdateHorn(bool horn);
    // The surface index under most wheels (a surface 1..9 beats 0; ties keep the lower index).
    int GetDominantSurface() const;
    void UpdateAmbientSounds();

    // ---- Readings ----

    CarPhysicsParams* GetParams() const { return params.get(); }
    ClientSimulator* GetSimulator() const { return simulator.get(); }
    Entity* GetEntity() const { return entity; }
    const CarVisualState& GetPreviousState() const { return previousState; }
    const CarVisualState& GetLatestState() const { return latestState; }
    const CarVisualState& GetDrawnState() const { return drawnState; }
    DriftPointConfig* GetDriftCounter() const { return driftPoints.get(); }
    Node* GetRootNode() const { return rootNode.Get(); }
    Node* GetEntityNode() const { return entityNode.Get(); }
    Node* GetBodyNode() const { return bodyNode.Get(); }
    Wheel* GetWheel(int i) const { return wheels[i].Get(); }
    HeadLightNode* GetHeadLight() const { return headLight.Get(); }
    TailLightNode* GetTailLight() const { return tailLight.Get(); }
    Node* GetDriverNode() const { return driverNode.Get(); }
    Node* GetGhostCopy() const { return ghostCopy.Get(); }
    Node* GetGhostDepthCopy() const { return ghostDepthCopy.Get(); }
    Node* GetTintCopy() const { return tintCopy.Get(); }
    Wheel* GetGhostWheel(int i) const { return ghostWheels[i]; }
    Wheel* GetGhostDepthWheel(int i) const { return ghostDepthWheels[i]; }
    Wheel* GetTintWheel(int i) const { return tintWheels[i]; }
    HeadLightNode* GetGhostHeadLight() const { return ghostHeadLight.Get(); }
    TailLightNode* GetGhostTailLight() const { return ghostTailLight.Get(); }
    Texture* GetTexture() const { return texture.Get(); }
    ToyChain* GetToy() const { return toy.get(); }
    CarParticles* GetParticles() const { return particles.get(); }
    SkidMarks* GetSkidMarks(int i) const { return skidMarks[i].Get(); }
    UnderShadow* GetUnderShadow() const { return underShadow.Get(); }
    Sound* GetEngineSound(int i) const { return engineSounds[i]; }
    Sound* GetHornSound() const { return hornSound; }
    Sound* GetWindSound() const { return windSound; }
    Sound* GetGearShiftSound() const { return gearShiftSound; }
    Sound* GetBackfireSound(int i) const { return backfireSounds[i]; }
    Sound* GetBoostSound() const { return boostSound; }
    Sound* GetBlowOffSound() const { return blowOffSound; }
    SurfaceSoundSet* GetSkidSounds() const { return skidSounds.get(); }
    SurfaceSoundSet* GetSlipSounds() const { return slipSounds.get(); }
    SurfaceSoundSet* GetSpinSounds() const { return spinSounds.get(); }
    int GetBoostSlotCount() const { return boostSlotCount; }
    EffectEmitter* GetBoostEmitter(int slot, int i) const { return boostSlots[slot].emitters[i]; }
    EffectEmitter* GetCollisionEmitter() const { return collisionEmitter; }
    int GetLook() const { return look; }
    int GetGhostTimeLeft() const { return ghostTimeLeft; }
    int GetGhostFadeTime() const { return ghostFadeTime; }
    float GetGhostOpacity() const { return ghostOpacity; }
    float GetSmokeRemainder() const { return smokeRemainder; }
    bool IsBlowOffPending() const { return blowOffPending != 0; }
    bool AreSoundsEnabled() const { return soundsEnabled != 0; }
    int GetLastGear() const { return lastGear; }
    const std::string& GetDashboardFile() const { return dashboardFile; }
    const RoomMirrorSpec& GetRoomMirror() const { return roomMirror; }
    const RocketSpec& GetRocket() const { return rocket; }
    // The placement kind PlaceAt was last asked for, -1 before it was.
    int GetLastPlacement() const { return lastPlacement; }
    int GetTeam() const { return team; }
    void SetTeam(int value) { team = value; }

    std::int32_t carId = 0;
    std::string name;
    std::int32_t rating = 0;
    std::int32_t grade = 6;

private:
    struct BoostSlot {
        Locator locator;
        EffectEmitter* emitters[4] = {};  // boost flame, then the three backfire flames
        EmitterPlacement placement;
    };

    // One part's picture and where it goes in the car's (image rows, counted from the bottom).
    struct PicturePart {
        std::string file;
        int x = 0, y = 0, width = 0, height = 0;
        const char* typeName = "";
    };

    // Loading steps (CarLoad.cpp).
    Node* LoadPartNode(const FixedPath& mesh, bool caster);
    // Where a part's picture goes in the car's; false (logged) when it has no place there.
    bool PlacePartPicture(int partType, const char* textureFile, PicturePart& place) const;
    void BlitPartPicture(const PicturePart& place);
    // The car's picture from its parts' pictures and its decals: the sponsors' come with the
    // parts' from the picture composed for the first car of the same model and parts; the race
    // number is this car's own.
    void ComposePicture(const char* dynamicTexture, const std::vector<PicturePart>& parts);
    int BlendDecals(bool sponsors, bool number);
    // The stages of Load, in their order (CarLoad.cpp); a part the car cannot go without adds its
    // name to missing.
    BoundingBox LoadBodyNode(const FixedPath& bodyMesh, bool caster);
    void CheckMechanics(const CarDataSet& data, const char* missing[], int& missingCount);
    void LoadMeshPart(const FixedPath& mesh, const FixedPath& partTexture, int type, RefPtr<Node>& field);
    void LoadFrontParts(const CarDataSet& data);
    void LoadLights(const CarDataSet& data, const char* missing[], int& missingCount);
    void LoadRearParts(const CarDataSet& data, const char* missing[], int& missingCount);
    void PlaceDecals(const CarDataSet& data);
    void FinishLooks(const CarDataSet& data);
    void LoadEffects(const CarDataSet& data);
    void BuildWheels(const CarDataSet& data, bool pictureParts, const char* missing[], int& missingCount);
    void MeasureCar(const BoundingBox& bodyBox);
    void MoveBodyShapeToEntityNode();
    void BuildLookCopies();
    void BuildTintCopy();
    void ResetDrawnCompression(bool withRideHeight);
    // Looks (CarLooks.cpp).
    void ShowNormalNodes();
    void ShowGhostNodes();
    void ShowTintNodes();
    void UpdateLights();
    void UpdateShadowCamera();
    void UpdateEffects(int ms);
    void UpdateBoostEmitters();
    void FindBoostLocators(std::vector<Locator*>& out) const;
    float WheelSteerAngle(int i) const;

    Entity* entity = nullptr;                     // not owned
    RefPtr<Node> rootNode;
    RefPtr<Texture> texture;
    RefPtr<Image> image;                          // the picture while Load composes it; null after upload
    RefPtr<Node> entityNode;
    std::unique_ptr<CarPhysicsParams> params;
    std::unique_ptr<ClientSimulator> simulator;   // null until placed
    CarVisualState previousState;
    CarVisualState drawnState;
    CarVisualState latestState;
    std::string dashboardFile;
    std::string textureLayoutPath;
    int raceNumber = -1;                          // painted by the number decal; -1 none
    std::vector<PicturePart>* pictureParts = nullptr;   // while Load runs: the parts' pictures to lay
    RefPtr<Node> bodyNode;
    RefPtr<Wheel> wheels[4];
    RefPtr<Node> mufflerNode, apronFrontNode, apronBackNode, bonnetNode;
    RefPtr<HeadLightNode> headLight;
    RefPtr<TailLightNode> tailLight;
    RefPtr<Node> mirrorNode, driverNode, skirtNode, wingNode, meshPart20Node, meshPart32Node;
    std::unique_ptr<ToyChain> toy;
    std::int32_t driverChildIndex = -1;
    float smokeRemainder = 0.0f;
    float smokeFactor = 25.0f;                    // particles per second per smoking wheel
    std::unique_ptr<CarParticles> particles;
    RefPtr<SkidMarks> skidMarks[4];
    RefPtr<UnderShadow> underShadow;
    const EffectDef* const* effects = nullptr;    // the race's list, not owned
    EffectEmitter* collisionEmitter = nullptr;    // the race's, not owned
    EmitterPlacement collisionPlacement;
    std::int32_t boostSlotCount = 0;
    BoostSlot boostSlots[kBoostSlotCapacity];
    std::uint8_t boosting = 0;
    std::uint8_t backfiring = 0;
    std::uint8_t blowOffPending = 0;
    RefPtr<Camera> shadowCamera;
    std::uint8_t soundsEnabled = 1;
    std::uint8_t ambientSoundsEnabled = 0;
    std::unique_ptr<SurfaceSoundSet> skidSounds, slipSounds, spinSounds;
    Sound* engineSounds[3] = {};                  // main, low, high; destroyed by the car
    Sound* hornSound = nullptr;
    Sound* boostSound = nullptr;
    Sound* boostBeginSound = nullptr;
    Sound* boostEndSound = nullptr;
    Sound* windSound = nullptr;
    Sound* gearShiftSound = nullptr;
    Sound* backfireSounds[3] = {};
    Sound* blowOffSound = nullptr;
    std::int32_t lastGear = -1;
    std::int32_t look = kLookNormal;
    std::uint8_t forcedGhostLook = 0;
    std::int32_t ghostTimeLeft = 0;               // ms
    RefPtr<Node> ghostDepthCopy, ghostCopy, tintCopy;
    RefPtr<HeadLightNode> ghostHeadLight;          // the lights inside ghostCopy
    RefPtr<TailLightNode> ghostTailLight;
    Wheel* ghostDepthWheels[4] = {};              // inside the copies, not held
    Wheel* ghostWheels[4] = {};
    Wheel* tintWheels[4] = {};
    std::int32_t team = -1;                       // -1 outside a team race
    float ghostOpacity = 1.0f;
    std::int32_t ghostFadeTime = 0;               // ms
    RoomMirrorSpec roomMirror{};
    RocketSpec rocket{};
    std::unique_ptr<DriftPointConfig> driftPoints;
    int lastPlacement = -1;
};
