/*
 * Shows a stage with a car on a lift, staff figures or a room's row of cars, and lets the mouse
 * turn the lift and orbit the camera. A stage setter calls LoadStage, which empties the world,
 * loads the meshes, sets light and camera and builds the cube map; ShowCar and ShowSlotCar then
 * place cars by that stage's locators, so the stage has to come first. HandleMouse changes the
 * angle and button state, Update turns these into the poses of lift and car, and Draw renders the
 * floor reflection ahead of the scene that uses it.
 */
#include "screens/PreviewWidget.h"

#include "screens/CarWidget.h"
#include "game/PartRules.h"
#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/CarPhysicsParams.h"
#include "car/PartCatalogue.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/OptionCatalogue.h"
#include "core/Quaternion.h"
#include "device/InputEvent.h"
#include "device/RenderTarget.h"
#include "engine/SceneManager.h"
#include "game/CarStats.h"
#include "game/RaceWorld.h"
#include "game/ShowroomStage.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/CameraOrbit.h"
#include "render/Light.h"
#include "render/Locator.h"
#include "render/Material.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "world/Entity.h"
#include "world/EnvironmentMap.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A light reports the direction towards itself while a description holds the direction its light
// travels, hence the minus. Callers change single fields of the result and set it back whole, so
// the rest is kept.
LightDesc DescOf(const Light& light)
{
    LightDesc desc;
    desc.direction = -light.GetToLight();
    std::copy(light.GetAmbient(), light.GetAmbient() + 4, desc.ambient);
    std::copy(light.GetDiffuse(), light.GetDiffuse() + 4, desc.diffuse);
    return desc;
}

// One flag for all previews: while it is on their Draw does nothing, though Update goes on turning
// the lift.
bool gRewardCarShowing = false;

// Camera limits and placement without stage data.
constexpr float kDefaultDistanceMin = 3.0f;
constexpr float kDefaultDistanceMax = 6.0f;
constexpr float kDefaultHeightMin = -1.0f;
constexpr float kDefaultHeightMax = 1.5f;
constexpr float kTargetLift = 0.7f;       // the target stands this far above the stage's centre
constexpr float kPositionFactor = 0.65f;
constexpr float kOrbitRate = 0.01f;       // radians per unit of right-button drag
// The cube map rendered around the car: face size in pixels, far plane in metres.
constexpr int kCubeMapSize = 512;
constexpr float kCubeMapFar = 100.0f;
// The stage's cars: shadowed, without their driver figure, silent.
ShowroomLook StageCarLook()
{
    ShowroomLook look;
    look.shadow = true;
    look.hideDriver = true;
    look.silent = true;
    return look;
}
const char* const kWheelLocators[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};

Vector3 LocatorPosition(const Locator* locator)
{
    return locator->transform.TransformPoint(Vector3{0.0f, 0.0f, 0.0f});
}


// The car parts that carry decal locations.
const char* const kDecalCarriers[] = {"body", "apronBack", "apronFront", "bonnet", "headlight",
                                      "taillight", "mirror", "skirt", "wing", "muffler"};

// The comparison is exact, case included: "wing" is found, "Wing" is not.
bool CarriesDecals(const char* typeName)
{
    for (const char* carrier : kDecalCarriers) {
        if (std::strcmp(carrier, typeName) == 0)
            return true;
    }
    return false;
}

// Every mesh of node shows picture, on a material of its own.
void SetDecalPicture(Node& node, const char* picture)
{
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        MeshDrawable* drawable = node.GetMesh(i);
        if (!drawable->GetMaterial())
            continue;
        // A material may be shared between meshes, so changing it in place could alter other
        // decals. UpdateDecalHover also needs this separation, as it swaps the texture of one
        // slot's material.
        Material* clone = drawable->GetMaterial()->Clone();
        clone->SetDiffuseTexture(picture);
        drawable->SetMaterial(clone);
        clone->Release();
    }
}

// Read from the right: move the centre to the origin, turn about the z axis, move back, so the
// centre itself stays fixed. With centre (2,0,0), a counterclockwise quarter turn takes (3,0,0) to
// (1,0,0), then (0,1,0), then (2,1,0).
Matrix4 TurnAbout(const Vector3& centre, float angle)
{
    return Matrix4::Translation(centre) * Matrix4::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, angle) *
           Matrix4::Translation(-centre);
}

}  // namespace

void SetRewardCarShowing(bool on)
{
    gRewardCarShowing = on;
}

bool IsRewardCarShowing()
{
    return gRewardCarShowing;
}

PreviewWidget::PreviewWidget()
{
    // Created before the device test because HandleMouse and LoadStage use orbit without checking
    // it. env and ownCamera stay null without a render device, so the other methods do test those.
    orbit = new OrbitCameraController();
    if (!gRenderDevice)
        return;
    env = ShowroomStage::CreateWorld(true);
    ownCamera = new Camera(Vector3{0.0f, -5.0f, 1.5f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f},
                           Matrix4::Identity());
    SetEnvironment(env);
}

PreviewWidget::~PreviewWidget()
{
    // The render target draws into the texture's GL object, so it is destroyed before the texture
    // is let go.
    RenderTarget::Destroy(&floorTarget);
    floorTexture = nullptr;
    cubeMap = nullptr;
    // The full clear takes cars and figures out through env, so it must run while the world still
    // exists.
    ClearStage(127);
    stageNode = nullptr;
    liftNode = nullptr;
    if (env)
        SceneEnv::Destroy(env);
    delete orbit;
    if (ownCamera)
        ownCamera->Release();
}

