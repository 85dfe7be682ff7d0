// The progress bar's share and text (a total of zero included) and its drawn bar; the toggle's six
// images by state, hover and press, and its clicks; the effect view's own world, camera and
// per-frame updates, with and without a physics SDK.

#include "core/DataNode.h"
#include "core/Matrix.h"
#include "device/InputEvent.h"
#include "render/AnimationManager.h"
#include "render/Camera.h"
#include "render/EffectDesc.h"
#include "render/EffectNode.h"
#include "render/EffectSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/EffectWidget.h"
#include "ui/ProgressWidget.h"
#include "ui/ToggleWidget.h"
#include "ui/WidgetAnimations.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

// Widgets are made from definition text inside a visible 1024 x 768 window. Drawing goes to the
// recorder, so the tests compare recorded primitives and text, not pixels.
class ProgressToggleEffectTest : public ::testing::Test {
protected:
    ProgressToggleEffectTest()
    {
        RegisterWidgetClasses(map);
        // The map is registered by address and is a member of the fixture, so the destructor has
        // to unregister it before the member dies.
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        window.Create(0, 0, 1024, 768);
        window.SetVisible(true);
    }
    ~ProgressToggleEffectTest() override
    {
        // Runs while hooks, fonts and map are still alive, because members are destroyed after
        // this body. The widgets can therefore still reach them as they go.
        window.DeleteChildren();
        SetWidgetFactoryMap(nullptr);
    }

    // The widget of the last top-level node of text, made by its class name as a window would.
    template <class T>
    T* Make(const char* text)
    {
        // The node to test has to come last in the text, since back() takes the window's newest
        // child. A later Make adds to the earlier widgets instead of replacing them. The cast
        // gives null when the class name made some other type, so callers check the result first.
        DataNode* root = hooks.Load(text);
        window.EvalChildren(root);
        return dynamic_cast<T*>(window.GetChildren().back());
    }
    // Returns copies, so a result stays valid after the recorder is cleared for the next drawing.
    std::vector<GlRecorder::Primitive> Of(int mode)
    {
        std::vector<GlRecorder::Primitive> found;
        for (const auto& p : recorder.Primitives()) {
            if (p.mode == mode)
                found.push_back(p);
        }
        return found;
    }

    LogCapture log;
    GlRecorder recorder;
    FontResources fonts{"progresstoggle"};
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
};

TEST_F(ProgressToggleEffectTest, ProgressShowsTheWholePercentAndNothingForAnEmptyTotal)
{
    auto* progress = Make<ProgressWidget>("progress ( id p, bounds ( x 0, y 0, width 200, height 20 ), font default )\n");
    ASSERT_NE(progress, nullptr);
    // Before the owner says anything: nothing of an enormous total.
    EXPECT_EQ(progress->GetTotal(), INT_MAX);
    // The number is padded to three places, which keeps the text four characters wide from "  0%"
    // to "100%".
    EXPECT_STREQ(progress->GetPercentText(), "  0%");
    struct Case {
        int current, total;
        const char* text;
        float fraction;
    };
    // The percentage is cut off, not rounded: 2 of 3 is 66.7 and reads 66. A total of zero or less
    // gives 0 whatever the current value, so 7 of -2 is neither a division by zero nor -350.
    // Values above the total are not limited here: 6 of 3 reads 200% with a fraction of 2.
    const Case cases[] = {
        {1, 3, " 33%", 1.0f / 3.0f}, {2, 3, " 66%", 2.0f / 3.0f}, {3, 3, "100%", 1.0f}, {0, 5, "  0%", 0.0f},
        {1, 0, "  0%", 0.0f},        {0, 0, "  0%", 0.0f},        {7, -2, "  0%", 0.0f}, {6, 3, "200%", 2.0f},
    };
    for (const Case& c : cases) {
        progress->SetTotal(c.total);
        progress->SetCurrent(c.current);
        EXPECT_STREQ(progress->GetPercentText(), c.text) << c.current << " of " << c.total;
        EXPECT_FLOAT_EQ(progress->GetFraction(), c.fraction) << c.current << " of " << c.total;
        recorder.Clear();
        progress->DrawContent();
        // Both outlines are drawn for the empty and negative totals as well.
        EXPECT_EQ(Of(GL_LINE_LOOP).size(), 2u);
    }
}

