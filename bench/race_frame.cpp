// What a race frame costs to show: eight sample cars with their pictures racing on
// "course.harbourLoop" as the build makes it, drawn at 1024 x 768 by the scene environment (SDL's
// offscreen driver on Mesa; llvmpipe on LP_NUM_THREADS threads, 2 unless set), the race run on
// for 20 s before the timing so that the cars are spread round the lap.
//
// BM_RaceFrame/<feature>: one frame, one feature added at a time: the cars' drawn state, the
// world pass, the filters, glFinish (the race itself is not stepped: the cars stand where the
// 20 s left them, their looks are brought up to date every frame):
//   0 course and cars (no car looks updated), 1 + the car looks updated (wheels, lights,
//   particles stepped, skid marks placed), 2 + skid marks with full rings on every wheel, 3 +
//   full particle pools on every car (kept full), 4 + a shadow under every car, 5 + the cube map
//   round the viewed car at reflection level 1 (2 faces a frame) and 6 at level 3 (6 faces; 7
//   and 8 keep it), 7 + motion blur, 8 + screen glow, 9 the defaults together (looks, skid
//   marks, the viewed car's shadow, reflection level 1, no blur, no glow), 10 the defaults and
//   the room mirror as the race draws it over the frame (the sample car's glass and frame, the
//   course's mirror meshes by "roomMirrorDetail", the sky and the other cars seen back from the
//   first car's driver; below the highest "roomMirrorDetail" the cars in it are their
//   low-detail stand-ins, as the race shows them), 11 the defaults with every car's particle
//   pools kept full (what a
//   pile-up or a long burnout throws up). Name tags and the rest of the display are the race
//   scene's and are not drawn here.
// The detail options come from the environment: BENCH_DETAIL=<n> sets "graphicDetail" and
// "roomMirrorDetail" to n before the course loads (1 and 1 unless set, the defaults), and
// BENCH_PICTURES=<folder> writes each case's first frame there as
// "race_frame_<case>_detail<n>.png" (the same frame at each level, for the eye).
// Counters: "median_ms" the middle frame (steadier than the mean on a busy machine), "p95_ms"
// the 95th percentile of the frame, "looks_ms" the mean of the car looks'
// update alone (feature 1 on), "process_cpu_ms" the CPU of every thread of the process per frame
// (llvmpipe shades on threads of its own), "allocations_per_frame" the heap allocations of the
// drawing thread through new, "draws_per_frame" and "triangles_per_frame" what the meshes sent
// to the GL (counts that a busy machine does not move).
//
// RACE_FRAME_RUN_DIR=<run directory> reads another build's "Resource/" instead of this build's:
// two sets of cars or courses timed by the same program, run after run.
//
// BM_GroundOrder/<n>: the defaults' frame (case 9) paired in one process (bench/Paired.h): the
// course's materials with the draw orders the data gives them (ours: the walls, road and kerbs
// after the cars, stands and boards standing on them, the grass after the road) against, for
// n = 0, the walls, road and kerbs at order 0 among the cars (the grass still after them) and,
// for n = 1,
// every material at order 0 (by programs and names alone: the grass before the road). Run with
// LP_NUM_THREADS=0 the shading is on the timed thread, so the CPU ratio holds all of the work.
//
// BM_MirrorCars: the room mirror alone over the defaults' frame (case 10's mirror), paired in one
// process: the cars in it as their low-detail stand-ins against their full pictures, whatever
// BENCH_DETAIL says; counters "ours_draws" and "reference_draws" the draws of each mirror.
//
// BM_MirrorCourse: the room mirror alone over the defaults' frame (case 10's mirror, its cars by
// BENCH_DETAIL as the race shows them), paired in one process: the course in the mirror's pieces
// against the course as its files cut it; counters "ours_draws", "ours_triangles",
// "reference_draws" and "reference_triangles", what each mirror sent to the GL.
//
// BM_MirrorSky: the room mirror alone over the defaults' frame (case 10's mirror, its cars by
// BENCH_DETAIL as the race shows them), paired in one process: the mirror with the course's sky
// in it against the same mirror without the sky (what the sky's dome and cloud layer cost the
// mirror's small rectangle); counters as BM_MirrorCourse's.
//
// BM_CarParticles: 8 cars' full pools (32,000 particles) stepped by 16 ms and built into their
// sprite groups under a view matrix: the particles' share of the looks, on the CPU alone.

