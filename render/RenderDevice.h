#pragma once
// RenderDevice: the GL device (device/GlDevice.h) with the renderer's resources.
//
// One object, made by the application when it opens its main window and reached through
// gRenderDevice for the whole run. Being a GlDevice, it is the window, the context, the clock and
// the GL state cache that every draw goes through; on top of that it owns what the renderer shares
// between scenes:
//   - the name-keyed caches of textures, materials and nodes, swept at every scene switch, and
//     the registered textures that answer before the texture cache;
//   - the texture slots: the environment cube map, the course lightmap, the headlight texture,
//     the built-in "<white>" and "<lineGradation>";
//   - the program cache and the engine's own program pairs;
//   - the shared unit quad and box meshes, the screenshot image and the icon-glow targets.
// Code below the renderer is handed the device as a GlDevice and never sees these. It derives
// from the GL device rather than holding one so that one object and one global serve every
// caller, and the device's operations stay callable on it under their own names.
//
// Engine start-up (engine/EngineStartUp.cpp) makes the program cache first; after the window
// and the capability check:
//     device.WantIconGlowTargets();               // made at the first GetIconGlowTarget
//     device.LoadEnginePrograms();
//     CreateBuiltInTextures(device);               // render/TextureCache.h
// and shut-down, while the context still exists: ReleaseBuiltInTextures, ClearCaches,
// DestroyProgramCache, ReleaseSharedMeshes, DestroyIconGlowTargets. Main thread only.

#include "core/RefPtr.h"
#include "device/GlDevice.h"
#include "render/ResourceCache.h"

#include <memory>

class Image;
class Material;
class Mesh;
class Node;
class ProgramCache;
class RenderTarget;
class Texture;
struct ProgramPair;

class RenderDevice : public GlDevice {
public:
    // The engine's own program pairs, loaded at start-up.
    enum EngineProgram {
        kProgramUiDt,
        kProgramGlow,
        kProgramShadowVolume,
        kProgramScreenGlowReduce,
        kProgramScreenGlowBlur,
        kProgramMotionBlur2,
        kProgramMotionBlur,
        kProgramScreenLuminance,
        kProgramUiPlain,
        kEngineProgramCount,
    };

    // How the world pass is drawing (read by the standard material).
    enum PassMode {
        kPassNormal = 0,
        kPassDepthOnly = 1,
        kPassHeadlight = 2,
    };

    // The icon-glow render targets: two rows of three, each kIconGlowWidth x kIconGlowHeight.
    static constexpr int kIconGlowRows = 2;
    static constexpr int kIconGlowColumns = 3;
    static constexpr int kIconGlowWidth = 512;
    static constexpr int kIconGlowHeight = 128;

    RenderDevice();
    // Frees every resource the device still holds, then the window (a context that still
    // exists is needed for the first part).
    ~RenderDevice() override;

    // ---- Programs ----

    // The program cache exists from CreateProgramCache (engine start-up) to DestroyProgramCache
    // (shut-down, with the context current), which unbinds and deletes every program and frees
    // the engine's pairs. Without it no pair loads and UseProgram binds nothing.
    void CreateProgramCache();
    void DestroyProgramCache();
    ProgramCache* GetProgramCache() const { return programCache.get(); }
    // A new pair, owned by the caller; null when shader programs are off or there is no program
    // cache, never half a pair.
    ProgramPair* LoadProgramPair(const char* vertexFile, const char* fragmentFile);
    void UseProgram(ProgramPair* pair);
    // Makes the eight engine program pairs available, the interface's at once and each other
    // on its first request (null ones without programs): compiling a program costs a software
    // rasteriser half a megabyte and milliseconds of start-up, and most scenes never blur, glow
    // or cast stencil shadows.
    void LoadEnginePrograms();
    // Frees the engine's pairs (their programs stay in the cache); none is loaded again until
    // the next LoadEnginePrograms.
    void ReleaseEnginePrograms();
    ProgramPair* GetEngineProgram(EngineProgram which);
    ProgramPair* GetGlowProgram() { return GetEngineProgram(kProgramGlow); }
    ProgramPair* GetShadowVolumeProgram() { return GetEngineProgram(kProgramShadowVolume); }
    ProgramPair* GetScreenGlowProgram(int i)
    {
        return GetEngineProgram(i == 0 ? kProgramScreenGlowReduce : kProgramScreenGlowBlur);
    }
    ProgramPair* GetMotionBlurProgram(int i)
    {
        return GetEngineProgram(i == 0 ? kProgramMotionBlur2 : kProgramMotionBlur);
    }
    ProgramPair* GetScreenLuminanceProgram() { return GetEngineProgram(kProgramScreenLuminance); }

