/*
 * Builds the podium scene that shows the first three places of a race: cars, drivers, race queens,
 * effects and floating names on a loaded stage model. Load reads the stage's data node into
 * per-place names of locators and, with a render device present, creates the environment, sky,
 * text rasteriser, stage model and effect system. The Place and Add methods then look those names
 * up in the stage model, so they need a successful Load first. Update moves the camera flight, the
 * particles and the physics once a frame, and DrawNameTags lays the names over the picture. Clear
 * takes the guests away and keeps the stage; the destructor removes the rest.
 */
#include "scenes/race/RewardPodium.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "course/Trackpoint.h"
#include "game/ShowroomStage.h"
#include "game/Staff.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/EffectDesc.h"
#include "render/EffectNode.h"
#include "render/EffectSystem.h"
#include "render/Light.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "render/SkyElem.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/TextRasterizer.h"
#include "render/Texture.h"
#include "render/TransAnim.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The index is the place used throughout, 0 for the winner; the words are also the last part of
// the data keys and the prefixes that QueenPlaceOf looks for.
const char* const kPlaceKeys[RewardPodium::kPlaces] = {"gold", "silver", "bronze"};
// Cars stand this far above their locator, clear of the step.
constexpr float kCarLift = 0.1f;
// A driver's name floats this high above his place.
constexpr float kTagHeight = 2.0f;

}  // namespace

RewardPodium::RewardPodium() = default;

// The order matters: Clear needs the environment and the effect system alive, the entities leave
// the environment before it is destroyed, and the effect entity goes before the system whose node
// it shows. The camera is released last, after the flight that was set up to move it.
RewardPodium::~RewardPodium()
{
    Clear();
    cameraFlight.reset();
    stageNode = nullptr;
    for (Entity* entity : skyEntities)
        if (env)
            env->RemoveEntity(entity);
    skyEntities.clear();
    if (effectEntity && env)
        env->RemoveEntity(effectEntity);
    effectEntity = nullptr;
    EffectSystem::Destroy(effects);
    if (env)
        SceneEnv::Destroy(env);
    if (camera)
        camera->Release();
}

// Compares prefixes only, so the stage can number its positions: "silver2" gives 1. The match is
// case-sensitive, and a null or other name gives -1, which makes Load pass over that child.
int RewardPodium::QueenPlaceOf(const char* name)
{
    if (!name)
        return -1;
    if (std::strncmp(name, "gold", 4) == 0)
        return 0;
    if (std::strncmp(name, "silver", 6) == 0)
        return 1;
    if (std::strncmp(name, "bronze", 6) == 0)
        return 2;
    return -1;
}

