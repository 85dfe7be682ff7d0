// What the race display's mini-map costs the GPU: the first course's map mesh as the build makes
// it ("course.harbourLoop", read from the run directory's Resource/) drawn through the mini-map's
// own camera with twelve racers' markers, on Mesa under SDL's offscreen driver (or the display
// SDL_VIDEODRIVER names).
//
// BM_MiniMapGpu: one mini-map draw with twelve cars on a ring round the followed one, all in
// view, inside the interface's batch at the widget's place as the window manager draws it. Counters: gpu_us (GL_TIME_ELAPSED around the draw, read back after each draw,
// when the driver has GL_ARB_timer_query), finish_us (the same draw's CPU time from the call to
// the end of glFinish, always), timer_query (1 when gpu_us comes from the timer), and per draw
// gl_calls (every GL call the interface's code makes), draws (glDrawArrays and glBegin) and
// quads (those the batch took).
//
// BM_DashboardGpu/2 and /0: both dials of the standard dashboard drawn where the race shows them,
// built at "graphicDetail" 2 (each scale's whole square) and 0 (the scale's tiles that show).
// Counters: finish_us (draw to the end of glFinish) and pixels (GL_SAMPLES_PASSED of the draw).
//
// BM_RoomMirrorGpu: one room mirror draw as the race makes it: the sample car's mirror glass and
// frame, the first course's mirror meshes (by "roomMirrorDetail", default 1), eleven cars (the
// sample car's body) on the grid behind the eye at the "Grid01" locator, looking back. Counters as
// above, and cars (the cars in the mirror's scene).
//
// Measured here (Mesa llvmpipe, LP_NUM_THREADS=2, SDL offscreen, 1024 x 768, RelWithDebInfo, a
// shared 8-core machine, medians of 3 repetitions): the mini-map gpu_us 3.6, finish_us 354; the room
// mirror gpu_us 5.7, finish_us 767 (11 cars). llvmpipe's timer query times only the queued commands,
// not its rasterising threads, so on Mesa the draw-to-glFinish time is the figure to read: about
// 0.35 ms for the mini-map and 0.75 ms for the mirror a frame; later, under more load, the
// dashboard 1.0 to 1.07 ms (about 62 k pixels: the dial faces' fans, the scales, the bezels' rings).

#include "bench/support/GameResources.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "core/OptionCatalogue.h"
#include "game/Dashboard.h"
#include "game/RaceRoomMirror.h"
#include "game/RoomMirror.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "game/session/GameSession.h"
#include "platform/Gl.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "render/UiBatch.h"
#include "scenes/hud/MiniMapWidget.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int kRacers = 12;
constexpr unsigned kTimeElapsed = 0x88BF;   // GL_TIME_ELAPSED
constexpr unsigned kQueryResult = 0x8866;   // GL_QUERY_RESULT

// Times one draw a frame: the CPU time from the call to the end of glFinish, always, and the
// GPU time of a GL_TIME_ELAPSED query around it where the driver has the timer query.
class DrawTimer {
public:
    explicit DrawTimer(bool timerQuery)
    {
        if (timerQuery)
            gl.GenQueriesARB(1, &query);
    }
    ~DrawTimer()
    {
        if (query)
            gl.DeleteQueriesARB(1, &query);
    }
    DrawTimer(const DrawTimer&) = delete;
    DrawTimer& operator=(const DrawTimer&) = delete;

    template <class Draw>
    void Time(Draw&& draw)
    {
        gl.Finish();
        const auto start = std::chrono::steady_clock::now();
        if (query)
            gl.BeginQueryARB(kTimeElapsed, query);
        draw();
        if (query)
            gl.EndQueryARB(kTimeElapsed);
        gl.Finish();
        finishNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                               .count());
        if (query) {
            GLuint elapsed = 0;
            gl.GetQueryObjectuivARB(query, kQueryResult, &elapsed);
            gpuNs += double(elapsed);
        }
        ++frames;
    }
    // The counters timer_query, gpu_us and finish_us (per draw).
    void Report(benchmark::State& state) const
    {
        state.counters["timer_query"] = query ? 1.0 : 0.0;
        state.counters["gpu_us"] = frames && query ? gpuNs / double(frames) / 1000.0 : 0.0;
        state.counters["finish_us"] = frames ? finishNs / double(frames) / 1000.0 : 0.0;
    }

private:
    unsigned query = 0;
    double gpuNs = 0.0;
    double finishNs = 0.0;
    std::uint64_t frames = 0;
};

