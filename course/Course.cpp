/*
 * Turns a course's section of the data tree into plain values and file paths, without opening a
 * mesh itself. CreateCourse finds the section, sets night or day and calls Load, which fills the
 * fields in one pass and hands sky, drift surfaces and opening cameras to its helpers. The detail
 * options are read during that pass, so a later change of them does not reach a course already
 * loaded. CreateTrack then passes the finished course to a CourseTrack, which loads the meshes
 * into a scene. CourseList keeps the catalog's names and owns one loaded course.
 */
#include "course/Course.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/OptionCatalogue.h"
#include "course/CourseTrack.h"
#include "render/AnimationRegistry.h"
#include "render/Material.h"
#include "render/RenderDevice.h"

#include <cstring>

namespace {

// The slash is added even when file is empty, so "a" and "" give "a/", which is not an empty path.
// Where a missing key has to stay recognisable as empty, the caller must test it before coming
// here, as Load does for the luminance map and the minimap mesh.
std::string InFolder(const std::string& folder, const char* file)
{
    return folder + "/" + file;
}

// The mesh lists by detail level: "graphicDetail" for the main view, "roomMirrorDetail" for the
// room mirror. Both default to 1.
constexpr const char* kMergeCore = "MergeCore.nod";
constexpr const char* kMergeFrillLow = "MergeFrillLow.nod";
constexpr const char* kMergeFrillHigh = "MergeFrillHigh.nod";
constexpr const char* kNoMergeNear = "NoMergeNear.nod";
constexpr const char* kNoMergeFar = "NoMergeFar.nod";
constexpr const char* kNoMergeCrowds = "NoMergeCrowds.nod";

// The core mesh is listed here because the mirror's list stands alone. A detail outside 0 to 2
// gives an empty list.
std::vector<const char*> RoomMirrorFiles(int detail)
{
    switch (detail) {
    case 0: return {kMergeCore};
    case 1: return {kMergeCore, kMergeFrillLow};
    case 2: return {kMergeCore, kMergeFrillLow, kNoMergeNear};
    default: return {};
    }
}

// The core mesh is left out: CourseTrack::Build loads it separately and hangs these files under
// it, so listing it here would draw it twice. An unknown detail still gets the near scenery.
std::vector<const char*> MainFiles(int detail)
{
    switch (detail) {
    case 0: return {kNoMergeNear, kMergeFrillLow};
    case 1: return {kNoMergeNear, kMergeFrillHigh, kNoMergeFar};
    case 2: return {kNoMergeNear, kMergeFrillHigh, kNoMergeFar, kNoMergeCrowds};
    default: return {kNoMergeNear};
    }
}

}  // namespace

Course::Course() = default;

Course::~Course() = default;

