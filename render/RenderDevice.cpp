#include "render/RenderDevice.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "device/RenderTarget.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/Fog.h"
#include "render/Image.h"
#include "render/ImageFile.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Node.h"
#include "render/Program.h"
#include "render/RenderedTextures.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"

#include <cstring>
#include <string>

RenderDevice* gRenderDevice = nullptr;

namespace {

// The engine's program files, in EngineProgram order: {vertex, fragment}.
constexpr const char* kEngineProgramFiles[RenderDevice::kEngineProgramCount][2] = {
    {"Shader/UI_DT.vfp", "Shader/UI_DT.vfp"},
    {"Shader/Glow.vp", "Shader/Glow.fp"},
    {"Shader/ShadowVolume.vfp", "Shader/ShadowVolume.vfp"},
    {"Shader/Basic.vp", "Shader/ScreenGlowReduce.fp"},
    {"Shader/Basic.vp", "Shader/ScreenGlowBlur.fp"},
    {"Shader/MotionBlur2.vfp", "Shader/MotionBlur2.vfp"},
    {"Shader/MotionBlur.vfp", "Shader/MotionBlur.vfp"},
    {"Shader/Basic.vp", "Shader/ScreenLuminance.fp"},
    {"Shader/UI_Plain.vfp", "Shader/UI_Plain.vfp"},
};

// The texture of a ".tex" resource as it stands (2-D, cube or 3-D); null when the path is not a
// ".tex" file or cannot be read (both logged).
Texture* ReadTexFile(const char* path, bool keepImage)
{
    if (std::strcmp(ImageFileExtension(path), "tex") != 0) {
        LogError("unsupported engine image format: %s", path);
        return nullptr;
    }
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view)
        return nullptr;  // the resource layer has logged the failed open
    Texture* texture = nullptr;
    ImageInfo info;
    info.SetDefaults();
    // Nothing is allocated unless the parse succeeds, so a refused file returns null like an
    // unreadable one, and LoadTexture puts a checkerboard in its place.
    if (info.ParseTex(view->data, view->size, path)) {  // the parser logs why it refuses a file
        texture = new Texture;
        texture->SetImage(path, &info, keepImage);
    }
    // The mapping outlasts SetImage, because info was parsed from its bytes, and is released on
    // the refused path too.
    resources->ReleaseMapped(view);
    return texture;
}

}  // namespace

RenderDevice::RenderDevice() = default;

RenderDevice::~RenderDevice()
{
    ReleaseResources();
}

void RenderDevice::ReleaseResources()
{
    // The fields go before the caches so that clearing a cache can drop the last reference, and
    // the program cache goes last because cached materials may still use its programs.
    DestroyIconGlowTargets();
    screenshotImage = nullptr;
    environmentCubeMap = nullptr;
    lightmap = nullptr;
    headlightTexture = nullptr;
    SetWhiteTextureObject(nullptr);
    lineGradationTexture = nullptr;
    ClearCaches();
    registeredTextures.Clear();
    ReleaseSharedMeshes();
    DestroyProgramCache();
}

// ---- Programs ----

void RenderDevice::CreateProgramCache()
{
    if (!programCache)
        programCache = std::make_unique<ProgramCache>(this);
}

void RenderDevice::DestroyProgramCache()
{
    // Unbinding comes first, then the engine pairs, then the cache they were loaded from, so
    // nothing here outlives what it depends on.
    if (programCache)
        programCache->Unbind();
    ReleaseEnginePrograms();
    programCache.reset();
}

ProgramPair* RenderDevice::LoadProgramPair(const char* vertexFile, const char* fragmentFile)
{
    if (!UseShaders() || !programCache)
        return nullptr;
    return programCache->LoadPair(vertexFile, fragmentFile);
}

void RenderDevice::UseProgram(ProgramPair* pair)
{
    if (pair && programCache)
        programCache->Bind(*pair, IsDrawableFogOn());
}

void RenderDevice::UseUiProgram()
{
    UseProgram(GetEngineProgram(kProgramUiDt));
}

bool RenderDevice::UseUiPlainProgram()
{
    ProgramPair* plain = GetEngineProgram(kProgramUiPlain);
    if (!plain)
        return false;
    UseProgram(plain);
    return true;
}

void RenderDevice::LoadEnginePrograms()
{
    // The release clears the tried flags, so a second call loads the pairs afresh. It also clears
    // engineProgramsWanted, which is why the flag is set after it.
    ReleaseEnginePrograms();
    engineProgramsWanted = true;
    // Just the two UI pairs load now; the others wait for their first GetEngineProgram call.
    GetEngineProgram(kProgramUiDt);
    GetEngineProgram(kProgramUiPlain);
}

void RenderDevice::ReleaseEnginePrograms()
{
    for (int i = 0; i < kEngineProgramCount; ++i) {
        enginePrograms[i].reset();
        engineProgramTried[i] = false;
    }
    // From here GetEngineProgram returns null, without loading, until the next LoadEnginePrograms.
    engineProgramsWanted = false;
}