// Returns false for a null stage, a failed environment or a podium model that does not load. A
// missing sky, font, camera path or effect system does not fail it, since the methods that use
// them check for their absence.
bool RewardPodium::Load(const DataNode* stage)
{
    if (!stage)
        return false;
    // The camera: from "pos" to "target" with "fov", up the z axis.
    Vector3 position{0.0f, -10.0f, 5.0f};
    Vector3 target{0.0f, 0.0f, 0.0f};
    fov = 45.0f;
    // The fallback view above holds only when there is no camera block at all. Within a block, a
    // missing coordinate reads as 0: one with just pos.z = 5 puts the camera at (0, 0, 5), not at
    // y = -10.
    if (const DataNode* view = stage->FindChild("camera")) {
        position = Vector3{view->GetFloat("pos.x", 0.0f), view->GetFloat("pos.y", 0.0f), view->GetFloat("pos.z", 0.0f)};
        target = Vector3{view->GetFloat("target.x", 0.0f), view->GetFloat("target.y", 0.0f),
                         view->GetFloat("target.z", 0.0f)};
        fov = view->GetFloat("fov", 45.0f);
    }
    const Vector3 direction = target - position;
    // With the target on the camera's own position there is no direction to normalise, so the
    // camera looks along +y instead.
    if (!camera)
        camera = new Camera(position, direction.Length() > 0.0f ? direction.Normalized() : Vector3{0.0f, 1.0f, 0.0f},
                            Vector3{0.0f, 0.0f, 1.0f}, Matrix4::Identity());
    // The camera's flight in; a path that does not load leaves the camera where it stands.
    cameraFlight.reset();
    flying = false;
    if (const char* path = stage->GetString("camera.anim", nullptr); path && path[0]) {
        cameraFlight = std::make_unique<CameraTransAnim>();
        if (!cameraFlight->Init(camera, path)) {
            LogError("RewardWindow: the camera's flight is dropped; file=%s", path);
            cameraFlight.reset();
        }
    }
    // World units per pixel of a rendered name: at 0.01 a name 200 pixels wide is drawn 2 units
    // wide.
    fontScale = stage->GetFloat("font.scale", 0.01f);
    // The places the stage names; a fifth race queen of one place is one too many.
    for (int place = 0; place < kPlaces; ++place) {
        // Place 1 reads "mesh.cars.silver", "mesh.drivers.silver" and so on. An absent locator
        // name is stored as an empty string, which the locator lookups answer with null.
        carLocators[place] = stage->GetString((std::string("mesh.cars.") + kPlaceKeys[place]).c_str(), "");
        driverLocators[place] = stage->GetString((std::string("mesh.drivers.") + kPlaceKeys[place]).c_str(), "");
        animationSets[place] = stage->GetString((std::string("animId.") + kPlaceKeys[place]).c_str(), "garage");
        propFiles[place] = stage->GetString((std::string("mesh.attachments.") + kPlaceKeys[place] + ".file").c_str(), "");
        propPoints[place] = stage->GetString((std::string("mesh.attachments.") + kPlaceKeys[place] + ".cp").c_str(), "");
        queenNames[place].clear();
    }
    queenSet = stage->GetString("animId.raceQueen", "garage");
    levelUpEffect = stage->GetString("levelUpEffect", "");
    stageEffects.clear();
    // The stage may hold several children all named "effect", so the list is walked; a lookup by
    // key could not tell them apart.
    for (const DataNode* child = stage->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "effect") == 0)
            stageEffects.emplace_back(child->GetString("effect", ""), child->GetString("cp", ""));
    }
    if (const DataNode* queens = stage->Find("mesh.raceQueens")) {
        for (const DataNode* child = queens->FirstChild(); child; child = child->Next()) {
            // The child's name does two jobs: its prefix picks the place, and the whole name is
            // kept as the locator that the queen will stand on.
            const int place = QueenPlaceOf(child->Name());
            if (place >= 0 && queenNames[place].size() < std::size_t(kQueensPerPlace))
                queenNames[place].push_back(child->Name());
        }
    }
    // Without a render device the settings alone are loaded and this still counts as success. The
    // environment and stage model stay null, so placing cars or staff does nothing visible.
    if (!gRenderDevice)
        return true;
    if (!env) {
        env = SceneEnv::Create(0.0f);
        if (!env)
            return false;
        LightDesc desc;
        // About -0.577 on each axis, a unit vector along the diagonal.
        desc.direction = -Vector3{0.5f, 0.5f, 0.5f}.Normalized();
        auto* light = new Light();
        light->SetDesc(desc);
        env->SetLight(light);
        // Gives up the reference held since new, now that the environment has been given the
        // light.
        light->Release();
        env->SetShadowsEnabled(true);
    }
    if (skyEntities.empty())
        LoadSky(stage->GetString("sky", "<none>"));
    if (!tagText) {
        tagText = std::make_unique<TextRasterizer>(stage->GetString("font.file", "Font/2002.ttf"),
                                                   stage->GetInt("font.size", 22), stage->GetInt("font.border", 2));
        if (!tagText->HasFace())
            LogError("RewardWindow: the name tags' font does not load; file=%s",
                     stage->GetString("font.file", "Font/2002.ttf"));
    }
    const char* file = stage->GetString("mesh.file", "<none>");
    // Adopt takes over the reference LoadNode returns without adding another.
    stageNode = RefPtr<Node>::Adopt(LoadNode(file));
    if (!stageNode) {
        LogError("RewardWindow: the podium cannot be loaded; file=%s", file);
        return false;
    }
    if (Entity* entity = env->CreateEntity(kEntityGroupZero))
        entity->SetNode(stageNode.Get());
    if (!effects) {
        effects = EffectSystem::Create();
        effectEntity = effects ? env->CreateEntity(kEntityGroupZero) : nullptr;
        if (effectEntity)
            effectEntity->SetNode(effects->GetNode());
    }
    return true;
}

