#pragma once
// Trackpoint: one gate of a course's path, and TrackpointSet, the gates of one direction.
//
// The course node carries one locator per gate ("trackpoint1", "trackpoint2", ... forward;
// "rtrackpoint1", ... for the reverse direction of a course raced on two sides). A gate is a line
// across the road: its locator gives the position and the road's forward direction (the y axis),
// its attributes the extents to the left and right, the checkpoint number, the pit flag, the
// corner sign and the names of the gates that follow it:
//
//     trackpoint3   attributes: 6 6 2 0 3 trackpoint4 trackpoint9
//                   (6 m left, 6 m right, checkpoint 2, not in the pit lane, sign "leftEasy",
//                    next gates trackpoint4 and trackpoint9)
//
// A next named "trackpoint0" closes the path without a next; the lap ends at the gate whose next
// is the first gate. A set is built once per direction when the track is built; the scenes follow
// each car through it with Advance:
//
//     TrackpointSet set;
//     set.Load(*courseNode, "trackpoint", materials);
//     int gate = 0;
//     std::vector<Trackpoint*> passed;
//     gate = set.Advance(carPosition, gate, passed);   // the gates passed since, in order
//
// Main thread only.

#include "core/MathGeometry.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <map>
#include <string>
#include <vector>

class Material;
class Node;
struct Locator;

// The corner sign shown for a gate.
enum SignType {
    kSignNone = 0,
    kSignStraight = 1,
    kSignLeftEasy = 2,
    kSignRightEasy = 3,
    kSignLeftHairpin = 4,
    kSignRightHairpin = 5,
    kSignLeftS = 6,
    kSignRightS = 7,
    kSignLeftHard = 8,
    kSignRightHard = 9,
    kSignCaution = 10,
    kSignTunnel = 11,
    kSignWater = 12,
    kSignRough = 13,
};

// The gate markers' materials: "material.track.checkpoint", "material.track.finishpoint" and
// "material.track.pitpoint". Any may be null (no markers are made without a device).
struct GateMaterials {
    Material* checkpoint = nullptr;
    Material* finishpoint = nullptr;
    Material* pitpoint = nullptr;
};

// The locators of node whose names begin with prefix, by the number that follows it (the first
// run of digits after the prefix; none reads as 0), ascending. A later locator with an equal
// number replaces an earlier one.
std::map<int, Locator*> CollectLocators(Node& node, const char* prefix);

// The heading of a locator's x axis about the vertical: asin of its y component, or pi minus that
// when its x component is not positive (radians).
float LocatorHeading(const Locator& locator);

class Trackpoint {
public:
    static constexpr float kDefaultHalfWidth = 15.0f;  // m, until the attributes are read
    static constexpr int kGateAttributes = 5;           // extents, checkpoint, pit flag, sign

    // A gate at the locator's place (direction, position and orientation from its matrix).
    Trackpoint(int index, const Locator& locator);
    virtual ~Trackpoint();
    Trackpoint(const Trackpoint&) = delete;
    Trackpoint& operator=(const Trackpoint&) = delete;

    // Reads the extents, the checkpoint number, the pit flag and the sign, then finishes the gate
    // (plane and marker). A gate with fewer attributes takes the defaults for the rest (half
    // width 15 m about the locator, no checkpoint, not a pit gate, no sign), after a log line.
    virtual void ReadAttributes(const Locator& locator, const GateMaterials& materials);
    // Reads the next gates' names from the attributes after the fifth, resolving them through
    // indexes (locator name to gate index).
    void ReadNexts(const Locator& locator, const std::map<std::string, int>& indexes);
    // Not a closing gate, and one of the nexts is gate 0.
    bool IsLapEnd() const;
    // Whether position lies strictly inside the half width of the centre and strictly in front
    // of the gate's plane.
    bool IsPassed(const Vector3& position) const;

    int index;
    Vector3 direction;            // the road's forward direction (the locator's y axis)
    Vector3 position;             // the locator's translation
    Quaternion orientation;
    Vector3 centre;               // the middle of the gate line
    float halfWidth = kDefaultHalfWidth;
    float halfWidthSquared = kDefaultHalfWidth * kDefaultHalfWidth;
    Plane plane;                  // through the position, facing along the road
    Node* marker = nullptr;       // one reference; null without a device
    int checkpoint = -1;          // checkpoint index (0-based), -1 for none
    Trackpoint* nextCheckpoint = nullptr;  // the next checkpoint reached from here, once found
    bool pit = false;             // the gate lies in the pit lane
    bool closing = false;         // the nexts name "trackpoint0"
    int sign = kSignNone;         // SignType
    std::vector<int> nexts;       // gate indexes

private:
    friend class TrackpointSet;
    void Finish(const Locator& locator, const GateMaterials& materials);

    bool searching = false;       // its next checkpoint is being searched for
};

class TrackpointSet {
public:
    TrackpointSet() = default;
    ~TrackpointSet();
    TrackpointSet(const TrackpointSet&) = delete;
    TrackpointSet& operator=(const TrackpointSet&) = delete;

    // Builds the gates of the locators of prefix on node ("trackpoint" or "rtrackpoint"), with
    // their checkpoint and gate distances. Without any such locator the set stays empty (logged);
    // a path without a lap end, or checkpoint numbers that are not 1 to n, keep no distances.
    void Load(Node& node, const char* prefix, const GateMaterials& materials);
    void Clear();

    // From gate start, follows the gates the position has passed (the first passed next of the
    // current gate, again and again) and returns the gate reached; every gate passed is appended
    // to passed, in order. At most as many gates as the set holds are passed in one call.
    int Advance(const Vector3& position, int start, std::vector<Trackpoint*>& passed) const;

    int GetCount() const { return static_cast<int>(gates.size()); }
    Trackpoint* GetGate(int index) const { return gates[static_cast<std::size_t>(index)]; }  // inside the list

    std::vector<Trackpoint*> gates;             // owned, by index
    std::vector<float> checkpointDistances;     // by checkpoint index; entry 0 the lap along the checkpoints
    std::vector<float> gateDistances;           // by gate index, from gate 0 along the path; entry 0 the lap
    int lapEnd = -1;                            // the gate whose next is gate 0, -1 when not closed

private:
    void FindNextCheckpoint(Trackpoint& gate);
    void ComputeCheckpointDistances(int checkpointCount);
    void ComputeGateDistances();
};
