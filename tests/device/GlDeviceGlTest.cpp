// The device on a real context: Mesa through SDL's offscreen driver, and once more under Xvfb.

#include "device/GlDevice.h"

#include "core/Error.h"
#include "device/Cursor.h"
#include "platform/Gl.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Start-up ends if any one of these is absent. The program and occlusion query extensions are not
// listed, because the device goes on without them and other tests cover that.
constexpr const char* kRequiredExtensions[] = {
    "GL_ARB_vertex_buffer_object", "GL_ARB_multitexture", "GL_ARB_texture_compression",
    "GL_EXT_texture_compression_s3tc", "GL_EXT_bgra", "GL_EXT_stencil_wrap",
};

// The extension list without one entry.
std::string Without(const std::string& list, const std::string& name)
{
    // Compares whole entries, so a name that is only the beginning of a longer one removes nothing
    // but itself. "A B C" without "B" becomes "A C ", with a trailing space.
    std::string result;
    std::size_t start = 0;
    // The last entry sets start to size + 1, which ends the loop. If the list ends in a space,
    // start equals size once; substr allows that and gives an empty entry, which is skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(' ', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry != name)
            result += entry + " ";
        start = end + 1;
    }
    return result;
}

// Asks GL itself rather than the device's cache, so the two can be compared. Texture enables
// belong to the active unit, so the unit is selected first; unit 0 is active again afterwards.
bool IsEnabledOnUnit(int unit, GLenum target)
{
    gl.ActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const bool enabled = gl.IsEnabled(target);
    gl.ActiveTextureARB(GL_TEXTURE0);
    return enabled;
}

// Takes the query name, such as GL_TEXTURE_BINDING_2D, not the texture target. Like
// IsEnabledOnUnit, it leaves unit 0 active.
GLuint BoundOnUnit(int unit, GLenum binding)
{
    GLint name = 0;
    gl.ActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
    gl.GetIntegerv(binding, &name);
    gl.ActiveTextureARB(GL_TEXTURE0);
    return static_cast<GLuint>(name);
}

// One device and window serve the whole suite, so a test that changes textures, shaders or the
// window size has to put them back before it ends.
class GlDeviceGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartVideo());
        settings.fullscreen = false;
        device = new GlDevice;
        // The device keeps working with this object and writes to it, for example when it turns
        // shaders off, so the settings are static and outlive the device.
        device->SetDisplaySettings(&settings);
        device->EnumerateDisplayModes(32);
        ASSERT_TRUE(device->CreateWindow(u" Tarvenne", 32));
        // Must follow CreateWindow, since it needs a current context, and come before the direct
        // gl calls, whose entry points it loads.
        ASSERT_TRUE(device->CheckCapabilities());
        device->ResetTextureUnits();
        extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    }
    static void TearDownTestSuite()
    {
        // The window goes with the device, so this has to happen while video is still running.
        delete device;
        device = nullptr;
        FreeCursors();
        StopVideo();
    }
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        // A test that opened a second device made that device's context current; GL calls would
        // otherwise not reach this window.
        ASSERT_TRUE(device->GetWindow()->MakeCurrent());
        // A test's second device takes the process's entry points with it when it closes.
        ASSERT_TRUE(device->CheckCapabilities());
        // GL can hold several error flags and GetError returns one at a time, so the loop runs
        // until none is left. A leftover error would otherwise be counted against this test's
        // first frame.
        while (gl.GetError() != GL_NO_ERROR) {
        }
    }
    // Puts the device back on the driver's own texts after a test injected others.
    static void RestoreCapabilities()
    {
        // A check against a list without the program extensions leaves this setting false, so it
        // is set again before the check runs on the real texts.
        settings.useShaders = true;
        ASSERT_TRUE(device->CheckCapabilities());
    }

    static DisplaySettings settings;
    static GlDevice* device;
    static std::string extensions;
};

DisplaySettings GlDeviceGlTest::settings;
GlDevice* GlDeviceGlTest::device = nullptr;
std::string GlDeviceGlTest::extensions;

}  // namespace