// Needs the environment, which Load creates just before the call. A name with no "sky." entry in
// the data leaves the podium without a sky, and one element that fails to load is skipped while
// the others still go in.
void RewardPodium::LoadSky(const char* name)
{
    const DataNode* root = GetDataRoot();
    const DataNode* sky = root && name ? root->FindPathf("sky.%s", name) : nullptr;
    if (!sky)
        return;
    const char* folder = sky->GetString("folder", "");
    const DataNode* list = sky->FindChild("composedOf");
    for (const DataNode* element = list ? list->FirstChild() : nullptr; element; element = element->Next()) {
        const std::string path = JoinPath(folder, element->GetString("mesh", ""));
        auto* node = new SkyElem();
        if (!node->AttachFile(path.c_str())) {
            LogError("RewardWindow: a sky element does not load; path=%s", path.c_str());
            node->Release();
            continue;
        }
        if (Entity* entity = env->CreateEntity(kEntityGroupZero)) {
            entity->SetNode(node);
            skyEntities.push_back(entity);
        }
        // Drops the reference held since new, whether or not an entity took the node.
        node->Release();
    }
}

// Null has several causes: a place outside 0 to 2, no stage model, no name in the stage data, or a
// name the model does not have. PlaceCar then falls back to the origin.
const Locator* RewardPodium::GetCarLocator(int place) const
{
    if (place < 0 || place >= kPlaces || !stageNode || carLocators[place].empty())
        return nullptr;
    return stageNode->FindLocator(carLocators[place].c_str());
}

const Locator* RewardPodium::GetDriverLocator(int place) const
{
    if (place < 0 || place >= kPlaces || !stageNode || driverLocators[place].empty())
        return nullptr;
    return stageNode->FindLocator(driverLocators[place].c_str());
}

// Leaves the point untouched when it returns false, so callers must check the result before using
// it.
bool RewardPodium::GetTagPoint(int place, Vector3& point) const
{
    const Locator* driver = GetDriverLocator(place);
    if (!driver)
        return false;
    point = driver->transform.GetTranslation() + Vector3{0.0f, 0.0f, kTagHeight};
    return true;
}

// The text is kept even when no image can be made of it. The old image is dropped first, so an
// empty name or a failed render leaves no earlier driver's tag behind.
void RewardPodium::SetName(int place, const std::u16string& name)
{
    if (place < 0 || place >= kPlaces)
        return;
    names[place] = name;
    tags[place] = NameTagImage{};
    if (name.empty() || !tagText || !tagText->HasFace())
        return;
    tagText->Render(name.c_str());
    NameTagImage& tag = tags[place];
    tag.texture = RefPtr<Texture>::Adopt(tagText->GetTexture());
    if (!tag.texture)
        return;
    // One rasteriser serves all the places and the next Render replaces these values, so each tag
    // copies its own texture rectangle and size.
    tag.uv[0] = tagText->uMin;
    tag.uv[1] = tagText->vMin;
    tag.uv[2] = tagText->uMax;
    tag.uv[3] = tagText->vMax;
    tag.width = tagText->width;
    tag.height = tagText->height;
}

