// Loading the car's picture on the GL test device: the sample car's data with a body and a tyre
// written by the test (a 4.4 x 1.8 x 1.3 m body with its wheel locators at wheelbase 2.6 m and
// tracks 1.5 m, a tyre of radius 0.3 m) and a 256 x 256 car texture; the parts the test does not
// write stand in as placeholders. The geometry measured, a missing clutch refused, the look
// copies, and giving everything back.

#include "CarTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "tools/carsupport/SampleCar.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "device/SoundFile.h"
#include "platform/AudioDevice.h"
#include "car/PartCatalogue.h"
#include "render/EffectSystem.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/Material.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/Camera.h"
#include "render/RenderQueue.h"
#include "tests/render/RenderTestSupport.h"
#include "CarPictureReadBack.h"
#include "tools/coursegen/VrtWriter.h"
#include "car/ClientSimulator.h"
#include "tools/carsupport/FlatRoad.h"
#include "car/looks/CarParticles.h"
#include "world/ContactReport.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"
#include "car/looks/CarWheel.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Parts placed in the car texture: the muffler off the 4 x 4 grid, the headlight on it, the
// taillight reaching past the picture's bottom.
constexpr const char* kLayout = "layout\n"
                                "    muffler\n        left 2\n        top 0\n        right 66\n        bottom 64\n"
                                "    headlight\n        left 64\n        top 0\n        right 128\n        bottom 64\n"
                                "    taillight\n        left 0\n        top 200\n        right 64\n        bottom 300\n";

// The engine loops at the rates the pitch mapping assumes, the wind and the gear shift.
constexpr const char* kSoundSpecs =
    "sampleEngine\n    looping true\n    assets\n        Sound/engine.snd\n"
    "sampleEngineLow\n    looping true\n    assets\n        Sound/engineLoop.snd\n"
    "sampleEngineHigh\n    looping true\n    assets\n        Sound/engineLoop.snd\n"
    "ambientWind\n    looping true\n    assets\n        Sound/engine.snd\n"
    "gearShift\n    assets\n        Sound/engine.snd\n";

// A second of a quiet tone, 16-bit mono at rate.
void WriteTone(const char* path, std::uint32_t rate)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<unsigned char> file(SoundFile::kHeaderSize + rate * 2, 0);
    WriteSoundFileHeader(file.data(), rate, 16, 1, rate * 2);
    for (std::uint32_t i = 0; i < rate; ++i) {
        const auto sample = static_cast<short>(3000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / rate));
        std::memcpy(file.data() + SoundFile::kHeaderSize + 2 * i, &sample, 2);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

using Bgra = std::array<std::uint8_t, 4>;
constexpr Bgra kGrey{0x80, 0x80, 0x80, 0xff};
constexpr Bgra kRed{0x00, 0x00, 0xff, 0xff};

void SavePlain(const char* path, int size, const Bgra& colour)
{
    Image picture;
    picture.Init(size, size, 1, 1, IF_RGBA);
    std::uint8_t* p = picture.GetLevelData(0);
    for (int i = 0; i < size * size; ++i)
        std::copy(colour.begin(), colour.end(), p + 4 * i);
    ASSERT_TRUE(picture.info.SaveTex(path));
}

// The pixel at (x, y) of the layout (rows counted from the top) of a picture stored bottom up.
Bgra LayoutPixel(const Image& image, int x, int y)
{
    const int row = image.info.height - 1 - y;
    const std::uint8_t* p = image.GetLevelData(0) + 4 * (row * image.info.width + x);
    return Bgra{p[0], p[1], p[2], p[3]};
}

class CarLoadGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        namespace fs = std::filesystem;
        // The game's data with one file more: the texture layout of these tests' car.
        fs::remove_all("Resource/Data");
        fs::create_directories("Resource/Data");
        // (Not the game's sound specs: these tests write their own in their place.)
        for (const fs::directory_entry& entry : fs::directory_iterator(GameSourcePath("/Asset/Data"))) {
            if (entry.path().filename() != "sound.g")
                fs::create_symlink(entry.path(), fs::path("Resource/Data") / entry.path().filename());
        }
        std::ofstream("Resource/Data/loadTest.g", std::ios::binary) << kLayout;
        std::ofstream("Resource/Data/sound.g", std::ios::binary) << kSoundSpecs;
        WriteTone("Resource/Sound/engine.snd", 22050);
        WriteTone("Resource/Sound/engineLoop.snd", 44100);
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot("Resource/Data");
        // The particle settings of this data, whichever test of the binary made the first particles
        // (one that ran without a data root leaves them empty and marked read).
        LoadParticleSettings();
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
        fs::create_directories("Resource/LoadTest");
        VrtWriter body;
        body.AddBox(body.Material("material.car.body"), Matrix4::Translation(Vector3{0.0f, 0.0f, 0.95f}),
                    Vector3{0.9f, 2.2f, 0.65f});
        const float front = 0.45f * 2.6f;
        const Vector3 wheels[4] = {{-0.75f, front, 0.3f}, {0.75f, front, 0.3f}, {-0.75f, front - 2.6f, 0.3f},
                                   {0.75f, front - 2.6f, 0.3f}};
        const char* names[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};
        for (int i = 0; i < 4; ++i)
            body.AddLocator(names[i], Matrix4::Translation(wheels[i]));
        ASSERT_TRUE(body.Save("Resource/LoadTest/body.vrt"));
        // The same body with three boost locators (a car has room for two flames).
        for (const char* boost : {"loc_boost1", "loc_boost2", "loc_boost3"})
            body.AddLocator(boost, Matrix4::Translation(Vector3{0.3f, -2.2f, 0.4f}));
        ASSERT_TRUE(body.Save("Resource/LoadTest/boostBody.vrt"));
        VrtWriter tyre;
        tyre.AddBox(tyre.Material("material.car.tyre"), Matrix4::Identity(), Vector3{0.1f, 0.3f, 0.3f});
        tyre.AddLocator("loc_fl", Matrix4::Identity());
        tyre.AddLocator("loc_bl", Matrix4::Identity());
        ASSERT_TRUE(tyre.Save("Resource/LoadTest/tyre.vrt"));

        SavePlain("Resource/LoadTest/car.tex", 256, kGrey);
        SavePlain("Resource/LoadTest/red64.tex", 64, kRed);
        SavePlain("Resource/LoadTest/red32.tex", 32, kRed);
    }
    static void TearDownTestSuite()
    {
        DestroyDataRoot();
        IdCatalog::Clear();
        GlTest::TearDownTestSuite();
    }

    static std::unique_ptr<CarPhysicsData> Data()
    {
        auto data = std::make_unique<CarPhysicsData>();
        FillSampleCarPhysicsData(*data);
        CarDataSet& d = data->installed;
        d.bodyMesh.Set("LoadTest/body.vrt");
        d.tireFront.mesh.Set("LoadTest/tyre.vrt");
        d.tireBack.mesh.Set("LoadTest/tyre.vrt");
        d.dynamicTexture.Set("LoadTest/car.tex");
        d.textureLayoutPath.Set("loadTest.layout");
        // Only the parts the tests write: no lamp textures, no hubs.
        d.headlight.texture.Set("");
        d.taillight.texture.Set("");
        d.suspensionFront.hubMesh.Set("");
        d.suspensionBack.hubMesh.Set("");
        return data;
    }
};

