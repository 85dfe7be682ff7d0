#include "course/CourseTrack.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/OptionCatalogue.h"
#include "course/Course.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "render/AnimationManager.h"
#include "render/Fog.h"
#include "render/Light.h"
#include "render/Locator.h"
#include "render/Material.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/NodePhysicsData.h"
#include "render/RenderDevice.h"
#include "render/SkyElem.h"
#include "render/TransAnim.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kMaterialNames[5] = {
    "material.track.checkpoint",   "material.track.finishpoint",  "material.track.pitpoint",
    "material.track.soundlocator", "material.track.soundtrigger",
};
constexpr int kSoundLocatorMaterial = 3;
constexpr int kSoundTriggerMaterial = 4;

// The entity flags of the course objects.
constexpr std::uint32_t kStaticFlags = kEntityGroupZero;                              // 1
constexpr std::uint32_t kCourseCopyFlags = kEntityGroupZero | kEntityEffects;         // 5
constexpr std::uint32_t kDynamicObjectFlags = kEntityDynamic | kEntityEffectsGroup2;  // 10

// A movable object stands on its centre of mass raised this far.
const Vector3 kDynamicCenterOfMassOffset(0.0f, 0.0f, 0.2f);
// The mass of a movable object whose node file gives none: a body of no mass would not move.
constexpr float kFallbackMass = 1.0f;

// The list entry of object number n among count collected ones: (n - 1) modulo count, also for
// the number 0 (which the numbering allows).
std::size_t EntryOf(int number, std::size_t count)
{
    const long long entry = (static_cast<long long>(number) - 1) % static_cast<long long>(count);
    return static_cast<std::size_t>(entry < 0 ? entry + static_cast<long long>(count) : entry);
}

// A marker box of the device scaled to (x, 0.5, x), turned by the heading and moved to position.
Node* MakeMarker(Material* material, float x, float heading, const Vector3& position)
{
    Node* marker = material && gRenderDevice ? gRenderDevice->CreateBoxNode(material) : nullptr;
    if (marker) {
        marker->Scale(Vector3(x, 0.5f, x));
        marker->RotateAboutPivot(heading, Vector3(0.0f, 0.0f, 1.0f), Vector3());
        marker->Translate(position);
    }
    return marker;
}

// Fills node from the node file at path. A missing or malformed file (a course may name one) is
// refused by the node loader with one line and gives the placeholder: a course is never fatal.
void LoadInto(Node& node, const std::string& path)
{
    LoadNodeInto(node, path.c_str());
}

// A new node of the file at path (one reference for the caller), as LoadInto.
Node* Load(const std::string& path)
{
    auto* node = new Node();
    LoadInto(*node, path);
    return node;
}

float Cross2(const Vector3& a, const Vector3& b)
{
    return a.x * b.y - a.y * b.x;
}

}  // namespace

bool SegmentsCross(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1)
{
    const Vector3 a = a1 - a0;
    const Vector3 b = b1 - b0;
    const float denominator = Cross2(a, b);
    if (denominator == 0.0f)
        return false;
    const Vector3 offset = b0 - a0;
    const float t = Cross2(offset, b) / denominator;  // along a
    const float u = Cross2(offset, a) / denominator;  // along b
    return t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f;
}

SoundLocator::~SoundLocator()
{
    Sound::Destroy(sound);
    if (marker)
        marker->Release();
}

SoundTrigger::~SoundTrigger()
{
    if (marker)
        marker->Release();
}

CourseTrack::CourseTrack() = default;

CourseTrack::~CourseTrack()
{
    for (Animation* animation : animations) {
        if (animationManager)
            animationManager->Stop(animation);
        delete animation;
    }
    for (SoundLocator* locator : soundLocators)
        delete locator;
    for (SoundTrigger* trigger : soundTriggers)
        delete trigger;
    forwardSet.Clear();
    reverseSet.Clear();
    if (light)
        light->Release();
    for (Material* material : materials) {
        if (material)
            material->Release();
    }
    for (Node* signal : signals) {
        if (signal)
            signal->Release();
    }
    for (Node* sky : skyNodes)
        sky->Release();
    if (env && skyBackdrop)
        env->SetBackdrop(std::nullopt);
    if (courseNode)
        courseNode->Release();
}

