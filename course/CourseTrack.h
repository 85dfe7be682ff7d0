#pragma once
// CourseTrack: a course brought into one scene's world.
//
// Course::CreateTrack makes it: the course meshes go into the scene environment as the course
// entity (with its collision in both physics scenes), and the objects that live on the course are
// made from the course node's locators: the gate sets of both directions (course/Trackpoint.h),
// the trackside cameras ("Camera%d"), positional sounds ("sloc%d": radius, sound name), audio
// filter trigger lines ("strig%d": width), the light and the sun ("SunPosition"), movable objects
// with resting poses, animated objects, the sky, the start lights, the pit stop and the pits
// ("Pit%02u", or "rPit%02u" on the reverse side). The scene that asked for it owns it:
//
//     CourseTrack* track = course->CreateTrack(env, reverse, fog, &animations);
//     track->ApplyFog(farDistance);                  // after the build, with the scene's far distance
//     track->SetSignal(1);                           // the yellow start light
//     ... each frame: track->UpdateSounds(listenerPosition);
//     ... each 5 ms step, per car: gate = track->AdvanceTrackpoint(reverse, position, gate, passed);
//     delete track;                                  // before the environment and the manager
//
// Main thread only.

#include "core/Quaternion.h"
#include "core/Vector.h"
#include "course/Trackpoint.h"

#include <cstdint>
#include <string>
#include <vector>

class Animation;
class AnimationManager;
class Course;
class Entity;
class Light;
class Material;
class Node;
class SceneEnv;
class Sound;
struct Locator;

// How far under the horizon (radians) the course's sky reaches from "graphicDetail" 1; beneath,
// the ground hides it from every camera of the race. The courses' far ground runs past the
// farthest far plane, so a camera 40 m up still finds ground 4 degrees down wherever it looks (at
// 572 m, inside the nearest far plane of 580 m). At 0 the ground ends at the boundary's 1.2 m walls
// and the dome's underside is what a high camera (the helicopter's, 24 to 40 m up and looking down)
// sees past them: there the dome stays whole.
constexpr float kSkyCutUnder = 0.0698f;  // 4 degrees

// A trackside camera and the gates it watches over.
struct TrackCamera {
    int number = 0;
    Vector3 position;
    int firstGate = -1;          // -1: the camera covers no gates
    std::vector<int> gates;      // covered gate indexes, from the first gate on
};

// A sound that plays while the listener is within its radius.
struct SoundLocator {
    ~SoundLocator();
    Node* marker = nullptr;      // one reference, or null
    Vector3 direction;
    float radiusSquared = 0.0f;  // m^2
    std::string soundName;
    Sound* sound = nullptr;      // destroyed with the record
    Vector3 position;
};

// A line across the road that switches the audio filter each time the listener crosses it.
struct SoundTrigger {
    ~SoundTrigger();
    Node* marker = nullptr;      // one reference, or null
    Vector3 direction;
    bool on = false;
    int filter = 4;              // AudioFilter while on ("Phaser Filter")
    float halfWidth = 0.0f;      // m
    Vector3 centre;
    Vector3 p1;                  // the line's ends
    Vector3 p2;
};

// A movable object and the pose it rests in.
struct DynamicObject {
    Entity* entity = nullptr;    // the environment's
    Locator* locator = nullptr;  // the course locator it stands at
    Vector3 restPosition;
    Quaternion restOrientation;
};

// Whether the segments a0-a1 and b0-b1 cross in the x-y plane, both line parameters strictly
// between 0 and 1; parallel segments never cross.
bool SegmentsCross(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1);

class CourseTrack {
public:
    static constexpr int kPitSlots = 19;          // pit numbers 1 to 19
    static constexpr float kPitRadius = 2.0f;     // m: near a pit or the pit stop
    static constexpr float kListenerStep = 0.2f;  // m the listener moves before sounds are tested again

    CourseTrack();
    // Stops and deletes the animations, deletes the gates and the objects (destroying their
    // sounds), releases the light, the materials and the nodes. The entities stay with the
    // environment.
    ~CourseTrack();
    CourseTrack(const CourseTrack&) = delete;
    CourseTrack& operator=(const CourseTrack&) = delete;

    // Builds everything in env (see the header block); called once by Course::CreateTrack. The
    // animations run in animationManager (may be null: nothing is animated).
    void Build(SceneEnv* env, const Course& course, bool dualMode, bool reverse, AnimationManager* animationManager);

    // Builds the gate set of one direction on the course node (forward "trackpoint", reverse
    // "rtrackpoint").
    void LoadTrackpoints(bool reverse);
    // From gate start of the direction's set, the gate reached at position; every gate passed is
    // appended to passed, in order (TrackpointSet::Advance).
    int AdvanceTrackpoint(bool reverse, const Vector3& position, int start, std::vector<Trackpoint*>& passed) const
    {
        return GetTrackpoints(reverse).Advance(position, start, passed);
    }
    const TrackpointSet& GetTrackpoints(bool reverse) const { return reverse ? reverseSet : forwardSet; }

    // Shows exactly one start light: 0 green, 1 yellow, 2 red; any other state hides all three.
    void SetSignal(int state);
    // With the course's fog on: the GL fog colour and the fog range, start and end times farDistance.
    void ApplyFog(float farDistance);
    // The per-frame sound test with the audio listener's position.
    void UpdateSounds(const Vector3& listener);
    // Where the listener was at the last sound test.
    const Vector3& GetLastListener() const { return lastListener; }

