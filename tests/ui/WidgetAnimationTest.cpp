// The widget animations driven by the animation manager: blinking, sliding with delays, fading
// and zooming back to the start, font sizes by name, wiping from an edge, key frames over their
// period, the refused definitions, and what an animation does when its target cannot take it.

#include "core/DataNode.h"
#include "core/Expression.h"
#include "render/AnimationManager.h"
#include "render/EffectSystem.h"
#include "render/Font.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetAnimations.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace ui_test;

namespace {

// An unindented line names a font and the indented lines below it give its settings. The label
// uses "default", while "big_18" exists so that a size selected by prefix and rounded number has
// an entry to find.
constexpr const char* kFonts = R"(
default
    file Font/DejaVuSans.ttf
    size 14
big_18
    file Font/DejaVuSans.ttf
    size 18
)";

// A label that hosts particle effects.
class EffectLabel : public LabelWidget, public EffectHost {
public:
    // The effect system lives exactly as long as the label, so an emitter taken from it must not
    // be used once the label is gone.
    EffectLabel() : system(EffectSystem::Create()) {}
    ~EffectLabel() override { EffectSystem::Destroy(system); }
    EffectSystem* GetEffectSystem() override { return system; }
    EffectSystem* system;
};

// Fixture that gives each test a window with one label and a clock moved by hand. Play builds an
// animation from text and starts it, and Advance then moves time on, so results depend on the
// milliseconds passed in and not on real time.
class WidgetAnimationTest : public ::testing::Test {
protected:
    // Sets up what the animations look up by name: the effect file on disk, the fonts, the widget
    // classes and the animation types. The directory is relative to the working directory, and the
    // effect file is rewritten for each test.
    WidgetAnimationTest()
    {
        namespace fs = std::filesystem;
        fs::create_directories("anim/Resource/Data");
        std::ofstream("anim/Resource/Data/effect.g", std::ios::trunc)
            << "spark\n    flash\n        duration 100\n        emitBase 10\n        maxAge 100\n";
        fonts = std::make_unique<FontResources>("anim", kFonts);
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        RegisterWidgetAnimations(*hooks.GetAnimationManager());
        window.Create(0, 0, 1024, 768);
        window.SetVisible(true);
        label = new LabelWidget();
        window.AddChild(label, false);
        definition = std::make_unique<DataNode>("root");
        // These bounds span x 200 to 300 and y 50 to 90, with the centre at (250, 70). The zoom,
        // wipe and slide expectations are computed from them, so changing a number here changes
        // those too.
        definition->ParseText("label\n    bounds ( x 200, y 50, width 100, height 40 )\n    text Hello\n    font default\n");
        label->Eval(definition->FirstChild());
    }
    ~WidgetAnimationTest() override
    {
        // The factory map was registered by pointer and is a member of this fixture. The
        // destructor body runs before members are destroyed, so the pointer is cleared while the
        // map still exists.
        SetWidgetFactoryMap(nullptr);
    }

    // An animation of the text, played on target (the label when null).
    Animation* Play(const char* text, bool forward = true, Widget* target = nullptr)
    {
        // The parsed text is kept for the rest of the test, so the animation's definition stays
        // alive as long as the animation. Holding it through a unique_ptr keeps the node's address
        // stable when the vector grows.
        anims.push_back(std::make_unique<DataNode>("anims"));
        anims.back()->ParseText(text);
        Animation* anim = manager().CreateAnimation(*anims.back()->FirstChild());
        // A refused definition yields null, which is passed on before anything is targeted or
        // played. Tests that expect an animation therefore assert on the result first.
        if (!anim)
            return nullptr;
        owned.emplace_back(anim);
        // The target has to be in place before Play, because starting can already change the
        // widget: the alpha test finds its hidden label visible before any time has passed.
        anim->SetTarget(target ? target : label);
        manager().Play(anim, forward);
        return anim;
    }
    AnimationManager& manager() { return *hooks.GetAnimationManager(); }
    // Advances the manager's clock by ms.
    void Advance(int ms)
    {
        // The manager is given an absolute time, not a step, so the increments add up in now
        // across the whole test.
        now += static_cast<std::uint32_t>(ms);
        manager().Update(now);
    }