void CourseTrack::Build(SceneEnv* environment, const Course& course, bool dualMode, bool reverseSide,
                        AnimationManager* manager)
{
    env = environment;
    animationManager = manager;

    // The course meshes, with their collision in both physics scenes.
    courseNode = Load(course.GetCoreMesh());
    for (const std::string& mesh : course.GetMeshes()) {
        Node* part = Load(mesh);
        // A missing file's placeholder cube is not put into the course.
        if (!part->IsPlaceholder())
            courseNode->AddChild(part);
        part->Release();
    }
    if (env) {
        courseEntity = env->CreateEntity(kStaticFlags);
        courseEntity->SetNode(courseNode);
        courseEntity->CreateShapesFromNode();
        // What a car's headlights fall on at night.
        courseEntity->SetMarked(true);
        courseCopyEntity = env->CreateEntity(kCourseCopyFlags);
        courseCopyEntity->SetNode(courseNode);
        courseCopyEntity->CreateShapesFromNode();
    }

    for (int i = 0; i < 5; ++i)
        materials[i] = GetNodeResources().GetMaterial(kMaterialNames[i]);

    LoadTrackpoints(false);
    if (dualMode)
        LoadTrackpoints(true);
    reverse = reverseSide;

    LoadCameras();
    LoadSoundLocators();
    LoadSoundTriggers();
    LoadLight(course.IsNight());
    LoadSun();

    if (!course.GetDynamicMeshes().empty())
        LoadDynamicObjects(course);
    if (!course.GetAnimations().empty())
        LoadAnimations(course);
    if (!course.GetSkyElements().empty())
        LoadSky(course);

    const FogSettings& fog = course.GetFog();
    fogEnabled = fog.enabled;
    for (int c = 0; c < 3; ++c)
        fogColor[c] = fog.color[c];
    fogDensity = fog.density;
    fogStart = fog.start;
    fogEnd = fog.end;

    // Start lights: red shows until the race says otherwise.
    for (int i = 0; i < 3; ++i) {
        const std::string& path = course.GetSignalMesh(i);
        if (path.empty())
            continue;
        signals[i] = Load(path);
        courseNode->AddChild(signals[i]);
    }
    SetSignal(2);

    if (!course.GetPitStopMesh().empty() && env) {
        Node* pitStop = Load(course.GetPitStopMesh());
        pitStopEntity = env->CreateEntity(kStaticFlags);
        pitStopEntity->SetNode(pitStop);
        pitStop->SetVisible(false);
        pitStop->Release();
    }

    if (fogEnabled)
        courseNode->SetFogRecursive(kFogLinear, fogDensity);

    // The world pass draws every entity that has a node, the course entity among them.

    pitCount = 0;
    for (int n = 1; n <= kPitSlots; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, reverse ? "rPit%02u" : "Pit%02u", static_cast<unsigned>(n));
        const Locator* locator = courseNode->FindLocator(name);
        if (!locator)
            break;
        pits[n - 1] = locator->transform.GetTranslation();
        pitHeadings[n - 1] = LocatorHeading(*locator);
        pitCount = n;
    }
}

void CourseTrack::LoadTrackpoints(bool reverseDirection)
{
    TrackpointSet& set = reverseDirection ? reverseSet : forwardSet;
    set.Load(*courseNode, reverseDirection ? "rtrackpoint" : "trackpoint",
             GateMaterials{materials[0], materials[1], materials[2]});
}

void CourseTrack::SetSignal(int state)
{
    for (int i = 0; i < 3; ++i) {
        if (signals[i])
            signals[i]->SetVisible(i == state);
    }
}

void CourseTrack::ApplyFog(float farDistance)
{
    if (!fogEnabled)
        return;
    SetLinearFog(Color(fogColor[0], fogColor[1], fogColor[2], 1.0f), fogStart * farDistance, fogEnd * farDistance);
}

