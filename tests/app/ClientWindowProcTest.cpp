/*
 * Sends window messages straight to Client::WindowProc and checks what they change: the quit flag,
 * the viewport, the current scene's counters, the virtual key state, the loudness of the mix and
 * the frame timer. The fixture publishes its device and scene manager through globals, shows one
 * CountingScene and marks the client active and initialised, so a test starts in the state of a
 * running game. The scene records the calls that reach it, and the tests compare those records
 * with the messages sent. Tests that touch audio or config values undo that themselves; the
 * fixture's destructor clears the globals and the keys.
 */
#include "app/Client.h"
#include "core/ConfigValue.h"
#include "device/Audio.h"
#include "device/InputEvent.h"
#include "platform/AudioDevice.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "render/RenderDevice.h"
#include "tests/engine/SceneTestSupport.h"
#include "ui/KeyMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace scene_test;

namespace {

class CountingScene : public Scene {
public:
    void Draw() override { ++draws; }
    // Runs the base update first so the scene still advances as a real one does; the counter only
    // adds the evidence that a frame came through.
    void Update(std::uint32_t now) override
    {
        Scene::Update(now);
        ++updates;
    }
    void OnViewportChanged() override { ++viewportChanges; }
    bool OnKey(const KeyMessage& message) override
    {
        keys.push_back(message.message);
        return true;
    }
    bool OnMouse(const InputEvent& event) override
    {
        lastMouseX = event.x;
        lastMouseY = event.y;
        return true;
    }

    int draws = 0;
    int updates = 0;
    int viewportChanges = 0;
    // Message numbers in order of arrival, not key codes, so one comparison checks both which
    // messages came and their order.
    std::vector<std::uint32_t> keys;
    // Starts at -1, a position no test expects, so an event that never arrived cannot pass for a
    // mapped one.
    float lastMouseX = -1;
    float lastMouseY = -1;
};

// A started client without a window: a device (for its clock and viewport), a scene manager with
// one scene current.
class ClientWindowProcTest : public ::testing::Test {
protected:
    ClientWindowProcTest()
    {
        gRenderDevice = &device;
        device.SetViewportSize(800, 600);
        SetSceneManager(&manager);
        RegisterClass<CountingScene>(manager.GetSceneRegistry(), "garage");
        // The scene's virtual screen is twice the 800 x 600 viewport in each direction, which the
        // mouse test relies on.
        definitions = Parse("scene\n    id garage\n    dimension ( 1600, 1200 )\n");
        // The registry is given a bare pointer; the tree stays owned by the fixture's definitions
        // member for the length of the test.
        manager.BuildIdRegistry(definitions.get());
        manager.ShowScene("garage", true);
        // The current scene is fetched only after this call. It must not count as a draw of the
        // scene: the minimise test expects draws to be 1 after its first TickFrame.
        manager.Render();
        scene = dynamic_cast<CountingScene*>(manager.GetCurrentScene());
        client.SetActive(true);
        client.SetInitialised(true);
    }
    ~ClientWindowProcTest() override
    {
        // The destructor body runs before the members are destroyed, so the globals stop pointing
        // at the manager and the device while both still exist.
        SetSceneManager(nullptr);
        gRenderDevice = nullptr;
        // The key state is not part of the client, and some tests send a key down without its key
        // up (Alt+F4, for one); without this the key would still be held in the next test.
        ClearVirtualKeys();
    }