TEST_F(GlDeviceGlTest, WindowOpensAndEveryCapabilityIsFound)
{
    const GlCapabilities& caps = device->GetCapabilities();
    EXPECT_TRUE(caps.useShaders);
    EXPECT_TRUE(settings.useShaders);
    EXPECT_TRUE(caps.occlusionQuery);
    EXPECT_NE(gl.GenQueriesARB, nullptr);
    EXPECT_TRUE(caps.framebufferObjects);
    EXPECT_TRUE(caps.nonPowerOfTwoTextures);
    EXPECT_TRUE(caps.twoSidedStencil);
    EXPECT_TRUE(caps.multisample);
    EXPECT_GE(caps.textureUnits, 4);
    EXPECT_LE(caps.textureUnits, GlDevice::kMaxTextureUnits);
    EXPECT_NE(gl.ProgramStringARB, nullptr);
    EXPECT_NE(gl.CompressedTexImage2DARB, nullptr);

    const PixelFormat& format = device->GetPixelFormat();
    EXPECT_GE(format.depthBits, 24);
    EXPECT_EQ(format.stencilBits, 8);
    EXPECT_EQ(format.alphaBits, 8);

    const std::int32_t* viewport = device->GetViewport();
    // Entry 1 holds the height and entry 2 the width, so this is not the plain 0, 0, width, height
    // one might expect.
    EXPECT_EQ(viewport[1], 768);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(GetCursorKind(), kCursorKey);
    EXPECT_GT(extensions.size(), 1024u);  // far longer than any fixed buffer would have been
}

TEST_F(GlDeviceGlTest, ClearColourReadsBackBeforeTheSwap)
{
    gl.Viewport(0, 0, 1024, 768);
    gl.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    std::vector<std::uint8_t> pixels;
    // Read before EndFrame, because the contents of the back buffer are undefined after a swap.
    // The clear colour becomes 0.25 * 255 = 63.75, 127.5 and 191.25; the tolerance of 1 allows for
    // the driver's rounding.
    ASSERT_TRUE(ReadFramebufferRgba(512, 384, 1, 1, pixels));
    EXPECT_NEAR(pixels[0], 64, 1);
    EXPECT_NEAR(pixels[1], 128, 1);
    EXPECT_NEAR(pixels[2], 191, 1);
    EXPECT_NO_THROW(device->EndFrame());
}

TEST_F(GlDeviceGlTest, VersionTextsDecideWhetherTheDriverIsOldEnough)
{
    struct Case {
        const char* version;
        bool accepted;
        // Null means that no error may be logged at all. "1.2" is the lowest version accepted, and
        // text after the number, as in "2.1 Mesa 7.0", is ignored.
        const char* message;
    } cases[] = {
        {"1.1.0", false, "OpenGL version is less than 1.2"},
        {"abc", false, "Cannot extract OpenGL version number"},
        {"", false, "Cannot extract OpenGL version number"},
        {"1.2", true, nullptr},
        {"2.1 Mesa 7.0", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        LogCapture log;
        // Only the version text is replaced. The extension list is the driver's own, so a refusal
        // can come from nothing but the version.
        EXPECT_EQ(device->CheckCapabilities(c.version, extensions.c_str()), c.accepted);
        if (c.message)
            EXPECT_EQ(log.Errors(), (std::vector<std::string>{c.message}));
        else
            EXPECT_TRUE(log.Errors().empty());
    }
    RestoreCapabilities();
}

TEST_F(GlDeviceGlTest, EachMissingRequiredExtensionStopsStartUpWithItsMessage)
{
    for (const char* name : kRequiredExtensions) {
        SCOPED_TRACE(name);
        LogCapture log;
        const std::string list = Without(extensions, name);
        // "4.5" passes the version test, leaving the removed extension as the only reason to fail.
        EXPECT_FALSE(device->CheckCapabilities("4.5", list.c_str()));
        ASSERT_FALSE(log.Errors().empty());
        // Looks at the last message only, since the one that ends start-up comes after any others.
        EXPECT_EQ(log.Errors().back(), std::string("This graphic card doesn't support OpenGL extension ") + name);
    }
    RestoreCapabilities();
}

TEST_F(GlDeviceGlTest, WithoutFragmentProgramsShadersAreTurnedOffWithOneMessage)
{
    LogCapture log;
    // The vertex program extension is still listed: shaders need both, and losing either one turns
    // them off.
    const std::string list = Without(extensions, "GL_ARB_fragment_program");
    EXPECT_TRUE(device->CheckCapabilities("4.5", list.c_str()));
    EXPECT_FALSE(device->UseShaders());
    EXPECT_FALSE(settings.useShaders);  // written back, so it is saved
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "This graphic card doesn't support OpenGL extension GL_ARB_fragment_program"}));

    log.Clear();
    // The first check set this to false. It is turned on again so that the second check has
    // something to switch off.
    settings.useShaders = true;
    const std::string noVertex = Without(extensions, "GL_ARB_vertex_program");
    EXPECT_TRUE(device->CheckCapabilities("4.5", noVertex.c_str()));
    EXPECT_FALSE(device->UseShaders());
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "This graphic card doesn't support OpenGL extension GL_ARB_vertex_program"}));
    RestoreCapabilities();
}