TEST_F(CarLoadGlTest, TheSampleCarLoadsAndIsMeasured)
{
    auto data = Data();
    LogCapture log;
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false)) << log.All();
    const CarPhysicsParams& p = *car.GetParams();
    EXPECT_NEAR(p.wheelbase, 2.6f, 1e-3f);
    EXPECT_NEAR(p.frontTrack, 1.5f, 1e-3f);
    EXPECT_NEAR(p.rearTrack, 1.5f, 1e-3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p.tire[i].radius, 0.3f, 1e-3f) << i;
    EXPECT_EQ(car.rating, 228);
    ASSERT_NE(car.GetTexture(), nullptr);
    EXPECT_EQ(car.GetTexture()->GetWidth(), 256);
    EXPECT_NE(car.GetBodyNode(), nullptr);
    EXPECT_EQ(car.FindPartNode("body"), car.GetBodyNode());
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(car.GetWheel(i), nullptr) << i;
    EXPECT_NE(car.GetDriftCounter(), nullptr);
    // The look copies exist and only the car itself shows.
    ASSERT_NE(car.GetGhostCopy(), nullptr);
    ASSERT_NE(car.GetTintCopy(), nullptr);

    // Loaded twice and given back: nothing is left, and nobody but the test holds the car's
    // texture any more.
    ASSERT_TRUE(car.Load(data->installed, true));
    const RefPtr<Texture> texture(car.GetTexture());
    ASSERT_NE(texture.Get(), nullptr);
    car.Unload();
    EXPECT_EQ(texture->RefCount(), 1);
    EXPECT_EQ(car.GetTexture(), nullptr);
    EXPECT_EQ(car.GetParams(), nullptr);
    EXPECT_EQ(car.GetBodyNode(), nullptr);
    EXPECT_EQ(car.GetGhostCopy(), nullptr);
    EXPECT_EQ(car.GetEngineSound(0), nullptr);
}

TEST_F(CarLoadGlTest, WithoutAClutchTheLoadIsRefusedAndTheRatingKept)
{
    auto data = Data();
    Car car;
    car.rating = 777;
    data->installed.clutch.valid = 0;
    LogCapture log;
    EXPECT_FALSE(car.Load(data->installed, false));
    EXPECT_TRUE(log.Has("no valid clutch for sample")) << log.All();
    EXPECT_EQ(car.rating, 777);
    // What was built stays, without the drift counter and the look copies: frames are still safe.
    EXPECT_EQ(car.GetDriftCounter(), nullptr);
    EXPECT_EQ(car.GetGhostCopy(), nullptr);
    CarVisualState state = car.GetLatestState();
    state.effects.smokeFlags[0] = 1;
    state.effects.skidLevels[0] = 3;
    car.PushState(state);
    car.InterpolateState(1.0f);
    car.SetGhostMode(true, 100);
    for (int frame = 0; frame < 5; ++frame) {
        car.OnSimulationStep(5);
        car.Update(16);
    }
    car.SetGhostMode(false, 50);
    car.Update(16);
    car.SetTint(Vector4{1.0f, 0.0f, 0.0f, 1.0f}, Vector4{1.0f, 0.0f, 0.0f, 1.0f});
    car.SetGreyLook();
    car.SetSilhouetteLook();
    car.Update(16);
    EXPECT_EQ(car.GetDriftPoints(), 0.0f);
    car.Unload();
}

TEST_F(CarLoadGlTest, PartTexturesArePaintedIntoTheCarTextureAtTheirPlace)
{
    auto data = Data();
    CarDataSet& d = data->installed;
    // Off the grid: logged, lowered onto it and copied at (0, 0), 64 x 64.
    d.muffler.valid = 1;
    d.muffler.mesh.Set("LoadTest/tyre.vrt");
    d.muffler.texture.Set("LoadTest/red64.tex");
    // A picture of the wrong size: logged and resized to its place.
    d.headlight.texture.Set("LoadTest/red32.tex");
    // Past the picture: refused, nothing written.
    d.taillight.texture.Set("LoadTest/red64.tex");
    LogCapture log;
    Car car;
    ASSERT_TRUE(car.Load(d, false)) << log.All();
    EXPECT_TRUE(log.Has("Texture layout for part 'muffler' (2,0,66,64) must be on 4x4 grid")) << log.All();
    EXPECT_TRUE(log.Has("Texture size for part 'headlight' (32,32) does not match layout (64,64)")) << log.All();
    EXPECT_TRUE(log.Has("Texture layout for part 'taillight' (0,200,64,300) lies outside the car texture (256,256)"))
        << log.All();

    Image image;
    ReadCarPicture(car, image);
    ASSERT_EQ(image.info.width, 256);
    EXPECT_EQ(LayoutPixel(image, 0, 0), kRed);
    EXPECT_EQ(LayoutPixel(image, 63, 63), kRed);
    EXPECT_EQ(LayoutPixel(image, 64, 10), kRed);
    EXPECT_EQ(LayoutPixel(image, 10, 64), kGrey);
    EXPECT_EQ(LayoutPixel(image, 64, 0), kRed);
    EXPECT_EQ(LayoutPixel(image, 127, 63), kRed);
    EXPECT_EQ(LayoutPixel(image, 128, 10), kGrey);
    EXPECT_EQ(LayoutPixel(image, 10, 210), kGrey);
    EXPECT_EQ(LayoutPixel(image, 10, 255), kGrey);

    // Once uploaded the picture is let go: a part painted later is refused, the texture untouched.
    log.Clear();
    EXPECT_FALSE(car.ApplyPartTexture(kPartMuffler, "LoadTest/red64.tex"));
    EXPECT_TRUE(log.Has("Car: the picture of sample is uploaded already; part=muffler")) << log.All();
    Image after;
    ReadCarPicture(car, after);
    EXPECT_EQ(std::memcmp(after.GetLevelData(0), image.GetLevelData(0), image.info.GetDataSize()), 0);
}

