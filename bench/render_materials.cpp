// What a frame of mesh drawables costs in GL calls and time: 500 drawables sharing 20 standard
// materials, queued, sorted by material and drawn through their materials.
//
//     bench_render_materials                   (SDL's offscreen driver unless SDL_VIDEODRIVER says)
//
// BM_MaterialFrame/1: with shader programs; /0: without (fixed-function lighting and combiners).
// Counters per frame: every GL call of the draw path ("gl calls"), program binds (each a
// glBindProgramARB), program changes as the device counts them, draw calls and texture binds.
// The 20 materials use 10 different program files, so at most 10 pairs change per frame.

#include "render/Camera.h"
#include "render/Image.h"
#include "render/Light.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/Program.h"
#include "render/RenderQueue.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "tests/support/TestPaths.h"

#include "core/DataNode.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"

#include "bench/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDrawables = 500;
// Must stay even, and half of it must equal the number of entries in kMaterialTexts: 22 would make
// eleven slots and leave the last one null for snprintf. With 500 drawables, each material serves
// 25 of them.
constexpr int kMaterialCount = 20;

// Counts the calls of chosen GL entries by name.
std::map<std::string, long> gCalls;

// Only declared, so naming a GlEntryPoints member that is not a function pointer fails to compile
// instead of being left uncounted.
template <auto Member>
struct Hook;

// Takes the signature apart from the member pointer, so one template fits every entry whatever its
// arguments. Each entry makes its own instantiation with its own statics; Call has to be a plain
// function to fit in the table and could not carry the saved pointer or the name otherwise.
template <class R, class... Args, R (*GlEntryPoints::*Member)(Args...)>
struct Hook<Member> {
    static inline R (*original)(Args...) = nullptr;
    static inline const char* name = nullptr;
    static R Call(Args... args)
    {
        // Builds a string and searches the map on every watched call, so this cost is part of the
        // measured frame time.
        ++gCalls[name];
        return original(args...);
    }
    // Saves the table's present pointer, then puts Call in its place. The table must hold the real
    // entry at this moment: installing twice in a row would save Call as its own original and
    // recurse without end.
    static void Install(const char* hookName)
    {
        name = hookName;
        original = gl.*Member;
        gl.*Member = &Call;
    }
};

// The key in gCalls is the member's name as written here, such as "BindTexture", without the gl
// prefix; the counters look entries up by that spelling.
#define WATCH(entry) Hook<&GlEntryPoints::entry>::Install(#entry)

// Every GL entry the draw path of queue, drawables, materials, formats and meshes uses.
void WatchDrawPath()
{
    WATCH(ActiveTextureARB);
    WATCH(BindBufferARB);
    WATCH(BindProgramARB);
    WATCH(BindTexture);
    WATCH(ClientActiveTextureARB);
    WATCH(Disable);
    WATCH(DisableClientState);
    WATCH(DisableVertexAttribArrayARB);
    WATCH(DrawArrays);
    WATCH(DrawElements);
    WATCH(Enable);
    WATCH(EnableClientState);
    WATCH(EnableVertexAttribArrayARB);
    WATCH(LoadMatrixf);
    WATCH(Lightfv);
    WATCH(Materialfv);
    WATCH(MatrixMode);
    WATCH(NormalPointer);
    WATCH(ProgramEnvParameter4fARB);
    WATCH(TexCoordPointer);
    WATCH(TexEnvf);
    WATCH(TexEnvfv);
    WATCH(TexEnvi);
    WATCH(VertexAttribPointerARB);
    WATCH(VertexPointer);
}

RenderDevice* device = nullptr;

// The device, its program cache and the resource manager are made once and kept for later runs.
// After a failure the pointer stays null, so the next run tries again.
bool OpenDevice()
{
    if (device)
        return true;
    device = OpenBenchDevice<RenderDevice>(512, 512);
    if (!device)
        return false;
    gRenderDevice = device;
    device->CreateProgramCache();
    const std::string resources = std::string(GameSourceDir()) + "/Asset";
    CreateResourceManager(resources.c_str());
    return true;
}

// The materials' texts: 10 program files, two materials each with their own textures.
const char* const kMaterialTexts[kMaterialCount / 2] = {
    "diffuse texture map t%d",
    "diffuse ( texture ( map t%d ), color ( r 0.8, g 0.6, b 0.4 ) )",
    "diffuse color ( r 0.%d )",
    "diffuse texture map t%d, specular color ( r 1, g 1, b 1 )",
    "prt vertex, diffuse texture map t%d",
    "prt texture, diffuse texture map t%d",
    "reflect 0.3, diffuse texture map t%d",
    "reflect 0.3, diffuse color ( b 0.%d ), specular color ( r 1 )",
    "diffuse texture ( map t%d, translate ( x time ) ), emissive color ( r 0.2 )",
    "prt noShade, diffuse ( texture ( map t%d ), color ( g 1 ) )",
};

// The scene of one run. The constructor builds everything, so Draw only sets state, fills the
// queue and flushes it.
struct Frame {
    std::vector<Texture*> textures;
    std::vector<Material*> materials;
    Mesh* mesh = nullptr;
    std::vector<std::unique_ptr<MeshDrawable>> drawables;
    std::vector<Matrix4> matrices;
    Camera* camera = nullptr;
    Light light;
    RenderQueue queue;