#include "game/RaceCarViews.h"
#include "game/RaceSim.h"
#include "tests/support/TestPaths.h"

#include "bench/AllocationCount.h"
#include "bench/Paired.h"
#include "bench/support/GameResources.h"
#include "car/Car.h"
#include "car/looks/CarParticles.h"
#include "car/looks/SkidMarks.h"
#include "core/DataRoot.h"
#include "core/EffectsRandom.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "core/OptionCatalogue.h"
#include "device/Screenshot.h"
#include "game/CarReflectionMaps.h"
#include "game/RaceRoomMirror.h"
#include "game/RoomMirror.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/Entity.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr std::int32_t kViewport[4] = {0, kHeight, kWidth, 0};
constexpr int kCars = 8;
constexpr int kSampleCar = 101;

enum Feature {
    kCourseAndCars,
    kCarLooks,
    kSkidRings,
    kFullPools,
    kShadowsForAll,
    kReflection1,
    kReflection3,
    kMotionBlur,
    kGlow,
    kDefaults,
    kDefaultsMirror,
    kDefaultsFullPools,
    kFeatureCount,
};

// The detail level of the run ("graphicDetail" and "roomMirrorDetail"), from BENCH_DETAIL.
int DetailLevel()
{
    const char* value = std::getenv("BENCH_DETAIL");
    return value && *value ? std::atoi(value) : 1;
}

struct Shared {
    RenderDevice* device = nullptr;
    std::unique_ptr<Course> course;
    AnimationManager animations;
};

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->device ? shared : nullptr;
    shared = new Shared;
    SetOption(kOptionGraphicDetail, DetailLevel());
    SetOption(kOptionRoomMirrorDetail, DetailLevel());
    // RACE_FRAME_RUN_DIR names another run directory (another build's resources, to time two
    // sets of cars or courses side by side with the same program).
    const char* other = std::getenv("RACE_FRAME_RUN_DIR");
    shared->device = OpenGameResources(kWidth, kHeight, kBenchRace, other && other[0] ? other : GameRunDir());
    if (!shared->device)
        return nullptr;
    LoadParticleSettings();
    shared->course.reset(CreateCourse("course.harbourLoop"));
    return shared->course ? shared : nullptr;
}

// The race of one benchmark run, with its world, light and chase camera.
class RaceView {
public:
    ~RaceView()
    {
        mirror.reset();
        reflection.reset();
        race.reset();
        if (env)
            SceneEnv::Destroy(env);
    }