TEST_F(CarLoadGlTest, PartsTheLayoutDoesNotPlaceOrWithoutAFileAreRefused)
{
    auto data = Data();
    CarDataSet& d = data->installed;
    d.mirror.valid = 1;
    d.mirror.mesh.Set("LoadTest/tyre.vrt");
    d.mirror.texture.Set("LoadTest/red64.tex");
    d.muffler.valid = 1;
    d.muffler.mesh.Set("LoadTest/tyre.vrt");
    d.muffler.texture.Set("");
    LogCapture log;
    Car car;
    ASSERT_TRUE(car.Load(d, false)) << log.All();
    EXPECT_TRUE(log.Contains("is missing part 'mirror'")) << log.All();
    EXPECT_TRUE(log.Has("No texture for part muffler")) << log.All();
    Image image;
    ReadCarPicture(car, image);
    EXPECT_EQ(LayoutPixel(image, 10, 10), kGrey);
}

TEST_F(CarLoadGlTest, GhostOpacityReusesTheCopysMaterials)
{
    auto data = Data();
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false));
    Node* ghost = car.GetGhostCopy();
    ASSERT_NE(ghost, nullptr);
    // The first mesh of the copy's tree.
    std::vector<Node*> open{ghost};
    MeshDrawable* drawable = nullptr;
    while (!open.empty() && !drawable) {
        Node* node = open.back();
        open.pop_back();
        if (node->GetMeshCount() > 0)
            drawable = node->GetMesh(0);
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.push_back(node->GetChild(i));
    }
    ASSERT_NE(drawable, nullptr);
    car.SetGhostMode(true, 1000);
    const Material* before = drawable->GetMaterial();
    car.SetGhostOpacity(0.25f);
    car.SetGhostOpacity(0.75f);
    EXPECT_EQ(drawable->GetMaterial(), before);
    EXPECT_FLOAT_EQ(car.GetGhostOpacity(), 0.75f);
    EXPECT_TRUE(ghost->IsVisible());
    EXPECT_FALSE(car.GetRootNode()->IsVisible());
    car.SetGhostMode(false, 0);
    EXPECT_FALSE(ghost->IsVisible());
    EXPECT_TRUE(car.GetRootNode()->IsVisible());
    car.SetTint(Vector4{1.0f, 0.0f, 0.0f, 1.0f}, Vector4{1.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_TRUE(car.GetTintCopy()->IsVisible());
    EXPECT_FALSE(car.GetRootNode()->IsVisible());
}

TEST_F(CarLoadGlTest, EngineLoopsFollowTheEngineSpeedAndTheWindTheCarsSpeed)
{
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(22050)));
    auto data = Data();
    data->installed.engine.engineSound.Set("sampleEngine");
    auto car = std::make_unique<Car>();
    ASSERT_TRUE(car->Load(data->installed, false));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(car->GetEngineSound(i), nullptr) << i;
    ASSERT_NE(car->GetWindSound(), nullptr);
    ASSERT_NE(car->GetGearShiftSound(), nullptr);
    car->SetAmbientSoundsEnabled(true);

    struct Case {
        float rpm;
        float throttle;
        int rates[3];
        float volumes[3];
    };
    const Case cases[] = {
        {1000.0f, 0.0f, {4000, 14700, 7350}, {0.6f, 0.6f, 0.0f}},
        {3000.0f, 1.0f, {11025, 44100, 22050}, {0.8f, 0.8f, 0.4f}},
    };
    for (const Case& c : cases) {
        CarVisualState state = car->GetLatestState();
        state.engineSpeed = c.rpm * 6.2831855f / 60.0f;
        state.throttle = c.throttle;
        state.gear = 2;
        car->PushState(state);
        car->PushState(state);
        car->InterpolateState(1.0f);
        car->UpdateSounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(car->GetEngineSound(i)->GetPlaybackRate(), c.rates[i], 1) << c.rpm << " loop " << i;
            EXPECT_NEAR(car->GetEngineSound(i)->GetVolume(), c.volumes[i], 1e-4f) << c.rpm << " loop " << i;
            EXPECT_TRUE(Sound::IsPlaying(car->GetEngineSound(i))) << i;
        }
    }
    // The first update only notes the gear.
    EXPECT_FALSE(Sound::IsPlaying(car->GetGearShiftSound()));

    // Wind by speed: a quarter at 65 km/h, three quarters at 175.
    for (const auto& [kmh, volume] : {std::pair{65.0f, 0.25f}, std::pair{175.0f, 0.75f}}) {
        CarVisualState state = car->GetLatestState();
        state.velocity = Vector3{0.0f, kmh / 3.6f, 0.0f};
        state.gear = 3;
        car->PushState(state);
        car->PushState(state);
        car->InterpolateState(1.0f);
        car->UpdateSounds();
        EXPECT_NEAR(car->GetWindSound()->GetVolume(), volume, 1e-3f) << kmh;
    }
    // Second to third: the shift sounds.
    EXPECT_TRUE(Sound::IsPlaying(car->GetGearShiftSound()));
    EXPECT_EQ(car->GetLastGear(), 3);

    car->Unload();
    car.reset();
    StopAudio();
}