TEST_F(GlDeviceGlTest, WithoutOcclusionQueriesStartUpGoesOnAndTheirEntryPointsStayNull)
{
    LogCapture log;
    const std::string list = Without(extensions, "GL_ARB_occlusion_query");
    EXPECT_TRUE(device->CheckCapabilities("4.5", list.c_str()));
    // Code that uses queries can tell from the null pointer that they are unavailable. The pointer
    // was set by the check in SetUp, so the new check must have cleared it.
    EXPECT_EQ(gl.GenQueriesARB, nullptr);
    EXPECT_FALSE(device->GetCapabilities().occlusionQuery);
    EXPECT_TRUE(device->UseShaders());
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "This graphic card doesn't support OpenGL extension GL_ARB_occlusion_query"}));
    RestoreCapabilities();
    EXPECT_NE(gl.GenQueriesARB, nullptr);
}

TEST_F(GlDeviceGlTest, ADrawWithFewerStagesSwitchesOffOnlyTheUnitsItNoLongerUses)
{
    GLuint textures[3];
    gl.GenTextures(3, textures);
    // Starts with all units off in both GL and the cache, so that what is enabled below comes from
    // this test's draws.
    device->ResetTextureUnits();

    // Each draw follows the same order: reset the stages, bind one texture per stage, then finish.
    // Stages take units in the order they are bound, and the last argument is the texture
    // coordinate set recorded for that stage.
    device->ResetTextureStages();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device->BindStageTexture(GL_TEXTURE_2D, textures[i], i), i);
    EXPECT_EQ(device->FinishTextureStages(), 3);
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_TRUE(IsEnabledOnUnit(unit, GL_TEXTURE_2D)) << unit;
    EXPECT_EQ(device->GetStageTexCoordSets()[2], 2);

    device->ResetTextureStages();
    EXPECT_EQ(device->BindStageTexture(GL_TEXTURE_2D, textures[0], 0), 0);
    // Finishing is what switches off units 1 and 2, which the previous draw used and this one did
    // not. Without it they would go on texturing with the old pictures.
    EXPECT_EQ(device->FinishTextureStages(), 1);
    EXPECT_TRUE(IsEnabledOnUnit(0, GL_TEXTURE_2D));
    EXPECT_FALSE(IsEnabledOnUnit(1, GL_TEXTURE_2D));
    EXPECT_FALSE(IsEnabledOnUnit(2, GL_TEXTURE_2D));
    EXPECT_EQ(device->GetEnabledTarget(1), 0u);
    // -1 marks a stage without a texture coordinate set; the sets left by the previous draw must
    // not remain.
    EXPECT_EQ(device->GetStageTexCoordSets()[1], -1);
    EXPECT_EQ(device->GetStageTexCoordSets()[2], -1);

    // A cube map on a unit that had 2-D enabled swaps the two targets.
    device->ResetTextureStages();
    device->BindStageTexture(GL_TEXTURE_2D, textures[0], 0);
    device->BindStageTexture(GL_TEXTURE_CUBE_MAP, 0, 0);
    device->FinishTextureStages();
    EXPECT_TRUE(IsEnabledOnUnit(1, GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(IsEnabledOnUnit(1, GL_TEXTURE_2D));

    // The cache agrees with GL on every unit.
    for (int unit = 0; unit < device->GetTextureUnitCount(); ++unit) {
        // Target 0 means that neither kind is enabled, so both comparisons below then expect false
        // from GL.
        const unsigned target = device->GetEnabledTarget(unit);
        EXPECT_EQ(IsEnabledOnUnit(unit, GL_TEXTURE_2D), target == GL_TEXTURE_2D) << unit;
        EXPECT_EQ(IsEnabledOnUnit(unit, GL_TEXTURE_CUBE_MAP), target == GL_TEXTURE_CUBE_MAP) << unit;
    }
    // Takes the textures off the units before they are deleted, so neither GL nor the cache goes
    // on using their names.
    device->ResetTextureUnits();
    gl.DeleteTextures(3, textures);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlDeviceGlTest, StagesBeyondTheLastUnitReuseIt)
{
    const int units = device->GetTextureUnitCount();
    device->ResetTextureStages();
    // With four units the calls return 0, 1, 2, 3 and then 3, 3. The stage count stops at 4, so
    // later code never addresses a unit that does not exist.
    for (int i = 0; i < units; ++i)
        EXPECT_EQ(device->AllocateTextureStage(GL_TEXTURE_2D), i);
    EXPECT_EQ(device->AllocateTextureStage(GL_TEXTURE_2D), units - 1);
    EXPECT_EQ(device->AllocateTextureStage(GL_TEXTURE_2D), units - 1);
    EXPECT_EQ(device->FinishTextureStages(), units);
    device->ResetTextureUnits();
}

TEST_F(GlDeviceGlTest, BindTextureRefusesUnitsOutsideTheHardware)
{
    LogCapture log;
    const int units = device->GetTextureUnitCount();
    device->BindTexture(GL_TEXTURE0 + static_cast<unsigned>(units), GL_TEXTURE_2D, 0);
    // The unit index is the argument minus GL_TEXTURE0. One below it must come out as -1 and be
    // refused, not wrap to a huge unsigned number.
    device->BindTexture(GL_TEXTURE0 - 1, GL_TEXTURE_2D, 0);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"bad unit for BindTexture; index=" + std::to_string(units),
                                                      "bad unit for BindTexture; index=-1"}));
    // The refused calls must not have touched the nearest valid unit either.
    EXPECT_EQ(device->GetEnabledTarget(units - 1), 0u);

    // Texture 0 stands for the white texture.
    GLuint white = 0;
    gl.GenTextures(1, &white);
    device->SetWhiteTexture(white);
    device->BindTexture(GL_TEXTURE0 + 1, GL_TEXTURE_2D, 0);
    EXPECT_EQ(BoundOnUnit(1, GL_TEXTURE_BINDING_2D), white);
    EXPECT_TRUE(IsEnabledOnUnit(1, GL_TEXTURE_2D));
    // The order matters: units are cleared, then the device forgets the white texture, and only
    // then is the name deleted. Otherwise a later bind of texture 0 would use a deleted name.
    device->ResetTextureUnits();
    device->SetWhiteTexture(0);
    gl.DeleteTextures(1, &white);
}

