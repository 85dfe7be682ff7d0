#pragma once
// RewardPodium: the 3-D stage of the reward window: the first three cars of the race on the
// podium's steps, each driver's name floating above his place, seen through the stage's camera.
// Built from the "stage" child of the window's definition:
//
//     stage
//         camera ( pos ( x 0, y -16, z 6 ), target ( x 0, y 0, z 1.2 ), fov 40, anim Stage/Podium/camera.vra )
//         font ( file Font/2002.ttf, size 22, border 2, scale 0.01 )   # the names over the drivers
//         mesh
//             file Stage/Podium/podium.nod
//             cars ( gold carGold, silver carSilver, bronze carBronze )
//             drivers ( gold driverGold, silver driverSilver, bronze driverBronze )
//             raceQueens ( gold1, gold2, silver1, bronze1 )
//         effect ( effect podiumSparkle, cp gold1 )     # started with every podium filled
//         levelUpEffect levelUp                        # at the driver of a place whose level rose
//
//     podium.Load(stageNode);          // at the window's evaluation
//     podium.PlaceCar(0, carId, parts, count);   // the winner's car onto the gold step
//     podium.StartCameraFlight();       // as the window shows: the camera flies in to its place
//     podium.Update(frameMs);           // once a frame while shown
//
// Without a render device the locators are still read from the data, but nothing is loaded or
// drawn. Main thread only.

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimationManager;
class Camera;
class CameraTransAnim;
class Car;
class DataNode;
class EffectEmitter;
class EffectSystem;
class Entity;
struct EffectDef;
struct EmitterPlacement;
class Node;
class SceneEnv;
class Staff;
struct Locator;
class TextRasterizer;
class Texture;

class RewardPodium {
public:
    static constexpr int kPlaces = 3;          // 0 gold, 1 silver, 2 bronze
    static constexpr int kQueensPerPlace = 4;  // race queen places by each step

    RewardPodium();
    ~RewardPodium();
    RewardPodium(const RewardPodium&) = delete;
    RewardPodium& operator=(const RewardPodium&) = delete;

    // Which race queen list a stage locator joins: 0 "gold", 1 "silver", 2 "bronze", -1 none.
    static int QueenPlaceOf(const char* locatorName);

    // The environment, its light, the camera and the stage from "stage"; false (logged) when the
    // stage cannot be built (then nothing is drawn).
    bool Load(const DataNode* stage);
    // A seat's car (its installed parts, one per part type; none: the car's defaults) onto place's
    // step: "Cannot load car" when it cannot be built, and the place stays empty.
    void PlaceCar(int place, int carId, const std::uint32_t* parts, int partCount);
    // The driver's name over the place, rendered once into the place's name tag (with a
    // render device and the stage's font).
    void SetName(int place, const std::u16string& name);
    // A staff figure of the catalogue id in type with the motion set, standing at the stage's
    // locator, holding the prop (a node file) at its propPoint when one is given. Refusals are
    // logged: "Failed to add staff; staffId=0", "...; missing mesh ConnPoint" (no such locator),
    // "...; missing staff ConnPoint" (a figure without its "root"); a figure that does not load
    // is dropped.
    bool AddStaff(const std::string& locator, const char* type, int id, const char* set, const char* propFile,
                  const char* propPoint);
    // The place's driver with the set of motions and the place's prop from the stage's data.
    bool AddDriver(int place, int driverId);
    // The race queens of the groups (group 0 by the gold step, 1 silver, 2 bronze): each id
    // stands at its step's next queen locator with the race-queen motions ("animId.raceQueen");
    // ids beyond the step's locators are left out. Returns how many stand.
    struct QueenGroup {
        int count = 0;
        int ids[kQueensPerPlace] = {};
    };
    int AddQueens(int groupCount, const QueenGroup* groups);
    // Every queen locator of the stage takes the catalogue's race queens in turn (a race whose
    // ending names none: offline). Returns how many stand.
    int AddCatalogueQueens();
    // Starts the effect "effect.<name>" of the data at the stage's locator: "Unable to find
    // effect; path=%s" when the data has none, false also without locator or free emitter.
    bool AddEffect(const std::string& name, const std::string& locator);
    // The stage's own effects ("effect" children of "stage"), started once per filling.
    int StartStageEffects();
    // The level-up effect of the stage at place's driver (nothing when the stage names none).
    bool AddLevelUpEffect(int place);
    EffectSystem* GetEffects() const { return effects; }
    // The effects started since the last Clear, by name, in order.
    const std::vector<std::string>& GetStartedEffects() const { return startedEffects; }
    const std::string& GetLevelUpEffect() const { return levelUpEffect; }
    // Where staff motions play (the scene manager's animations; null: they stand still).
    void SetAnimationManager(AnimationManager* newManager) { manager = newManager; }
    const std::vector<Staff*>& GetStaff() const { return staff; }
    // Takes every car and figure off the stage.
    void Clear();
    // The effects, the figures' physics and the camera's flight.
    void Update(std::uint32_t elapsedMs);

