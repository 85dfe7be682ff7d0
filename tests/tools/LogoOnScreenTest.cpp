// The logo movies on the screen, as the logo scene shows them: a decoded frame uploaded into a
// texture with glTexSubImage2D (GL_BGR) and drawn at one texel a pixel, read back from the
// framebuffer. Runs on SDL's offscreen driver and once more under Xvfb; each run leaves
// "<logo>_screen.png" in its working directory for a person to look at.

#include "device/GlDevice.h"
#include "device/QvmPlayer.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "tools/AviConverter.h"
#include "tools/LogoMovie.h"
#include "tools/PngFile.h"

#include "ToolTestSupport.h"

#include <cmath>

using namespace tool_test;

namespace {

class LogoOnScreen : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartVideo());
        settings.fullscreen = false;
        device = new GlDevice;
        device->SetDisplaySettings(&settings);
        device->EnumerateDisplayModes(32);
        ASSERT_TRUE(device->CreateWindow(u"logo", 32));
        ASSERT_TRUE(device->CheckCapabilities());
    }
    static void TearDownTestSuite()
    {
        delete device;
        device = nullptr;
        StopVideo();
    }

    static DisplaySettings settings;
    static GlDevice* device;
};

DisplaySettings LogoOnScreen::settings;
GlDevice* LogoOnScreen::device = nullptr;

TEST_P(LogoOnScreen, FrameDrawnFromItsTexture)
{
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->GetWindow()->MakeCurrent());
    LogoKind kind;
    ASSERT_TRUE(ParseLogoKind(GetParam(), kind));
    const std::string name = GetParam();
    ASSERT_TRUE(MakeLogoAvi(kind, (name + ".avi").c_str()));
    ASSERT_TRUE(AviConverter().Convert((name + ".avi").c_str(), (name + ".qvm").c_str(), -1, -1));
    const Bytes movie = ReadFile(name + ".qvm");

    MovieSound sound;
    QvmPlayer player;
    ASSERT_TRUE(player.Open(movie.data(), movie.size()));
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(player.GetFrameSize(width, height));
    player.Rewind();
    const int shown = 40;
    for (int f = 0; f <= shown; ++f)
        ASSERT_TRUE(player.DecodeFrame(f));

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, player.Picture());

    // One texel a pixel in the lower left corner; the picture's first row is its top.
    gl.Viewport(0, 0, 1024, 768);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, 1024, 0, 768, -1, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_BLEND);
    gl.ActiveTextureARB(GL_TEXTURE0);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(0, 0);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(static_cast<float>(w), 0);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(static_cast<float>(w), static_cast<float>(h));
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(0, static_cast<float>(h));
    gl.End();
    gl.Disable(GL_TEXTURE_2D);

    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, w, h, rgba));
    gl.DeleteTextures(1, &texture);

    // Back to top-down BGR, compared with the decoded picture.
    Bytes screen(static_cast<std::size_t>(w) * h * 3);
    double squared = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* from = &rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
            unsigned char* to = &screen[(static_cast<std::size_t>(y) * w + x) * 3];
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            for (int c = 0; c < 3; ++c) {
                const double d = static_cast<double>(to[c]) - player.Picture()[(static_cast<std::size_t>(y) * w + x) * 3 + c];
                squared += d * d;
            }
        }
    }
    const double mse = squared / static_cast<double>(screen.size());
    EXPECT_LT(mse, 1.0) << "the screen differs from the decoded frame";
    EXPECT_TRUE(WriteBgrPng((name + "_screen.png").c_str(), screen.data(), w, h));
    device->EndFrame();
}

INSTANTIATE_TEST_SUITE_P(Both, LogoOnScreen, ::testing::Values("qvg", "sor"));

}  // namespace