    // The pit-stop object at pit n ("Pit%02u" or "rPit%02u"); logged when the locator is missing.
    void PlacePitStop(int pit);
    void SetPitStopVisible(bool visible);
    // Within kPitRadius of pit slot n (1 to 19), or of the pit-stop object.
    bool IsNearPit(int pit, const Vector3& position) const;
    bool IsNearPitStop(const Vector3& position) const;
    Entity* GetPitStopEntity() const { return pitStopEntity; }
    // The position of pit slot n (1 to 19); the origin for a slot no locator filled.
    const Vector3& GetPitPosition(int pit) const { return pits[static_cast<std::size_t>(pit - 1)]; }
    // The heading of pit slot n's locator about the up axis (radians): the way into the box.
    float GetPitHeading(int pit) const { return pitHeadings[static_cast<std::size_t>(pit - 1)]; }
    int GetPitCount() const { return pitCount; }

    // The trackside camera nearest to position, among all (Find) or the current one and its two
    // neighbours (Next); it becomes the current camera. False (out and the current camera
    // unchanged) on a course without cameras.
    bool FindNearestCamera(const Vector3& position, Vector3* out);
    bool NextNearestCamera(const Vector3& position, Vector3* out);
    int GetCurrentCamera() const { return currentCamera; }
    const std::vector<TrackCamera>& GetCameras() const { return cameras; }

    // Every movable object back to its resting pose, at rest and asleep.
    void ResetDynamicObjects();
    // One more movable object, of the node file at path (which holds one locator), its locator
    // put onto the course locator of that name and turned as it is; it rests there again at every
    // ResetDynamicObjects. Unlike the course's own, it stands in the main physics scene, where
    // the cars hit it. A node without a mass (a marking painted on the road) is only drawn. Its entity, or null after one log line ("Terrain does not contain
    // locator; name=%s", "Node is missing locator; node=%s").
    Entity* AddDynamicObject(const std::string& path, const char* locatorName);

    Entity* GetCourseEntity() const { return courseEntity; }
    Node* GetCourseNode() const { return courseNode; }
    Light* GetLight() const { return light; }
    const Vector3& GetSunPosition() const { return sunPosition; }
    bool IsReverse() const { return reverse; }
    bool IsFogEnabled() const { return fogEnabled; }
    // Green, yellow, red; null when its file named nothing.
    Node* GetSignalNode(int index) const { return signals[index]; }
    const std::vector<SoundLocator*>& GetSoundLocators() const { return soundLocators; }
    const std::vector<SoundTrigger*>& GetSoundTriggers() const { return soundTriggers; }
    const std::vector<DynamicObject>& GetDynamicObjects() const { return dynamicObjects; }
    const std::vector<Animation*>& GetAnimations() const { return animations; }
    const std::vector<Node*>& GetSkyNodes() const { return skyNodes; }

private:
    void LoadCameras();
    void LoadSoundLocators();
    void LoadSoundTriggers();
    void LoadLight(bool night);  // dimmed at night
    void LoadSun();
    void LoadDynamicObjects(const Course& course);
    // The entity of a movable object of the file at path standing at locator (its rest pose is
    // the caller's to set).
    DynamicObject MakeDynamicObject(const std::string& path, Locator* locator, std::uint32_t flags);
    void LoadAnimations(const Course& course);
    void LoadSky(const Course& course);
    // Picks the nearest of the candidate cameras and makes it current.
    bool ChooseCamera(const Vector3& position, bool all, Vector3* out);

    std::vector<Vector3> cameraPositions;       // by camera number - 1
    int currentCamera = -1;
    bool reverse = false;
    TrackpointSet forwardSet;
    TrackpointSet reverseSet;
    std::vector<TrackCamera> cameras;           // by number - 1
    std::vector<SoundLocator*> soundLocators;   // owned, by number - 1
    std::vector<SoundTrigger*> soundTriggers;   // owned, by number - 1
    Material* materials[5] = {};                // checkpoint, finishpoint, pitpoint, soundlocator, soundtrigger
    Light* light = nullptr;                     // one reference
    Vector3 sunPosition;
    Node* signals[3] = {};                      // green, yellow, red; one reference each
    SceneEnv* env = nullptr;
    bool skyBackdrop = false;                    // the sky leaves env's backdrop to the clear
    Entity* courseEntity = nullptr;             // the environment's
    Entity* courseCopyEntity = nullptr;         // the course's collision in the second physics scene
    Node* courseNode = nullptr;                 // one reference
    AnimationManager* animationManager = nullptr;
    std::vector<Animation*> animations;         // owned
    std::vector<Node*> skyNodes;                // one reference each
    Entity* pitStopEntity = nullptr;            // the environment's, or null
    Vector3 pits[kPitSlots];
    float pitHeadings[kPitSlots] = {};
    int pitCount = 0;                           // slots filled from 1 on
    std::vector<DynamicObject> dynamicObjects;
    bool fogEnabled = false;
    float fogColor[3] = {0.0f, 0.0f, 0.0f};
    float fogDensity = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    Vector3 lastListener;
};