TEST_F(GlDeviceGlTest, UntexturedModeDrawsTwoDimensionalTexturesWhiteButNotCubeMaps)
{
    GLuint names[3];
    gl.GenTextures(3, names);
    // The cube map needs a name of its own, because a texture name is tied to the target it is
    // first bound to. The textures have no images; binding them is enough for these checks.
    const GLuint white = names[0], picture = names[1], cube = names[2];
    device->SetWhiteTexture(white);
    // The mode flips on each call, so the second call further down is needed to leave the shared
    // device drawing textures again.
    device->ToggleUntexturedMode();
    device->ResetTextureStages();
    device->BindStageTexture(GL_TEXTURE_2D, picture, 0);
    device->BindStageTexture(GL_TEXTURE_CUBE_MAP, cube, 0);
    device->FinishTextureStages();
    EXPECT_EQ(BoundOnUnit(0, GL_TEXTURE_BINDING_2D), white);
    EXPECT_EQ(BoundOnUnit(1, GL_TEXTURE_BINDING_CUBE_MAP), cube);

    device->ToggleUntexturedMode();
    device->ResetTextureStages();
    device->BindStageTexture(GL_TEXTURE_2D, picture, 0);
    device->FinishTextureStages();
    EXPECT_EQ(BoundOnUnit(0, GL_TEXTURE_BINDING_2D), picture);
    device->ResetTextureUnits();
    device->SetWhiteTexture(0);
    gl.DeleteTextures(3, names);
}