    bool Start(Shared& shared)
    {
        env = SceneEnv::Create(0.0f);
        if (!env)
            return false;
        LightDesc desc;
        desc.direction = -Vector3(0.5f, 0.5f, 0.5f).Normalized();
        auto* light = new Light;
        light->SetDesc(desc);
        env->SetLight(light);
        light->Release();
        RaceSimSetup setup;
        setup.courseId = 1;
        setup.course = shared.course.get();
        setup.env = env;
        // The course's fog as the race draws it: over the race views' far distance.
        setup.fogFarDistance = 400.0f + 600.0f * GetOption(kOptionRacingViewRange);
        setup.animations = &shared.animations;
        setup.localSlot = -1;
        setup.viewSlot = 0;
        for (int slot = 0; slot < kCars; ++slot) {
            RaceSimRacer racer;
            racer.slot = slot;
            racer.carId = kSampleCar;
            setup.racers.push_back(racer);
        }
        // The drivers' choices (lines, launches) come from the game's generator: seeded, every run
        // and every case leaves the cars where the others did.
        GlobalRandom().Seed(1);
        EffectsRandom().Seed(1);
        race = RaceSim::Create();
        if (!race->Start(setup))
            return false;
        race->SetRaceStart(0);
        for (int t = 0; t < 20000; t += 20) {
            race->Simulate(20);
            race->UpdateCars(20);
        }
        camera = RefPtr<Camera>::Adopt(new Camera(Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f),
                                                  Matrix4::Perspective(0.785f, 4.0f / 3.0f, 0.1f, 700.0f)));
        // Behind and above the first car, looking along it.
        Vector3 position, velocity;
        Quaternion orientation;
        if (!GetCarFrame(race->GetCar(0), position, orientation, velocity))
            return false;
        const Vector3 forward = orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
        camera->SetPosition(position - forward * 7.0f + Vector3(0.0f, 0.0f, 2.2f));
        camera->SetDirection((position + forward * 6.0f - camera->GetPosition()).Normalized());
        return true;
    }

    bool Configure(Feature feature, Shared& shared)
    {
        const bool defaults = feature >= kDefaults;
        Entity* course = race->GetTrack()->GetCourseEntity();
        const int shadowLevel = defaults ? 1 : feature >= kShadowsForAll ? 2 : 0;
        SetupRaceCarLooks(*race, 0, shadowLevel, course ? course->GetSceneNode() : nullptr);
        updateLooks = feature >= kCarLooks;
        fullPools = (feature >= kFullPools && !defaults) || feature == kDefaultsFullPools;
        if (feature >= kSkidRings) {
            // Full rings: 260 cross-sections a wheel, 0.3 m apart, a gap every 40.
            for (int i = 0; i < kCars; ++i) {
                Car* car = race->GetCar(i);
                Vector3 position, velocity;
                Quaternion orientation;
                if (!GetCarFrame(car, position, orientation, velocity))
                    continue;
                for (int w = 0; w < 4; ++w) {
                    SkidMarks* marks = car->GetSkidMarks(w);
                    for (int p = 0; marks && p < SkidMarks::kRingSize + 4; ++p)
                        marks->AddPoint(position + orientation.RotateVector(Vector3(0.0f, -0.3f * float(p), 0.0f)),
                                        orientation, p % 40 != 39);
                }
            }
        }
        if (fullPools)
            for (int kind = 0; kind < kParticleKindCount; ++kind)
                SetSurfaceParticleRatio(kSurfaceSand, kind, 1.0f);
        reflectionLevel = defaults || feature == kReflection1 ? 1 : feature >= kReflection3 ? 3 : 0;
        reflection = CreateCarReflection(env, reflectionLevel);
        if (reflection)
            SetCarReflection(race->GetCar(0), reflection->GetTexture());
        blur = !defaults && feature >= kMotionBlur;
        glow = !defaults && feature >= kGlow;
        if (blur || glow)
            env->ResizeScreenFilters(kViewport);
        if (feature == kDefaultsMirror)
            return AddMirror(shared, mirror, mirrorCamera, RoomMirror::UsesLowDetailCars(DetailLevel()));
        return true;
    }

    // A room mirror of the race: the sample car's glass and frame, the course's mirror meshes
    // and sky (unless sky is false), every car put into it (as the race does at load, the
    // stand-ins made then), the eye at the first car's driver.
    bool AddMirror(Shared& shared, std::unique_ptr<RoomMirror>& made, RefPtr<Camera>& camera, bool lowDetailCars,
                   float coursePieceCell = RoomMirror::kCoursePieceCell, bool sky = true)
    {
        made = CreateRoomMirror(camera, env);
        made->SetLowDetailCars(lowDetailCars);
        made->SetCoursePieceCell(coursePieceCell);
        static const std::vector<Node*> kNoSky;
        const CourseTrack* track = race->GetTrack();
        if (!LoadCarRoomMirror(*made, race->GetCar(0), shared.course->GetRoomMirrorMeshes(),
                               track && sky ? track->GetSkyNodes() : kNoSky))
            return false;
        made->Layout(kWidth, kHeight, float(kWidth), float(kHeight));
        made->SetOwnSlot(0);
        made->SetEnabled(true);
        for (int slot = 0; slot < kCars; ++slot)
            SetRoomMirrorCar(*made, slot, race->GetCar(slot));
        return made->IsEnabled();
    }

    void DrawMirror(RoomMirror& shown, Camera* camera)
    {
        if (!PlaceRoomMirrorCamera(camera, race->GetCar(0)))
            return;
        for (int slot = 0; slot < kCars; ++slot)
            SetRoomMirrorCar(shown, slot, race->GetCar(slot));
        // Over the frame, in the interface's projection, as the race draws it.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(Matrix4::Ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -1.0f, 1.0f).m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        shown.Draw();
    }

    bool Frame(double& looksMs)
    {
        if (updateLooks) {
            const auto start = std::chrono::steady_clock::now();
            if (fullPools) {
                // Kept full: what the frame's step let fade is thrown up again, on the road
                // behind each car (between the first car and the chase camera).
                for (int i = 0; i < kCars; ++i) {
                    Car* car = race->GetCar(i);
                    Vector3 position, velocity;
                    Quaternion orientation;
                    if (car && car->GetParticles() && GetCarFrame(car, position, orientation, velocity))
                        car->GetParticles()->Emit(kSurfaceSand,
                                                  position + orientation.RotateVector(Vector3(0.0f, -3.0f, -0.3f)),
                                                  CarParticles::kPoolSize, velocity, Vector3());
                }
            }
            race->UpdateCars(16);
            looksMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        if (reflection) {
            Vector3 position, velocity;
            Quaternion orientation;
            GetCarFrame(race->GetCar(0), position, orientation, velocity);
            reflection->SetPosition(position + Vector3(0.0f, 0.0f, 0.35f));
            reflection->Update();
        }
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        env->Submit(*camera);
        env->Draw(*camera, kViewport);
        if (blur)
            env->ApplyMotionBlur(*camera, kViewport, Vector3(0.0f, 0.0f, -0.4f), 0.8f, 0);
        if (glow)
            env->ApplyScreenGlow(camera.Get(), kViewport);
        if (mirror)
            DrawMirror(*mirror, mirrorCamera.Get());
        gl.Finish();
        return gl.GetError() == GL_NO_ERROR;
    }

    SceneEnv* env = nullptr;
    std::unique_ptr<RaceSim> race;
    RefPtr<Camera> camera;
    std::unique_ptr<EnvironmentMap> reflection;
    RefPtr<Camera> mirrorCamera;
    std::unique_ptr<RoomMirror> mirror;
    int reflectionLevel = 0;
    bool updateLooks = false;
    bool fullPools = false;
    bool blur = false;
    bool glow = false;
};

