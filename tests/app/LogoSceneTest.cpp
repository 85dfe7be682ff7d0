// The logo scene's movies: the first after 870 ms, frames from the clock, the second after the
// first, skipping by key, click or action, and the movie widget fitted to the movie's shape. The
// run directory's movies and a loopback sound device stand for the game's.

#include "app/Registry.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "device/Audio.h"
#include "device/InputEvent.h"
#include "engine/SceneManager.h"
#include "platform/AudioDevice.h"
#include "scenes/logo/LogoScene.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/KeyMessage.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

using namespace scene_test;

namespace {

// The logo movies are 320 x 240 at 25 frames a second, 60 frames each.
constexpr int kFrameMs = 40;
constexpr int kFrames = 60;

class LogoSceneTest : public ::testing::Test {
protected:
    LogoSceneTest()
    {
        CreatePhysicsSdk();
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        CreateResourceManager(GAME_RUN_DIR "/Resource");
        CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
        StartAudio(AudioDevice::OpenLoopback(22050));
        RegisterWidgetsAndScenes();
        manager->Render();  // the logo, at once
    }
    ~LogoSceneTest() override
    {
        SetSceneManager(nullptr);
        manager.reset();
        StopAudio();
        DestroyDataRoot();
        DestroyResourceManager();
        ReleasePhysicsSdk();
    }
    LogoScene* Logo() { return dynamic_cast<LogoScene*>(manager->GetCurrentScene()); }

    LogCapture log;
    FactoryMapScope factories;
    ui_test::GlRecorder recorder{ui_test::GlRecorder::Mode::Count};
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
};

TEST_F(LogoSceneTest, TheMoviesPlayOneAfterTheOtherOnTheClock)
{
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->GetMovieWidget(), nullptr);
    EXPECT_EQ(manager->GetWindowManager()->GetActiveAnchor(), logo->GetMovieWidget());
    manager->Update(500);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepNone);
    manager->Update(870);
    EXPECT_FALSE(logo->IsMoviePlaying());
    manager->Update(871);
    ASSERT_EQ(logo->GetStep(), LogoScene::kStepFirst);
    ASSERT_TRUE(logo->IsMoviePlaying()) << log.All();
    EXPECT_EQ(logo->GetMovieWidth(), 320u);
    EXPECT_EQ(logo->GetMovieHeight(), 240u);
    EXPECT_EQ(logo->GetCurrentFrame(), 0);
    // Frames follow the clock from the first shown: 100 ms later, frame 2.
    manager->Update(871 + 100);
    EXPECT_EQ(logo->GetCurrentFrame(), 2);
    // A late update shows the last frame, and the movie ends there.
    manager->Update(871 + 10 * kFrames * kFrameMs);
    EXPECT_EQ(logo->GetCurrentFrame(), kFrames - 1);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepFirst);
    // The second movie opens on the next update and starts from its frame 0.
    const std::uint32_t second = 871 + 10 * kFrames * kFrameMs + 16;
    manager->Update(second);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepSecond);
    EXPECT_EQ(logo->GetCurrentFrame(), 0);
    manager->Update(second + (kFrames - 1) * kFrameMs);
    EXPECT_EQ(logo->GetCurrentFrame(), kFrames - 1);
    manager->Update(second + kFrames * kFrameMs);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
    EXPECT_FALSE(logo->IsMoviePlaying());
    // The scene stays.
    manager->Update(second + 10000);
    EXPECT_EQ(manager->GetCurrentScene(), logo);
    EXPECT_FALSE(log.Has("QvmPlayer")) << log.All();
}

TEST_F(LogoSceneTest, TheMovieWidgetTakesTheMoviesShapeCentredInItsBox)
{
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    Widget* movie = logo->GetMovieWidget();
    movie->SetBounds(192, 144, 832, 544);  // 640 x 400: wider than 4:3
    manager->Update(900);
    ASSERT_TRUE(logo->IsMoviePlaying());
    const Rect& fitted = movie->GetBounds();
    EXPECT_NEAR(fitted.Width(), 400.0f * 4 / 3, 1e-3);
    EXPECT_FLOAT_EQ(fitted.Height(), 400);
    EXPECT_NEAR(fitted.min.x, 192 + (640 - 400.0f * 4 / 3) / 2, 1e-3);
    EXPECT_FLOAT_EQ(fitted.min.y, 144);
    // The second movie has the same shape: it lands in the same place.
    const Rect first = fitted;
    logo->Advance();
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepSecond);
    EXPECT_EQ(movie->GetBounds(), first);
}

TEST_F(LogoSceneTest, AKeyOrAClickOrSkipEndsTheMoviesOnce)
{
    const struct {
        const char* how;
        std::uint32_t at;   // clock of the skip; before 871 no movie is open yet
    } cases[] = {{"key", 100}, {"click", 100}, {"skip", 100}, {"key", 1000}, {"click", 1000}, {"skip", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " at " + std::to_string(c.at));
        manager->ShowScene("logo", true);
        manager->Render();
        LogoScene* logo = Logo();
        ASSERT_NE(logo, nullptr);
        manager->Update(c.at);
        EXPECT_EQ(logo->IsMoviePlaying(), c.at > 870);
        if (std::string(c.how) == "key") {
            KeyMessage key;
            key.message = kWmKeyDown;
            key.wParam = kVkSpace;
            EXPECT_TRUE(manager->OnKey(key));
        } else if (std::string(c.how) == "click") {
            // Outside every window: the scene's own.
            EXPECT_TRUE(manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, 20, 700)));
        } else {
            // The movie button's action.
            manager->GetWindowManager()->Draw();
            manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, 512, 384));
            manager->OnMouse(ui_test::Mouse(InputEvent::kButtonUp, 512, 384));
        }
        EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
        EXPECT_FALSE(logo->IsMoviePlaying());
        for (std::uint32_t t = c.at + 100; t < c.at + 6000; t += 500)
            manager->Update(t);
        EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
        EXPECT_FALSE(logo->IsMoviePlaying());
    }
}

TEST_F(LogoSceneTest, WithoutASoundDeviceTheMoviesArePassedOver)
{
    StopAudio();
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    manager->Update(900);
    EXPECT_FALSE(logo->IsMoviePlaying());
    EXPECT_TRUE(log.Has("QvmPlayer::Open(Media/qvg.qvm) failed!")) << log.All();
    manager->Update(2000);
    EXPECT_TRUE(log.Has("QvmPlayer::Open(Media/sor.qvm) failed!")) << log.All();
    manager->Update(3000);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
}

}  // namespace
