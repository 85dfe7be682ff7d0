#pragma once
// Course: one race course as the data root describes it ("course.<name>" in Data/course.g).
//
// Where its files lie, which meshes make it up at each detail level, its sky and fog by time of
// day, the start lights, the pit stop, the lap count, the car grades it permits, jump mode, the
// surfaces that count for drift scoring, the resting poses of its movable objects and its opening
// camera tour. It is read once and stays unchanged; a scene that shows it asks it for a
// CourseTrack, which brings the meshes and the course objects into the scene's world:
//
//     gRenderDevice->SetNight(night);                    // the lightmaps' night variants
//     Course* course = CreateCourse("course.harbourLoop", night);   // sky, fog and light by it
//     CourseTrack* track = course->CreateTrack(env, reverse, fog, &animationManager);
//     track->ApplyFog(farDistance);
//     ...
//     delete track;
//     delete course;
//
// CourseList (made at start-up) holds every course name of the ID catalog and the first course
// loaded. Main thread only.

#include "core/Quaternion.h"
#include "core/Vector.h"
#include "car/CarGrade.h"
#include "course/OpeningCamera.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AnimationManager;
class CourseTrack;
class DataNode;
class SceneEnv;

// An animated object: a mesh moved along a transform animation at every course locator named
// like the mesh's own single locator.
struct CourseAnimation {
    std::string name;       // the data child's name
    int type = 0;           // AnimationType of its "type"
    std::string mesh;       // folder + "/" + "mesh"
    std::string animation;  // folder + "/" + "anim"
};

// Where a movable object rests, by the name of its course locator.
struct RestState {
    Vector3 position;
    Quaternion orientation{0.0f, 0.0f, 0.0f, 0.0f};  // read as given; every key defaults to 0
};

// One mesh of the sky; a dynamic one turns about the vertical axis.
struct SkyElement {
    bool dynamic = false;
    float rotationSpeed = 0.0f;  // radians per second
    std::string mesh;
};

struct FogSettings {
    bool enabled = false;
    float color[3] = {0.0f, 0.0f, 0.0f};
    float density = 0.0f;
    float start = 0.0f;  // times the scene's far view distance
    float end = 0.0f;    // times the scene's far view distance
};

struct MiniMapInfo {
    std::string mesh;  // folder + "/" + mesh, or empty
    Vector3 up;        // unit length
};

// Opening camera slots: the course's own direction, and the second side of a dual-mode race.
constexpr int kOpeningCameraSlots = 2;

class Course {
public:
    Course();
    virtual ~Course();
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    // Fills the course from its data section; never fails as a whole (missing keys take their
    // defaults). Sky and fog are those of the time of day set before (SetNight).
    virtual void Load(const DataNode* node);
    // Night or day: Load picks the sky and fog by it, and the course's tracks dim their light
    // at night.
    void SetNight(bool on) { night = on; }
    bool IsNight() const { return night; }

    // A new track of this course in the scene's environment. Without fog the course's fog is
    // switched off for good. animations runs the course's animated objects and turning sky.
    CourseTrack* CreateTrack(SceneEnv* env, bool reverse, bool fog, AnimationManager* animations);

    const char* GetName() const { return name.c_str(); }
    const char* GetFolder() const { return folder.c_str(); }
    const char* GetIcon() const { return icon.c_str(); }
    const char* GetLuminanceMap() const { return luminanceMap.c_str(); }
    // The luminance map's ground: left, bottom, right, top (world x and y).
    const float* GetLuminanceArea() const { return luminanceArea; }
    const char* GetMergeLessPath() const { return mergeLess.c_str(); }
    const char* GetSkyName() const { return skyName.c_str(); }
    const char* GetSkyBox() const { return skyBox.c_str(); }
    const MiniMapInfo& GetMiniMap() const { return miniMap; }
    bool IsRandom() const { return random; }
    bool IsDualMode() const { return dualMode; }
    bool IsJumpMode() const { return jumpMode; }
    int GetJump() const { return jump; }
    int GetJumpStart() const { return jumpStart; }
    int GetJumpExpire() const { return jumpExpire; }
    int GetMaxLaps() const { return maxLaps; }
    // Whether the course permits the grade (CarGradeFromName); false outside 0..5.
    bool IsPermitted(int grade) const { return grade >= 0 && grade < kCarGradeCount && permitted[grade]; }
    // Bit n set when surface type n counts for drift scoring.
    std::uint32_t GetDriftSurfaceMask() const { return driftSurfaceMask; }
    // Slot 0 the course's own direction, slot 1 the second side of a dual-mode race.
    const std::vector<OpeningCameraSequence>& GetOpeningCameras(int slot) const { return openingCameras[slot]; }

