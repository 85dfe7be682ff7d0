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
#include "ui/KeyMessage.h"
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

// The other racers' name tags over their cars: a car ahead has its tag, drawn with the frame's other interface quads in a batch of its own (one draw for its
// glyphs), and stepping the tags off (the back-quote key, twice) takes exactly those pixels
// away, above the car and nowhere else.
TEST_F(RaceHudDrawTest, TheNameTagOfTheCarAheadIsDrawnInOneBatchedDraw)
{
    RacingScene* race = EnterRacing();
    ASSERT_NE(race, nullptr);
    KeyMessage backQuote;
    backQuote.message = kWmKeyDown;
    backQuote.wParam = kVkOem3;
    const auto frame = [&](UiBatchCounts& counts) {
        TakeUiBatchCounts();
        race->Draw();
        counts = TakeUiBatchCounts();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, 1024, 768, rgba));
        return rgba;
    };
    // The computer's cars drive off while the player's stands: in a few seconds one is ahead
    // in view, and the frame has more quads than the same frame without tags.
    bool seen = false;
    for (int tries = 0; tries < 40 && !seen; ++tries) {
        for (int i = 0; i < 10; ++i)
            Step();
        UiBatchCounts tagged, plain;
        race->Draw();
        const std::vector<std::uint8_t> with = frame(tagged);
        race->OnKey(backQuote);
        race->OnKey(backQuote);
        ASSERT_EQ(race->GetNameTagMode(), 2);
        const std::vector<std::uint8_t> without = frame(plain);
        race->OnKey(backQuote);
        ASSERT_EQ(race->GetNameTagMode(), 0);
        if (tagged.quads == plain.quads)
            continue;
        seen = true;
        // The glyphs of the names took one draw.
        EXPECT_EQ(tagged.draws, plain.draws + 1);
        EXPECT_GT(tagged.quads, plain.quads + 2);
        // The pixels the tags changed: a name's box, over the world above the cars' middle.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, changed = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const std::size_t at = std::size_t(y * 1024 + x) * 4;
                if (with[at] != without[at] || with[at + 1] != without[at + 1] || with[at + 2] != without[at + 2]) {
                    ++changed;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        std::printf("name tag pixels: %d in (%d, %d)-(%d, %d)\n", changed, x0, y0, x1, y1);
        EXPECT_GT(changed, 20);
        EXPECT_LT(x1 - x0, 400);
        EXPECT_LT(y1 - y0, 60);
    }
    EXPECT_TRUE(seen) << "no car saw another's tag";
}

}  // namespace