TEST_F(ProgressToggleEffectTest, ProgressBarFillsItsShareOfTheFrameInItsColour)
{
    auto* progress = Make<ProgressWidget>(
        "progress ( id p, bounds ( x 0, y 0, width 200, height 20 ), font default, bar ( color \"#FF0000FF\" ) )\n");
    ASSERT_NE(progress, nullptr);
    // 80 % of the widget's own height by default.
    EXPECT_FLOAT_EQ(progress->GetBarHeight(), 16.0f);
    // The text's room is 4 units plus four widths of the digit 8, so the expected frame depends on
    // the loaded font and is measured here instead of written as a constant. If a digit were 8
    // wide, the room would be 36 and the frame would end at 200 - 36 - 2 = 162.
    float size[2] = {0, 0};
    progress->GetFont()->MeasureText(size, u"8");
    ASSERT_GT(size[0], 0.0f);
    // One pixel is one unit without a device: the frame runs from 2 to the text's room less 2.
    const float left = 2.0f;
    const float frameRight = 200.0f - (4.0f + 4.0f * size[0]) - 2.0f;
    struct Case {
        int current, total;
        float share;
    };
    // Unlike the percent text, the drawn bar is held between empty and full: 9 of 3 fills it once,
    // and -3 of 3 gives width 0 instead of a bar running backwards.
    const Case cases[] = {{1, 3, 1.0f / 3.0f}, {0, 0, 0.0f}, {9, 3, 1.0f}, {-3, 3, 0.0f}};
    for (const Case& c : cases) {
        progress->SetTotal(c.total);
        progress->SetCurrent(c.current);
        recorder.Clear();
        progress->DrawContent();
        const auto frames = Of(GL_LINE_LOOP);
        ASSERT_EQ(frames.size(), 2u);
        // xy holds the corners as x, y pairs: 0 and 1 are the first corner, 2 is the second
        // corner's x and 5 the third corner's y. The 16 high frame is centred in the height of 20,
        // so it runs from 2 to 18.
        EXPECT_FLOAT_EQ(frames[0].xy[0], left);
        EXPECT_FLOAT_EQ(frames[0].xy[1], 2.0f);
        EXPECT_FLOAT_EQ(frames[0].xy[2], frameRight);
        EXPECT_FLOAT_EQ(frames[0].xy[5], 18.0f);
        const auto quads = Of(GL_QUADS);
        // The bar is recognised by the red of its definition, because other quads may be recorded
        // in the same drawing.
        const auto bar = std::find_if(quads.begin(), quads.end(), [](const GlRecorder::Primitive& p) {
            return p.color == std::vector<float>{1, 0, 0, 1};
        });
        // A share of zero still has to produce the quad, with no width; leaving it out would fail
        // here.
        ASSERT_NE(bar, quads.end()) << c.current << " of " << c.total;
        EXPECT_FLOAT_EQ(bar->xy[0], left + 2.0f);
        EXPECT_FLOAT_EQ(bar->xy[1], 4.0f);
        // The bar starts 2 inside the frame's left edge and, when full, ends 1 short of its right
        // edge, which takes 3 off the width. With a frame from 2 to 162, a full bar is 157 wide
        // and a third of it about 52.3.
        EXPECT_NEAR(bar->xy[2] - bar->xy[0], (frameRight - left - 3.0f) * c.share, 1e-4f) << c.current << " of " << c.total;
        // The same margins apply vertically: the bar runs from 4 to 17 in a frame from 2 to 18.
        EXPECT_FLOAT_EQ(bar->xy[5], 4.0f + 16.0f - 3.0f);
    }

    // A widget too narrow for the text draws neither bar nor text.
    auto* narrow = Make<ProgressWidget>("progress ( id n, bounds ( x 0, y 0, width 8, height 20 ), font default, bar ( height 10 ) )\n");
    // A height given in the bar node replaces the default of 80 %, which would be 16 here.
    EXPECT_FLOAT_EQ(narrow->GetBarHeight(), 10.0f);
    narrow->SetTotal(0);
    recorder.Clear();
    narrow->DrawContent();
    EXPECT_TRUE(recorder.Primitives().empty());
}