// ---- Trackside cameras ----

void CourseTrack::LoadCameras()
{
    const std::map<int, Locator*> collected = CollectLocators(*courseNode, "Camera");
    cameras.assign(collected.size(), TrackCamera());
    cameraPositions.assign(collected.size(), Vector3());
    for (const auto& [number, locator] : collected) {
        const std::size_t entry = EntryOf(number, collected.size());
        TrackCamera& camera = cameras[entry];
        camera.number = number;
        camera.position = locator->transform.GetTranslation();
        camera.firstGate = locator->attributes.empty()
                               ? -1
                               : static_cast<int>(std::atof(locator->attributes[0].c_str()));
        cameraPositions[entry] = camera.position;
    }

    // Each camera watches from its first gate up to the next camera's first gate.
    const int gateCount = forwardSet.GetCount();
    for (TrackCamera& camera : cameras) {
        if (camera.firstGate == -1)
            continue;
        if (camera.firstGate < 0 || camera.firstGate >= gateCount) {
            LogError("CourseTrack: camera's first gate is not a gate, it covers none; camera=%d gate=%d gates=%d",
                     camera.number, camera.firstGate, gateCount);
            continue;
        }
        int gate = camera.firstGate;
        do {
            camera.gates.push_back(gate);
            gate = (gate + 1) % gateCount;
            bool taken = false;
            for (const TrackCamera& other : cameras)
                taken = taken || (&other != &camera && other.firstGate == gate);
            if (taken)
                break;
        } while (gate != camera.firstGate);
    }
}

bool CourseTrack::ChooseCamera(const Vector3& position, bool all, Vector3* out)
{
    const int count = static_cast<int>(cameras.size());
    if (count == 0)
        return false;
    int first = 0;
    int last = count - 1;
    if (!all && currentCamera >= 0) {
        first = currentCamera - 1;
        last = currentCamera + 1;
    }
    int winner = first;
    float best = 0.0f;
    for (int candidate = first; candidate <= last; ++candidate) {
        const TrackCamera& camera = cameras[static_cast<std::size_t>((count + candidate) % count)];
        const float distance = Vector3::DistanceSquared(camera.position, position);
        if (candidate == first || distance < best) {
            best = distance;
            winner = candidate;
        }
    }
    currentCamera = (count + winner) % count;
    if (out)
        *out = cameras[static_cast<std::size_t>(currentCamera)].position;
    return true;
}

bool CourseTrack::FindNearestCamera(const Vector3& position, Vector3* out)
{
    if (cameras.empty())
        return false;
    currentCamera = -1;
    return ChooseCamera(position, true, out);
}

bool CourseTrack::NextNearestCamera(const Vector3& position, Vector3* out)
{
    return ChooseCamera(position, currentCamera < 0, out);
}

// ---- Sounds ----

void CourseTrack::LoadSoundLocators()
{
    const std::map<int, Locator*> collected = CollectLocators(*courseNode, "sloc");
    soundLocators.assign(collected.size(), nullptr);
    for (const auto& [number, locator] : collected) {
        auto* record = new SoundLocator();
        SoundLocator*& slot = soundLocators[EntryOf(number, collected.size())];
        delete slot;  // a number taken twice: the later locator stands
        slot = record;
        if (locator->attributes.empty()) {
            LogError("Can't Find Sound Locator Attributes!");
            continue;
        }
        const float radius = static_cast<float>(std::atof(locator->attributes[0].c_str()));
        record->radiusSquared = radius * radius;
        record->soundName = locator->attributes.size() > 1 ? locator->attributes[1] : std::string();
        record->position = locator->transform.GetTranslation();
        record->direction = locator->transform.GetColumn(1);
        record->marker = MakeMarker(materials[kSoundLocatorMaterial], radius / 2.0f, LocatorHeading(*locator),
                                    record->position);
        const std::string spec = "sound." + record->soundName;
        record->sound = Sound::CreateFromSpec(spec.c_str());
        if (record->sound)
            Sound::SetPosition(record->sound, record->position);
        else
            LogError("Can't Create Audio Handle(%s)!\n", record->soundName.c_str());
    }
}