    Frame()
    {
        for (int i = 0; i < kMaterialCount; ++i) {
            Image image;
            image.Init(16, 16, 1, 1, IF_RGBA);
            // The product wraps at 256, and the factor differs per texture, so the pictures
            // differ: byte 100 of texture 0 is 300, stored as 44.
            for (int b = 0; b < 16 * 16 * 4; ++b)
                image.GetLevelData(0)[b] = static_cast<std::uint8_t>(b * (i + 3));
            auto* texture = new Texture;
            texture->SetImage("bench", &image.info, false);
            textures.push_back(texture);
            // The names t0 to t19 are the ones the material texts refer to, so the textures are
            // registered before any material is loaded.
            device->RegisterTexture(("t" + std::to_string(i)).c_str(), texture);
        }
        for (int i = 0; i < kMaterialCount; ++i) {
            char text[256];
            // Material 12 takes text 2 and becomes "diffuse color ( r 0.12 )", while material 2
            // gets 0.2 from the same text.
            std::snprintf(text, sizeof text, kMaterialTexts[i % (kMaterialCount / 2)], i);
            DataNode root("__none__");
            root.ParseText((std::string("material ( ") + text + " )").c_str());
            auto* material = new StandardMaterial;
            material->Load(root.FirstChild());
            materials.push_back(material);
        }
        mesh = new Mesh;
        MakeCubeMesh(*mesh);
        camera = new Camera(Vector3(0, -40, 10), Vector3(0, 1, -0.2f), Vector3(0, 0, 1),
                            Matrix4::Perspective(1.0f, 1.0f, 0.5f, 500.0f));
        for (int i = 0; i < kDrawables; ++i) {
            auto drawable = std::make_unique<MeshDrawable>();
            drawable->SetMesh(mesh);
            // Neighbouring drawables get different materials, so the queue receives them unsorted
            // and its sort by material has real work to do.
            drawable->SetMaterial(materials[i % kMaterialCount]);
            drawables.push_back(std::move(drawable));
            // A grid of 25 columns and 20 rows, 2.5 units apart. Drawable 30 is in column 5, row
            // 1: x = (5 - 12) * 2.5 = -17.5 and y = 2.5.
            const Matrix4 world = Matrix4::Translation(Vector3(static_cast<float>(i % 25 - 12) * 2.5f,
                                                               static_cast<float>(i / 25) * 2.5f, 0.0f));
            // View times world, worked out once because the camera never moves; Draw passes
            // pointers into this vector, which is not resized afterwards.
            matrices.push_back(Matrix4::MultiplyAffine(camera->GetViewMatrix(), world));
        }
        light.SetDesc(LightDesc());
    }
    ~Frame()
    {
        // The drawables go first, since they were given the mesh and the materials. The texture
        // names are then withdrawn before the textures themselves are released.
        drawables.clear();
        mesh->Release();
        for (Material* m : materials)
            m->Release();
        for (int i = 0; i < kMaterialCount; ++i)
            device->RegisterTexture(("t" + std::to_string(i)).c_str(), nullptr);
        for (Texture* t : textures)
            t->Release();
        camera->Release();
        device->GetTextureCache().Clear();
    }

    void Draw()
    {
        gl.Viewport(0, 0, 512, 512);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        // GL transforms a light's position by the modelview matrix current when it is set, so the
        // view matrix is loaded before the light is applied.
        gl.LoadMatrixf(camera->GetViewMatrix().m);
        light.Enable();
        light.Apply(*camera);
        queue.SetCamera(camera);
        queue.Reset();
        for (int i = 0; i < kDrawables; ++i) {
            Material* material = drawables[i]->GetMaterial();
            // Element 14 is the z translation of the view-space matrix, which gives the drawable's
            // depth before the camera.
            queue.Add(material->GetLayer(), drawables[i].get(), matrices[i].m, material, matrices[i].m[14]);
        }
        queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
    }
};

void BM_MaterialFrame(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    // Set before the capabilities are checked. That check also renews the GL entry points, so it
    // has to come before WatchDrawPath or the hooks would be lost.
    device->GetDisplaySettings().useShaders = state.range(0) != 0;
    device->CheckCapabilities();
    device->ResetTextureUnits();
    VertexFormat::ResetArrays();
    // A program bound by an earlier run with shaders must not stay in force over the
    // fixed-function drawing.
    if (!device->GetDisplaySettings().useShaders) {
        device->GetProgramCache()->Unbind();
    }
    WatchDrawPath();
    {
        Frame frame;
        frame.Draw();  // the first frame compiles what it needs
        gl.Finish();
        // Drops the calls made by building the scene and by the first frame, so the totals divided
        // below belong to the timed frames alone.
        gCalls.clear();
        // Closes the first frame in the device's own statistics too, keeping its draws out of the
        // first timed frame.
        device->CountFrame(device->GetTimeMs());
        for (auto _ : state) {
            frame.Draw();
            gl.Finish();
            device->CountFrame(device->GetTimeMs());
        }
        const double frames = static_cast<double>(state.iterations());
        long total = 0;
        for (const auto& entry : gCalls)
            total += entry.second;
        state.counters["gl calls"] = static_cast<double>(total) / frames;
        state.counters["program binds"] = static_cast<double>(gCalls["BindProgramARB"]) / frames;
        // The device's statistics already describe a single frame, so these two are not divided by
        // the iterations as the gCalls totals are.
        state.counters["program changes"] = device->GetFrameStats().programChanges;
        state.counters["draw calls"] = device->GetFrameStats().drawCalls;
        state.counters["texture binds"] = static_cast<double>(gCalls["BindTexture"]) / frames;
    }
    // Needed before the next run installs its hooks again, as they would otherwise save themselves
    // as the originals. The scene is destroyed by then, its last GL calls still passing through
    // the hooks.
    device->CheckCapabilities();  // takes the unwatched entry points back
}
BENCHMARK(BM_MaterialFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