    // Declared first and so destroyed last, which keeps it in place while the fonts, window and
    // animations are created and torn down.
    GlRecorder recorder{GlRecorder::Mode::Count};
    // Created in the constructor body and not as a plain member, so that the directory it is given
    // exists by then.
    std::unique_ptr<FontResources> fonts;
    LogCapture log;
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
    LabelWidget* label = nullptr;
    std::unique_ptr<DataNode> definition;
    std::vector<std::unique_ptr<DataNode>> anims;
    // Members are destroyed in reverse order, so the animations go before their definitions in
    // anims, before the window with their targets, and before the manager inside hooks. Keep this
    // vector below those members.
    std::vector<std::unique_ptr<Animation>> owned;
    // Tests that measure time call Update(now) before Play, so the manager's clock already stands
    // at this value and the first Advance counts only its own milliseconds.
    std::uint32_t now = 1000;
};

TEST_F(WidgetAnimationTest, BlinkHideHidesAfterShowAndBackAfterHideThenTakesItsLastState)
{
    manager().Update(now);
    Animation* blink = Play("anim ( type blinkHide )\n");
    ASSERT_NE(blink, nullptr);
    // Millisecond by millisecond: when the label was hidden and shown again.
    std::vector<int> hidden, shown;
    bool wasVisible = label->IsVisible();
    // The checks below amount to hiding at 501, 1201, 1901, 2601 and 3301 ms and showing at 701,
    // 1401, 2101 and 2801 ms. The limit of 4000 leaves room for that and still ends the loop if
    // the animation never finishes.
    for (int t = 1; t <= 4000 && manager().IsRunning(blink); ++t) {
        Advance(1);
        // The state before the change picks the list: a label that was visible has just been
        // hidden, and the other way round.
        if (label->IsVisible() != wasVisible)
            (wasVisible ? hidden : shown).push_back(t);
        wasVisible = label->IsVisible();
    }
    // Hidden once more than 500 ms have passed, shown once more than 200 ms more have; the
    // fifth reappearance ends it in "lastState" (false), so it shows as a fifth hiding.
    ASSERT_EQ(hidden.size(), 5u);
    // Both sizes are asserted, not just expected, because the lines below index into the vectors.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(hidden[0], 501);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i] - hidden[i], 200) << i;
        if (i + 1 < hidden.size()) {
            EXPECT_EQ(hidden[i + 1] - shown[i], 500) << i;
        }
    }
    EXPECT_FALSE(label->IsVisible());
    EXPECT_TRUE(blink->IsFinished());
    EXPECT_FALSE(manager().IsRunning(blink));
}

TEST_F(WidgetAnimationTest, TransSlidesAtItsSpeedAndWaitsItsDelayBothWays)
{
    struct Case {
        const char* text;
        bool forward;
        int ms;
        float x;
    };
    // Forward, the label starts one offset short of its position and ends on it, from 100 to 200;
    // backward it runs from 200 to 100. The delay is taken off first: 550 ms with a delay of 300
    // leaves 250 ms of movement, and 100 units in 500 ms makes that 50 units, so x is 150.
    const Case cases[] = {
        {"anim ( type trans, offset ( x 100 ), duration 500 )\n", true, 0, 100.0f},
        {"anim ( type trans, offset ( x 100 ), duration 500 )\n", true, 250, 150.0f},   // 200 units/s
        {"anim ( type trans, offset ( x 100 ), duration 500 )\n", true, 600, 200.0f},
        {"anim ( type trans, offset ( x 100 ), duration 500 )\n", false, 250, 150.0f},
        {"anim ( type trans, offset ( x 100 ), duration 500 )\n", false, 600, 100.0f},
        {"anim ( type trans, offset ( x 100 ), duration 500, delay 300 )\n", true, 299, 100.0f},
        {"anim ( type trans, offset ( x 100 ), duration 500, delay 300 )\n", true, 550, 150.0f},
        {"anim ( type trans, offset ( x 100 ), duration 500, delay 300 )\n", false, 299, 200.0f},
        {"anim ( type trans, offset ( x 100 ), duration 500, delay 300 )\n", false, 550, 150.0f},
        {"anim ( type trans, offset ( x 100 ), duration 0 )\n", true, 1, 200.0f},   // placed at once
    };
    for (const Case& c : cases) {
        // A slide can leave the label elsewhere, so each case puts it back before Play takes its
        // position as the reference.
        label->SetPosition(200, 50);
        manager().Update(now);
        Animation* slide = Play(c.text, c.forward);
        ASSERT_NE(slide, nullptr) << c.text;
        Advance(c.ms);
        EXPECT_NEAR(label->GetBounds().min.x, c.x, 0.01f) << c.text << " forward " << c.forward << " ms " << c.ms;
        // Aimed at the duration of 0, where dividing the offset by the duration gives no usable
        // speed.
        EXPECT_FALSE(std::isnan(label->GetBounds().min.x));
        manager().Stop(slide);
        // Deleted only after Stop, so the manager is no longer running it.
        owned.clear();
    }
}