    // ---- Textures and materials ----

    // Registers texture under name (the device holds a reference); null only unregisters.
    void RegisterTexture(const char* name, Texture* texture);
    Texture* FindRegisteredTexture(const char* name) const { return registeredTextures.Find(name); }

    ResourceCache<Texture>& GetTextureCache() { return textureCache; }
    ResourceCache<Texture>& GetRegisteredTextures() { return registeredTextures; }
    ResourceCache<Material>& GetMaterialCache() { return materialCache; }
    ResourceCache<Node>& GetNodeCache() { return nodeCache; }

    // The texture of path with a reference for the caller, never null: read once and shared by
    // reference until a scene switch finds it held by the cache alone (SweepCaches). A path that
    // cannot be used (missing, unreadable, not a ".tex" file) gives the 16 x 16 checkerboard,
    // cached under that path like any texture. Registered textures answer before the cache.
    Texture* LoadTexture(const char* path, bool keepImage = false);
    // The same for a cube map: a texture found under path counts only when it is one; anything
    // else is read as a cube map, or stood in for by the cube checkerboard.
    Texture* LoadCubeTexture(const char* path);
    // The material of a dotted data path with a reference for the caller, never null: created by
    // the class its data names (render/MaterialCache.h), loaded and cached; what is missing is
    // logged and stood in for by the default material, cached under the name like any material.
    Material* GetMaterial(const char* name);

    // The texture slots loaded by path: each releases what it held and holds the texture of
    // path, which it returns without a reference for the caller.
    Texture* LoadEnvironmentCubeMap(const char* path);
    Texture* SetHeadlightTexture(const char* path);
    void SetLightmap(const char* path);
    // The lightmap of path, in night mode its night variant ("N_" before the file name) when
    // there is one; not held by the device.
    Texture* LoadLightmapTexture(const char* path);
    // Where the course lightmap lies on the ground, seen from above: the world x of its left
    // and right edges, the world y of its bottom and top edges.
    void SetLightmapArea(float left, float bottom, float right, float top)
    {
        lightmapArea[0] = left;
        lightmapArea[1] = bottom;
        lightmapArea[2] = right;
        lightmapArea[3] = top;
    }
    const float* GetLightmapArea() const { return lightmapArea; }

    // The slots themselves; each setter holds a reference of its own and releases the texture
    // held before (null empties the slot).
    void SetEnvironmentCubeMap(Texture* texture);
    Texture* GetEnvironmentCubeMap() const { return environmentCubeMap.Get(); }
    void SetLightmapTexture(Texture* texture);
    Texture* GetLightmap() const { return lightmap.Get(); }
    void SetHeadlight(Texture* texture);
    Texture* GetHeadlightTexture() const { return headlightTexture.Get(); }
    // "<white>" also becomes the GL device's white texture (GlDevice::SetWhiteTexture).
    void SetWhiteTextureObject(Texture* texture);
    Texture* GetWhiteTextureObject() const { return whiteTextureObject.Get(); }
    void SetLineGradationTexture(Texture* texture);
    Texture* GetLineGradationTexture() const { return lineGradationTexture.Get(); }

    // At every scene switch: frees the nodes, then the materials, then the textures that only
    // the caches hold (a model nobody uses goes in one sweep), then the compiled programs no
    // material's pair holds any more.
    void SweepCaches();
    // At shut-down: releases everything in the three caches, in the same order.
    void ClearCaches();

    // ---- Shared nodes, screenshot image, icon glow ----

    // New nodes drawing the shared unit quad and box with material (the meshes are built on
    // first use); null without a GL context.
    Node* CreateQuadNode(Material* material);
    Node* CreateBoxNode(Material* material);
    // Frees the shared meshes (before the context goes).
    void ReleaseSharedMeshes();