void BM_RaceFrame(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or course");
        return;
    }
    RaceView view;
    if (!view.Start(*shared)) {
        state.SkipWithError("the race could not start");
        return;
    }
    if (!view.Configure(static_cast<Feature>(state.range(0)), *shared)) {
        state.SkipWithError("the room mirror could not be set up");
        return;
    }
    double looksMs = 0.0;
    view.Frame(looksMs);   // the first frame makes the caches
    if (const char* folder = std::getenv("BENCH_PICTURES")) {
        std::vector<std::uint8_t> rgba;
        const std::string file = std::string(folder) + "/race_frame_" + std::to_string(state.range(0)) + "_detail" +
                                 std::to_string(DetailLevel()) + ".png";
        if (ReadFramebufferRgba(0, 0, kWidth, kHeight, rgba))
            WriteRgbaPngFile(file.c_str(), kWidth, kHeight, rgba.data());
    }
    looksMs = 0.0;
    std::vector<double> frames;
    frames.reserve(4096);
    const std::uint64_t allocationsBefore = AllocationCount();
    const FrameStats statsBefore = shared->device->CurrentFrameStats();
    const std::clock_t cpuBefore = std::clock();
    bool ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ok = view.Frame(looksMs) && ok;
        if (frames.size() < frames.capacity())
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double count = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["allocations_per_frame"] = double(AllocationCount() - allocationsBefore) / count;
    state.counters["process_cpu_ms"] = 1000.0 * double(std::clock() - cpuBefore) / CLOCKS_PER_SEC / count;
    state.counters["looks_ms"] = looksMs / count;
    // What the frame sent to the GL: the same on a quiet machine and a busy one.
    const FrameStats& statsAfter = shared->device->CurrentFrameStats();
    state.counters["draws_per_frame"] = double(statsAfter.drawCalls - statsBefore.drawCalls) / count;
    state.counters["triangles_per_frame"] = double(statsAfter.triangles - statsBefore.triangles) / count;
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        state.counters["p95_ms"] = frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
        state.counters["median_ms"] = frames[frames.size() / 2];
    }
    if (!ok)
        state.SkipWithError("GL error");
}
BENCHMARK(BM_RaceFrame)->DenseRange(kCourseAndCars, kFeatureCount - 1)->Unit(benchmark::kMillisecond)->MinTime(2.0)
    ->UseRealTime();

