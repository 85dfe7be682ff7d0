// Edit fields, widget animations and the loading screen.
//
// Animations: 200 running alpha, zoom and slide animations on labels, one animation-manager
// update per frame (on a GL table that only counts calls). KeyIntoFullField: a character typed
// into a single-line field of 254 characters (the 255th), then Backspace, caret in the middle.
// KeyIntoMultiline: the same in a multi-line field of 3,999 characters with line feeds. Both are
// timed per pair of keys.
// SceneLoad: what the main thread does in a scene switch (100 rounds of 200 texture uploads of
// 64 x 64 and a finish, some 100 ms), without a loading screen and with the loader drawing on
// llvmpipe meanwhile.
#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/AnimationManager.h"
#include "render/RenderDevice.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BgLoadingScreen.h"
#include "ui/ClassFactory.h"
#include "ui/EditWidget.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetAnimations.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared setup for the animation and edit benchmarks. Members are built in declaration order, so
// fonts, the factory map and the hooks all exist before the constructor body registers anything
// with them.
struct Toolkit {
    Toolkit() : fonts("bench_edit")
    {
        RegisterWidgetClasses(widgets);
        // The toolkit is handed the address of this member, so the map has to stay alive for as
        // long as widgets may be made through it.
        SetWidgetFactoryMap(&widgets);
        RegisterWidgetAnimations(*hooks.GetAnimationManager());
    }
    ui_test::FontResources fonts;
    WidgetFactoryMap widgets;
    ui_test::UiHooks hooks;
};

// Built on the first call and then shared, so a second benchmark in the same process doesn't
// repeat the registration.
Toolkit& GetToolkit()
{
    static Toolkit toolkit;
    return toolkit;
}

// wParam carries a character for kWmChar and a virtual key code for kWmKeyDown.
KeyMessage Message(std::uint32_t message, std::uintptr_t wParam)
{
    KeyMessage key;
    key.message = message;
    key.wParam = wParam;
    return key;
}

void BM_Animations(benchmark::State& state)
{
    Toolkit& toolkit = GetToolkit();
    ui_test::GlRecorder recorder(ui_test::GlRecorder::Mode::Count);
    AnimationManager& manager = *toolkit.hooks.GetAnimationManager();
    WindowWidget window;
    window.Create(0, 0, 1024, 768);
    // Cycled by i % 3, these give 67 alpha, 67 zoom and 66 slide animations. Halfway through its
    // duration the zoom ratio is 0.5 + 0.5 = 1.
    static const char* const kAnims[3] = {
        "anim ( type alpha, duration 1000000, alpha ( div ( elapsed, duration ) ) )\n",
        "anim ( type zoom, duration 1000000, ratio ( add ( 0.5, div ( elapsed, duration ) ) ) )\n",
        "anim ( type trans, offset ( x 100, y 20 ), accel ( x 3 ), duration 1000000 )\n",
    };
    // Locals go in reverse order: the animations first, then the definitions they were made from,
    // then the window with the target labels.
    std::vector<std::unique_ptr<DataNode>> definitions;
    std::vector<std::unique_ptr<Animation>> anims;
    for (int i = 0; i < 200; ++i) {
        auto* label = new LabelWidget();
        window.AddChild(label, false);
        // Twenty labels to a row: label 45 is in column 5, row 2, and spans x 250 to 290 and y 140
        // to 160.
        label->Create(static_cast<float>(i % 20) * 50, static_cast<float>(i / 20) * 70, static_cast<float>(i % 20) * 50 + 40,
                      static_cast<float>(i / 20) * 70 + 20);
        definitions.push_back(std::make_unique<DataNode>("anims"));
        definitions.back()->ParseText(kAnims[i % 3]);
        anims.emplace_back(manager.CreateAnimation(*definitions.back()->FirstChild()));
        anims.back()->SetTarget(label);
    }
    std::uint32_t now = 1;
    // Gives the manager a current time before any animation starts.
    manager.Update(now);
    for (auto& anim : anims)
        manager.Play(anim.get(), true);
    for (auto _ : state) {
        now += 16;
        manager.Update(now);
    }
    for (auto& anim : anims)
        manager.Stop(anim.get());
    state.counters["running"] = 200;
}
BENCHMARK(BM_Animations)->Unit(benchmark::kMicrosecond);

