#pragma once
// CarWidget: one car turning slowly on a floor, inside a window ("car" in the UI data): the car
// change window, the licence window and the garage's car reward show their cars in it. Setting a
// car fades it in from black over "gradDuration" (less 500 ms when longer than that; -1, the
// default, no fade) and starts the turn at angle 0; the floor mirrors the car when "reflection"
// is on (a planar reflection drawn into an off-screen target first), or shows "matTexture":
//
//     car
//         id displayGradCar
//         bounds ( x 8, y 40, width 384, height 240 )
//         camera ( fov 40, pos ( x 0, y -6, z 1.6 ) )
//         rotationSpeed 1.0          // about 62.8 s a turn
//         gradDuration 1500          // fades in over 1000 ms
//         reflection true
//
//     widget->SetCar(data);   // the car of a CarPhysicsData record's installed half
//
// While ExclusiveCarWidget names one widget (the garage's reward car), every other car widget
// draws nothing. Main thread only.

#include "ui/EnvironmentWidget.h"

#include "core/Vector.h"

#include <cstdint>

class Camera;
class Car;
class CarPhysicsData;
class RenderTarget;
class Camera;
class SceneEnv;

class CarWidget : public EnvironmentWidget {
public:
    // Below this camera height the reflection pass draws nothing, metres.
    static constexpr float kReflectionMinHeight = 0.001f;

    CarWidget();
    ~CarWidget() override;

    void Eval(DataNode* node) override;
    void Draw() override;
    void Update(std::uint32_t elapsedMs) override;

    // Replaces the car by one built from data's installed half; on failure ("car->Load() failed")
    // the widget is left empty.
    void SetCar(const CarPhysicsData& data);
    void RemoveCar();
    // The car of an owned item (itemId) or a bare car (carId) as the garage shows it.
    void SetShownCar(std::uint32_t itemId, int carId);

    Car* GetCar() const { return car; }
    float GetAngle() const { return angle; }
    int GetGradDuration() const { return gradDuration; }
    bool IsFading() const { return fading; }
    // The tint brightness of the fade now (1 when not fading).
    float GetFadeLevel() const { return fadeLevel; }
    // The fade length for a "gradDuration": 500 ms less when longer than 500; -1 or less: none (0).
    static int FadeLength(int gradDuration);
    // Whether the reflection pass draws for a camera at height z.
    static bool DrawsReflection(float cameraZ) { return cameraZ >= kReflectionMinHeight; }
    // How many frames drew the widget, and how many reflection passes drew the scene (tests).
    int GetDrawnFrames() const { return drawnFrames; }
    int GetReflectionPasses() const { return reflectionPasses; }

private:
    void DrawReflection();
    void BuildFloor(DataNode* node);

    SceneEnv* env = nullptr;              // owned
    Camera* ownCamera = nullptr;          // owned reference
    Car* car = nullptr;                   // owned
    float fov = 45.0f;                    // degrees
    Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
    float angle = 0.0f;                   // radians about z
    float rotationSpeed = 1.0f;
    bool reflection = false;
    bool fading = false;
    int fadeElapsed = 0;                  // ms since the car was set
    int gradDuration = 0;                 // ms; -1 no fade
    float fadeLevel = 1.0f;
    RenderTarget* reflectionTarget = nullptr;   // owned
    class Texture* reflectionTexture = nullptr;  // owned reference: the target's colour
    int reflectionPasses = 0;
    int drawnFrames = 0;
};

// The one car widget allowed to draw while the garage shows a reward car; null: all draw.
namespace ExclusiveCarWidget {
void Set(CarWidget* widget);
CarWidget* Get();
}  // namespace ExclusiveCarWidget

// A new camera (one reference) seeing what camera sees mirrored in the floor (z = 0): the view
// of the floor's reflection.
Camera* NewFloorMirrorCamera(Camera& camera);
// Draws env through such a mirrored camera into viewport, keeping only what stands above the
// floor: the floor itself and whatever lies under it would otherwise hide the reflection.
void DrawAboveFloor(SceneEnv& env, Camera& mirrored, const std::int32_t* viewport);