TEST_F(WidgetAnimationTest, AlphaFadesAndStopRestoresColourAndVisibility)
{
    manager().Update(now);
    // Hidden on purpose: the fade shows the label while it plays, so finding it hidden at the end
    // proves that the earlier visibility was restored.
    label->SetVisible(false);
    Animation* fade = Play("anim ( type alpha, duration 1000, alpha ( div ( elapsed, duration ) ) )\n");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(label->IsVisible());
    Advance(500);
    EXPECT_NEAR(label->GetColor()[3], 0.5f, 0.01f);
    Advance(400);
    EXPECT_NEAR(label->GetColor()[3], 0.9f, 0.01f);
    // Brings the total to 1100 ms, past the duration of 1000. The animation ends by itself here,
    // and the restoring happens without a call to Stop.
    Advance(200);
    EXPECT_FALSE(manager().IsRunning(fade));
    EXPECT_FLOAT_EQ(label->GetColor()[3], 1.0f);
    EXPECT_FALSE(label->IsVisible());

    // The background of a widget without one: logged, nothing changes, nothing breaks.
    label->SetVisible(true);
    Animation* background = Play("anim ( type alpha, duration 100, target background, alpha ( 0.5 ) )\n");
    ASSERT_NE(background, nullptr);
    Advance(50);
    Advance(100);
    EXPECT_EQ(label->GetBackground(), nullptr);
    EXPECT_TRUE(label->IsVisible());
    EXPECT_TRUE(log.HasPrefix("WidgetAlphaAnim: the widget has no background"));
}

TEST_F(WidgetAnimationTest, ZoomHalvesAboutTheCentreAndStopRestoresTheBounds)
{
    manager().Update(now);
    Animation* zoom = Play("anim ( type zoom, duration 400, ratio ( 0.5 ) )\n");
    ASSERT_NE(zoom, nullptr);
    Advance(100);
    // Half of 100 by 40 is 50 by 20, placed around the centre (250, 70): x from 225 to 275 and y
    // from 60 to 80. Only 100 of the 400 ms have passed, so it is Stop that brings the bounds
    // back.
    const Rect& b = label->GetBounds();
    EXPECT_FLOAT_EQ(b.min.x, 225.0f);
    EXPECT_FLOAT_EQ(b.max.x, 275.0f);
    EXPECT_FLOAT_EQ(b.min.y, 60.0f);
    EXPECT_FLOAT_EQ(b.max.y, 80.0f);
    manager().Stop(zoom);
    EXPECT_FLOAT_EQ(label->GetBounds().min.x, 200.0f);
    EXPECT_FLOAT_EQ(label->GetBounds().max.y, 90.0f);
}