// Each timed pass types one character and deletes it again, so every pass starts from the same
// text.
void TypeIntoField(benchmark::State& state, bool multiline)
{
    // Called only for its effect: the fonts and widget classes must be in place before the field
    // is evaluated.
    Toolkit& toolkit = GetToolkit();
    (void)toolkit;
    ui_test::GlRecorder recorder(ui_test::GlRecorder::Mode::Count);
    WindowWidget window;
    window.Create(0, 0, 1024, 768);
    auto* edit = new EditWidget();
    window.AddChild(edit, false);
    DataNode definition("root");
    definition.ParseText(multiline ? "edit ( font default, multiline, acceptReturn, bounds ( x 0, y 0, width 400, height 300 ) )\n"
                                   : "edit ( font default, bounds ( x 0, y 0, width 400, height 22 ) )\n");
    edit->Eval(definition.FirstChild());
    const int length = multiline ? 3999 : 254;
    // The typed character takes the text to 4,000, which this limit still admits.
    if (multiline)
        edit->SetMaxLength(4001);
    std::u16string text;
    // In the multi-line text every 60th character is a line feed: 66 of them, after 59 letters
    // each, with 39 letters left over.
    for (int i = 0; i < length; ++i)
        text.push_back(multiline && i % 60 == 59 ? u'\n' : static_cast<char16_t>(u'a' + i % 26));
    edit->SetText(text.c_str());
    edit->SetState(Widget::kStatePushed);
    edit->HandleKey(Message(kWmKeyDown, kVkEnd));
    // For the single-line field this is 127 steps back from the end of 254 characters.
    for (int i = 0; i < length / 2; ++i)
        edit->HandleKey(Message(kWmKeyDown, kVkLeft));
    for (auto _ : state) {
        edit->HandleKey(Message(kWmChar, u'x'));
        edit->HandleKey(Message(kWmKeyDown, kVkBack));
    }
    // If the field refused the character but still obeyed Backspace, it would shrink with every
    // pass and the timing would mean nothing; this catches that.
    if (edit->GetLength() != length)
        state.SkipWithError("the field changed length");
    edit->SetState(Widget::kStateNormal);
}

void BM_KeyIntoFullField(benchmark::State& state)
{
    TypeIntoField(state, false);
}
BENCHMARK(BM_KeyIntoFullField)->Unit(benchmark::kMicrosecond);

void BM_KeyIntoMultiline(benchmark::State& state)
{
    TypeIntoField(state, true);
}
BENCHMARK(BM_KeyIntoMultiline)->Unit(benchmark::kMicrosecond);

// The main thread's share of a scene load: uploads and a finish.
void LoadWork()
{
    // Static, so the 16,384 bytes are allocated and filled only once, not in each round.
    static std::vector<std::uint8_t> pixels(64 * 64 * 4, 128);
    std::vector<GLuint> names(200);
    gl.GenTextures(200, names.data());
    for (GLuint name : names) {
        gl.BindTexture(GL_TEXTURE_2D, name);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Waits until the GL has carried out the uploads, so that their cost falls inside the round.
    // Deleting the names afterwards keeps 100 rounds from piling up 20,000 textures.
    gl.Finish();
    gl.DeleteTextures(200, names.data());
}

void BM_SceneLoad(benchmark::State& state)
{
    RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device) {
        state.SkipWithError("no GL device");
        return;
    }
    gRenderDevice = device;
    const bool withLoader = state.range(0) != 0;
    std::unique_ptr<BgLoadingScreen> loading;
    // Made outside the timed loop, so only beginning and ending a load are measured, not the
    // loader's construction.
    if (withLoader)
        loading = std::make_unique<BgLoadingScreen>(device->GetWindow());
    for (auto _ : state) {
        if (loading)
            loading->BeginLoading("bench", "scene");
        for (int round = 0; round < 100; ++round)
            LoadWork();
        if (loading)
            loading->EndLoading();
    }
    if (loading)
        state.counters["loader_frames"] = loading->GetFramesDrawn();
    // The loader is destroyed while gRenderDevice is still set; left to the end of the scope, it
    // would go after the pointer is cleared.
    loading.reset();
    gRenderDevice = nullptr;
}
// A fixed ten passes give both variants the same work: 10 x 100 x 200 = 200,000 uploads each.
BENCHMARK(BM_SceneLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