void PreviewWidget::Eval(DataNode* node)
{
    EnvironmentWidget::Eval(node);
    if (!node)
        return;
    rotationSpeed = node->GetFloat("rotationSpeed", 0.0f);
    angle = node->GetFloat("initAng", 0.0f);
    // A start velocity other than zero turns the lift by itself from the first Update, until the
    // left button is pressed.
    angularVelocity = node->GetFloat("initAngVel", 0.0f);
    // Stored so that Update sees a resize only when the rectangle later differs from this one.
    GetScreenRect(screenRect);
}

// --- Stages ----------------------------------------------------------------------------------------

void PreviewWidget::SetGarageStage(const char* path)
{
    // The test is on the kind alone: a second garage path does nothing while a garage stage is
    // set. Another kind has to be chosen in between to load it.
    if (!path || stageKind == kGarageStage)
        return;
    stageKind = kGarageStage;
    LoadStage(path, "No data for garage.");
}

void PreviewWidget::SetCarShopStage()
{
    // Asking again for the current stage must do nothing, since LoadStage would take the shown car
    // away.
    if (stageKind == kCarShopStage)
        return;
    stageKind = kCarShopStage;
    LoadStage("shop.carShop", "No data for car shop.");
}

void PreviewWidget::SetPartShopStage()
{
    if (stageKind == kPartShopStage)
        return;
    stageKind = kPartShopStage;
    LoadStage("shop.partShop", "No data for part shop.");
}

void PreviewWidget::SetAgencyShopStage()
{
    if (stageKind == kAgencyStage)
        return;
    stageKind = kAgencyStage;
    LoadStage("shop.agencyShop", "No data for agency shop.");
}

void PreviewWidget::SetChannelStage(const char* path)
{
    if (!path || stageKind == kChannelStage)
        return;
    // ShowSlotCar accepts cars on this kind of stage alone.
    stageKind = kChannelStage;
    LoadStage(path, "No data for garage.");
}

void PreviewWidget::LoadStage(const char* path, const char* missingText)
{
    DataNode* root = GetDataRoot();
    const DataNode* data = root ? root->Find(path) : nullptr;
    // Leaves before anything is cleared, so the former stage stays up when the path has no data.
    if (!data) {
        LogError("%s", missingText);
        return;
    }
    ++stageLoads;
    // The entities go first, then the references to the nodes they draw.
    ClearStage(127);
    stageNode = nullptr;
    liftNode = nullptr;
    const char* folder = data->GetString("folder", "");
    if (env && gRenderDevice) {
        const std::string stageFile = JoinPath(folder, data->GetString("bgMesh", ""));
        // Adopt takes over the reference that comes with the loaded node instead of adding
        // another, so the RefPtr alone has to give it back.
        stageNode = RefPtr<Node>::Adopt(LoadNode(stageFile.c_str()));
        if (Entity* entity = env->CreateEntity(kEntityGroupZero))
            entity->SetNode(stageNode.Get());
        const char* lift = data->GetString("liftMesh", "");
        // A stage may do without a lift mesh; liftNode then stays null and GetLiftCenter looks in
        // the stage node.
        if (lift[0]) {
            const std::string liftFile = JoinPath(folder, lift);
            liftNode = RefPtr<Node>::Adopt(LoadNode(liftFile.c_str()));
            if (Entity* entity = env->CreateEntity(kEntityGroupZero))
                entity->SetNode(liftNode.Get());
        }
        // The stage's own lamp lights it; without one the light turns as the data says.
        if (Light* lamp = stageNode && stageNode->GetLightCount() > 0 ? stageNode->GetLight(0) : nullptr) {
            env->SetLight(lamp);
        } else if (Light* light = env->GetLight(); light && data->FindChild("lightPos")) {
            LightDesc desc = DescOf(*light);
            // lightPos points from the scene to the light, so the travel direction is its
            // negative: (0,0,1), straight above, gives (0,0,-1). Just the direction counts, as the
            // length is normalized away.
            const Vector3 toLight{data->GetFloat("lightPos.x", 0.0f), data->GetFloat("lightPos.y", 0.0f),
                                  data->GetFloat("lightPos.z", 1.0f)};
            desc.direction = -toLight.Normalized();
            light->SetDesc(desc);
        }
        // Runs after the choice of lamp and so changes whichever light is now in use. A colour
        // channel missing from the data keeps that light's value.
        if (Light* light = env->GetLight(); light && data->FindChild("lightAmbient")) {
            LightDesc desc = DescOf(*light);
            desc.ambient[0] = data->GetFloat("lightAmbient.r", desc.ambient[0]);
            desc.ambient[1] = data->GetFloat("lightAmbient.g", desc.ambient[1]);
            desc.ambient[2] = data->GetFloat("lightAmbient.b", desc.ambient[2]);
            light->SetDesc(desc);
        }
    }
    // The camera within the stage's limits, looking at its centre.
    const float distanceMin = data->GetFloat("cameraDistance.min", kDefaultDistanceMin);
    const float distanceMax = data->GetFloat("cameraDistance.max", kDefaultDistanceMax);
    const float heightMin = data->GetFloat("cameraHeight.min", kDefaultHeightMin);
    const float heightMax = data->GetFloat("cameraHeight.max", kDefaultHeightMax);
    Vector3 centre{0.0f, 0.0f, 0.0f};
    // The centre is the "center" locator, else the middle of the stage's bounds, else the origin
    // set above. GetLiftCenter leaves centre untouched when it fails.
    if (!GetLiftCenter(centre) && stageNode)
        centre = stageNode->GetWorldBounds(Matrix4::Identity()).Center();
    // Any single coordinate can be overridden by the data. A centre at z 0.2 without an override
    // gives a target at z 0.9.
    const Vector3 target{data->GetFloat("cameraTarget.x", centre.x), data->GetFloat("cameraTarget.y", centre.y),
                         data->GetFloat("cameraTarget.z", centre.z + kTargetLift)};
    // The default limits put the camera (3 + 6) * 0.65 = 5.85 from the target along y, at z (-1 +
    // 1.5) * 0.65 = 0.325. That height is absolute, while the distance is added to the target.
    const Vector3 position{data->GetFloat("cameraPos.x", target.x),
                           data->GetFloat("cameraPos.y", target.y + (distanceMin + distanceMax) * kPositionFactor),
                           data->GetFloat("cameraPos.z", (heightMin + heightMax) * kPositionFactor)};
    cameraFov = data->GetFloat("cameraFOV", 45.0f);
    if (ownCamera) {
        ownCamera->SetPosition(position);
        Vector3 direction = target - position;
        // If camera and target coincide there is no direction to normalize, so a fixed one along y
        // stands in.
        ownCamera->SetDirection(direction.Length() > 0.0f ? direction.Normalized() : Vector3{0.0f, 1.0f, 0.0f});
        ownCamera->SetUp(Vector3{0.0f, 0.0f, 1.0f});
    }
    orbit->SetTarget(target);
    // The offset runs from the camera to the target, the same way as the view direction above.
    orbit->SetOffset(target - position);
    orbit->SetDistanceLimits(distanceMin, distanceMax);
    orbit->SetHeightLimits(heightMin, heightMax);
    orbit->SetRotationRate(kOrbitRate);
    if (ownCamera)
        SetCamera(ownCamera, cameraFov, false);
    if (liftNode && data->GetBool("liftMirror", false)) {
        CreateFloorReflectionTarget();
        // The lift samples this texture as its reflection; Draw refills it before drawing the
        // scene.
        if (floorTexture)
            liftNode->SetEnvironmentTexture(floorTexture.Get());
    }
    carAdPoster = data->GetString("carAdPoster", "");
    staticReflection = data->GetString("reflection.static", "");
    // Comes last because a rendered cube map is taken from the orbit target and shows the stage
    // and light set up above.
    SetupEnvironmentCubeMap();
}