struct Shared {
    RenderDevice* device = nullptr;
    std::unique_ptr<Course> course;
    bool timerQuery = false;
};

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->device ? shared : nullptr;
    shared = new Shared;
    shared->device = OpenGameResources(1024, 768, kBenchRace);
    if (!shared->device)
        return nullptr;
    shared->device->LoadEnginePrograms();
    shared->course.reset(CreateCourse("course.harbourLoop"));
    const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    shared->timerQuery = extensions && HasGlExtension(extensions, "GL_ARB_timer_query") &&
                         HasGlExtension(extensions, "GL_ARB_occlusion_query") && LoadGlOcclusionQueryEntryPoints();
    return shared->course ? shared : nullptr;
}

const char* const kMapWindow =
    "window ( id miniMapWin, bounds ( x 8, y 136, width 200, height 200 ), miniMap ( id miniMapWidget, "
    "bounds ( x 0, y 0, width 200, height 200 ), font default_small, myCircle ( color \"#FFD020FF\" ), "
    "otherCircle ( color \"#E0E0E0FF\" ) ) )";

void BM_MiniMapGpu(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or no course");
        return;
    }
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    RegisterClass<MiniMapWidget>(classes, "miniMap");
    SetWidgetFactoryMap(&classes);
    {
        ui_test::FontResources fonts("bench_hud_gpu");
        ui_test::UiHooks hooks;
        hooks.SetScreen(1024, 768);
        CreateGameSession(nullptr, 0);
        WindowManager& windows = *hooks.GetWindowManager();
        DataNode* node = hooks.Load(kMapWindow)->FirstChild();
        auto* window = dynamic_cast<WindowWidget*>(CreateWidget(node->Name()));
        if (!window || !windows.LoadTopLevelWindow(node, window)) {
            state.SkipWithError("the mini-map window did not load");
            delete window;
            DestroyGameSession();
            SetWidgetFactoryMap(nullptr);
            return;
        }
        windows.OpenWindow(window);
        auto* map = dynamic_cast<MiniMapWidget*>(windows.FindWidget("miniMapWidget"));
        map->SetCourse(*shared->course);
        if (map->GetMapBounds() == BoundingBox::Empty())
            state.SkipWithError("the course has no mini-map mesh");
        for (int slot = 0; slot < kRacers; ++slot)
            map->SetMarker(slot, slot);
        map->SetSelectedSlot(0);
        windows.Draw();
        DrawTimer timer(shared->timerQuery);
        ui_test::GlRecorder recorder(ui_test::GlRecorder::Mode::Forward);
        std::uint64_t calls = 0, draws = 0;
        long quads = 0;
        int frame = 0;
        TakeUiBatchCounts();
        // The others on a ring round the followed car at its middle, well inside what the
        // closest zoom shows (four tenths of the map's half size), each heading its own way.
        const BoundingBox bounds = map->GetMapBounds();
        const Vector3 middle = bounds.Center();
        const float ring = 0.4f * 0.5f * std::min(bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y) * 0.6f;
        for (auto _ : state) {
            ++frame;
            for (int slot = 0; slot < kRacers; ++slot) {
                const float angle = float(slot) * 0.5236f + float(frame % 10) * 0.01f;
                const Vector3 place =
                    slot == 0 ? middle : middle + Vector3(ring * std::cos(angle), ring * std::sin(angle), 0.0f);
                map->SetMarkerPose(slot, place, Vector3(std::cos(angle * 3.0f), std::sin(angle * 3.0f), 0.0f));
            }
            recorder.ResetCount();
            timer.Time([&] {
                BeginUiBatch();
                // At the widget's place on the screen, as its window draws it: its clip is there.
                float x = 0.0f, y = 0.0f;
                map->LocalToScreen(x, y);
                gl.PushMatrix();
                gl.Translatef(x, y, 0.0f);
                map->DrawContent();
                gl.PopMatrix();
                EndUiBatch();
            });
            calls += recorder.CallCount();
            draws += recorder.CallCountOf("DrawArrays") + recorder.CallCountOf("Begin");
            quads += TakeUiBatchCounts().quads;
        }
        timer.Report(state);
        const double frames = double(std::max(frame, 1));
        state.counters["gl_calls"] = double(calls) / frames;
        state.counters["draws"] = double(draws) / frames;
        state.counters["quads"] = double(quads) / frames;
        windows.Clear();
        DestroyGameSession();
    }
    SetWidgetFactoryMap(nullptr);
}
BENCHMARK(BM_MiniMapGpu)->Unit(benchmark::kMicrosecond);

