#pragma once
// The GL fixture of the tests that load the game's built data from the run directory's
// "Resource/": for the suite, what RunResourcesGlTest starts (the material class, which this one
// clears again, an animation registry, the resource manager), the id catalogue, the data root and
// the physics SDK; for each test, the shader programs and the built-in textures on the shared device.
// A test adds what it needs after these and takes it down before them:
//
//     class RaceSimTest : public GameDataGlTest {
//         void SetUp() override { GameDataGlTest::SetUp(); course.reset(CreateCourse(...)); }
//         void TearDown() override { course.reset(); GameDataGlTest::TearDown(); }
//     };

#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "platform/Physics.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/support/RunResourcesGlTest.h"
#include "tests/support/TestPaths.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

class GameDataGlTest : public RunResourcesGlTest {
protected:
    static void SetUpTestSuite()
    {
        RunResourcesGlTest::SetUpTestSuite();
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
    }
    static void TearDownTestSuite()
    {
        ReleasePhysicsSdk();
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        RunResourcesGlTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        CreateBuiltInTextures(*device);
    }
    void TearDown() override
    {
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        device->DestroyProgramCache();
        GlTest::TearDown();
    }
};