TEST_F(CarLoadGlTest, BoostLocatorsGiveFlameSlotsAndEachCarReleasesItsOwnEmitters)
{
    EffectSystem* system = EffectSystem::Create();
    ASSERT_NE(system, nullptr);
    const EffectDef* list[kCarEffectCount] = {};
    for (const EffectDef*& effect : list) {
        effect = system->AddEffect(EffectDesc{});
        ASSERT_NE(effect, nullptr);
    }
    auto boosted = Data();
    boosted->installed.bodyMesh.Set("LoadTest/boostBody.vrt");
    auto plain = Data();
    Car first, second, without;
    ASSERT_TRUE(first.Load(boosted->installed, false));
    ASSERT_TRUE(second.Load(boosted->installed, false));
    ASSERT_TRUE(without.Load(plain->installed, false));
    first.SetEffectSystem(system, list);
    second.SetEffectSystem(system, list);
    without.SetEffectSystem(system, list);

    ASSERT_EQ(first.GetBoostSlotCount(), Car::kBoostSlotCapacity);
    for (int slot = 0; slot < 2; ++slot) {
        for (int e = 0; e < 4; ++e) {
            ASSERT_NE(first.GetBoostEmitter(slot, e), nullptr);
            EXPECT_EQ(first.GetBoostEmitter(slot, e)->GetEffect(), list[kEffectBoostFlame + e]);
        }
    }
    EXPECT_EQ(without.GetBoostSlotCount(), 0);
    ASSERT_NE(without.GetCollisionEmitter(), nullptr);
    EXPECT_EQ(without.GetCollisionEmitter()->GetEffect(), list[kEffectCollisionSparks]);

    // Boosting lights the flame of every slot; a backfire one of the slot's three backfire flames.
    first.SetBoosting(true);
    second.SetBoosting(true);
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_TRUE(first.GetBoostEmitter(slot, 0)->IsActive());
    for (int round = 0; round < 20; ++round) {
        first.SetBackfire(false);
        first.SetBackfire(true);
    }
    for (int slot = 0; slot < 2; ++slot) {
        int lit = 0;
        for (int e = 1; e < 4; ++e)
            lit += first.GetBoostEmitter(slot, e)->IsActive() ? 1 : 0;
        EXPECT_GE(lit, 1) << slot;
    }
    without.SetBoosting(true);  // no slots: nothing to light
    without.SetBackfire(true);

    // One car gives its emitters back; the other's keep burning.
    first.ReleaseEffectEmitters(system);
    EXPECT_EQ(first.GetBoostSlotCount(), 0);
    EXPECT_EQ(first.GetCollisionEmitter(), nullptr);
    ASSERT_NE(second.GetBoostEmitter(0, 0), nullptr);
    EXPECT_TRUE(second.GetBoostEmitter(0, 0)->IsActive());
    system->Update(16);
    EXPECT_TRUE(second.GetBoostEmitter(1, 0)->IsActive());
    second.ReleaseEffectEmitters(system);
    without.ReleaseEffectEmitters(system);
    EffectSystem::Destroy(system);
}