void CourseTrack::LoadSoundTriggers()
{
    const std::map<int, Locator*> collected = CollectLocators(*courseNode, "strig");
    soundTriggers.assign(collected.size(), nullptr);
    for (const auto& [number, locator] : collected) {
        auto* record = new SoundTrigger();
        SoundTrigger*& slot = soundTriggers[EntryOf(number, collected.size())];
        delete slot;
        slot = record;
        if (locator->attributes.empty()) {
            LogError("Can't find Sound trigger Attributes!");
            continue;
        }
        const float width = static_cast<float>(std::atof(locator->attributes[0].c_str()));
        const float heading = LocatorHeading(*locator);
        record->halfWidth = width / 2.0f;
        record->filter = kAudioFilterPhaser;
        record->on = false;
        record->centre = locator->transform.GetTranslation();
        record->direction = locator->transform.GetColumn(1);
        const Vector3 offset(-record->halfWidth * Cos(heading), record->halfWidth * Sin(heading), 0.0f);
        record->p1 = record->centre + offset;
        record->p2 = record->centre - offset;
        record->marker =
            MakeMarker(materials[kSoundTriggerMaterial], record->halfWidth / 2.0f, heading, record->centre);
    }
}

void CourseTrack::UpdateSounds(const Vector3& listener)
{
    if (Vector3::DistanceSquared(listener, lastListener) < kListenerStep * kListenerStep)
        return;
    for (SoundLocator* locator : soundLocators) {
        if (!locator || !locator->sound)
            continue;
        const float distance = Vector3::DistanceSquared(locator->position, listener);
        const bool playing = Sound::IsPlaying(locator->sound);
        if (!playing && distance < locator->radiusSquared)
            Sound::Play(locator->sound);
        else if (playing && distance > locator->radiusSquared)
            Sound::Stop(locator->sound);
    }
    for (SoundTrigger* trigger : soundTriggers) {
        if (!trigger)
            continue;
        if (Vector3::DistanceSquared(trigger->centre, listener) < trigger->halfWidth * trigger->halfWidth &&
            SegmentsCross(lastListener, listener, trigger->p1, trigger->p2)) {
            trigger->on = !trigger->on;
            SetAudioFilter(trigger->on ? trigger->filter : kAudioFilterNone);
        }
    }
    lastListener = listener;
}

// ---- Light and sun ----

void CourseTrack::LoadLight(bool night)
{
    const Light* courseLight = courseNode->GetLight(0);
    LightDesc desc;
    if (courseLight) {
        desc.direction = -courseLight->GetToLight();
        std::memcpy(desc.ambient, courseLight->GetAmbient(), sizeof desc.ambient);
        std::memcpy(desc.diffuse, courseLight->GetDiffuse(), sizeof desc.diffuse);
    } else {
        LogError("Course has no light information.");
    }
    // A light of its own: the course node's light is shared with the node cache's copy, which
    // the next track of the course would otherwise find dimmed already.
    light = new Light();
    light->SetDesc(desc);
    if (night)
        light->Scale(1.0f, 0.1f);
}

void CourseTrack::LoadSun()
{
    if (const Locator* sun = courseNode->FindLocator("SunPosition"))
        sunPosition = sun->transform.GetTranslation();
    else if (light)
        sunPosition = light->GetToLight() * 25.0f;
    else
        sunPosition = Vector3(0.0f, 0.0f, 25.0f);
}

// ---- Movable and animated objects, sky ----

