// The device's material cache: found by data path, made by class, shared, swept with its textures.
#include "render/MaterialCache.h"

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/Texture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Relative to the working directory. SetUp deletes the parent directory first, so leftovers of an
// earlier run cannot be found.
const char* const kRoot = "material_cache/Resource";

class MaterialCacheTest : public render_test::GlTest {
protected:
    // The order matters: the device comes first, then the files, and last the managers and the
    // class that read them.
    void SetUp() override
    {
        render_test::GlTest::SetUp();
        fs::remove_all("material_cache");
        fs::create_directories(std::string(kRoot) + "/Texture");
        fs::create_directories(std::string(kRoot) + "/Data");
        Image image;
        // One level of 8 x 8 rgb is 192 bytes, the amount the sweep test expects to see added to
        // the texture total.
        image.Init(8, 8, 1, 1, IF_RGB);
        image.info.mipFilter = IFT_NONE;
        ASSERT_TRUE(image.info.SaveTex((std::string(kRoot) + "/Texture/road.tex").c_str()));
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the data root is created. Material.road can be made, fancy names a class nobody
        // registers, and plain names none.
        std::ofstream(std::string(kRoot) + "/Data/material.g") << R"(
road
    class standard
    diffuse
        texture
            map Texture/road.tex
fancy
    class fancy
plain
    diffuse
        color
            r 1
)";
        CreateResourceManager(kRoot);
        CreateDataRoot((std::string(kRoot) + "/Data").c_str());
        RegisterStandardMaterialClass();
    }
    void TearDown() override
    {
        // Cached materials and textures are let go while the device and its GL context still
        // exist; the base class takes those down last.
        device->ClearCaches();
        ClearMaterialClasses();
        DestroyDataRoot();
        DestroyResourceManager();
        render_test::GlTest::TearDown();
    }
};

TEST_F(MaterialCacheTest, OneNameGivesOneMaterial)
{
    Material* first = device->GetMaterial("material.road");
    Material* second = device->GetMaterial("material.road");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount(), 3);  // the cache and two callers
    EXPECT_EQ(first->GetName(), "material.road");
    // Its texture went through the texture cache and is held by the material's stage.
    Texture* texture = device->GetTextureCache().Find("Texture/road.tex");
    ASSERT_NE(texture, nullptr);
    // The two references are the texture cache's and the stage's, so Find adds none and its result
    // needs no Release.
    EXPECT_EQ(texture->RefCount(), 2);
    // These give back the callers' references; the cache's own stays until TearDown clears it.
    first->Release();
    second->Release();
}

TEST_F(MaterialCacheTest, WhatCannotBeMadeGivesTheDefaultMaterial)
{
    struct Case {
        const char* name;
        const char* log;
    };
    // Four ways to fail: no such entry, an unregistered class, an entry without a class, and an
    // empty name. Each still yields a usable material, so callers get no null.
    const Case cases[] = {
        {"material.none", "Could not find material 'material.none'"},
        {"material.fancy", "Could not create material class 'fancy'"},
        {"material.plain", "Could not create material class ''"},
        {"", "Could not find material ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Material* material = device->GetMaterial(c.name);
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(log.Contains(c.log)) << log.All();
        EXPECT_EQ(material->GetName(), c.name);
        // Cached under its name: the second request asks nothing and logs nothing.
        log.Clear();
        Material* again = device->GetMaterial(c.name);
        EXPECT_EQ(again, material);
        EXPECT_EQ(log.All(), "");
        material->Release();
        again->Release();
    }
}

TEST_F(MaterialCacheTest, WithoutRegisteredClassesNoClassIsKnown)
{
    // The entry is still found in the data; with the class list empty, making it fails one step
    // later, at the class.
    ClearMaterialClasses();
    LogCapture log;
    Material* material = device->GetMaterial("material.road");
    EXPECT_TRUE(log.Contains("Could not create material class 'standard'"));
    material->Release();
}

TEST_F(MaterialCacheTest, SweepFreesAMaterialAndTheTextureOnlyItHeld)
{
    // Totals are compared with this starting value because the device may already hold textures of
    // its own.
    const int before = device->GetResourceTotals().textureBytes;
    Material* material = device->GetMaterial("material.road");
    EXPECT_EQ(device->GetResourceTotals().textureBytes, before + 8 * 8 * 3);
    // Held by its user: a sweep keeps both.
    device->SweepCaches();
    // The caller's reference keeps the material, and the material's stage keeps the texture.
    EXPECT_EQ(device->GetMaterialCache().Size(), 1u);
    EXPECT_EQ(device->GetTextureCache().Size(), 1u);
    // Let go: one sweep frees the material, and with it the texture, whose GL texture goes.
    material->Release();
    // Materials have to go before textures within the sweep: until the material is freed its stage
    // still holds the texture, which would otherwise wait for a second sweep.
    device->SweepCaches();
    EXPECT_EQ(device->GetMaterialCache().Size(), 0u);
    EXPECT_EQ(device->GetTextureCache().Size(), 0u);
    EXPECT_EQ(device->GetResourceTotals().textureBytes, before);
}

}  // namespace
