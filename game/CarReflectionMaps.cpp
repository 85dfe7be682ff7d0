/*
 * Makes the cube maps that car paint reflects and manages which one the render device holds.
 * RenderStaticReflection draws a course's sky and far scenery once and installs the cube on the
 * device, putting the former one in previous; RestoreStaticReflection undoes that with the same
 * variable. Between scenes the map can be parked with KeepStaticReflection and picked up by
 * TakeStaticReflection. CreateCarReflection sets up the map that UpdateCarReflection moves with
 * the car, or at the lowest detail switches the paint to programs fed with three colours averaged
 * from the device's cube, so that cube has to be installed first.
 */
#include "game/CarReflectionMaps.h"

#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Quaternion.h"
#include "course/Course.h"
#include "game/RaceCarViews.h"
#include "render/Node.h"
#include "platform/Gl.h"
#include "render/MeshDrawable.h"
#include "render/NodeFileLoad.h"
#include "render/Program.h"
#include "render/RenderDevice.h"
#include "render/StandardMaterial.h"
#include "render/SkyElem.h"
#include "render/Texture.h"
#include "world/Entity.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The static map between a race and its replay. Held by a pointer that is never destroyed at
// exit: a map still kept then would release its GL target after the context is gone.
struct KeptReflection {
    std::unique_ptr<EnvironmentMap> map;
    std::string course;
    bool reverse = false;
};

KeptReflection& Kept()
{
    static auto* kept = new KeptReflection;
    return *kept;
}

}  // namespace

SceneEnv* CreateReflectionScene(const Course& course, Light* light)
{
    if (!gRenderDevice)
        return nullptr;
    SceneEnv* scene = SceneEnv::Create(0.0f);
    if (!scene)
        return nullptr;
    scene->SetLight(light);
    // Takes over the caller's reference: the node is released here whether or not an entity could
    // be made for it, so callers must not touch it afterwards.
    const auto add = [scene](Node* node) {
        if (Entity* entity = scene->CreateEntity(kEntityGroupZero))
            entity->SetNode(node);
        node->Release();
    };
    for (const SkyElement& element : course.GetSkyElements()) {
        auto* sky = new SkyElem();
        // A sky element that fails to load is logged and skipped, and the scene is still made from
        // the rest.
        if (!sky->AttachFile(element.mesh.c_str())) {
            LogError("Reflection: a sky element does not load; path=%s", element.mesh.c_str());
            sky->Release();
            continue;
        }
        add(sky);
    }
    Node* scenery = LoadNode(course.GetFarScenery().c_str());
    // A placeholder node stands for scenery that did not load; it is dropped so that it does not
    // show up in the reflection.
    if (scenery && scenery->IsPlaceholder()) {
        scenery->Release();
        scenery = nullptr;
    }
    if (scenery)
        add(scenery);
    return scene;
}

std::unique_ptr<EnvironmentMap> RenderStaticReflection(const Course& course, Light* light, const Vector3& position,
                                                       RefPtr<Texture>& previous)
{
    if (!gRenderDevice)
        return nullptr;
    auto map = std::make_unique<EnvironmentMap>();
    // The map is created before the scene, so a machine without a cube target returns before sky
    // and scenery are loaded.
    if (!map->Create(kCarReflectionSize, kCarReflectionSize, kStaticReflectionFar))
        return nullptr;
    SceneEnv* scene = CreateReflectionScene(course, light);
    if (!scene)
        return nullptr;
    map->SetEnvironment(scene);
    map->SetClearColour(kStaticReflectionGround);
    // Level 2 renews six faces in one update, the same value CreateCarReflection passes for
    // reflection level 3. The single Update below must fill the whole cube, because the scene is
    // destroyed right after.
    map->SetUpdateLevel(2);
    map->SetPosition(position);
    map->Update();
    // Rendered once: the scene is not needed again.
    map->SetEnvironment(nullptr);
    scene->RemoveAllEntities();
    SceneEnv::Destroy(scene);
    // The old texture is read before the new one replaces it; in the other order previous would
    // hold this map's own cube and nothing could be restored.
    previous = gRenderDevice->GetEnvironmentCubeMap();
    gRenderDevice->SetEnvironmentCubeMap(map->GetTexture());
    return map;
}

