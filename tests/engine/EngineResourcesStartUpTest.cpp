// Engine start-up with the parts that bring the game's resources: the fonts of the data entry
// "font", the audio, the material factory and the built-in textures, against the repository's
// data as the build lays it out in the run directory.
#include "core/ResourceManager.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "engine/EngineStartUp.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace scene_test;

namespace {

namespace fs = std::filesystem;

const std::string kRunResources = std::string(TestBinaryDir()) + "/../../run/Resource";

class EngineResourcesTest : public ::testing::Test {
protected:
    EngineResourcesTest()
    {
        settings.fullscreen = false;
        settings.windowWidth = 320;
        settings.windowHeight = 240;
        device.SetDisplaySettings(&settings);
        gRenderDevice = &device;
    }
    ~EngineResourcesTest() override
    {
        EngineShutDown(device);
        gRenderDevice = nullptr;
        DestroyResourceManager();
    }

    LogCapture log;
    DisplaySettings settings;
    RenderDevice device;
};

TEST_F(EngineResourcesTest, StartsOnTheRepositorysData)
{
    ASSERT_TRUE(fs::exists(kRunResources + "/Temp/SkyBox.tex")) << "the build lays out the run directory";
    CreateResourceManager(kRunResources.c_str());
    ASSERT_TRUE(EngineStartUp(device, u" Tarvenne", (kRunResources + "/Data").c_str()));
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("font"), std::string::npos) << line;

    Font* font = GetFont("default");
    EXPECT_TRUE(font->HasFace());
    EXPECT_TRUE(font->HasFallbackFace());
    font->Release();
    EXPECT_FALSE(log.Has("Cannot find font default."));

    // The audio is taken after the first frame, not by the start-up; then once only.
    EXPECT_EQ(GetAudioDevice(), nullptr);
    EXPECT_FALSE(log.HasPrefix("EngineStartUp: audio;"));
    FinishEngineStartUp();
    AudioDevice* audio = GetAudioDevice();
    EXPECT_NE(audio, nullptr);  // the null driver of the tests is an output
    EXPECT_FALSE(log.Has("Failed to Init Audio!"));
    EXPECT_TRUE(log.HasPrefix("EngineStartUp: audio; ms="));
    const std::size_t lines = log.Lines().size();
    FinishEngineStartUp();
    EXPECT_EQ(GetAudioDevice(), audio);
    EXPECT_EQ(log.Lines().size(), lines);

    Material* standard = CreateMaterialOfClass("standard");
    ASSERT_NE(standard, nullptr);
    standard->Release();
    ASSERT_NE(device.GetWhiteTextureObject(), nullptr);
    EXPECT_EQ(device.GetWhiteTexture(), device.GetWhiteTextureObject()->GetGlName());
    EXPECT_NE(device.GetLineGradationTexture(), nullptr);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NE(device.GetIconGlowTarget(row, column), nullptr);
    EXPECT_FALSE(log.Has("Can't create render target for icon glow."));
    EXPECT_NE(device.GetScreenshotImage(), nullptr);
    EXPECT_TRUE(fs::is_directory("Screen"));
    Texture* sky = device.LoadEnvironmentCubeMap("Temp/SkyBox.tex");
    EXPECT_EQ(sky->GetTarget(), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));

    EngineShutDown(device);
    EXPECT_EQ(GetAudioDevice(), nullptr);
    EXPECT_EQ(CreateMaterialOfClass("standard"), nullptr);
    EXPECT_EQ(device.GetWhiteTexture(), 0u);
    EXPECT_EQ(device.GetEnvironmentCubeMap(), nullptr);
    EXPECT_EQ(device.GetTextureCache().Size(), 0u);
    EXPECT_EQ(device.GetIconGlowTarget(1, 2), nullptr);
    EXPECT_EQ(device.GetScreenshotImage(), nullptr);
}

TEST_F(EngineResourcesTest, WithoutFontDataStartUpStops)
{
    fs::remove_all("no_fonts");
    fs::create_directories("no_fonts/Data");
    fs::copy_file(std::string(TestSourceDir()) + "/data/Resource/Data/id.g", "no_fonts/Data/id.g");
    CreateResourceManager("no_fonts");
    EXPECT_FALSE(EngineStartUp(device, u" Tarvenne", "no_fonts/Data"));
    EXPECT_TRUE(log.Has("Failed to initialize font system. No font data."));
    EngineShutDown(device);
    EXPECT_EQ(device.GetWindow(), nullptr);
}

// Runs in a fresh process of this program (OpenAL reads its driver list once per process).
TEST_F(EngineResourcesTest, WithoutAnAudioDeviceChild)
{
    if (!std::getenv("ENGINE_TEST_NO_AUDIO"))
        GTEST_SKIP() << "run by WithoutAnAudioDeviceTheGameGoesOnSilent";
    CreateResourceManager(kRunResources.c_str());
    ASSERT_TRUE(EngineStartUp(device, u" Tarvenne", (kRunResources + "/Data").c_str()));
    FinishEngineStartUp();
    EXPECT_TRUE(log.Has("Failed to Init Audio!"));
    EXPECT_EQ(GetAudioDevice(), nullptr);
    EXPECT_EQ(Sound::CreateFromSpec("sound.anything"), nullptr);
    PlayMusic("Music/none.ogg", true);
    EXPECT_FALSE(log.Has("Failed to open music file; path=Music/none.ogg"));  // silent: not even tried
}

TEST(EngineResourcesProcessTest, WithoutAnAudioDeviceTheGameGoesOnSilent)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("ALSOFT_DRIVERS", "nosuch", 1);
        setenv("ENGINE_TEST_NO_AUDIO", "1", 1);
        execl("/proc/self/exe", "test_engine", "--gtest_filter=EngineResourcesTest.WithoutAnAudioDeviceChild",
              "--gtest_brief=1", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