void PreviewWidget::CreateFloorReflectionTarget()
{
    // An existing target is kept from stage to stage, with the size it was first given; the next
    // mirrored lift gets the same texture.
    if (!gRenderDevice || !GetOption(kOptionUseShaders) || floorTarget)
        return;
    std::int32_t rect[4];
    GetScreenRect(rect);
    // The rectangle is a viewport's: its top may lie above its bottom or below.
    const int width = NextPowerOfTwo(std::max(std::abs(rect[2] - rect[0]), 1));
    const int height = NextPowerOfTwo(std::max(std::abs(rect[3] - rect[1]), 1));
    RefPtr<Texture> texture = RefPtr<Texture>::Adopt(new Texture());
    texture->AllocateStorage(width, height);
    floorTarget = RenderTarget::Create(width, height, texture->GetGlName());
    if (!floorTarget) {
        // The flag is static, so the failure is logged once in a program run, not at each new
        // stage.
        static bool reported = false;
        if (!reported)
            LogError("Can't create render target for floor reflection.");
        reported = true;
        return;
    }
    // Stored after the target exists; on failure the local reference goes out of scope and frees
    // the texture.
    floorTexture = texture;
}

void PreviewWidget::SetupEnvironmentCubeMap()
{
    if (!gRenderDevice)
        return;
    cubeMap = nullptr;
    // Rendering the cube faces changes the viewport. The paths below all reach PopAttrib; the one
    // early return lies before this push.
    gl.PushAttrib(GL_VIEWPORT_BIT);
    // Level 0 takes a ready-made map named by the data, for which a static reflection called "x"
    // is looked up as "x.emissive.texture.map". Higher levels render the stage itself.
    if (GetOption(kOptionReflectionLevel) < 1) {
        const DataNode* root = GetDataRoot();
        const std::string key = staticReflection + ".emissive.texture.map";
        const char* map = root && !staticReflection.empty() ? root->GetString(key.c_str(), nullptr) : nullptr;
        if (map && map[0])
            cubeMap = gRenderDevice->LoadEnvironmentCubeMap(map);
        else
            LogInfo("Car shop has no cube map texture.");
        dynamicCubeMap = false;
    } else {
        // The stage as the car sees it, without the car itself in the way.
        EnvironmentMap map;
        if (env && map.Create(kCubeMapSize, kCubeMapSize, kCubeMapFar)) {
            map.SetEnvironment(env);
            map.SetUpdateLevel(2);
            map.SetPosition(orbit->GetTarget());
            // The map is taken from the place where the car stands, so a visible car would cover
            // the view of the stage. It has to be shown again right after the update.
            Node* carNode = car ? car->GetEntityNode() : nullptr;
            if (carNode)
                carNode->SetVisible(false);
            map.Update();
            if (carNode)
                carNode->SetVisible(true);
            // The local map object ends with this block, so the member's reference is what keeps
            // its texture for Draw.
            cubeMap = map.GetTexture();
            gRenderDevice->SetEnvironmentCubeMap(cubeMap.Get());
        }
        // Holds which of the two ways was taken; ShowCar compares it with the option to decide
        // whether to build the map again.
        dynamicCubeMap = true;
    }
    gl.PopAttrib();
}

