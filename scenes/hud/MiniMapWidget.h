#pragma once
// MiniMapWidget ("miniMap"): a top-down map of the course around the followed car, with one round
// marker per racer showing its number and turned to its heading; the followed car's marker pulses
// once a second. The race, replay and driving scenes give it the course, the racers' poses and the
// followed slot; the replay scene may zoom it.
//
//     miniMap ( id miniMapWidget  bounds ( ... )  myCircle ( image ( ... ) )  otherCircle ( ... )
//               leaderCircle ( ... )  team0Circle ( ... ) .. team3Circle ( ... ) )
//
//     map->SetCourse(*course);
//     map->SetMarker(slot, rank);                       // the number shown is rank + 1
//     ... each frame: map->SetMarkerPose(slot, position, forward);  map->SetSelectedSlot(viewSlot);
//
// The map draws in its own scene environment through its own orthographic camera, centred on the
// followed car; without a followed slot that has a marker it draws nothing at all. In a team race
// every marker takes its team's circle. Main thread only.

#include "core/MathGeometry.h"
#include "ui/EnvironmentWidget.h"

#include <cstdint>

class Camera;
class Course;
class Entity;
class Node;
class WidgetDrawable;

class MiniMapWidget : public EnvironmentWidget {
public:
    static constexpr int kMarkers = 12;
    static constexpr int kTeams = 4;
    static constexpr float kMinZoom = 0.4f;
    static constexpr float kMaxZoom = 1.6f;
    static constexpr float kZoomStep = 0.2f;
    static constexpr float kCameraHeight = 500.0f;

    MiniMapWidget();
    ~MiniMapWidget() override;

    // The widget's attributes, then the marker drawables; joins the per-frame update list.
    void Eval(DataNode* node) override;
    // The pulse: one a second, scale 1.0 .. 1.3.
    void Update(std::uint32_t ms) override;
    void DrawContent() override;

    // Loads the course's mini-map mesh (none: "No minimap information for course %s.", an empty map).
    void SetCourse(const Course& course);
    void SetSelectedSlot(int slot) { selectedSlot = slot; }
    int GetSelectedSlot() const { return selectedSlot; }
    // The slot gets a marker numbered value + 1.
    void SetMarker(int slot, int value);
    // Where the slot's car is and which way it points (world space); each frame.
    void SetMarkerPose(int slot, const Vector3& position, const Vector3& forward);
    void ClearMarker(int slot);
    bool HasMarker(int slot) const { return slot >= 0 && slot < kMarkers && markers[slot].used; }
    int GetMarkerNumber(int slot) const { return HasMarker(slot) ? markers[slot].number : 0; }
    // The team of each slot in a team race (teamCount above 1); otherwise own/other circles.
    void SetTeams(int teamCount, const int* slotTeams);
    void ZoomIn();
    void ZoomOut();
    float GetZoom() const { return zoom; }
    float GetPulseScale() const { return pulseScale; }
    // The map node's box in world space (empty without a map).
    BoundingBox GetMapBounds() const;
    // Puts camera above the whole map with an orthographic view of all of it.
    void SetupView(Camera& camera) const;
    // The drawable a slot's marker uses (tests); null when the data lacks it.
    WidgetDrawable* GetMarkerDrawable(int slot) const;

private:
    void UpdateZoom();

    struct Marker {
        bool used = false;
        int number = 0;
        Vector3 position;
        Vector3 forward{0.0f, 1.0f, 0.0f};
    };
    SceneEnv* env = nullptr;            // owned
    Camera* mapCamera = nullptr;        // owned reference
    Entity* mapEntity = nullptr;        // of env
    Node* mapNode = nullptr;            // one reference; null without a map
    Marker markers[kMarkers];
    int teams[kMarkers] = {};
    int teamCount = 1;
    WidgetDrawable* myCircle = nullptr;          // one reference each; may be null
    WidgetDrawable* otherCircle = nullptr;
    WidgetDrawable* leaderCircle = nullptr;
    WidgetDrawable* teamCircles[kTeams] = {};
    float zoom = kMinZoom;
    int selectedSlot = -1;
    std::uint32_t pulseClock = 0;       // ms since creation
    float pulseScale = 1.0f;
};