void CourseTrack::LoadDynamicObjects(const Course& course)
{
    dynamicObjects.clear();
    if (!env)
        return;
    for (const std::string& path : course.GetDynamicMeshes()) {
        Node* probe = Load(path);
        const bool single = probe->GetLocatorCount() == 1;
        const std::string prefix = single ? probe->GetLocator(0).name : std::string();
        probe->Release();
        if (!single) {
            LogError("Dynamic object %s should have 1 locator.", path.c_str());
            continue;
        }
        for (const auto& [number, locator] : CollectLocators(*courseNode, prefix.c_str())) {
            (void)number;
            DynamicObject object = MakeDynamicObject(path, locator, kDynamicObjectFlags);
            const auto rest = course.GetRestStates().find(locator->name);
            if (rest != course.GetRestStates().end()) {
                object.restPosition = rest->second.position;
                object.restOrientation = rest->second.orientation;
            } else {
                object.restPosition = locator->transform.GetTranslation();
                object.restOrientation = Quaternion::Identity();
            }
            dynamicObjects.push_back(object);
        }
    }
    ResetDynamicObjects();
}

DynamicObject CourseTrack::MakeDynamicObject(const std::string& path, Locator* locator, std::uint32_t flags)
{
    Node* node = Load(path);
    node->SetLocalTransform(node->GetLocator(0).inverse);
    Entity* entity = env->CreateEntity(flags);
    entity->SetNode(node);
    entity->CreateShapesFromNode();
    const NodePhysicsData* physics = node->GetPhysicsData();
    float mass = physics ? physics->value1 : 0.0f;
    if (!(mass > 0.0f)) {
        LogError("CourseTrack: dynamic object without a mass, %g kg taken; mesh=%s", static_cast<double>(kFallbackMass),
                 path.c_str());
        mass = kFallbackMass;
    }
    // The half size where the physics layer takes edge lengths: the objects' inertia
    // has always been that of a box half their size.
    entity->GetActor()->SetMassBox(mass, node->GetMeshBounds().HalfSize());
    entity->GetActor()->SetCenterOfMassOffset(kDynamicCenterOfMassOffset);
    entity->SetPosition(locator->transform.GetTranslation());
    node->Release();
    DynamicObject object;
    object.entity = entity;
    object.locator = locator;
    return object;
}

Entity* CourseTrack::AddDynamicObject(const std::string& path, const char* locatorName)
{
    Locator* locator = courseNode && locatorName ? courseNode->FindLocator(locatorName) : nullptr;
    if (!locator) {
        LogError("Terrain does not contain locator; name=%s", locatorName ? locatorName : "");
        return nullptr;
    }
    Node* probe = Load(path);
    const bool single = probe->GetLocatorCount() == 1;
    const NodePhysicsData* physics = probe->GetPhysicsData();
    const bool solid = physics && physics->value1 > 0.0f;
    if (!single || !env) {
        probe->Release();
        LogError("Node is missing locator; node=%s", path.c_str());
        return nullptr;
    }
    if (!solid) {
        // Paint on the road and the like: drawn where it lies, nothing to knock over.
        probe->SetLocalTransform(probe->GetLocator(0).inverse);
        Entity* marking = env->CreateEntity(kStaticFlags);
        marking->SetNode(probe);
        marking->SetPosition(locator->transform.GetTranslation());
        marking->SetOrientation(Quaternion::FromMatrix4(locator->transform));
        probe->Release();
        return marking;
    }
    probe->Release();
    // In the main scene: the cars knock it over and its contacts are reported.
    DynamicObject object = MakeDynamicObject(path, locator, kEntityDynamic);
    // Aligned with the course locator, turned as it is.
    object.restPosition = locator->transform.GetTranslation();
    object.restOrientation = Quaternion::FromMatrix4(locator->transform);
    dynamicObjects.push_back(object);
    object.entity->SetPosition(object.restPosition);
    object.entity->SetOrientation(object.restOrientation);
    object.entity->PutToSleep();
    return object.entity;
}

void CourseTrack::ResetDynamicObjects()
{
    for (DynamicObject& object : dynamicObjects) {
        object.entity->SetPosition(object.restPosition);
        object.entity->SetOrientation(object.restOrientation);
        if (PhysicsActor* actor = object.entity->GetActor()) {
            actor->SetLinearVelocity(Vector3());
            actor->SetAngularVelocity(Vector3());
        }
        object.entity->PutToSleep();
    }
}