void RestoreStaticReflection(const EnvironmentMap* staticMap, RefPtr<Texture>& previous)
{
    // If something else has since installed another cube, that one is left in place. The reference
    // in previous is dropped either way.
    if (staticMap && gRenderDevice && gRenderDevice->GetEnvironmentCubeMap() == staticMap->GetTexture())
        gRenderDevice->SetEnvironmentCubeMap(previous.Get());
    previous = RefPtr<Texture>();
}

void KeepStaticReflection(std::unique_ptr<EnvironmentMap> map, const Course* course, bool reverse)
{
    // A call without a map or course leaves an already kept map where it is. Run
    // RestoreStaticReflection before this one: once the map has been moved in here the caller's
    // pointer is null, and a restore would then change nothing on the device.
    if (!map || !course)
        return;
    // Nothing renders it again; the scene it showed goes before the next one loads.
    map->SetEnvironment(nullptr);
    KeptReflection& kept = Kept();
    kept.map = std::move(map);
    kept.course = course->GetName();
    kept.reverse = reverse;
}

std::unique_ptr<EnvironmentMap> TakeStaticReflection(const Course* course, bool reverse, RefPtr<Texture>& previous)
{
    KeptReflection& kept = Kept();
    // Moved out before the comparison, so the store is empty after the call whatever the outcome.
    // A map for another course or direction is destroyed when this function returns.
    std::unique_ptr<EnvironmentMap> map = std::move(kept.map);
    const bool same = map && course && kept.course == course->GetName() && kept.reverse == reverse;
    kept.course.clear();
    if (!same || !gRenderDevice || !map->GetTexture())
        return nullptr;
    previous = gRenderDevice->GetEnvironmentCubeMap();
    gRenderDevice->SetEnvironmentCubeMap(map->GetTexture());
    return map;
}

std::unique_ptr<EnvironmentMap> CreateCarReflection(SceneEnv* env, int level)
{
    // The tests run in this order so that the paint is switched only after its three colours have
    // been set; programs switched without them would read parameters nobody wrote here.
    if (env && gRenderDevice && LowDetailPaintChosen(GetOption(kOptionGraphicDetail), level) &&
        SetPaintSurroundings(gRenderDevice->GetEnvironmentCubeMap())) {
        int changed = 0;
        // Covers the entities in the scene at this moment. A car added later keeps its own
        // programs until this runs again.
        for (Entity* entity : env->GetEntities())
            changed += entity ? UseLowDetailPaint(entity->GetSceneNode()) : 0;
        LogInfo("Reflection: the paint reflects the surroundings' colours; materials=%d", changed);
    }
    if (level == 0 || !env || !gRenderDevice)
        return nullptr;
    if (level < 1 || level > 3) {
        LogError("Unknown reflection level; value=%d", level);
        return nullptr;
    }
    auto map = std::make_unique<EnvironmentMap>();
    if (!map->Create(kCarReflectionSize, kCarReflectionSize, kCarReflectionFar))
        return nullptr;
    map->SetEnvironment(env);
    // The options count from 1 and the map from 0: levels 1, 2 and 3 become 0, 1 and 2.
    map->SetUpdateLevel(level - 1);
    return map;
}

void UpdateCarReflection(EnvironmentMap* map, const Car* car)
{
    Vector3 position, velocity;
    Quaternion orientation;
    if (!map || !GetCarFrame(car, position, orientation, velocity))
        return;
    // The raise is turned with the car, so it follows the car's own up: level, the map looks from
    // 0.35 m above the origin, and with the car on its roof from 0.35 m below it.
    map->SetPosition(position + orientation.RotateVector(Vector3(0.0f, 0.0f, kCarReflectionRaise)));
    map->Update();
}

// ---- The paint at the lowest detail ----

namespace {

constexpr GLuint kSurroundingsParameter = 28;  // 28 sky, 29 horizon, 30 ground
constexpr char kReflectionPrefix[] = "Shader/Reflection";
constexpr char kLowPrefix[] = "Shader/ReflectionLow";

}  // namespace

bool LowDetailPaintChosen(int graphicDetail, int reflectionLevel)
{
    return graphicDetail <= 0 && reflectionLevel == 0;
}

std::string LowDetailPaintProgram(const std::string& programFile)
{
    const std::string prefix = kReflectionPrefix;
    // The low prefix begins with the ordinary one, so "Shader/ReflectionLow_DC_SC.vfp" passes the
    // first test and needs the second to be turned away. Without it a second pass would build a
    // name with "Low" in it twice. The sizeof drops the terminating zero.
    if (programFile.compare(0, prefix.size(), prefix) != 0 || programFile.compare(0, sizeof kLowPrefix - 1, kLowPrefix) == 0)
        return std::string();
    return kLowPrefix + programFile.substr(prefix.size());
}

