// The room's car icons drawn on the shared GL test device (Mesa) from the run directory's
// resources: the sample car from the side on a transparent 256 x 64 icon, wholly inside it;
// car 0 and a car the catalogue lacks draw nothing; without render targets the default icon
// stands in and the run says so once. The drawn icon is kept as "caricon/car101.png" (colour only).

#include "game/CarIcon.h"
#include "game/CarIconMaker.h"

#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "device/RenderTarget.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kSampleCar = 101;

class CarIconTest : public GameDataGlTest {
protected:
    static void TearDownTestSuite()
    {
        GameDataGlTest::TearDownTestSuite();
        // The suites after this one build no cars unless they open the device themselves.
        gRenderDevice = nullptr;
    }
    void SetUp() override
    {
        GameDataGlTest::SetUp();
    }
    void TearDown() override
    {
        RenderTarget::SetUseFramebufferObjects(true);
        GameDataGlTest::TearDown();
    }

    // The icon's RGBA bytes, row 0 at the bottom.
    static std::vector<std::uint8_t> Pixels(Texture& icon)
    {
        std::vector<std::uint8_t> rgba(std::size_t(icon.GetWidth()) * std::size_t(icon.GetHeight()) * 4);
        gl.BindTexture(GL_TEXTURE_2D, icon.GetGlName());
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gl.BindTexture(GL_TEXTURE_2D, 0);
        return rgba;
    }

    LogCapture log;
};

TEST_F(CarIconTest, TheCarIsDrawnWhollyInsideATransparentIcon)
{
    Texture* icon = RenderCarIcon(kSampleCar, nullptr, nullptr);
    ASSERT_NE(icon, nullptr) << log.All();
    ASSERT_EQ(icon->GetWidth(), kCarIconWidth);
    ASSERT_EQ(icon->GetHeight(), kCarIconHeight);
    const std::vector<std::uint8_t> rgba = Pixels(*icon);
    MakeDirectory("caricon");
    EXPECT_TRUE(WriteRgbaPngFile("caricon/car101.png", kCarIconWidth, kCarIconHeight, rgba.data()));
    auto alpha = [&](int x, int y) { return rgba[(std::size_t(y) * kCarIconWidth + std::size_t(x)) * 4 + 3]; };
    // The corners show the seat card through.
    for (const auto& [x, y] : {std::pair{0, 0}, {kCarIconWidth - 1, 0}, {0, kCarIconHeight - 1},
                               {kCarIconWidth - 1, kCarIconHeight - 1}})
        EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
    // The car covers a good part of the icon, long rather than tall, and touches no edge.
    int covered = 0;
    int left = kCarIconWidth, right = -1, bottom = kCarIconHeight, top = -1;
    for (int y = 0; y < kCarIconHeight; ++y)
        for (int x = 0; x < kCarIconWidth; ++x)
            if (alpha(x, y) > 0) {
                ++covered;
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
    EXPECT_GT(covered, kCarIconWidth * kCarIconHeight / 10);
    EXPECT_GT(right - left, 2 * (top - bottom));
    EXPECT_GT(left, 0);
    EXPECT_LT(right, kCarIconWidth - 1);
    EXPECT_GT(bottom, 0);
    EXPECT_LT(top, kCarIconHeight - 1);
    icon->Release();

    // Through the room's maker, the seat's parts and decals as the session keeps them.
    GameCarIconMaker maker;
    std::uint32_t parts[kPartTypeCount] = {};
    SeatDecal decals[kDecalSlotCount] = {};
    Texture* seat = maker.MakeCarIcon(kSampleCar, parts, decals);
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->GetWidth(), kCarIconWidth);
    seat->Release();
}

TEST_F(CarIconTest, NoCarOrAnUnknownCarDrawsNothing)
{
    EXPECT_EQ(RenderCarIcon(0, nullptr, nullptr), nullptr);
    EXPECT_FALSE(log.Contains("CarIcon")) << log.All();
    EXPECT_EQ(RenderCarIcon(99999, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Has("CarIcon: the car cannot be built; carId=99999")) << log.All();
}

TEST_F(CarIconTest, WithoutRenderTargetsTheDefaultIconStandsInAndTheRunSaysSoOnce)
{
    RenderTarget::SetUseFramebufferObjects(false);
    Texture* first = RenderCarIcon(kSampleCar, nullptr, nullptr);
    Texture* second = RenderCarIcon(kSampleCar, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), kDefaultCarIconPath);
    EXPECT_TRUE(CarIconFellBack());
    EXPECT_EQ(log.Count("Can't create render target for car icon."), 1) << log.All();
    first->Release();
    second->Release();
}

}  // namespace
