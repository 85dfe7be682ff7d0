#pragma once
// Wheel, TireNode, RimNode: the scene nodes of one of a car's four wheels.
//
// A Wheel carries the tyre (a TireNode, which holds the rim in five details, the brake disc and
// its glowing copy), the brake caliper, the hub and the suspension arms. The car builds it while
// it loads, hangs it on its body by the body's locators and hands it the drawn pose of its wheel
// every frame: the wheel then rides up and down with the suspension, leans, steers, spins its
// tyre, swaps the rim for a motion-blurred one at speed and lets the brake disc glow.
//
//     Wheel* wheel = new Wheel(0);                        // 0 front-left .. 3 back-right
//     wheel->SetTyre(tyre);                               // a TireNode filled from its file
//     wheel->LoadRims(rimFiles, 16.0f);
//     wheel->SetDisc(disc); wheel->SetCaliper(caliper); wheel->SetHub(hub);
//     wheel->SetSuspension(restCompression, maxTravel);
//     wheel->AttachToBody(body);                          // "loc_fl".. and "loc_armFL".. of the body
//     wheel->SetBaseAngles(0.0f, camber);
//     ... each frame: wheel->Update(pose);
//
// Locators: the body's wheel locators "loc_fl", "loc_fr", "loc_bl", "loc_br" and arm locators
// "loc_armFL", "loc_armFR", "loc_armBL", "loc_armBR"; the tyre's connection point "loc_fl" (front
// wheels) or "loc_bl" (back wheels) and its rim point "loc_rimF" / "loc_rimB"; the hub's
// "loc_hubF" / "loc_hubB" and "loc_fl" / "loc_bl"; an arm's "loc_armFL" (front) or "loc_armBL"
// (back). Front is positions 0 and 1, right positions 1 and 3.
//
// Copies (CloneNode) keep their class: a copied wheel or tyre finds its own tyre, rims, discs,
// caliper and hub among its copied children by the same child index. Nothing here knows the car
// itself: the car hands in numbers. Main thread only.

#include "core/Matrix.h"
#include "core/Vector.h"
#include "render/Node.h"

#include <string>
#include <vector>

// What a wheel shows of the car's drawn state.
struct WheelPose {
    float steering = 0.0f;      // rad, the car's steering (front wheels follow it)
    float compression = 0.0f;   // m of suspension travel
    float spinAngle = 0.0f;     // rad the tyre has turned
    float angularSpeed = 0.0f;  // rad/s
    float brakeGlow = 0.0f;     // 0..1
};

// The rim part's files (each may be empty) and the diameter it is made for.
struct RimFiles {
    std::string high;                 // "<base>_H.nod"
    std::string low;                  // "<base>_L.nod"
    std::string lowTexture;           // "<base>_L.tex"
    std::string blur[4];              // "<base>_B0.tex" .. "_B3.tex", for details 1..4
    float diameter = 0.0f;            // inches
};

// The rim detail for a wheel turning at angularSpeed (rad/s), shown now at current: 0 below
// 60 km/h of rim speed, then one per 60 km/h up to 4, with 20 km/h of hold between neighbours.
int RimBlurLevel(float angularSpeed, int current);

class RimNode : public Node {
public:
    Node* CreateInstance() const override;
    void CopyFrom(const Node& other) override;

    // Stores the wheel diameter; a rim smaller than the wheel is stretched to it across the axle
    // (y and z by wheel / rim about its connection point) on meshes of its own, uploaded again.
    void FitDiameter(float rimDiameter, float wheelDiameter);
    float GetFittedDiameter() const { return fittedDiameter; }

private:
    float fittedDiameter = 0.0f;  // inches
};

class TireNode : public Node {
public:
    static constexpr int kRimDetails = 5;

    ~TireNode() override;
    Node* CreateInstance() const override;
    void CopyFrom(const Node& other) override;

    // The tyre's original and its wheel's diameter (inches): the tyre is refitted from the one to
    // the other (FitRim).
    void SetDiameters(float originalDiameter, float wheelDiameter) { FitRim(originalDiameter, wheelDiameter); }
    // Stores the new rim diameter; a different one moves the tyre's bead to it: on meshes of its
    // own, the rings of vertices at the old rim's radius from the axle scale by new / old across
    // it; the tread stays.
    void FitRim(float oldDiameter, float newDiameter);
    float GetRimDiameter() const { return rimDiameter; }