// The distinct materials of node's subtree.
void CollectMaterials(Node& node, std::vector<Material*>& found)
{
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        Material* material = node.GetMesh(i)->GetMaterial();
        if (material && std::find(found.begin(), found.end(), material) == found.end())
            found.push_back(material);
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (Node* child = node.GetChild(i))
            CollectMaterials(*child, found);
}

void BM_GroundOrder(benchmark::State& state)
{
    Shared* shared = Prepare();
    RaceView view;
    if (!shared || !view.Start(*shared) || !view.Configure(kDefaults, *shared)) {
        state.SkipWithError("no GL device, course or race");
        return;
    }
    std::vector<Material*> materials;
    if (Entity* course = view.race->GetTrack()->GetCourseEntity(); course && course->GetSceneNode())
        CollectMaterials(*course->GetSceneNode(), materials);
    std::vector<int> dataOrders;
    for (Material* material : materials)
        dataOrders.push_back(material->GetDrawOrder());
    const bool allZero = state.range(0) == 1;
    auto setOrders = [&](bool fromData) {
        for (std::size_t i = 0; i < materials.size(); ++i)
            materials[i]->SetDrawOrder(fromData || (!allZero && dataOrders[i] != 1) ? dataOrders[i] : 0);
    };
    double looksMs = 0.0;
    view.Frame(looksMs);
    RunPaired(
        state, [&] { setOrders(true); view.Frame(looksMs); }, [&] { setOrders(false); view.Frame(looksMs); });
    setOrders(true);
}
BENCHMARK(BM_GroundOrder)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_MirrorCars(benchmark::State& state)
{
    Shared* shared = Prepare();
    RaceView view;
    std::unique_ptr<RoomMirror> full;
    RefPtr<Camera> fullCamera;
    if (!shared || !view.Start(*shared) || !view.Configure(kDefaults, *shared) ||
        !view.AddMirror(*shared, view.mirror, view.mirrorCamera, true) ||
        !view.AddMirror(*shared, full, fullCamera, false)) {
        state.SkipWithError("no GL device, course, race or mirror");
        return;
    }
    // The frame under the mirrors once; each call then draws a mirror over it.
    std::unique_ptr<RoomMirror> low = std::move(view.mirror);
    double looksMs = 0.0;
    view.Frame(looksMs);
    std::uint64_t draws[2] = {};
    std::uint64_t calls[2] = {};
    const auto drawMirror = [&](int which, RoomMirror& shown, Camera* camera) {
        const std::uint32_t before = shared->device->CurrentFrameStats().drawCalls;
        view.DrawMirror(shown, camera);
        gl.Finish();
        draws[which] += shared->device->CurrentFrameStats().drawCalls - before;
        ++calls[which];
    };
    RunPaired(
        state, [&] { drawMirror(0, *low, view.mirrorCamera.Get()); }, [&] { drawMirror(1, *full, fullCamera.Get()); });
    state.counters["ours_draws"] = calls[0] ? double(draws[0]) / double(calls[0]) : 0.0;
    state.counters["reference_draws"] = calls[1] ? double(draws[1]) / double(calls[1]) : 0.0;
}
BENCHMARK(BM_MirrorCars)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