TEST_F(GlDeviceGlTest, UiDrawingWithProgramsBindsWhiteAndSetsTheIdentityRows)
{
    GLuint white = 0;
    gl.GenTextures(1, &white);
    device->SetWhiteTexture(white);
    // Asking for no textures still uses one stage, which gets the white texture, so untextured UI
    // shapes go through the same path as textured ones.
    EXPECT_EQ(device->SetupUiDrawing(0), 1);
    EXPECT_EQ(BoundOnUnit(0, GL_TEXTURE_BINDING_2D), white);
    float row[4] = {};
    // Vertex program environment parameters 32 and 33 must hold the first two identity rows,
    // starting 1, 0 and 0, 1, so that positions pass through unchanged.
    gl.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 32, row);
    EXPECT_EQ(row[0], 1.0f);
    EXPECT_EQ(row[1], 0.0f);
    gl.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 33, row);
    EXPECT_EQ(row[1], 1.0f);
    EXPECT_EQ(device->SetupUiDrawing(2), 2);
    EXPECT_TRUE(IsEnabledOnUnit(1, GL_TEXTURE_2D));
    device->ResetTextureUnits();
    device->SetWhiteTexture(0);
    gl.DeleteTextures(1, &white);
}

TEST_F(GlDeviceGlTest, LightColoursAreSetOnlyWhenTheyChange)
{
    float diffuse[4];
    // After the capability check GL's light 0 holds what the cache holds (not GL's white).
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 0.0f);
    EXPECT_EQ(diffuse[3], 0.0f);

    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float sun[4] = {0.9f, 0.8f, 0.7f, 1.0f};
    // Applies the colours at once and remembers them for ResetLightColors. The second colour is
    // used for both diffuse and specular light.
    device->SetDefaultLightColors(ambient, sun);
    float specular[4];
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl.GetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    EXPECT_EQ(diffuse[0], 0.9f);
    EXPECT_EQ(specular[2], 0.7f);

    // Change GL behind the cache's back: setting the same colours again does not touch GL,
    // which proves the call was skipped.
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, red);
    device->SetLightColors(ambient, sun);
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 1.0f);
    EXPECT_EQ(diffuse[1], 0.0f);

    const float dusk[4] = {0.5f, 0.4f, 0.3f, 1.0f};
    // Only the second colour differs from the cached pair, and that is enough for GL to be
    // updated, which also replaces the red set directly.
    device->SetLightColors(ambient, dusk);
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 0.5f);
    // Goes back to the pair given to SetDefaultLightColors, not to the colours that were set
    // before dusk.
    device->ResetLightColors();
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl.GetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    EXPECT_EQ(diffuse[0], 0.9f);
    EXPECT_EQ(specular[0], 0.9f);
}

TEST_F(GlDeviceGlTest, AGlErrorEndingTwoFramesInARowIsFatal)
{
    LogCapture log;
    gl.End();  // outside glBegin: GL_INVALID_OPERATION
    EXPECT_NO_THROW(device->EndFrame());
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Frame GL error. 0x502"}));

    // A clean frame in between forgives the first error.
    EXPECT_NO_THROW(device->EndFrame());
    gl.End();
    EXPECT_NO_THROW(device->EndFrame());

    gl.End();
    try {
        // The frame before this one ended with an error too, so this time EndFrame throws after
        // logging.
        device->EndFrame();
        FAIL() << "two frames in a row with an error must stop the program";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Frame has error 0x502");
    }
    // Three of the frames so far ended with an error, and the fatal one was logged as well.
    EXPECT_EQ(log.Count("Frame GL error. 0x502"), 3);
    EXPECT_NO_THROW(device->EndFrame());  // the next clean frame clears the flag
    EXPECT_NO_THROW(device->EndFrame());
}

