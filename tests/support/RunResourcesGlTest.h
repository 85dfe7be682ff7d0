#pragma once
// The GL fixture of the tests that read the run directory's "Resource/" for a whole suite: the
// shared device (render_test::GlTest), the standard material class (left registered, as the
// engine's start-up leaves it), an animation registry (the program's own when it already has one)
// and the resource manager on GameRunPath("/Resource"). What each test needs more it starts in
// its own SetUp.
//
//     class LicenseSceneTest : public RunResourcesGlTest { void SetUp() override { GlTest::SetUp(); ... } };

#include "core/ResourceManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/TestPaths.h"

class RunResourcesGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        RegisterStandardMaterialClass();
        ownAnimations = GetAnimationRegistry() == nullptr;
        if (ownAnimations)
            CreateAnimationRegistry();
        CreateResourceManager(GameRunPath("/Resource"));
    }
    static void TearDownTestSuite()
    {
        DestroyResourceManager();
        if (ownAnimations)
            DestroyAnimationRegistry();
        GlTest::TearDownTestSuite();
    }

private:
    static inline bool ownAnimations = false;   // the suite made the animation registry
};