void Course::Load(const DataNode* node)
{
    if (!node) {
        LogError("Course: no data node to load");
        return;
    }
    name = node->PathName();
    folder = node->GetString("folder", "");
    icon = InFolder(folder, node->GetString("icon", ""));
    skyBox = node->GetString("skyBox", "");
    // For this flag and the next the mere presence of the key counts; its value is not looked at.
    random = node->FindPath("random") != nullptr;
    dualMode = node->FindPath("dualMode") != nullptr;

    // The loop below can only grant grades, so those of an earlier Load have to be withdrawn
    // first.
    for (bool& grade : permitted)
        grade = false;
    if (const DataNode* list = node->FindChild("permitted")) {
        for (const DataNode* child = list->FirstChild(); child; child = child->Next()) {
            const int grade = CarGradeFromName(child->Name());
            // Keeps a name that maps to kCarGradeCount or more from writing past the end of
            // permitted.
            if (grade < kCarGradeCount)
                permitted[grade] = true;
        }
    }

    if (const DataNode* jumpNode = node->FindChild("jumpMode")) {
        jumpMode = true;
        jump = jumpNode->GetInt("jump", 0);
        jumpStart = jumpNode->GetInt("start", 0);
        jumpExpire = jumpNode->GetInt("expire", 0);
    } else {
        // The three jump numbers are not touched here, so they mean something only while
        // IsJumpMode is true.
        jumpMode = false;
    }

    // No key leaves the path empty rather than "folder/", which is how ApplyLuminanceMap
    // recognises a course without a map.
    const char* luminance = node->GetString("luminanceMap", "");
    luminanceMap = *luminance ? InFolder(folder, luminance) : std::string();
    // The ground the lightmap covers, seen from above (world metres).
    luminanceArea[0] = node->GetFloat("luminanceArea.left", -3000.0f);
    luminanceArea[1] = node->GetFloat("luminanceArea.bottom", -3000.0f);
    luminanceArea[2] = node->GetFloat("luminanceArea.right", 3000.0f);
    luminanceArea[3] = node->GetFloat("luminanceArea.top", 3000.0f);
    // Written as negated comparisons so that a NaN edge is refused too. Equal edges also count as
    // empty: left 50 and right 50 drop the map, and ApplyLuminanceMap then does nothing.
    if (!(luminanceArea[2] > luminanceArea[0]) || !(luminanceArea[3] > luminanceArea[1])) {
        LogError("Course %s: the luminance map's area is empty", name.c_str());
        luminanceMap.clear();
    }
    mergeLess = InFolder(folder, "Merge_less.nod");

    if (const DataNode* map = node->FindChild("miniMap")) {
        if (const DataNode* mesh = map->FindChild("mesh"); mesh && mesh->Value())
            miniMap.mesh = InFolder(folder, mesh->Value());
        // A minimap without an up vector has none: its direction is left undefined, as the
        // courses always give one.
        const Vector3 up(map->GetFloat("up.x", 0.0f), map->GetFloat("up.y", 0.0f), map->GetFloat("up.z", 0.0f));
        miniMap.up = up.Normalized();
    }

    roomMirrorMeshes.clear();
    for (const char* file : RoomMirrorFiles(GetOption(kOptionRoomMirrorDetail)))
        roomMirrorMeshes.push_back(InFolder(folder, file));
    coreMesh = InFolder(folder, kMergeCore);
    farScenery = InFolder(folder, kNoMergeFar);
    meshes.clear();
    for (const char* file : MainFiles(GetOption(kOptionGraphicDetail)))
        meshes.push_back(InFolder(folder, file));

    signals[0] = InFolder(folder, "Signal_G.nod");
    signals[1] = InFolder(folder, "Signal_Y.nod");
    signals[2] = InFolder(folder, "Signal_R.nod");

    dynamicMeshes.clear();
    if (const DataNode* list = node->FindChild("dynamicMesh")) {
        for (const DataNode* child = list->FirstChild(); child; child = child->Next())
            dynamicMeshes.push_back(InFolder(folder, child->Name()));
    }
    animations.clear();
    if (const DataNode* list = node->FindChild("animation")) {
        for (const DataNode* child = list->FirstChild(); child; child = child->Next()) {
            CourseAnimation animation;
            animation.name = child->Name();
            animation.type = AnimationTypeFromString(child->GetString("type", "none"));
            animation.mesh = InFolder(folder, child->GetString("mesh", ""));
            animation.animation = InFolder(folder, child->GetString("anim", ""));
            animations.push_back(std::move(animation));
        }
    }

    // Sky and fog by the time of day set before loading.
    const DataNode* fogNode = node->FindChild("fog");
    skyName = node->GetString(night ? "sky.night" : "sky.day", "");
    // Becomes null when the section has no entry for this time of day, and the fog then stays off
    // below.
    if (fogNode)
        fogNode = fogNode->FindChild(night ? "night" : "day");
    skyElements.clear();
    if (!skyName.empty())
        LoadSky(skyName.c_str());
    // Starts from disabled fog, so neither an earlier Load nor a CreateTrack without fog leaves
    // anything behind.
    fog = FogSettings();
    if (fogNode) {
        fog.enabled = true;
        // Start and end are factors, not distances: with a start of 0.5 and a far distance of
        // 1000, CourseTrack::ApplyFog begins the fog at 500.
        fog.start = fogNode->GetFloat("start", 0.0f);
        fog.end = fogNode->GetFloat("end", 0.0f);
        fog.density = fogNode->GetFloat("density", 1.0f);
        fog.color[0] = fogNode->GetFloat("color.r", 0.0f);
        fog.color[1] = fogNode->GetFloat("color.g", 0.0f);
        fog.color[2] = fogNode->GetFloat("color.b", 0.0f);
    }

    if (const DataNode* pit = node->FindChild("pitStop"))
        pitStopMesh = InFolder(folder, pit->GetString("mesh", ""));
    else
        pitStopMesh.clear();

    maxLaps = node->GetInt("maxLaps", 1);

    restStates.clear();
    if (const DataNode* list = node->FindChild("restStates")) {
        for (const DataNode* child = list->FirstChild(); child; child = child->Next()) {
            RestState state;
            state.position = Vector3(child->GetFloat("pos.x", 0.0f), child->GetFloat("pos.y", 0.0f),
                                     child->GetFloat("pos.z", 0.0f));
            // The scalar part w comes first. As w also defaults to 0, a state without any
            // orientation keys arrives as the zero quaternion handled below.
            state.orientation = Quaternion(child->GetFloat("ori.w", 0.0f), child->GetFloat("ori.x", 0.0f),
                                           child->GetFloat("ori.y", 0.0f), child->GetFloat("ori.z", 0.0f));
            // A zero quaternion is no rotation at all: the physics would turn it into NaNs.
            if (!state.orientation.IsNonZero()) {
                LogError("Course: rest state without an orientation, identity taken; name=%s course=%s",
                         child->Name(), name.c_str());
                state.orientation = Quaternion::Identity();
            }
            // Keyed by the name CourseTrack looks up for each course locator; a repeated name
            // replaces the earlier state.
            restStates[child->Name()] = state;
        }
    }

    for (std::vector<OpeningCameraSequence>& slot : openingCameras)
        slot.clear();
    // LoadOpeningCameras uses the section without a null check, so its presence is tested here. A
    // section named "Random" may lack one without an error.
    if (node->FindChild("openingCamera"))
        LoadOpeningCameras(node, "openingCamera", 0);
    else if (std::strcmp(node->Name(), "Random") != 0)
        LogError("can't find openingCamera section in %s", name.c_str());
    if (dualMode) {
        if (node->FindChild("openingCameraDual"))
            LoadOpeningCameras(node, "openingCameraDual", 1);
        else
            LogError("can't find openingCamera section in %s", name.c_str());
    }

    LoadDrift(node);
}