void PreviewWidget::ShowPoster(const CarPhysicsData& data)
{
    // A car without a poster picture leaves the poster as it was.
    if (carAdPoster.empty() || !stageNode || !data.installed.screenImage.IsSet())
        return;
    // Walks the whole stage tree with a stack of its own instead of recursion. The search does not
    // stop at the first match, so all materials of that name get the picture.
    std::vector<Node*> pending{stageNode.Get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->GetMeshCount(); ++i) {
            Material* material = node->GetMesh(i)->GetMaterial();
            if (material && material->GetName() == carAdPoster)
                material->SetDiffuseTexture(data.installed.screenImage.CStr());
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
}

bool PreviewWidget::GetLiftCenter(Vector3& centre) const
{
    // When a lift exists, only the lift is searched; the stage is not a second try. The point is
    // in the node's own space and is the pivot of the turn, so the turning lift leaves it in
    // place.
    Node* node = liftNode ? liftNode.Get() : stageNode.Get();
    const Locator* locator = node ? node->FindLocator("center") : nullptr;
    if (!locator)
        return false;
    centre = LocatorPosition(locator);
    return true;
}

// 127 is the full clear: staff, car, slot cars and entities. It includes bit 16, which by itself
// removes just the single car, as 16 & 16 does.
void PreviewWidget::ClearStage(int mask)
{
    if (mask == 127)
        RemoveStaff();
    if (mask & 16)
        RemoveCar();
    // Slot cars never outlive the stage they stand on.
    if (mask == 127)
        RemoveSlotCars();
    // The world is emptied after cars and figures have been taken off one by one, since their
    // removal still works on env.
    if (mask == 127 && env)
        env->RemoveAllEntities();
}


// rect holds left, top, right and bottom, as ReadPreviewBounds fills it. The widget is also
// entered for updates, which StopUpdating undoes; without them the lift and camera would not move.
void PreviewWidget::MoveInto(Widget* host, const float rect[4])
{
    SetParent(host);
    SetBounds(rect[0], rect[1], rect[2], rect[3]);
    SetVisible(true);
    if (SceneManager* manager = GetSceneManager())
        manager->AddUpdatedWidget(this);
}

void PreviewWidget::StopUpdating()
{
    if (SceneManager* manager = GetSceneManager())
        manager->RemoveUpdatedWidget(this);
}

// The data gives a position and a size while the result is four edges: x 10 with width 200 becomes
// 10 and 210. Without the node the preview fills the window.
void ReadPreviewBounds(const DataNode* node, const Widget& window, float rect[4])
{
    const DataNode* bounds = node ? node->FindChild("previewBounds") : nullptr;
    if (!bounds) {
        rect[0] = rect[1] = 0.0f;
        rect[2] = window.GetWidth();
        rect[3] = window.GetHeight();
        return;
    }
    rect[0] = bounds->GetFloat("x", 0.0f);
    rect[1] = bounds->GetFloat("y", 0.0f);
    rect[2] = rect[0] + bounds->GetFloat("width", 0.0f);
    rect[3] = rect[1] + bounds->GetFloat("height", 0.0f);
}

void PreviewWidget::SetShadowsEnabled(bool on)
{
    if (env)
        env->SetShadowsEnabled(on);
}

// --- The car ---------------------------------------------------------------------------------------

void PreviewWidget::RemoveCar()
{
    // decalParts points at nodes inside the car, so these pointers are dropped before the car
    // goes.
    ReleaseDecalNodes();
    ShowroomStage(env).TakeCarOff(car);
}

bool PreviewWidget::ShowShownCar(std::uint32_t itemId, int carId)
{
    // The data is needed just for the call to ShowCar and is freed on return. ShowCar has no
    // result, so car tells whether it worked.
    std::unique_ptr<CarPhysicsData> data = MakeShownCarData(itemId, carId);
    if (!data)
        return false;
    ShowCar(*data);
    return car != nullptr;
}

void PreviewWidget::ShowCar(const CarPhysicsData& data)
{
    // Picking ends with each new car; ShowCarWithDecalSlots switches it on again once this method
    // has returned.
    decalPicking = false;
    ReleaseDecalNodes();
    if (stageKind == kAgencyStage) {
        LogError("A car cannot be shown in agency shop.");
        return;
    }
    RemoveCar();
    if (!env)
        return;
    ShowroomStage::Failure why = ShowroomStage::kNone;
    car = ShowroomStage(env).PutCar(data.installed, StageCarLook(), &why);
    if (!car) {
        if (why == ShowroomStage::kNotLoaded)
            LogError("car->Load() failed");
        return;
    }
    Entity* entity = car->GetEntity();

    Node* body = car->FindPartNode("body");
    Node* root = car->GetRootNode();
    // Without a body or a root there is nothing to align by, so the car stays where PutCar left
    // it.
    if (!body || !root)
        return;
    carPlacement = Matrix4::Identity();
    const Locator* carGrid = body->FindLocator("loc_grid");
    const Locator* liftGrid = liftNode ? liftNode->FindLocator("grid01") : nullptr;
    // First the car's grid point is laid on the lift's. The step after it corrects this by the
    // wheels, since the grid point need not lie midway between them.
    if (carGrid && liftGrid) {
        root->AlignToLocator(carGrid, liftGrid);
        Vector3 centre;
        Vector3 sum{0.0f, 0.0f, 0.0f};
        int wheels = 0;
        for (const char* name : kWheelLocators) {
            if (const Locator* wheel = body->FindLocator(name)) {
                sum = sum + root->GetLocalTransform().TransformPoint(LocatorPosition(wheel));
                ++wheels;
            }
        }
        // With all four wheels found, a quarter of the sum is their midpoint, which is moved onto
        // the lift's centre. A midpoint at (0.2, 0.1) and a centre at (0, 0) shift the car by
        // (-0.2, -0.1); z is cleared so the height from the grid stays.
        if (wheels == 4 && GetLiftCenter(centre)) {
            Vector3 shift = centre - sum * 0.25f;
            shift.z = 0.0f;
            root->Translate(shift);
        }
        // The pose for an unturned lift. PlaceCarOnLift and PickDecal put the current turn on top
        // of it, so it must not contain any turn itself.
        carPlacement = root->GetLocalTransform();
    }
    Vector3 centre{0.0f, 0.0f, 0.0f};
    const bool turns = GetLiftCenter(centre);
    // A new car takes the angle the lift already has, so it does not jump at the next Update.
    const Matrix4 lift = turns ? TurnAbout(centre, angle) : Matrix4::Identity();
    Vector3 scale;
    Quaternion rotation;
    Vector3 translation;
    if ((lift * carPlacement).Decompose(&scale, &rotation, &translation)) {
        entity->SetPosition(translation);
        entity->SetOrientation(rotation);
    }
    // The pose now sits in the entity; left in the root as well, it would be applied twice.
    root->SetLocalTransform(Matrix4::Identity());
    ShowPoster(data);
    const bool wantsRendered = GetOption(kOptionReflectionLevel) > 0;
    // The map is built again if the option has switched between fixed and rendered, or if a
    // rendered map would still show the former car's poster.
    if (wantsRendered != dynamicCubeMap || (!carAdPoster.empty() && dynamicCubeMap))
        SetupEnvironmentCubeMap();
}

void PreviewWidget::PlaceCarOnLift(const Matrix4& lift)
{
    if (!car || !car->GetEntity())
        return;
    const float height = car->GetParams() ? car->GetParams()->GetRideHeightOffset() : 0.0f;
    Vector3 scale;
    Quaternion rotation;
    Vector3 translation;
    // Read from the right: the car's resting pose, then the ride height upwards, then the turn of
    // the lift. Building it afresh from carPlacement keeps rounding errors from adding up over the
    // frames.
    if ((lift * Matrix4::Translation(Vector3{0.0f, 0.0f, height}) * carPlacement)
            .Decompose(&scale, &rotation, &translation)) {
        car->GetEntity()->SetPosition(translation);
        car->GetEntity()->SetOrientation(rotation);
    }
}

// --- Decal locations -------------------------------------------------------------------------------

void PreviewWidget::ShowCarWithParts(int carId, const std::int32_t parts[kPartTypeCount],
                                     const std::uint32_t decals[kDecalSlotCount][2])
{
    DecalEntry entries[kDecalSlotCount];
    for (int slot = 0; slot < kDecalSlotCount; ++slot)
        entries[slot] = DecalEntry{decals[slot][0], decals[slot][1]};
    CarPhysicsData data;
    data.Load(carId, parts, entries);
    // Load returns nothing here; a car id that differs from the one asked for marks the failure.
    // The car shown before then stays.
    if (data.installed.carId != carId) {
        LogError("PreviewWidget: the car cannot be shown; carId=%d", carId);
        return;
    }
    ShowCar(data);
}

void PreviewWidget::ShowCarWithDecalSlots(int carId, const std::int32_t parts[kPartTypeCount],
                                          const std::uint32_t decals[kDecalSlotCount][2], const char* emptyTexture)
{
    // A null emptyTexture asks for the plain car with its decals, and no picking.
    if (!emptyTexture) {
        ShowCarWithParts(carId, parts, decals);
        return;
    }
    static const std::uint32_t kNoDecals[kDecalSlotCount][2] = {};
    // The car is loaded bare because PlaceDecalSlots adds the decals as separate meshes that can
    // be picked. An empty texture name ends here, with a bare car.
    ShowCarWithParts(carId, parts, kNoDecals);
    if (!emptyTexture[0] || !car)
        return;
    // Must follow ShowCarWithParts, as ShowCar clears this flag.
    decalPicking = true;
    PlaceDecalSlots(carId, parts, decals, emptyTexture);
}

void PreviewWidget::PlaceDecalSlots(int carId, const std::int32_t parts[kPartTypeCount],
                                    const std::uint32_t decals[kDecalSlotCount][2], const char* emptyTexture)
{
    const char* carName = IdCatalog::NameOf("car", carId);
    const DataNode* root = GetDataRoot();
    const char* folder = carName && root ? root->GetString((std::string(carName) + ".folder").c_str(), nullptr) : nullptr;
    if (!folder) {
        LogError("Cannot find car's folder[%s]", carName ? carName : "");
        return;
    }
    // Part 0 means the default: with default 5, an entry of 0 leaves 5 and an entry of 9 gives 9.
    std::int32_t installed[kPartTypeCount];
    GetDefaultParts(carId, installed);
    for (int type = 0; type < kPartTypeCount; ++type) {
        if (parts[type] != 0)
            installed[type] = parts[type];
    }
    // Each installed part's locations ("<car>.decal.<part name>"), then the body's.
    struct Carrier {
        const char* typeName;
        const DataNode* locations;
    };
    std::vector<Carrier> carriers;
    for (int type = 0; type < kPartTypeCount; ++type) {
        // The decal type cannot carry locations itself, and an id of 0 or less means no part of
        // that type.
        if (type == kPartDecal || installed[type] <= 0)
            continue;
        const char* typeName = IdCatalog::NameOf("partType", type);
        // The type's name is itself the name of the catalogue in which its parts are looked up.
        const char* partName = typeName ? IdCatalog::NameOf(typeName, installed[type]) : nullptr;
        if (const DataNode* node = partName ? root->FindPathf("%s.decal.%s", carName, partName) : nullptr)
            carriers.push_back(Carrier{typeName, node});
    }
    if (const DataNode* body = root->FindPathf("%s.decal.body", carName))
        carriers.push_back(Carrier{"body", body});

    for (const Carrier& carrier : carriers) {
        for (const DataNode* location = carrier.locations->FirstChild(); location; location = location->Next()) {
            std::string name = location->Name();
            // Joins the type and the capitalized location into one name: "bonnet" and "left" give
            // "bonnetLeft". The cast to unsigned char is needed because toupper is undefined for
            // negative values.
            if (!name.empty())
                name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
            name = carrier.typeName + name;
            const int slot = DecalLocationId(name.c_str());
            // A slot at or past the count marks a name without a location. It is skipped here,
            // before slot is used as an array index.
            if (slot >= kDecalSlotCount) {
                LogError("Cannot find decal location(%s)", name.c_str());
                continue;
            }
            const DataNode* file = location->FirstChild();
            Node* part = CarriesDecals(carrier.typeName) ? car->FindPartNode(carrier.typeName) : nullptr;
            if (!file || !part)
                continue;
            const char* picture = emptyTexture;
            // A filled slot shows its own decal's texture; decal id 0, an unknown id or missing
            // texture data shows emptyTexture, so free places can be seen and clicked too.
            if (decals[slot][0] != 0) {
                const DataNode* decal = FindPartData(carId, kPartDecal, int(decals[slot][0]));
                if (decal)
                    picture = decal->GetString("texture", emptyTexture);
                else
                    LogError("Cannot find decal data[id=%d]", int(decals[slot][0]));
            }
            char path[kMaxPath];
            // The mesh file's name is the name of the location's first child, taken relative to
            // the car's folder.
            std::snprintf(path, sizeof path, "%s/%s", folder, file->Name());
            RefPtr<Node> node = RefPtr<Node>::Adopt(LoadNode(path));
            if (!node)
                continue;
            SetDecalPicture(*node, picture);
            // As a child of the part, the decal follows the part's transform; PickDecal multiplies
            // the same chain of transforms.
            part->AddChild(node.Get());
            decalNodes[slot] = node;
            decalParts[slot] = part;
        }
    }
}

void PreviewWidget::ReleaseDecalNodes()
{
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        decalNodes[slot] = nullptr;
        decalParts[slot] = nullptr;
    }
    // The index is reset too, or the next hover would try to restore a texture on a node of the
    // former car.
    hoveredDecal = -1;
}

