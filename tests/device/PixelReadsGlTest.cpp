// Pixel reads on a real context: what the frame holds when it ends is what the listeners hear;
// one request per listener; listeners that go, ask again or cancel others while being told; no
// read outside the viewport.

#include "device/PixelReads.h"

#include "device/GlDevice.h"
#include "platform/Gl.h"
#include "tests/support/GlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Writes what it hears into a shared log, then runs its reaction.
class Ear : public PixelReadListener {
public:
    Ear(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void OnPixelRead(int x, int y, const float rgb[3]) override
    {
        log.push_back(name + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                      std::to_string(static_cast<int>(rgb[0] * 255.0f + 0.5f)) + " " +
                      std::to_string(static_cast<int>(rgb[1] * 255.0f + 0.5f)) + " " +
                      std::to_string(static_cast<int>(rgb[2] * 255.0f + 0.5f)));
        if (reaction)
            reaction();
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> reaction;
};

class PixelReadsGlTest : public GlTestOf<GlDevice> {
protected:
    // The bottom-left kSize square: red left of x 100, blue from there.
    void DrawFrame()
    {
        gl.Viewport(0, 0, kSize, kSize);
        gl.Disable(GL_SCISSOR_TEST);
        gl.ClearColor(1, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(100, 0, kSize - 100, kSize);
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Disable(GL_SCISSOR_TEST);
    }

    std::vector<std::string> log;
};

TEST_F(PixelReadsGlTest, TheNextFrameEndTellsEachListenerItsLatestPixelInTheOrderAsked)
{
    PixelReads& reads = device->GetPixelReads();
    ASSERT_TRUE(reads.IsEmpty());
    Ear a("a", log), b("b", log);
    reads.Request(10, 10, &b);
    reads.Request(150, 20, &a);
    reads.Request(120, 30, &b);  // replaces b's first
    EXPECT_TRUE(reads.IsWaiting(&b));
    EXPECT_TRUE(log.empty());
    DrawFrame();
    device->EndFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"b 120,30 0 0 255", "a 150,20 0 0 255"}));
    EXPECT_TRUE(reads.IsEmpty());
    // Nothing waits: the next frame tells nobody.
    device->EndFrame();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PixelReadsGlTest, OutsideTheViewportNothingIsReadOrTold)
{
    PixelReads& reads = device->GetPixelReads();
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0], height = viewport[1] - viewport[3];
    Ear ear("e", log);
    for (const auto& at : {std::pair{-1, 5}, std::pair{5, -1}, std::pair{width, 5}, std::pair{5, height}}) {
        reads.Request(at.first, at.second, &ear);
        DrawFrame();
        device->EndFrame();
        EXPECT_TRUE(reads.IsEmpty());
    }
    EXPECT_TRUE(log.empty());
    reads.Request(width - 1, 0, &ear);  // the last pixel inside is read
    device->EndFrame();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(PixelReadsGlTest, ListenersThatCancelOthersOrAskAgainWhileToldAreSafe)
{
    PixelReads& reads = device->GetPixelReads();
    Ear first("first", log), second("second", log), third("third", log);
    // The first, told, takes the second's request away (as a handler deleting a widget would)
    // and asks again; the third is told as usual.
    first.reaction = [&]() {
        reads.Cancel(&second);
        reads.Request(50, 50, &first);
    };
    reads.Request(10, 10, &first);
    reads.Request(20, 20, &second);
    reads.Request(30, 30, &third);
    DrawFrame();
    device->EndFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"first 10,10 255 0 0", "third 30,30 255 0 0"}));
    // The request made while being told waits for the next frame.
    EXPECT_TRUE(reads.IsWaiting(&first));
    first.reaction = nullptr;
    DrawFrame();
    device->EndFrame();
    EXPECT_EQ(log.back(), "first 50,50 255 0 0");
    EXPECT_TRUE(reads.IsEmpty());
}

}  // namespace