TEST_F(WidgetAnimationTest, FontSizeSelectsTheRoundedSizeByNameAndStopPutsTheFontBack)
{
    manager().Update(now);
    auto* front = dynamic_cast<TextDrawable*>(label->GetFront());
    ASSERT_NE(front, nullptr);
    Font* before = front->GetFont();
    Animation* grow = Play("anim ( type fontsize, duration 400, fontprefix big, fontsize ( 17.6 ) )\n");
    ASSERT_NE(grow, nullptr);
    Advance(100);
    ASSERT_NE(front->GetFont(), nullptr);
    // 17.6 rounds to 18 and is joined to the prefix with an underscore, giving the entry in
    // kFonts.
    EXPECT_STREQ(front->GetFont()->GetName(), "big_18");
    manager().Stop(grow);
    EXPECT_EQ(front->GetFont(), before);

    // A target without a text front: logged, left alone.
    Animation* onWindow = Play("anim ( type fontsize, fontsize ( 12 ) )\n", true, &window);
    // Creation succeeds because the definition itself is valid; that the window is unsuitable only
    // shows once it has been set as the target.
    ASSERT_NE(onWindow, nullptr);
    Advance(100);
    EXPECT_TRUE(log.HasPrefix("WidgetFontSizeAnim: the target is not a label"));
}

TEST_F(WidgetAnimationTest, GradationKeepsTheStartEdge)
{
    struct Case {
        const char* text;
        Rect expected;
    };
    // A ratio of 0.25 leaves 25 of the width or 10 of the height. Starting right keeps x at 300,
    // so the span is 275 to 300. Starting top keeps the larger y, 90, giving 80 to 90. Without a
    // start the rectangle shrinks about its centre: half of 40 around 70 is 60 to 80.
    const Case cases[] = {
        {"anim ( type grad, start right, duration 400, ratio ( 0.25 ) )\n", Rect(275, 50, 300, 90)},
        {"anim ( type grad, start left, duration 400, ratio ( 0.25 ) )\n", Rect(200, 50, 225, 90)},
        {"anim ( type grad, start top, direction vertical, duration 400, ratio ( 0.25 ) )\n", Rect(200, 80, 300, 90)},
        {"anim ( type grad, direction vertical, duration 400, ratio ( 0.5 ) )\n", Rect(200, 60, 300, 80)},
    };
    for (const Case& c : cases) {
        manager().Update(now);
        Animation* wipe = Play(c.text);
        ASSERT_NE(wipe, nullptr);
        Advance(100);
        const Rect& b = label->GetBounds();
        EXPECT_FLOAT_EQ(b.min.x, c.expected.min.x) << c.text;
        EXPECT_FLOAT_EQ(b.min.y, c.expected.min.y) << c.text;
        EXPECT_FLOAT_EQ(b.max.x, c.expected.max.x) << c.text;
        EXPECT_FLOAT_EQ(b.max.y, c.expected.max.y) << c.text;
        // Stop restores the full bounds, which the next case needs as its starting rectangle.
        manager().Stop(wipe);
        EXPECT_FLOAT_EQ(label->GetBounds().min.x, 200.0f);
        EXPECT_FLOAT_EQ(label->GetBounds().max.x, 300.0f);
    }
}

TEST_F(WidgetAnimationTest, KeyFramesFollowTheFramesAndWrapAtThePeriod)
{
    manager().Update(now);
    auto* anim = static_cast<WidgetKeyFrameAnim*>(Play(
        "anim ( type keyFrame, fps 10, endAt 20, keys ( key ( frame 0, image a.tex ), key ( frame 5, image b.tex ),"
        " key ( frame 10, image c.tex ) ) )\n"));
    ASSERT_NE(anim, nullptr);
    // Frame 20 at 10 frames per second falls at 2000 ms. In the same way the keys at frames 0, 5
    // and 10 begin at 0, 500 and 1000 ms.
    EXPECT_EQ(anim->period, 2000);
    // Each ms is a step added to the previous ones, giving totals of 0, 499, 500, 999, 1000, 1999,
    // 2000, 2001, 2499 and 2500. A key takes over exactly on its frame, but the wrap comes only
    // after the period: 2000 still shows key 2, and 2001 is back at key 0.
    const struct {
        int ms;
        int key;
    } steps[] = {{0, 0}, {499, 0}, {1, 1}, {499, 1}, {1, 2}, {999, 2}, {1, 2}, {1, 0}, {498, 0}, {1, 1}};
    for (const auto& step : steps) {
        Advance(step.ms);
        EXPECT_EQ(anim->shown, step.key) << "elapsed " << anim->elapsed;
    }
    EXPECT_NE(label->GetBackground(), nullptr);
    // One long frame wraps as often as it must.
    Advance(2000 * 1000 + 1);
    // The steps above left 500 ms of the period elapsed, so removing whole periods from 2,000,501
    // leaves 501. The upper bound includes 2000 because that value itself does not wrap.
    EXPECT_GE(anim->elapsed, 0);
    EXPECT_LE(anim->elapsed, 2000);
}