    const std::string& GetCoreMesh() const { return coreMesh; }
    // The land, water and buildings round the course out to the horizon, whatever the detail.
    const std::string& GetFarScenery() const { return farScenery; }
    const std::vector<std::string>& GetMeshes() const { return meshes; }
    const std::vector<std::string>& GetRoomMirrorMeshes() const { return roomMirrorMeshes; }
    // Green, yellow, red.
    const std::string& GetSignalMesh(int index) const { return signals[index]; }
    const std::vector<std::string>& GetDynamicMeshes() const { return dynamicMeshes; }
    const std::vector<CourseAnimation>& GetAnimations() const { return animations; }
    const std::map<std::string, RestState>& GetRestStates() const { return restStates; }
    const std::vector<SkyElement>& GetSkyElements() const { return skyElements; }
    const FogSettings& GetFog() const { return fog; }
    const std::string& GetPitStopMesh() const { return pitStopMesh; }

private:
    void LoadSky(const char* sky);
    void LoadDrift(const DataNode* node);
    void LoadOpeningCameras(const DataNode* node, const char* key, int slot);

    std::string coreMesh;                     // folder + "/MergeCore.nod"
    std::string farScenery;                   // folder + "/NoMergeFar.nod"
    std::vector<std::string> meshes;          // further meshes of the main view, by "graphicDetail"
    std::string signals[3];                   // green, yellow, red
    std::vector<std::string> dynamicMeshes;
    std::vector<CourseAnimation> animations;
    std::map<std::string, RestState> restStates;
    std::vector<SkyElement> skyElements;
    FogSettings fog;
    std::string pitStopMesh;                  // empty: no pit stop
    std::string name;                         // the section's dotted path
    std::string folder;
    std::string icon;                         // folder + "/" + "icon"
    std::string skyBox;                       // stored as given
    std::string luminanceMap;                 // folder + "/" + "luminanceMap", or empty
    float luminanceArea[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    std::string mergeLess;                    // folder + "/Merge_less.nod"
    bool night = false;                       // the time of day the course is loaded for
    std::string skyName;                      // "sky.day" or "sky.night"
    MiniMapInfo miniMap;
    int maxLaps = 1;
    std::vector<std::string> roomMirrorMeshes;  // by "roomMirrorDetail"
    bool random = false;
    bool dualMode = false;
    bool jumpMode = false;
    int jump = 0;
    int jumpStart = 0;
    int jumpExpire = 0;
    std::uint32_t driftSurfaceMask = 0;
    bool permitted[kCarGradeCount] = {};
    std::vector<OpeningCameraSequence> openingCameras[kOpeningCameraSlots];
};

// The course at the dotted path of the data root, loaded for night or day; null when the path
// is not there.
Course* CreateCourse(const char* path, bool night = false);

// Hands the course's luminance map (by night its night variant, when the device's night flag is
// set) and the ground it covers to the render device; nothing for a course without one or
// without a window to draw in.
void ApplyLuminanceMap(const Course& course);

// Every course name of the ID catalog in id order, and the first of them loaded.
class CourseList {
public:
    CourseList();
    ~CourseList();
    CourseList(const CourseList&) = delete;
    CourseList& operator=(const CourseList&) = delete;

    const std::vector<std::string>& GetNames() const { return names; }
    // The first course; null when the catalog has no course or its data is missing.
    Course* GetFirstCourse() const { return firstCourse; }

private:
    std::vector<std::string> names;
    Course* firstCourse = nullptr;
};