// All six images name the same file, so the test tells them apart by the drawable's address. The
// toggle stands last because Make returns the last widget.
constexpr const char* kImages = R"(
image ( id offN, file "Interface/none.tex" )
image ( id offO, file "Interface/none.tex" )
image ( id offP, file "Interface/none.tex" )
image ( id onN, file "Interface/none.tex" )
image ( id onO, file "Interface/none.tex" )
image ( id onP, file "Interface/none.tex" )
toggle
    id lights
    bounds ( x 10, y 20, width 48, height 24 )
    toggleDef ( normal offN, over offO, pushed offP, normalOn onN, overOn onO, pushedOn onP )
    action ( lightsToggled )
)";

TEST_F(ProgressToggleEffectTest, ToggleShowsTheImagesOfItsStateAndFlipsOnEachClick)
{
    auto* toggle = Make<ToggleWidget>(kImages);
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->GetNormalDrawable(), nullptr);
    ASSERT_NE(toggle->GetNormalOnDrawable(), nullptr);
    EXPECT_TRUE(toggle->HasContent());
    struct Case {
        bool hovered, pressed;
        WidgetDrawable* off;
        WidgetDrawable* on;
    };
    // Pressed without hover, as when the pointer is dragged off the toggle with the button held,
    // shows the normal image and not the pushed one.
    const Case cases[] = {
        {false, false, toggle->GetNormalDrawable(), toggle->GetNormalOnDrawable()},
        {true, false, toggle->GetOverDrawable(), toggle->GetOverOnDrawable()},
        {true, true, toggle->GetPushedDrawable(), toggle->GetPushedOnDrawable()},
        {false, true, toggle->GetNormalDrawable(), toggle->GetNormalOnDrawable()},
    };
    for (const Case& c : cases) {
        if (c.hovered)
            toggle->OnEnter();
        else
            toggle->OnLeave();
        toggle->SetPressed(c.pressed);
        toggle->SetOn(false);
        EXPECT_EQ(toggle->GetCurrentImage(), c.off) << c.hovered << c.pressed;
        toggle->SetOn(true);
        EXPECT_EQ(toggle->GetCurrentImage(), c.on) << c.hovered << c.pressed;
    }
    // The loop leaves the toggle pressed and on. Without this reset the first click below would
    // switch it off instead of on.
    toggle->SetPressed(false);
    toggle->OnLeave();
    toggle->SetOn(false);

    // Clicked once by the mouse: on, its action sent; twice: off again.
    const float x = 30, y = 30;
    // The point (30, 30) lies inside the bounds, which span 10 to 58 and 20 to 44. OnEnter is not
    // called again, so the normal images are expected after the click and not the hovered ones.
    for (bool expected : {true, false}) {
        toggle->HandleMouse(Mouse(InputEvent::kButtonDown, x, y));
        toggle->HandleMouse(Mouse(InputEvent::kButtonUp, x, y));
        EXPECT_EQ(toggle->IsOn(), expected);
        EXPECT_EQ(toggle->GetCurrentImage(), expected ? toggle->GetNormalOnDrawable() : toggle->GetNormalDrawable());
    }
    // The action is sent for switching off as well as for switching on.
    ASSERT_EQ(hooks.actions.size(), 2u);
    EXPECT_EQ(hooks.actions[0], "lightsToggled");
    // Keyboard activation clicks too.
    toggle->Activate(Widget::kStateOver);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(hooks.actions.size(), 3u);

    // Drawn: one image over the bounds, nothing of a label or a border.
    recorder.Clear();
    toggle->Draw();
    const auto quads = Of(GL_QUADS);
    ASSERT_EQ(quads.size(), 1u);
    // The corners go round from the lower bounds: 10 + 48 = 58 across and 20 + 24 = 44 up.
    EXPECT_EQ(quads[0].xy, (std::vector<float>{10, 20, 58, 20, 58, 44, 10, 44}));
    toggle->SetVisible(false);
    recorder.Clear();
    toggle->Draw();
    EXPECT_TRUE(recorder.Primitives().empty());
}