ProgramPair* RenderDevice::GetEngineProgram(EngineProgram which)
{
    if (which < 0 || which >= kEngineProgramCount)
        return nullptr;
    if (engineProgramsWanted && !engineProgramTried[which]) {
        // Marked before the load, and whatever its result: a pair that fails to load stays null
        // and isn't tried again at each call.
        engineProgramTried[which] = true;
        enginePrograms[which].reset(LoadProgramPair(kEngineProgramFiles[which][0], kEngineProgramFiles[which][1]));
    }
    return enginePrograms[which].get();
}

// ---- Textures and materials ----

void RenderDevice::RegisterTexture(const char* name, Texture* texture)
{
    registeredTextures.Assign(name, texture);
}

Texture* RenderDevice::LoadTexture(const char* path, bool keepImage)
{
    if (!path)
        path = "";
    Texture* texture = registeredTextures.Find(path);
    if (!texture)
        texture = textureCache.Find(path);
    if (texture) {
        texture->AddRef();
        return texture;
    }
    // The checkerboard for an unreadable file is cached under the path like a real texture, so
    // while the entry lasts the file isn't tried, nor its error logged, at each request.
    texture = ReadTexFile(path, keepImage);
    if (!texture)
        texture = CreateCheckerboardTexture(path, false);
    texture->AddRef();
    textureCache.Insert(path, texture);  // the cache keeps one reference, the caller the other
    return texture;
}

Texture* RenderDevice::LoadCubeTexture(const char* path)
{
    if (!path)
        path = "";
    // A stand-in for a missing cube map must be a cube map too: a cube stage binds it to the cube
    // target, where a 2-D texture would be a GL error on every frame.
    Texture* texture = registeredTextures.Find(path);
    if (!texture)
        texture = textureCache.Find(path);
    // A texture of another target found under this path, such as one LoadTexture cached, is passed
    // over and the cube map is loaded instead.
    if (texture && texture->GetTarget() == GL_TEXTURE_CUBE_MAP) {
        texture->AddRef();
        return texture;
    }
    texture = LoadTextureResource(path, false, true);
    texture->AddRef();  // the cache's reference
    textureCache.Insert(path, texture);
    return texture;
}

Material* RenderDevice::GetMaterial(const char* name)
{
    if (!name)
        name = "";
    if (Material* cached = materialCache.Find(name)) {
        cached->AddRef();
        return cached;
    }
    Material* material = nullptr;
    const DataNode* root = GetDataRoot();
    // An unknown name and an unknown class are logged apart but both end in a default
    // StandardMaterial. It is cached under the requested name, so later requests find it and log
    // nothing.
    if (const DataNode* definition = root ? root->Find(name) : nullptr) {
        const char* className = definition->GetString("class", "");
        material = CreateMaterialOfClass(className);
        if (material) {
            material->Load(definition);
            material->SetName(name);
        } else {
            LogError("Could not create material class '%s'", className);
        }
    } else {
        LogError("Could not find material '%s'", name);
    }
    if (!material) {
        material = new StandardMaterial;
        material->LoadDefault();
        material->SetName(name);
    }
    material->AddRef();  // the cache's reference
    materialCache.Insert(name, material);
    return material;
}

Texture* RenderDevice::LoadEnvironmentCubeMap(const char* path)
{
    environmentCubeMap = nullptr;
    Texture* texture = LoadCubeTexture(path);
    environmentCubeMap = texture;
    // The member took its own reference on assignment, so the one from LoadCubeTexture is given
    // back. The caller gets a pointer that the device keeps alive, and needs an AddRef to hold it
    // longer.
    texture->Release();
    return texture;
}

Texture* RenderDevice::SetHeadlightTexture(const char* path)
{
    headlightTexture = nullptr;
    Texture* texture = LoadTexture(path);
    headlightTexture = texture;
    texture->Release();
    return texture;
}

Texture* RenderDevice::LoadLightmapTexture(const char* path)
{
    if (!path)
        path = "";
    // At night "light.tex" is looked for as "N_light.tex" in the same directory. Without that file
    // the day lightmap is used, after an error in the log.
    if (IsNight()) {
        char nightPath[kMaxPath];
        const std::string nightName = "N_" + GetFileName(path);
        JoinPath(nightPath, sizeof(nightPath), GetDirectoryName(path).c_str(), nightName.c_str());
        // Loose resource files count as well as the pack: the pack is never used in this build.
        ResourceManager* resources = GetResourceManager();
        if (resources &&
            (resources->ExistsInPack(nightPath) || FileExists(resources->ResolveName(nightPath).c_str())))
            return LoadTexture(nightPath);
        LogError("Cannot find night lightmap %s.", nightPath);
    }
    return LoadTexture(path);
}

void RenderDevice::SetLightmap(const char* path)
{
    lightmap = nullptr;
    Texture* texture = LoadLightmapTexture(path);
    lightmap = texture;
    texture->Release();
}