    // The five rim details (references taken; null entries allowed); those fitted to this tyre's
    // rim diameter are attached at "loc_rimF" / "loc_rimB", detail 0 shown.
    void SetRims(RimNode* const details[kRimDetails], bool front);
    RimNode* GetRim(int detail) const { return detail >= 0 && detail < kRimDetails ? rims[detail] : nullptr; }
    int GetDetail() const { return detail; }
    // Hides the current detail and shows the given one.
    void ShowDetail(int value);

    // The brake disc and its glowing copy, attached at "loc_fl" / "loc_bl" (references taken).
    void SetDisc(Node* node, bool front);
    void SetGlowDisc(Node* node, bool front);
    Node* GetDisc() const { return disc; }
    Node* GetGlowDisc() const { return glowDisc; }
    // The glow disc at strength g (its materials' glow, and opacity, g x g; hidden at 0).
    void SetGlow(float g);
    float GetGlow() const { return glow; }

private:
    void ReplaceAttached(Node*& slot, Node* node, bool front);

    RimNode* rims[kRimDetails] = {};  // one reference each
    int detail = 0;
    Node* disc = nullptr;             // one reference
    Node* glowDisc = nullptr;         // one reference
    float glow = 0.0f;
    float rimDiameter = 0.0f;         // inches
};

class Wheel : public Node {
public:
    explicit Wheel(int position);
    ~Wheel() override;
    Node* CreateInstance() const override;
    void CopyFrom(const Node& other) override;

    int GetPosition() const { return position; }
    bool IsFront() const { return position < 2; }
    bool IsRight() const { return position % 2 == 1; }

    // Replaces the tyre (reference taken): the old one's rims and discs move to the new one.
    void SetTyre(TireNode* tyre);
    TireNode* GetTyre() const { return tyre; }
    // The node whose own meshes measure the tyre.
    Node* GetNode() const { return tyre; }
    // Loads the five rim details of the files for a wheel of wheelDiameter inches and gives them
    // to the tyre (a detail whose file is missing is left out). Needs a tyre.
    void LoadRims(const RimFiles& files, float wheelDiameter);
    void SetDisc(Node* node);
    void SetGlowDisc(Node* node);
    void SetCaliper(Node* node);
    void SetHub(Node* node);
    // A suspension arm; AttachToBody hangs it on the body.
    void AddArm(Node* node);
    int GetArmCount() const { return static_cast<int>(arms.size()); }
    Node* GetArm(int i) const { return arms[static_cast<std::size_t>(i)].node; }
    Node* GetCaliper() const { return caliper; }
    Node* GetHub() const { return hub; }

    // The rest compression and the most travel of the wheel's suspension (m).
    void SetSuspension(float restCompression, float maxTravel);
    // Hangs the wheel on the body's locator for its position (kept as the wheel position) and
    // places caliper, hub and arms.
    void AttachToBody(Node* body);
    // Base steering and camber angles (rad).
    void SetBaseAngles(float steer, float camber);
    // Follows the pose: suspension, camber, steering, tyre spin, rim detail and brake glow.
    void Update(const WheelPose& pose);

    // The translation of the body locator the wheel hangs on.
    const Vector3& GetAttachPoint() const { return attachPoint; }
    // The steering angle of the last update (rad).
    float GetSteerAngle() const { return steerAngle; }
    const Vector3& GetPivot() const { return pivot; }

private:
    struct Arm {
        Node* node = nullptr;     // one reference
        Matrix4 base;             // its place on the body
        Vector3 pivot;            // its own arm locator's translation
    };

    void SetHeld(Node*& slot, Node* node);
    const char* ConnectionName() const { return IsFront() ? "loc_fl" : "loc_bl"; }

    int position;
    float baseSteer = 0.0f;
    float baseCamber = 0.0f;
    float steerAngle = 0.0f;
    float restCompression = 0.0f;
    float maxTravel = 0.0f;
    Matrix4 baseMatrix;
    Vector3 attachPoint;
    TireNode* tyre = nullptr;   // one reference each
    Node* caliper = nullptr;
    Node* hub = nullptr;
    Node* body = nullptr;       // not held: the car's body outlives its wheels' use of it
    std::vector<Arm> arms;
    Vector3 pivot;              // the centre of the tyre's bounds
    // Found once by AttachToBody: the hub's steering locator (its own translation and, placed,
    // the pivot of the steering) and the body's arm locator of this position.
    bool hubFound = false;
    Vector3 hubPoint;
    Vector3 hubSteerPivot;
    Vector3 armPoint;
};