// Draws over whatever is already in the given rectangle and restores the GL state it changes. The
// rectangle is left, top, right, bottom with y growing upwards, as the GL viewport counts it:
// {100, 500, 740, 20} gives 640 by 480 from (100, 20).
void RewardPodium::DrawNameTags(const int rect[4]) const
{
    const int width = rect[2] - rect[0];
    const int height = rect[1] - rect[3];
    if (!camera || !env || width <= 0 || height <= 0)
        return;
    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT |
                  GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
    gl.Viewport(rect[0], rect[3], width, height);
    gl.Disable(GL_VERTEX_PROGRAM_ARB);
    gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_CULL_FACE);
    // Names are not hidden by cars or figures standing in front of them; the drawing order alone
    // decides which name is on top.
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.MatrixMode(GL_PROJECTION);
    // The attribute stack does not hold the matrices themselves, so both are pushed here and must
    // be popped in their own matrix modes before PopAttrib.
    gl.PushMatrix();
    gl.LoadMatrixf(camera->GetProjection().m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    // The vertices below are already in the camera's frame, so the modelview must add nothing.
    gl.LoadIdentity();
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    const Matrix4& view = camera->GetViewMatrix();
    // Bronze first, gold last: the winner's name stays on top where names meet.
    for (int place = kPlaces - 1; place >= 0; --place) {
        const NameTagImage& tag = tags[place];
        Vector3 point;
        if (!tag.texture || !GetTagPoint(place, point))
            continue;
        // In the camera's frame: the tag faces the camera whatever its flight, its bottom edge
        // centred on the point.
        const Vector3 eye = view.TransformPoint(point);
        // A name 200 by 30 pixels at a scale of 0.01 reaches 1.0 to each side of the point and 0.3
        // above it.
        const float halfWidth = 0.5f * float(tag.width) * fontScale;
        const float tagHeight = float(tag.height) * fontScale;
        gl.BindTexture(GL_TEXTURE_2D, tag.texture->GetGlName());
        gl.Begin(GL_QUADS);
        // The lower corners take vMin and the upper ones vMax.
        gl.TexCoord2f(tag.uv[0], tag.uv[1]);
        gl.Vertex3f(eye.x - halfWidth, eye.y, eye.z);
        gl.TexCoord2f(tag.uv[2], tag.uv[1]);
        gl.Vertex3f(eye.x + halfWidth, eye.y, eye.z);
        gl.TexCoord2f(tag.uv[2], tag.uv[3]);
        gl.Vertex3f(eye.x + halfWidth, eye.y + tagHeight, eye.z);
        gl.TexCoord2f(tag.uv[0], tag.uv[3]);
        gl.Vertex3f(eye.x - halfWidth, eye.y + tagHeight, eye.z);
        gl.End();
    }
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
}

// Can be called again to replay the flight, because the path is rewound first. Without a loaded
// path the camera simply stays where it is.
void RewardPodium::StartCameraFlight()
{
    if (!cameraFlight)
        return;
    cameraFlight->Rewind();
    // The path's first pose (its first millisecond: a path places nothing at time 0) before the
    // first frame is drawn.
    cameraFlight->Update(1);
    flying = true;
    LogInfo("RewardWindow: the camera flies in");
}

// The camera keeps the pose it has reached; Update stops moving it.
void RewardPodium::StopCameraFlight()
{
    flying = false;
}

// Replaces whatever car stands on the place. The parts are indexed by part type: entries beyond
// kPartTypeCount are ignored and missing ones count as 0. When all are 0, the car is loaded with
// its default parts. If the new car cannot be made, the old one is already gone.
void RewardPodium::PlaceCar(int place, int carId, const std::uint32_t* parts, int partCount)
{
    if (place < 0 || place >= kPlaces || !env)
        return;
    ShowroomStage(env).TakeCarOff(cars[place]);
    auto data = std::make_unique<CarPhysicsData>();
    std::int32_t installed[kPartTypeCount] = {};
    bool anyPart = false;
    // The parts pointer is read only when partCount is above 0, so null with a count of 0 gives
    // the default car.
    for (int k = 0; k < std::min(partCount, kPartTypeCount); ++k) {
        installed[k] = std::int32_t(parts[k]);
        anyPart = anyPart || installed[k] != 0;
    }
    static const DecalEntry kNoDecals[kDecalSlotCount] = {};
    if (anyPart)
        data->Load(carId, installed, kNoDecals);
    else
        data->LoadDefault(carId);
    const Locator* locator = GetCarLocator(place);
    ShowroomLook look;
    look.mipmaps = true;
    look.shadow = true;
    look.hideDriver = true;   // the drivers stand beside the cars, not in them
    look.silent = true;
    ShowroomStage::Failure why = ShowroomStage::kNone;
    Car* car = ShowroomStage(env).PutCar(data->installed, look, &why);
    if (!car) {
        if (why == ShowroomStage::kNotLoaded)
            LogError("Cannot load car");
        return;
    }
    // Without a locator the car stands at the origin with heading 0, still raised by the lift.
    Vector3 position{0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    if (locator) {
        position = locator->transform.GetTranslation();
        heading = LocatorHeading(*locator);
    }
    position.z += kCarLift;
    car->PlaceAt(env, kPlaceExact, position, Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, heading), Vector3{},
                 Vector3{});
    cars[place] = car;
}