    LogCapture log;
    FactoryMapScope factories;
    RenderDevice device;
    SceneManager manager;
    std::unique_ptr<DataNode> definitions;
    CountingScene* scene = nullptr;
    Client client;
};

// The same close message is sent twice and only the initialised flag differs, so the flag alone
// decides whether a quit is posted.
TEST_F(ClientWindowProcTest, BeforeStartUpHasFinishedCloseGetsTheDefaultHandling)
{
    client.SetInitialised(false);
    EXPECT_EQ(client.WindowProc(kWmClose, 0, 0), 0);
    EXPECT_FALSE(client.IsQuitPosted());
    client.SetInitialised(true);
    client.WindowProc(kWmClose, 0, 0);
    EXPECT_TRUE(client.IsQuitPosted());
}

TEST_F(ClientWindowProcTest, AltF4AsksToCloseThroughTheDefaultHandling)
{
    client.WindowProc(kWmSysKeyDown, kVkF4, 0);
    EXPECT_TRUE(client.IsQuitPosted());
    EXPECT_TRUE(scene->keys.empty());
}

TEST_F(ClientWindowProcTest, ResizeSetsTheViewportAndTellsTheScene)
{
    client.WindowProc(kWmSize, kSizeRestored, MakeLParam(1280, 720));
    // Index 2 is expected to hold the new width and index 1 the new height.
    EXPECT_EQ(device.GetViewport()[2], 1280);
    EXPECT_EQ(device.GetViewport()[1], 720);
    EXPECT_EQ(scene->viewportChanges, 1);
    // A minimised window reports a zero size, which changes nothing.
    client.WindowProc(kWmSize, kSizeMinimized, 0);
    EXPECT_EQ(device.GetViewport()[2], 1280);
    EXPECT_EQ(scene->viewportChanges, 1);
}

TEST_F(ClientWindowProcTest, WhileMinimisedTheFrameUpdatesButDoesNotDraw)
{
    client.TickFrame();
    EXPECT_EQ(scene->updates, 1);
    EXPECT_EQ(scene->draws, 1);

    // The high word of the parameter is the minimised flag and the low word the activation state.
    // Both together make the client inactive; further down, kWaInactive with a zero high word does
    // not.
    client.WindowProc(kWmActivate, (1u << 16) | kWaInactive, 0);
    EXPECT_FALSE(client.IsActive());
    client.TickFrame();
    // The update count goes on from 1 to 2 while draws stays at 1: game time passes, only the
    // drawing is left out.
    EXPECT_EQ(scene->updates, 2);
    EXPECT_EQ(scene->draws, 1);

    // Losing the focus alone keeps a visible window drawing.
    client.WindowProc(kWmActivate, kWaActive, 0);
    client.WindowProc(kWmActivate, kWaInactive, 0);
    EXPECT_TRUE(client.IsActive());
    client.TickFrame();
    EXPECT_EQ(scene->draws, 2);
}

TEST_F(ClientWindowProcTest, LosingTheApplicationFocusLetsGoOfTheKeys)
{
    client.WindowProc(kWmKeyDown, kVkControl, 1);
    EXPECT_TRUE(IsVirtualKeyDown(kVkControl));
    client.WindowProc(kWmActivateApp, 0, 0);
    EXPECT_FALSE(IsVirtualKeyDown(kVkControl));
    // Coming back must not bring the key back: its release may have gone to another program, and a
    // restored key would then stay down.
    client.WindowProc(kWmActivateApp, 1, 0);
    EXPECT_FALSE(IsVirtualKeyDown(kVkControl));
}

TEST_F(ClientWindowProcTest, LosingTheApplicationFocusMutesTheSoundAndComingBackRestoresIt)
{
    constexpr int kRate = 22050;
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate)));
    AudioDevice* audio = GetAudioDevice();
    // A tenth of a second is 2205 samples, in which 440 Hz makes exactly 44 periods, so the looped
    // tone joins up without a click that would disturb the measurement.
    std::vector<short> tone(kRate / 10);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(16000.0 * std::sin(2.0 * 3.14159265 * 440.0 * static_cast<double>(i) / kRate));
    const AudioBufferId buffer = audio->CreateBuffer(tone.data(), tone.size() * sizeof(short), kRate, 16, 1);
    ASSERT_NE(buffer, 0u);
    audio->VoiceSetBuffer(0, buffer);
    // Not spatial, so the level does not depend on where a listener stands.
    audio->VoiceSetSpatial(0, false);
    audio->VoiceSetLooping(0, true);
    audio->VoicePlay(0);
    // The mean square of what the player hears in the second tenth of a second from now (the
    // mixer ramps a change of gain in over the first).
    auto loudness = [audio] {
        // Two channels for a fifth of a second: 8820 floats, or 4410 frames. The sum below starts
        // at float 4410, the start of the second tenth.
        std::vector<float> stereo(2 * kRate / 5);
        EXPECT_TRUE(audio->Render(stereo.data(), kRate / 5));
        double sum = 0;
        for (std::size_t i = stereo.size() / 2; i < stereo.size(); ++i)
            sum += static_cast<double>(stereo[i]) * stereo[i];
        return sum / static_cast<double>(stereo.size() / 2);
    };

    const double playing = loudness();
    EXPECT_GT(playing, 0.01);
    client.WindowProc(kWmActivateApp, 0, 0);
    // A millionth of the mean square is 60 dB down, which is silence without demanding exact zeros
    // from the mixer.
    EXPECT_LT(loudness(), playing * 1e-6);
    client.WindowProc(kWmActivateApp, 1, 0);
    EXPECT_NEAR(loudness(), playing, playing * 0.05);
    // The voice is stopped before its buffer is destroyed, and the device goes last because both
    // calls need it.
    audio->VoiceStop(0);
    audio->DestroyBuffer(buffer);
    StopAudio();
}