TEST_F(ProgressToggleEffectTest, ToggleWithoutDefinitionLogsDrawsNothingAndStillToggles)
{
    auto* toggle = Make<ToggleWidget>("toggle ( id bare, bounds ( x 0, y 0, width 20, height 20 ) )\n");
    ASSERT_NE(toggle, nullptr);
    // The missing definition is reported while the widget is being made, before any drawing, and
    // the message carries the widget's id.
    EXPECT_TRUE(log.Has("Can't find \"toggleDef\" for ToggleWidget [bare].")) << log.All();
    recorder.Clear();
    toggle->Draw();
    EXPECT_TRUE(recorder.Primitives().empty());
    // The state is kept apart from the images, so a click changes it even with nothing to show.
    toggle->Click();
    EXPECT_TRUE(toggle->IsOn());
    recorder.Clear();
    toggle->Draw();
    EXPECT_TRUE(recorder.Primitives().empty());
}

// An effect description of one short flash.
std::unique_ptr<DataNode> FlashEffect()
{
    auto node = std::make_unique<DataNode>("spark");
    node->ParseText("flash\n    duration 100\n    emitBase 10\n    maxAge 100\n");
    return node;
}

TEST_F(ProgressToggleEffectTest, EffectViewOwnsItsWorldCameraAndUpdates)
{
    // The SDK has to exist before the view is made, because the view sets up its physics
    // environment while it is being built.
    ASSERT_TRUE(CreatePhysicsSdk());
    {
        auto* view = Make<EffectWidget>("effect ( id fx, bounds ( x 100, y 50, width 200, height 100 ) )\n");
        ASSERT_NE(view, nullptr);
        EffectSystem* effects = view->GetEffectSystem();
        ASSERT_NE(effects, nullptr);
        ASSERT_NE(view->GetEnvironment(), nullptr);
        ASSERT_NE(view->GetEntity(), nullptr);
        // The entity carries the effect system's own node, which is how the particles become part
        // of the view's world.
        EXPECT_EQ(view->GetEntity()->GetSceneNode(), static_cast<Node*>(effects->GetNode()));
        // The camera at the origin looks down -z over the widget's rectangle in its parent.
        Camera* camera = view->GetCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(camera->GetDirection(), Vector3(0, 0, -1));
        EXPECT_EQ(camera->GetUp(), Vector3(0, 1, 0));
        // The widget's bounds become the projection directly: 100 to 100 + 200 and 50 to 50 + 100.
        // One unit in the effect world is thus one UI unit, and depths from 1 to 1000 in front of
        // the camera are visible.
        const Matrix4 expected = Matrix4::Ortho(100, 300, 50, 150, 1, 1000);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(camera->GetProjection().m[i], expected.m[i]) << i;
        EXPECT_FALSE(view->IsMirrored());
        // Being listed twice would advance the effects twice per frame.
        ASSERT_EQ(std::count(hooks.updated.begin(), hooks.updated.end(), view), 1);

        // The frame's update advances the effects.
        EffectDesc desc;
        // The node is a temporary that dies at the end of this statement, so desc must not depend
        // on it afterwards.
        ASSERT_TRUE(desc.Load(*FlashEffect()));
        EffectDef* flash = effects->AddEffect(desc);
        EffectEmitter* emitter = effects->CreateEmitter();
        ASSERT_NE(emitter, nullptr);
        EmitterPlacement placement;
        // The centre of the widget, 100 + 200 / 2 and 50 + 100 / 2, at a depth inside the camera's
        // range of 1 to 1000.
        placement.position = Vector3(200, 100, -500);
        emitter->SetEffect(flash);
        emitter->SetPlacement(&placement);
        emitter->Start();
        // Starting the emitter creates no particles yet; they appear with the next update.
        EXPECT_EQ(effects->GetParticleCount(), 0);
        for (Widget* widget : hooks.updated)
            widget->Update(50);
        // The step of 50 is half of the flash's duration and maximum age, so its particles are
        // still alive when counted.
        EXPECT_GT(effects->GetParticleCount(), 0);
        EXPECT_EQ(emitter->GetAge(), 50);
        effects->DestroyEmitter(emitter);

        // The view has to go before the SDK is released below. Leaving it to the fixture's
        // destructor would delete its physics world after the SDK is gone.
        window.DeleteChildren();
        EXPECT_TRUE(hooks.updated.empty());
    }
    ReleasePhysicsSdk();
}