void RenderDevice::SetEnvironmentCubeMap(Texture* texture)
{
    environmentCubeMap = texture;
}

void RenderDevice::SetLightmapTexture(Texture* texture)
{
    lightmap = texture;
}

void RenderDevice::SetHeadlight(Texture* texture)
{
    headlightTexture = texture;
}

void RenderDevice::SetWhiteTextureObject(Texture* texture)
{
    whiteTextureObject = texture;
    // Object and GL name change together here; a null texture sets the name to 0.
    SetWhiteTexture(texture ? texture->GetGlName() : 0);
}

void RenderDevice::SetLineGradationTexture(Texture* texture)
{
    lineGradationTexture = texture;
}

void RenderDevice::SweepCaches()
{
    // Users are swept before what they use. A node dropped here can give up the last outside
    // reference to its material, and the material to its textures, so one pass can free the whole
    // chain.
    nodeCache.Sweep();
    materialCache.Sweep();
    textureCache.Sweep();
    // The programs only the swept materials drew with go too (compiled again if drawn again).
    if (programCache) {
        const std::size_t freed = programCache->ReleaseUnusedPrograms();
        LogInfo("RenderDevice: programs swept; freed=%zu compiled=%zu driver=%zu", freed,
                programCache->GetCompiledCount(ProgramCache::kVertexTarget) +
                    programCache->GetCompiledCount(ProgramCache::kFragmentTarget),
                programCache->GetDriverProgramCount(ProgramCache::kVertexTarget) +
                    programCache->GetDriverProgramCount(ProgramCache::kFragmentTarget));
    }
}

void RenderDevice::ClearCaches()
{
    nodeCache.Clear();
    materialCache.Clear();
    textureCache.Clear();
    ClearRenderedTextures();
}

// ---- Shared nodes, screenshot image, icon glow ----

Node* RenderDevice::NewSharedMeshNode(RefPtr<Mesh>& mesh, bool (*make)(Mesh&), Material* material)
{
    if (!GetWindow())
        return nullptr;  // no context to build the mesh in
    if (!mesh) {
        // The mesh is kept just when make succeeds; after a failure it is freed here, the shared
        // pointer stays null and the next call tries again.
        RefPtr<Mesh> made = RefPtr<Mesh>::Adopt(new Mesh);
        if (!make(*made))
            return nullptr;
        mesh = std::move(made);
    }
    auto* node = new Node;
    node->AddMesh(mesh.Get(), material);
    return node;
}

Node* RenderDevice::CreateQuadNode(Material* material)
{
    return NewSharedMeshNode(quadMesh, MakeQuadMesh, material);
}

Node* RenderDevice::CreateBoxNode(Material* material)
{
    return NewSharedMeshNode(boxMesh, MakeCubeMesh, material);
}

void RenderDevice::ReleaseSharedMeshes()
{
    quadMesh = nullptr;
    boxMesh = nullptr;
}

void RenderDevice::SetScreenshotImage(Image* image)
{
    screenshotImage = image;
}

bool RenderDevice::CreateIconGlowTargets()
{
    bool made = true;
    for (auto& row : iconGlowTargets) {
        for (RenderTarget*& target : row) {
            // Existing targets are kept, so a repeated call fills just the gaps. The creation
            // stands before the test of made, so one failure doesn't stop the rest.
            if (!target)
                target = RenderTarget::Create(kIconGlowWidth, kIconGlowHeight);
            made = made && target != nullptr;
        }
    }
    if (!made)
        LogError("Can't create render target for icon glow.");
    return made;
}

void RenderDevice::DestroyIconGlowTargets()
{
    iconGlowTargetsWanted = false;
    for (auto& row : iconGlowTargets) {
        for (RenderTarget*& target : row)
            RenderTarget::Destroy(&target);
    }
}

void RenderDevice::MakeWantedIconGlowTargets()
{
    if (!iconGlowTargetsWanted)
        return;
    // Cleared before the attempt, so a failure isn't repeated at each GetIconGlowTarget call.
    iconGlowTargetsWanted = false;
    CreateIconGlowTargets();
}

RenderTarget* RenderDevice::GetIconGlowTarget(int row, int column)
{
    if (row < 0 || row >= kIconGlowRows || column < 0 || column >= kIconGlowColumns)
        return nullptr;
    MakeWantedIconGlowTargets();
    return iconGlowTargets[row][column];
}

bool RenderDevice::MayHaveIconGlowTargets(int row) const
{
    if (row < 0 || row >= kIconGlowRows)
        return false;
    // A pending request counts as yes, because this const query doesn't make the targets; once the
    // attempt is over, the row needs all its columns.
    if (iconGlowTargetsWanted)
        return true;
    for (const RenderTarget* target : iconGlowTargets[row])
        if (!target)
            return false;
    return true;
}

bool RenderDevice::SaveScreenshot(const std::int32_t* viewport, char* path, int pathSize)
{
    // The leading :: reaches the free function, which this member's name would otherwise hide.
    return ::SaveScreenshot(screenshotCounter, viewport, path, pathSize);
}