TEST_F(ClientWindowProcTest, KeyAndImeMessagesGoToTheSceneManagerAndSystemKeysDoNot)
{
    EXPECT_EQ(client.WindowProc(kWmKeyDown, 'A', 1), 1);
    EXPECT_EQ(client.WindowProc(kWmChar, u'a', 1), 1);
    EXPECT_EQ(client.WindowProc(kWmImeComposition, 0, kGcsCompStr), 1);
    EXPECT_EQ(client.WindowProc(kWmSysKeyDown, 'A', 1), 0);
    // The system key is absent from the list although it was sent last; its result of 0 above also
    // sets it apart from the three messages that returned 1.
    EXPECT_EQ(scene->keys, (std::vector<std::uint32_t>{kWmKeyDown, kWmChar, kWmImeComposition}));
    // The key state follows even what the scenes do not see.
    EXPECT_TRUE(IsVirtualKeyDown('A'));
    client.WindowProc(kWmKeyUp, 'A', 1);
    EXPECT_FALSE(IsVirtualKeyDown('A'));
}

TEST_F(ClientWindowProcTest, MousePositionsAreMappedIntoTheScenesVirtualScreen)
{
    // The middle of the 800 x 600 window is the middle of the 1600 x 1200 screen, y upwards.
    EXPECT_EQ(client.WindowProc(kWmLButtonDown, InputEvent::kMkLButton, MakeLParam(400, 150)), 1);
    // Window x 400 times 1600 / 800 gives 800. Window y runs downwards, so 150 becomes (600 - 150)
    // times 1200 / 600, which is 900.
    EXPECT_FLOAT_EQ(scene->lastMouseX, 800.0f);
    EXPECT_FLOAT_EQ(scene->lastMouseY, 900.0f);
}

TEST_F(ClientWindowProcTest, TheScreenSaverAndMonitorPowerOffAreRefused)
{
    EXPECT_EQ(client.WindowProc(kWmSysCommand, kScScreenSave, 0), 0);
    EXPECT_EQ(client.WindowProc(kWmSysCommand, kScMonitorPower, 0), 0);
    EXPECT_FALSE(client.IsQuitPosted());
}

// Windows runs its own message loop while a window is being sized or moved, so the client's loop
// gets no turn; the timer armed on entry has to produce the frames, one update for each timer
// message, and must be disarmed on exit.
TEST_F(ClientWindowProcTest, AModalSizeLoopDrivesFramesFromTimerOne)
{
    EXPECT_EQ(client.WindowProc(kWmEnterSizeMove, 0, 0), 1);
    EXPECT_TRUE(client.GetTimers().IsArmed(kTimerFrame));
    client.WindowProc(kWmTimer, kTimerFrame, 0);
    EXPECT_EQ(scene->updates, 1);
    EXPECT_EQ(client.WindowProc(kWmExitSizeMove, 0, 0), 1);
    EXPECT_FALSE(client.GetTimers().IsArmed(kTimerFrame));
}

TEST_F(ClientWindowProcTest, SizingKeepsTheConfiguredRatio)
{
    GetConfigValue("windowWidth")->SetInt(800);
    GetConfigValue("windowHeight")->SetInt(400);
    // The bottom of 10 is deliberately off the ratio. With 800 x 400 configured the ratio is 2 :
    // 1, so a width of 1000 must turn it into 500, written back through the pointer passed in the
    // message.
    SizingRect rect{0, 0, 1000, 10};
    client.WindowProc(kWmSizing, 2, reinterpret_cast<std::intptr_t>(&rect));
    EXPECT_EQ(rect.bottom, 500);
    // Config values outlive the fixture, so the 800 x 400 set here would otherwise reach later
    // tests.
    ClearConfigValues();
}

}  // namespace