void CourseTrack::LoadAnimations(const Course& course)
{
    for (const CourseAnimation& animated : course.GetAnimations()) {
        Node* probe = Load(animated.mesh);
        const bool single = probe->GetLocatorCount() == 1;
        const std::string prefix = single ? probe->GetLocator(0).name : std::string();
        probe->Release();
        if (!single) {
            LogError("Animation %s should have 1 locator.", animated.name.c_str());
            continue;
        }
        for (const auto& [number, locator] : CollectLocators(*courseNode, prefix.c_str())) {
            (void)number;
            Node* node = Load(animated.mesh);
            node->SetLocalTransform(node->GetLocator(0).inverse);
            auto* animation = new TransAnim();
            // A missing or broken file (logged by Init) leaves the object standing still.
            if (animation->Init(node, locator->transform, animated.animation.c_str())) {
                animation->loop = true;
                animations.push_back(animation);
                if (animationManager)
                    animationManager->Play(animation, true);
            } else {
                delete animation;
            }
            courseNode->AddChild(node);
            node->Release();
        }
    }
}

void CourseTrack::LoadSky(const Course& course)
{
    // At the lowest detail the dome's cube map is taken at its vertices: the sky covers a third
    // of the picture, and a cube map lookup per pixel is the dearest thing a software
    // rasteriser draws there.
    const int detail = GetOption(kOptionGraphicDetail);
    const bool vertexShaded = detail <= 0;
    // Under the horizon the ground hides the dome: what is cut away is never rasterised, where the
    // world pass would otherwise test every covered pixel against the depth of the ground.
    const bool cut = detail >= 1;
    SkyElem* dome = nullptr;  // the first element
    for (const SkyElement& element : course.GetSkyElements()) {
        auto* sky = new SkyElem();
        LoadInto(*sky, element.mesh);
        if (vertexShaded)
            sky->ShadeCubeMapsAtVertices();
        // Under the horizon the vertex-shaded dome is one colour: the frame is cleared to it
        // instead of the dome rasterised there (a camera over the walls sees the same colour).
        if (vertexShaded && !dome && env) {
            if (const std::optional<Color> underside = sky->DropFlatUnderside()) {
                env->SetBackdrop(underside);
                skyBackdrop = true;
            }
        }
        if (cut)
            sky->CutUnderHorizon(kSkyCutUnder);
        // A cloud layer over the dome is drawn once, opaque, where it covers the dome.
        if (vertexShaded && dome)
            sky->LayOverDome(*dome);
        sky->SampleMagnifiedWithoutMips();
        if (!dome)
            dome = sky;
        if (element.dynamic) {
            auto* turn = new SkyAnim();
            turn->Init(sky, element.rotationSpeed);
            animations.push_back(turn);
            if (animationManager)
                animationManager->Play(turn, true);
        }
        courseNode->AddChild(sky);
        skyNodes.push_back(sky);  // the creation's reference
    }
}

// ---- Pit stop ----

void CourseTrack::PlacePitStop(int pit)
{
    if (!pitStopEntity)
        return;
    char name[32];
    std::snprintf(name, sizeof name, reverse ? "rPit%02u" : "Pit%02u", static_cast<unsigned>(pit));
    const Locator* locator = courseNode->FindLocator(name);
    if (!locator) {
        LogError("Can't find %s.", name);
        return;
    }
    pitStopEntity->SetPosition(locator->transform.GetTranslation());
    pitStopEntity->SetOrientation(Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), LocatorHeading(*locator)));
}

void CourseTrack::SetPitStopVisible(bool visible)
{
    if (pitStopEntity && pitStopEntity->GetSceneNode())
        pitStopEntity->GetSceneNode()->SetVisible(visible);
}

bool CourseTrack::IsNearPit(int pit, const Vector3& position) const
{
    if (pit < 1 || pit > kPitSlots)
        return false;
    return Vector3::DistanceSquared(position, pits[pit - 1]) < kPitRadius * kPitRadius;
}

bool CourseTrack::IsNearPitStop(const Vector3& position) const
{
    return pitStopEntity &&
           Vector3::DistanceSquared(position, pitStopEntity->GetPosition()) < kPitRadius * kPitRadius;
}
