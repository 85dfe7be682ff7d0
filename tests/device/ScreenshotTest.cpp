// Screenshots: the numbering across runs, names never overwritten, and the written picture
// against the frame buffer it was read from.

#include "device/Screenshot.h"

#include "tests/support/GlTestSupport.h"
#include "tests/support/LogCapture.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
}

// A PNG file decoded by libpng itself: B, G, R bytes, rows bottom-up as the frame buffer reads.
struct PngPicture {
    int width = 0;
    int height = 0;
    Bytes bgr;

    bool Load(const char* path)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path))
            return false;
        image.format = PNG_FORMAT_BGR;
        bgr.assign(PNG_IMAGE_SIZE(image), 0);
        const auto stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
        if (!png_image_finish_read(&image, nullptr, bgr.data(), -stride, nullptr))
            return false;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }
};

class ScreenshotTest : public GlTestOf<GlDevice> {
protected:
    void SetUp() override
    {
        GlTestOf::SetUp();
        fs::remove_all(kScreenshotFolder);
        counter = 0;
    }

    int counter = 0;  // the number the next shot is tried under

    static void Touch(const std::string& name) { WriteBytes(std::string(kScreenshotFolder) + "/" + name, Bytes{1}); }

    // Fills the window with four coloured quarters and a gradient band, so that every row and
    // column of the shot differs.
    static void DrawPattern()
    {
        gl.Viewport(0, 0, 1024, 768);
        gl.ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, 1024, 0, 768, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_DEPTH_TEST);
        gl.Begin(GL_QUADS);
        gl.Color4f(1, 0, 0, 1);
        gl.Vertex2f(0, 0);
        gl.Color4f(0, 1, 0, 1);
        gl.Vertex2f(1024, 0);
        gl.Color4f(0, 0, 1, 1);
        gl.Vertex2f(1024, 768);
        gl.Color4f(1, 1, 1, 1);
        gl.Vertex2f(0, 768);
        gl.End();
    }
};

}  // namespace

TEST(ScreenshotNumber, ReadsEveryDigitAfterTheWord)
{
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"tarvenne000.png", 0}, {"tarvenne011.png", 11},  {"tarvenne1000.png", 1000}, {"tarvenne12345.png", 12345},
        {"tarvenneabc.png", 0}, {"my-tarvenne7.png", 7}, {"shot.png", -1},           {"tarvenne99999999999.png", 2147483646},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotNumber(c.name), c.number) << c.name;
}

TEST_F(ScreenshotTest, NumberingGoesOnAfterTheFolder)
{
    fs::create_directory(kScreenshotFolder);
    for (int i = 0; i <= 11; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tarvenne%03d.png", i);
        Touch(name);
    }
    Touch("tarvenne500.jpg");  // another extension
    Touch("other900.png");     // without the word
    counter = InitScreenshotCounter(counter);
    EXPECT_EQ(counter, 12);

    DrawPattern();
    const std::int32_t viewport[4] = {0, 768, 1024, 0};
    char path[260] = {};
    ASSERT_TRUE(SaveScreenshot(counter, viewport, path, sizeof path));
    EXPECT_STREQ(path, "Screen/tarvenne012.png");
    ASSERT_TRUE(SaveScreenshot(counter, viewport, path, sizeof path));
    EXPECT_STREQ(path, "Screen/tarvenne013.png");
    EXPECT_EQ(counter, 14);

    // A name that exists is never overwritten: the shot takes the next one.
    Touch("tarvenne014.png");
    Touch("tarvenne015.png");
    ASSERT_TRUE(SaveScreenshot(counter, viewport, path, sizeof path));
    EXPECT_STREQ(path, "Screen/tarvenne016.png");
    EXPECT_EQ(ReadBytes("Screen/tarvenne014.png"), Bytes{1});
    EXPECT_FALSE(fs::exists("Screen/tarvenne016.png.tmp"));

    // The folder is made when missing; a word without digits counts as 0.
    fs::remove_all(kScreenshotFolder);
    counter = 0;
    counter = InitScreenshotCounter(counter);
    EXPECT_TRUE(fs::is_directory(kScreenshotFolder));
    EXPECT_EQ(counter, 0);
    Touch("tarvenneabc.png");
    counter = InitScreenshotCounter(counter);
    EXPECT_EQ(counter, 1);
}

TEST_F(ScreenshotTest, TheShotHoldsTheFrameBuffer)
{
    counter = InitScreenshotCounter(counter);
    DrawPattern();
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, 1024, 768, frame));

    // 1022 pixels wide: cut to 1020, so each RGB row is a multiple of 4 bytes.
    const std::int32_t viewport[4] = {0, 768, 1022, 0};
    char path[260] = {};
    ASSERT_TRUE(SaveScreenshot(counter, viewport, path, sizeof path));
    PngPicture shot;
    ASSERT_TRUE(shot.Load(path));
    ASSERT_EQ(shot.width, 1020);
    ASSERT_EQ(shot.height, 768);
    int mismatches = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1020; ++x) {
            const std::uint8_t* png = shot.bgr.data() + (static_cast<std::size_t>(y) * 1020 + x) * 3;
            const std::uint8_t* fb = frame.data() + (static_cast<std::size_t>(y) * 1024 + x) * 4;
            mismatches += png[0] != fb[2] || png[1] != fb[1] || png[2] != fb[0];
        }
    }
    EXPECT_EQ(mismatches, 0);

    // A viewport 1024 wide keeps its width; one with an offset reads from there.
    const std::int32_t offset[4] = {100, 700, 1024, 50};
    ASSERT_TRUE(SaveScreenshot(counter, offset, path, sizeof path));
    ASSERT_TRUE(shot.Load(path));
    ASSERT_EQ(shot.width, 924);
    ASSERT_EQ(shot.height, 650);
    const std::uint8_t* png = shot.bgr.data();
    const std::uint8_t* fb = frame.data() + (static_cast<std::size_t>(50) * 1024 + 100) * 4;
    EXPECT_EQ(Bytes(png, png + 3), (Bytes{fb[2], fb[1], fb[0]}));
}

TEST_F(ScreenshotTest, AFailedWriteIsLoggedNotFatal)
{
    // "Screen" is a file here: nothing can be created in it.
    WriteBytes(kScreenshotFolder, Bytes{1});
    LogCapture log;
    counter = InitScreenshotCounter(counter);
    DrawPattern();
    const std::int32_t viewport[4] = {0, 768, 1024, 0};
    EXPECT_FALSE(SaveScreenshot(counter, viewport));
    EXPECT_TRUE(log.Contains("Cannot write PNG file Screen/tarvenne000.png")) << log.All();
    const std::int32_t empty[4] = {0, 768, 3, 0};
    EXPECT_FALSE(SaveScreenshot(counter, empty));
    std::remove(kScreenshotFolder);
}