bool PreviewWidget::HasDecalNodes() const
{
    for (const RefPtr<Node>& node : decalNodes) {
        if (node && node->GetMeshCount() > 0)
            return true;
    }
    return false;
}

int PreviewWidget::PickDecal(float x, float y)
{
    if (!ownCamera || !car)
        return -1;
    Vector3 centre;
    // With a lift its present transform is used. Without one the same turn is worked out about the
    // stage's centre, or none if there is no such point.
    const Matrix4 lift = liftNode ? liftNode->GetLocalTransform()
                                  : (GetLiftCenter(centre) ? TurnAbout(centre, angle) : Matrix4::Identity());
    const Matrix4 carWorld = lift * carPlacement;
    DecalPickTarget targets[kDecalSlotCount];
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        Node* node = decalNodes[slot].Get();
        // Slots without a usable mesh keep an empty target, so the index in targets is still the
        // slot number that is returned.
        if (!node || !decalParts[slot] || node->GetMeshCount() == 0)
            continue;
        targets[slot].mesh = node->GetDrawableMesh(0);
        // Read from the right, this takes a point from the decal to its part, to the car and to
        // the world.
        targets[slot].model = carWorld * decalParts[slot]->GetLocalTransform() * node->GetLocalTransform();
    }
    const Matrix4 viewProjection = ownCamera->GetProjection() * ownCamera->GetViewMatrix();
    // x and y count from the widget's own corner; the callers subtract bounds.min first.
    return PickDecalSlot(targets, viewProjection, GetWidth(), GetHeight(), x, y);
}