TEST_F(WidgetAnimationTest, DefinitionsThatCannotPlayAreRefused)
{
    // The key frame entries lack a positive rate, an end or any keys. The curve types lack the
    // expression that drives them, and the effect entries name no effect or one that effect.g does
    // not define.
    const char* refused[] = {
        "anim ( type keyFrame, fps 0, endAt 20, keys ( key ( frame 0, image a.tex ) ) )\n",
        "anim ( type keyFrame, fps 10, keys ( key ( frame 0, image a.tex ) ) )\n",
        "anim ( type keyFrame, fps 10, endAt 20 )\n",
        "anim ( type keyFrame, fps -5, endAt 20, keys ( key ( frame 0, image a.tex ) ) )\n",
        "anim ( type alpha, duration 100 )\n",
        "anim ( type zoom )\n",
        "anim ( type fontsize )\n",
        "anim ( type grad )\n",
        "anim ( type effect )\n",
        "anim ( type effect, effect nothing )\n",
    };
    for (const char* text : refused)
        EXPECT_EQ(Play(text), nullptr) << text;
    EXPECT_TRUE(log.Has("Could not find 'effect' parameter in effect animation."));
    EXPECT_TRUE(log.Has("Could not find 'effect.nothing' effect."));
}

TEST_F(WidgetAnimationTest, AnEffectWithoutAFreeEmitterIsLoggedAndDoesNothing)
{
    auto* host = new EffectLabel();
    window.AddChild(host, false);
    std::vector<EffectEmitter*> taken;
    // Empties the pool: CreateEmitter returns null once none is left, which ends the loop.
    while (EffectEmitter* emitter = host->system->CreateEmitter())
        taken.push_back(emitter);
    manager().Update(now);
    Animation* effect = Play("anim ( type effect, effect spark, duration 100 )\n", true, host);
    // The effect is known, so creation succeeds; the shortage is logged when the animation plays,
    // and it still runs out its 100 ms.
    ASSERT_NE(effect, nullptr);
    Advance(50);
    Advance(100);
    EXPECT_FALSE(manager().IsRunning(effect));
    EXPECT_TRUE(log.HasPrefix("WidgetEffectAnim: no free effect or emitter"));
    // Giving the emitters back makes room for the second animation on the same host.
    for (EffectEmitter*& emitter : taken)
        host->system->DestroyEmitter(emitter);

    // With room, the emitter starts on the first update.
    auto* played = static_cast<WidgetEffectAnim*>(Play("anim ( type effect, effect spark, duration 100 )\n", true, host));
    ASSERT_NE(played, nullptr);
    ASSERT_NE(played->emitter, nullptr);
    EXPECT_TRUE(played->emitter->IsActive());
}

TEST_F(WidgetAnimationTest, TheCurveVariablesOutliveTheAnimations)
{
    manager().Update(now);
    Animation* fade = Play("anim ( type alpha, duration 1000, alpha ( div ( elapsed, duration ) ) )\n");
    ASSERT_NE(fade, nullptr);
    Advance(250);
    owned.clear();   // deletes the running animation
    DataNode expression("elapsed");
    // The name is resolved after the animation has been deleted, so the variable behind "elapsed"
    // must belong to something that outlives it and must still hold the 250 ms from the last
    // update.
    std::unique_ptr<ExprNode> read = CreateExpression(&expression);
    EXPECT_FLOAT_EQ(EvaluateExpression(read.get()), 250.0f);   // the last value, not freed memory
}

}  // namespace