// Looks the sky up under "sky" in the data root, not in the course's section, so courses can share
// one. An unknown sky leaves the element list empty. The order of the elements is kept because
// CourseTrack::LoadSky treats the first as the dome and later ones as layers over it.
void Course::LoadSky(const char* sky)
{
    DataNode* root = GetDataRoot();
    const DataNode* node = root ? root->FindPathf("sky.%s", sky) : nullptr;
    if (!node)
        return;
    const char* skyFolder = node->GetString("folder", "");
    const DataNode* list = node->FindChild("composedOf");
    for (const DataNode* child = list ? list->FirstChild() : nullptr; child; child = child->Next()) {
        SkyElement element;
        element.dynamic = child->FindChild("dynamic") != nullptr;
        // The data gives degrees per second: 90 becomes about 1.571 radians per second.
        if (element.dynamic)
            element.rotationSpeed = DegToRad(child->GetFloat("dynamic.rotV", 0.0f));
        element.mesh = JoinPath(skyFolder, child->GetString("mesh", ""));
        skyElements.push_back(std::move(element));
    }
}

// Without both a "drift" and a "surface" section only road counts. Otherwise the mask is built
// from the listed names; types 1 and 3, for example, set bits 1 and 3 and give 10.
void Course::LoadDrift(const DataNode* node)
{
    const DataNode* surfaces = node->FindChild("surface");
    if (!node->FindChild("drift") || !surfaces) {
        driftSurfaceMask = 1u << kSurfaceRoad;
        return;
    }
    // An "all" entry wins over whatever else is listed beside it.
    if (surfaces->FindChild("all")) {
        driftSurfaceMask = 0xFFFFFFFFu;
        return;
    }
    driftSurfaceMask = 0;
    for (const DataNode* child = surfaces->FirstChild(); child; child = child->Next()) {
        const int surface = SurfaceTypeFromName(child->Name());
        // The remainder keeps the shift below the mask's 32 bits, since shifting by 32 or more is
        // undefined.
        if (surface != kSurfaceUnknown)
            driftSurfaceMask |= 1u << (surface % 32);
    }
}

// The section named by key must exist. Sequences are added to the slot's list, so Load empties the
// slots beforehand. A child with another name is reported but still read as a sequence.
void Course::LoadOpeningCameras(const DataNode* node, const char* key, int slot)
{
    const DataNode* list = node->FindChild(key);
    for (const DataNode* child = list->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "sequence") != 0)
            LogError("expected 'sequence' rather than '%s' in %s", child->Name(), name.c_str());
        OpeningCameraSequence::Load(*child, openingCameras[slot]);
    }
}

// The caller owns the returned track. Fog has to be switched off before Build, which copies the
// fog settings into the track.
CourseTrack* Course::CreateTrack(SceneEnv* env, bool reverse, bool withFog, AnimationManager* animationManager)
{
    if (!withFog)
        fog.enabled = false;
    auto* track = new CourseTrack();
    track->Build(env, *this, dualMode, reverse, animationManager);
    return track;
}

// Both the map and its area come from Load, which guarantees that a map kept has an area with
// right above left and top above bottom.
void ApplyLuminanceMap(const Course& course)
{
    if (!*course.GetLuminanceMap() || !gRenderDevice || !gRenderDevice->GetWindow())
        return;
    gRenderDevice->SetLightmap(course.GetLuminanceMap());
    const float* area = course.GetLuminanceArea();
    gRenderDevice->SetLightmapArea(area[0], area[1], area[2], area[3]);
}

// The caller owns the result. A null or empty path gives null, like one that is not found.
Course* CreateCourse(const char* path, bool night)
{
    DataNode* root = GetDataRoot();
    DataNode* node = root && path && *path ? root->Find(path) : nullptr;
    if (!node)
        return nullptr;
    auto* course = new Course();
    // Must come before Load, which chooses sky and fog by this flag.
    course->SetNight(night);
    course->Load(node);
    return course;
}

CourseList::CourseList()
{
    IdCatalog::GetNames("course", names);
    if (names.empty()) {
        LogError("CourseList: the ID catalog has no course");
        return;
    }
    // Loaded for day, the default of CreateCourse. If its data is missing the names remain usable
    // and firstCourse stays null.
    firstCourse = CreateCourse(names.front().c_str());
    if (!firstCourse)
        LogError("failed to find course data; courseId=%d", IdCatalog::IdOf("course", names.front().c_str()));
}

CourseList::~CourseList()
{
    // Pointers taken from GetFirstCourse end with the list; a null course is fine to delete.
    delete firstCourse;
}