void PreviewWidget::UpdateDecalHover(const InputEvent& event)
{
    // The old highlight is undone on any event before a new one is sought, so at most one slot is
    // lit at a time and saving one texture name is enough.
    if (hoveredDecal >= 0) {
        Node* node = decalNodes[hoveredDecal].Get();
        if (node && node->GetMeshCount() > 0 && node->GetMesh(0)->GetMaterial())
            node->GetMesh(0)->GetMaterial()->SetDiffuseTexture(savedDecalTexture.c_str());
        hoveredDecal = -1;
    }
    // While a button is held the mouse is turning something, so nothing lights up.
    const bool held = buttonHeld[0] || buttonHeld[1] || buttonHeld[2];
    if (decalHighlight.empty() || event.type != InputEvent::kMove || held)
        return;
    const Rect& bounds = GetBounds();
    const int slot = PickDecal(event.x - bounds.min.x, event.y - bounds.min.y);
    Node* node = slot >= 0 ? decalNodes[slot].Get() : nullptr;
    Material* material = node && node->GetMeshCount() > 0 ? node->GetMesh(0)->GetMaterial() : nullptr;
    if (!material)
        return;
    // The name has to be saved before the highlight replaces it; the next call puts it back.
    savedDecalTexture = material->DetachDiffuseTexture();
    material->SetDiffuseTexture(decalHighlight.c_str());
    hoveredDecal = slot;
}