bool SetPaintSurroundings(const Texture* cube)
{
    if (!gRenderDevice || !gRenderDevice->UseShaders() || !cube || cube->GetTarget() != GL_TEXTURE_CUBE_MAP ||
        cube->GetGlName() == 0)
        return false;
    // The faces as GL holds them; the unit's binding is given back after.
    GLint bound = 0;
    gl.GetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, cube->GetGlName());
    GLint width = 0, height = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) {
        gl.BindTexture(GL_TEXTURE_CUBE_MAP, GLuint(bound));
        return false;
    }
    // Four bytes a texel to match the GL_RGBA reads below; the one buffer serves the six faces, so
    // they are taken to be as large as the +x face measured above.
    std::vector<std::uint8_t> face(std::size_t(width) * std::size_t(height) * 4);
    double sums[3][3] = {};   // sky, horizon, ground: r, g, b
    double counts[3] = {};
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int f = 0; f < 6; ++f) {
        gl.GetTexImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA, GL_UNSIGNED_BYTE, face.data());
        // Faces 4 (+z) and 5 (-z) look up and down; the others' middle rows are the horizon.
        const int band = f == 4 ? 0 : f == 5 ? 2 : 1;
        // For a face 256 high this takes rows 112 to 143, 32 rows or an eighth of the face. For
        // very small faces the max keeps at least one row: height 1 gives row 0 alone, so the
        // count is never zero when it is divided by.
        const int firstRow = band == 1 ? height * 7 / 16 : 0;
        const int endRow = band == 1 ? std::max(firstRow + 1, height * 9 / 16) : height;
        for (int row = firstRow; row < endRow; ++row) {
            const std::uint8_t* texel = face.data() + std::size_t(row) * std::size_t(width) * 4;
            for (int column = 0; column < width; ++column, texel += 4)
                for (int c = 0; c < 3; ++c)
                    sums[band][c] += texel[c];
            counts[band] += width;
        }
    }
    // 4 is GL's default pack alignment.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, GLuint(bound));
    for (int band = 0; band < 3; ++band) {
        // Turns a sum of bytes into a mean from 0 to 1. With 256-pixel faces the horizon's count
        // is 4 faces x 32 rows x 256 = 32768 texels, the sky's and the ground's 65536 each.
        const double scale = 1.0 / (255.0 * counts[band]);
        // Environment parameters are shared by the vertex programs, so setting them once here
        // serves the paint of every material that is switched.
        gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kSurroundingsParameter + GLuint(band),
                                    float(sums[band][0] * scale), float(sums[band][1] * scale),
                                    float(sums[band][2] * scale), 1.0f);
    }
    return true;
}

int UseLowDetailPaint(Node* node)
{
    if (!node || !gRenderDevice)
        return 0;
    int changed = 0;
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        MeshDrawable* drawable = node->GetMesh(i);
        auto* material = drawable ? dynamic_cast<StandardMaterial*>(drawable->GetMaterial()) : nullptr;
        // Passes over materials with a negative reflection value, planar reflections and materials
        // without a vertex program, whose file name is needed below.
        if (!material || material->GetReflection() < 0.0f || material->IsPlanarReflection() || !material->GetProgram() ||
            !material->GetProgram()->vertex)
            continue;
        const std::string low = LowDetailPaintProgram(material->GetProgram()->vertex->fileName);
        if (low.empty())
            continue;
        // One file holds both programs, so the same name goes in twice. A pair that is turned down
        // is deleted here; an accepted one is handed to the material.
        ProgramPair* pair = gRenderDevice->LoadProgramPair(low.c_str(), low.c_str());
        // The device falls back to the flat programs for a file it cannot load: keep the paint then.
        if (!pair || !pair->vertex || pair->vertex->fileName != low || !pair->fragment ||
            pair->fragment->fileName != low) {
            delete pair;
            continue;
        }
        material->SetProgram(pair);
        // A material shared by several meshes counts once, because on the second visit its program
        // is already a low one and gives an empty name.
        ++changed;
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        changed += UseLowDetailPaint(node->GetChild(i));
    return changed;
}
