/*
 * Draws one car, side on, into a small off-screen texture and hands that texture to the caller.
 * RenderCarIcon loads the car's data, makes the texture with a render target on it, builds a
 * throwaway showroom scene, draws once, then takes scene, car and target down again and leaves the
 * texture. A car that cannot be built gives null, while a missing target or scene gives the
 * default icon through DefaultIcon, which also sets the flag CarIconFellBack reports. CarIconPath
 * stands apart: it looks up a picture file in the data tree and draws nothing.
 */
#include "game/CarIcon.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Matrix.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/Texture.h"
#include "game/ShowroomStage.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <memory>

namespace {

// The orthographic box the car is seen through: 8 m along the car, 2 m up, as the icon's 4 : 1.
constexpr float kBoxHalfWidth = 4.0f;    // m
constexpr float kBoxHalfHeight = 1.0f;   // m
constexpr float kBoxDepth = 100.0f;      // m either side of the camera
constexpr float kCameraDistance = 20.0f; // m beside the car's centre

// Set on the first fallback and not cleared afterwards, so the error in DefaultIcon is logged once
// however many icons fall back.
bool gFellBack = false;

Texture* DefaultIcon()
{
    if (!gFellBack)
        LogError("Can't create render target for car icon.");
    gFellBack = true;
    return LoadTextureResource(kDefaultCarIconPath, false, false);
}

}  // namespace

bool CarIconFellBack()
{
    return gFellBack;
}

Texture* RenderCarIcon(std::uint32_t carId, const std::int32_t* parts, const std::uint32_t (*decals)[2])
{
    if (carId == 0)
        return nullptr;
    // The car's data: its default parts under the installed ones.
    auto data = std::make_unique<CarPhysicsData>();
    std::int32_t installed[kPartTypeCount] = {};
    DecalEntry entries[kDecalSlotCount] = {};
    for (int type = 0; parts && type < kPartTypeCount && type < kPartTypeCount; ++type)
        installed[type] = parts[type];
    for (int slot = 0; decals && slot < kDecalSlotCount && slot < kDecalSlotCount; ++slot)
        entries[slot] = DecalEntry{decals[slot][0], decals[slot][1]};
    data->Load(int(carId), installed, entries);
    // A car id that did not take is the sign that Load failed. The test comes before the texture
    // and the target exist, so this return has nothing to release.
    if (data->installed.carId != int(carId)) {
        LogError("CarIcon: the car cannot be built; carId=%u", carId);
        return nullptr;
    }

    // The texture the target draws into; without a target the default icon stands in.
    auto* icon = new Texture();
    icon->AllocateStorage(kCarIconWidth, kCarIconHeight);
    // The target draws into the icon's own GL texture, so the storage has to be allocated first.
    // The two are released separately, since the icon outlives the target as the result.
    RenderTarget* target = RenderTarget::Create(kCarIconWidth, kCarIconHeight, icon->GetGlName());
    if (!target) {
        icon->Release();
        return DefaultIcon();
    }

    SceneEnv* env = ShowroomStage::CreateWorld(false);
    if (!env) {
        RenderTarget::Destroy(&target);
        icon->Release();
        return DefaultIcon();
    }

    std::unique_ptr<Car> car(ShowroomStage(env).PutCar(data->installed, ShowroomLook()));
    if (!car) {
        LogError("CarIcon: the car's picture cannot be made; carId=%u", carId);
        SceneEnv::Destroy(env);
        RenderTarget::Destroy(&target);
        icon->Release();
        return nullptr;
    }

    // From the car's right side, level, its bounding box's centre in the middle of the icon.
    Vector3 centre{0.0f, 0.0f, 0.5f};
    // Without a node, or with an inverted box (min.x above max.x), the view aims at the fallback
    // point half a metre above the scene's origin.
    if (Node* node = car->GetEntityNode()) {
        const BoundingBox bounds = node->GetWorldBounds(Matrix4::Identity());
        if (bounds.min.x <= bounds.max.x)
            centre = bounds.Center();
    }
    // Looking along -x with z up puts the world's y across the icon. The box of 8 m by 2 m on 256
    // by 64 pixels gives 32 pixels to the metre both ways, and whatever lies more than 4 m from
    // the centre along y is cut off. The projection is orthographic, so the camera's distance does
    // not change the car's size.
    auto* camera = new Camera(centre + Vector3{kCameraDistance, 0.0f, 0.0f}, Vector3{-1.0f, 0.0f, 0.0f},
                              Vector3{0.0f, 0.0f, 1.0f},
                              Matrix4::Ortho(-kBoxHalfWidth, kBoxHalfWidth, -kBoxHalfHeight, kBoxHalfHeight,
                                             -kBoxDepth, kBoxDepth));
    // Saves the clear colour, viewport and depth mask changed below; the pop after the branch
    // gives them back whether or not the target could be bound.
    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT);
    if (RenderTarget::Bind(target)) {
        gl.Viewport(0, 0, kCarIconWidth, kCarIconHeight);
        // A GL clear leaves the depth buffer alone while depth writes are masked off, so the mask
        // is opened first.
        gl.DepthMask(GL_TRUE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Not the x, y, width, height order of the viewport call above: here the height comes
        // second and a zero last.
        const std::int32_t viewport[4] = {0, kCarIconHeight, kCarIconWidth, 0};
        env->Submit(*camera);
        env->Draw(*camera, viewport);
    } else {
        LogError("CarIcon: the icon's target cannot be drawn into; carId=%u", carId);
    }
    RenderTarget::Bind(nullptr);
    gl.PopAttrib();
    camera->Release();

    // The entity leaves the scene while both still exist, then the car is freed, and the scene is
    // destroyed after it.
    env->RemoveEntity(car->DetachFromEntity());
    car.reset();
    SceneEnv::Destroy(env);
    RenderTarget::Destroy(&target);
    return icon;
}

std::string CarIconPath(int carId)
{
    const char* name = IdCatalog::NameOf("car", carId);
    if (!name) {
        LogError("Unknown car id=%d", carId);
        return {};
    }
    DataNode* root = GetDataRoot();
    const DataNode* node = root ? root->Find(name) : nullptr;
    if (!node) {
        LogError("Could not find car path: '%s'", name);
        return {};
    }
    const DataNode* icon = node->FindChild("icon");
    if (!icon || !icon->FirstChild())
        return {};
    const char* folder = "";
    // Starts at the icon node itself and climbs towards the root, so the innermost folder wins:
    // one set on the car hides one set on a node above it. A folder without a value is passed
    // over. Values are read as the name of a node's first child.
    for (const DataNode* at = icon; at; at = at->Parent()) {
        if (const DataNode* f = at->FindChild("folder"); f && f->FirstChild()) {
            folder = f->FirstChild()->Name();
            break;
        }
    }
    return JoinPath(folder, icon->FirstChild()->Name());
}