// --- Input and frames ------------------------------------------------------------------------------

bool PreviewWidget::HandleMouse(const InputEvent& event)
{
    const int button = event.button;
    // A click on a decal reports the slot and then goes on below, so the same press also begins a
    // drag of the lift.
    if (decalPicking) {
        UpdateDecalHover(event);
        if (event.type == InputEvent::kButtonDown && button == 0) {
            const Rect& bounds = GetBounds();
            const int slot = PickDecal(event.x - bounds.min.x, event.y - bounds.min.y);
            if (slot >= 0)
                SendAction("clickDecal %d", slot);
        }
    }
    if (event.type == InputEvent::kButtonDown && button >= 0 && button < 3) {
        // The mouse is captured at the first button down and released when the last goes up, so
        // pressing a second button during a drag does not capture twice.
        if (!buttonHeld[0] && !buttonHeld[1] && !buttonHeld[2])
            CaptureMouse();
        buttonHeld[button] = true;
    } else if (event.type == InputEvent::kButtonUp && button >= 0 && button < 3) {
        buttonHeld[button] = false;
        if (!buttonHeld[0] && !buttonHeld[1] && !buttonHeld[2])
            ReleaseMouse();
    }
    // Set before HandleInput so that the orbit handles this event with the right button's present
    // state.
    orbit->SetDragging(buttonHeld[2]);
    orbit->HandleInput(event);
    if (event.type == InputEvent::kButtonDown && button == 0) {
        // Taking hold of the lift stops its spin and forgets the former drag, so a click without
        // movement leaves it standing.
        angularVelocity = 0.0f;
        dragHistory[0] = dragHistory[1] = dragHistory[2] = 0.0f;
    }
    if (event.type == InputEvent::kMove && buttonHeld[0]) {
        dragHistory[0] = event.dx;
        // The lift follows the pointer at once; the history serves only for the speed after
        // release.
        angle += rotationSpeed * event.dx;
    }
    return true;
}

void PreviewWidget::Update(std::uint32_t elapsedMs)
{
    if (buttonHeld[0]) {
        // Each frame of a drag remembers its movement; released, the lift keeps the last three
        // frames' speed.
        angularVelocity = (dragHistory[0] + dragHistory[1] + dragHistory[2]) * rotationSpeed;
        // Movements of 4, 2 and 3 give a speed of 9 times rotationSpeed. The newest place is
        // zeroed, so a frame without movement counts as 0 and three such frames bring the speed
        // down to nothing before release.
        dragHistory[2] = dragHistory[1];
        dragHistory[1] = dragHistory[0];
        dragHistory[0] = 0.0f;
    } else {
        // Milliseconds become seconds: 500 ms at velocity 2 add 1 to the angle.
        angle += static_cast<float>(elapsedMs) * 0.001f * angularVelocity;
    }
    Vector3 centre;
    // The lift gets its turn before the car is placed, and both use the same matrix, so they
    // cannot drift apart.
    if (liftNode && GetLiftCenter(centre)) {
        const Matrix4 lift = TurnAbout(centre, angle);
        liftNode->SetLocalTransform(lift);
        PlaceCarOnLift(lift);
    }
    if (ownCamera)
        orbit->Update(*ownCamera, elapsedMs);
    std::int32_t rect[4];
    GetScreenRect(rect);
    // The camera and the screen filters depend on the rectangle's size, and are set up again only
    // when it changes.
    if (rect[0] != screenRect[0] || rect[1] != screenRect[1] || rect[2] != screenRect[2] || rect[3] != screenRect[3]) {
        std::copy(rect, rect + 4, screenRect);
        if (ownCamera)
            SetCamera(ownCamera, 45.0f, false);
        if (env)
            env->ResizeScreenFilters(screenRect);
    }
    if (env)
        env->StepPhysics();
}

void PreviewWidget::Draw()
{
    if (!IsShown() || gRewardCarShowing)
        return;
    // The device holds one environment map for all, so another user may have replaced this
    // preview's since the last frame.
    if (cubeMap && gRenderDevice && gRenderDevice->GetEnvironmentCubeMap() != cubeMap.Get())
        gRenderDevice->SetEnvironmentCubeMap(cubeMap.Get());
    // The reflection must be ready before the main pass samples it. Binding null returns to the
    // window, and the matrix is restored for the widgets drawn after this.
    if (floorTarget && gRenderDevice && gRenderDevice->GetWindow()) {
        gl.PushMatrix();
        RenderTarget::Bind(floorTarget);
        DrawFloorReflection();
        RenderTarget::Bind(nullptr);
        gl.PopMatrix();
    }
    EnvironmentWidget::Draw();
    // The glow works on the finished picture and so follows the scene.
    if (env && ownCamera && GetOption(kOptionScreenGlow))
        env->ApplyScreenGlow(ownCamera, screenRect);
}

