// The race's head-up display as the real race scene draws it: the quick race offline (the player
// and three computer cars on the first course, the display from "ui.g") on the shared GL device,
// a racing frame drawn whole. The display's windows, their translucent panels, the text of all
// their fonts, the mini-map and the dials go to GL in a handful of draws, not one a panel or a
// font.

#include "engine/SceneManager.h"
#include "game/QuickRace.h"
#include "platform/Gl.h"
#include "game/session/GameSession.h"
#include "render/Font.h"
#include "render/UiBatch.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/race/RacingScene.h"
#include "tests/app/RaceSceneFixture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/WindowManager.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace scene_test;

namespace {

constexpr int kFrameMs = 20;

class RaceHudDrawTest : public RaceSceneFixture {
protected:
    // The game's fonts from the run directory, as the engine opens them at start-up.
    void SetUp() override
    {
        RaceSceneFixture::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(InitFonts());
        }
    }
    void TearDown() override
    {
        ShutdownFonts();
        RaceSceneFixture::TearDown();
    }
    // The quick race's scene stepped on to its racing state; null (after a failure) otherwise.
    RacingScene* EnterRacing()
    {
        EXPECT_TRUE(SetupQuickRace());
        manager->ShowScene("racing", true);
        manager->Render();
        auto* race = dynamic_cast<RacingScene*>(manager->GetCurrentScene());
        for (int i = 0; race && i < 600 && race->GetFlow().GetState() < kRaceRacing; ++i)
            Step();
        if (!race || race->GetFlow().GetState() != kRaceRacing) {
            ADD_FAILURE() << "the race did not start" << log.All();
            return nullptr;
        }
        return race;
    }
    void Step()
    {
        now += kFrameMs;
        manager->Update(now);
    }

    std::uint32_t now = 1000;
};

TEST_F(RaceHudDrawTest, ARacingFrameDrawsTheDisplayInAFewDraws)
{
    RacingScene* race = EnterRacing();
    ASSERT_NE(race, nullptr);
    // A few frames first: the windows opened at the start show and every glyph is made.
    for (int i = 0; i < 5; ++i) {
        Step();
        race->Draw();
    }
    Step();
    TakeUiBatchCounts();
    ui_test::GlRecorder calls(ui_test::GlRecorder::Mode::Forward);
    race->Draw();
    const UiBatchCounts counts = TakeUiBatchCounts();
    RecordProperty("ui_quads", int(counts.quads));
    RecordProperty("ui_draws", int(counts.draws));
    RecordProperty("gl_calls", int(calls.CallCount()));
    std::printf("race frame: interface quads=%ld draws=%ld; GL calls=%llu\n", counts.quads, counts.draws,
                static_cast<unsigned long long>(calls.CallCount()));
    // The clock, the standings, the gauges, the map's markers, the dials' texts: hundreds of quads.
    EXPECT_GT(counts.quads, 100);
    // The translucent panels and plates share one draw and the text of every font another, as
    // far as the pictures between them allow; the mini-map and the dials part the rest with
    // their 3-D views. Runs told apart by their bounds alone and a glyph page a font took 15.
    EXPECT_LE(counts.draws, 12);
}

// The followed car's number in the middle of the mini-map is black and outlined in white, over
// the marker's yellow: the white reaches past the black on its sides and above.
TEST_F(RaceHudDrawTest, TheMapsCarNumberIsOutlined)
{
    RacingScene* race = EnterRacing();
    ASSERT_NE(race, nullptr);
    Step();
    auto* map = dynamic_cast<MiniMapWidget*>(manager->GetWindowManager()->FindWidget("miniMapWidget"));
    ASSERT_NE(map, nullptr);
    // The cars stand together on the grid: the others' markers go, so the followed one's number
    // is alone in the middle.
    ASSERT_TRUE(map->HasMarker(map->GetSelectedSlot()));
    for (int slot = 0; slot < MiniMapWidget::kMarkers; ++slot)
        if (slot != map->GetSelectedSlot())
            map->ClearMarker(slot);
    race->Draw();
    int rect[4];   // left, top, right, bottom in viewport pixels, rows counting up
    map->GetScreenRect(rect);
    constexpr int kHalf = 16;
    constexpr int kNumberSide = 5, kNumberBelow = 5, kNumberAbove = 3;   // pixels from the middle
    const int cx = (rect[0] + rect[2]) / 2;
    const int cy = (rect[1] + rect[3]) / 2;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(cx - kHalf, cy - kHalf, 2 * kHalf, 2 * kHalf, rgba));
    struct Box {
        int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        void Add(int x, int y)
        {
            ++count;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    } black, white;
    // The number's own few pixels round the middle: the marker's dark rim and the white road
    // round the marker lie further out.
    for (int y = kHalf - kNumberBelow; y <= kHalf + kNumberAbove; ++y)
        for (int x = kHalf - kNumberSide; x <= kHalf + kNumberSide; ++x) {
            const std::uint8_t* p = &rgba[std::size_t(y * 2 * kHalf + x) * 4];
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            if (high < 48)
                black.Add(x, y);
            else if (low > 208)
                white.Add(x, y);
        }
    ASSERT_GT(black.count, 4) << "the number";
    EXPECT_GT(white.count, 4) << "its outline";
    EXPECT_LT(white.x0, black.x0) << "white left of the number";
    EXPECT_GT(white.x1, black.x1) << "white right of it";
    EXPECT_GT(white.y1, black.y1) << "white above it";
}

}  // namespace