void BM_RoomMirrorGpu(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or no course");
        return;
    }
    // The mini-map's fonts took the resource manager for their own folder.
    CreateResourceManager(GameRunPath("/Resource"));
    const std::vector<std::string>& meshes = shared->course->GetRoomMirrorMeshes();
    Node* core = meshes.empty() ? nullptr : LoadNode(meshes.front().c_str());
    Node* body = LoadNode("Car/Sample/body.nod");
    const Locator* grid = core ? core->FindLocator("Grid01") : nullptr;
    if (!core || !body || !grid) {
        state.SkipWithError("no course mirror mesh, grid locator or car body");
        if (core)
            core->Release();
        if (body)
            body->Release();
        return;
    }
    // The eye above the pole position, looking back along the grid; the cars behind it.
    const Vector3 pole = grid->transform.GetTranslation();
    const Vector3 ahead = grid->transform.TransformVector(Vector3(0.0f, 1.0f, 0.0f)).Normalized();
    const Vector3 side(ahead.y, -ahead.x, 0.0f);
    Camera* camera = new Camera(pole + Vector3(0.0f, 0.0f, 1.2f), ahead * -1.0f, Vector3(0.0f, 0.0f, 1.0f),
                                Matrix4::Identity());
    {
        RoomMirror mirror(camera);
        LoadRoomMirrorFiles(mirror, "Car/Sample/roomMirrorMask.nod", "Car/Sample/roomMirrorFrame.nod", meshes, {});
        mirror.Layout(1024, 768, 1024.0f, 768.0f);
        mirror.SetEnabled(true);
        const float yaw = std::atan2(-ahead.x, ahead.y);
        const Quaternion heading = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), yaw);
        for (int slot = 1; slot < kRacers; ++slot)
            mirror.SetCar(slot, body, pole - ahead * (8.0f * float((slot + 1) / 2)) + side * (slot % 2 ? 2.5f : -2.5f),
                          heading);
        mirror.SetOwnSlot(0);
        if (!mirror.IsEnabled())
            state.SkipWithError("the mirror has no glass");
        DrawTimer timer(shared->timerQuery);
        for (auto _ : state)
            timer.Time([&] { mirror.Draw(); });
        timer.Report(state);
        state.counters["cars"] = double(kRacers - 1);
    }
    camera->Release();
    core->Release();
    body->Release();
}
BENCHMARK(BM_RoomMirrorGpu)->Unit(benchmark::kMicrosecond);

// The game's resources and data again, where a benchmark before put fonts of its own in their
// place for its time (the mini-map's), and took them away with it.
void ReopenGameData()
{
    if (GetDataRoot() && GetDataRoot()->FindPath("dashboard.dashboard01"))
        return;
    DestroyDataRoot();
    DestroyResourceManager();
    CreateResourceManager((std::string(GameRunDir()) + "/Resource").c_str());
    CreateDataRoot((std::string(GameRunDir()) + "/Resource/Data").c_str());
}

void BM_DashboardGpu(benchmark::State& state)
{
    Shared* shared = Prepare();
    ReopenGameData();
    DataNode* node = GetDataRoot() ? GetDataRoot()->FindPath("dashboard.dashboard01") : nullptr;
    if (!shared || !node) {
        state.SkipWithError("no GL device or no dashboard data");
        return;
    }
    const int detail = int(state.range(0));
    SetOption(kOptionGraphicDetail, detail);
    Dashboard dashboard;
    DashboardConfig config;
    config.Load(node);
    config.SetRanges(72.9f, 72.9f, 6900.0f, 6500.0f);
    dashboard.Create(config);
    SetOption(kOptionGraphicDetail, 0);
    // Both dials at the race display's place, over the screen's lower right, blended.
    gl.Viewport(0, 0, 1024, 768);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0.0, 1024.0, 0.0, 768.0, -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Translatef(504.0f, 0.0f, 0.0f);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    dashboard.Layout(512.0f, 240.0f, 768.0f);
    DashboardReading reading;
    reading.hasCar = true;
    reading.gear = 3;
    GLuint query = 0;
    if (shared->timerQuery)
        gl.GenQueriesARB(1, &query);
    double covered = 0.0;
    std::uint64_t frames = 0;
    DrawTimer timer(false);
    for (auto _ : state) {
        reading.speed = float(frames % 70);
        reading.engineSpeed = float(frames % 700);
        dashboard.SetReadings(reading);
        timer.Time([&] {
            if (query)
                gl.BeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
            dashboard.Draw();
            if (query)
                gl.EndQueryARB(GL_SAMPLES_PASSED_ARB);
        });
        if (query) {
            GLuint samples = 0;
            gl.GetQueryObjectuivARB(query, kQueryResult, &samples);
            covered += double(samples);
        }
        ++frames;
    }
    timer.Report(state);
    state.counters["pixels"] = frames ? covered / double(frames) : 0.0;
    if (query)
        gl.DeleteQueriesARB(1, &query);
    gl.Disable(GL_BLEND);
    gl.LoadIdentity();
    dashboard.ReleaseTextures();
}
BENCHMARK(BM_DashboardGpu)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