void PreviewWidget::DrawFloorReflection()
{
    Camera* camera = GetCamera();
    if (!camera || !env)
        return;
    Camera* mirrored = NewFloorMirrorCamera(*camera);
    env->Submit(*mirrored);
    gl.PushAttrib(GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    // OpenGL's clear obeys the depth mask, so with writes off the old depth values would remain.
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Mirroring reverses the winding of triangles, so the front faces now run clockwise; otherwise
    // culling would drop the wrong side.
    gl.FrontFace(GL_CW);
    // Covers the whole target as left, top, right, bottom, with the top at the full height because
    // GL counts y upwards.
    const std::int32_t viewport[4] = {0, RenderTarget::GetHeight(floorTarget), RenderTarget::GetWidth(floorTarget), 0};
    // The setting is saved because shadows are left out of this pass alone; the main pass needs it
    // back as it was.
    const bool shadows = env->GetShadowsEnabled();
    env->SetShadowsEnabled(false);
    DrawAboveFloor(*env, *mirrored, viewport);
    env->SetShadowsEnabled(shadows);
    // Restores viewport, depth mask and winding, all of which belong to the groups pushed above.
    gl.PopAttrib();
    mirrored->Release();
    ++floorPasses;
}

// --- The race room's cars --------------------------------------------------------------------------

bool PreviewWidget::ShowSlotCar(const CarPhysicsData& data, int slot)
{
    if (slot < 0 || slot >= kSlotCars)
        return false;
    if (stageKind != kChannelStage || !stageNode) {
        LogError("There isn't a stage or A type of stage isn't channel");
        return false;
    }
    char name[16];
    // Slots count from 0 and the stage's places from 1: slot 0 stands on "Grid01", slot 11 on
    // "Grid12".
    std::snprintf(name, sizeof name, "Grid%02d", slot + 1);
    if (!stageNode->FindLocator(name)) {
        LogError("Cannot find Connection point(%s)", name);
        return false;
    }
    // Comes after the checks, so a refused call leaves the old car in place. If the new car then
    // fails to load, the slot is empty.
    RemoveSlotCar(slot);
    if (!env)
        return false;
    ++slotCarLoads;
    ShowroomStage::Failure why = ShowroomStage::kNone;
    Car* newCar = ShowroomStage(env).PutCar(data.installed, StageCarLook(), &why);
    if (!newCar) {
        if (why == ShowroomStage::kNotLoaded)
            LogError("Cannot load car");
        return false;
    }
    newCar->ComputeGrade();
    // Asking for slot + 1 places makes the wanted one the last: slot 3 asks for four and takes
    // index 3.
    const std::vector<GridSlot> grid = CourseGrid(stageNode.Get(), false, slot + 1);
    const GridSlot& place = grid[static_cast<std::size_t>(slot)];
    newCar->PlaceAt(env, kPlaceFitWheels, place.position + Vector3{0.0f, 0.0f, 0.1f}, place.orientation, Vector3{},
                    Vector3{});
    // Stored once the car is placed; from here RemoveSlotCar takes it off again, at the latest
    // when the stage is cleared.
    slotCars[slot] = newCar;
    return true;
}

void PreviewWidget::RemoveSlotCar(int slot)
{
    // The range test lets callers pass any number; one outside the slots does nothing.
    if (slot >= 0 && slot < kSlotCars)
        ShowroomStage(env).TakeCarOff(slotCars[slot]);
}

bool PreviewWidget::GetSlotCarPosition(int slot, Vector3& at) const
{
    const Car* slotCar = GetSlotCar(slot);
    // at is left unchanged when there is no car in the slot.
    if (!slotCar || !slotCar->GetEntity())
        return false;
    at = slotCar->GetEntity()->GetPosition();
    return true;
}

void PreviewWidget::RemoveSlotCars()
{
    for (int slot = 0; slot < kSlotCars; ++slot)
        RemoveSlotCar(slot);
}

void PreviewWidget::HighlightSlotCar(int slot)
{
    // The highlight is the car's grey look. A slot without a car is passed over, as in the two
    // methods below.
    if (Car* slotCar = GetSlotCar(slot))
        slotCar->SetGreyLook();
}

void PreviewWidget::ShowSlotCarSilhouette(int slot)
{
    if (Car* slotCar = GetSlotCar(slot))
        slotCar->SetSilhouetteLook();
}

void PreviewWidget::ShowSlotCarNormal(int slot)
{
    if (Car* slotCar = GetSlotCar(slot))
        slotCar->RestoreNormalLook();
}

// --- The window ------------------------------------------------------------------------------------

void PreviewWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    Widget* rotateChk = nullptr;
    RequireChild("preview", preview);
    RequireChild("rotateChk", rotateChk);
    // The box is used without a test, so the window's template has to contain it.
    rotateChk->SetVisible(false);
}

bool AdoptSharedPreview(WindowWidget& window, PreviewWidget*& slot, PreviewWidget* widget)
{
    if (slot) {
        LogError("SetPreview is called twice.");
        return false;
    }
    // A null widget is accepted and leaves slot empty, so a later call can still supply the
    // preview; once slot is filled, further calls are refused.
    slot = widget;
    if (slot)
        window.AttachChild(slot, true);
    return true;
}