// The common path for drivers and race queens. It needs a non-zero id and a locator found in the
// stage model, and reports false otherwise. The prop is optional: null or an empty file name skips
// it.
bool RewardPodium::AddStaff(const std::string& locatorName, const char* type, int id, const char* set,
                            const char* propFile, const char* propPoint)
{
    if (id == 0) {
        LogError("Failed to add staff; staffId=0");
        return false;
    }
    const Locator* place = stageNode && !locatorName.empty() ? stageNode->FindLocator(locatorName.c_str()) : nullptr;
    if (!place) {
        LogError("Failed to add staff; missing mesh ConnPoint");
        return false;
    }
    Staff* figure = ShowroomStage(env).PutFigure(manager, type, id, set, *place);
    if (!figure)
        return false;
    if (propFile && propFile[0])
        figure->AttachProp(propFile, propPoint);
    // The list holds the figure until Clear, which takes it off the stage and releases it.
    staff.push_back(figure);
    return true;
}

bool RewardPodium::AddDriver(int place, int driverId)
{
    // Checked here because the place indexes four arrays before AddStaff sees anything.
    if (place < 0 || place >= kPlaces)
        return false;
    return AddStaff(driverLocators[place], "driver", driverId, animationSets[place].c_str(), propFiles[place].c_str(),
                    propPoints[place].c_str());
}

// Group 0 goes to gold, 1 to silver, 2 to bronze. Each group is cut to the positions the stage
// names for that place: three queens for two gold positions put up the first two. Returns how many
// were really added.
int RewardPodium::AddQueens(int groupCount, const QueenGroup* groups)
{
    int added = 0;
    for (int g = 0; g < std::min(groupCount, kPlaces) && groups; ++g) {
        // Keeps a count from outside within the positions a place can have before it is used to
        // index ids.
        const int count = std::clamp(groups[g].count, 0, kQueensPerPlace);
        for (int k = 0; k < std::min<int>(count, int(queenNames[g].size())); ++k) {
            if (AddStaff(queenNames[g][std::size_t(k)], "raceQueen", groups[g].ids[k], queenSet.c_str(), nullptr,
                         nullptr))
                ++added;
        }
    }
    return added;
}

// Fills all the queen positions from the catalogue instead of from given groups, starting over
// when the ids run out: ids 7, 8, 9 over four positions stand as 7, 8, 9, 7.
int RewardPodium::AddCatalogueQueens()
{
    std::vector<int> ids;
    IdCatalog::GetIds("raceQueen", ids);
    if (ids.empty())
        return 0;
    int added = 0;
    std::size_t next = 0;
    for (int place = 0; place < kPlaces; ++place) {
        for (const std::string& locator : queenNames[place]) {
            if (AddStaff(locator, "raceQueen", ids[next % ids.size()], queenSet.c_str(), nullptr, nullptr))
                ++added;
            // Moves on even when a queen could not be added, so a failing id is not tried again at
            // the very next position.
            ++next;
        }
    }
    return added;
}

// Registers an effect with the system once and finds it by name afterwards, so several emitters
// can share one definition. Failures are not remembered: the next call looks the name up again.
// The caller must have checked that the effect system exists.
EffectDef* RewardPodium::FindEffectDef(const std::string& name)
{
    for (const auto& [known, def] : effectDefs) {
        if (known == name)
            return def;
    }
    const std::string path = "effect." + name;
    const DataNode* root = GetDataRoot();
    const DataNode* node = root && !name.empty() ? root->Find(path.c_str()) : nullptr;
    if (!node) {
        LogError("Unable to find effect; path=%s", path.c_str());
        return nullptr;
    }
    EffectDesc desc;
    if (!desc.Load(*node)) {
        LogError("RewardWindow: the effect does not load; path=%s", path.c_str());
        return nullptr;
    }
    EffectDef* def = effects->AddEffect(desc);
    if (!def) {
        LogError("RewardWindow: no room for another effect; path=%s", path.c_str());
        return nullptr;
    }
    effectDefs.emplace_back(name, def);
    return def;
}