    // The image screenshots are read into (one reference held; null releases it).
    void SetScreenshotImage(Image* image);
    Image* GetScreenshotImage() const { return screenshotImage.Get(); }
    // The number the next screenshot file is tried under (device/Screenshot.h).
    int GetScreenshotCounter() const { return screenshotCounter; }
    void SetScreenshotCounter(int counter) { screenshotCounter = counter; }
    // Saves the viewport of the frame being drawn as the next numbered screenshot
    // (device/Screenshot.h), counting on.
    bool SaveScreenshot(const std::int32_t* viewport, char* path = nullptr, int pathSize = 0);

    // Makes the six icon-glow targets, 512 x 128 each. When any could not be made (those stay
    // null) it logs "Can't create render target for icon glow." once, after trying all six,
    // and gives false: the widgets that would use a missing one do without.
    bool CreateIconGlowTargets();
    // The targets are made by the first GetIconGlowTarget or MakeWantedIconGlowTargets after
    // this (one try: a failure is not repeated every frame), until DestroyIconGlowTargets.
    void WantIconGlowTargets() { iconGlowTargetsWanted = true; }
    // Makes the six now when they are wanted and not made yet.
    void MakeWantedIconGlowTargets();
    void DestroyIconGlowTargets();
    // The target of a row and column, or null; makes the six when they are wanted and not made.
    RenderTarget* GetIconGlowTarget(int row, int column);
    // Whether a glow of the row can be drawn: its three targets are there, or wanted and not
    // tried yet. Asking makes none (a widget asks on its load, long before it may glow).
    bool MayHaveIconGlowTargets(int row) const;

    // ---- Drawing state of the renderer ----

    // The pass the world is drawn in (PassMode).
    int GetPassMode() const { return passMode; }
    void SetPassMode(int mode) { passMode = mode; }
    // Debugging: the shadow pass draws the volumes in red through everything instead of
    // marking the stencil.
    bool IsShowingShadowVolumes() const { return showShadowVolumes; }
    void SetShowShadowVolumes(bool on) { showShadowVolumes = on; }
    // Night mode: lightmaps load their night variants (LoadLightmapTexture).
    bool IsNight() const { return night; }
    void SetNight(bool on) { night = on; }
    // 1 while textures load at reduced size (the option "textureQuality" below 1).
    int GetLowTextureQuality() const { return lowTextureQuality; }
    void SetLowTextureQuality(int low) { lowTextureQuality = low; }

protected:
    void UseUiProgram() override;
    bool UseUiPlainProgram() override;

private:
    Node* NewSharedMeshNode(RefPtr<Mesh>& mesh, bool (*make)(Mesh&), Material* material);
    void ReleaseResources();

    std::unique_ptr<ProgramCache> programCache;   // null outside start-up .. shut-down
    std::unique_ptr<ProgramPair> enginePrograms[kEngineProgramCount];
    bool engineProgramTried[kEngineProgramCount] = {};   // loaded, or found not loadable
    bool engineProgramsWanted = false;                          // between Load and Release

    ResourceCache<Texture> textureCache;
    ResourceCache<Texture> registeredTextures;
    ResourceCache<Material> materialCache;
    ResourceCache<Node> nodeCache;
    RefPtr<Texture> environmentCubeMap;
    RefPtr<Texture> lightmap;
    float lightmapArea[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    RefPtr<Texture> headlightTexture;
    RefPtr<Texture> whiteTextureObject;
    RefPtr<Texture> lineGradationTexture;

    RefPtr<Mesh> quadMesh;                        // made on first use
    RefPtr<Mesh> boxMesh;
    RefPtr<Image> screenshotImage;
    RenderTarget* iconGlowTargets[kIconGlowRows][kIconGlowColumns] = {};
    bool iconGlowTargetsWanted = false;   // WantIconGlowTargets: the next GetIconGlowTarget makes them

    int passMode = kPassNormal;
    bool night = false;
    bool showShadowVolumes = false;
    int lowTextureQuality = 0;
    int screenshotCounter = 0;
};

// The device of the running program (null before start-up and after shut-down).
extern RenderDevice* gRenderDevice;