// Two mirrors over the frame once drawn, paired in one process: each call draws one of them and
// waits for the GL; counters "ours_draws", "ours_triangles", "reference_draws" and
// "reference_triangles", what each mirror sent to the GL.
void RunMirrorPair(benchmark::State& state, Shared& shared, RaceView& view, RoomMirror& ours, Camera* oursCamera,
                   RoomMirror& reference, Camera* referenceCamera)
{
    double looksMs = 0.0;
    view.Frame(looksMs);
    FrameStats sent[2] = {};
    std::uint64_t calls[2] = {};
    const auto drawMirror = [&](int which, RoomMirror& shown, Camera* camera) {
        const FrameStats before = shared.device->CurrentFrameStats();
        view.DrawMirror(shown, camera);
        gl.Finish();
        const FrameStats& after = shared.device->CurrentFrameStats();
        sent[which].drawCalls += after.drawCalls - before.drawCalls;
        sent[which].triangles += after.triangles - before.triangles;
        ++calls[which];
    };
    RunPaired(
        state, [&] { drawMirror(0, ours, oursCamera); }, [&] { drawMirror(1, reference, referenceCamera); });
    const char* names[2] = {"ours", "reference"};
    for (int which = 0; which < 2; ++which) {
        const double count = double(std::max<std::uint64_t>(1, calls[which]));
        state.counters[std::string(names[which]) + "_draws"] = double(sent[which].drawCalls) / count;
        state.counters[std::string(names[which]) + "_triangles"] = double(sent[which].triangles) / count;
    }
}

// The race's own mirror (ours) against a second one over the same frame whose course is cut at
// referenceCell (0: as its files cut it), with or without the sky (reference).
void RunMirrorAgainst(benchmark::State& state, float referenceCell, bool referenceSky)
{
    Shared* shared = Prepare();
    RaceView view;
    std::unique_ptr<RoomMirror> reference;
    RefPtr<Camera> referenceCamera;
    const bool lowDetailCars = RoomMirror::UsesLowDetailCars(DetailLevel());
    if (!shared || !view.Start(*shared) || !view.Configure(kDefaults, *shared) ||
        !view.AddMirror(*shared, view.mirror, view.mirrorCamera, lowDetailCars) ||
        !view.AddMirror(*shared, reference, referenceCamera, lowDetailCars, referenceCell, referenceSky)) {
        state.SkipWithError("no GL device, course, race or mirror");
        return;
    }
    std::unique_ptr<RoomMirror> ours = std::move(view.mirror);
    RunMirrorPair(state, *shared, view, *ours, view.mirrorCamera.Get(), *reference, referenceCamera.Get());
}

void BM_MirrorCourse(benchmark::State& state)
{
    RunMirrorAgainst(state, 0.0f, true);
}
BENCHMARK(BM_MirrorCourse)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_MirrorSky(benchmark::State& state)
{
    RunMirrorAgainst(state, RoomMirror::kCoursePieceCell, false);
}
BENCHMARK(BM_MirrorSky)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_CarParticles(benchmark::State& state)
{
    // Every kind from every wheel: full pools on 8 cars.
    ParticleTypeSettings settings;
    settings.velocity = 1.0f;
    settings.spread = true;
    settings.alphaInitial = 1.0f;
    settings.alphaRate = -0.0001f;
    settings.radiusInitial = 0.3f;
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        SetParticleTypeSettings(kind, settings);
        SetSurfaceParticleRatio(kSurfaceSand, kind, 1.0f);
    }
    GlobalRandom().Seed(5);
    std::vector<std::unique_ptr<CarParticles>> cars;
    std::vector<DrawParticleGroup> groups(std::size_t(kCars) * kParticleKindCount);
    for (int i = 0; i < kCars; ++i) {
        cars.push_back(std::make_unique<CarParticles>());
        cars.back()->Emit(kSurfaceSand, Vector3(float(i) * 5.0f, 0.0f, 0.0f), CarParticles::kPoolSize,
                          Vector3(0.0f, 20.0f, 0.0f), Vector3());
    }
    const Matrix4 view = Matrix4::Translation(Vector3(0.0f, 0.0f, -20.0f));
    const std::uint64_t before = AllocationCount();
    std::int64_t built = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCars; ++i) {
            cars[std::size_t(i)]->Update(0.016f);
            for (int kind = 0; kind < kParticleKindCount; ++kind) {
                const CarParticles::Pool& pool = cars[std::size_t(i)]->GetPool(kind);
                DrawParticleGroup& group = groups[std::size_t(i * kParticleKindCount + kind)];
                group.Build(pool, view, 1, 1.0f, 1.0f, 1.0f);
                built += group.GetSpriteCount();
            }
        }
    }
    const double count = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["particles"] = double(built) / count;
    state.counters["allocations_per_frame"] = double(AllocationCount() - before) / count;
}
BENCHMARK(BM_CarParticles)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