// Starts an effect at a locator of the stage, taking its position and rotation. Returns false at
// the first thing missing, before anything is added to the running list.
bool RewardPodium::AddEffect(const std::string& name, const std::string& locatorName)
{
    if (!effects)
        return false;
    const Locator* locator = stageNode && !locatorName.empty() ? stageNode->FindLocator(locatorName.c_str()) : nullptr;
    if (!locator) {
        LogError("RewardWindow: no stage locator for the effect; effect=%s cp=%s", name.c_str(), locatorName.c_str());
        return false;
    }
    EffectDef* def = FindEffectDef(name);
    if (!def)
        return false;
    StartedEffect started;
    // The emitter is given a bare pointer to this placement. Having it on the heap keeps the
    // address the same when the entry is moved into the list and when the list grows.
    started.placement = std::make_unique<EmitterPlacement>();
    started.placement->position = locator->transform.GetTranslation();
    started.placement->rotation = Quaternion::FromMatrix4(locator->transform);
    started.emitter = effects->CreateEmitter();
    if (!started.emitter) {
        LogError("RewardWindow: no free emitter; effect=%s", name.c_str());
        return false;
    }
    // Placement and effect are set before Start so that the emitter begins at the right spot with
    // the right definition.
    started.emitter->SetPlacement(started.placement.get());
    started.emitter->SetEffect(def);
    started.emitter->Start();
    running.push_back(std::move(started));
    startedEffects.push_back(name);
    return true;
}

int RewardPodium::StartStageEffects()
{
    int started = 0;
    for (const auto& [name, locator] : stageEffects) {
        if (AddEffect(name, locator))
            ++started;
    }
    return started;
}

// Plays at the driver's locator, not the car's. A stage that names no level-up effect gives false
// without a log line.
bool RewardPodium::AddLevelUpEffect(int place)
{
    if (levelUpEffect.empty() || place < 0 || place >= kPlaces)
        return false;
    return AddEffect(levelUpEffect, driverLocators[place]);
}

// Empties the podium for another showing but keeps the environment, stage model, sky, camera and
// registered effects, so no new Load is needed. Calling it on an empty podium does no harm to the
// lists.
void RewardPodium::Clear()
{
    // Emitters go before the list is cleared, because clearing it frees the placements they point
    // to. Entries exist only if the effect system does, hence no null check here.
    for (StartedEffect& started : running) {
        started.emitter->Stop();
        effects->DestroyEmitter(started.emitter);
    }
    running.clear();
    startedEffects.clear();
    // Removes the particles already in the air as well, not just their sources.
    if (effects)
        effects->ClearParticles();
    const ShowroomStage stage(env);
    for (Staff* figure : staff) {
        // The figure leaves the stage while our reference still keeps it alive; only then is that
        // reference released.
        stage.TakeFigureOff(*figure);
        figure->Release();
    }
    staff.clear();
    for (Car*& car : cars)
        stage.TakeCarOff(car);
    for (std::u16string& name : names)
        name.clear();
    for (NameTagImage& tag : tags)
        tag = NameTagImage{};
}

// Long frames are cut so that a stall does not skip through the show: after 2500 ms the flight
// moves on by 1000 ms, the particles and the world by 100 ms. The flight comes first and needs no
// environment.
void RewardPodium::Update(std::uint32_t elapsedMs)
{
    if (flying && cameraFlight) {
        cameraFlight->Update(static_cast<int>(std::min<std::uint32_t>(elapsedMs, 1000)));
        flying = !cameraFlight->IsFinished();
    }
    if (!env)
        return;
    if (effects)
        effects->Update(static_cast<int>(std::min<std::uint32_t>(elapsedMs, 100)));
    env->AdvanceTime(static_cast<int>(std::min<std::uint32_t>(elapsedMs, 100)));
    // Runs as many physics steps as the added time calls for, possibly none; the 100 ms limit
    // above also bounds this loop after a stall.
    while (env->NeedsStep())
        env->StepPhysics();
    // Comes after the steps, so that the entities are drawn from the latest physics state.
    env->InterpolateEntities();
}