    // The camera's flight ("camera.anim", a transform path): from its start, once, ending where
    // the path ends; without a path the camera stays where "pos" and "target" put it.
    void StartCameraFlight();
    void StopCameraFlight();
    bool HasCameraFlight() const { return cameraFlight != nullptr; }
    bool IsCameraFlying() const { return flying; }

    // A place's name as a picture: its texture (null without one), the part of the texture the
    // name covers (left, bottom, right, top) and its size in pixels.
    struct NameTagImage {
        RefPtr<Texture> texture;
        float uv[4] = {};
        int width = 0;
        int height = 0;
    };
    const NameTagImage& GetNameTag(int place) const { return tags[place]; }
    // World units per name-tag pixel ("font.scale").
    float GetFontScale() const { return fontScale; }
    // The names over the drivers, drawn into the screen rectangle the stage is shown in (left,
    // top, right, bottom pixels, as a widget's screen rectangle): each a picture standing in the
    // stage's world facing the camera, its bottom edge centred two metres above its driver, as
    // wide and high as its pixels times the font scale, so that it grows as the camera comes
    // nearer. Over whatever is drawn there, without depth; the GL state is restored.
    void DrawNameTags(const int rect[4]) const;

    // The sky the stage names ("sky": a sky of the data's "sky" descriptions), one node per
    // element, each in an entity of the environment.
    int GetSkyNodeCount() const { return int(skyEntities.size()); }
    SceneEnv* GetEnvironment() const { return env; }
    Camera* GetCamera() const { return camera; }
    float GetFov() const { return fov; }
    Node* GetStageNode() const { return stageNode.Get(); }
    Car* GetCar(int place) const { return place >= 0 && place < kPlaces ? cars[place] : nullptr; }
    const Locator* GetCarLocator(int place) const;
    const Locator* GetDriverLocator(int place) const;
    const std::vector<std::string>& GetQueenLocatorNames(int place) const { return queenNames[place]; }
    const std::u16string& GetName(int place) const { return names[place]; }
    // Where a name stands in the world: two metres above its driver's place; false without one.
    bool GetTagPoint(int place, Vector3& point) const;

private:
    SceneEnv* env = nullptr;     // owned
    Camera* camera = nullptr;    // owned reference
    float fov = 45.0f;
    RefPtr<Node> stageNode;
    Car* cars[kPlaces] = {};     // owned
    std::string carLocators[kPlaces];
    std::string driverLocators[kPlaces];
    std::vector<std::string> queenNames[kPlaces];
    std::u16string names[kPlaces];
    NameTagImage tags[kPlaces];
    std::unique_ptr<TextRasterizer> tagText;   // null without a render device
    float fontScale = 0.01f;
    std::unique_ptr<CameraTransAnim> cameraFlight;
    bool flying = false;
    std::string animationSets[kPlaces];   // "animId.gold"...
    std::string propFiles[kPlaces];       // "attachments.gold.file"...
    std::string propPoints[kPlaces];      // "attachments.gold.cp"...
    AnimationManager* manager = nullptr;  // not owned
    std::vector<Staff*> staff;            // owned references
    std::string queenSet = "garage";      // "animId.raceQueen"

    // The effects: one system drawn through an entity of the environment, each description
    // added once, a placement per started emitter (stable: the emitters read them every update).
    struct StartedEffect {
        EffectEmitter* emitter = nullptr;
        std::unique_ptr<EmitterPlacement> placement;
    };
    void LoadSky(const char* name);
    std::vector<Entity*> skyEntities;     // the environment's

    EffectDef* FindEffectDef(const std::string& name);
    EffectSystem* effects = nullptr;      // owned
    Entity* effectEntity = nullptr;       // the environment's
    std::vector<std::pair<std::string, EffectDef*>> effectDefs;
    std::vector<StartedEffect> running;
    std::vector<std::string> startedEffects;
    std::vector<std::pair<std::string, std::string>> stageEffects;   // name, locator
    std::string levelUpEffect;
};