TEST_F(ProgressToggleEffectTest, EffectViewWithoutPhysicsRunsItsEffectsButDrawsNothing)
{
    auto* view = Make<EffectWidget>("effect ( id fx, bounds ( x 0, y 0, width 64, height 64 ) )\n");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(log.HasPrefix("SceneEnv: no physics SDK")) << log.All();
    EXPECT_EQ(view->GetEnvironment(), nullptr);
    // The effect system does not depend on the environment, so updates still work and the loss is
    // limited to drawing.
    ASSERT_NE(view->GetEffectSystem(), nullptr);
    view->Update(16);
    recorder.Clear();
    view->Draw();
    // Not even the GL state is saved: drawing stops before its first step.
    EXPECT_EQ(recorder.Count("PushAttrib"), 0);
    EXPECT_TRUE(recorder.Primitives().empty());
}

// The effect animation of the view's own definition, with an effect of the data root.
class EffectViewAnimationTest : public ::testing::Test {
protected:
    EffectViewAnimationTest()
    {
        std::filesystem::create_directories("effectview/Resource/Data");
        // The file is written before FontResources is created on the same directory. A plain
        // FontResources member would be constructed before this body runs, so fonts is a pointer
        // filled in below. The stream is a temporary, closed at the end of the statement, so its
        // text is on disk by then.
        std::ofstream("effectview/Resource/Data/effect.g", std::ios::trunc)
            << "spark\n    flash\n        duration 100\n        emitBase 10\n        maxAge 100\n";
        fonts = std::make_unique<FontResources>("effectview");
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        // Has to come before a definition with an anim node is evaluated, since the effect
        // animation type is registered here.
        RegisterWidgetAnimations(*hooks.GetAnimationManager());
        hooks.SetScreen(1024, 768);
        window.Create(0, 0, 1024, 768);
        window.SetVisible(true);
    }
    ~EffectViewAnimationTest() override
    {
        window.DeleteChildren();
        SetWidgetFactoryMap(nullptr);
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    std::unique_ptr<FontResources> fonts;
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
};

TEST_F(EffectViewAnimationTest, ItsEffectAnimationEmitsIntoItsOwnSystemAndGoesFirst)
{
    hooks.Load("effect ( id fx, bounds ( x 0, y 0, width 200, height 100 ), "
               "anim ( type effect, effect spark, duration 100, pos ( x 50, y 40, z -500 ) ) )\n");
    window.EvalChildren(hooks.Root());
    auto* view = dynamic_cast<EffectWidget*>(window.FindWidget("fx"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetAnimation(), nullptr) << log.All();
    EffectSystem* effects = view->GetEffectSystem();
    // Building the view from its definition already puts the effect and its emitter into the
    // view's own system, before anything is played.
    EXPECT_EQ(effects->GetEffectCount(), 1);
    EXPECT_EQ(effects->GetEmitterCount(), 1);

    AnimationManager& manager = *hooks.GetAnimationManager();
    manager.Update(1000);
    // Playing starts the emission, but the particles come from the view's own update below; the
    // manager is not updated in between.
    manager.Play(view->GetAnimation(), true);
    // A copy of the list. Its pointer is no longer valid once the window's children are deleted,
    // so later checks read hooks.updated instead.
    const std::vector<Widget*> updated = hooks.updated;
    ASSERT_EQ(updated.size(), 1u);
    updated[0]->Update(50);
    ASSERT_GT(effects->GetParticleCount(), 0);
    // The particle starts exactly at the pos of the definition.
    const Vector3 at = effects->GetParticle(0).startPosition;
    EXPECT_FLOAT_EQ(at.x, 50.0f);
    EXPECT_FLOAT_EQ(at.y, 40.0f);
    EXPECT_FLOAT_EQ(at.z, -500.0f);
    // Deleted while its animation runs: the animation gives its emitter back before the system
    // goes (the address sanitizer build reads freed memory otherwise).
    window.DeleteChildren();
    EXPECT_TRUE(hooks.updated.empty());
    // The manager runs once more after the view is gone, which would touch freed memory if it
    // still held the deleted view's animation.
    manager.Update(1100);
}

}  // namespace