TEST_F(CarLoadGlTest, SmokingWheelsThrowUpParticlesAtTheSmokeFactor)
{
    auto data = Data();
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false));
    ASSERT_NE(car.GetParticles(), nullptr);
    CarVisualState state = car.GetLatestState();
    for (int i = 0; i < 4; ++i) {
        state.surface[i] = kSurfaceRoad;
        state.effects.smokeFlags[i] = i < 2 ? 1 : 0;
    }
    car.PushState(state);
    car.PushState(state);
    car.InterpolateState(1.0f);
    // 25 particles a second: 0.4 of one a frame, so frames of 16 ms give 0, 0 and then 1 a wheel.
    std::vector<int> counts;
    for (int frame = 0; frame < 3; ++frame) {
        car.Update(16);
        counts.push_back(car.GetParticles()->GetTotalCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 2}));
    EXPECT_NEAR(car.GetSmokeRemainder(), 0.2f, 1e-4f);
}

TEST_F(CarLoadGlTest, ALongFrameThrowsUpNoMoreThanFourParticlesAWheel)
{
    auto data = Data();
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false));
    ASSERT_NE(car.GetParticles(), nullptr);
    CarVisualState state = car.GetLatestState();
    for (int i = 0; i < 4; ++i) {
        state.surface[i] = kSurfaceRoad;
        state.effects.smokeFlags[i] = i < 2 ? 1 : 0;
    }
    car.PushState(state);
    car.PushState(state);
    car.InterpolateState(1.0f);
    // Two seconds owe 50 particles a wheel; the frame throws four from each smoking one.
    car.Update(2000);
    EXPECT_EQ(car.GetParticles()->GetTotalCount(), 8);
    EXPECT_LT(car.GetSmokeRemainder(), 1.0f) << "what the cap left out is not owed to later frames";
}

// A view of a car's particles: a store with every kind thrown up on sand, drawn by the car's
// particle node through a camera `distance` m in front of the cloud.
class CarParticleDrawTest : public CarLoadGlTest {
protected:
    void SetUp() override
    {
        CarLoadGlTest::SetUp();
        LoadParticleSettings();
        for (int kind = 0; kind < kParticleKindCount; ++kind) {
            saved[kind] = GetParticleTypeSettings(kind);
            savedRatio[kind] = GetSurfaceParticleRatio(kSurfaceSand, kind);
            ParticleTypeSettings faint = saved[kind];
            faint.alphaInitial = 0.05f;
            faint.alphaRate = 0.0f;
            faint.radiusInitial = 0.5f;
            faint.radiusRate = 0.0f;
            faint.velocity = 0.0f;
            SetParticleTypeSettings(kind, faint);
            SetSurfaceParticleRatio(kSurfaceSand, kind, 1.0f);
        }
    }
    void TearDown() override
    {
        for (int kind = 0; kind < kParticleKindCount; ++kind) {
            SetParticleTypeSettings(kind, saved[kind]);
            SetSurfaceParticleRatio(kSurfaceSand, kind, savedRatio[kind]);
        }
        CarLoadGlTest::TearDown();
    }