TEST_F(GlDeviceGlTest, SetDisplayModeRefusesModesTheDisplayDoesNotHave)
{
    LogCapture log;
    // A full screen mode has to be in the display's list; a window, as in the next call, may have
    // a size that is not.
    EXPECT_FALSE(device->SetDisplayMode(1234, 567, 60, true));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Invalid full screen mode."}));

    EXPECT_TRUE(device->SetDisplayMode(800, 600, 60, false));
    int width = 0, height = 0;
    device->GetWindow()->GetClientSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The device's viewport follows the window's resize events, so they are passed on here by
    // hand, as a main loop would do.
    for (WindowEvent e; device->GetWindow()->PollEvent(e);)
        if (e.type == WindowEventType::Resized)
            device->SetViewportSize(static_cast<std::uint32_t>(e.x), static_cast<std::uint32_t>(e.y));
    EXPECT_EQ(device->GetViewport()[2], 800);
    // Gives the shared window its usual size back for the tests that follow.
    EXPECT_TRUE(device->SetDisplayMode(1024, 768, 60, false));
}

TEST_F(GlDeviceGlTest, VerticalSyncHoldsTheDisplayRateWhereTheDriverDoesNot)
{
    device->SetVerticalSync(true);
    // Where the driver does not wait for the display, a frame limit takes over the pacing; turning
    // vertical sync off must remove that limit.
    EXPECT_GT(device->GetWindow()->GetFrameLimit(), 0);
    device->SetVerticalSync(false);
    EXPECT_EQ(device->GetWindow()->GetFrameLimit(), 0);
}

TEST_F(GlDeviceGlTest, FullScreenRequestOnTheRealDisplayEndsInAConsistentState)
{
    // The offscreen display lists no usable mode, Xvfb lists its one screen mode: either way the
    // window must open, and the settings must say what it became.
    LogCapture log;
    DisplaySettings wanted;  // the defaults: full screen, 1024 x 768 at 60 Hz
    GlDevice second;
    second.SetDisplaySettings(&wanted);
    second.EnumerateDisplayModes(32);
    ASSERT_TRUE(second.CreateWindow(u"full screen", 32));
    // The device writes the outcome back: if no suitable mode exists, wanted.fullscreen turns
    // false and the window opens windowed.
    EXPECT_EQ(second.GetWindow()->IsFullscreen(), wanted.fullscreen);
    if (wanted.fullscreen) {
        bool listed = false;
        // Compares with the frequency in the settings after the window has opened, since the
        // device may have changed the 60 Hz asked for.
        for (const DisplayMode& mode : second.GetDisplayModes())
            listed = listed || (mode.width == 1024 && mode.height == 768 && mode.frequency == wanted.displayFrequency);
        EXPECT_TRUE(listed);
    } else {
        EXPECT_EQ(log.Count("Program will executed in windowed mode due to invalid full screen mode."), 1);
    }
    second.Release();
}

TEST_F(GlDeviceGlTest, MultisampledPixelFormatNeedsASecondWindow)
{
    DisplaySettings multisampled;
    multisampled.fullscreen = false;
    multisampled.fsaa = 4;
    GlDevice second;
    second.SetDisplaySettings(&multisampled);
    ASSERT_TRUE(second.CreateWindow(u"multisample", 32));
    ASSERT_TRUE(second.CheckCapabilities());
    ASSERT_TRUE(second.GetCapabilities().multisample);
    // The fsaa setting alone changes nothing: the first window is an ordinary one until
    // SetRequestedSamples and ChooseMultisamplePixelFormat have run.
    EXPECT_EQ(second.GetPixelFormat().samples, 0);
    second.SetRequestedSamples(multisampled.fsaa);
    ASSERT_TRUE(second.ChooseMultisamplePixelFormat(32));
    // The chosen format takes effect only for a newly created window, so the first one is closed
    // and a second opened. The choice has to survive Release.
    second.Release();
    ASSERT_TRUE(second.CreateWindow(u"multisample", 32));
    EXPECT_EQ(second.GetPixelFormat().samples, 4);
    second.Release();

    LogCapture log;
    // No format with 64 samples is expected to exist, so the choice must fail with one message
    // naming the count.
    second.SetRequestedSamples(64);
    EXPECT_FALSE(second.ChooseMultisamplePixelFormat(32));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Cannot find right pixel format for multisample(64x)"}));
}

TEST_F(GlDeviceGlTest, PrimaryDisplayDeviceIsNamed)
{
    const char* name = GetPrimaryDisplayDevice();
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::strlen(name), 0u);
    // Compares pointers, not text: the second call has to return the same stored string.
    EXPECT_EQ(GetPrimaryDisplayDevice(), name);  // read once
}
