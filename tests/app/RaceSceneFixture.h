#pragma once
// RaceSceneFixture: what the race scene's tests start before a race, on the shared GL device:
// the engine's shader programs and built-in textures, the physics, the widget and scene
// registries, the game's data with its English texts and licence conditions, the audio on an
// OpenAL loopback device (kAudioRate), the garage rules, the network and a game session with its
// null scene; all undone in reverse order after each test. The resources are the run
// directory's, for the whole suite (RunResourcesGlTest).
//
//     class RaceSceneOfflineTest : public RaceSceneFixture { ... };
//     TEST_F(RaceSceneOfflineTest, ...) { SetupQuickRace(); manager->ShowScene("racing", true); ... }

#include "app/Registry.h"
#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/CarStatCache.h"
#include "game/CarStats.h"
#include "game/ClientConditions.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/AudioDevice.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "scenes/ClientScene.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunResourcesGlTest.h"
#include "tests/support/TestPaths.h"
#include "ui/WidgetClasses.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace scene_test {

class RaceSceneFixture : public RunResourcesGlTest {
public:
    static constexpr int kAudioRate = 22050;   // Hz of the loopback device the race plays into

protected:
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        device->LoadEnginePrograms();
        CreateBuiltInTextures(*device);
        CreatePhysicsSdk();
        SetCarStatCachePath("carStatCache.g");
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        EXPECT_TRUE(LoadClientConditions());
        ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kAudioRate)));
        StartNetwork();
        RegisterWidgetsAndScenes();
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        SetNetEvents(session);
        nullScene = new NullScene();
        session->SetNullScene(nullScene);
    }
    void TearDown() override
    {
        SetSceneManager(nullptr);
        manager.reset();
        DestroyNetwork();
        SetNetEvents(nullptr);
        DestroyGameSession();
        if (nullScene)
            nullScene->Release();
        StopAudio();
        ClearClientConditions();
        ClearStringTable();
        IdCatalog::Clear();
        ClearConfigValues();
        DestroyDataRoot();
        ReleasePhysicsSdk();
        SetCarStatCachePath(nullptr);
        ClearCarStats();
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        device->ReleaseEnginePrograms();
        device->DestroyProgramCache();
        GlTest::TearDown();
    }

    LogCapture log;
    FactoryMapScope factories;
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
    GameSession* session = nullptr;
    NullScene* nullScene = nullptr;
};

}  // namespace scene_test