    // The quads the node queues, every group's vertices one after another.
    std::vector<DrawParticleGroup::Vertex> Drawn(CarParticleElem& elem, float distance)
    {
        Camera* camera = new Camera(Vector3(0.0f, -distance, 0.5f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f),
                                    Matrix4::Perspective(0.785f, 4.0f / 3.0f, 0.1f, 500.0f));
        RenderQueue queue;
        queue.SetCamera(camera);
        queue.Reset();
        elem.Submit(queue, camera->GetViewMatrix());
        std::vector<DrawParticleGroup::Vertex> vertices;
        for (int layer = 0; layer < RenderQueue::kLayerCount; ++layer) {
            const RenderQueueEntry* entries = queue.GetEntries(layer);
            for (int i = 0; i < queue.GetCount(layer); ++i)
                if (const auto* group = dynamic_cast<const DrawParticleGroup*>(entries[i].drawable))
                    vertices.insert(vertices.end(), group->vertices.begin(), group->vertices.end());
        }
        EXPECT_EQ(int(vertices.size()), 4 * elem.GetDrawnCount());
        camera->Release();
        return vertices;
    }

    ParticleTypeSettings saved[kParticleKindCount];
    float savedRatio[kParticleKindCount] = {};
};

TEST_F(CarParticleDrawTest, AFewParticlesAreAllDrawnAsTheyAre)
{
    CarParticles store;
    store.Emit(kSurfaceSand, Vector3(), 50, Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(store.GetTotalCount(), 200);
    CarParticleElem elem;
    elem.SetParticles(&store);
    const std::vector<DrawParticleGroup::Vertex> drawn = Drawn(elem, 30.0f);
    EXPECT_EQ(elem.GetDrawnCount(), 200);
    for (const DrawParticleGroup::Vertex& v : drawn)
        ASSERT_FLOAT_EQ(v.a, 0.05f);
}

TEST_F(CarParticleDrawTest, FullPoolsAreThinnedTheSameWayEveryFrameTheirDensityKept)
{
    CarParticles store;
    store.Emit(kSurfaceSand, Vector3(), CarParticles::kPoolSize, Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(store.GetTotalCount(), 4 * CarParticles::kPoolSize);
    CarParticleElem elem;
    elem.SetParticles(&store);
    const std::vector<DrawParticleGroup::Vertex> drawn = Drawn(elem, 30.0f);
    // One in ten drawn, each ten times as opaque.
    EXPECT_GT(elem.GetDrawnCount(), CarParticleElem::kMaxDrawnSprites * 3 / 4);
    EXPECT_LT(elem.GetDrawnCount(), CarParticleElem::kMaxDrawnSprites * 5 / 4);
    for (const DrawParticleGroup::Vertex& v : drawn)
        ASSERT_FLOAT_EQ(v.a, 0.5f);
    // The next frame keeps the same particles, though the pool's order changes as they die.
    const std::vector<DrawParticleGroup::Vertex> again = Drawn(elem, 30.0f);
    ASSERT_EQ(again.size(), drawn.size());
    EXPECT_EQ(std::memcmp(again.data(), drawn.data(), drawn.size() * sizeof(DrawParticleGroup::Vertex)), 0);
}

TEST_F(CarParticleDrawTest, ACloudThatWouldCoverTheScreenManyTimesOverIsThinnedFurther)
{
    CarParticles store;
    store.Emit(kSurfaceSand, Vector3(), 100, Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    CarParticleElem elem;
    elem.SetParticles(&store);
    // From 10 m each metre-wide quad covers about a hundredth of the screen: the 400 of them
    // would cover it four times over, so about one in two is drawn, twice as opaque.
    const std::vector<DrawParticleGroup::Vertex> near = Drawn(elem, 10.0f);
    EXPECT_LT(elem.GetDrawnCount(), 260);
    EXPECT_GT(elem.GetDrawnCount(), 140);
    for (const DrawParticleGroup::Vertex& v : near)
        ASSERT_FLOAT_EQ(v.a, 0.1f) << "the thinned cloud is as dense as the whole";
    // From 30 m all of them.
    Drawn(elem, 30.0f);
    EXPECT_EQ(elem.GetDrawnCount(), 400);
}

TEST_F(CarLoadGlTest, AContactRaisesTheSimulatorsEventsAndSparksAndSlipstreamQuietsTheWind)
{
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(22050)));
    SceneEnv* env = SceneEnv::Create(0.0f);
    ASSERT_NE(env, nullptr);
    env->SetPhysicsStep(5);
    ASSERT_NE(BuildFlatRoad(*env), nullptr);
    EffectSystem* system = EffectSystem::Create();
    const EffectDef* list[kCarEffectCount] = {};
    for (const EffectDef*& effect : list)
        effect = system->AddEffect(EffectDesc{});
    {
        auto data = Data();
        Car car;
        ASSERT_TRUE(car.Load(data->installed, false));
        Entity* entity = env->CreateEntity(kEntityDynamic);
        car.AttachToEntity(entity);
        car.PlaceAt(env, kPlaceExact, Vector3{0.0f, 0.0f, 0.0f}, Quaternion::Identity(), Vector3{}, Vector3{});
        ASSERT_NE(car.GetSimulator(), nullptr);
        car.SetEffectSystem(system, list);
        ASSERT_NE(car.GetCollisionEmitter(), nullptr);

        // The car is the pair's second entity: the normal is turned to push the car away.
        Entity* other = env->CreateEntity(kEntityDynamic);
        ContactPairInfo contact{};
        contact.entityA = other;
        contact.entityB = entity;
        contact.events = kNotifyOnStartTouch | kNotifyOnTouch;
        contact.point = Vector3{1.0f, 2.0f, 0.5f};
        contact.normal = Vector3{1.0f, 0.0f, 0.0f};
        car.GetSimulator()->ClearEvents();
        car.HandleContact(contact);
        const std::uint32_t events = car.GetSimulator()->GetPresentation().eventFlags;
        EXPECT_TRUE(events & kContactStartEvent);
        EXPECT_TRUE(events & kContactTouchingEvent);
        EXPECT_FALSE(events & kContactEndEvent);
        const EmitterPlacement* sparks = car.GetCollisionEmitter()->GetPlacement();
        ASSERT_NE(sparks, nullptr);
        EXPECT_EQ(sparks->position, contact.point);
        const Vector3 along = sparks->rotation.RotateVector(Vector3{1.0f, 0.0f, 0.0f});
        EXPECT_NEAR(along.x, -1.0f, 1e-4f);

        // The end of a touch: its event only, no sparks moved.
        contact.events = kNotifyOnEndTouch;
        contact.point = Vector3{9.0f, 9.0f, 9.0f};
        car.HandleContact(contact);
        EXPECT_TRUE(car.GetSimulator()->GetPresentation().eventFlags & kContactEndEvent);
        EXPECT_EQ(sparks->position, (Vector3{1.0f, 2.0f, 0.5f}));

        // Wind at 65 km/h with the cars ahead taking 40 % of the drag: 0.25 x 0.6.
        car.SetAmbientSoundsEnabled(true);
        car.GetSimulator()->SetSlipstreamShare(0.4f);
        CarVisualState state = car.GetLatestState();
        state.velocity = Vector3{0.0f, 65.0f / 3.6f, 0.0f};
        car.PushState(state);
        car.PushState(state);
        car.InterpolateState(1.0f);
        car.UpdateSounds();
        ASSERT_NE(car.GetWindSound(), nullptr);
        EXPECT_NEAR(car.GetWindSound()->GetVolume(), 0.15f, 1e-3f);

        car.ReleaseEffectEmitters(system);
        car.DetachFromEntity();
    }
    EffectSystem::Destroy(system);
    SceneEnv::Destroy(env);
    StopAudio();
}

}  // namespace
